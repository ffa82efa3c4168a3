// The timeline: how many pictures were taken in each period of one of the camera's three
// dates, those whose dates disagree counted apart, and a period chosen to show only its
// pictures in the table. It is computed from the rows' values, never from the table's
// elements, and it has a bar for each period with pictures only: a year with none between
// two busy ones is a gap, not 365 empty days.
import { make } from './table.js';

/** @typedef {import('./report.js').Row} Row */
/** @typedef {import('./report.js').DateField} DateField */
/**
 * A date as its day (days since 1 January 1970), month (months since the year 0) and year.
 * @typedef {{ day: number, month: number, year: number }} DayMonthYear
 */
/**
 * A kind of period: its name, the number of a date's period, and a period's name by its
 * number, in full and in short.
 * @typedef {Object} Unit
 * @property {string} name
 * @property {(date: DayMonthYear) => number} of
 * @property {(key: number) => string} label
 * @property {(key: number) => string} short
 */
/**
 * A bar: its period's number and names, its pictures, and those whose dates disagree.
 * @typedef {{ key: number, label: string, short: string, count: number, disagree: number }} Bar
 */
/**
 * The period chosen: the date counted by, the unit, the period's number and its name.
 * @typedef {{ field: DateField, unit: string, key: number, label: string }} Period
 */

const monthNames = [
    'January',
    'February',
    'March',
    'April',
    'May',
    'June',
    'July',
    'August',
    'September',
    'October',
    'November',
    'December',
];
const dayLength = 86400000;

// A date as the camera prints it, "1999:08:14 16:05:31", as its day (days since
// 1 January 1970), month (months since the year 0) and year. Null for no date: an empty
// value, text, or a date that is none ("0000:00:00 00:00:00", a month 13, 30 February).
/**
 * @param {string} text
 * @returns {DayMonthYear | null}
 */
function dateOf(text) {
    const parts = /^(\d{4}):(\d{2}):(\d{2}) (\d{2}):(\d{2}):(\d{2})$/.exec(text);
    if (!parts) {
        return null;
    }
    const [year, month, day, hour, minute, second] = parts.slice(1).map(Number);
    if (year < 1 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) {
        return null;
    }
    const date = new Date(0);
    date.setUTCFullYear(year, month - 1, day); // years below 100 too, which Date.UTC moves to the 1900s
    if (date.getUTCDate() !== day) {
        return null;
    }
    return { day: Math.round(date.getTime() / dayLength), month: year * 12 + month - 1, year };
}

// A row's date, worked out once for each row and date and kept with the row: the
// timeline is drawn again from every row read as more rows come.
/**
 * @param {Row} row
 * @param {DateField} field
 * @returns {DayMonthYear | null}
 */
function dateOfRow(row, field) {
    row.dates ??= {};
    return (row.dates[field] ??= dateOf(row[field]));
}

/** @type {(day: number) => Date} */
const dateOfDay = (day) => new Date(day * dayLength);
/** @type {(day: number) => string} */
const dayMonthYear = (day) => {
    const date = dateOfDay(day);
    return `${date.getUTCDate()} ${monthNames[date.getUTCMonth()]} ${date.getUTCFullYear()}`;
};
/** @type {(day: number) => string} */
const dayMonth = (day) => `${dateOfDay(day).getUTCDate()} ${monthNames[dateOfDay(day).getUTCMonth()].slice(0, 3)}`;

// The periods, finest first: each numbers a date's period (consecutive periods by
// consecutive numbers) and names a period by its number, in full and in short.
/** @type {Unit[]} */
const units = [
    { name: 'day', of: ({ day }) => day, label: dayMonthYear, short: dayMonth },
    // Weeks begin on a Monday: 1 January 1970 was a Thursday.
    {
        name: 'week',
        of: ({ day }) => Math.floor((day + 3) / 7),
        label: (key) => `Week of ${dayMonthYear(key * 7 - 3)}`,
        short: (key) => dayMonth(key * 7 - 3),
    },
    {
        name: 'month',
        of: ({ month }) => month,
        label: (key) => `${monthNames[key % 12]} ${Math.floor(key / 12)}`,
        short: (key) => `${monthNames[key % 12].slice(0, 3)} ${Math.floor(key / 12)}`,
    },
    { name: 'year', of: ({ year }) => year, label: String, short: String },
];
// The finest period whose span has at most this many periods, with or without pictures.
const periodsAtMost = 60;

