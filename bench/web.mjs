// How fast the browser page lists and reports 1,000, 10,000 and (in Chromium) 100,000
// chosen pictures in each browser engine whose browser is here, beside the engine's own
// bare read of the same bytes and the Linux program run over the same files in a shell
// loop; how many elements its document holds; the memory of the engine's processes with
// the page open, once 10,000 are listed, and after scrolling through 1,000 and 10,000
// full-size pictures, beside a bare page's with the same files chosen and read; and how
// soon a heading chosen at 10,000 rows shows the new first row. Then Chromium as a phone:
// 390 x 844 at three screen pixels to a CSS pixel, touch, and its processor slowed four
// times, as a phone's is beside this machine's. A benchmark, not a test: it prints figures
// and judges none.
//   node bench/web.mjs PAGE.html PICPROBE SAMPLE.jpg   (run by bench/run.sh, under xvfb-run
//   for WebKit)
import { execFileSync } from 'node:child_process';
import {
    existsSync,
    linkSync,
    mkdirSync,
    mkdtempSync,
    readFileSync,
    readdirSync,
    rmSync,
    writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [pageFile, picprobe, sample] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'picprobe-bench-'));

// Each engine, its browser (or driver) and whether it can run here.
/** @type {[string, string, boolean][]} */
const engines = [
    ['chromium', '/usr/bin/chromium', true],
    ['firefox', '/usr/bin/firefox-esr', true],
    ['webkit', '/usr/bin/WebKitWebDriver', Boolean(process.env.DISPLAY)],
];

// A picture as the camera writes one at its full size, 1344 x 1024: the sample's Exif
// segment, then a baseline grey picture of that size (each 8 x 8 block a DC difference of
// 0 and an end of block, one-bit codes both), which the browser decodes like any other.
function fullSizePicture() {
    const exif = readFileSync(sample).subarray(0, 488);
    const segment = (marker, body) =>
        Buffer.concat([
            Buffer.from([0xff, marker, (body.length + 2) >> 8, (body.length + 2) & 0xff]),
            Buffer.from(body),
        ]);
    const oneCode = [1, ...Array(15).fill(0), 0];
    const blocks = (1344 / 8) * (1024 / 8);
    return Buffer.concat([
        exif,
        segment(0xdb, [0, ...Array(64).fill(1)]),
        segment(0xc0, [8, 1024 >> 8, 1024 & 0xff, 1344 >> 8, 1344 & 0xff, 1, 1, 0x11, 0]),
        segment(0xc4, [0x00, ...oneCode]),
        segment(0xc4, [0x10, ...oneCode]),
        segment(0xda, [1, 1, 0x00, 0, 63, 0]),
        Buffer.alloc((blocks * 2) / 8),
        Buffer.from([0xff, 0xd9]),
    ]);
}

// The memory of the engine's processes now, in MiB: the sum of their proportional set
// sizes, each shared page counted once across them.
function memoryOf(engine) {
    const names = {
        chromium: /^chromium/,
        // A page opened from disk has a content process of its own, "file:// Content".
        firefox: /^(firefox|Web Content|file:\/\/ Content|Isolated|RDD|Socket|Privileged|Utility|WebExtensions)/,
        webkit: /^(WebKit|MiniBrowser)/,
    }[engine];
    let kilobytes = 0;
    for (const pid of readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
        try {
            const command = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
            if (names.test(command)) {
                const pss = /^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
                kilobytes += Number(pss?.[1] ?? 0);
            }
        } catch {
            // a process that ended meanwhile
        }
    }
    return kilobytes / 1024;
}

