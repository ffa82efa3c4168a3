// The timeline and the search: the pictures counted by period, a period chosen, and the
// files found by what was typed.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
    camera,
    choose,
    closeView,
    csvHeader,
    engine,
    folder,
    openPage,
    picturesOnDays,
    scratch,
    tableFiles,
    test,
} from './support.mjs';

// Folders of pictures taken over some days, some months and some years, for the timeline:
// each file by its Date2, then Date1 and Date3 where they differ from it.
const spans = {
    days: {
        'a.jpg': ['1999:08:14 16:05:31'],
        'b.jpg': ['1999:08:14 18:00:00'],
        'c.jpg': ['1999:08:15 09:00:00'],
        'd.jpg': ['1999:08:20 12:00:00', '1999:08:20 12:00:00', '2000:01:01 00:00:00'],
    },
    months: {
        'dec.jpg': ['1998:12:24 10:00:00'],
        'mar1.jpg': ['1999:03:10 12:00:00'],
        'mar2.jpg': ['1999:03:10 13:00:00', '1999:03:10 13:00:00', '2000:01:01 00:00:00'],
        'mar3.jpg': ['1999:03:31 23:59:59'],
        'next.jpg': ['2000:03:01 08:00:00', '1999:03:02 08:00:00'],
    },
    years: {
        '1995.jpg': ['1995:06:01 10:00:00'],
        '1996.jpg': ['1996:01:01 00:00:00'],
        '2005a.jpg': ['2005:12:31 23:00:00'],
        '2005b.jpg': ['2005:01:01 00:00:00'],
        'zero.jpg': ['0000:00:00 00:00:00'],
        'year0.jpg': ['0000:08:14 16:05:31'],
        'month13.jpg': ['1999:13:01 00:00:00'],
        'text.jpg': ['SOMETIME'],
        'feb30.jpg': ['1999:02:30 00:00:00'],
    },
};

function spanFolder(span) {
    const made = join(scratch(), `span-${span}`);
    mkdirSync(made, { recursive: true });
    for (const [name, [date2, date1 = date2, date3 = date2]] of Object.entries(spans[span])) {
        writeFileSync(join(made, name), camera({ texts: { date1, date2, date3 } }));
    }
    return Object.keys(spans[span]).map((name) => join(made, name));
}

// The timeline as the page shows it, once it has drawn what was read: its summary, each
// bar's name, the gaps between bars, the words for files without a date, and the choice.
const timelineOf = (page) =>
    page.evaluate(() =>
        new Promise((drawn) => {
            requestAnimationFrame(() => requestAnimationFrame(drawn));
        }).then(() => {
            const timeline = document.getElementById('timeline');
            const choice = /** @type {HTMLElement} */ (timeline.querySelector('.timeline-choice'));
            return {
                summary: timeline.querySelector('.timeline-summary').textContent,
                bars: [...timeline.querySelectorAll('.timeline-bars button')].map((bar) =>
                    bar.getAttribute('aria-label'),
                ),
                gaps: timeline.querySelectorAll('.timeline-gap').length,
                undated: timeline.querySelector('.timeline-undated').textContent,
                choice: choice.hidden ? null : choice.textContent,
                shown: document.getElementById('shown-count').textContent,
            };
        }),
    );

test('the timeline counts the pictures of each day, month or year, as their span asks', async () => {
    const page = await openPage();
    await page.chooseFiles(spanFolder('days'));
    await page.waitForStatus(/ read;/);
    assert.deepEqual(await timelineOf(page), {
        summary: '4 pictures from 14 August 1999 to 20 August 1999',
        bars: [
            '14 August 1999: 2 pictures',
            '15 August 1999: 1 picture',
            '20 August 1999: 1 picture, 1 whose dates disagree',
        ],
        gaps: 1,
        undated: '',
        choice: null,
        shown: '4 of 4 files',
    });
    await page.close();

    const months = await openPage();
    await months.chooseFiles(spanFolder('months'));
    await months.waitForStatus(/ read;/);
    assert.deepEqual(await timelineOf(months), {
        summary: '5 pictures from 24 December 1998 to 1 March 2000',
        bars: [
            'December 1998: 1 picture',
            'March 1999: 3 pictures, 1 whose dates disagree',
            'March 2000: 1 picture, 1 whose dates disagree',
        ],
        gaps: 2,
        undated: '',
        choice: null,
        shown: '5 of 5 files',
    });
    // By Date1, the last picture was taken in March 1999 too: a span of weeks.
    await months.evaluate(() => {
        const by = /** @type {HTMLSelectElement} */ (document.getElementById('timeline-date'));
        by.value = 'date1';
        by.dispatchEvent(new Event('change'));
    });
    assert.deepEqual((await timelineOf(months)).bars, [
        'Week of 21 December 1998: 1 picture',
        'Week of 1 March 1999: 1 picture, 1 whose dates disagree',
        'Week of 8 March 1999: 2 pictures, 1 whose dates disagree',
        'Week of 29 March 1999: 1 picture',
    ]);
    await months.close();

    // Dates that are no dates are counted apart, in words; none is a bar.
    const years = await openPage();
    await years.chooseFiles([...spanFolder('years'), join(folder, 'pictures', 'empty.jpg')]);
    await years.waitForStatus(/ read;/);
    assert.deepEqual(await timelineOf(years), {
        summary: '4 pictures from 1 June 1995 to 31 December 2005',
        bars: ['1995: 1 picture', '1996: 1 picture', '2005: 2 pictures'],
        gaps: 1,
        undated: '6 files without a date',
        choice: null,
        shown: '10 of 10 files',
    });
    await years.close();
});

