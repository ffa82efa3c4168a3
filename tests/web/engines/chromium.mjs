// Debian's Chromium, driven by Playwright over the DevTools protocol: headless, and
// without the background connections that a closed network refuses.
import { readFileSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { AxeBuilder } from '@axe-core/playwright';
import { optionIndex } from './shared.mjs';

export const engineName = 'Chromium';
// What this engine's driver cannot do, by case: none.
export const cannot = {};

export function launchChromium(executablePath) {
    return chromium.launch({
        executablePath,
        args: [
            '--no-sandbox',
            '--disable-gpu',
            '--disable-quic',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
        ],
    });
}

// Drops the folder on the page as the operating system drops it, through the browser's
// own input handling.
export async function dropFolder(page, folder) {
    const cdp = await page.context().newCDPSession(page);
    const data = { items: [], files: [folder], dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
        await cdp.send('Input.dispatchDragEvent', { type, x: 50, y: 50, data });
    }
}

export async function launch(executablePath) {
    const browser = await launchChromium(executablePath);
    return {
        // A fresh page at `url`; `beforePage` runs in it before the page's own script.
        /**
         * @param {string} url
         * @param {import('./shared.mjs').OpenOptions} [options]
         */
        async open(url, { beforePage, colorScheme, width = 1280, height = 800, phone } = {}) {
            const context = await browser.newContext({
                acceptDownloads: true,
                colorScheme,
                viewport: { width, height },
                ...(phone && { deviceScaleFactor: phone.deviceScaleFactor, hasTouch: true, isMobile: true }),
            });
            if (beforePage) {
                await context.addInitScript(beforePage);
            }
            const page = await context.newPage();
            if (phone) {
                const cdp = await context.newCDPSession(page);
                await cdp.send('Emulation.setCPUThrottlingRate', { rate: phone.slowdown });
            }
            await page.goto(url);
            return pageOf(page);
        },
        close: () => browser.close(),
    };
}

function pageOf(page) {
    const status = page.getByRole('status');
    const row = (file) => page.getByRole('row', { name: new RegExp(`^${escape(file)} `) });
    const button = (name) => page.getByRole('button', { name, exact: true });
    return {
        waitForStatus: (pattern) => status.filter({ hasText: pattern }).waitFor({ timeout: 120000 }),
        status: () => status.textContent(),
        // 100,000 files take Chromium more than the default 30 s to hand over.
        chooseFiles: (paths) => page.getByLabel('Choose pictures').setInputFiles(paths, { timeout: 600000 }),
        chooseFolder: (path) => page.getByLabel('Choose a folder').setInputFiles(path),
        dropFolder: (folder) => dropFolder(page, folder),
        shownFiles: () =>
            page
                .getByRole('row')
                .filter({ has: page.getByRole('rowheader') })
                .filter({ visible: true })
                .getByRole('rowheader')
                .allTextContents(),
        cells: (file) => row(file).getByRole('cell').allTextContents(),
        // The window's inner size, in CSS pixels.
        resize: (width, height) => page.setViewportSize({ width, height }),
        // A key pressed where the focus is: 'ArrowLeft', 'ArrowRight', 'Escape', 'Enter', 'Home', 'End',
        // 'PageDown', 'Tab'.
        key: (name) => page.keyboard.press(name),
        async press(name) {
            await button(name).focus();
            await page.keyboard.press('Enter');
        },
        click: (name) => button(name).click(),
        // Text typed into the search box of that name, in place of what it held.
        type: (name, text) => page.getByRole('searchbox', { name, exact: true }).fill(text),
        // The column whose heading is the button.
        sortOf: (column) => button(column).evaluate((heading) => heading.closest('th').getAttribute('aria-sort')),
        // The filter, from the keyboard: to the first option, then down to the one wanted.
        async show(option) {
            const filter = page.getByRole('combobox', { name: 'Show' });
            await filter.focus();
            await page.keyboard.press('Home');
            const index = await filter.evaluate(optionIndex, option);
            for (let step = 0; step < index; step++) {
                await page.keyboard.press('ArrowDown');
            }
        },
        // The text that the button saves as a file.
        async saved(name) {
            const [download] = await Promise.all([page.waitForEvent('download'), this.press(name)]);
            return readFileSync(await download.path(), 'utf8');
        },
        countOf: (role) => page.getByRole(role).count(),
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        async axe() {
            const results = await new AxeBuilder({ page }).analyze();
            return results.violations;
        },
        close: () => page.context().close(),
    };
}

function escape(text) {
    return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}
