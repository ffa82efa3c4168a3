// The page: picks pictures, has the program run on each, and shows the reports, the table
// and its CSV. It reads no picture's bytes itself: it hands each run the first bytes of
// the file, as many as the program can look at, and reads the program's report lines.
// The runs are in workers, one per core. Every text from a file or a file name reaches
// the page through textContent only.
import { compileProgram } from './wasi_host.js';
import { csvOf, stoppedRun } from './report.js';
import { firstBytes } from './first_bytes.js';
import { startWorkers } from './program_pool.js';

const element = (id) => document.getElementById(id);
const moduleText = element('picprobe-module').textContent;
// Without the program the page can read nothing: it says so, and its choosers stay off.
let workers = null;
try {
    workers = await startWorkers(element('picprobe-worker').textContent,
        await compileProgram(Uint8Array.from(atob(moduleText), (c) => c.charCodeAt(0))));
} catch (error) {
    element('status').textContent = `This browser could not start the program, so no picture can be read: ${error}`;
}
const { bytesToRead, run } = workers ?? {};

// The table's columns: heading, the row's field, and whether it sorts as a number. The
// size shows as the report prints it and sorts by width, then height.
const tableColumns = [
    ['File', 'file'], ['Keyword', 'keyword'], ['ISO', 'iso', true], ['Size', 'size', true],
    ['Quality', 'quality'], ['Shutter speed', 'shutter_speed', true], ['Aperture', 'aperture', true],
    ['Date1', 'date1'], ['Date2', 'date2'], ['Date3', 'date3'], ['Dates agree', 'dates_agree'],
    ['Outcome', 'outcome'],
];
const sizeOf = (row) => (row.height === '' ? row.width : `${row.width} x ${row.height}`);
const numberOf = (row, field) => (field === 'size'
    ? Number(row.width) * 65536 + Number(row.height) : Number(row[field]));
const rows = []; // {row, tr}, in the order read
const rowOfLine = new Map(); // each table row's values, by its tr
let sorted = null; // {field, ascending}

function make(tag, text, className) {
    const made = document.createElement(tag);
    if (text !== undefined) {
        made.textContent = text;
    }
    if (className) {
        made.className = className;
    }
    return made;
}

function buildHeadings() {
    const headings = element('table').tHead.rows[0];
    for (const [title, field, numeric] of tableColumns) {
        const th = make('th');
        th.scope = 'col';
        const button = make('button', title);
        button.type = 'button';
        button.addEventListener('click', () => sortBy(th, field, numeric));
        th.append(button);
        headings.append(th);
    }
}

function sortBy(th, field, numeric) {
    const ascending = !(sorted && sorted.field === field && sorted.ascending);
    sorted = { field, ascending };
    for (const other of th.parentElement.children) {
        other.removeAttribute('aria-sort');
    }
    th.setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
    // Empty cells last either way; equal values by file name.
    const key = (entry) => entry.row[field];
    const byValue = numeric ? (a, b) => numberOf(a.row, field) - numberOf(b.row, field)
        : (a, b) => key(a).localeCompare(key(b));
    const compare = (a, b) => (key(a) === '') - (key(b) === '')
        || (key(a) === '' ? 0 : ascending ? byValue(a, b) : byValue(b, a))
        || a.row.file.localeCompare(b.row.file);
    const order = [...rows].sort(compare);
    element('table').tBodies[0].append(...order.map((entry) => entry.tr));
}

const filters = {
    all: () => true,
    disagree: (row) => row.dates_agree === 'no',
    failed: (row) => row.exit_status !== '0',
};

function applyFilter() {
    const shown = filters[element('filter').value];
    for (const { row, tr } of rows) {
        tr.hidden = !shown(row);
    }
}

// Spaces that a cell would collapse: a run of them, one at either end, or a tab or line
// end. Only the few values with such spaces are laid out space for space; laying out
// every cell so costs WebKit a third more time for a table of thousands of rows.
const collapsible = /[\t\n\f\r]|^ | $| {2}/;

