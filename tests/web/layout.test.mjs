// Sizes and accessibility: the page as an app once files are chosen, the table filling the
// window on a desktop and on a phone; axe in both colour schemes, zoom, and screens from a
// phone's to a desktop's.
import assert from 'node:assert/strict';
import { choose, closeView, engine, hostileName, openPage, picturesOnDays, test, unless } from './support.mjs';

// 300 pictures taken over a year, from 28 December 1998: a bar for each week.
const aYear = () =>
    picturesOnDays(
        'a-year',
        '1998-12-28',
        Array.from({ length: 300 }, (_, i) => Math.floor((i * 364) / 299)),
    );

// The page as laid out, once the timeline is drawn from every picture (a frame after the
// status sums the folder up; drawn earlier while the folder was read) and two frames after the last change: the rows whole in the window,
// how far the document scrolls each way, where the table's box ends, and whether the
// search box and the timeline's strip show whole.
const layoutOf = (page) =>
    page.evaluate(() =>
        new Promise((drawn) => {
            let frames = 0;
            const look = () =>
                /^(\d+) pictures/.exec(document.getElementById('timeline-summary').textContent)?.[1] ===
                    String(/** @type {HTMLProgressElement} */ (document.getElementById('progress')).max) ||
                frames++ > 100
                    ? requestAnimationFrame(() => requestAnimationFrame(drawn))
                    : requestAnimationFrame(look);
            look();
        }).then(() => {
            const box = /** @type {HTMLElement} */ (document.querySelector('.scroll')).getBoundingClientRect();
            const headings = /** @type {HTMLElement} */ (document.querySelector('thead')).getBoundingClientRect();
            const whole = (element) => {
                const shown = element?.getBoundingClientRect();
                return Boolean(
                    shown &&
                    shown.height > 0 &&
                    shown.top >= 0 &&
                    shown.left >= 0 &&
                    shown.bottom <= window.innerHeight + 1 &&
                    shown.right <= window.innerWidth + 1,
                );
            };
            const strip = document.querySelector('.timeline-scroll');
            return {
                rows: [...document.querySelectorAll('tbody tr')].filter((tr) => {
                    const row = tr.getBoundingClientRect();
                    return row.top >= headings.bottom - 1 && row.bottom <= Math.min(box.bottom, window.innerHeight) + 1;
                }).length,
                down: document.documentElement.scrollHeight - window.innerHeight,
                sideways: document.documentElement.scrollWidth - window.innerWidth,
                boxEnd: window.innerHeight - box.bottom,
                search: whole(document.getElementById('search')),
                strip: whole(strip) && strip.scrollWidth > strip.clientWidth,
                size: `${window.innerWidth} x ${window.innerHeight}`,
            };
        }),
    );

test('before files are chosen the page welcomes; after, the table fills the window and only its box scrolls', async () => {
    const pictures = aYear();
    for (const [width, height, rows] of [
        [1280, 800, 12],
        [1920, 1080, 17],
        [390, 844, 5],
    ]) {
        const page = await openPage({ width, height });
        const welcome = () =>
            page.evaluate(() => [
                !document.getElementById('intro').hidden,
                document.getElementById('about').offsetParent !== null,
                document.getElementById('drop-hint').offsetHeight > 1,
            ]);
        assert.deepEqual(await welcome(), [true, false, true], 'the introduction, the choosers and the drop hint');
        await page.chooseFiles(pictures);
        await page.waitForStatus(/ read;/);
        const seen = await layoutOf(page);
        const phone = width < 640;
        assert.ok(seen.rows >= rows, `${seen.size}: ${seen.rows} rows whole in the window`);
        assert.ok(seen.sideways <= 0, `${seen.size}: the page is ${seen.sideways} pixels wider than the window`);
        assert.ok(seen.down <= 0, `${seen.size}: the page scrolls ${seen.down} pixels down`);
        assert.ok(
            seen.boxEnd >= 0 && seen.boxEnd <= 16,
            `${seen.size}: the box ends ${seen.boxEnd} pixels above the window's end`,
        );
        if (!phone) {
            assert.deepEqual(
                [seen.search, seen.strip],
                [true, true],
                `${seen.size}: the search box and the timeline's strip`,
            );
        }
        // The introduction folds away, and opens again.
        assert.deepEqual(await welcome(), [false, true, false]);
        await page.click('About picprobe');
        assert.equal((await welcome())[0], true);
        await page.click('About picprobe');
        assert.equal((await welcome())[0], false);
        // The keyboard meets the bar, the timeline, the controls and then the table.
        assert.deepEqual(
            await page.evaluate(() => {
                const order = ['about', 'files', 'timeline-date', 'search', 'csv', 'table'].map((id) =>
                    document.getElementById(id),
                );
                return order
                    .slice(1)
                    .every(
                        (element, i) => order[i].compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING,
                    );
            }),
            true,
        );
        await page.close();
    }
});

