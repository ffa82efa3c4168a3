// Reading: each report as the Linux program shows it, files and folders chosen and dropped,
// files that go or fail, the policy, the runs in the workers and their faults.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
    browser,
    camera,
    choose,
    examples,
    fixtures,
    folder,
    onTerminal,
    openPage,
    outcomeOf,
    readHeldBack,
    pageUrl,
    reportOf,
    scratch,
    tableFixtures,
    test,
    unless,
    valuesOf,
} from './support.mjs';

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

test('a file removed after it was chosen is named unread, and the others are read', unless('beforePage'), async () => {
    // The page's read of the last file is held back until the file is gone, however
    // loaded the machine. A file changed, not removed, showed the same in Chromium,
    // which reads a chosen file only as it was when chosen, but not always: once in
    // about ten runs the change went unseen.
    const removing = join(scratch(), 'removing');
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

test('a file of 5 GiB is read only as far as the program looks', async () => {
    // Sparse: the sample's bytes, then holes. Read whole, it would not fit an ArrayBuffer.
    const huge = join(scratch(), 'huge.jpg');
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
    const batches = join(scratch(), 'batches');
    mkdirSync(batches);
    const names = Array.from({ length: 101 }, (_, i) => `DSC${String(i).padStart(4, '0')}.JPG`);
    for (const name of names) {
        copyFileSync(join(examples, 'sample.jpg'), join(batches, name));
    }
    const html = readFileSync(process.env.PICPROBE_PAGE);
    const server = createServer((request, response) => response.end(html));
    await new Promise((listening) => server.listen(0, '127.0.0.1', () => listening(undefined)));
    try {
        const page = await openPage(
            { beforePage: () => delete (/** @type {any} */ (DataTransferItem.prototype).getAsFileSystemHandle) },
            `http://127.0.0.1:${/** @type {import('node:net').AddressInfo} */ (server.address()).port}/picprobe.html`,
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
            /** @type {any} */ (window).Worker = function kept() {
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
        const same = join(scratch(), 'D700');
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
        const csv = spawnSync(process.env.PICPROBE_CSV, ['D700'], { cwd: scratch() });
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
    const many = join(scratch(), 'six-hundred');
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
            const progress = /** @type {HTMLProgressElement} */ (document.getElementById('progress'));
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
        const dropped = join(scratch(), 'dropped');
        mkdirSync(dropped);
        for (const name of ['dates_disagree.jpg', 'sample.jpg']) {
            copyFileSync(join(examples, name), join(dropped, name));
        }
        copyFileSync(join(examples, 'sample.jpg'), join(dropped, 'gone.jpg'));
        // Handles, as Chromium gives a page opened from disk; entries, as Firefox and Safari
        // give, over http with Chromium's own call taken away.
        const html = readFileSync(process.env.PICPROBE_PAGE);
        const server = createServer((request, response) => response.end(html));
        await new Promise((listening) => server.listen(0, '127.0.0.1', () => listening(undefined)));
        /** @type {Record<string, [string, () => void]>} */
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
                `http://127.0.0.1:${/** @type {import('node:net').AddressInfo} */ (server.address()).port}/picprobe.html`,
                () => {
                    delete (/** @type {any} */ (DataTransferItem.prototype).getAsFileSystemHandle);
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
        /** @type {any} */ (window).Worker = function faulty() {
            const source = document.getElementById('picprobe-worker').textContent;
            const parts = [trapInRun, made++ < throwing ? throwOnBatches : '', source];
            return new Worker(URL.createObjectURL(new Blob(parts, { type: 'text/javascript' })));
        };
    }})(${throwingWorkers})`;
}

// 200 pictures, one of them named trap.jpg.
function twoHundredPictures() {
    const many = join(scratch(), 'two-hundred');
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
    assert.equal(
        await page.evaluate(() => /** @type {HTMLProgressElement} */ (document.getElementById('progress')).value),
        200,
    );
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
    assert.equal(
        await page.evaluate(() => /** @type {HTMLProgressElement} */ (document.getElementById('progress')).value),
        199,
    );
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
                const progress = /** @type {HTMLProgressElement} */ (document.getElementById('progress'));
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
            /** @type {any} */ (window).Worker = function noWorker() {
                throw new Error('no worker here');
            };
        },
    });
    await page.waitForStatus(/could not start the program/);
    assert.equal(
        await page.status(),
        'This browser could not start the program, so no picture can be read: Error: no worker here',
    );
    assert.deepEqual(
        await page.evaluate(() =>
            ['files', 'folder'].map((id) => /** @type {HTMLInputElement} */ (document.getElementById(id)).disabled),
        ),
        [true, true],
    );
    await page.close();
});

test(
    'while a file is still being read, the rows read show and the status says it reads',
    unless('beforePage'),
    async () => {
        const held = join(scratch(), 'held');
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
                        allButLast =
                            /** @type {HTMLProgressElement} */ (document.getElementById('progress')).value >= 256;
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
            ['300 of 300 files', '300 pictures on 14 August 1999'],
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

// Every row shown, by name, in the table's order: gathered by scrolling the table's box
// from its top to its end, a box's height at a time, the rows made at each step read by
// their row index once they cover the box (a loaded machine may make them frames later).
// Run in the page.
function namesByScrolling() {
    const box = /** @type {HTMLElement} */ (document.querySelector('.scroll'));
    const rowCount = Number(document.getElementById('table').getAttribute('aria-rowcount'));
    const names = [];
    box.scrollTop = 0;
    const covered = () => {
        const rows = /** @type {NodeListOf<HTMLTableRowElement>} */ (document.querySelectorAll('tbody tr'));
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
            for (const tr of /** @type {NodeListOf<HTMLTableRowElement>} */ (document.querySelectorAll('tbody tr'))) {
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
