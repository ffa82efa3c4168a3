// A run's report as the page shows it and as a table row: every value is taken from the
// program's own report lines, exactly as printed after its label.

// The report's labels, right-aligned to the colon in the 14th column, and the column
// each value goes to.
const labelled = [
    ['      Keyword: ', 'keyword'],
    ['          ISO: ', 'iso'],
    ['      Quality: ', 'quality'],
    ['Shutter Speed: ', 'shutter_speed'],
    ['    Aperature: ', 'aperture'],
    ['        Date1: ', 'date1'],
    ['        Date2: ', 'date2'],
    ['        Date3: ', 'date3'],
];
const size_label = '         Size: ';

const decoder = new TextDecoder();

export const columns = ['file', 'keyword', 'iso', 'width', 'height', 'quality', 'shutter_speed',
    'aperture', 'date1', 'date2', 'date3', 'dates_agree', 'exit_status', 'messages'];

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

// The exit status in words.
function outcomeOf(status, errors) {
    if (status === 0) {
        return 'the whole report';
    }
    if (status === 1 && errors.startsWith('ERROR: not a "SONY" file.')) {
        return "not the camera's";
    }
    return status === 1 ? 'could not be read' : `exit status ${status}`;
}

// The table row of one run, from the pieces it wrote and its exit status.
export function rowOf(file, pieces, status) {
    const written = (stream) => pieces.filter((p) => p.stream === stream).map((p) => decoder.decode(p.bytes));
    const out = written(1).join('');
    const errors = written(2);
    const row = Object.fromEntries(columns.map((column) => [column, '']));
    row.file = file;
    const messages = [];
    for (const line of out.split('\n')) {
        const label = labelled.find(([prefix]) => line.startsWith(prefix));
        if (label) {
            row[label[1]] = line.slice(label[0].length);
        } else if (line.startsWith(size_label)) {
            // The height completes the line; a run stopped before it leaves the width alone.
            const [width, height = ''] = line.slice(size_label.length).split(' x ');
            Object.assign(row, { width, height });
        } else if (line.startsWith('ERROR: ')) {
            messages.push(line); // the unknown quality, which is part of the report
        }
    }
    if (row.date1 !== '') {
        row.dates_agree = out.includes(" don't match\n") ? 'no' : 'yes';
    }
    // Each message is one write to standard error; two of them end without a line end.
    messages.push(...errors.flatMap((text) => text.split('\n')).filter((line) => line !== ''));
    row.messages = messages.join(' ');
    row.exit_status = String(status);
    row.outcome = outcomeOf(status, errors.join(''));
    return row;
}

// A run that did not end as the program ends its runs: no exit status is the program's,
// and the report says what became of it.
function runNotFinished(path, outcome, message, end) {
    const row = { ...rowOf(path, [], 0), exit_status: '', outcome, messages: message };
    return { row, streams: [], status: null, end: `${end}: ${message}` };
}

// A file the browser would not hand over: the program never saw it.
export function unreadRun(path) {
    return runNotFinished(path, 'could not be read', 'The browser could not read this file.', 'Not run');
}

// A run that threw or trapped, or that no worker could take, with the engine's own words.
export function stoppedRun(path, error) {
    return runNotFinished(path, 'stopped unexpectedly', `The program stopped unexpectedly: ${error}`, 'Stopped');
}

// A cell that a spreadsheet would take for a formula gets a leading apostrophe, so that
// it shows as text (OWASP, CSV injection); then RFC 4180 quoting.
function csvCell(value) {
    const text = /^[=+\-@\t\r]/.test(value) ? `'${value}` : value;
    return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

// The table as CSV: a header, then one row per file, CR LF line ends.
export function csvOf(rows) {
    const lines = [columns.join(',')];
    for (const row of rows) {
        lines.push(columns.map((column) => csvCell(row[column])).join(','));
    }
    return `${lines.join('\r\n')}\r\n`;
}