test('every bar of the timeline can be reached, by the keyboard and by scrolling its strip', async () => {
    for (const [width, height] of [
        [1280, 800],
        [390, 844],
    ]) {
        const page = await openPage({ width, height });
        await page.chooseFiles(aYear());
        await page.waitForStatus(/ read;/);
        if (width < 640) {
            await page.press('Timeline');
        }
        // Each bar in turn from the keyboard, from the first to the last, and back by Home.
        const focusedBar = () =>
            page.evaluate(() => {
                const bar = document.activeElement.closest('.timeline-bar');
                const shown = bar?.getBoundingClientRect();
                const strip = document.querySelector('.timeline-scroll').getBoundingClientRect();
                return {
                    name: bar?.getAttribute('aria-label'),
                    whole: Boolean(shown) && shown.left >= strip.left - 1 && shown.right <= strip.right + 1,
                };
            });
        // The bars, once the timeline is drawn from every picture: a frame after the status
        // sums the folder up.
        const bars = await page.evaluate(
            () =>
                new Promise((drawn) => {
                    let frames = 0;
                    const look = () => {
                        const named = [...document.querySelectorAll('.timeline-bar')].map((bar) =>
                            bar.getAttribute('aria-label'),
                        );
                        const every = /^(\d+) pictures/.exec(
                            document.getElementById('timeline-summary').textContent,
                        )?.[1];
                        return every ===
                            String(/** @type {HTMLProgressElement} */ (document.getElementById('progress')).max) ||
                            frames++ > 100
                            ? drawn(named)
                            : requestAnimationFrame(look);
                    };
                    look();
                }),
        );
        assert.ok(bars.length > 40, `${bars.length} bars`);
        await page.press(bars[0]);
        await page.key('Escape'); // the first week chosen and cleared; the focus stays on its bar
        for (const [i, name] of bars.entries()) {
            assert.deepEqual(await focusedBar(), { name, whole: true }, `bar ${i + 1} of ${bars.length}`);
            await page.key('ArrowRight');
        }
        await page.key('Home');
        assert.deepEqual(await focusedBar(), { name: bars[0], whole: true });
        // Scrolled to its end, the strip shows the last bar.
        assert.equal(
            await page.evaluate(() => {
                const strip = document.querySelector('.timeline-scroll');
                strip.scrollLeft = strip.scrollWidth;
                const last = document.querySelector('.timeline-bar:last-child').getBoundingClientRect();
                return last.right <= strip.getBoundingClientRect().right + 1 && last.right <= window.innerWidth;
            }),
            true,
        );
        await page.close();
    }
});

test('on a phone the timeline and the controls fold into a button each, opened and closed by click and by key', async () => {
    const page = await openPage({ width: 390, height: 844 });
    await page.chooseFiles(aYear());
    await page.waitForStatus(/ read;/);
    const state = (button, inside) =>
        page.evaluate(
            ([name, id]) => {
                const fold = [...document.querySelectorAll('.fold')].find(
                    (each) => each.textContent.replace(/\s+/g, ' ') === name,
                );
                return [fold.getAttribute('aria-expanded'), document.getElementById(id).offsetHeight > 0];
            },
            [button, inside],
        );
    for (const [button, inside] of [
        ['Timeline', 'timeline-date'],
        ['Search and filter', 'search'],
    ]) {
        assert.deepEqual(await state(button, inside), ['false', false], `${button}: folded`);
        await page.click(button);
        assert.deepEqual(await state(button, inside), ['true', true], `${button}: opened by a click`);
        await page.press(button);
        assert.deepEqual(await state(button, inside), ['false', false], `${button}: closed by Enter`);
        await page.press(button);
        assert.deepEqual(await state(button, inside), ['true', true], `${button}: opened by Enter`);
    }
    // Opened, they still leave the table in the window, and nothing scrolls sideways.
    const seen = await layoutOf(page);
    assert.ok(seen.rows >= 1 && seen.sideways <= 0, JSON.stringify(seen));
    await page.type('Search', 'DSC0299');
    assert.deepEqual(await page.shownFiles(), ['DSC0299.JPG']);
    await page.close();
});

test("the table's box follows the window as it is made smaller and larger", async () => {
    const page = await openPage();
    await page.chooseFiles(aYear());
    await page.waitForStatus(/ read;/);
    let rowsBefore = 0;
    for (const [width, height] of [
        [1280, 800],
        [1280, 600],
        [1280, 1000],
        [1600, 900],
    ]) {
        await page.resize(width, height);
        const seen = await layoutOf(page);
        assert.ok(
            seen.boxEnd >= 0 && seen.boxEnd <= 16,
            `${seen.size}: the box ends ${seen.boxEnd} pixels above the window's end`,
        );
        assert.ok(seen.down <= 0, `${seen.size}: the page scrolls ${seen.down} pixels down`);
        if (height > 800) {
            assert.ok(seen.rows > rowsBefore, `${seen.size}: ${seen.rows} rows, against ${rowsBefore} at 800 high`);
        } else if (height === 800) {
            rowsBefore = seen.rows;
        }
    }
    await page.close();
});

