// The table of every file: a small picture and the file's name, then each value as the
// report prints it. It sorts by any column and filters; its rows in their order and
// filter are also what the view steps through and what the CSV holds.
//
// Every row is data; only the rows in or near the table's scrolled box are elements.
// The box scrolls over the height of all the rows shown: the body is padded above and
// below the rows made, by the heights of the rows it stands for. A row's height is
// measured once it is made; until then it is taken to be that of the rows measured.

// The value columns: heading, the row's field, whether it sorts as a number, and how the
// cell (and the view) shows the value. The size shows as the report prints it and sorts by
// width, then height; the shutter speed, N in the report, shows as the time it is, 1/N s.
/** @typedef {import('./report.js').Row} Row */
/** @typedef {import('./report.js').TextField} TextField */
/** @typedef {import('./report.js').PictureRun} PictureRun */
/** @typedef {[title: string, field: TextField, numeric?: boolean, shown?: (value: string) => string]} Column */
/** @type {Column[]} */
export const valueColumns = [
    ['Keyword', 'keyword'],
    ['ISO', 'iso', true],
    ['Size', 'size', true],
    ['Quality', 'quality'],
    ['Shutter speed', 'shutter_speed', true, (value) => (value === '' ? '' : `1/${value} s`)],
    ['Aperture', 'aperture', true],
    ['Date1', 'date1'],
    ['Date2', 'date2'],
    ['Date3', 'date3'],
    ['Dates agree', 'dates_agree'],
    ['Outcome', 'outcome'],
];
/** @type {(row: Row) => string} */
const sizeOf = (row) => (row.height === '' ? row.width : `${row.width} x ${row.height}`);
/** @type {(row: Row, field: TextField) => number} */
const numberOf = (row, field) =>
    field === 'size' ? Number(row.width) * 65536 + Number(row.height) : Number(row[field]);
// Text compared as the reader's language orders it; a collator is many times faster than
// localeCompare over thousands of rows.
const collator = new Intl.Collator();

/**
 * An element, with its text and class if given.
 * @template {keyof HTMLElementTagNameMap} Tag
 * @param {Tag} tag
 * @param {string} [text]
 * @param {string} [className]
 * @returns {HTMLElementTagNameMap[Tag]}
 */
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
// end. Only the few values with such spaces are laid out space for space.
const collapsible = /[\t\n\f\r]|^ | $| {2}/;
/** @type {<Tag extends 'td' | 'button'>(tag: Tag, text: string) => HTMLElementTagNameMap[Tag]} */
const cellOf = (tag, text) => make(tag, text, collapsible.test(text) ? 'exact' : undefined);

// The table's parts are laid out as grids (page.css), so each is given its role: browsers
// drop the roles of table parts shown otherwise.
/** @type {<Made extends HTMLElement>(element: Made, role: string) => Made} */
const withRole = (element, role) => {
    element.setAttribute('role', role);
    return element;
};

// How far above and below the box rows are made, in pixels: a step of the keyboard or the
// wheel finds its rows made, and Tab its next name.
const rowsAhead = 600;
// A file larger than this is no picture of the camera's (its largest are some 1.5 MB):
// the browser would read the whole of it to decode it, so it is not tried.
const largestPicture = 64 * 2 ** 20;
// The size of a row's picture, in CSS pixels.
const thumbnailWidth = 48;
const thumbnailHeight = 36;
// Pictures decoded at once, at most: rows passed by on a fast scroll are gone before
// theirs is begun.
const decodesAtOnce = 6;
// How long rows added below those made may wait to be counted, in ms.
const addedRowsWait = 500;

// The picture in the file, decoded by the browser no larger than width by height, its
// proportions kept: a bitmap as wide as the box, or, if that is too tall, as high.
/**
 * @param {Blob} file
 * @param {number} width
 * @param {number} height
 */
