// How fast the browser page reads a dropped folder of many pictures, and a huge one, in
// headless Chromium, beside the Linux program run over the same files in a shell loop.
// A benchmark, not a test: it prints figures and judges none.
//   node bench/web.mjs PAGE.html PICPROBE SAMPLE.jpg   (run by bench/run.sh)
import { execFileSync } from 'node:child_process';
import { closeSync, copyFileSync, ftruncateSync, mkdirSync, mkdtempSync, openSync, rmSync, writeSync }
    from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { dropFolder, launchChromium } from '../tests/web/engines/chromium.mjs';

const [page_file, picprobe, sample] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'picprobe-bench-'));

// A folder of `count` copies of the sample; its path and the files' names.
function pictures(count) {
    const folder = join(work, `${count}`);
    mkdirSync(folder);
    const names = [];
    for (let i = 0; i < count; i++) {
        names.push(join(folder, `DSC${String(i).padStart(5, '0')}.JPG`));
        copyFileSync(sample, names[i]);
    }
    return { folder, names };
}

// A folder with one file of 1 GiB that holds the sample at its start and nothing on
// disk after it.
function hugePicture() {
    const folder = join(work, 'huge');
    mkdirSync(folder);
    const name = join(folder, 'huge.jpg');
    copyFileSync(sample, name);
    const fd = openSync(name, 'r+');
    ftruncateSync(fd, 1024 ** 3);
    writeSync(fd, Buffer.from('end'), 0, 3, 1024 ** 3 - 3);
    closeSync(fd);
    return { folder, names: [name] };
}

function linuxLoop(names) {
    const started = performance.now();
    execFileSync('sh', ['-c', 'for f in "$@"; do "$0" "$f"; done > /dev/null 2>&1; true', picprobe, ...names]);
    return performance.now() - started;
}

const browser = await launchChromium('/usr/bin/chromium');

// From the folder's drop to the frame that shows the last report and the table, timed
// in the page (a test's polling would add its own delay); how often progress was seen
// part way.
async function pageRun({ folder, names }) {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(page_file).href);
    const status = page.getByRole('status');
    await status.filter({ hasText: 'No pictures read yet.' }).waitFor();
    const timed = page.evaluate(() => new Promise((done) => {
        const bar = document.getElementById('progress');
        const seen = new Set();
        let droppedAt;
        window.addEventListener('drop', () => {
            droppedAt = performance.now();
        }, { capture: true });
        new MutationObserver(() => {
            if (bar.value > 0 && bar.value < bar.max) {
                seen.add(bar.value);
            }
        }).observe(bar, { attributes: true });
        const observer = new MutationObserver(() => {
            if (/ read;/.test(document.getElementById('status').textContent)) {
                observer.disconnect();
                // Taken once the frame that shows the table has been drawn.
                requestAnimationFrame(() => setTimeout(() => {
                    done({ took: performance.now() - droppedAt, seen: seen.size });
                }, 0));
            }
        });
        observer.observe(document.getElementById('status'), { childList: true, characterData: true, subtree: true });
    }));
    await dropFolder(page, folder);
    await status.filter({ hasText: new RegExp(`^${names.length} pictures? read;`) }).waitFor({ timeout: 120000 });
    const { took, seen } = await timed;
    const rows = await page.getByRole('row').count();
    await page.close();
    return { took, rows: rows - 1, seen };
}

const ms = (value) => `${(value / 1000).toFixed(2)} s`;
for (const [what, files] of [['1 picture', pictures(1)], ['1,000 pictures', pictures(1000)],
    ['10,000 pictures', pictures(10000)], ['a sparse 1 GiB picture', hugePicture()]]) {
    const page = await pageRun(files);
    const loop = linuxLoop(files.names);
    console.log(`${what}: page ${ms(page.took)} (${page.rows} rows, progress shown ${page.seen} times`
        + ` on the way); Linux program in a shell loop ${ms(loop)}`);
}
await browser.close();
rmSync(work, { recursive: true, force: true });