// The bare read: a page of nothing but a file input and the reads, each file's first
// 476 bytes (all the program looks at) read as a stream or as a slice, 512 at once, in
// the page or in four workers. The same files as the page reads, chosen the same way.
const barePage = `<!doctype html><meta charset="utf-8"><title>bare read</title>
<label for="files">Choose pictures</label><input id="files" type="file" multiple>
<script>
const reading = \`
const count = 476;
async function streamed(file) {
    const reader = file.stream().getReader();
    let got = 0;
    try {
        while (got < count) {
            const { done, value } = await reader.read();
            if (done) break;
            got += value.length;
        }
    } finally {
        reader.cancel().catch(() => {});
    }
    return Math.min(got, count);
}
const sliced = async (file) => (await file.slice(0, count).arrayBuffer()).byteLength;
async function readAll(files, way, atOnce) {
    const read = way === 'streams' ? streamed : sliced;
    let next = 0;
    let total = 0;
    const lane = async () => {
        while (next < files.length) total += await read(files[next++]);
    };
    await Promise.all(Array.from({ length: Math.min(atOnce, files.length) }, lane));
    return total;
}
onmessage = async ({ data: { files, way } }) => postMessage(await readAll(files, way, 128).catch(() => null));
\`;
eval(reading.replace(/^onmessage.*$/m, ''));
const workerUrl = URL.createObjectURL(new Blob([reading], { type: 'text/javascript' }));
// Answers how long reading every chosen file took, in ms, or null where a file could not
// be read that way (WebKitGTK's workers read none in a page opened from disk).
window.bareRead = async (way, where) => {
    const files = [.../** @type {HTMLInputElement} */ (document.getElementById('files')).files];
    const started = performance.now();
    let read;
    if (where === 'page') {
        read = await readAll(files, way, 512).catch(() => null);
    } else {
        const share = Math.ceil(files.length / 4);
        const shares = await Promise.all([0, 1, 2, 3].map((i) => new Promise((done) => {
            const worker = new Worker(workerUrl);
            worker.onmessage = ({ data }) => { worker.terminate(); done(data); };
            worker.postMessage({ files: files.slice(i * share, (i + 1) * share), way });
        })));
        read = shares.includes(null) ? null : shares.reduce((a, b) => a + b);
    }
    return read === null ? null : performance.now() - started;
};
</script>`;

const ways = [
    ['streams', 'page'],
    ['slices', 'page'],
    ['streams', 'workers'],
    ['slices', 'workers'],
];

// The best of two runs of each way, in ms; and the memory of the engine's processes with
// the bare page open, once the files are chosen, and once read the first way (as the page
// reads them): what the engine itself takes to hand over and read 10,000 files.
async function bareReads(browser, engine, names) {
    const file = join(work, 'bare.html');
    writeFileSync(file, barePage);
    const page = await browser.open(pathToFileURL(file).href);
    const memory = [memoryOf(engine)];
    await page.chooseFiles(names);
    await page.evaluate(
        () =>
            new Promise((chosen) => {
                const look = () =>
                    /** @type {HTMLInputElement} */ (document.getElementById('files')).files.length > 0
                        ? chosen()
                        : setTimeout(look, 10);
                look();
            }),
    );
    memory.push(memoryOf(engine));
    const took = [];
    for (const [way, where] of ways) {
        const runs = [];
        for (let run = 0; run < 2; run++) {
            runs.push((await page.evaluate(([w, at]) => window.bareRead(w, at), [way, where])) ?? NaN);
            if (memory.length === 2) {
                memory.push(memoryOf(engine));
            }
        }
        took.push(Math.min(...runs));
    }
    await page.close();
    return { took, memory };
}