async function smallPicture(file, width, height) {
    const wide = await createImageBitmap(file, { resizeWidth: width, resizeQuality: 'high' });
    if (wide.height <= height) {
        return wide;
    }
    wide.close();
    return createImageBitmap(file, { resizeHeight: height, resizeQuality: 'high' });
}

/** @typedef {[run: PictureRun, tr: HTMLTableRowElement]} MadeRow */

export class PictureTable {
    /**
     * @param {HTMLTableElement} table
     * @param {(run: PictureRun, opener: HTMLElement) => void} openView
     */
    constructor(table, openView) {
        this.table = table;
        this.body = table.tBodies[0];
        this.box = /** @type {HTMLElement} */ (table.closest('.scroll'));
        /** @type {PictureRun[]} */
        this.runs = []; // every run, in the order read
        /** @type {PictureRun[]} */
        this.order = []; // the runs shown, in the table's order
        /** @type {PictureRun[]} */
        this.comingIn = []; // runs added since the order was last brought up to date
        /** @type {Map<PictureRun, HTMLTableRowElement>} */
        this.made = new Map(); // run -> its row's element, for the rows made
        this.madeUntil = 0; // the index in the order after the last row made
        /** @type {WeakMap<HTMLTableRowElement, PictureRun>} */
        this.runOfRow = new WeakMap(); // and back
        /** @type {Map<PictureRun, number>} */
        this.heights = new Map(); // run -> its row's height, once measured
        this.rowHeight = 56; // the height taken for a row not measured yet: a guess, at first
        /** @type {Float64Array | null} */
        this.tops = null; // where each row of the order begins, and after them the end
        this.measureAll = false; // whether the rows made are to be measured again
        /** @type {{ field: TextField, numeric: boolean, ascending: boolean } | null} */
        this.sorted = null;
        /** @type {(row: Row) => boolean} */
        this.shown = () => true;
        this.decoding = 0;
        /** @type {MadeRow[]} */
        this.toDecode = []; // rows whose pictures wait to be decoded
        /** @type {ReturnType<typeof setTimeout> | undefined} */
        this.waiting = undefined; // the wait for rows added below those made
        this.updating = false; // whether a frame will bring the rows up to date
        this.buildHeadings();
        // One listener for every row: a row's name or picture opens the view.
        this.body.addEventListener('click', (event) => {
            const target = /** @type {Element} */ (event.target);
            const tr = target.closest('tr');
            const run = tr && this.runOfRow.get(tr);
            if (tr && run && target.closest('th button, .thumbnail')) {
                openView(run, /** @type {HTMLElement} */ (tr.cells[1].firstChild));
            }
        });
        // A name that takes the focus is brought into the box, and the rows around it made
        // at once: the next Tab finds the next name made, however fast the keys come.
        this.body.addEventListener('focusin', (event) => {
            const target = /** @type {Element} */ (event.target);
            const tr = target.closest('tr');
            if (tr && target.closest('th button')) {
                tr.scrollIntoView({ block: 'nearest' });
                this.makeRowsInView();
            }
        });
        this.box.addEventListener('scroll', () => this.update(), { passive: true });
        // A new width (or zoom) wraps values anew: every row is measured again as it is made.
        window.addEventListener('resize', () => {
            this.heights.clear();
            this.measureAll = true;
            this.update();
        });
    }