/** @type {(count: number) => string} */
const pictures = (count) => (count === 1 ? '1 picture' : `${count} pictures`);

// The bars of the rows by the date in `field`: [{key, label, short, count, disagree}] in
// time order, the period's unit, and how many rows have no date there.
/**
 * @param {Row[]} rows
 * @param {DateField} field
 * @returns {{ bars: Bar[], unit: Unit | null, undated: number, first?: DayMonthYear, last?: DayMonthYear }}
 */
function periodsOf(rows, field) {
    /** @type {DayMonthYear | null} */
    let first = null;
    /** @type {DayMonthYear | null} */
    let last = null;
    let undated = 0;
    for (const row of rows) {
        const date = dateOfRow(row, field);
        if (date === null) {
            undated++;
        } else {
            first = first && first.day <= date.day ? first : date;
            last = last && last.day >= date.day ? last : date;
        }
    }
    if (first === null || last === null) {
        return { bars: [], unit: null, undated };
    }
    const [from, to] = [first, last];
    // Counted in an array by period from the first; years too many for one, in a map.
    const unit = units.find(({ of }) => of(to) - of(from) < periodsAtMost) ?? units[units.length - 1];
    const start = unit.of(from);
    /** @typedef {{ key: number, count: number, disagree: number }} Counted */
    /** @type {Counted[] | Map<number, Counted>} */
    const counts = unit.of(to) - start < periodsAtMost ? [] : new Map();
    for (const row of rows) {
        const date = dateOfRow(row, field);
        if (date !== null) {
            const key = unit.of(date);
            const bar = counts instanceof Map ? counts.get(key) : counts[key - start];
            if (bar) {
                bar.count++;
                bar.disagree += row.dates_agree === 'no' ? 1 : 0;
            } else {
                const made = { key, count: 1, disagree: row.dates_agree === 'no' ? 1 : 0 };
                if (counts instanceof Map) {
                    counts.set(key, made);
                } else {
                    counts[key - start] = made;
                }
            }
        }
    }
    const bars = [...counts.values()]
        .filter(Boolean)
        .sort((a, b) => a.key - b.key)
        .map((bar) => ({ ...bar, label: unit.label(bar.key), short: unit.short(bar.key) }));
    return { bars, unit, undated, first: from, last: to };
}

// A bar's name: its period and its counts.
/** @param {Bar} bar */
function barName({ label, count, disagree }) {
    return `${label}: ${pictures(count)}${disagree > 0 ? `, ${disagree} whose dates disagree` : ''}`;
}

export class Timeline {
    // `chosen(test)` is told the rows to show: a test of a row, or null for every row.
    /**
     * @param {HTMLElement} section
     * @param {(test: ((row: Row) => boolean) | null) => void} chosen
     */
    constructor(section, chosen) {
        this.section = section;
        this.chosen = chosen;
        this.bars = /** @type {HTMLElement} */ (section.querySelector('.timeline-bars'));
        this.summary = /** @type {HTMLElement} */ (section.querySelector('.timeline-summary'));
        this.undated = /** @type {HTMLElement} */ (section.querySelector('.timeline-undated'));
        this.choice = /** @type {HTMLButtonElement} */ (section.querySelector('.timeline-choice'));
        this.dateField = /** @type {HTMLSelectElement} */ (section.querySelector('select'));
        /** @type {Row[]} */
        this.rows = [];
        /** @type {Period | null} */
        this.period = null; // the period chosen
        /** @type {number | null} */
        this.focusedKey = null; // the bar that takes the focus in the timeline
        this.dateField.addEventListener('change', () => {
            this.choose(null);
            this.draw();
        });
        this.choice.addEventListener('click', () => this.clear());
        this.bars.addEventListener('keydown', (event) => this.move(event));
        section.addEventListener('keydown', (event) => {
            if (event.key === 'Escape' && this.period) {
                event.preventDefault();
                this.clear();
            }
        });
    }

    // Draws the timeline of the rows, the same array as they grow.
    /** @param {Row[]} rows */
    show(rows) {
        this.rows = rows;
        this.section.hidden = false;
        this.draw();
    }

    // The date counted by.
    field() {
        return /** @type {DateField} */ (this.dateField.value);
    }

