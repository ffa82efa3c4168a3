// The page: picks pictures, has the program run on each, and shows the timeline, the
// table and the view, and saves the CSV and the reports. It reads no picture's bytes
// itself: it hands each run the first bytes of the file, as many as the program can look
// at, and shows the report and the row the program makes; the browser decodes the
// pictures it shows from the files themselves. The runs are in two workers. Every text
// from a file or a file name reaches the page through textContent only.
import { compileProgram, programOf } from './wasi_host.js';
import { csvOf, reportsText, stoppedRun } from './report.js';
import { startWorkers } from './program_pool.js';
import { chosenFiles, droppedFiles, readBatch } from './reading.js';
import { PictureTable, make } from './table.js';
import { Timeline } from './timeline.js';
import { PictureView } from './picture_view.js';

/** @typedef {import('./report.js').Row} Row */
/** @typedef {import('./report.js').PictureRun} PictureRun */
/** @typedef {import('./reading.js').Found} Found */

/**
 * The page's element of that id, which its markup holds.
 * @param {string} id
 * @returns {HTMLElement}
 */
const element = (id) => /** @type {HTMLElement} */ (document.getElementById(id));
const progress = /** @type {HTMLProgressElement} */ (element('progress'));
const search = /** @type {HTMLInputElement} */ (element('search'));
const showChoice = /** @type {HTMLSelectElement} */ (element('filter'));
const choosers = /** @type {HTMLInputElement[]} */ ([element('files'), element('folder')]);
const moduleText = element('picprobe-module').textContent ?? '';
// Without the program the page can read nothing: it says so, and its choosers stay off.
// The page's own instance of it makes the rows of a batch that no worker could run, and
// the CSV's header.
/** @type {Awaited<ReturnType<typeof startWorkers>> | null} */
let workers = null;
/** @type {import('./wasi_host.js').Program | null} */
let program = null;
try {
    const compiled = await compileProgram(Uint8Array.from(atob(moduleText), (c) => c.charCodeAt(0)));
    program = programOf(compiled);
    workers = await startWorkers(element('picprobe-worker').textContent ?? '', compiled);
} catch (error) {
    element('status').textContent = `This browser could not start the program, so no picture can be read: ${error}`;
}

const view = new PictureView(
    /** @type {HTMLDialogElement} */ (element('view')),
    () => table.shownRuns(),
    /** @type {HTMLElement} */ (document.querySelector('.scroll')),
);
const table = new PictureTable(/** @type {HTMLTableElement} */ (element('table')), (shownRun, opener) =>
    view.open(shownRun, opener),
);

/** @type {Record<string, (row: Row) => boolean>} */
const filters = {
    all: () => true,
    disagree: (row) => row.dates_agree === 'no',
    failed: (row) => row.exit_status !== '0',
};

// Every row read, in the order read; the rows shown pass the Show filter, the timeline's
// period, if one is chosen, and the search.
/** @type {Row[]} */
const rows = [];
let showFilter = filters.all;
/** @type {((row: Row) => boolean) | null} */
let periodFilter = null;
let searched = '';
/** @type {(row: Row) => boolean} */
const isShown = (row) =>
    showFilter(row) &&
    (!periodFilter || periodFilter(row)) &&
    (searched === '' || searchTextOf(row).includes(searched));

// What the search looks in, in lower case, made once for each row.
/** @param {Row} row */
function searchTextOf(row) {
    row.searchText ??= [row.file, row.keyword, row.date1, row.date2, row.date3, row.outcome, row.messages]
        .join('\n')
        .toLowerCase();
    return row.searchText;
}

// How many rows are shown of how many.
function countShown() {
    const shown = rows.filter(isShown).length.toLocaleString('en-US');
    const all = rows.length.toLocaleString('en-US');
    element('shown-count').textContent = `${shown} of ${rows.length === 1 ? '1 file' : `${all} files`}`;
}

// The timeline and the count follow the rows read. Each is counted from every row, so
// while files are read they are brought up to date twice a second at most (more often,
// they took a tenth of the page's thread from the reading in WebKit and Firefox), and
// in the frame after the last row is read.
const followEvery = 500;
/** @type {ReturnType<typeof setTimeout> | null} */
let following = null;
let followed = -Infinity;
function followRows(atOnce = false) {
    if (following !== null && !atOnce) {
        return;
    }
    clearTimeout(following ?? undefined);
    const wait = atOnce ? 0 : Math.max(0, followed + followEvery - performance.now());
    following = setTimeout(
        () =>
            requestAnimationFrame(() => {
                following = null;
                followed = performance.now();
                timeline.show(rows);
                countShown();
            }),
        wait,
    );
}

function filterTable() {
    table.filter(isShown);
    countShown();
}

const timeline = new Timeline(element('timeline'), (test) => {
    periodFilter = test;
    filterTable();
});

