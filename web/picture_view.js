// The view: one picture as large as the window allows, beside the row's values and the
// report as a terminal shows it. A modal dialog: the focus moves into it, ← and → (or its
// buttons) step through the table's rows in their order and filter, and Escape closes it
// and puts the focus back where it was.
import { make, valueColumns } from './table.js';
import { endOf } from './report.js';

// A report's lines as a terminal shows them: both streams in the order written, standard
// error marked; then how the run ended.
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
    constructor(dialog, runsShown, home) {
        this.dialog = dialog;
        this.runsShown = runsShown;
        this.home = home;
        this.run = null;
        this.opener = null;
        this.url = null; // the object URL of the picture shown
        dialog.querySelector('.previous').addEventListener('click', () => this.step(-1));
        dialog.querySelector('.next').addEventListener('click', () => this.step(1));
        dialog.querySelector('.close').addEventListener('click', () => dialog.close());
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

    open(run, opener) {
        this.opener = opener;
        this.show(run);
        if (!this.dialog.open) {
            this.dialog.showModal();
        }
        this.dialog.querySelector('.close').focus();
    }

    step(by) {
        const runs = this.runsShown();
        const at = runs.indexOf(this.run);
        const next = runs[at + by];
        if (next) {
            this.show(next);
        }
    }

    // The picture shown, decoded at full size, and its object URL, let go: only the
    // picture in view is held.
    letGo() {
        this.dialog.querySelector('.view-picture').replaceChildren();
        if (this.url) {
            URL.revokeObjectURL(this.url);
            this.url = null;
        }
    }

    show(run) {
        this.letGo();
        this.run = run;
        const { row } = run;
        this.dialog.querySelector('.view-title').textContent = row.file;
        const picture = this.dialog.querySelector('.view-picture');
        const img = make('img');
        img.alt = `The picture in ${row.file}`;
        img.addEventListener('error', () => img.replaceWith(make('p', 'The browser cannot show this file as a picture.',
            'no-picture')));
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
            values.append(make('dt', title), make('dd', shown ? shown(row[field]) : row[field]));
        }
        this.dialog.querySelector('.view-values').replaceChildren(values);
        this.dialog.querySelector('.view-report').replaceChildren(...reportLines(run));
        const runs = this.runsShown();
        const at = runs.indexOf(run);
        const focused = document.activeElement;
        this.dialog.querySelector('.previous').disabled = at <= 0;
        this.dialog.querySelector('.next').disabled = at < 0 || at === runs.length - 1;
        if (focused?.disabled) { // the end of the rows: the focus stays in the view
            this.dialog.querySelector('.close').focus();
        }
    }
}
