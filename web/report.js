// A run's report as the page shows it, and its table row as the program made it. The
// program writes the row beside the report: each column's value and the run's outcome in
// words, then the row's line of CSV. The page takes them as they are.
import { csvHeaderOf, rowStream, runPicprobe } from './wasi_host.js';

/** @typedef {import('./wasi_host.js').Piece} Piece */
/** @typedef {import('./wasi_host.js').Program} Program */

/**
 * A file's row, as the program writes it on its stream: each column of its CSV header
 * (csv/) by name, each value as the report prints it, then the outcome in words and the
 * row's line of CSV. The page keeps a few more things of its own with the row.
 * @typedef {Object} Row
 * @property {string} file
 * @property {string} keyword
 * @property {string} iso
 * @property {string} width
 * @property {string} height
 * @property {string} quality
 * @property {string} shutter_speed
 * @property {string} aperture
 * @property {string} date1
 * @property {string} date2
 * @property {string} date3
 * @property {string} dates_agree "yes", "no", or empty where a date is missing
 * @property {string} exit_status empty for a file the program never ran on
 * @property {string} messages
 * @property {string} outcome
 * @property {string} csv the row's line of CSV, line end included
 * @property {string} [size] the width and height as the report prints them (table.js)
 * @property {string} [searchText] what the search looks in (page.js)
 * @property {Partial<Record<DateField, import('./timeline.js').DayMonthYear | null>>} [dates]
 *     each date worked out (timeline.js)
 */
/** @typedef {'date1' | 'date2' | 'date3'} DateField */
/** @typedef {Exclude<keyof Row, 'dates' | 'searchText'>} TextField a value of the row's, as text */
/** @typedef {{ stream: number, text: string }} Stream a stream's text, in the order written */
/**
 * A file's run as the page shows it: its report's streams, its row, and how it ended,
 * with the file the browser shows the picture from.
 * @typedef {Object} PictureRun
 * @property {Stream[]} streams
 * @property {Row} row
 * @property {number | null} status the exit status; null for a run that did not end as the program ends
 * @property {string} [end] how a run that did not end so ended, in words
 * @property {File} [file]
 */

const decoder = new TextDecoder();

// The pieces a run wrote, joined where one stream wrote on, as text: [{stream, text}].
/**
 * @param {Piece[]} pieces
 * @returns {Stream[]}
 */
export function streamsInOrder(pieces) {
    /** @type {Piece[]} */
    const joined = [];
    for (const piece of pieces) {
        const last = joined[joined.length - 1];
        if (last && last.stream === piece.stream) {
            last.bytes = concat(last.bytes, piece.bytes);
        } else if (piece.bytes.length > 0) {
            joined.push({ stream: piece.stream, bytes: piece.bytes });
        }
    }
    return joined.map(({ stream, bytes }) => ({ stream, text: decoder.decode(bytes) }));
}

/** @type {(a: Uint8Array, b: Uint8Array) => Uint8Array} */
function concat(a, b) {
    const both = new Uint8Array(a.length + b.length);
    both.set(a);
    both.set(b, a.length);
    return both;
}

// The program's CSV header, and the columns it names, asked of the program once.
/** @type {(program: Program) => string} */
const headerOf = (program) => (program.csvHeader ??= csvHeaderOf(program));
/** @type {(program: Program) => string[]} */
const columnsOf = (program) => (program.columns ??= headerOf(program).trimEnd().split(','));

// A run's streams as text, the row apart: {streams, row}, where the row holds the values
// by their columns' names, `outcome`, and `csv`.
/**
 * @param {Program} program
 * @param {Piece[]} pieces
 * @returns {{ streams: Stream[], row: Row }}
 */
function streamsAndRow(program, pieces) {
    const all = streamsInOrder(pieces);
    const columns = columnsOf(program);
    const parts = all
        .filter(({ stream }) => stream === rowStream)
        .map(({ text }) => text)
        .join('')
        .split('\0');
    const row = /** @type {Row} */ (
        /** @type {unknown} */ (Object.fromEntries(columns.map((column, i) => [column, parts[i] ?? ''])))
    );
    row.outcome = parts[columns.length] ?? '';
    row.csv = parts[columns.length + 1] ?? '';
    return { streams: all.filter(({ stream }) => stream !== rowStream), row };
}

// The program's run on a picture's first bytes, as the page shows it.
/**
 * @param {Program} program
 * @param {string} path
 * @param {Uint8Array} bytes
 * @returns {PictureRun}
 */
export function pictureRun(program, path, bytes) {
    const { pieces, status } = runPicprobe(program, ['picprobe', path], bytes);
    return { ...streamsAndRow(program, pieces), status };
}

// A run that did not end as the program ends its runs: no exit status is the program's,
// and the report says what became of it. The program still makes its row.
/**
 * @param {Program} program
 * @param {string} path
 * @param {string} outcome
 * @param {string} message
 * @param {string} end
 * @returns {PictureRun}
 */
function runNotFinished(program, path, outcome, message, end) {
    const { row } = streamsAndRow(program, runPicprobe(program, ['not-run', path, outcome, message]).pieces);
    return { row, streams: [], status: null, end: `${end}: ${message}` };
}

// A file the browser would not hand over: the program never saw it.
/** @type {(program: Program, path: string) => PictureRun} */
export function unreadRun(program, path) {
    return runNotFinished(program, path, 'could not be read', 'The browser could not read this file.', 'Not run');
}

// A run that threw or trapped, or that no worker could take, with the engine's own words.
/** @type {(program: Program, path: string, error: unknown) => PictureRun} */
export function stoppedRun(program, path, error) {
    return runNotFinished(
        program,
        path,
        'stopped unexpectedly',
        `The program stopped unexpectedly: ${error}`,
        'Stopped',
    );
}

// The table as CSV: the program's header, then each row's line.
/** @type {(program: Program, rows: Row[]) => string} */
export function csvOf(program, rows) {
    return headerOf(program) + rows.map((row) => row.csv).join('');
}

// How a run ended, as the page says it after the report.
/** @type {(run: PictureRun) => string} */
export const endOf = ({ row, status, end }) => end ?? `Exit status ${status}: ${row.outcome}`;

// The runs' reports as one text: each under its file's name, both streams in the order
// written as a terminal shows them, then how the run ended.
/** @type {(runs: PictureRun[]) => string} */
export function reportsText(runs) {
    return runs
        .map((run) => `==> ${run.row.file} <==\n${run.streams.map(({ text }) => text).join('')}${endOf(run)}\n`)
        .join('\n');
}