// From the choice (the input's change event) to the frame that shows the table's first
// rows (the rest are read meanwhile), to the first screenful of their pictures drawn,
// and to the frame in which every file is listed and reported: the status's summary
// there, the progress bar full, nothing busy. Timed in the page, a frame by the first task
// after it: a driver's polling would add its own delay. Then the elements in the
// document, the memory of the engine's processes, and how soon a heading chosen shows the
// new first row. Answers {table, pictures, listed, elements, memory, heading}.
async function pageRun(browser, engine, names, options = {}) {
    const page = await browser.open(pathToFileURL(pageFile).href, options);
    await page.waitForStatus(/^No pictures read yet\.$/);
    await page.evaluate(() => {
        /** @type {HTMLInputElement} */ (document.getElementById('files')).addEventListener(
            'change',
            () => {
                const chosenAt = performance.now();
                const since = () => performance.now() - chosenAt;
                const afterFrame = (then) => requestAnimationFrame(() => setTimeout(then, 0));
                const box = /** @type {HTMLElement} */ (document.querySelector('.scroll'));
                const rows = new MutationObserver(() => {
                    rows.disconnect();
                    afterFrame(() => {
                        window.benchTable = since();
                    });
                    // The pictures of the rows in view, all drawn (or given their placeholder).
                    const drawn = () => {
                        const inView = [
                            .../** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('tbody .thumbnail')),
                        ].filter(
                            (thumb) =>
                                thumb.getBoundingClientRect().top <
                                Math.min(box.getBoundingClientRect().bottom, window.innerHeight),
                        );
                        if (inView.length > 0 && inView.every((thumb) => thumb.classList.contains('drawn'))) {
                            window.benchPictures = since();
                        } else {
                            requestAnimationFrame(drawn);
                        }
                    };
                    requestAnimationFrame(drawn);
                });
                rows.observe(document.querySelector('tbody'), { childList: true });
                const progress = /** @type {HTMLProgressElement} */ (document.getElementById('progress'));
                const listed = () => {
                    if (
                        / read;/.test(document.getElementById('status').textContent) &&
                        progress.value === progress.max &&
                        !document.querySelector('[aria-busy=true]')
                    ) {
                        window.benchListed = since();
                    } else {
                        requestAnimationFrame(listed);
                    }
                };
                requestAnimationFrame(listed);
            },
            { capture: true },
        );
    });
    try {
        await page.chooseFiles(names);
        await page.waitForStatus(new RegExp(`^${names.length} pictures read;`));
        const [table, pictures, listed] = await page.evaluate(
            () =>
                new Promise((done) => {
                    const measures = () => [window.benchTable, window.benchPictures, window.benchListed];
                    const look = () =>
                        measures().includes(undefined) ? requestAnimationFrame(look) : done(measures());
                    look();
                }),
        );
        const elements = await page.evaluate(() => document.getElementsByTagName('*').length);
        const memory = memoryOf(engine);
        const heading = await page.evaluate(headingAnswer);
        return { table, pictures, listed, elements, memory, heading };
    } finally {
        await page.close(); // a page given up on reads on otherwise, and holds its memory
    }
}

// A click on the ISO heading, timed to the frame that shows the new first row: run in
// the page.
function headingAnswer() {
    return new Promise((done) => {
        const started = performance.now();
        /** @type {HTMLButtonElement} */ (document.querySelector('thead th:nth-child(4) button')).click();
        requestAnimationFrame(() => setTimeout(() => done(performance.now() - started), 0));
    });
}

// Scrolls the table through every row, a box's height at a time, each time once the
// pictures in view are drawn; answers the memory of the engine's processes once each
// count of rows has passed, and how soon a heading then answers. Forty steps at a time,
// each answered: a driver's call has a time limit of its own (WebKit's, 30 s).
async function scrollThrough(browser, engine, names, counts, options = {}) {
    const page = await browser.open(pathToFileURL(pageFile).href, options);
    await page.waitForStatus(/^No pictures read yet\.$/);
    await page.chooseFiles(names);
    await page.waitForStatus(new RegExp(`^${names.length} pictures read;`));
    const scrollTo = (row) =>
        page.evaluate(
            (last) =>
                new Promise((done) => {
                    const box = /** @type {HTMLElement} */ (document.querySelector('.scroll'));
                    let steps = 0;
                    const drawn = () =>
                        [.../** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('tbody .thumbnail'))]
                            .filter((thumb) => {
                                const at = thumb.getBoundingClientRect();
                                const within = box.getBoundingClientRect();
                                return at.bottom > within.top && at.top < within.bottom;
                            })
                            .every((thumb) => thumb.classList.contains('drawn'));
                    const lastMade = () =>
                        Number(document.querySelector('tbody tr:last-child')?.getAttribute('aria-rowindex') ?? 0);
                    const next = () => {
                        if (!drawn()) {
                            requestAnimationFrame(next);
                        } else if (
                            box.scrollTop + box.clientHeight >= box.scrollHeight - 1 ||
                            lastMade() > last ||
                            steps === 40
                        ) {
                            done(lastMade() - 1);
                        } else {
                            box.scrollTop += box.clientHeight;
                            steps++;
                            requestAnimationFrame(next);
                        }
                    };
                    next();
                }),
            row,
        );
    try {
        const memories = [];
        for (const target of counts) {
            while ((await scrollTo(target)) < target) {
                // on, a few hundred steps at a time
            }
            memories.push(memoryOf(engine));
        }
        return [...memories, await page.evaluate(headingAnswer)];
    } finally {
        await page.close();
    }
}

// `count` links to the picture in a folder of its own (a file takes at most 65,000 links
// on ext4: a new first file every 50,000).
function linked(picture, count, name) {
    const folder = join(work, name);
    mkdirSync(folder);
    let first;
    return Array.from({ length: count }, (_, i) => {
        const file = join(folder, `DSC${String(i).padStart(6, '0')}.JPG`);
        if (i % 50000 === 0) {
            writeFileSync(file, picture);
            first = file;
        } else {
            linkSync(first, file);
        }
        return file;
    });
}

function linuxLoop(names) {
    const started = performance.now();
    execFileSync('sh', ['-c', 'for f in "$@"; do "$0" "$f"; done > /dev/null 2>&1; true', picprobe, ...names]);
    return performance.now() - started;
}

// The memory of the engine's processes with the page open, no file chosen.
async function openMemory(browser, engine) {
    const page = await browser.open(pathToFileURL(pageFile).href);
    await page.waitForStatus(/^No pictures read yet\.$/);
    const memory = memoryOf(engine);
    await page.close();
    return memory;
}

const s = (value) => (Number.isFinite(value) ? `${(value / 1000).toFixed(2)} s` : 'not measured');
const mib = (value) => (Number.isFinite(value) ? `${value.toFixed(0)} MiB` : 'not measured');
const msOf = (value) => (Number.isFinite(value) ? `${value.toFixed(0)} ms` : 'not measured');
// A measure that has not ended in its time is given up, so that the benchmark always ends.
const within = (seconds, promise) =>
    Promise.race([
        promise,
        new Promise((_, late) => {
            setTimeout(() => late(new Error(`not done in ${seconds} s`)), seconds * 1000).unref();
        }),
    ]);
// Chromium as a phone: the first rows, their pictures and every file listed for 1,000 and
// 10,000 pictures, with the memory once listed, and after scrolling through 1,000
// full-size pictures.
const phone = { width: 390, height: 844, phone: { deviceScaleFactor: 3, slowdown: 4 } };
async function phoneRuns(browser, engine) {
    console.log('-- Chromium as a phone: 390 x 844 at 3 pixels to the CSS pixel, touch, its processor slowed 4 times');
    for (const [what, names] of sets) {
        const run = await within(900, pageRun(browser, engine, names, phone)).catch((error) => ({ error }));
        console.log(
            `${what} pictures: first rows ${s(run.table)} (their pictures ${s(run.pictures)}), every file ` +
                `listed and reported ${s(run.listed)}; ${mib(run.memory)} in its processes once listed` +
                `${run.error ? ` (${run.error.message.split('\n')[0]})` : ''}`,
        );
    }
    const [atThousand] = await within(
        600,
        scrollThrough(browser, engine, fullSize.slice(0, 1000), [1000], phone),
    ).catch((error) => {
        console.log(`scrolling not measured: ${error.message.split('\n')[0]}`);
        return [NaN];
    });
    console.log(`1,000 pictures of 1344 x 1024 scrolled through: ${mib(atThousand)}`);
}

const samplePicture = readFileSync(sample);
const sets = [
    ['1,000', linked(samplePicture, 1000, 'thousand')],
    ['10,000', linked(samplePicture, 10000, 'ten-thousand')],
];
const hundredThousand = linked(samplePicture, 100000, 'hundred-thousand');
const fullSize = linked(fullSizePicture(), 10000, 'full-size');
const loops = new Map(sets.map(([what, names]) => [what, [linuxLoop(names), linuxLoop(names)]]));
for (const [what, [first, second]] of loops) {
    console.log(`${what} pictures: Linux program in a shell loop ${s(first)}, ${s(second)}`);
}
// ENGINES=chromium,firefox measures only those.
const chosenEngines = process.env.ENGINES?.split(',');
for (const [engine, browserPath, runs] of engines.filter(([name]) => !chosenEngines || chosenEngines.includes(name))) {
    if (!existsSync(browserPath) || !runs) {
        console.log(`${engine}: not measured (no ${browserPath}${runs ? '' : ', or no display'})`);
        continue;
    }
    const { launch, engineName } = await import(`../tests/web/engines/${engine}.mjs`);
    const browser = await launch(browserPath);
    try {
        console.log(`-- ${engineName}`);
        console.log(
            `page open, no file chosen: ${mib(await within(60, openMemory(browser, engine)).catch(() => NaN))}`,
        );
        const { took: bare, memory: bareMemory } = await within(300, bareReads(browser, engine, sets[1][1])).catch(
            (error) => {
                console.log(`bare read not measured: ${error.message.split('\n')[0]}`);
                return { took: ways.map(() => NaN), memory: [NaN, NaN, NaN] };
            },
        );
        const floor = Math.min(...bare.filter(Number.isFinite));
        console.log(
            `bare read of 10,000 files' first bytes: ${ways
                .map(
                    ([way, where], i) =>
                        `${way} in the ${where} ${Number.isFinite(bare[i]) ? s(bare[i]) : 'cannot read'}`,
                )
                .join(', ')}; ` +
                `the floor ${s(floor)}, so every file listed and reported within ${s(1.5 * floor + 500)}`,
        );
        console.log(
            `bare page: ${mib(bareMemory[0])} open, ${mib(bareMemory[1])} with 10,000 files chosen, ` +
                `${mib(bareMemory[2])} once they are read as streams in the page`,
        );
        const measured = [...sets];
        if (engine === 'chromium') {
            measured.push(['100,000', hundredThousand]);
        }
        for (const [what, names] of measured) {
            const run = await within(900, pageRun(browser, engine, names)).catch((error) => ({ error }));
            const loop = loops.has(what) ? `; Linux program in a shell loop ${s(loops.get(what)[0])}` : '';
            console.log(
                `${what} pictures: first rows ${s(run.table)} (their pictures ${s(run.pictures)}), every file ` +
                    `listed and reported ${s(run.listed)}${loop}; ${run.elements ?? '?'} elements; ` +
                    `${mib(run.memory)} in its processes; a heading answers in ${msOf(run.heading)}` +
                    `${run.error ? ` (${run.error.message.split('\n')[0]})` : ''}`,
            );
        }
        // Some 3 to 5 minutes; once, in Chromium, a picture in view was never drawn and the
        // scroll waited on it, so it is given up after 10.
        const [atThousand, atEnd, heading] = await within(
            600,
            scrollThrough(browser, engine, fullSize, [1000, fullSize.length]),
        ).catch((error) => {
            console.log(`scrolling not measured: ${error.message.split('\n')[0]}`);
            return [NaN, NaN, NaN];
        });
        console.log(
            `10,000 pictures of 1344 x 1024 scrolled through: ${mib(atThousand)} after 1,000, ` +
                `${mib(atEnd)} after 10,000; a heading then answers in ${msOf(heading)}`,
        );
        if (engine === 'chromium') {
            await phoneRuns(browser, engine);
        }
    } finally {
        await browser.close();
    }
}
rmSync(work, { recursive: true, force: true });
