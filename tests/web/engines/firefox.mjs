// Debian's Firefox ESR, driven by Puppeteer over WebDriver BiDi (no geckodriver), headless.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { axeSource, downloaded, optionIndex } from './shared.mjs';

export const engineName = 'Firefox';
export const cannot = {
    drop: 'WebDriver BiDi has no way to drop files from the operating system on a page',
    chooseFolder: 'WebDriver BiDi sets no folder on a folder input (Firefox: "File error: Is directory")',
    colorScheme: 'Puppeteer emulates no colour scheme over WebDriver BiDi',
    filePicturePolicy:
        'Firefox loads a picture from a file: address into a page opened from disk whatever ' + "the page's img-src",
};

export async function launch(executablePath) {
    const downloads = mkdtempSync(join(tmpdir(), 'picprobe-firefox-downloads-'));
    const browser = await puppeteer.launch({
        browser: 'firefox',
        executablePath,
        headless: true,
        extraPrefsFirefox: {
            'browser.download.folderList': 2,
            'browser.download.dir': downloads,
            'browser.download.useDownloadDir': true,
            'browser.download.always_ask_before_handling_new_types': false,
            // The downloads panel would take the keyboard from the page.
            'browser.download.alwaysOpenPanel': false,
        },
    });
    return {
        /**
         * @param {string} url
         * @param {import('./shared.mjs').OpenOptions} [options]
         */
        async open(url, { beforePage, width = 1280, height = 800 } = {}) {
            const context = await browser.createBrowserContext();
            const page = await context.newPage();
            await page.setViewport({ width, height });
            if (beforePage) {
                await page.evaluateOnNewDocument(beforePage);
            }
            await page.goto(url);
            return pageOf(page, context, downloads);
        },
        async close() {
            await browser.close();
            rmSync(downloads, { recursive: true, force: true });
        },
    };
}

// An ARIA query: role and accessible name, as the browser's accessibility tree has them.
const aria = (role, name) => `::-p-aria([role="${role}"]${name === undefined ? '' : `[name="${name}"]`})`;
const textOf = (handle) => handle.evaluate((element) => element.textContent);

function pageOf(page, context, downloads) {
    const one = (role, name) => page.locator(aria(role, name)).setTimeout(120000).waitHandle();
    const button = (name) => one('button', name);
    // Firefox names a file input after its own button too: the input its label names.
    const fileInput = async (label) =>
        (await page.locator(`::-p-aria(${label})`).waitHandle()).evaluateHandle((element) => element.control);
    async function row(file) {
        for (const found of await page.$$(aria('row'))) {
            const header = await found.$(aria('rowheader'));
            if (header && (await textOf(header)) === file) {
                return found;
            }
        }
        throw new Error(`no row for ${file}`);
    }
    async function press(name) {
        await (await button(name)).focus();
        await page.keyboard.press('Enter');
    }
    return {
        waitForStatus: (pattern) =>
            page.waitForFunction(
                (source) => new RegExp(source).test(document.querySelector('[role=status]').textContent),
                { timeout: 120000 },
                pattern.source,
            ),
        status: async () => textOf(await one('status')),
        chooseFiles: async (paths) => (await fileInput('Choose pictures')).uploadFile(...paths),
        chooseFolder: async (path) => (await fileInput('Choose a folder')).uploadFile(path),
        shownFiles: async () => Promise.all((await page.$$(aria('rowheader'))).map(textOf)),
        cells: async (file) => Promise.all((await (await row(file)).$$(aria('cell'))).map(textOf)),
        press,
        click: async (name) => (await button(name)).click(),
        async type(name, text) {
            const box = await one('searchbox', name);
            await box.click({ count: 3 }); // what it held, chosen, is typed over
            await page.keyboard.press('Backspace');
            await page.keyboard.type(text);
        },
        key: (name) => page.keyboard.press(name),
        resize: (width, height) => page.setViewport({ width, height }),
        // The column whose heading is the button.
        sortOf: async (column) =>
            (await button(column)).evaluate((heading) => heading.closest('th').getAttribute('aria-sort')),
        // The filter, from the keyboard: to the first option, then down to the one wanted.
        async show(option) {
            const filter = await one('combobox', 'Show');
            await filter.focus();
            await page.keyboard.press('Home');
            const index = await filter.evaluate(optionIndex, option);
            for (let step = 0; step < index; step++) {
                await page.keyboard.press('ArrowDown');
            }
        },
        saved: (name) => downloaded(downloads, name, press),
        countOf: async (role) => (await page.$$(aria(role))).length,
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        async axe() {
            await page.evaluate(axeSource());
            return page.evaluate(() => window.axe.run(document).then((results) => results.violations));
        },
        close: () => context.close(),
    };
}