test('a period chosen by click or keyboard shows only its pictures, in the view and the CSV too', async () => {
    const page = await openPage();
    await page.chooseFiles(spanFolder('months'));
    await page.waitForStatus(/ read;/);
    const march = 'March 1999: 3 pictures, 1 whose dates disagree';
    await page.click(march);
    assert.deepEqual(await page.shownFiles(), ['mar1.jpg', 'mar2.jpg', 'mar3.jpg']);
    const chosen = await timelineOf(page);
    assert.deepEqual([chosen.choice, chosen.shown], ['Taken in March 1999 ×', '3 of 5 files']);
    // With the Show filter: both hold.
    await page.show('Dates disagree');
    assert.deepEqual(await page.shownFiles(), ['mar2.jpg']);
    await page.show('All files');
    // The view steps through the period's pictures only.
    await page.press('mar3.jpg');
    await page.key('ArrowRight');
    await page.key('ArrowLeft');
    await page.key('ArrowLeft');
    await page.key('ArrowLeft');
    assert.equal(await page.evaluate(() => document.querySelector('.view-title').textContent), 'mar1.jpg');
    await closeView(page);
    if (!engine.cannot.download) {
        assert.deepEqual(
            (await page.saved('Download the table as CSV')).split('\r\n').map((line) => line.split(',')[0]),
            [csvHeader.split(',')[0], 'mar1.jpg', 'mar2.jpg', 'mar3.jpg', ''],
        );
    }
    // One click on the choice shows every picture again.
    await page.click('Taken in March 1999');
    assert.equal((await timelineOf(page)).choice, null);
    assert.equal((await page.shownFiles()).length, 5);
    // From the keyboard: Enter on a bar, the arrow keys to the next, Enter, then Escape.
    await page.press('December 1998: 1 picture');
    assert.deepEqual(await page.shownFiles(), ['dec.jpg']);
    await page.key('ArrowRight');
    await page.key('Enter');
    assert.deepEqual(await page.shownFiles(), ['mar1.jpg', 'mar2.jpg', 'mar3.jpg']);
    assert.equal((await timelineOf(page)).choice, 'Taken in March 1999 ×');
    await page.key('End');
    await page.key('Enter');
    assert.deepEqual(await page.shownFiles(), ['next.jpg']);
    await page.key('Escape');
    assert.deepEqual([(await timelineOf(page)).choice, (await page.shownFiles()).length], [null, 5]);
    assert.deepEqual(await pressedBars(page), [], 'no bar is pressed once Escape has cleared the period');
    // A period of one date is no period of another: counted by Date1, every picture shows.
    await page.press('March 1999: 3 pictures, 1 whose dates disagree');
    assert.deepEqual(await pressedBars(page), ['March 1999: 3 pictures, 1 whose dates disagree']);
    await page.evaluate(() => {
        const by = /** @type {HTMLSelectElement} */ (document.getElementById('timeline-date'));
        by.value = 'date1';
        by.dispatchEvent(new Event('change'));
    });
    assert.deepEqual([(await timelineOf(page)).choice, (await page.shownFiles()).length], [null, 5]);
    assert.deepEqual(await pressedBars(page), []);
    await page.close();
});

// The names of the bars shown pressed, as a screen reader tells them.
const pressedBars = (page) =>
    page.evaluate(() =>
        [...document.querySelectorAll('.timeline-bars button[aria-pressed="true"]')].map((bar) =>
            bar.getAttribute('aria-label'),
        ),
    );

// The timeline as drawn, left to right: each bar's label, and a gap mark as '⋯'.
const drawnBars = (page) =>
    page.evaluate(() =>
        new Promise((drawn) => {
            requestAnimationFrame(() => requestAnimationFrame(drawn));
        }).then(() =>
            [...document.querySelectorAll('.timeline-bars > *')].map((each) =>
                each.classList.contains('timeline-gap') ? '⋯' : each.querySelector('.timeline-label')?.textContent,
            ),
        ),
    );

