// The table of every file: a small picture and the file's name, then each value as the
// report prints it. It sorts by any column and filters; its rows in their order and
// filter are also what the view steps through and what the CSV holds.

// The value columns: heading, the row's field, whether it sorts as a number, and how the
// cell (and the view) shows the value. The size shows as the report prints it and sorts by
// width, then height; the shutter speed, N in the report, shows as the time it is, 1/N s.
export const valueColumns = [
    ['Keyword', 'keyword'], ['ISO', 'iso', true], ['Size', 'size', true], ['Quality', 'quality'],
    ['Shutter speed', 'shutter_speed', true, (value) => (value === '' ? '' : `1/${value} s`)],
    ['Aperture', 'aperture', true], ['Date1', 'date1'], ['Date2', 'date2'], ['Date3', 'date3'],
    ['Dates agree', 'dates_agree'], ['Outcome', 'outcome'],
];
const sizeOf = (row) => (row.height === '' ? row.width : `${row.width} x ${row.height}`);
const numberOf = (row, field) => (field === 'size'
    ? Number(row.width) * 65536 + Number(row.height) : Number(row[field]));

export function make(tag, text, className) {
    const made = document.createElement(tag);
    if (text !== undefined) {
        made.textContent = text;
    }
    if (className) {
        made.className = className;
    }
    return made;
}

// Spaces that a cell would collapse: a run of them, one at either end, or a tab or line
// end. Only the few values with such spaces are laid out space for space; laying out
// every cell so costs WebKit a third more time for a table of thousands of rows.
const collapsible = /[\t\n\f\r]|^ | $| {2}/;
const cellOf = (tag, text) => make(tag, text, collapsible.test(text) ? 'exact' : undefined);

// How far beyond the window a row's picture is asked for, in pixels.
const picturesAhead = 400;

// The table: its rows as {run, tr}, in the order read, and the rows shown, in order.
export class PictureTable {
    constructor(table, openView) {
        this.table = table;
        this.box = table.closest('.scroll');
        this.entries = [];
        this.runOfRow = new Map();
        this.rowsShown = null; // the rows shown, in order, until the order or filter changes
        this.sorted = null; // {field, ascending}
        this.shown = () => true;
        this.buildHeadings();
        // One listener for every row: a row's name or picture opens the view.
        table.tBodies[0].addEventListener('click', (event) => {
            const tr = event.target.closest('tr');
            const chosen = event.target.closest('th button, .thumbnail');
            if (tr && chosen) {
                openView(this.runOfRow.get(tr), tr.cells[1].firstChild);
            }
        });
        // A picture is asked for only as its row comes near the window: thousands of rows
        // do not decode thousands of pictures.
        const soon = () => {
            if (!this.looking) {
                this.looking = true;
                requestAnimationFrame(() => {
                    this.looking = false;
                    this.showPicturesNear();
                });
            }
        };
        this.box.addEventListener('scroll', soon, { passive: true });
        window.addEventListener('scroll', soon, { passive: true });
        window.addEventListener('resize', soon);
        this.soon = soon;
    }

