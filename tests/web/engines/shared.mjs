// What the engines' drivers share: the downloaded CSV, axe-core to inject, where an
// option stands in the filter, and what an opened report shows.
import { existsSync, readFileSync, rmSync, statSync, watch } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

// The CSV that a press of the download button saves into the folder, once the browser has
// moved it into place: Firefox first puts an empty file by that name, writes beside it into
// NAME.part, then moves that over it.
export async function downloadedCsv(folder, press) {
    const file = join(folder, 'picprobe.csv');
    const arrived = new Promise((done) => {
        const watcher = watch(folder, () => {
            if (existsSync(file) && statSync(file).size > 0 && !existsSync(`${file}.part`)) {
                watcher.close();
                done();
            }
        });
    });
    await press('Download the table as CSV');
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

// An opened report, run in the page: its text, standard error alone, and the line after it.
export function reportText(details) {
    return {
        text: details.querySelector('pre').textContent,
        stderr: [...details.querySelectorAll('pre .stderr')].map((span) => span.textContent).join(''),
        end: details.querySelector('p').textContent,
    };
}
