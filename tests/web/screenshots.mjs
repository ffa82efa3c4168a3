// Makes the README's pictures of the page from the real page in Debian's Chromium: the
// samples and a file that is not a picture open, at a desktop's size; the view of a
// sample; and the page at a phone's size. Run it again whenever the page changes.
//   node tests/web/screenshots.mjs PAGE.html [OUT_FOLDER]     (default: docs)
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from './engines/chromium.mjs';

const [page, out = 'docs'] = process.argv.slice(2);
const source = resolve(new URL('../..', import.meta.url).pathname);
const folder = mkdtempSync(join(tmpdir(), 'picprobe-screenshots-'));
const files = ['DSC00001.JPG', 'DSC00002.JPG', 'notes.txt'];
copyFileSync(join(source, 'examples/sample.jpg'), join(folder, files[0]));
copyFileSync(join(source, 'examples/dates_disagree.jpg'), join(folder, files[1]));
writeFileSync(join(folder, files[2]), 'Not a picture: the camera wrote no such file.\n');

const browser = await launchChromium(process.env.BROWSER ?? '/usr/bin/chromium');
try {
    for (const [name, width, height, open] of [
        ['picprobe-in-a-browser.png', 1280, 800, false],
        ['picprobe-view.png', 1280, 800, true],
        ['picprobe-on-a-phone.png', 390, 844, false],
    ]) {
        const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1 });
        const tab = await context.newPage();
        await tab.goto(pathToFileURL(resolve(page)).href);
        await tab.getByRole('status').filter({ hasText: 'No pictures read yet.' }).waitFor();
        await tab.getByLabel('Choose pictures').setInputFiles(files.map((file) => join(folder, file)));
        await tab.getByRole('status').filter({ hasText: / read;/ }).waitFor();
        // Every picture in the table drawn, or its placeholder put in.
        await tab.waitForFunction(() => [...document.querySelectorAll('.thumbnail')]
            .every((box) => box.querySelector('img')?.complete || box.querySelector('.no-picture')));
        if (open) {
            await tab.getByRole('button', { name: files[1], exact: true }).click();
            await tab.getByRole('dialog').waitFor();
            await tab.waitForFunction(() => document.querySelector('.view-picture img')?.complete);
        } else {
            await tab.getByRole('group', { name: new RegExp(`^${files[1]}: `) }).getByText(/: /).click();
        }
        await tab.screenshot({ path: join(out, name), fullPage: !open });
        console.log(`${join(out, name)}: ${width} x ${height}`);
        await context.close();
    }
} finally {
    await browser.close();
    rmSync(folder, { recursive: true, force: true });
}