function tableRow(row) {
    const tr = make('tr');
    for (const [, field] of tableColumns) {
        const value = row[field];
        tr.append(make(field === 'file' ? 'th' : 'td', value, collapsible.test(value) ? 'exact' : undefined));
    }
    tr.cells[0].scope = 'row';
    return tr;
}

// The report as a terminal shows it: both streams in the order written, standard error
// marked; then the exit status in words. Its lines are put in when it is first opened:
// thousands of closed reports cost the page only their summaries.
function reportOf({ row, streams, status, end, number }) {
    const details = make('details', undefined, 'report');
    const heading = make('summary', `${row.file}: ${row.outcome}`);
    heading.id = `report-${number}`;
    details.setAttribute('aria-labelledby', heading.id); // its name as a group: the summary
    details.append(heading);
    details.addEventListener('toggle', () => {
        const pre = make('pre');
        for (const { stream, text } of streams) {
            pre.append(stream === 2 ? make('span', text, 'stderr') : document.createTextNode(text));
        }
        const shownEnd = end ?? `Exit status ${status}: ${row.outcome}`;
        details.append(pre, make('p', shownEnd));
    }, { once: true });
    return details;
}

function summary() {
    const count = (test) => rows.filter(({ row }) => test(row)).length;
    const pictures = rows.length === 1 ? '1 picture' : `${rows.length} pictures`;
    const parts = [`${pictures} read`,
        `${count((row) => row.dates_agree === 'no')} with dates that disagree`,
        `${count((row) => row.outcome === "not the camera's")} not the camera's`];
    for (const outcome of ['could not be read', 'stopped unexpectedly']) {
        const counted = count((row) => row.outcome === outcome);
        if (counted > 0) {
            parts.push(`${counted} ${outcome}`);
        }
    }
    return parts.join('; ');
}

// Runs the program on each file, a batch at a time in the workers, while the next
// batches are read: each read is a round trip to the browser's own process. The table is
// made once every file is read, in one layout, and the reports after it. Meanwhile the
// progress bar moves.
const batchSize = 64;
const batchesRead = 8; // read at once, at most

// A file as the browser hands it over: chosen, or dropped as a handle or an entry.
function fileOf({ file, handle, entry }) {
    if (file) {
        return Promise.resolve(file);
    }
    return handle ? handle.getFile() : new Promise((done, failed) => entry.file(done, failed));
}

// Each file's first bytes, or null for a file the browser could not hand over or read.
function readBatch(batch) {
    return Promise.all(batch.map((found) => fileOf(found).then((file) => firstBytes(file, bytesToRead), () => null)));
}

async function readAll(found) {
    if (found.length === 0) {
        return;
    }
    const progress = element('progress');
    progress.max = found.length;
    progress.value = 0;
    element('status').textContent = `Reading ${found.length} files…`;
    const reads = [];
    const runs = [];
    for (let start = 0; start < found.length; start += batchSize) {
        const batch = found.slice(start, start + batchSize);
        if (reads.length >= batchesRead) {
            await reads[reads.length - batchesRead];
        }
        const read = readBatch(batch);
        reads.push(read);
        const paths = batch.map(({ path }) => path);
        // A batch that no worker could run still gets its rows.
        runs.push(read.then((contents) => run(contents, paths))
            .catch((error) => paths.map((path) => stoppedRun(path, error)))
            .then((done) => {
                progress.value += done.length;
                return done;
            }));
    }
    show((await Promise.all(runs)).flat());
}

// The reports are made once the table is on screen, a share at a time: thousands of
// them would hold the table back, and the page would not answer while they were made.
// Meanwhile the reports are marked busy.
const reportsAtOnce = 500;
const reportsToMake = []; // {row, streams, status, number}, in the order read

function makeReports() {
    const made = document.createDocumentFragment();
    for (const report of reportsToMake.splice(0, reportsAtOnce)) {
        made.append(reportOf(report));
    }
    element('reports').append(made);
    if (reportsToMake.length > 0) {
        setTimeout(makeReports, 0);
    } else {
        element('reports').removeAttribute('aria-busy');
    }
}