function summary() {
    const all = rows;
    /** @type {(test: (row: Row) => boolean) => number} */
    const count = (test) => all.filter(test).length;
    const pictures = all.length === 1 ? '1 picture' : `${all.length} pictures`;
    const parts = [
        `${pictures} read`,
        `${count((row) => row.dates_agree === 'no')} with dates that disagree`,
        `${count((row) => row.outcome === "not the camera's")} not the camera's`,
    ];
    for (const outcome of ['could not be read', 'stopped unexpectedly']) {
        const counted = count((row) => row.outcome === outcome);
        if (counted > 0) {
            parts.push(`${counted} ${outcome}`);
        }
    }
    return parts.join('; ');
}

// Runs the program on each file, a batch at a time in the workers, while the next
// batches are read: each read is a round trip to the browser's own process. Each batch's
// rows go to the table as soon as those before them have, so the table shows its first
// rows while the rest are read. Meanwhile the progress bar moves.
const batchSize = 64;
const batchesRead = 8; // read at once, at most
// The first batches are read two at a time: read among eight, each would come later, and
// so would the table's first rows.
const firstBatches = 4;
const firstBatchesRead = 2;

// Once files are chosen the page is an app (page.css): the introduction folds away behind
// its button, and the table takes the window.
function becomeApp() {
    if (!document.body.classList.contains('app')) {
        document.body.classList.add('app');
        showIntro(false);
    }
}

/** @param {boolean} shown */
function showIntro(shown) {
    element('intro').hidden = !shown;
    element('about').setAttribute('aria-expanded', String(shown));
}

// A button that folds what it controls away, or opens it (on a phone, page.css).
/** @param {HTMLButtonElement} button */
function foldWith(button) {
    button.addEventListener('click', () => {
        const open = button.getAttribute('aria-expanded') !== 'true';
        button.setAttribute('aria-expanded', String(open));
        button.parentElement?.classList.toggle('open', open);
    });
}

/** @param {Found[]} found */
async function readAll(found) {
    if (found.length === 0 || !workers || !program) {
        return;
    }
    becomeApp();
    const { bytesToRead, run } = workers;
    const ownProgram = program;
    progress.max = found.length;
    progress.value = 0;
    element('status').textContent = `Reading ${found.length} files…`;
    const reads = [];
    let shown = Promise.resolve();
    for (let start = 0; start < found.length; start += batchSize) {
        const batch = found.slice(start, start + batchSize);
        const atOnce = reads.length < firstBatches ? firstBatchesRead : batchesRead;
        if (reads.length >= atOnce) {
            await reads[reads.length - atOnce];
        }
        const read = readBatch(batch, bytesToRead);
        reads.push(read);
        const paths = batch.map(({ path }) => path);
        // A batch that no worker could run still gets its rows.
        const batchRuns = read
            .then((contents) => run(contents, paths))
            .catch((error) => paths.map((path) => stoppedRun(ownProgram, path, error)))
            .then((done) => {
                progress.value += done.length;
                // Each run keeps its file, from which the browser shows the picture.
                return done.map((ran, i) => Object.assign(ran, { file: batch[i].file }));
            });
        shown = Promise.all([batchRuns, shown]).then(([done]) => show(done));
    }
    await shown;
    followRows(true);
    table.finish();
    element('status').textContent = summary();
}

// A batch's runs: their rows to the table, their reports to the view and the reports' file.
/** @param {PictureRun[]} runs */
function show(runs) {
    element('results').hidden = false;
    table.add(runs);
    rows.push(...runs.map(({ row }) => row));
    followRows();
}

/** @param {HTMLInputElement} input */
function chosen(input) {
    const files = chosenFiles(input);
    input.value = '';
    readAll(files);
}

// A text saved as a file of that name.
/**
 * @param {string} text
 * @param {string} type
 * @param {string} name
 */
function save(text, type, name) {
    const link = make('a');
    link.href = URL.createObjectURL(new Blob([text], { type }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

// The table as shown, and the reports of its rows: in their order, those the filter
// hides left out.
const shownRows = () => table.shownRuns().map(({ row }) => row);
element('csv').addEventListener(
    'click',
    () => program && save(csvOf(program, shownRows()), 'text/csv;charset=utf-8', 'picprobe.csv'),
);
element('reports').addEventListener('click', () =>
    save(reportsText(table.shownRuns()), 'text/plain;charset=utf-8', 'picprobe-reports.txt'),
);

for (const input of choosers) {
    input.addEventListener('change', () => chosen(input));
}
element('about').addEventListener('click', () => showIntro(element('intro').hidden));
for (const button of /** @type {NodeListOf<HTMLButtonElement>} */ (document.querySelectorAll('.fold'))) {
    foldWith(button);
}
// A search box: Escape empties it, in each browser of its own accord.
search.addEventListener('input', () => {
    searched = search.value.toLowerCase();
    filterTable();
});
showChoice.addEventListener('change', () => {
    showFilter = filters[showChoice.value];
    filterTable();
});
document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', async (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    try {
        if (event.dataTransfer) {
            readAll(await droppedFiles(event.dataTransfer));
        }
    } catch (error) {
        const message = error instanceof Error ? error.message : String(error);
        element('status').textContent = `The browser would not list what was dropped: ${message}`;
    }
});
if (workers) {
    for (const input of choosers) {
        input.disabled = false;
    }
    element('status').textContent = 'No pictures read yet.';
}
