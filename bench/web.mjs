// How fast the browser page reads 1,000 and 10,000 chosen pictures in each browser engine
// whose browser is here, beside the Linux program run over the same files in a shell loop.
// A benchmark, not a test: it prints figures and judges none.
//   node bench/web.mjs PAGE.html PICPROBE SAMPLE.jpg   (run by bench/run.sh, under xvfb-run
//   for WebKit)
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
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

// From the choice (the input's change event) to the frame that shows the table, timed in
// the page: a driver's polling would add its own delay. Then to the last report, which
// the page makes after the table.
async function pageRun(browser, names) {
    const page = await browser.open(pathToFileURL(pageFile).href);
    await page.waitForStatus(/^No pictures read yet\.$/);
    await page.evaluate(() => {
        document.getElementById('files').addEventListener('change', () => {
            const chosenAt = performance.now();
            const observer = new MutationObserver(() => {
                if (/ read;/.test(document.getElementById('status').textContent)) {
                    observer.disconnect();
                    requestAnimationFrame(() => setTimeout(() => {
                        window.benchTook = performance.now() - chosenAt;
                    }, 0));
                    const reports = document.getElementById('reports');
                    const made = new MutationObserver(() => {
                        if (!reports.hasAttribute('aria-busy')) {
                            made.disconnect();
                            window.benchReports = performance.now() - chosenAt;
                        }
                    });
                    made.observe(reports, { attributes: true });
                }
            });
            observer.observe(document.getElementById('status'), { childList: true, characterData: true, subtree: true });
        }, { capture: true });
    });
    await page.chooseFiles(names);
    await page.waitForStatus(new RegExp(`^${names.length} pictures read;`));
    const took = await page.evaluate(() => new Promise((done) => {
        const look = () => (window.benchReports === undefined ? requestAnimationFrame(look)
            : done([window.benchTook, window.benchReports]));
        look();
    }));
    await page.close();
    return took;
}

const ms = (value) => `${(value / 1000).toFixed(2)} s`;
const sets = [['1,000 pictures', pictures(1000)], ['10,000 pictures', pictures(10000)]];
for (const [what, names] of sets) {
    console.log(`${what}: Linux program in a shell loop ${ms(linuxLoop(names))}`);
}
for (const [engine, browserPath, runs] of engines) {
    if (!existsSync(browserPath) || !runs) {
        console.log(`${engine}: not measured (no ${browserPath}${runs ? '' : ', or no display'})`);
        continue;
    }
    const { launch, name } = await import(`../tests/web/engines/${engine}.mjs`);
    const browser = await launch(browserPath);
    try {
        for (const [what, names] of sets) {
            const [table, reports] = await pageRun(browser, names);
            console.log(`${what}: ${name} ${ms(table)} (the last report ${ms(reports)}); `
                + `Linux program in a shell loop ${ms(linuxLoop(names))}`);
        }
    } finally {
        await browser.close();
    }
}
rmSync(work, { recursive: true, force: true });
