// The browser page, opened from disk in one browser engine: pictures chosen through the
// real file input and folders chosen and dropped, each report compared with the Linux
// program's on a terminal, the table and its CSV, hostile names and keywords, no request,
// the policy, memory, axe. The same cases run in every engine; engines/ holds one small
// driver each, and a case that an engine's driver cannot run is skipped with its reason.
//   PICPROBE_ENGINE=chromium|firefox|webkit BROWSER=/usr/bin/chromium (the browser, or
//   WebKitWebDriver) PICPROBE_PAGE=picprobe.html PICPROBE=build/picprobe \
//   PICPROBE_SOURCE=. node --test page.test.mjs     (webkit under xvfb-run -a)
import { after, before, test as nodeTest } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const engine = await import(`./engines/${process.env.PICPROBE_ENGINE}.mjs`);
const pageUrl = pathToFileURL(process.env.PICPROBE_PAGE).href;
const examples = join(process.env.PICPROBE_SOURCE, 'examples');

// Where the camera puts each field, written out again on purpose: taken from the
// program's own layout, a wrong offset there could not show.
const spots = {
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
function camera({ texts = {}, numbers = {}, size } = {}) {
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

const hostileName = '<img src=x onerror=alert(1)>.jpg';
// Each file the page is given, by name.
const fixtures = {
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
const tableFixtures = {
    '\t=1+2.jpg': readFileSync(join(examples, 'sample.jpg')),
    '\r=3+4.jpg': readFileSync(join(examples, 'sample.jpg')),
    'controls_differ.jpg': camera({
        texts: { date1: '1999:08:14 16:05:3\x01', date2: '1999:08:14 16:05:3\x02', date3: '1999:08:14 16:05:3\x01' },
    }),
};

let browser;
let folder;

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

// A case whose driver stopped answering (WebKitWebDriver's, now and then) runs once
// more with the driver started afresh, and says so. A page that hangs hangs again.
function test(name, ...rest) {
    const run = rest.pop();
    return nodeTest(name, ...rest, async (context) => {
        try {
            return await run(context);
        } catch (error) {
            if (!browser.unanswered?.(error)) {
                throw error;
            }
            context.diagnostic(`${error.message}: the case runs again with the driver started afresh`);
            await browser.restart();
            return run(context);
        }
    });
}

// A case that this engine's driver cannot run is skipped, and says why.
const unless = (...whats) => {
    const what = whats.find((each) => engine.cannot[each]);
    return what ? { skip: `${engine.engineName}: ${engine.cannot[what]}` } : {};
};

// A fresh page with the program loaded.
async function openPage(options = {}, url = pageUrl) {
    const page = await browser.open(url, options);
    await page.waitForStatus(/^No pictures read yet\.$/);
    return page;
}

async function choose(page, names, from = 'pictures') {
    await page.chooseFiles(names.map((name) => join(folder, from, name)));
    await page.waitForStatus(/ read;/);
}

// The Linux program on a terminal of its own: both streams in the order written, with
// control bytes masked as they are there; the terminal's CR LF read back as LF.
function onTerminal(file) {
    const run = spawnSync('script', ['-qec', '"$PICPROBE" "$PICTURE"', '/dev/null'], {
        env: { ...process.env, PICTURE: file },
    });
    return { text: run.stdout.toString('utf8').replaceAll('\r\n', '\n'), status: run.status };
}

// A file's report as the view shows it, the file found by the search and its name
// chosen: its text, standard error alone, and the line after it. The search is emptied
// again.
async function reportOf(page, file) {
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
async function cellsOf(page, file) {
    await page.type('Search', file);
    const cells = await page.cells(file);
    await page.type('Search', '');
    return cells;
}

// A row's values, after its picture; the outcome is the last.
const valuesOf = async (page, file) => (await cellsOf(page, file)).slice(1);
const outcomeOf = async (page, file) => (await cellsOf(page, file)).at(-1);

test('each report reads as the Linux program shows it on a terminal', async () => {
    const page = await openPage();
    const names = Object.keys(fixtures);
    await choose(page, names);
    assert.equal(
        await page.status(),
        "11 pictures read; 2 with dates that disagree; 2 not the camera's; 2 could not be read",
    );
    for (const name of names) {
        const linux = onTerminal(join(folder, 'pictures', name));
        const shown = await reportOf(page, name);
        assert.equal(shown.text, linux.text, name);
        assert.match(shown.end, new RegExp(`^Exit status ${linux.status}: `), name);
        assert.equal(linux.status === 0, shown.end.endsWith(': the whole report'), name);
    }
    // Standard error is told apart from standard output.
    assert.equal((await reportOf(page, 'other_maker.jpg')).stderr, 'ERROR: not a "SONY" file.\n(EVIL?[5m)\n');
    assert.equal((await reportOf(page, 'cut_short.jpg')).end, 'Exit status 1: could not be read');
    assert.equal((await reportOf(page, 'empty.jpg')).end, "Exit status 1: not the camera's");
    await page.close();
});

// What a folder holds, as the table lists it.
const inFolder = [...Object.keys(fixtures), 'deeper/deepest/nested.jpg'].map((name) => `pictures/${name}`).sort();

test(
    "the reports are saved as one text in the table's order, each as a terminal shows it",
    unless('download'),
    async () => {
        const page = await openPage();
        const names = ['sample.jpg', 'other_maker.jpg', 'empty.jpg', 'controls.jpg'];
        await choose(page, names);
        await page.press('File');
        await page.press('File'); // by name, from the last
        const inOrder = [...names].sort().reverse();
        const expected = [];
        for (const name of inOrder) {
            const linux = onTerminal(join(folder, 'pictures', name));
            expected.push(
                `==> ${name} <==\n${linux.text}Exit status ${linux.status}: ${await outcomeOf(page, name)}\n`,
            );
        }
        assert.equal(await page.saved('Download the reports as text'), expected.join('\n'));
        // Only the rows shown.
        await page.show("Not the camera's or unreadable");
        assert.equal(await page.saved('Download the reports as text'), [expected[1], expected[2]].join('\n'));
        await page.close();
    },
);

test('a dropped folder is read to its last file', unless('drop'), async () => {
    const page = await openPage();
    await page.dropFolder(join(folder, 'pictures'));
    await page.waitForStatus(/ read;/);
    // Chromium hands a page no file of a dropped folder whose name it deems unsafe.
    assert.deepEqual(
        await page.shownFiles(),
        inFolder.filter((path) => !path.includes('<')),
    );
    assert.equal((await valuesOf(page, 'pictures/deeper/deepest/nested.jpg'))[0], 'GARDEN');
    assert.equal((await reportOf(page, 'pictures/sample.jpg')).text, onTerminal(join(examples, 'sample.jpg')).text);
    await page.close();
});

test('a chosen folder is read to its last file, whatever the names', unless('chooseFolder'), async () => {
    const page = await openPage();
    await page.chooseFolder(join(folder, 'pictures'));
    await page.waitForStatus(/ read;/);
    assert.equal(
        await page.status(),
        "12 pictures read; 3 with dates that disagree; 2 not the camera's; 2 could not be read",
    );
    assert.deepEqual(await page.shownFiles(), inFolder);
    await page.close();
});

// A prelude before the page's script: the page's read of the file so named waits until
// the test calls window.releaseHeldRead().
function readHeldBack(name) {
    return `(${(heldName) => {
        const { stream } = Blob.prototype;
        const held = new Promise((release) => {
            window.releaseHeldRead = release;
        });
        Blob.prototype.stream = function heldBack() {
            if (this.name !== heldName) {
                return stream.call(this);
            }
            const reader = held.then(() => stream.call(this).getReader());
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
    }})(${JSON.stringify(name)})`;
}

test('a file removed after it was chosen is named unread, and the others are read', unless('beforePage'), async () => {
    // The page's read of the last file is held back until the file is gone, however
    // loaded the machine. A file changed, not removed, showed the same in Chromium,
    // which reads a chosen file only as it was when chosen, but not always: once in
    // about ten runs the change went unseen.
    const removing = join(folder, 'removing');
    mkdirSync(removing);
    const names = ['DSC0001.JPG', 'DSC0002.JPG', 'DSC1499.JPG'].map((name) => join(removing, name));
    for (const name of names) {
        copyFileSync(join(examples, 'sample.jpg'), name);
    }
    const page = await openPage({ beforePage: readHeldBack('DSC1499.JPG') });
    await page.chooseFiles(names);
    rmSync(names.at(-1));
    await page.evaluate(() => window.releaseHeldRead());
    await page.waitForStatus(/ read;/);
    assert.equal(
        await page.status(),
        "3 pictures read; 0 with dates that disagree; 0 not the camera's; 1 could not be read",
    );
    assert.equal(await outcomeOf(page, 'DSC1499.JPG'), 'could not be read');
    assert.equal((await reportOf(page, 'DSC1499.JPG')).end, 'Not run: The browser could not read this file.');
    assert.equal(await outcomeOf(page, 'DSC0002.JPG'), 'the whole report');
    // The program never saw it, and it has no exit status: it is unreadable all the same.
    await page.show("Not the camera's or unreadable");
    assert.deepEqual(await page.shownFiles(), ['DSC1499.JPG']);
    await page.close();
});

const csvHeader =
    'file,keyword,iso,width,height,quality,shutter_speed,aperture,date1,date2,date3,dates_agree,' +
    'exit_status,messages';

const tableFiles = [
    'sample.jpg',
    'dates_disagree.jpg',
    'formula.jpg',
    'quoted.jpg',
    'other_maker.jpg',
    'cut_in_size.jpg',
    'bad_codes.jpg',
];

test('the table sorts and filters from the keyboard', async () => {
    const page = await openPage();
    await choose(page, tableFiles);
    // Sorted by ISO, up and then down; a file with no ISO comes last.
    await page.press('ISO');
    assert.deepEqual(await page.shownFiles(), [
        'bad_codes.jpg',
        'cut_in_size.jpg',
        'sample.jpg',
        'quoted.jpg',
        'dates_disagree.jpg',
        'formula.jpg',
        'other_maker.jpg',
    ]);
    assert.equal(await page.sortOf('ISO'), 'ascending');
    await page.press('ISO');
    assert.deepEqual(await page.shownFiles(), [
        'dates_disagree.jpg',
        'formula.jpg',
        'quoted.jpg',
        'bad_codes.jpg',
        'cut_in_size.jpg',
        'sample.jpg',
        'other_maker.jpg',
    ]);
    assert.equal(await page.sortOf('ISO'), 'descending');
    // Another column starts ascending, whatever the last one's direction, and only the
    // column sorted by is marked so.
    await page.press('File');
    assert.equal(await page.sortOf('File'), 'ascending');
    assert.equal(await page.sortOf('ISO'), null);
    assert.deepEqual(await page.shownFiles(), [
        'bad_codes.jpg',
        'cut_in_size.jpg',
        'dates_disagree.jpg',
        'formula.jpg',
        'other_maker.jpg',
        'quoted.jpg',
        'sample.jpg',
    ]);
    // Shutter speeds sort as numbers: 60 before 250.
    await page.press('Shutter speed');
    assert.deepEqual((await page.shownFiles()).slice(0, 2), ['dates_disagree.jpg', 'formula.jpg']);
    await page.press('File');
    // A file stopped before its shutter speed shows none, not a time without its number.
    assert.deepEqual(await valuesOf(page, 'cut_in_size.jpg'), [
        'BEACH',
        '100',
        '1344',
        '',
        '',
        '',
        '',
        '',
        '',
        '',
        'could not be read',
    ]);
    await page.show('Dates disagree');
    assert.deepEqual(await page.shownFiles(), ['dates_disagree.jpg']);
    await page.show("Not the camera's or unreadable");
    assert.deepEqual(await page.shownFiles(), ['cut_in_size.jpg', 'other_maker.jpg']);
    await page.close();
});

test('the CSV holds the table, each value as the report prints it', unless('download'), async () => {
    const page = await openPage();
    await choose(page, tableFiles);
    await page.press('File');
    assert.equal(
        await page.saved('Download the table as CSV'),
        [
            csvHeader,
            'bad_codes.jpg,BEACH,100,1344,1024,,,,1999:08:14 16:05:31,1999:08:14 16:05:31,1999:08:14 16:05:31,yes,0,' +
                'ERROR: unknown Quality ERROR: bad shutter speed value ERROR: bad aperature value',
            "cut_in_size.jpg,BEACH,100,1344,,,,,,,,,1,ERROR: couldn't read file",
            'dates_disagree.jpg,GARDEN,400,1344,1024,Medium,60,3.1,1999:08:14 16:05:31,1999:08:14 16:05:31,' +
                '2000:01:01 00:00:00,no,0,',
            "formula.jpg,'=1+2,400,1344,1024,High,250,8.0,1999:08:14 16:05:31,1999:08:14 16:05:31,1999:08:14 16:05:31,yes,0,",
            'other_maker.jpg,,,,,,,,,,,,1,"ERROR: not a ""SONY"" file. (EVIL?[5m)"',
            'quoted.jpg,"a,""b""",200,1344,1024,High,250,8.0,1999:08:14 16:05:31,1999:08:14 16:05:31,1999:08:14 16:05:31,yes,0,',
            'sample.jpg,BEACH,100,1344,1024,High,250,8.0,1999:08:14 16:05:31,1999:08:14 16:05:31,1999:08:14 16:05:31,yes,0,',
            '',
        ].join('\r\n'),
    );
    await page.close();
});

test('the CSV keeps formulas as text and holds only the rows the filter shows', unless('download'), async () => {
    const page = await openPage();
    await choose(page, Object.keys(tableFixtures), 'table');
    await choose(page, ['sample.jpg', 'dates_disagree.jpg']);
    await page.press('File');
    const beach = 'BEACH,100,1344,1024,High,250,8.0,1999:08:14 16:05:31,1999:08:14 16:05:31,1999:08:14 16:05:31,yes,0,';
    const controls =
        'controls_differ.jpg,BEACH,100,1344,1024,High,250,8.0,1999:08:14 16:05:3?,1999:08:14 16:05:3?,' +
        '1999:08:14 16:05:3?,no,0,';
    const garden =
        'dates_disagree.jpg,GARDEN,400,1344,1024,Medium,60,3.1,1999:08:14 16:05:31,1999:08:14 16:05:31,' +
        '2000:01:01 00:00:00,no,0,';
    assert.equal(
        await page.saved('Download the table as CSV'),
        [csvHeader, `'\t=1+2.jpg,${beach}`, `"'\r=3+4.jpg",${beach}`, controls, garden, `sample.jpg,${beach}`, ''].join(
            '\r\n',
        ),
    );
    // Dates that differ only in control bytes look alike, yet the program says they differ.
    await page.show('Dates disagree');
    assert.deepEqual(await page.shownFiles(), ['controls_differ.jpg', 'dates_disagree.jpg']);
    assert.equal(await page.saved('Download the table as CSV'), [csvHeader, controls, garden, ''].join('\r\n'));
    await page.close();
});

test('names and keywords from files stay text, and nothing leaves the page', async () => {
    const page = await openPage();
    await choose(page, [hostileName, 'sample.jpg']);
    assert.equal((await valuesOf(page, hostileName))[0], '<svg onload=alert()>');
    assert.ok((await page.shownFiles()).includes(hostileName));
    assert.equal(await page.countOf('img'), 0);
    // The policy forbids every connection, also one that a script would try.
    assert.equal(
        await page.evaluate(() =>
            fetch('http://127.0.0.1:9/').then(
                () => 'fetched',
                () => 'blocked',
            ),
        ),
        'blocked',
    );
    // Nothing was loaded but the page and the pictures from its own blobs, and nothing is stored.
    assert.deepEqual(
        await page.evaluate(() =>
            performance
                .getEntriesByType('resource')
                .map((entry) => entry.name)
                .filter((name) => !name.startsWith('blob:')),
        ),
        [],
    );
    assert.deepEqual(await page.evaluate(() => [document.cookie, localStorage.length, sessionStorage.length]), [
        '',
        0,
        0,
    ]);
    await page.close();
});

test('names and keywords show their spaces, tabs and line ends as they are', async () => {
    // In a folder of their own: Chromium hands a page no dropped file named so.
    const spaced = {
        ' lead.jpg': ' AB',
        'two  spaces.jpg': 'A B ',
        'tab\there.jpg': 'BEACH',
        ...(engine.cannot.lineEndInName ? {} : { 'line\nend.jpg': 'BEACH' }),
    };
    mkdirSync(join(folder, 'spaces'));
    for (const [name, keyword] of Object.entries(spaced)) {
        writeFileSync(join(folder, 'spaces', name), camera({ texts: { keyword } }));
    }
    copyFileSync(join(examples, 'sample.jpg'), join(folder, 'spaces', 'sample.jpg'));
    const page = await openPage();
    await choose(page, [...Object.keys(spaced), 'sample.jpg'], 'spaces');
    // What the cells show, not only what they hold: a space at either end and a run of
    // spaces stay where a browser would collapse them. A row out of view is not drawn, and
    // a browser then tells no text of it: the table is brought into view first, and read
    // once its rows are drawn.
    const shown = await page.evaluate(() => {
        document.querySelector('.scroll').scrollIntoView();
        const rows = [...document.querySelectorAll('tbody tr')];
        return new Promise((drawn) => {
            const look = () =>
                rows.every((tr) => tr.cells[1].innerText !== '') ? drawn() : requestAnimationFrame(look);
            look();
        }).then(() => rows.map((tr) => [tr.cells[1].innerText, tr.cells[2].innerText]));
    });
    const expected = [
        [' lead.jpg', ' AB'],
        ['line\nend.jpg', 'BEACH'],
        ['sample.jpg', 'BEACH'],
        ['tab\there.jpg', 'BEACH'],
        ['two  spaces.jpg', 'A B '],
    ];
    assert.deepEqual(
        shown,
        expected.filter(([name]) => name in spaced || name === 'sample.jpg'),
    );
    await page.close();
});

test('axe finds nothing, and the page reads at 200% zoom', async () => {
    // 640 CSS pixels across: a 1280-pixel window at 200%.
    const page = await openPage({ width: 640, height: 800 });
    await choose(page, ['sample.jpg', 'dates_disagree.jpg', 'other_maker.jpg', 'bad_codes.jpg']);
    await page.press('other_maker.jpg'); // the view with its report, so that axe reads it too
    assert.deepEqual(
        (await page.axe()).map((v) => `${v.id}: ${v.help}`),
        [],
    );
    await closeView(page);
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `the page is ${overflow} pixels wider than the window`);
    await page.close();
});

test('axe finds nothing in the dark colour scheme', unless('colorScheme'), async () => {
    const page = await openPage({ colorScheme: 'dark' });
    await choose(page, ['sample.jpg', 'dates_disagree.jpg', 'other_maker.jpg', 'bad_codes.jpg']);
    await page.press('other_maker.jpg');
    assert.deepEqual(
        (await page.axe()).map((v) => `${v.id}: ${v.help}`),
        [],
    );
    await page.close();
});

test('a file of 5 GiB is read only as far as the program looks', async () => {
    // Sparse: the sample's bytes, then holes. Read whole, it would not fit an ArrayBuffer.
    const huge = join(folder, 'huge.jpg');
    copyFileSync(join(examples, 'sample.jpg'), huge);
    truncateSync(huge, 5 * 2 ** 30);
    const page = await openPage();
    const started = Date.now();
    await page.chooseFiles([huge]);
    await page.waitForStatus(/ read;/);
    assert.ok(Date.now() - started < 10000, `${Date.now() - started} ms`);
    assert.equal(await outcomeOf(page, 'huge.jpg'), 'the whole report');
    assert.equal((await reportOf(page, 'huge.jpg')).text, onTerminal(huge).text);
    rmSync(huge);
    await page.close();
});

test('a dropped folder listed in batches arrives whole', unless('drop'), async () => {
    // Chromium lists a folder's entries 100 at a time, and lists them to a page served
    // over http, not to one opened from disk. Without getAsFileSystemHandle the page takes
    // the entries, as in Firefox and Safari.
    const batches = join(folder, 'batches');
    mkdirSync(batches);
    const names = Array.from({ length: 101 }, (_, i) => `DSC${String(i).padStart(4, '0')}.JPG`);
    for (const name of names) {
        copyFileSync(join(examples, 'sample.jpg'), join(batches, name));
    }
    const html = readFileSync(process.env.PICPROBE_PAGE);
    const server = createServer((request, response) => response.end(html));
    await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
    try {
        const page = await openPage(
            { beforePage: () => delete DataTransferItem.prototype.getAsFileSystemHandle },
            `http://127.0.0.1:${server.address().port}/picprobe.html`,
        );
        await page.dropFolder(batches);
        await page.waitForStatus(/ read;/);
        assert.deepEqual(
            await page.evaluate(namesByScrolling),
            names.map((name) => `batches/${name}`),
        );
        await page.close();
    } finally {
        server.close();
    }
});

test('the policy stops a script or a worker that finds its way into the page', async () => {
    const page = await openPage();
    const ran = await page.evaluate(
        () =>
            new Promise((done) => {
                document.addEventListener('securitypolicyviolation', (event) =>
                    done(`refused: ${event.effectiveDirective}`),
                );
                window.injected = () => done('ran');
                const script = document.createElement('script');
                script.textContent = 'window.injected()';
                document.body.append(script);
            }),
    );
    assert.equal(ran, 'refused: script-src-elem');
    // Workers start only from the page's own blobs: one from elsewhere starts in every
    // engine without the policy. WebKit refuses it by throwing.
    const started = await page.evaluate(
        () =>
            new Promise((done) => {
                document.addEventListener('securitypolicyviolation', (event) =>
                    done(`refused: ${event.effectiveDirective}`),
                );
                try {
                    new Worker('data:text/javascript,postMessage(0)').onmessage = () => done('started');
                } catch (error) {
                    done(`refused: ${error.name}`);
                }
            }),
    );
    assert.match(started, /^refused: (worker-src|SecurityError)$/);
    await page.close();
});

test('each run starts from the memory as instantiated, whatever the last run left', unless('beforePage'), async () => {
    // Every run in a worker is given that worker's one memory, and its one instance. Each
    // worker here starts with a prelude that keeps its memory and spoils it when told,
    // before the worker's own script.
    const page = await openPage({
        beforePage: () => {
            const Worker = window.Worker;
            const prelude = `const Memory = WebAssembly.Memory;
                let kept;
                WebAssembly.Memory = function keep(...args) {
                    kept = new Memory(...args);
                    return kept;
                };
                addEventListener('message', (event) => {
                    if (event.data === 'spoil') {
                        new Uint8Array(kept.buffer).fill(0xa5);
                        event.stopImmediatePropagation();
                    }
                });`;
            window.keptWorkers = [];
            window.Worker = function kept() {
                const source = document.getElementById('picprobe-worker').textContent;
                const worker = new Worker(
                    URL.createObjectURL(new Blob([prelude, source], { type: 'text/javascript' })),
                );
                window.keptWorkers.push(worker);
                return worker;
            };
        },
    });
    await choose(page, ['sample.jpg']);
    await page.evaluate(() => window.keptWorkers.forEach((worker) => worker.postMessage('spoil')));
    await choose(page, ['dates_disagree.jpg']);
    assert.equal(
        (await reportOf(page, 'dates_disagree.jpg')).text,
        onTerminal(join(examples, 'dates_disagree.jpg')).text,
    );
    await page.close();
});

test(
    "picprobe-csv writes the same bytes as the page's CSV of the same folder",
    unless('chooseFolder', 'download'),
    async () => {
        // The fixtures, and names and a keyword whose order or bytes a careless CSV would get wrong.
        const same = join(folder, 'D700');
        mkdirSync(join(same, 'deeper'), { recursive: true });
        for (const [name, bytes] of Object.entries({ ...fixtures, ...tableFixtures })) {
            writeFileSync(join(same, name), bytes);
        }
        for (const name of ['\u00e9.jpg', '\u{1F600}.jpg', '\uff5a.jpg', 'a,b.jpg', 'deeper/nested.jpg']) {
            writeFileSync(join(same, name), fixtures['dates_disagree.jpg']);
        }
        writeFileSync(join(same, 'latin1.jpg'), camera({ texts: { keyword: 'caf\xe9' } }));
        const page = await openPage();
        await page.chooseFolder(same);
        await page.waitForStatus(/ read;/);
        const csv = spawnSync(process.env.PICPROBE_CSV, ['D700'], { cwd: folder });
        assert.equal(csv.status, 1, csv.stderr.toString());
        // Byte for byte: the page's text is all UTF-8, so its bytes are the text's.
        assert.equal(
            csv.stdout.toString('latin1'),
            Buffer.from(await page.saved('Download the table as CSV'), 'utf8').toString('latin1'),
        );
        await page.close();
    },
);

// Many pictures: more than one batch, more than the reads in flight.
const manyCount = 600;
const manyNames = Array.from({ length: manyCount }, (_, i) => `DSC${String(i).padStart(4, '0')}.JPG`);
function manyPictures() {
    const many = join(folder, 'six-hundred');
    mkdirSync(many, { recursive: true });
    for (const name of manyNames) {
        copyFileSync(join(examples, 'sample.jpg'), join(many, name));
    }
    return manyNames.map((name) => join(many, name));
}

test('once every file is read, the status sums them up, the progress bar stands at its end and nothing is busy', async () => {
    const page = await openPage();
    await page.chooseFiles(manyPictures());
    await page.waitForStatus(/ read;/);
    assert.equal(await page.status(), "600 pictures read; 0 with dates that disagree; 0 not the camera's");
    assert.deepEqual(
        await page.evaluate(() => {
            const progress = document.getElementById('progress');
            return {
                progress: [progress.value, progress.max],
                busy: document.querySelectorAll('[aria-busy=true]').length,
            };
        }),
        { progress: [manyCount, manyCount], busy: 0 },
    );
    // The last report, far below the rows made, is a search and a choice away.
    assert.equal((await reportOf(page, 'DSC0599.JPG')).text, onTerminal(join(examples, 'sample.jpg')).text);
    await page.close();
});

test('no more than 512 files are read at once, and each stream is let go once read', unless('beforePage'), async () => {
    // Every stream the page opens, counted while open: until the page cancels it or reads
    // it to its end. Each stream's first part comes half a second late, as from a slow
    // card, so that as many are open at once as the page lets be.
    const page = await openPage({
        beforePage: () => {
            const stream = Blob.prototype.stream;
            window.streams = { open: 0, most: 0, opened: 0 };
            Blob.prototype.stream = function counted() {
                const inner = stream.call(this).getReader();
                const { streams } = window;
                streams.opened += 1;
                streams.open += 1;
                streams.most = Math.max(streams.most, streams.open);
                let open = true;
                const close = () => {
                    streams.open -= open ? 1 : 0;
                    open = false;
                };
                const late = new Promise((wait) => {
                    setTimeout(wait, 500);
                });
                return new ReadableStream(
                    {
                        async pull(controller) {
                            await late;
                            const { done, value } = await inner.read();
                            if (done) {
                                close();
                                controller.close();
                            } else {
                                controller.enqueue(value);
                            }
                        },
                        cancel(reason) {
                            close();
                            return inner.cancel(reason);
                        },
                    },
                    { highWaterMark: 0 },
                );
            };
        },
    });
    await page.chooseFiles(manyPictures());
    await page.waitForStatus(/ read;/);
    const { open, most, opened } = await page.evaluate(() => window.streams);
    assert.equal(opened, manyCount);
    assert.ok(most <= 512 && most > 0, `${most} streams open at once`);
    assert.equal(open, 0, 'streams left open');
    await page.close();
});

test(
    'a dropped file whose handle or entry no longer gives its file is named unread, and the others are read',
    unless('drop'),
    async () => {
        const dropped = join(folder, 'dropped');
        mkdirSync(dropped);
        for (const name of ['dates_disagree.jpg', 'sample.jpg']) {
            copyFileSync(join(examples, name), join(dropped, name));
        }
        copyFileSync(join(examples, 'sample.jpg'), join(dropped, 'gone.jpg'));
        // Handles, as Chromium gives a page opened from disk; entries, as Firefox and Safari
        // give, over http with Chromium's own call taken away.
        const html = readFileSync(process.env.PICPROBE_PAGE);
        const server = createServer((request, response) => response.end(html));
        await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
        const ways = {
            handle: [
                pageUrl,
                () => {
                    const { getFile } = FileSystemFileHandle.prototype;
                    FileSystemFileHandle.prototype.getFile = function gone() {
                        return this.name === 'gone.jpg'
                            ? Promise.reject(new DOMException('gone', 'NotFoundError'))
                            : getFile.call(this);
                    };
                },
            ],
            entry: [
                `http://127.0.0.1:${server.address().port}/picprobe.html`,
                () => {
                    delete DataTransferItem.prototype.getAsFileSystemHandle;
                    // Chromium names no entry's interface: the dropped folder's reader takes the
                    // file away from the entry as it lists it.
                    const gone = (entry) =>
                        Object.assign(
                            entry,
                            entry.name !== 'gone.jpg'
                                ? {}
                                : { file: (done, failed) => failed(new DOMException('gone', 'NotFoundError')) },
                        );
                    const { webkitGetAsEntry } = DataTransferItem.prototype;
                    DataTransferItem.prototype.webkitGetAsEntry = function listed() {
                        const folderEntry = webkitGetAsEntry.call(this);
                        const { createReader } = folderEntry;
                        folderEntry.createReader = () => {
                            const reader = createReader.call(folderEntry);
                            const { readEntries } = reader;
                            reader.readEntries = (done, failed) =>
                                readEntries.call(reader, (entries) => done(entries.map(gone)), failed);
                            return reader;
                        };
                        return folderEntry;
                    };
                },
            ],
        };
        try {
            for (const [way, [url, beforePage]] of Object.entries(ways)) {
                const page = await openPage({ beforePage }, url);
                await page.dropFolder(dropped);
                await page.waitForStatus(/ read;/);
                assert.equal(
                    await page.status(),
                    "3 pictures read; 1 with dates that disagree; 0 not the camera's; 1 could not be read",
                    way,
                );
                assert.equal(await outcomeOf(page, 'dropped/gone.jpg'), 'could not be read', way);
                assert.equal(await outcomeOf(page, 'dropped/sample.jpg'), 'the whole report', way);
                assert.equal(
                    (await reportOf(page, 'dropped/gone.jpg')).end,
                    'Not run: The browser could not read this file.',
                );
                // It never ran, so it has no exit status.
                assert.equal(
                    (await page.saved('Download the table as CSV')).split('\r\n')[2],
                    'dropped/gone.jpg,,,,,,,,,,,,,The browser could not read this file.',
                    way,
                );
                await page.close();
            }
        } finally {
            server.close();
        }
    },
);

// A prelude before the workers' own script, as the memory case puts one: one run that
// traps (the picture named trap.jpg makes a real WebAssembly trap, an `unreachable`,
// while the program reads its arguments to run on it; not when it only makes the row of
// a run that stopped), and the first `throwing` workers made each
// throwing on every batch it is handed.
function faultyWorkers(throwingWorkers) {
    return `(${(throwing) => {
        const Worker = window.Worker;
        const trapInRun = `const trap = new WebAssembly.Instance(new WebAssembly.Module(Uint8Array.of(0, 97, 115,
                109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 7, 8, 1, 4, 116, 114, 97, 112, 0, 0, 10, 5, 1, 3, 0, 0,
                11))).exports.trap;
            const Instance = WebAssembly.Instance;
            WebAssembly.Instance = function trapping(module, imports) {
                const calls = imports.wasi_snapshot_preview1;
                if (Object.keys(calls).includes('args_get')) {
                    const { memory } = imports.env;
                    const argsGet = calls.args_get;
                    imports = { ...imports, wasi_snapshot_preview1: { ...calls, args_get(list, text) {
                        const result = argsGet(list, text);
                        const bytes = new Uint8Array(memory.buffer, text, Math.min(4096, memory.buffer.byteLength - text));
                        const [program, picture] = new TextDecoder().decode(bytes).split('\\0');
                        if (program === 'picprobe' && picture.endsWith('trap.jpg')) {
                            trap();
                        }
                        return result;
                    } } };
                }
                return new Instance(module, imports);
            };`;
        const throwOnBatches = `addEventListener('message', (event) => {
                if (event.data.batch !== undefined) {
                    event.stopImmediatePropagation();
                    throw new Error('a worker that fails');
                }
            });`;
        let made = 0;
        window.Worker = function faulty() {
            const source = document.getElementById('picprobe-worker').textContent;
            const parts = [trapInRun, made++ < throwing ? throwOnBatches : '', source];
            return new Worker(URL.createObjectURL(new Blob(parts, { type: 'text/javascript' })));
        };
    }})(${throwingWorkers})`;
}

// 200 pictures, one of them named trap.jpg.
function twoHundredPictures() {
    const many = join(folder, 'two-hundred');
    mkdirSync(many, { recursive: true });
    const names = Array.from({ length: 199 }, (_, i) => `DSC${String(i).padStart(4, '0')}.JPG`);
    for (const name of [...names, 'trap.jpg']) {
        copyFileSync(join(examples, 'sample.jpg'), join(many, name));
    }
    return [...names, 'trap.jpg'].map((name) => join(many, name));
}

const sampleRow = 'BEACH,100,1344,1024,High,250,8.0,1999:08:14 16:05:31,1999:08:14 16:05:31,1999:08:14 16:05:31,yes,0,';

test('a run that traps stops only its own file', unless('beforePage'), async () => {
    const page = await openPage({ beforePage: faultyWorkers(0) });
    await page.chooseFiles(twoHundredPictures());
    await page.waitForStatus(/ read;/);
    assert.equal(
        await page.status(),
        "200 pictures read; 0 with dates that disagree; 0 not the camera's; 1 stopped unexpectedly",
    );
    assert.equal(await outcomeOf(page, 'trap.jpg'), 'stopped unexpectedly');
    assert.match(
        (await reportOf(page, 'trap.jpg')).end,
        /^Stopped: The program stopped unexpectedly: RuntimeError: \S/,
    );
    assert.equal(await page.evaluate(() => document.getElementById('progress').value), 200);
    // Every other file as without the fault, the worker's next runs included.
    const lines = (await page.saved('Download the table as CSV')).split('\r\n');
    assert.deepEqual(
        lines.slice(1, 200),
        Array.from({ length: 199 }, (_, i) => `DSC${String(i).padStart(4, '0')}.JPG,${sampleRow}`),
    );
    assert.match(lines[200], /^trap\.jpg,,,,,,,,,,,,,The program stopped unexpectedly: RuntimeError: /);
    await page.show("Not the camera's or unreadable");
    assert.deepEqual(await page.shownFiles(), ['trap.jpg']);
    await page.close();
});

test('a worker that throws is replaced, and its batches are read by another', unless('beforePage'), async () => {
    const page = await openPage({ beforePage: faultyWorkers(1) });
    const pictures = twoHundredPictures().filter((name) => !name.endsWith('trap.jpg'));
    await page.chooseFiles(pictures);
    await page.waitForStatus(/ read;/);
    assert.equal(await page.status(), "199 pictures read; 0 with dates that disagree; 0 not the camera's");
    assert.equal(await page.evaluate(() => document.getElementById('progress').value), 199);
    assert.deepEqual(
        (await page.saved('Download the table as CSV')).split('\r\n').slice(1, -1),
        Array.from({ length: 199 }, (_, i) => `DSC${String(i).padStart(4, '0')}.JPG,${sampleRow}`),
    );
    assert.equal((await reportOf(page, 'DSC0000.JPG')).text, onTerminal(join(examples, 'sample.jpg')).text);
    await page.close();
});

test(
    'with every worker failing, every file still gets its row, and the progress bar reaches its end',
    unless('beforePage'),
    async () => {
        const page = await openPage({ beforePage: faultyWorkers(Infinity) });
        const pictures = twoHundredPictures().slice(0, 70); // two batches
        await page.chooseFiles(pictures);
        await page.waitForStatus(/ read;/);
        assert.equal(
            await page.status(),
            "70 pictures read; 0 with dates that disagree; 0 not the camera's; 70 stopped unexpectedly",
        );
        assert.equal(await outcomeOf(page, 'DSC0069.JPG'), 'stopped unexpectedly');
        assert.match(
            (await reportOf(page, 'DSC0000.JPG')).end,
            /^Stopped: The program stopped unexpectedly: Error: a worker failed: /,
        );
        assert.deepEqual(
            await page.evaluate(() => {
                const progress = document.getElementById('progress');
                return [progress.value, progress.max];
            }),
            [70, 70],
        );
        await page.close();
    },
);

test('a browser that cannot start the program says so, and its choosers stay off', unless('beforePage'), async () => {
    const page = await browser.open(pageUrl, {
        beforePage: () => {
            window.Worker = function noWorker() {
                throw new Error('no worker here');
            };
        },
    });
    await page.waitForStatus(/could not start the program/);
    assert.equal(
        await page.status(),
        'This browser could not start the program, so no picture can be read: Error: no worker here',
    );
    assert.deepEqual(await page.evaluate(() => ['files', 'folder'].map((id) => document.getElementById(id).disabled)), [
        true,
        true,
    ]);
    await page.close();
});

test(
    'while a file is still being read, the rows read show and the status says it reads',
    unless('beforePage'),
    async () => {
        const held = join(folder, 'held');
        mkdirSync(held);
        const names = Array.from({ length: 300 }, (_, i) => join(held, `DSC${String(i).padStart(4, '0')}.JPG`));
        for (const name of names) {
            copyFileSync(join(examples, 'sample.jpg'), name);
        }
        // The page's read of the last file waits until the test lets it go.
        const page = await openPage({ beforePage: readHeldBack('DSC0299.JPG') });
        await page.chooseFiles(names);
        // Looked at each frame until a row shows, or until every batch but the held file's
        // is read and a frame has passed since.
        const whileHeld = await page.evaluate(
            () =>
                new Promise((shown) => {
                    let allButLast = false;
                    const look = () => {
                        const th = document.querySelector('tbody tr th');
                        if (th || allButLast) {
                            shown({ first: th?.textContent, status: document.getElementById('status').textContent });
                            return;
                        }
                        allButLast = document.getElementById('progress').value >= 256;
                        requestAnimationFrame(look);
                    };
                    look();
                }),
        );
        assert.deepEqual(whileHeld, { first: 'DSC0000.JPG', status: 'Reading 300 files…' });
        // Rows read below those made are counted soon, though none of them shows: every
        // batch but the held file's, 256 rows, and the headings' row.
        assert.equal(
            await page.evaluate(
                () =>
                    new Promise((counted) => {
                        const started = performance.now();
                        const look = () => {
                            const count = document.getElementById('table').getAttribute('aria-rowcount');
                            if (count === '257' || performance.now() - started > 10000) {
                                counted(count);
                            } else {
                                requestAnimationFrame(look);
                            }
                        };
                        look();
                    }),
            ),
            '257',
        );
        await page.evaluate(() => window.releaseHeldRead());
        await page.waitForStatus(/ read;/);
        assert.equal(await page.status(), "300 pictures read; 0 with dates that disagree; 0 not the camera's");
        // The timeline and the count follow the last rows too (within a second).
        assert.deepEqual(
            await page.evaluate(
                () =>
                    new Promise((followed) => {
                        let frames = 0;
                        const look = () => {
                            const count = document.getElementById('shown-count').textContent;
                            const summary = document.querySelector('.timeline-summary').textContent;
                            if (count === '300 of 300 files' || frames++ > 120) {
                                followed([count, summary]);
                            } else {
                                requestAnimationFrame(look);
                            }
                        };
                        look();
                    }),
            ),
            ['300 of 300 files', '300 pictures in 14 August 1999'],
        );
        await page.close();
    },
);

// A picture put into the page at the address: answers whether the policy refused it.
async function pictureFrom(address) {
    const page = await openPage();
    const tried = await page.evaluate(
        (src) =>
            new Promise((done) => {
                document.addEventListener('securitypolicyviolation', (event) =>
                    done(`refused: ${event.effectiveDirective}`),
                );
                const img = document.createElement('img');
                img.onload = () => done('loaded');
                // A picture that failed to load without a violation: the policy let it be asked for.
                img.onerror = () => requestAnimationFrame(() => requestAnimationFrame(() => done('asked for')));
                img.src = src;
                document.body.append(img);
            }),
        address,
    );
    await page.close();
    return tried;
}

test("the policy refuses a picture from anywhere but the page's own files", async () => {
    assert.equal(await pictureFrom('http://127.0.0.1:9/picture.jpg'), 'refused: img-src');
});

test(
    'the policy refuses a picture from a file: address, the page opened from disk',
    unless('filePicturePolicy'),
    async () => {
        assert.equal(await pictureFrom(pathToFileURL(join(examples, 'sample.jpg')).href), 'refused: img-src');
    },
);

// What the picture cell of each file's row holds, once each picture shown is drawn or has
// given way to its placeholder: run in the page. How wide a picture is drawn is read off
// its middle line, in CSS pixels.
function picturesShown() {
    // The table in the window, below the timeline: rows out of it are not laid out.
    document.querySelector('.scroll').scrollIntoView();
    return new Promise((done) => {
        let frames = 0;
        const look = () => {
            const boxes = [...document.querySelectorAll('tbody .thumbnail')];
            const laidOut = boxes.every(
                (box) => box.offsetWidth > 0 && (!box.firstChild || box.firstChild.offsetWidth > 0),
            );
            if (
                boxes.length !== document.querySelectorAll('tbody tr').length ||
                !boxes.every((box) => box.classList.contains('drawn')) ||
                (!laidOut && frames++ < 100)
            ) {
                requestAnimationFrame(look);
                return;
            }
            done(
                boxes.map((box) => {
                    const canvas = box.querySelector('canvas');
                    const line = canvas?.getContext('2d').getImageData(0, canvas.height / 2, canvas.width, 1).data;
                    const drawn = line?.filter((value, i) => i % 4 === 3 && value > 0).length;
                    return [
                        box.closest('tr').querySelector('th').textContent,
                        canvas
                            ? `picture ${canvas.offsetWidth}x${canvas.offsetHeight}, drawn ${Math.round(
                                  (drawn * canvas.offsetWidth) / canvas.width,
                              )} wide`
                            : box.textContent,
                        box.getAttribute('aria-hidden'),
                        `${box.offsetWidth}x${box.offsetHeight}`,
                    ];
                }),
            );
        };
        look();
    });
}

test('each picture shows beside its data, and a file that is no picture a placeholder', async () => {
    const page = await openPage();
    await choose(page, ['sample.jpg', 'empty.jpg', 'cut_short.jpg', 'other_maker.jpg']);
    // Decoded by the browser from the file itself; the row's name tells which file it is,
    // so the picture is hidden from assistive technology and has no text of its own.
    assert.deepEqual(await page.evaluate(picturesShown), [
        ['cut_short.jpg', 'No picture', 'true', '64x48'],
        ['empty.jpg', 'No picture', 'true', '64x48'],
        // The sample's 8 x 8 picture, as large as the box holds it.
        ['other_maker.jpg', 'picture 64x48, drawn 48 wide', 'true', '64x48'],
        ['sample.jpg', 'picture 64x48, drawn 48 wide', 'true', '64x48'],
    ]);
    assert.equal(await page.countOf('img'), 0);
    // The row and the report stay as they were.
    assert.equal(await outcomeOf(page, 'empty.jpg'), "not the camera's");
    assert.equal(
        (await reportOf(page, 'cut_short.jpg')).text,
        onTerminal(join(folder, 'pictures', 'cut_short.jpg')).text,
    );
    await page.close();
});

// Every row shown, by name, in the table's order: gathered by scrolling the table's box
// from its top to its end, a box's height at a time, the rows made at each step read by
// their row index once they cover the box (a loaded machine may make them frames later).
// Run in the page.
function namesByScrolling() {
    const box = document.querySelector('.scroll');
    const rowCount = Number(document.getElementById('table').getAttribute('aria-rowcount'));
    const names = [];
    box.scrollIntoView();
    box.scrollTop = 0;
    const covered = () => {
        const rows = document.querySelectorAll('tbody tr');
        const within = box.getBoundingClientRect();
        const headings = document.querySelector('thead').getBoundingClientRect();
        return (
            rows.length > 0 &&
            rows[0].getBoundingClientRect().top <= headings.bottom + 1 &&
            (rows[rows.length - 1].getBoundingClientRect().bottom >= within.bottom ||
                Number(rows[rows.length - 1].getAttribute('aria-rowindex')) === rowCount)
        );
    };
    return new Promise((done) => {
        let frames = 0;
        const look = () => {
            if (!covered() && frames++ < 300) {
                requestAnimationFrame(look);
                return;
            }
            for (const tr of document.querySelectorAll('tbody tr')) {
                names[Number(tr.getAttribute('aria-rowindex')) - 2] = tr.cells[1].textContent;
            }
            if (box.scrollTop + box.clientHeight >= box.scrollHeight - 1) {
                done(Array.from(names, (name) => name ?? null));
            } else {
                box.scrollTop += box.clientHeight;
                frames = 0;
                requestAnimationFrame(look);
            }
        };
        requestAnimationFrame(look);
    });
}

// The table's row count, its first five rows' names, and, scrolled to its end once the
// last row is made, its last five's: run in the page.
function endsOfTable() {
    const box = document.querySelector('.scroll');
    const rowCount = Number(document.getElementById('table').getAttribute('aria-rowcount'));
    const names = () => [...document.querySelectorAll('tbody tr')].map((tr) => tr.cells[1].textContent);
    box.scrollIntoView(); // below the timeline: WebKit scrolls a box out of the window without event
    box.scrollTop = 0;
    return new Promise((done) => {
        requestAnimationFrame(() => {
            const first = names().slice(0, 5);
            box.scrollTop = box.scrollHeight;
            const look = () => {
                const rows = document.querySelectorAll('tbody tr');
                if (Number(rows[rows.length - 1].getAttribute('aria-rowindex')) === rowCount) {
                    done([rowCount, first, names().slice(-5)]);
                } else {
                    box.scrollTop = box.scrollHeight; // again, should the rows measured have moved the end
                    requestAnimationFrame(look);
                }
            };
            requestAnimationFrame(look);
        });
    });
}

// 300 pictures, every third with dates that disagree: more rows than the first batches
// bring. Each of a filter, a sort and the view is chosen as the first rows show, before
// the rest are read, and must hold for those that follow.
test('a filter, a sort or the view chosen as the first rows show holds for the rows that follow', async () => {
    const three = join(folder, 'three-hundred');
    mkdirSync(three);
    const names = Array.from({ length: 300 }, (_, i) => `DSC${String(i).padStart(3, '0')}.JPG`);
    names.forEach((name, i) =>
        copyFileSync(join(examples, i % 3 === 0 ? 'dates_disagree.jpg' : 'sample.jpg'), join(three, name)),
    );
    const expected = {
        filter: names.filter((_, i) => i % 3 === 0),
        sort: [...names].reverse(),
        view: names,
    };
    for (const chosen of ['filter', 'sort', 'view']) {
        const page = await openPage();
        await page.evaluate((act) => {
            new MutationObserver((records, observer) => {
                observer.disconnect();
                const table = document.getElementById('table');
                window.first = {
                    rows: Number(table.getAttribute('aria-rowcount')) - 1,
                    busy: table.getAttribute('aria-busy'),
                };
                if (act === 'filter') {
                    const filter = document.getElementById('filter');
                    filter.value = 'disagree';
                    filter.dispatchEvent(new Event('change'));
                } else if (act === 'sort') {
                    const byName = document.querySelector('thead th:nth-child(2) button');
                    byName.click();
                    byName.click(); // descending
                } else {
                    // The view, stepped on to the last row read so far; it stays open.
                    document.querySelector('tbody th button').click();
                    const view = document.getElementById('view');
                    while (!view.querySelector('.next').disabled) {
                        view.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
                    }
                    window.first.last = view.querySelector('.view-title').textContent;
                }
            }).observe(document.querySelector('tbody'), { childList: true });
        }, chosen);
        await page.chooseFiles(names.map((name) => join(three, name)));
        await page.waitForStatus(/ read;/);
        const { first, next, busy } = await page.evaluate(() => {
            // The view steps on to a row read after it was opened.
            const view = document.getElementById('view');
            view.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
            const stepped = view.open ? view.querySelector('.view-title').textContent : undefined;
            view.close();
            return {
                first: window.first,
                next: stepped,
                busy: document.getElementById('table').getAttribute('aria-busy'),
            };
        });
        assert.ok(first.rows < names.length && first.busy === 'true', `${chosen}: ${JSON.stringify(first)}`);
        assert.deepEqual(
            await page.evaluate(endsOfTable),
            [expected[chosen].length + 1, expected[chosen].slice(0, 5), expected[chosen].slice(-5)],
            chosen,
        );
        assert.equal(busy, null, chosen);
        if (chosen === 'view') {
            assert.equal(first.last, names[first.rows - 1]);
            assert.equal(next, names[first.rows]);
        }
        await page.close();
    }
});

// A folder of `count` copies of the sample, DSC00000.JPG on.
function copies(count) {
    const made = join(folder, `copies-${count}`);
    mkdirSync(made, { recursive: true });
    const names = Array.from({ length: count }, (_, i) => join(made, `DSC${String(i).padStart(5, '0')}.JPG`));
    for (const name of names) {
        copyFileSync(join(examples, 'sample.jpg'), name);
    }
    return names;
}

// How many elements the document holds, and which rows are made, by row index: run in
// the page.
const madeRows = () => ({
    elements: document.getElementsByTagName('*').length,
    rowCount: document.getElementById('table').getAttribute('aria-rowcount'),
    made: [...document.querySelectorAll('tbody tr')].map((tr) => Number(tr.getAttribute('aria-rowindex'))),
    pictures: document.querySelectorAll('tbody canvas').length,
});

test("of 1,000 rows, only those near the table's box are elements, and the pictures of the others are let go", async () => {
    const page = await openPage();
    // Every bitmap the page decodes, to see that each is let go once drawn.
    await page.evaluate(() => {
        const decode = window.createImageBitmap;
        window.bitmaps = [];
        window.createImageBitmap = (...args) =>
            decode(...args).then((bitmap) => {
                window.bitmaps.push(bitmap);
                return bitmap;
            });
    });
    await page.chooseFiles(copies(1000));
    await page.waitForStatus(/ read;/);
    const first = await page.evaluate(madeRows);
    assert.ok(first.elements < 5000, `${first.elements} elements`);
    assert.equal(first.rowCount, '1001');
    assert.ok(first.made.length > 0 && first.made.length < 100 && first.made[0] === 2, JSON.stringify(first.made));
    // Scrolled to its end, the table's last rows are made and get their pictures.
    await page.evaluate(() => {
        const box = document.querySelector('.scroll');
        box.scrollIntoView({ block: 'end' });
        box.scrollTop = box.scrollHeight;
        return new Promise((done) => {
            const look = () => {
                const last = document.querySelector('tbody tr:last-child');
                return last.getAttribute('aria-rowindex') === '1001' && last.querySelector('.drawn')
                    ? done()
                    : requestAnimationFrame(look);
            };
            look();
        });
    });
    const last = await page.evaluate(madeRows);
    assert.equal(last.made.at(-1), 1001);
    assert.equal(
        await page.evaluate(() => document.querySelector('tbody tr:last-child th').textContent),
        'DSC00999.JPG',
    );
    // The first rows, far from the box now, are gone, with their pictures; every bitmap
    // decoded has been let go.
    assert.ok(last.made[0] > 100 && last.pictures < 100, JSON.stringify(last));
    assert.deepEqual(
        await page.evaluate(() => [
            window.bitmaps.length > 0,
            window.bitmaps.filter((bitmap) => bitmap.width > 0).length,
        ]),
        [true, 0],
    );
    await page.close();
});

test('10,000 rows: the last reached by scrolling and by the keyboard, sorted, searched and stepped through', async () => {
    const page = await openPage();
    await page.chooseFiles(copies(10000));
    await page.waitForStatus(/ read;/);
    const listed = await page.evaluate(madeRows);
    assert.ok(listed.elements < 5000, `${listed.elements} elements`);
    assert.equal(listed.rowCount, '10001');
    // The rows in the box: each made row the box shows, by name, once the box has
    // stopped scrolling (a browser may scroll smoothly at a key) and they are made.
    const inBox = () =>
        page.evaluate(
            () =>
                new Promise((done) => {
                    const box = document.querySelector('.scroll');
                    let still = 0;
                    let at = -1;
                    const look = () => {
                        still = box.scrollTop === at ? still + 1 : 0;
                        at = box.scrollTop;
                        if (still < 3) {
                            requestAnimationFrame(look);
                            return;
                        }
                        const bottom = box.getBoundingClientRect().bottom;
                        const top = document.querySelector('thead').getBoundingClientRect().bottom;
                        done(
                            [...document.querySelectorAll('tbody tr')]
                                .filter((tr) => {
                                    const row = tr.getBoundingClientRect();
                                    return row.bottom > top + 1 && row.top < bottom - 1;
                                })
                                .map((tr) => tr.cells[1].textContent),
                        );
                    };
                    look();
                }),
        );
    // The keyboard in the box: End, Home, Page Down.
    await page.evaluate(() => {
        const box = document.querySelector('.scroll');
        box.scrollIntoView();
        box.focus();
    });
    await page.key('End');
    assert.equal((await inBox()).at(-1), 'DSC09999.JPG');
    await page.key('Home');
    assert.equal((await inBox())[0], 'DSC00000.JPG');
    await page.key('PageDown');
    const paged = await inBox();
    assert.ok(paged[0] > 'DSC00005.JPG' && paged.at(-1) < 'DSC00040.JPG', paged.join(' '));
    // Tab through the names, past the rows made at first.
    await page.key('Home');
    await page.press('DSC00000.JPG');
    await closeView(page);
    for (let i = 0; i < 40; i++) {
        await page.key('Tab');
    }
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'DSC00040.JPG');
    // Scrolled to the end.
    await page.evaluate(() => {
        const box = document.querySelector('.scroll');
        box.scrollTop = box.scrollHeight;
    });
    assert.equal((await inBox()).at(-1), 'DSC09999.JPG');
    // Sorted, the new first row shows, and the view steps on past the rows made.
    await page.press('File');
    await page.press('File');
    assert.equal((await inBox())[0], 'DSC09999.JPG');
    await page.press('DSC09999.JPG');
    for (let i = 0; i < 100; i++) {
        await page.key('ArrowRight');
    }
    assert.equal(await page.evaluate(() => document.querySelector('.view-title').textContent), 'DSC09899.JPG');
    await closeView(page);
    // At a phone's width the text is larger, and so are the rows: the box still stands
    // for every row at its new height.
    await page.resize(390, 844);
    assert.equal(
        await page.evaluate(
            () =>
                new Promise((done) => {
                    let frames = 0;
                    const look = () => {
                        const box = document.querySelector('.scroll');
                        const row = document.querySelector('tbody tr').getBoundingClientRect().height;
                        const body = box.scrollHeight - document.querySelector('thead').offsetHeight;
                        const stands = Math.abs(body - 10000 * row) < row;
                        return stands || frames++ > 30 ? done(stands) : requestAnimationFrame(look);
                    };
                    requestAnimationFrame(look);
                }),
        ),
        true,
    );
    // Searched.
    await page.type('Search', 'dsc0999');
    assert.deepEqual(
        await inBox(),
        Array.from({ length: 10 }, (_, i) => `DSC0999${9 - i}.JPG`),
    );
    assert.equal(await page.evaluate(() => document.getElementById('shown-count').textContent), '10 of 10,000 files');
    assert.ok((await page.evaluate(madeRows)).elements < 5000);
    await page.close();
});

// Closes the view with Escape, and waits for its close event, in which the page gives
// the focus back: it comes a task later, and would take the focus from a control the test
// moved it to meanwhile, or from where the browser itself put it back.
async function closeView(page) {
    await page.evaluate(() => {
        window.viewClosed = new Promise((closed) => {
            document.getElementById('view').addEventListener('close', () => closed(), { once: true });
        });
    });
    await page.key('Escape');
    await page.evaluate(() => window.viewClosed);
}

test('the view opens from a name, steps through the rows shown and closes from the keyboard', async () => {
    const page = await openPage();
    await choose(page, ['sample.jpg', 'dates_disagree.jpg', 'empty.jpg', 'bad_codes.jpg']);
    // The view once its picture has loaded, or given way to its placeholder.
    const view = () =>
        page
            .evaluate(
                () =>
                    new Promise((settled) => {
                        const look = () => {
                            const img = document.querySelector('.view-picture img');
                            if (img && !(img.complete && img.naturalWidth > 0)) {
                                requestAnimationFrame(look);
                            } else {
                                settled();
                            }
                        };
                        look();
                    }),
            )
            .then(() =>
                page.evaluate(() => {
                    const dialog = document.getElementById('view');
                    return {
                        open: dialog.open,
                        title: dialog.querySelector('h2').textContent,
                        focus: document.activeElement.textContent,
                        values: [...dialog.querySelectorAll('dd')].map((dd) => dd.textContent).join('|'),
                        report: dialog.querySelector('pre')?.textContent,
                        end: dialog.querySelector('.view-report p')?.textContent,
                        picture:
                            dialog.querySelector('.view-picture img')?.alt ??
                            dialog.querySelector('.view-picture').textContent,
                    };
                }),
            );
    // The object URLs made and not yet revoked.
    await page.evaluate(() => {
        const { createObjectURL, revokeObjectURL } = URL;
        window.heldUrls = new Set();
        URL.createObjectURL = (blob) => {
            const url = createObjectURL(blob);
            window.heldUrls.add(url);
            return url;
        };
        URL.revokeObjectURL = (url) => {
            window.heldUrls.delete(url);
            revokeObjectURL(url);
        };
    });
    await page.press('dates_disagree.jpg');
    const opened = await view();
    assert.deepEqual(
        { ...opened, report: undefined },
        {
            open: true,
            title: 'dates_disagree.jpg',
            focus: 'Close',
            values:
                'GARDEN|400|1344 x 1024|Medium|1/60 s|3.1|1999:08:14 16:05:31|1999:08:14 16:05:31|' +
                '2000:01:01 00:00:00|no|the whole report',
            end: 'Exit status 0: the whole report',
            picture: 'The picture in dates_disagree.jpg',
            report: undefined,
        },
    );
    assert.equal(opened.report, onTerminal(join(examples, 'dates_disagree.jpg')).text);
    // In the table's order: the files by name.
    await page.key('ArrowRight');
    assert.equal((await view()).title, 'empty.jpg');
    assert.equal((await view()).picture, 'The browser cannot show this file as a picture.');
    await page.key('ArrowLeft');
    await page.key('ArrowLeft');
    assert.equal((await view()).title, 'bad_codes.jpg');
    await page.key('ArrowLeft'); // the first: it stays
    assert.equal((await view()).title, 'bad_codes.jpg');
    assert.deepEqual(
        (await page.axe()).map((v) => `${v.id}: ${v.help}`),
        [],
    );
    // Of the pictures it showed, the view holds only the one in view.
    assert.equal(await page.evaluate(() => window.heldUrls.size), 1);
    await closeView(page);
    assert.deepEqual([(await view()).open, (await view()).focus], [false, 'dates_disagree.jpg']);
    assert.equal(await page.evaluate(() => window.heldUrls.size), 0);
    // A row's picture opens the view too; closed, the focus goes to that row's name.
    await page.evaluate(
        () =>
            new Promise((clicked) => {
                const look = () => {
                    const row = [...document.querySelectorAll('tbody tr')].find(
                        (tr) => tr.cells[1].textContent === 'sample.jpg',
                    );
                    const picture = row?.querySelector('.thumbnail');
                    if (picture) {
                        picture.click();
                        clicked();
                    } else {
                        requestAnimationFrame(look);
                    }
                };
                look();
            }),
    );
    assert.deepEqual([(await view()).open, (await view()).title], [true, 'sample.jpg']);
    await closeView(page);
    assert.deepEqual([(await view()).open, (await view()).focus], [false, 'sample.jpg']);
    // With a filter, only the rows shown.
    await page.show('Dates disagree');
    await page.press('dates_disagree.jpg');
    await page.key('ArrowRight');
    assert.equal((await view()).title, 'dates_disagree.jpg');
    await page.key('Escape');
    await page.close();
});

test('no screen size makes the page scroll sideways, and every row reads whole', async () => {
    // One page, its window made each size in turn.
    const page = await openPage();
    await choose(page, ['sample.jpg', 'dates_disagree.jpg', hostileName, 'other_maker.jpg']);
    for (const [width, height] of [
        [1280, 800],
        [1024, 768],
        [768, 1024],
        [390, 844],
    ]) {
        await page.resize(width, height);
        const seen = await page.evaluate(() =>
            new Promise((laidOut) => {
                // Below the timeline, the table's rows are laid out once it is brought into view,
                // some frames later.
                document.querySelector('.scroll').scrollIntoView();
                let frames = 0;
                const look = () =>
                    [...document.querySelectorAll('tbody td')].every((td) => td.offsetHeight > 0) || frames++ > 100
                        ? laidOut()
                        : requestAnimationFrame(look);
                requestAnimationFrame(look);
            }).then(() => {
                const box = document.querySelector('.scroll');
                box.scrollLeft = box.scrollWidth; // to the last column
                const inBox = (element) => {
                    const shown = element.getBoundingClientRect();
                    const within = box.getBoundingClientRect();
                    return shown.left >= within.left - 1 && shown.right <= within.right + 1;
                };
                const row = document.querySelector('tbody tr');
                const smallest = (selector, measure) =>
                    Math.min(
                        ...[...document.querySelectorAll(selector)]
                            .filter((element) => element.offsetParent !== null)
                            .map(measure),
                    );
                // Kept in view as the table scrolls sideways, each name begins where its picture ends.
                const besidePicture = [...document.querySelectorAll('tbody tr')].every(
                    (tr) =>
                        Math.abs(
                            tr.cells[1].getBoundingClientRect().left - tr.cells[0].getBoundingClientRect().right,
                        ) <= 1,
                );
                return {
                    sideways: document.documentElement.scrollWidth - window.innerWidth,
                    besidePicture,
                    picture: inBox(row.cells[0]),
                    name: inBox(row.cells[1]),
                    outcome: inBox(row.cells[row.cells.length - 1]),
                    text: smallest('td, th, p, label, summary, button, select', (element) =>
                        parseFloat(getComputedStyle(element).fontSize),
                    ),
                    target: smallest('button, select, input, summary', (element) =>
                        Math.min(element.getBoundingClientRect().width, element.getBoundingClientRect().height),
                    ),
                    width: window.innerWidth,
                };
            }),
        );
        const size = `${width} x ${height} (${seen.width} pixels inside)`;
        assert.ok(seen.sideways <= 0, `${size}: the page is ${seen.sideways} pixels wider than the window`);
        assert.deepEqual([seen.picture, seen.name, seen.outcome], [true, true, true], `${size}: a row read whole`);
        assert.ok(seen.besidePicture, `${size}: a name not beside its picture`);
        assert.ok(seen.target >= 24, `${size}: a control of ${seen.target} pixels`);
        if (seen.width <= 400) {
            assert.ok(seen.text >= 16, `${size}: text of ${seen.text} pixels on a phone`);
        }
    }
    await page.close();
});

// Folders of pictures taken over some days, some months and some years, for the timeline:
// each file by its Date2, then Date1 and Date3 where they differ from it.
const spans = {
    days: {
        'a.jpg': ['1999:08:14 16:05:31'],
        'b.jpg': ['1999:08:14 18:00:00'],
        'c.jpg': ['1999:08:15 09:00:00'],
        'd.jpg': ['1999:08:20 12:00:00', '1999:08:20 12:00:00', '2000:01:01 00:00:00'],
    },
    months: {
        'dec.jpg': ['1998:12:24 10:00:00'],
        'mar1.jpg': ['1999:03:10 12:00:00'],
        'mar2.jpg': ['1999:03:10 13:00:00', '1999:03:10 13:00:00', '2000:01:01 00:00:00'],
        'mar3.jpg': ['1999:03:31 23:59:59'],
        'next.jpg': ['2000:03:01 08:00:00', '1999:03:02 08:00:00'],
    },
    years: {
        '1995.jpg': ['1995:06:01 10:00:00'],
        '1996.jpg': ['1996:01:01 00:00:00'],
        '2005a.jpg': ['2005:12:31 23:00:00'],
        '2005b.jpg': ['2005:01:01 00:00:00'],
        'zero.jpg': ['0000:00:00 00:00:00'],
        'year0.jpg': ['0000:08:14 16:05:31'],
        'month13.jpg': ['1999:13:01 00:00:00'],
        'text.jpg': ['SOMETIME'],
        'feb30.jpg': ['1999:02:30 00:00:00'],
    },
};

function spanFolder(span) {
    const made = join(folder, `span-${span}`);
    mkdirSync(made, { recursive: true });
    for (const [name, [date2, date1 = date2, date3 = date2]] of Object.entries(spans[span])) {
        writeFileSync(join(made, name), camera({ texts: { date1, date2, date3 } }));
    }
    return Object.keys(spans[span]).map((name) => join(made, name));
}

// The timeline as the page shows it, once it has drawn what was read: its summary, each
// bar's name, the gaps between bars, the words for files without a date, and the choice.
const timelineOf = (page) =>
    page.evaluate(() =>
        new Promise((drawn) => {
            requestAnimationFrame(() => requestAnimationFrame(drawn));
        }).then(() => {
            const timeline = document.getElementById('timeline');
            const choice = timeline.querySelector('.timeline-choice');
            return {
                summary: timeline.querySelector('.timeline-summary').textContent,
                bars: [...timeline.querySelectorAll('.timeline-bars button')].map((bar) =>
                    bar.getAttribute('aria-label'),
                ),
                gaps: timeline.querySelectorAll('.timeline-gap').length,
                undated: timeline.querySelector('.timeline-undated').textContent,
                choice: choice.hidden ? null : choice.textContent,
                shown: document.getElementById('shown-count').textContent,
            };
        }),
    );

test('the timeline counts the pictures of each day, month or year, as their span asks', async () => {
    const page = await openPage();
    await page.chooseFiles(spanFolder('days'));
    await page.waitForStatus(/ read;/);
    assert.deepEqual(await timelineOf(page), {
        summary: '4 pictures from 14 August 1999 to 20 August 1999',
        bars: [
            '14 August 1999: 2 pictures',
            '15 August 1999: 1 picture',
            '20 August 1999: 1 picture, 1 whose dates disagree',
        ],
        gaps: 1,
        undated: '',
        choice: null,
        shown: '4 of 4 files',
    });
    await page.close();

    const months = await openPage();
    await months.chooseFiles(spanFolder('months'));
    await months.waitForStatus(/ read;/);
    assert.deepEqual(await timelineOf(months), {
        summary: '5 pictures from December 1998 to March 2000',
        bars: [
            'December 1998: 1 picture',
            'March 1999: 3 pictures, 1 whose dates disagree',
            'March 2000: 1 picture, 1 whose dates disagree',
        ],
        gaps: 2,
        undated: '',
        choice: null,
        shown: '5 of 5 files',
    });
    // By Date1, the last picture was taken in March 1999 too: a span of weeks.
    await months.evaluate(() => {
        const by = document.getElementById('timeline-date');
        by.value = 'date1';
        by.dispatchEvent(new Event('change'));
    });
    assert.deepEqual((await timelineOf(months)).bars, [
        'Week of 21 December 1998: 1 picture',
        'Week of 1 March 1999: 1 picture, 1 whose dates disagree',
        'Week of 8 March 1999: 2 pictures, 1 whose dates disagree',
        'Week of 29 March 1999: 1 picture',
    ]);
    await months.close();

    // Dates that are no dates are counted apart, in words; none is a bar.
    const years = await openPage();
    await years.chooseFiles([...spanFolder('years'), join(folder, 'pictures', 'empty.jpg')]);
    await years.waitForStatus(/ read;/);
    assert.deepEqual(await timelineOf(years), {
        summary: '4 pictures from 1995 to 2005',
        bars: ['1995: 1 picture', '1996: 1 picture', '2005: 2 pictures'],
        gaps: 1,
        undated: '6 files without a date',
        choice: null,
        shown: '10 of 10 files',
    });
    await years.close();
});

test('a period chosen by click or keyboard shows only its pictures, in the view and the CSV too', async () => {
    const page = await openPage();
    await page.chooseFiles(spanFolder('months'));
    await page.waitForStatus(/ read;/);
    const march = 'March 1999: 3 pictures, 1 whose dates disagree';
    await page.click(march);
    assert.deepEqual(await page.shownFiles(), ['mar1.jpg', 'mar2.jpg', 'mar3.jpg']);
    const chosen = await timelineOf(page);
    assert.deepEqual([chosen.choice, chosen.shown], ['Taken in March 1999 ×', '3 of 5 files']);
    // With the Show filter: both hold.
    await page.show('Dates disagree');
    assert.deepEqual(await page.shownFiles(), ['mar2.jpg']);
    await page.show('All files');
    // The view steps through the period's pictures only.
    await page.press('mar3.jpg');
    await page.key('ArrowRight');
    await page.key('ArrowLeft');
    await page.key('ArrowLeft');
    await page.key('ArrowLeft');
    assert.equal(await page.evaluate(() => document.querySelector('.view-title').textContent), 'mar1.jpg');
    await closeView(page);
    if (!engine.cannot.download) {
        assert.deepEqual(
            (await page.saved('Download the table as CSV')).split('\r\n').map((line) => line.split(',')[0]),
            [csvHeader.split(',')[0], 'mar1.jpg', 'mar2.jpg', 'mar3.jpg', ''],
        );
    }
    // One click on the choice shows every picture again.
    await page.click('Taken in March 1999');
    assert.equal((await timelineOf(page)).choice, null);
    assert.equal((await page.shownFiles()).length, 5);
    // From the keyboard: Enter on a bar, the arrow keys to the next, Enter, then Escape.
    await page.press('December 1998: 1 picture');
    assert.deepEqual(await page.shownFiles(), ['dec.jpg']);
    await page.key('ArrowRight');
    await page.key('Enter');
    assert.deepEqual(await page.shownFiles(), ['mar1.jpg', 'mar2.jpg', 'mar3.jpg']);
    assert.equal((await timelineOf(page)).choice, 'Taken in March 1999 ×');
    await page.key('End');
    await page.key('Enter');
    assert.deepEqual(await page.shownFiles(), ['next.jpg']);
    await page.key('Escape');
    assert.deepEqual([(await timelineOf(page)).choice, (await page.shownFiles()).length], [null, 5]);
    await page.close();
});

test('the timeline reads as a group of named bars, and axe finds nothing with a period chosen', async () => {
    const page = await openPage({ width: 390, height: 844 });
    await page.chooseFiles(spanFolder('months'));
    await page.waitForStatus(/ read;/);
    await page.press('March 2000: 1 picture, 1 whose dates disagree');
    assert.deepEqual(
        await page.evaluate(() => {
            const group = document.querySelector('.timeline-bars');
            const named = (ids) =>
                ids
                    .split(' ')
                    .map((id) => document.getElementById(id).textContent)
                    .join(' ');
            return [
                group.getAttribute('role'),
                named(group.getAttribute('aria-labelledby')),
                named(group.getAttribute('aria-describedby')),
                document.documentElement.scrollWidth <= window.innerWidth,
            ];
        }),
        ['group', 'When the pictures were taken', '5 pictures from December 1998 to March 2000', true],
    );
    assert.deepEqual(
        (await page.axe()).map((v) => `${v.id}: ${v.help}`),
        [],
    );
    await page.close();
});

test('the search shows the files whose name, keyword, dates, outcome or messages hold what was typed', async () => {
    const page = await openPage();
    await choose(page, tableFiles);
    const shown = async () => [
        await page.shownFiles(),
        await page.evaluate(() => document.getElementById('shown-count').textContent),
    ];
    const all = [
        'bad_codes.jpg',
        'cut_in_size.jpg',
        'dates_disagree.jpg',
        'formula.jpg',
        'other_maker.jpg',
        'quoted.jpg',
        'sample.jpg',
    ];
    await page.press('File');
    for (const [typed, files] of [
        ['garden', ['dates_disagree.jpg']], // a keyword, whatever its case
        ['FORMULA', ['formula.jpg']], // a name
        ['2000:01:01', ['dates_disagree.jpg']], // a date
        ["not the camera's", ['other_maker.jpg']], // an outcome
        ['aperature', ['bad_codes.jpg']], // a message
        ['error', ['bad_codes.jpg', 'cut_in_size.jpg', 'other_maker.jpg']],
        ['nothing like it', []],
    ]) {
        await page.type('Search', typed);
        assert.deepEqual(await shown(), [files, `${files.length} of 7 files`], typed);
    }
    // With the Show filter, both hold; the view steps through what both show.
    await page.type('Search', 'jpg');
    await page.show('Dates disagree');
    assert.deepEqual(await shown(), [['dates_disagree.jpg'], '1 of 7 files']);
    await page.show('All files');
    await page.type('Search', 'BEACH');
    await page.press('bad_codes.jpg');
    await page.key('ArrowRight');
    assert.equal(await page.evaluate(() => document.querySelector('.view-title').textContent), 'cut_in_size.jpg');
    await page.key('ArrowRight');
    assert.equal(await page.evaluate(() => document.querySelector('.view-title').textContent), 'sample.jpg');
    await page.key('ArrowRight'); // the last shown: it stays
    assert.equal(await page.evaluate(() => document.querySelector('.view-title').textContent), 'sample.jpg');
    await closeView(page);
    if (!engine.cannot.download) {
        assert.deepEqual(
            (await page.saved('Download the table as CSV')).split('\r\n').map((line) => line.split(',')[0]),
            ['file', 'bad_codes.jpg', 'cut_in_size.jpg', 'sample.jpg', ''],
        );
    }
    // Escape in the box empties it.
    await page.type('Search', 'garden');
    await page.key('Escape');
    assert.deepEqual(await shown(), [all, '7 of 7 files']);
    assert.equal(await page.evaluate(() => document.getElementById('search').value), '');
    await page.close();
});
