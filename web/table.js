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

// The table's parts are laid out as grids (page.css), so each is given its role: browsers
// drop the roles of table parts shown otherwise.
const withRole = (element, role) => {
    element.setAttribute('role', role);
    return element;
};

// How far beyond the window a row's picture is asked for, in pixels; further away, it
// is let go.
const picturesAhead = 400;
// A file larger than this is no picture of the camera's (its largest are some 1.5 MB):
// the browser would read the whole of it to decode it, so it is not tried.
const largestPicture = 64 * 2 ** 20;
// The size of a row's picture, in CSS pixels.
const thumbnailWidth = 64;
const thumbnailHeight = 48;

// The picture in the file, decoded by the browser no larger than width by height, its
// proportions kept: a bitmap as wide as the box, or, if that is too tall, as high.
async function smallPicture(file, width, height) {
    const wide = await createImageBitmap(file, { resizeWidth: width, resizeQuality: 'high' });
    if (wide.height <= height) {
        return wide;
    }
    wide.close();
    return createImageBitmap(file, { resizeHeight: height, resizeQuality: 'high' });
}

// Rows go into the table a share at a time, each share after the browser has drawn the
// one before: the first share, as soon as its rows are read, fills the window while the
// rest are read, and the others follow once every file is read, while the page answers.
// Each row's elements cost the browser time even out of view, and WebKit lays out every
// row already in at each share: after the first, each share is twice the one before, so
// that 10,000 rows take five.
const rowsFirst = 100;
const rowsSecond = 1000;

// The table: its rows as {run, tr}, in the order read, and the rows shown, in order.
export class PictureTable {
    constructor(table, openView) {
        this.table = table;
        this.box = table.closest('.scroll');
        this.entries = [];
        this.runOfRow = new Map();
        this.withPictures = new Set(); // the rows whose pictures are drawn
        this.waiting = []; // entries whose rows are not in the table yet, in order
        this.share = rowsFirst; // how many rows go in next
        this.drawing = false; // while a share is in, not drawn yet
        this.finished = false; // no more rows come
        this.whenAllIn = []; // callbacks for when the last row is in
        this.busy = false; // from the first row added until the last is in
        this.rowsShown = null; // the rows shown, in order, until the order or filter changes
        this.sorted = null; // {field, numeric, ascending}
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

    // Gives the rows near the window their pictures, and lets go of those of the rows that
    // left it: the rows shown are in order down the page, so the first near one is found
    // by halving.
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
        // Where the rows are is asked before any picture is added: asked after, it would
        // lay the table out again for each.
        let end = low;
        while (end < rows.length && rows[end].getBoundingClientRect().top <= bottom) {
            end++;
        }
        const near = new Set(rows.slice(low, end));
        for (const tr of this.withPictures) {
            if (!near.has(tr)) {
                tr.cells[0].replaceChildren();
                this.withPictures.delete(tr);
            }
        }
        return [...near].map((tr) => this.showPicture(tr));
    }

    // The picture, from the file itself, decoded by the browser at the size it is shown
    // (its bitmap let go once drawn); the page never reads its bytes. A file the browser
    // cannot show gets a plain placeholder. Answers when it is drawn.
    showPicture(tr) {
        const cell = tr.cells[0];
        if (cell.firstChild) {
            return null;
        }
        this.withPictures.add(tr);
        // The picture only repeats the file's name, which the row header tells: assistive
        // technology skips it.
        const box = make('span', undefined, 'thumbnail');
        box.setAttribute('aria-hidden', 'true');
        cell.append(box);
        const run = this.runOfRow.get(tr);
        const placeholder = () => {
            box.replaceChildren(make('span', 'No picture', 'no-picture'));
            box.classList.add('drawn');
        };
        if (!run.file || run.file.size > largestPicture) {
            placeholder();
            return null;
        }
        const canvas = make('canvas');
        const scale = window.devicePixelRatio || 1;
        canvas.width = Math.round(thumbnailWidth * scale);
        canvas.height = Math.round(thumbnailHeight * scale);
        box.append(canvas);
        return smallPicture(run.file, canvas.width, canvas.height).then((bitmap) => {
            // Drawn within the box, centred, as large as it fits.
            const g = canvas.getContext('2d');
            g.drawImage(bitmap, (canvas.width - bitmap.width) / 2, (canvas.height - bitmap.height) / 2);
            bitmap.close();
            box.classList.add('drawn');
        }, placeholder);
    }

