// How fast the browser page reads 1,000 and 10,000 chosen pictures in each browser engine
// whose browser is here, beside the Linux program run over the same files in a shell loop;
// then the memory its processes hold after scrolling through 1,000 full-size pictures.
// A benchmark, not a test: it prints figures and judges none.
//   node bench/web.mjs PAGE.html PICPROBE SAMPLE.jpg   (run by bench/run.sh, under xvfb-run
//   for WebKit)
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, linkSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync }
    from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [pageFile, picprobe, sample] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'picprobe-bench-'));

// Each engine, its browser (or driver) and whether it can run here.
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
    const segment = (marker, body) => Buffer.concat([Buffer.from([0xff, marker, (body.length + 2) >> 8,
        (body.length + 2) & 0xff]), Buffer.from(body)]);
    const oneCode = [1, ...Array(15).fill(0), 0];
    const blocks = (1344 / 8) * (1024 / 8);
    return Buffer.concat([exif,
        segment(0xdb, [0, ...Array(64).fill(1)]),
        segment(0xc0, [8, 1024 >> 8, 1024 & 0xff, 1344 >> 8, 1344 & 0xff, 1, 1, 0x11, 0]),
        segment(0xc4, [0x00, ...oneCode]), segment(0xc4, [0x10, ...oneCode]),
        segment(0xda, [1, 1, 0x00, 0, 63, 0]),
        Buffer.alloc((blocks * 2) / 8), Buffer.from([0xff, 0xd9])]);
}