    buildHeadings() {
        const headings = this.headings().rows[0];
        headings.setAttribute('aria-rowindex', '1');
        /** @type {(title: string, field?: TextField, numeric?: boolean) => void} */
        const heading = (title, field, numeric) => {
            const th = withRole(make('th'), 'columnheader');
            th.scope = 'col';
            if (field) {
                const button = make('button', title);
                button.type = 'button';
                button.addEventListener('click', () => this.sortBy(th, field, Boolean(numeric)));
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

    // The table's head, which its markup holds.
    headings() {
        return /** @type {HTMLTableSectionElement} */ (this.table.tHead);
    }

    // Adds the runs' rows; the table is busy until `finish`.
    /** @param {PictureRun[]} runs */
    add(runs) {
        for (const run of runs) {
            run.row.size = sizeOf(run.row); // the table's and the view's, not the CSV's
        }
        this.runs.push(...runs);
        this.comingIn.push(...runs);
        this.table.setAttribute('aria-busy', 'true');
        // The first rows are made at once. Later ones join them at the next frame if the
        // rows made reach the table's end, so that they may show; else the rows in view
        // stay as they are, and only the body's padding and the row count wait, for half
        // a second at most: brought up to date once a frame, they cost Firefox a sixth of
        // the time to read a folder of 10,000.
        if (this.made.size === 0) {
            this.makeRowsInView();
        } else if (this.madeUntil >= this.order.length) {
            this.update();
        } else {
            this.updateWithin(addedRowsWait);
        }
    }

    // No more rows come: the rows in view are made at once.
    finish() {
        this.table.removeAttribute('aria-busy');
        this.makeRowsInView();
    }

    // The runs of the rows shown, in the table's order.
    shownRuns() {
        this.bringInRuns();
        return this.order;
    }

    /**
     * @param {HTMLTableCellElement} th
     * @param {TextField} field
     * @param {boolean} numeric
     */
    sortBy(th, field, numeric) {
        const ascending = !(this.sorted && this.sorted.field === field && this.sorted.ascending);
        this.sorted = { field, numeric, ascending };
        for (const other of th.parentElement?.children ?? []) {
            other.removeAttribute('aria-sort');
        }
        th.setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
        this.order.sort(this.comparison());
        this.fromTheTop();
    }

    /** @param {(row: Row) => boolean} shown */
    filter(shown) {
        this.shown = shown;
        this.order = this.runs.filter((run) => shown(run.row));
        if (this.sorted) {
            this.order.sort(this.comparison());
        }
        this.comingIn = [];
        this.fromTheTop();
    }

    // The order changed: the table shows it from its first row, at once.
    fromTheTop() {
        this.tops = null;
        this.box.scrollTop = 0;
        this.makeRowsInView();
    }

    // The sorted order: empty cells last either way; equal values by file name.
    /** @returns {(a: PictureRun, b: PictureRun) => number} */
    comparison() {
        const { field, numeric, ascending } = /** @type {NonNullable<PictureTable['sorted']>} */ (this.sorted);
        /** @type {(run: PictureRun) => string} */
        const key = (run) => run.row[field] ?? '';
        /** @type {(a: PictureRun, b: PictureRun) => number} */
        const byValue = numeric
            ? (a, b) => numberOf(a.row, field) - numberOf(b.row, field)
            : (a, b) => collator.compare(key(a), key(b));
        return (a, b) =>
            Number(key(a) === '') - Number(key(b) === '') ||
            (key(a) === '' ? 0 : ascending ? byValue(a, b) : byValue(b, a)) ||
            collator.compare(a.row.file, b.row.file);
    }

    // The runs added lately join the order: after the others, or, when it is sorted,
    // merged into it, sorted among themselves first.
    bringInRuns() {
        if (this.comingIn.length === 0) {
            return;
        }
        const coming = this.comingIn.filter((run) => this.shown(run.row));
        this.comingIn = [];
        this.tops = null;
        if (!this.sorted) {
            this.order.push(...coming);
            return;
        }
        const compare = this.comparison();
        coming.sort(compare);
        const merged = [];
        let i = 0;
        for (const run of coming) {
            while (i < this.order.length && compare(this.order[i], run) <= 0) {
                merged.push(this.order[i++]);
            }
            merged.push(run);
        }
        this.order = merged.concat(this.order.slice(i));
    }

    /** @param {PictureRun} run */
    heightOf(run) {
        return this.heights.get(run) ?? this.rowHeight;
    }

    // Where each row of the order begins, measured from the body's top, and the end.
    rowTops() {
        if (!this.tops) {
            this.tops = new Float64Array(this.order.length + 1);
            for (let i = 0; i < this.order.length; i++) {
                this.tops[i + 1] = this.tops[i] + this.heightOf(this.order[i]);
            }
        }
        return this.tops;
    }

    // The first row that ends below `y`.
    /** @param {number} y */
    rowEndingBelow(y) {
        const tops = this.rowTops();
        let low = 0;
        let high = this.order.length;
        while (low < high) {
            const middle = (low + high) >> 1;
            if (tops[middle + 1] <= y) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low;
    }

    // The rows brought up to date within `wait` ms, at a frame.
    /** @param {number} wait */
    updateWithin(wait) {
        if (this.waiting === undefined) {
            this.waiting = setTimeout(() => {
                this.waiting = undefined;
                this.update();
            }, wait);
        }
    }

    // The rows are brought up to date once a frame at most, whatever asked.
    update() {
        if (!this.updating) {
            this.updating = true;
            requestAnimationFrame(() => {
                this.updating = false;
                this.makeRowsInView();
            });
        }
    }

    // Makes the rows in or near the box and takes out the others, then measures those
    // made: a row that proves taller or shorter than taken moves the rows below it, and
    // the scroll moves with it, so that the rows in view stay where they are.
    makeRowsInView() {
        this.bringInRuns();
        this.table.setAttribute('aria-rowcount', String(this.order.length + 1));
        const top = this.box.scrollTop - this.headings().offsetHeight;
        const atEnd = this.box.scrollTop > 0 && this.box.scrollTop + this.box.clientHeight >= this.box.scrollHeight - 1;
        const first = this.rowEndingBelow(top - rowsAhead);
        const last = Math.min(this.order.length, this.rowEndingBelow(top + this.box.clientHeight + rowsAhead) + 1);
        const inView = this.rowEndingBelow(top);
        const inViewTop = this.rowTops()[inView];
        const newRows = this.makeRows(first, last);
        const measured = this.measureAll ? [...this.made] : newRows;
        this.measureAll = false;
        if (this.measure(measured)) {
            this.box.scrollTop = atEnd
                ? this.box.scrollHeight
                : this.box.scrollTop + this.rowTops()[inView] - inViewTop;
            this.padAround(first, last);
            this.update(); // the rows in view may be others now
        }
    }

    // The rows from `first` to before `last` made, in order, and the others taken out;
    // answers those made anew.
    /**
     * @param {number} first
     * @param {number} last
     * @returns {MadeRow[]}
     */
    makeRows(first, last) {
        const wanted = new Set(this.order.slice(first, last));
        // A name with the focus, about to go with its row, leaves the focus to the box
        // first: taken out with the focus, Chromium lays the box out at once, before the
        // body is padded again, and cuts its scroll short.
        const focused = /** @type {HTMLTableRowElement | null | undefined} */ (
            document.activeElement?.closest('tbody tr')
        );
        const focusedRun = focused && this.runOfRow.get(focused);
        if (focused && this.body.contains(focused) && !(focusedRun && wanted.has(focusedRun))) {
            this.box.focus({ preventScroll: true });
        }
        for (const [run, tr] of this.made) {
            if (!wanted.has(run)) {
                tr.remove();
                this.made.delete(run);
            }
        }
        /** @type {MadeRow[]} */
        const newRows = [];
        /** @type {ChildNode | null} */
        let next = this.body.firstChild;
        for (let i = first; i < last; i++) {
            const run = this.order[i];
            let tr = this.made.get(run);
            if (!tr) {
                tr = this.rowOf(run);
                this.made.set(run, tr);
                this.runOfRow.set(tr, run);
                newRows.push([run, tr]);
            }
            if (tr === next) {
                next = next.nextSibling;
            } else {
                this.body.insertBefore(tr, next);
            }
            tr.setAttribute('aria-rowindex', String(i + 2));
            tr.classList.toggle('even', i % 2 === 1);
        }
        this.madeUntil = last;
        this.padAround(first, last);
        this.decodeSoon(newRows);
        return newRows;
    }

    // The body's padding stands for the rows not made, above and below.
    /**
     * @param {number} first
     * @param {number} last
     */
    padAround(first, last) {
        const tops = this.rowTops();
        this.body.style.paddingTop = `${tops[first]}px`;
        this.body.style.paddingBottom = `${tops[this.order.length] - tops[last]}px`;
    }

    // The heights of the rows given, [run, tr]; answers whether any differs from the height
    // taken.
    /** @param {MadeRow[]} rows */
    measure(rows) {
        const heights = rows.map(([, tr]) => tr.getBoundingClientRect().height);
        let differs = false;
        if (this.heights.size === 0 && heights.length > 0) {
            this.rowHeight = heights[0]; // the first row measured, for those not yet
            differs = true;
        }
        rows.forEach(([run], i) => {
            if (heights[i] !== this.heightOf(run)) {
                differs = true;
            }
            this.heights.set(run, heights[i]);
        });
        if (differs) {
            this.tops = null;
        }
        return differs;
    }

    /** @param {PictureRun} run */
    rowOf(run) {
        const { row } = run;
        const tr = withRole(make('tr'), 'row');
        const name = withRole(make('th'), 'rowheader');
        name.scope = 'row';
        const button = cellOf('button', row.file);
        button.type = 'button';
        name.append(button);
        // The picture only repeats the file's name, which the row header tells: assistive
        // technology skips it. Its box has a fixed size: the row keeps its height as the
        // picture arrives.
        const thumbnail = make('span', undefined, 'thumbnail');
        thumbnail.setAttribute('aria-hidden', 'true');
        tr.append(withRole(make('td', undefined, 'picture'), 'cell'), name);
        tr.cells[0].append(thumbnail);
        for (const [, field, , shown] of valueColumns) {
            tr.append(withRole(cellOf('td', shown ? shown(row[field] ?? '') : (row[field] ?? '')), 'cell'));
        }
        return tr;
    }

    /** @param {MadeRow[]} newRows */
    decodeSoon(newRows) {
        this.toDecode.push(...newRows);
        this.decodeNext();
    }

    // The next pictures of rows still made, a few at a time.
    decodeNext() {
        while (this.decoding < decodesAtOnce && this.toDecode.length > 0) {
            const [run, tr] = /** @type {MadeRow} */ (this.toDecode.shift());
            if (this.made.get(run) === tr) {
                this.decoding++;
                this.showPicture(run, /** @type {HTMLElement} */ (tr.querySelector('.thumbnail'))).finally(() => {
                    this.decoding--;
                    this.decodeNext();
                });
            }
        }
    }

    // The picture, from the file itself, decoded by the browser at the size it is shown;
    // its bitmap is let go once drawn, and its canvas goes with the row. The page never
    // reads its bytes. A file the browser cannot show gets a plain placeholder.
    /**
     * @param {PictureRun} run
     * @param {HTMLElement} box
     */
    async showPicture(run, box) {
        const placeholder = () => {
            box.replaceChildren(make('span', 'No picture', 'no-picture'));
            box.classList.add('drawn');
        };
        if (!run.file || run.file.size > largestPicture) {
            placeholder();
            return;
        }
        const canvas = make('canvas');
        const scale = window.devicePixelRatio || 1;
        canvas.width = Math.round(thumbnailWidth * scale);
        canvas.height = Math.round(thumbnailHeight * scale);
        box.append(canvas);
        let bitmap;
        try {
            bitmap = await smallPicture(run.file, canvas.width, canvas.height);
        } catch {
            placeholder();
            return;
        }
        // Drawn within the box, centred, as large as it fits.
        /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d')).drawImage(
            bitmap,
            (canvas.width - bitmap.width) / 2,
            (canvas.height - bitmap.height) / 2,
        );
        bitmap.close();
        box.classList.add('drawn');
    }
}