    buildHeadings() {
        const headings = this.table.tHead.rows[0];
        const heading = (title, field, numeric) => {
            const th = withRole(make('th'), 'columnheader');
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
        const tr = withRole(make('tr'), 'row');
        const name = withRole(make('th'), 'rowheader');
        name.scope = 'row';
        const button = cellOf('button', row.file);
        button.type = 'button';
        name.append(button);
        // The picture's cell stays empty, a box of fixed size, until its row comes near:
        // thousands of rows lay out the faster.
        tr.append(withRole(make('td', undefined, 'picture'), 'cell'), name);
        for (const [, field, , shown] of valueColumns) {
            tr.append(withRole(cellOf('td', shown ? shown(row[field]) : row[field]), 'cell'));
        }
        tr.hidden = !this.shown(row);
        return tr;
    }

    // Adds the runs' rows, in shares (putInWhenReady); the table is busy until `finish`.
    // A row's elements are made as it goes in.
    add(runs) {
        for (const run of runs) {
            run.row.size = sizeOf(run.row); // the table's and the view's, not the CSV's
            const entry = { run, tr: null };
            this.entries.push(entry);
            this.waiting.push(entry);
        }
        if (!this.busy) {
            this.busy = true;
            this.table.setAttribute('aria-busy', 'true');
        }
        this.putInWhenReady();
    }

    // No more rows come: `allIn` is called once every row is in the table.
    finish(allIn) {
        this.finished = true;
        this.whenAllIn.push(allIn);
        this.putInWhenReady();
    }

    // While files are still read, only the first share goes in: later ones would take the
    // page's own thread from the reading, and hold the last row back.
    putInWhenReady() {
        if (this.drawing) {
            return; // the share being drawn asks again
        }
        const firstWhole = this.share === rowsFirst && this.waiting.length >= rowsFirst;
        if (this.waiting.length > 0 && (this.finished || firstWhole)) {
            this.putIn();
        } else if (this.finished) {
            this.allIn();
        }
    }

    rowFor(entry) {
        if (!entry.tr) {
            entry.tr = this.rowOf(entry.run);
            this.runOfRow.set(entry.tr, entry.run);
        }
        return entry.tr;
    }

    // Puts the next share in the table, in the table's order when it is sorted. The first
    // share asks at once for the pictures of its rows in view, since finding them lays out
    // only that share, and the next share waits until they are drawn (a second at most);
    // after a later share, the pictures near are asked for once it is drawn.
    putIn() {
        const first = this.share === rowsFirst;
        if (this.sorted) {
            this.arrange();
        } else {
            this.table.tBodies[0].append(...this.waiting.splice(0, this.share).map((entry) => this.rowFor(entry)));
        }
        this.share = first ? rowsSecond : this.share * 2;
        this.rowsShown = null;
        const pictures = first ? this.showPicturesNear().filter(Boolean) : [];
        const drawn = Promise.race([Promise.all(pictures), new Promise((late) => setTimeout(late, 1000))]);
        this.drawing = true;
        drawn.then(() => requestAnimationFrame(() => setTimeout(() => {
            this.drawing = false;
            this.soon();
            this.putInWhenReady();
        }, 0)));
    }

    allIn() {
        this.busy = false;
        this.finished = false;
        this.share = rowsFirst;
        this.table.removeAttribute('aria-busy');
        for (const callback of this.whenAllIn.splice(0)) {
            callback();
        }
    }

    // The rows shown or their order changed: which are near the window is asked afresh.
    changed() {
        this.rowsShown = null;
        this.soon();
    }

    sortBy(th, field, numeric) {
        const ascending = !(this.sorted && this.sorted.field === field && this.sorted.ascending);
        this.sorted = { field, numeric, ascending };
        for (const other of th.parentElement.children) {
            other.removeAttribute('aria-sort');
        }
        th.setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
        this.arrange();
        this.changed();
    }

    // Every row read, those still waiting too, goes in, in the sorted order. Empty cells
    // last either way; equal values by file name.
    arrange() {
        const { field, numeric, ascending } = this.sorted;
        const key = (entry) => entry.run.row[field];
        const byValue = numeric ? (a, b) => numberOf(a.run.row, field) - numberOf(b.run.row, field)
            : (a, b) => key(a).localeCompare(key(b));
        const compare = (a, b) => (key(a) === '') - (key(b) === '')
            || (key(a) === '' ? 0 : ascending ? byValue(a, b) : byValue(b, a))
            || a.run.row.file.localeCompare(b.run.row.file);
        const order = [...this.entries].sort(compare);
        this.waiting.length = 0;
        this.table.tBodies[0].append(...order.map((entry) => this.rowFor(entry)));
    }

    filter(shown) {
        this.shown = shown;
        for (const { run, tr } of this.entries) {
            if (tr) { // a row made later is shown or hidden as it is made
                tr.hidden = !shown(run.row);
            }
        }
        this.changed();
    }

    // The runs of the rows shown, in the table's order.
    shownRuns() {
        const inTable = [...this.table.tBodies[0].rows].filter((tr) => !tr.hidden).map((tr) => this.runOfRow.get(tr));
        return inTable.concat(this.waiting.map(({ run }) => run).filter((run) => this.shown(run.row)));
    }
}
