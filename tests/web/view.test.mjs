// The view: one picture large, beside its values and report, stepped through from the
// keyboard.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { choose, closeView, examples, onTerminal, openPage, scratch, test } from './support.mjs';

test('the view opens from a name, steps through the rows shown and closes from the keyboard', async () => {
    const page = await openPage();
    await choose(page, ['sample.jpg', 'dates_disagree.jpg', 'empty.jpg', 'bad_codes.jpg']);
    // The view once its picture has loaded, or given way to its placeholder.
    const view = () =>
        page
            .evaluate(
                () =>
                    new Promise((settled) => {
                        const look = () => {
                            const img = /** @type {HTMLImageElement | null} */ (
                                document.querySelector('.view-picture img')
                            );
                            if (img && !(img.complete && img.naturalWidth > 0)) {
                                requestAnimationFrame(look);
                            } else {
                                settled();
                            }
                        };
                        look();
                    }),
            )
            .then(() =>
                page.evaluate(() => {
                    const dialog = /** @type {HTMLDialogElement} */ (document.getElementById('view'));
                    return {
                        open: dialog.open,
                        title: dialog.querySelector('h2').textContent,
                        focus: document.activeElement.textContent,
                        values: [...dialog.querySelectorAll('dd')].map((dd) => dd.textContent).join('|'),
                        report: dialog.querySelector('pre')?.textContent,
                        end: dialog.querySelector('.view-report p')?.textContent,
                        picture:
                            /** @type {HTMLImageElement | null} */ (dialog.querySelector('.view-picture img'))?.alt ??
                            dialog.querySelector('.view-picture').textContent,
                    };
                }),
            );
    // The object URLs made and not yet revoked.
    await page.evaluate(() => {
        const { createObjectURL, revokeObjectURL } = URL;
        window.heldUrls = new Set();
        URL.createObjectURL = (blob) => {
            const url = createObjectURL(blob);
            window.heldUrls.add(url);
            return url;
        };
        URL.revokeObjectURL = (url) => {
            window.heldUrls.delete(url);
            revokeObjectURL(url);
        };
    });
    await page.press('dates_disagree.jpg');
    const opened = await view();
    assert.deepEqual(
        { ...opened, report: undefined },
        {
            open: true,
            title: 'dates_disagree.jpg',
            focus: 'Close',
            values:
                'GARDEN|400|1344 x 1024|Medium|1/60 s|3.1|1999:08:14 16:05:31|1999:08:14 16:05:31|' +
                '2000:01:01 00:00:00|no|the whole report',
            end: 'Exit status 0: the whole report',
            picture: 'The picture in dates_disagree.jpg',
            report: undefined,
        },
    );
    assert.equal(opened.report, onTerminal(join(examples, 'dates_disagree.jpg')).text);
    // In the table's order: the files by name.
    await page.key('ArrowRight');
    assert.equal((await view()).title, 'empty.jpg');
    assert.equal((await view()).picture, 'The browser cannot show this file as a picture.');
    await page.key('ArrowLeft');
    await page.key('ArrowLeft');
    assert.equal((await view()).title, 'bad_codes.jpg');
    await page.key('ArrowLeft'); // the first: it stays
    assert.equal((await view()).title, 'bad_codes.jpg');
    assert.deepEqual(
        (await page.axe()).map((v) => `${v.id}: ${v.help}`),
        [],
    );
    // Of the pictures it showed, the view holds only the one in view.
    assert.equal(await page.evaluate(() => window.heldUrls.size), 1);
    await closeView(page);
    assert.deepEqual([(await view()).open, (await view()).focus], [false, 'dates_disagree.jpg']);
    assert.equal(await page.evaluate(() => window.heldUrls.size), 0);
    // A row's picture opens the view too; closed, the focus goes to that row's name.
    await page.evaluate(
        () =>
            new Promise((clicked) => {
                const look = () => {
                    const row = [
                        .../** @type {NodeListOf<HTMLTableRowElement>} */ (document.querySelectorAll('tbody tr')),
                    ].find((tr) => tr.cells[1].textContent === 'sample.jpg');
                    const picture = /** @type {HTMLElement | undefined} */ (row?.querySelector('.thumbnail'));
                    if (picture) {
                        picture.click();
                        clicked();
                    } else {
                        requestAnimationFrame(look);
                    }
                };
                look();
            }),
    );
    assert.deepEqual([(await view()).open, (await view()).title], [true, 'sample.jpg']);
    await closeView(page);
    assert.deepEqual([(await view()).open, (await view()).focus], [false, 'sample.jpg']);
    // With a filter, only the rows shown.
    await page.show('Dates disagree');
    await page.press('dates_disagree.jpg');
    await page.key('ArrowRight');
    assert.equal((await view()).title, 'dates_disagree.jpg');
    await page.key('Escape');
    await page.close();
});

// The view closed once the row it was opened from is no longer made (the table's box
// scrolled far from it meanwhile): the focus goes to the table's box, not to the page's
// start, where a keyboard user would have to find the table again.
test("the view closed after its row is gone gives the focus to the table's box", async () => {
    const made = join(scratch(), 'three-hundred');
    mkdirSync(made);
    const names = Array.from({ length: 300 }, (_, i) => join(made, `DSC${String(i).padStart(4, '0')}.JPG`));
    for (const name of names) {
        copyFileSync(join(examples, 'sample.jpg'), name);
    }
    const page = await openPage();
    await page.chooseFiles(names);
    await page.waitForStatus(/ read;/);
    await page.press('DSC0000.JPG');
    assert.equal(
        await page.evaluate(
            () =>
                new Promise((done) => {
                    const box = /** @type {HTMLElement} */ (document.querySelector('.scroll'));
                    box.scrollTop = box.scrollHeight;
                    const gone = () =>
                        ![...document.querySelectorAll('tbody th')].some((th) => th.textContent === 'DSC0000.JPG');
                    const look = () => (gone() ? done(true) : requestAnimationFrame(look));
                    look();
                }),
        ),
        true,
    );
    await closeView(page);
    assert.deepEqual(
        await page.evaluate(() => [
            document.activeElement === document.querySelector('.scroll'),
            document.activeElement?.getAttribute('aria-labelledby'),
        ]),
        [true, 'table-heading'],
    );
    await page.close();
});
