// The view: one picture as large as the window allows, beside the row's values and the
// report as a terminal shows it. A modal dialog: the focus moves into it, ← and → (or its
// buttons) step through the table's rows in their order and filter, and Escape closes it
// and puts the focus back where it was.
import { make, valueColumns } from './table.js';
import { endOf } from './report.js';

/** @typedef {import('./report.js').PictureRun} PictureRun */

// A report's lines as a terminal shows them: both streams in the order written, standard
// error marked; then how the run ended.
/** @param {PictureRun} run */
function reportLines(run) {
    const pre = make('pre');
    pre.tabIndex = 0; // a report wider than its box scrolls, from the keyboard too
    for (const { stream, text } of run.streams) {
        pre.append(stream === 2 ? make('span', text, 'stderr') : document.createTextNode(text));
    }
    return [pre, make('p', endOf(run))];
}

export class PictureView {
    // `runsShown` answers the runs of the table's rows shown, in their order; `home` takes
    // the focus back when the element the view was opened from is gone with its row.
    /**
     * @param {HTMLDialogElement} dialog
     * @param {() => PictureRun[]} runsShown
     * @param {HTMLElement} home
     */
    constructor(dialog, runsShown, home) {
        this.dialog = dialog;
        this.runsShown = runsShown;
        this.home = home;
        /** @type {PictureRun | null} */
        this.run = null;
        /** @type {HTMLElement | null} */
        this.opener = null;
        /** @type {string | null} */
        this.url = null; // the object URL of the picture shown
        this.previous = this.button('.previous');
        this.next = this.button('.next');
        this.closer = this.button('.close');
        this.previous.addEventListener('click', () => this.step(-1));
        this.next.addEventListener('click', () => this.step(1));
        this.closer.addEventListener('click', () => dialog.close());
        dialog.addEventListener('keydown', (event) => {
            if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
                event.preventDefault();
                this.step(event.key === 'ArrowLeft' ? -1 : 1);
            }
        });
        dialog.addEventListener('close', () => {
            (this.opener?.isConnected ? this.opener : this.home).focus();
            this.letGo();
        });
    }

    /** @param {string} selector */
    button(selector) {
        return /** @type {HTMLButtonElement} */ (this.dialog.querySelector(selector));
    }

    /** @param {string} selector */
    part(selector) {
        return /** @type {HTMLElement} */ (this.dialog.querySelector(selector));
    }

    /**
     * @param {PictureRun} run
     * @param {HTMLElement} opener
     */
    open(run, opener) {
        this.opener = opener;
        this.show(run);
        if (!this.dialog.open) {
            this.dialog.showModal();
        }
        this.closer.focus();
    }

    /** @param {number} by */
    step(by) {
        const runs = this.runsShown();
        const at = this.run ? runs.indexOf(this.run) : -1;
        const next = runs[at + by];
        if (next) {
            this.show(next);
        }
    }

    // The picture shown, decoded at full size, and its object URL, let go: only the
    // picture in view is held.
    letGo() {
        this.part('.view-picture').replaceChildren();
        if (this.url) {
            URL.revokeObjectURL(this.url);
            this.url = null;
        }
    }

    /** @param {PictureRun} run */
    show(run) {
        this.letGo();
        this.run = run;
        const { row } = run;
        this.part('.view-title').textContent = row.file;
        const picture = this.part('.view-picture');
        const img = make('img');
        img.alt = `The picture in ${row.file}`;
        img.addEventListener('error', () =>
            img.replaceWith(make('p', 'The browser cannot show this file as a picture.', 'no-picture')),
        );
        if (run.file) {
            this.url = URL.createObjectURL(run.file);
            img.src = this.url;
            picture.replaceChildren(img);
        } else {
            picture.replaceChildren(make('p', 'The browser could not read this file.', 'no-picture'));
        }
        const values = make('dl');
        // The values as the table shows them.
        for (const [title, field, , shown] of valueColumns) {
            values.append(make('dt', title), make('dd', shown ? shown(row[field] ?? '') : (row[field] ?? '')));
        }
        this.part('.view-values').replaceChildren(values);
        this.part('.view-report').replaceChildren(...reportLines(run));
        const runs = this.runsShown();
        const at = runs.indexOf(run);
        const focused = document.activeElement;
        this.previous.disabled = at <= 0;
        this.next.disabled = at < 0 || at === runs.length - 1;
        if (focused instanceof HTMLButtonElement && focused.disabled) {
            // the end of the rows: the focus stays in the view
            this.closer.focus();
        }
    }
}
