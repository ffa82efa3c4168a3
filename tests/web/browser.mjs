// Debian's Chromium as the page's tests and its benchmark drive it.
import { chromium } from 'playwright-core';

// Headless, and without the background connections that a closed network refuses.
export function launchChromium(executablePath) {
    return chromium.launch({
        executablePath,
        args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync'],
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