// The memory of the engine's processes now, in MiB: the sum of their proportional set
// sizes, each shared page counted once across them.
function memoryOf(engine) {
    const names = { chromium: /^chromium/,
        firefox: /^(firefox|Web Content|Isolated|RDD|Socket|Privileged|Utility|WebExtensions)/,
        webkit: /^(WebKit|MiniBrowser)/ }[engine];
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

// Scrolls the table through every row, a box's height at a time, each time once the
// pictures in view are drawn; answers the memory of the engine's processes at the end,
// and how long the page then takes to answer a click on a heading.
async function scrollThrough(browser, engine, names) {
    const page = await browser.open(pathToFileURL(pageFile).href);
    await page.waitForStatus(/^No pictures read yet\.$/);
    await page.chooseFiles(names);
    await page.waitForStatus(new RegExp(`^${names.length} pictures read;`));
    await page.evaluate(() => new Promise((done) => {
        const box = document.querySelector('.scroll');
        const drawn = () => [...document.querySelectorAll('tbody .thumbnail')].filter((thumb) => {
            const at = thumb.getBoundingClientRect();
            const within = box.getBoundingClientRect();
            return at.bottom > within.top && at.top < within.bottom;
        }).every((thumb) => thumb.classList.contains('drawn'));
        const next = () => {
            if (!drawn()) {
                requestAnimationFrame(next);
            } else if (box.scrollTop + box.clientHeight >= box.scrollHeight) {
                done();
            } else {
                box.scrollTop += box.clientHeight;
                requestAnimationFrame(next);
            }
        };
        next();
    }));
    const memory = memoryOf(engine);
    const answered = await page.evaluate(() => new Promise((done) => {
        const started = performance.now();
        document.querySelector('thead th:nth-child(3) button').click();
        requestAnimationFrame(() => done(performance.now() - started));
    }));
    await page.close();
    return [memory, answered];
}

// `count` copies of the sample in a folder of their own.
function pictures(count) {
    const folder = join(work, `${count}`);
    mkdirSync(folder);
    return Array.from({ length: count }, (_, i) => {
        const name = join(folder, `DSC${String(i).padStart(5, '0')}.JPG`);
        copyFileSync(sample, name);
        return name;
    });
}

function linuxLoop(names) {
    const started = performance.now();
    execFileSync('sh', ['-c', 'for f in "$@"; do "$0" "$f"; done > /dev/null 2>&1; true', picprobe, ...names]);
    return performance.now() - started;
}

// From the choice (the input's change event) to the frame that shows the table, with its
// first rows (the rest are read meanwhile), timed in the page: a driver's polling would
// add its own delay. Then to the first screenful of pictures drawn, to the frame with
// every row in, and to the last report, which the page makes after the table. A frame is
// timed by the first task after it.
async function pageRun(browser, names) {
    const page = await browser.open(pathToFileURL(pageFile).href);
    await page.waitForStatus(/^No pictures read yet\.$/);
    await page.evaluate(() => {
        document.getElementById('files').addEventListener('change', () => {
            const chosenAt = performance.now();
            const since = () => performance.now() - chosenAt;
            const afterFrame = (then) => requestAnimationFrame(() => setTimeout(then, 0));
            const rows = new MutationObserver(() => {
                rows.disconnect();
                // The table's box brought into view, below the timeline, as a user scrolls to it.
                document.querySelector('.scroll').scrollIntoView();
                afterFrame(() => {
                    window.benchTable = since();
                });
                // The pictures of the rows in view, all drawn (or given their placeholder).
                const box = document.querySelector('.scroll');
                const drawn = () => {
                    const inView = [...document.querySelectorAll('tbody .thumbnail')].filter((thumb) =>
                        thumb.getBoundingClientRect().top < Math.min(box.getBoundingClientRect().bottom,
                            window.innerHeight));
                    if (inView.length > 0 && inView.every((thumb) => thumb.classList.contains('drawn'))) {
                        window.benchPictures = since();
                    } else {
                        requestAnimationFrame(drawn);
                    }
                };
                requestAnimationFrame(drawn);
            });
            rows.observe(document.querySelector('tbody'), { childList: true });
            const status = new MutationObserver(() => {
                if (/ read;/.test(document.getElementById('status').textContent)) {
                    status.disconnect();
                    afterFrame(() => {
                        window.benchEveryRow = since();
                    });
                }
            });
            status.observe(document.getElementById('status'), { childList: true, characterData: true, subtree: true });
            const reports = document.getElementById('reports');
            const made = new MutationObserver(() => {
                if (!reports.hasAttribute('aria-busy')) {
                    made.disconnect();
                    window.benchReports = since();
                }
            });
            made.observe(reports, { attributes: true });
        }, { capture: true });
    });
    await page.chooseFiles(names);
    await page.waitForStatus(new RegExp(`^${names.length} pictures read;`));
    const took = await page.evaluate(() => new Promise((done) => {
        const measures = () => [window.benchTable, window.benchPictures, window.benchEveryRow, window.benchReports];
        const look = () => (measures().includes(undefined) ? requestAnimationFrame(look) : done(measures()));
        look();
    }));
    await page.close();
    return took;
}

const ms = (value) => (Number.isFinite(value) ? `${(value / 1000).toFixed(2)} s` : 'not measured');
// A measure that has not ended in its time is given up, so that the benchmark always ends.
const within = (seconds, promise) => Promise.race([promise, new Promise((_, late) => {
    setTimeout(() => late(new Error(`not done in ${seconds} s`)), seconds * 1000).unref();
})]);
const sets = [['1,000 pictures', pictures(1000)], ['10,000 pictures', pictures(10000)]];
// 1,000 links to one picture of the camera's full size.
const fullSize = (() => {
    const folder = join(work, 'full-size');
    mkdirSync(folder);
    const first = join(folder, 'DSC00000.JPG');
    writeFileSync(first, fullSizePicture());
    return Array.from({ length: 1000 }, (_, i) => {
        const name = join(folder, `DSC${String(i).padStart(5, '0')}.JPG`);
        if (i > 0) {
            linkSync(first, name);
        }
        return name;
    });
})();
for (const [what, names] of sets) {
    console.log(`${what}: Linux program in a shell loop ${ms(linuxLoop(names))}`);
}
// ENGINES=chromium,firefox measures only those.
const chosenEngines = process.env.ENGINES?.split(',');
for (const [engine, browserPath, runs] of engines.filter(([name]) => !chosenEngines || chosenEngines.includes(name))) {
    if (!existsSync(browserPath) || !runs) {
        console.log(`${engine}: not measured (no ${browserPath}${runs ? '' : ', or no display'})`);
        continue;
    }
    const { launch, name } = await import(`../tests/web/engines/${engine}.mjs`);
    const browser = await launch(browserPath);
    try {
        for (const [what, names] of sets) {
            const [table, pictures, everyRow, reports] = await within(300, pageRun(browser, names))
                .catch(() => [NaN, NaN, NaN, NaN]);
            console.log(`${what}: ${name} ${ms(table)} to the table (the first screenful of pictures `
                + `${ms(pictures)}, every row ${ms(everyRow)}, the last report ${ms(reports)}); `
                + `Linux program in a shell loop ${ms(linuxLoop(names))}`);
        }
        const [memory, answered] = await within(300, scrollThrough(browser, engine, fullSize))
            .catch((error) => [NaN, error.message]);
        console.log(`1,000 pictures of 1344 x 1024 scrolled through: ${name} holds ${memory.toFixed(0)} MiB `
            + `in its processes, and answers a click on a heading in ${Number(answered).toFixed(0)} ms`
            + `${Number.isFinite(memory) ? '' : ` (${answered})`}`);
    } finally {
        await browser.close();
    }
}
rmSync(work, { recursive: true, force: true });