    draw() {
        const field = this.field();
        const { bars, unit, undated, first, last } = periodsOf(this.rows, field);
        const dated = bars.reduce((sum, bar) => sum + bar.count, 0);
        // The span in words, from the first day to the last, whatever the period drawn.
        this.summary.textContent =
            !first || !last
                ? 'No file has a date.'
                : first.day === last.day
                  ? `${pictures(dated)} on ${dayMonthYear(first.day)}`
                  : `${pictures(dated)} from ${dayMonthYear(first.day)} to ${dayMonthYear(last.day)}`;
        this.undated.textContent =
            undated === 0 ? '' : `${undated === 1 ? '1 file' : `${undated} files`} without a date`;
        const hadFocus = this.bars.contains(document.activeElement);
        if (!bars.some((bar) => bar.key === this.focusedKey)) {
            this.focusedKey = bars[0]?.key ?? null;
        }
        const most = Math.max(1, ...bars.map((bar) => bar.count));
        /** @type {HTMLElement[]} */
        const made = [];
        bars.forEach((bar, i) => {
            if (i > 0 && bar.key !== bars[i - 1].key + 1) {
                const gap = make('span', '⋯', 'timeline-gap'); // periods without a picture
                gap.setAttribute('aria-hidden', 'true');
                made.push(gap);
            }
            made.push(this.barOf(bar, /** @type {Unit} */ (unit), most));
        });
        this.bars.replaceChildren(...made);
        if (hadFocus) {
            this.focusBar();
        }
    }

    // The bar that takes the focus in the timeline, focused.
    focusBar() {
        /** @type {HTMLElement | null} */ (this.bars.querySelector('[tabindex="0"]'))?.focus();
    }

    /**
     * @param {Bar} bar
     * @param {Unit} unit
     * @param {number} most
     */
    barOf(bar, unit, most) {
        const button = make('button', undefined, 'timeline-bar');
        button.type = 'button';
        button.setAttribute('aria-label', barName(bar));
        const chosen =
            this.period &&
            this.period.unit === unit.name &&
            this.period.key === bar.key &&
            this.period.field === this.field();
        button.setAttribute('aria-pressed', String(Boolean(chosen)));
        button.tabIndex = bar.key === this.focusedKey ? 0 : -1;
        button.dataset.key = String(bar.key);
        const column = make('span', undefined, 'timeline-column');
        const agree = make('span', undefined, 'timeline-agree');
        const disagree = make('span', undefined, 'timeline-disagree');
        // Heights through the CSS object model, which the page's policy allows.
        agree.style.height = `${((bar.count - bar.disagree) / most) * 100}%`;
        disagree.style.height = `${(bar.disagree / most) * 100}%`;
        column.append(agree, disagree);
        button.append(column, make('span', bar.short, 'timeline-label'));
        button.addEventListener('click', () => {
            this.focusedKey = bar.key;
            this.choose({ field: this.field(), unit: unit.name, key: bar.key, label: bar.label });
            this.draw();
        });
        return button;
    }

    // The arrow keys, Home and End move between the bars; Enter chooses one.
    /** @param {KeyboardEvent} event */
    move(event) {
        const buttons = [...this.bars.querySelectorAll('button')];
        const at = buttons.indexOf(/** @type {HTMLButtonElement} */ (document.activeElement));
        /** @type {Record<string, number>} */
        const steps = { ArrowLeft: at - 1, ArrowRight: at + 1, Home: 0, End: buttons.length - 1 };
        const to = steps[event.key];
        if (at < 0 || to === undefined || !buttons[to]) {
            return;
        }
        event.preventDefault();
        buttons[at].tabIndex = -1;
        buttons[to].tabIndex = 0;
        buttons[to].focus();
        // Brought into the strip's view: Chromium leaves a bar focused so beyond the strip's
        // edge once a period has been chosen and cleared.
        buttons[to].scrollIntoView({ block: 'nearest', inline: 'nearest' });
        this.focusedKey = Number(buttons[to].dataset.key);
    }

    // Shows the period's pictures only, or, given null, every picture.
    /** @param {Period | null} period */
    choose(period) {
        this.period = period;
        this.choice.hidden = !period;
        if (period) {
            const unit = /** @type {Unit} */ (units.find(({ name }) => name === period.unit));
            /** @type {HTMLElement} */ (this.choice.querySelector('.timeline-choice-text')).textContent =
                `Taken in ${period.label}`;
            this.chosen((row) => {
                const date = dateOfRow(row, period.field);
                return date !== null && unit.of(date) === period.key;
            });
        } else {
            this.chosen(null);
        }
    }

    clear() {
        const focused = this.choice.contains(document.activeElement);
        this.choose(null);
        this.draw();
        if (focused) {
            this.focusBar();
        }
    }
}
