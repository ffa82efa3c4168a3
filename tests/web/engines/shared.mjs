// What the engines' drivers share: a saved file, axe-core to inject, and where an option
// stands in the filter.
import { existsSync, readFileSync, rmSync, statSync, watch } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

/**
 * How a page is opened: a script to run in it before the page's own (a function's source,
 * or the function), the colour scheme, and the window's inner size in CSS pixels.
 * @typedef {{ beforePage?: string | (() => unknown), colorScheme?: 'light' | 'dark', width?: number, height?: number,
 *     phone?: Phone }} OpenOptions
 */
/**
 * A phone, as Chromium emulates one (the benchmark's): its screen's pixels to a CSS pixel,
 * touch, and how many times slower its processor is.
 * @typedef {{ deviceScaleFactor: number, slowdown: number }} Phone
 */

// The text that a press of the button saves into the folder, once the browser has moved
// it into place: Firefox first puts an empty file by that name, writes beside it into
// NAME.part, then moves that over it. The page names each file it saves by its button.
const savedAs = { 'Download the table as CSV': 'picprobe.csv', 'Download the reports as text': 'picprobe-reports.txt' };
export async function downloaded(folder, button, press) {
    const file = join(folder, savedAs[button]);
    const arrived = new Promise((done) => {
        const watcher = watch(folder, () => {
            if (existsSync(file) && statSync(file).size > 0 && !existsSync(`${file}.part`)) {
                watcher.close();
                done();
            }
        });
    });
    await press(button);
    await arrived;
    const text = readFileSync(file, 'utf8');
    rmSync(file);
    return text;
}

// axe-core's own script, to run in the page through the driver, which the page's
// policy does not govern; it defines window.axe.
export function axeSource() {
    return readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
}

// How many steps down from the first option the filter's option is: run in the page.
export function optionIndex(select, label) {
    return [...select.options].findIndex((option) => option.textContent === label);
}