function show(runs) {
    const tableRows = document.createDocumentFragment();
    const shown = filters[element('filter').value];
    const making = reportsToMake.length > 0;
    for (const { row, streams, status, end } of runs) {
        row.size = sizeOf(row); // the table's, not the CSV's
        const tr = tableRow(row);
        tr.hidden = !shown(row);
        rows.push({ row, tr });
        rowOfLine.set(tr, row);
        tableRows.append(tr);
        reportsToMake.push({ row, streams, status, end, number: rows.length });
    }
    element('table').tBodies[0].append(tableRows);
    element('results').hidden = false;
    element('reports-section').hidden = false;
    element('status').textContent = summary();
    if (!making) {
        element('reports').setAttribute('aria-busy', 'true');
        requestAnimationFrame(() => setTimeout(makeReports, 0)); // after the frame that shows the table
    }
}

// A dropped folder is read to its last file, however deep. Chromium gives a page opened
// from disk no entries of a dropped folder (webkitGetAsEntry's reader fails there), but
// it does give handles, though none for a file whose name it deems unsafe (with < or >,
// say); other browsers give entries. A chosen folder lists every file.
async function filesOfHandle(handle, folder, found) {
    if (handle.kind === 'file') {
        found.push({ handle, path: folder + handle.name }); // its File is asked for when read
    } else {
        for await (const inner of handle.values()) {
            await filesOfHandle(inner, `${folder}${handle.name}/`, found);
        }
    }
}

async function filesOfEntry(entry, folder, found) {
    if (entry.isFile) {
        found.push({ entry, path: folder + entry.name });
    } else if (entry.isDirectory) {
        const reader = entry.createReader();
        for (;;) {
            const batch = await new Promise((done, failed) => reader.readEntries(done, failed));
            if (batch.length === 0) {
                break;
            }
            for (const inner of batch) {
                await filesOfEntry(inner, `${folder}${entry.name}/`, found);
            }
        }
    }
}

async function dropped(dataTransfer) {
    // Handles and entries must be asked for while the drop event lasts.
    const items = [...dataTransfer.items].filter((item) => item.kind === 'file');
    const asked = items.map((item) => (item.getAsFileSystemHandle
        ? item.getAsFileSystemHandle().then((handle) => ({ handle }))
        : Promise.resolve({ entry: item.webkitGetAsEntry() })));
    const found = [];
    for (const { handle, entry } of await Promise.all(asked)) {
        if (handle) {
            await filesOfHandle(handle, '', found);
        } else if (entry) {
            await filesOfEntry(entry, '', found);
        }
    }
    return byPath(found);
}

// A folder lists its files in no set order: the page reads them by name.
function byPath(files) {
    return files.sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
}

function chosen(input) {
    const files = byPath([...input.files].map((file) => ({ file, path: file.webkitRelativePath || file.name })));
    input.value = '';
    readAll(files);
}

// The table as shown: its rows in their order, those the filter hides left out.
function download() {
    const shown = [...element('table').tBodies[0].rows].filter((tr) => !tr.hidden);
    const blob = new Blob([csvOf(shown.map((tr) => rowOfLine.get(tr)))], { type: 'text/csv;charset=utf-8' });
    const link = make('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'picprobe.csv';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

buildHeadings();
element('files').addEventListener('change', (event) => chosen(event.target));
element('folder').addEventListener('change', (event) => chosen(event.target));
element('filter').addEventListener('change', applyFilter);
element('csv').addEventListener('click', download);
document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', async (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    try {
        readAll(await dropped(event.dataTransfer));
    } catch (error) {
        element('status').textContent = `The browser would not list what was dropped: ${error.message}`;
    }
});
if (workers) {
    for (const input of [element('files'), element('folder')]) {
        input.disabled = false;
    }
    element('status').textContent = 'No pictures read yet.';
}
