// What the browser cases share: the engine's driver, the fixtures, and the helpers that open
// the page, choose files and read what it shows. Each case file (*.test.mjs) runs in one
// engine, opened from disk; engines/ holds one small driver each, and a case that an
// engine's driver cannot run is skipped with its reason.
//   PICPROBE_ENGINE=chromium|firefox|webkit BROWSER=/usr/bin/chromium (the browser, or
//   WebKitWebDriver) PICPROBE_PAGE=picprobe.html PICPROBE=build/picprobe \
//   PICPROBE_SOURCE=. node --test reading.test.mjs     (webkit under xvfb-run -a)
import { after, before, test as nodeTest } from 'node:test';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { tried } from './tries.mjs';

export const engine = await import(`./engines/${process.env.PICPROBE_ENGINE}.mjs`);

export const pageUrl = pathToFileURL(process.env.PICPROBE_PAGE).href;

export const examples = join(process.env.PICPROBE_SOURCE, 'examples');

// Where the camera puts each field, written out again on purpose: taken from the
// program's own layout, a wrong offset there could not show.
export const spots = {
    keyword: [146, 20],
    identity: [166, 15],
    date1: [198, 19],
    iso: [240, 2],
    width: [398, 2],
    height: [410, 2],
    date2: [416, 19],
    date3: [436, 19],
    quality: [459, 1],
    shutter_code: [466, 2],
    aperture_code: [474, 2],
};

// The sample picture with fields changed: texts padded with NUL, numbers most
// significant byte first, then cut to `size` bytes if given.
/** @param {{ texts?: Record<string, string>, numbers?: Record<string, number>, size?: number }} [changes] */
export function camera({ texts = {}, numbers = {}, size } = {}) {
    const bytes = Buffer.from(readFileSync(join(examples, 'sample.jpg')));
    for (const [field, text] of Object.entries(texts)) {
        const [offset, length] = spots[field];
        bytes.fill(0, offset, offset + length);
        Buffer.from(text, 'latin1').copy(bytes, offset, 0, length);
    }
    for (const [field, value] of Object.entries(numbers)) {
        const [offset, length] = spots[field];
        bytes.writeUIntBE(value, offset, length);
    }
    return size === undefined ? bytes : bytes.subarray(0, size);
}

export const hostileName = '<img src=x onerror=alert(1)>.jpg';

// Each file the page is given, by name.
export const fixtures = {
    'sample.jpg': readFileSync(join(examples, 'sample.jpg')),
    'dates_disagree.jpg': readFileSync(join(examples, 'dates_disagree.jpg')),
    'controls.jpg': camera({ texts: { keyword: '\x1b]0;x\x07A\xc2\x9bB\x7f', date1: '1999\r\x1b[2J' } }),
    'other_maker.jpg': camera({ texts: { identity: 'EVIL\x1b[5m' } }),
    'cut_short.jpg': camera({ size: 300 }),
    'cut_in_size.jpg': camera({ size: 405 }),
    'bad_codes.jpg': camera({ numbers: { quality: 2, shutter_code: 410, aperture_code: 230 } }),
    'formula.jpg': camera({ texts: { keyword: '=1+2' }, numbers: { iso: 400 } }),
    'quoted.jpg': camera({ texts: { keyword: 'a,"b"' }, numbers: { iso: 200 } }),
    'empty.jpg': Buffer.alloc(0),
    [hostileName]: camera({ texts: { keyword: '<svg onload=alert()>' } }),
};

// Files for the table's own cases, in a folder of their own: names that a spreadsheet
// would take for formulas, and dates that differ only in control bytes, which the page
// shows alike as '?' while the program says they differ.
export const tableFixtures = {
    '\t=1+2.jpg': readFileSync(join(examples, 'sample.jpg')),
    '\r=3+4.jpg': readFileSync(join(examples, 'sample.jpg')),
    'controls_differ.jpg': camera({
        texts: { date1: '1999:08:14 16:05:3\x01', date2: '1999:08:14 16:05:3\x02', date3: '1999:08:14 16:05:3\x01' },
    }),
};

export let browser;

export let folder; // the fixtures, made once
let caseFolder; // the folder of the case's try under way

before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'picprobe-web-'));
    mkdirSync(join(folder, 'pictures/deeper/deepest'), { recursive: true });
    for (const [name, bytes] of Object.entries(fixtures)) {
        writeFileSync(join(folder, 'pictures', name), bytes);
    }
    copyFileSync(join(examples, 'dates_disagree.jpg'), join(folder, 'pictures/deeper/deepest/nested.jpg'));
    mkdirSync(join(folder, 'table'));
    for (const [name, bytes] of Object.entries(tableFixtures)) {
        writeFileSync(join(folder, 'table', name), bytes);
    }
    browser = await engine.launch(process.env.BROWSER);
});

after(async () => {
    await browser?.close();
    rmSync(folder, { recursive: true, force: true });
});

// Each try of a case has a folder of its own for the files it makes (`scratch()`); a case
// whose driver stopped answering runs once more, in a fresh folder (tries.mjs).
export function test(name, ...rest) {
    const run = rest.pop();
    return nodeTest(name, ...rest, (context) =>
        tried(
            (made) => {
                caseFolder = made;
                return run(context);
            },
            {
                within: folder,
                unanswered: (error) => Boolean(browser.unanswered?.(error)),
                restart: () => browser.restart(),
                say: (message) => context.diagnostic(message),
            },
        ),
    );
}

