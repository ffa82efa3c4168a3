// A run's report as the page shows it, and its table row as the program made it. The
// program writes the row beside the report: each column's value and the run's outcome in
// words, then the row's line of CSV. The page takes them as they are.
import { csvHeaderOf, rowStream, runPicprobe } from './wasi_host.js';

const decoder = new TextDecoder();

// The pieces a run wrote, joined where one stream wrote on, as text: [{stream, text}].
export function streamsInOrder(pieces) {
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

function concat(a, b) {
    const both = new Uint8Array(a.length + b.length);
    both.set(a);
    both.set(b, a.length);
    return both;
}

// The program's CSV header, and the columns it names, asked of the program once.
const headerOf = (program) => (program.csvHeader ??= csvHeaderOf(program));
const columnsOf = (program) => (program.columns ??= headerOf(program).trimEnd().split(','));

// A run's streams as text, the row apart: {streams, row}, where the row holds the values
// by their columns' names, `outcome`, and `csv`.
function streamsAndRow(program, pieces) {
    const all = streamsInOrder(pieces);
    const columns = columnsOf(program);
    const parts = all.filter(({ stream }) => stream === rowStream).map(({ text }) => text).join('').split('\0');
    const row = Object.fromEntries(columns.map((column, i) => [column, parts[i] ?? '']));
    row.outcome = parts[columns.length] ?? '';
    row.csv = parts[columns.length + 1] ?? '';
    return { streams: all.filter(({ stream }) => stream !== rowStream), row };
}

// The program's run on a picture's first bytes, as the page shows it.
export function pictureRun(program, path, bytes) {
    const { pieces, status } = runPicprobe(program, ['picprobe', path], bytes);
    return { ...streamsAndRow(program, pieces), status };
}

// A run that did not end as the program ends its runs: no exit status is the program's,
// and the report says what became of it. The program still makes its row.
function runNotFinished(program, path, outcome, message, end) {
    const { row } = streamsAndRow(program, runPicprobe(program, ['not-run', path, outcome, message]).pieces);
    return { row, streams: [], status: null, end: `${end}: ${message}` };
}

// A file the browser would not hand over: the program never saw it.
export function unreadRun(program, path) {
    return runNotFinished(program, path, 'could not be read', 'The browser could not read this file.', 'Not run');
}

// A run that threw or trapped, or that no worker could take, with the engine's own words.
export function stoppedRun(program, path, error) {
    return runNotFinished(program, path, 'stopped unexpectedly', `The program stopped unexpectedly: ${error}`, 'Stopped');
}

// The table as CSV: the program's header, then each row's line.
export function csvOf(program, rows) {
    return headerOf(program) + rows.map((row) => row.csv).join('');
}

// How a run ended, as the page says it after the report.
export const endOf = ({ row, status, end }) => end ?? `Exit status ${status}: ${row.outcome}`;

// The runs' reports as one text: each under its file's name, both streams in the order
// written as a terminal shows them, then how the run ended.
export function reportsText(runs) {
    return runs.map((run) => `==> ${run.row.file} <==\n${run.streams.map(({ text }) => text).join('')}${endOf(run)}\n`)
        .join('\n');
}