test('axe finds nothing with a folder read, on a desktop and on a phone, in either colour scheme', async () => {
    const schemes = engine.cannot.colorScheme ? ['light'] : ['light', 'dark'];
    for (const colorScheme of schemes) {
        for (const [width, height] of [
            [1280, 800],
            [390, 844],
        ]) {
            const page = await openPage({ width, height, colorScheme });
            await page.chooseFiles([...aYear().slice(0, 40)]);
            await page.waitForStatus(/ read;/);
            if (width < 640) {
                await page.click('Timeline');
                await page.click('Search and filter');
            }
            await page.click('About picprobe');
            assert.deepEqual(
                (await page.axe()).map((v) => `${v.id}: ${v.help}`),
                [],
                `${colorScheme}, ${width} x ${height}`,
            );
            await page.close();
        }
    }
});

test('axe finds nothing, and the page reads at 200% zoom', async () => {
    // 640 CSS pixels across: a 1280-pixel window at 200%.
    const page = await openPage({ width: 640, height: 800 });
    await choose(page, ['sample.jpg', 'dates_disagree.jpg', 'other_maker.jpg', 'bad_codes.jpg']);
    await page.press('other_maker.jpg'); // the view with its report, so that axe reads it too
    assert.deepEqual(
        (await page.axe()).map((v) => `${v.id}: ${v.help}`),
        [],
    );
    await closeView(page);
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `the page is ${overflow} pixels wider than the window`);
    await page.close();
});

test('axe finds nothing in the dark colour scheme', unless('colorScheme'), async () => {
    const page = await openPage({ colorScheme: 'dark' });
    await choose(page, ['sample.jpg', 'dates_disagree.jpg', 'other_maker.jpg', 'bad_codes.jpg']);
    await page.press('other_maker.jpg');
    assert.deepEqual(
        (await page.axe()).map((v) => `${v.id}: ${v.help}`),
        [],
    );
    await page.close();
});

test('no screen size makes the page scroll sideways, and every row reads whole', async () => {
    // One page, its window made each size in turn.
    const page = await openPage();
    await choose(page, ['sample.jpg', 'dates_disagree.jpg', hostileName, 'other_maker.jpg']);
    for (const [width, height] of [
        [1280, 800],
        [1024, 768],
        [768, 1024],
        [390, 844],
    ]) {
        await page.resize(width, height);
        const seen = await page.evaluate(() =>
            new Promise((laidOut) => {
                let frames = 0;
                const look = () =>
                    [.../** @type {NodeListOf<HTMLTableCellElement>} */ (document.querySelectorAll('tbody td'))].every(
                        (td) => td.offsetHeight > 0,
                    ) || frames++ > 100
                        ? laidOut()
                        : requestAnimationFrame(look);
                requestAnimationFrame(look);
            }).then(() => {
                const box = /** @type {HTMLElement} */ (document.querySelector('.scroll'));
                box.scrollLeft = box.scrollWidth; // to the last column
                const inBox = (element) => {
                    const shown = element.getBoundingClientRect();
                    const within = box.getBoundingClientRect();
                    return shown.left >= within.left - 1 && shown.right <= within.right + 1;
                };
                const row = /** @type {HTMLTableRowElement} */ (document.querySelector('tbody tr'));
                const smallest = (selector, measure) =>
                    Math.min(
                        ...[...document.querySelectorAll(selector)]
                            .filter((element) => element.offsetParent !== null)
                            .map(measure),
                    );
                // Kept in view as the table scrolls sideways, each name begins where its picture ends.
                const besidePicture = [
                    .../** @type {NodeListOf<HTMLTableRowElement>} */ (document.querySelectorAll('tbody tr')),
                ].every(
                    (tr) =>
                        Math.abs(
                            tr.cells[1].getBoundingClientRect().left - tr.cells[0].getBoundingClientRect().right,
                        ) <= 1,
                );
                return {
                    sideways: document.documentElement.scrollWidth - window.innerWidth,
                    besidePicture,
                    picture: inBox(row.cells[0]),
                    name: inBox(row.cells[1]),
                    outcome: inBox(row.cells[row.cells.length - 1]),
                    text: smallest('td, th, p, label, summary, button, select', (element) =>
                        parseFloat(getComputedStyle(element).fontSize),
                    ),
                    // A file input kept out of sight is chosen through its label, the target.
                    target: smallest('button, select, input:not([type="file"]), summary, .choosers label', (element) =>
                        Math.min(element.getBoundingClientRect().width, element.getBoundingClientRect().height),
                    ),
                    width: window.innerWidth,
                };
            }),
        );
        const size = `${width} x ${height} (${seen.width} pixels inside)`;
        assert.ok(seen.sideways <= 0, `${size}: the page is ${seen.sideways} pixels wider than the window`);
        assert.deepEqual([seen.picture, seen.name, seen.outcome], [true, true, true], `${size}: a row read whole`);
        assert.ok(seen.besidePicture, `${size}: a name not beside its picture`);
        assert.ok(seen.target >= 24, `${size}: a control of ${seen.target} pixels`);
        if (seen.width <= 400) {
            assert.ok(seen.text >= 16, `${size}: text of ${seen.text} pixels on a phone`);
        }
    }
    await page.close();
});