    // Gives the rows near the window their pictures: the rows shown are in order down the
    // page, so the first near one is found by halving.
    showPicturesNear() {
        this.rowsShown ??= [...this.table.tBodies[0].rows].filter((tr) => !tr.hidden);
        const rows = this.rowsShown;
        const box = this.box.getBoundingClientRect();
        const top = Math.max(box.top, 0) - picturesAhead;
        const bottom = Math.min(box.bottom, window.innerHeight) + picturesAhead;
        let low = 0;
        let high = rows.length;
        while (low < high) {
            const middle = (low + high) >> 1;
            if (rows[middle].getBoundingClientRect().bottom < top) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        for (let at = low; at < rows.length && rows[at].getBoundingClientRect().top <= bottom; at++) {
            this.showPicture(rows[at]);
        }
    }

    // The picture, from the file itself: the browser decodes it, the page never reads its
    // bytes. A file the browser cannot show gets a plain placeholder.
    showPicture(tr) {
        const cell = tr.cells[0];
        if (cell.firstChild) {
            return;
        }
        // The picture only repeats the file's name, which the row header tells: assistive
        // technology skips it.
        const box = make('span', undefined, 'thumbnail');
        box.setAttribute('aria-hidden', 'true');
        cell.append(box);
        const run = this.runOfRow.get(tr);
        if (!run.file) {
            box.append(make('span', 'No picture', 'no-picture'));
            return;
        }
        const img = make('img');
        img.alt = '';
        img.decoding = 'async';
        img.addEventListener('error', () => img.replaceWith(make('span', 'No picture', 'no-picture')));
        img.src = run.pictureUrl();
        box.append(img);
    }

    buildHeadings() {
        const headings = this.table.tHead.rows[0];
        const heading = (title, field, numeric) => {
            const th = make('th');
            th.scope = 'col';
            if (field) {
                const button = make('button', title);
                button.type = 'button';
                button.addEventListener('click', () => this.sortBy(th, field, numeric));
                th.append(button);
            } else {
                th.textContent = title;
            }
            headings.append(th);
        };
        heading('Picture');
        heading('File', 'file');
        for (const [title, field, numeric] of valueColumns) {
            heading(title, field, numeric);
        }
    }

    rowOf(run) {
        const { row } = run;
        row.size = sizeOf(row); // the table's, not the CSV's
        const tr = make('tr');
        const name = make('th');
        name.scope = 'row';
        const button = cellOf('button', row.file);
        button.type = 'button';
        name.append(button);
        // The picture's cell stays empty, a box of fixed size, until its row comes near:
        // thousands of rows lay out the faster.
        tr.append(make('td', undefined, 'picture'), name);
        for (const [, field, , shown] of valueColumns) {
            tr.append(cellOf('td', shown ? shown(row[field]) : row[field]));
        }
        tr.hidden = !this.shown(row);
        return tr;
    }

    add(runs) {
        const made = document.createDocumentFragment();
        for (const run of runs) {
            const tr = this.rowOf(run);
            this.entries.push({ run, tr });
            this.runOfRow.set(tr, run);
            made.append(tr);
        }
        this.table.tBodies[0].append(made);
        // The pictures after the frame that shows the table: asking where the rows are
        // would lay the table out before its first frame.
        this.rowsShown = null;
        requestAnimationFrame(() => setTimeout(this.soon, 0));
    }

    // The rows shown or their order changed: which are near the window is asked afresh.
    changed() {
        this.rowsShown = null;
        this.soon();
    }

    sortBy(th, field, numeric) {
        const ascending = !(this.sorted && this.sorted.field === field && this.sorted.ascending);
        this.sorted = { field, ascending };
        for (const other of th.parentElement.children) {
            other.removeAttribute('aria-sort');
        }
        th.setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
        // Empty cells last either way; equal values by file name.
        const key = (entry) => entry.run.row[field];
        const byValue = numeric ? (a, b) => numberOf(a.run.row, field) - numberOf(b.run.row, field)
            : (a, b) => key(a).localeCompare(key(b));
        const compare = (a, b) => (key(a) === '') - (key(b) === '')
            || (key(a) === '' ? 0 : ascending ? byValue(a, b) : byValue(b, a))
            || a.run.row.file.localeCompare(b.run.row.file);
        const order = [...this.entries].sort(compare);
        this.table.tBodies[0].append(...order.map((entry) => entry.tr));
        this.changed();
    }

    filter(shown) {
        this.shown = shown;
        for (const { run, tr } of this.entries) {
            tr.hidden = !shown(run.row);
        }
        this.changed();
    }

    // The runs of the rows shown, in the table's order.
    shownRuns() {
        return [...this.table.tBodies[0].rows].filter((tr) => !tr.hidden).map((tr) => this.runOfRow.get(tr));
    }
}