test('the timeline draws 60 periods at most, and marks a gap only where periods have no picture', async () => {
    const counting = Array.from({ length: 61 }, (_, day) => day);
    for (const [days, unit, bars] of /** @type {[number, RegExp, number][]} */ ([
        [60, /^\d+ \w+ 1999: 1 picture$/, 60], // 1 January to 1 March: 60 days
        [61, /^Week of \d+ \w+ (1998|1999): \d pictures?$/, 10], // to 2 March: 61 days, in 10 weeks
    ])) {
        const page = await openPage();
        await page.chooseFiles(picturesOnDays(`days-${days}`, '1999-01-01', counting.slice(0, days)));
        await page.waitForStatus(/ read;/);
        const { bars: named, gaps } = await timelineOf(page);
        assert.equal(named.length, bars, `${days} days`);
        assert.ok(named.length <= 60, `${days} days: ${named.length} bars`);
        assert.ok(
            named.every((name) => unit.test(name)),
            `${days} days: ${named[0]}`,
        );
        assert.equal(gaps, 0, `${days} days: no gap`);
        await page.close();
    }
    // Two days, two without a picture, three days, then one more after a gap.
    const page = await openPage();
    await page.chooseFiles(picturesOnDays('gaps', '1999-08-01', [0, 1, 4, 5, 6, 9]));
    await page.waitForStatus(/ read;/);
    assert.deepEqual(await drawnBars(page), ['1 Aug', '2 Aug', '⋯', '5 Aug', '6 Aug', '7 Aug', '⋯', '10 Aug']);
    await page.close();
});

test('the timeline reads as a group of named bars, and axe finds nothing with a period chosen', async () => {
    const page = await openPage({ width: 390, height: 844 });
    await page.chooseFiles(spanFolder('months'));
    await page.waitForStatus(/ read;/);
    await page.press('Timeline'); // folded on a phone
    await page.press('March 2000: 1 picture, 1 whose dates disagree');
    assert.deepEqual(
        await page.evaluate(() => {
            const group = document.querySelector('.timeline-bars');
            const named = (ids) =>
                ids
                    .split(' ')
                    .map((id) => document.getElementById(id).textContent)
                    .join(' ');
            return [
                group.getAttribute('role'),
                named(group.getAttribute('aria-labelledby')),
                named(group.getAttribute('aria-describedby')),
                document.documentElement.scrollWidth <= window.innerWidth,
            ];
        }),
        ['group', 'When the pictures were taken', '5 pictures from 24 December 1998 to 1 March 2000', true],
    );
    assert.deepEqual(
        (await page.axe()).map((v) => `${v.id}: ${v.help}`),
        [],
    );
    await page.close();
});

test('the search shows the files whose name, keyword, dates, outcome or messages hold what was typed', async () => {
    const page = await openPage();
    await choose(page, tableFiles);
    const shown = async () => [
        await page.shownFiles(),
        await page.evaluate(() => document.getElementById('shown-count').textContent),
    ];
    const all = [
        'bad_codes.jpg',
        'cut_in_size.jpg',
        'dates_disagree.jpg',
        'formula.jpg',
        'other_maker.jpg',
        'quoted.jpg',
        'sample.jpg',
    ];
    await page.press('File');
    for (const [typed, files] of /** @type {[string, string[]][]} */ ([
        ['garden', ['dates_disagree.jpg']], // a keyword, whatever its case
        ['FORMULA', ['formula.jpg']], // a name
        ['2000:01:01', ['dates_disagree.jpg']], // a date
        ["not the camera's", ['other_maker.jpg']], // an outcome
        ['aperature', ['bad_codes.jpg']], // a message
        ['error', ['bad_codes.jpg', 'cut_in_size.jpg', 'other_maker.jpg']],
        ['nothing like it', []],
    ])) {
        await page.type('Search', typed);
        assert.deepEqual(await shown(), [files, `${files.length} of 7 files`], typed);
    }
    // With the Show filter, both hold; the view steps through what both show.
    await page.type('Search', 'jpg');
    await page.show('Dates disagree');
    assert.deepEqual(await shown(), [['dates_disagree.jpg'], '1 of 7 files']);
    await page.show('All files');
    await page.type('Search', 'BEACH');
    await page.press('bad_codes.jpg');
    await page.key('ArrowRight');
    assert.equal(await page.evaluate(() => document.querySelector('.view-title').textContent), 'cut_in_size.jpg');
    await page.key('ArrowRight');
    assert.equal(await page.evaluate(() => document.querySelector('.view-title').textContent), 'sample.jpg');
    await page.key('ArrowRight'); // the last shown: it stays
    assert.equal(await page.evaluate(() => document.querySelector('.view-title').textContent), 'sample.jpg');
    await closeView(page);
    if (!engine.cannot.download) {
        assert.deepEqual(
            (await page.saved('Download the table as CSV')).split('\r\n').map((line) => line.split(',')[0]),
            ['file', 'bad_codes.jpg', 'cut_in_size.jpg', 'sample.jpg', ''],
        );
    }
    // Escape in the box empties it.
    await page.type('Search', 'garden');
    await page.key('Escape');
    assert.deepEqual(await shown(), [all, '7 of 7 files']);
    assert.equal(
        await page.evaluate(() => /** @type {HTMLInputElement} */ (document.getElementById('search')).value),
        '',
    );
    await page.close();
});