// The folder of the case's try under way, for the files it makes.
export const scratch = () => caseFolder;

// A case that this engine's driver cannot run is skipped, and says why.
export const unless = (...whats) => {
    const what = whats.find((each) => engine.cannot[each]);
    return what ? { skip: `${engine.engineName}: ${engine.cannot[what]}` } : {};
};

// A fresh page with the program loaded.
export async function openPage(options = {}, url = pageUrl) {
    const page = await browser.open(url, options);
    await page.waitForStatus(/^No pictures read yet\.$/);
    return page;
}

// The files of that name chosen, from one of the fixtures' folders or a case's own, and read.
export async function choose(page, names, from = 'pictures') {
    await page.chooseFiles(names.map((name) => resolve(folder, from, name)));
    await page.waitForStatus(/ read;/);
}

// The Linux program on a terminal of its own: both streams in the order written, with
// control bytes masked as they are there; the terminal's CR LF read back as LF.
export function onTerminal(file) {
    const run = spawnSync('script', ['-qec', '"$PICPROBE" "$PICTURE"', '/dev/null'], {
        env: { ...process.env, PICTURE: file },
    });
    return { text: run.stdout.toString('utf8').replaceAll('\r\n', '\n'), status: run.status };
}

// A file's report as the view shows it, the file found by the search and its name
// chosen: its text, standard error alone, and the line after it. The search is emptied
// again.
export async function reportOf(page, file) {
    await page.type('Search', file);
    await page.press(file);
    const shown = await page.evaluate(() => {
        const report = document.querySelector('#view .view-report');
        return {
            text: report.querySelector('pre').textContent,
            stderr: [...report.querySelectorAll('pre .stderr')].map((span) => span.textContent).join(''),
            end: report.querySelector('p').textContent,
        };
    });
    await closeView(page);
    await page.type('Search', '');
    return shown;
}

// A row's cells, the row found by the search, which is emptied again.
export async function cellsOf(page, file) {
    await page.type('Search', file);
    const cells = await page.cells(file);
    await page.type('Search', '');
    return cells;
}

// A row's values, after its picture; the outcome is the last.
export const valuesOf = async (page, file) => (await cellsOf(page, file)).slice(1);

export const outcomeOf = async (page, file) => (await cellsOf(page, file)).at(-1);

export const csvHeader =
    'file,keyword,iso,width,height,quality,shutter_speed,aperture,date1,date2,date3,dates_agree,' +
    'exit_status,messages';

export const tableFiles = [
    'sample.jpg',
    'dates_disagree.jpg',
    'formula.jpg',
    'quoted.jpg',
    'other_maker.jpg',
    'cut_in_size.jpg',
    'bad_codes.jpg',
];

// Closes the view with Escape, and waits for its close event, in which the page gives
// the focus back: it comes a task later, and would take the focus from a control the test
// moved it to meanwhile, or from where the browser itself put it back.
export async function closeView(page) {
    await page.evaluate(() => {
        window.viewClosed = new Promise((closed) => {
            /** @type {HTMLDialogElement} */ (document.getElementById('view')).addEventListener(
                'close',
                () => closed(),
                { once: true },
            );
        });
    });
    await page.key('Escape');
    await page.evaluate(() => window.viewClosed);
}

// A prelude before the page's script: the page's reads of the files so named wait until
// the test calls window.releaseHeldRead(name), or window.releaseHeldRead() for them all.
export function readHeldBack(...names) {
    return `(${(/** @type {string[]} */ heldNames) => {
        const { stream } = Blob.prototype;
        /** @type {Map<string, () => void>} */
        const releases = new Map();
        const held = new Map(
            heldNames.map((name) => [name, new Promise((release) => releases.set(name, () => release(undefined)))]),
        );
        window.releaseHeldRead = (/** @type {string | undefined} */ name) => {
            for (const [heldName, release] of releases) {
                if (name === undefined || name === heldName) {
                    release();
                }
            }
        };
        Blob.prototype.stream = function heldBack() {
            const heldRead = held.get(/** @type {File} */ (this).name);
            if (!heldRead) {
                return stream.call(this);
            }
            const reader = heldRead.then(() => stream.call(this).getReader());
            return new ReadableStream({
                async pull(controller) {
                    const { done, value } = await (await reader).read();
                    if (done) {
                        controller.close();
                    } else {
                        controller.enqueue(value);
                    }
                },
                async cancel(reason) {
                    await (await reader).cancel(reason);
                },
            });
        };
    }})(${JSON.stringify(names)})`;
}

// Pictures in a folder of the case's own, DSC0000.JPG on, each taken at noon on its day:
// the days given as counts from the day `first` ('1999-01-01').
export function picturesOnDays(name, first, days) {
    const made = join(scratch(), name);
    mkdirSync(made, { recursive: true });
    return days.map((count, i) => {
        const day = new Date(Date.parse(first) + count * 86400000).toISOString();
        const date = `${day.slice(0, 4)}:${day.slice(5, 7)}:${day.slice(8, 10)} 12:00:00`;
        const file = join(made, `DSC${String(i).padStart(4, '0')}.JPG`);
        writeFileSync(file, camera({ texts: { date1: date, date2: date, date3: date } }));
        return file;
    });
}
