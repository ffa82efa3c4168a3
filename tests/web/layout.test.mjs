// Sizes and accessibility: axe in both colour schemes, zoom, and screens from a phone's to
// a desktop's.
import assert from 'node:assert/strict';
import { choose, closeView, hostileName, openPage, test, unless } from './support.mjs';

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
                // Below the timeline, the table's rows are laid out once it is brought into view,
                // some frames later.
                document.querySelector('.scroll').scrollIntoView();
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
                    target: smallest('button, select, input, summary', (element) =>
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
