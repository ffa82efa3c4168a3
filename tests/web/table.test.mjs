// The table: sorting and filtering, the CSV, names and keywords from files, the pictures,
// and a table of any size, whose rows are data and only those in view elements.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, readFileSync, truncateSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
    camera,
    choose,
    closeView,
    csvHeader,
    engine,
    examples,
    folder,
    hostileName,
    onTerminal,
    openPage,
    outcomeOf,
    readHeldBack,
    reportOf,
    scratch,
    tableFiles,
    tableFixtures,
    test,
    unless,
    valuesOf,
} from './support.mjs';

test('the table sorts and filters from the keyboard', async () => {
    const page = await openPage();
    await choose(page, tableFiles);
    // Sorted by ISO, up and then down; a file with no ISO comes last.
    await page.press('ISO');
    assert.deepEqual(await page.shownFiles(), [
        'bad_codes.jpg',
        'cut_in_size.jpg',
        'sample.jpg',
        'quoted.jpg',
        'dates_disagree.jpg',
        'formula.jpg',
        'other_maker.jpg',
    ]);
    assert.equal(await page.sortOf('ISO'), 'ascending');
    await page.press('ISO');
    assert.deepEqual(await page.shownFiles(), [
        'dates_disagree.jpg',
        'formula.jpg',
        'quoted.jpg',
        'bad_codes.jpg',
        'cut_in_size.jpg',
        'sample.jpg',
        'other_maker.jpg',
    ]);
    assert.equal(await page.sortOf('ISO'), 'descending');
    // Another column starts ascending, whatever the last one's direction, and only the
    // column sorted by is marked so.
    await page.press('File');
    assert.equal(await page.sortOf('File'), 'ascending');
    assert.equal(await page.sortOf('ISO'), null);
    assert.deepEqual(await page.shownFiles(), [
        'bad_codes.jpg',
        'cut_in_size.jpg',
        'dates_disagree.jpg',
        'formula.jpg',
        'other_maker.jpg',
        'quoted.jpg',
        'sample.jpg',
    ]);
    // Shutter speeds sort as numbers: 60 before 250.
    await page.press('Shutter speed');
    assert.deepEqual((await page.shownFiles()).slice(0, 2), ['dates_disagree.jpg', 'formula.jpg']);
    await page.press('File');
    // A file stopped before its shutter speed shows none, not a time without its number.
    assert.deepEqual(await valuesOf(page, 'cut_in_size.jpg'), [
        'BEACH',
        '100',
        '1344',
        '',
        '',
        '',
        '',
        '',
        '',
        '',
        'could not be read',
    ]);
    await page.show('Dates disagree');
    assert.deepEqual(await page.shownFiles(), ['dates_disagree.jpg']);
    await page.show("Not the camera's or unreadable");
    assert.deepEqual(await page.shownFiles(), ['cut_in_size.jpg', 'other_maker.jpg']);
    await page.close();
});

test('the CSV holds the table, each value as the report prints it', unless('download'), async () => {
    const page = await openPage();
    await choose(page, tableFiles);
    await page.press('File');
    assert.equal(
        await page.saved('Download the table as CSV'),
        [
            csvHeader,
            'bad_codes.jpg,BEACH,100,1344,1024,,,,1999:08:14 16:05:31,1999:08:14 16:05:31,1999:08:14 16:05:31,yes,0,' +
                'ERROR: unknown Quality ERROR: bad shutter speed value ERROR: bad aperature value',
            "cut_in_size.jpg,BEACH,100,1344,,,,,,,,,1,ERROR: couldn't read file",
            'dates_disagree.jpg,GARDEN,400,1344,1024,Medium,60,3.1,1999:08:14 16:05:31,1999:08:14 16:05:31,' +
                '2000:01:01 00:00:00,no,0,',
            "formula.jpg,'=1+2,400,1344,1024,High,250,8.0,1999:08:14 16:05:31,1999:08:14 16:05:31,1999:08:14 16:05:31,yes,0,",
            'other_maker.jpg,,,,,,,,,,,,1,"ERROR: not a ""SONY"" file. (EVIL?[5m)"',
            'quoted.jpg,"a,""b""",200,1344,1024,High,250,8.0,1999:08:14 16:05:31,1999:08:14 16:05:31,1999:08:14 16:05:31,yes,0,',
            'sample.jpg,BEACH,100,1344,1024,High,250,8.0,1999:08:14 16:05:31,1999:08:14 16:05:31,1999:08:14 16:05:31,yes,0,',
            '',
        ].join('\r\n'),
    );
    await page.close();
});

test('the CSV keeps formulas as text and holds only the rows the filter shows', unless('download'), async () => {
    const page = await openPage();
    await choose(page, Object.keys(tableFixtures), 'table');
    await choose(page, ['sample.jpg', 'dates_disagree.jpg']);
    await page.press('File');
    const beach = 'BEACH,100,1344,1024,High,250,8.0,1999:08:14 16:05:31,1999:08:14 16:05:31,1999:08:14 16:05:31,yes,0,';
    const controls =
        'controls_differ.jpg,BEACH,100,1344,1024,High,250,8.0,1999:08:14 16:05:3?,1999:08:14 16:05:3?,' +
        '1999:08:14 16:05:3?,no,0,';
    const garden =
        'dates_disagree.jpg,GARDEN,400,1344,1024,Medium,60,3.1,1999:08:14 16:05:31,1999:08:14 16:05:31,' +
        '2000:01:01 00:00:00,no,0,';
    assert.equal(
        await page.saved('Download the table as CSV'),
        [csvHeader, `'\t=1+2.jpg,${beach}`, `"'\r=3+4.jpg",${beach}`, controls, garden, `sample.jpg,${beach}`, ''].join(
            '\r\n',
        ),
    );
    // Dates that differ only in control bytes look alike, yet the program says they differ.
    await page.show('Dates disagree');
    assert.deepEqual(await page.shownFiles(), ['controls_differ.jpg', 'dates_disagree.jpg']);
    assert.equal(await page.saved('Download the table as CSV'), [csvHeader, controls, garden, ''].join('\r\n'));
    await page.close();
});

test('names and keywords from files stay text, and nothing leaves the page', async () => {
    const page = await openPage();
    await choose(page, [hostileName, 'sample.jpg']);
    assert.equal((await valuesOf(page, hostileName))[0], '<svg onload=alert()>');
    assert.ok((await page.shownFiles()).includes(hostileName));
    assert.equal(await page.countOf('img'), 0);
    // The policy forbids every connection, also one that a script would try.
    assert.equal(
        await page.evaluate(() =>
            fetch('http://127.0.0.1:9/').then(
                () => 'fetched',
                () => 'blocked',
            ),
        ),
        'blocked',
    );
    // Nothing was loaded but the page and the pictures from its own blobs, and nothing is stored.
    assert.deepEqual(
        await page.evaluate(() =>
            performance
                .getEntriesByType('resource')
                .map((entry) => entry.name)
                .filter((name) => !name.startsWith('blob:')),
        ),
        [],
    );
    assert.deepEqual(await page.evaluate(() => [document.cookie, localStorage.length, sessionStorage.length]), [
        '',
        0,
        0,
    ]);
    await page.close();
});

test('names and keywords show their spaces, tabs and line ends as they are', async () => {
    // In a folder of their own: Chromium hands a page no dropped file named so.
    const spaced = {
        ' lead.jpg': ' AB',
        'two  spaces.jpg': 'A B ',
        'tab\there.jpg': 'BEACH',
        ...(engine.cannot.lineEndInName ? {} : { 'line\nend.jpg': 'BEACH' }),
    };
    const spaces = join(scratch(), 'spaces');
    mkdirSync(spaces);
    for (const [name, keyword] of Object.entries(spaced)) {
        writeFileSync(join(spaces, name), camera({ texts: { keyword } }));
    }
    copyFileSync(join(examples, 'sample.jpg'), join(spaces, 'sample.jpg'));
    const page = await openPage();
    await choose(page, [...Object.keys(spaced), 'sample.jpg'], spaces);
    // What the cells show, not only what they hold: a space at either end and a run of
    // spaces stay where a browser would collapse them. A row out of view is not drawn, and
    // a browser then tells no text of it: the table is read once its rows are drawn.
    const shown = await page.evaluate(() => {
        const rows = [.../** @type {NodeListOf<HTMLTableRowElement>} */ (document.querySelectorAll('tbody tr'))];
        return new Promise((drawn) => {
            const look = () =>
                rows.every((tr) => tr.cells[1].innerText !== '') ? drawn() : requestAnimationFrame(look);
            look();
        }).then(() => rows.map((tr) => [tr.cells[1].innerText, tr.cells[2].innerText]));
    });
    const expected = [
        [' lead.jpg', ' AB'],
        ['line\nend.jpg', 'BEACH'],
        ['sample.jpg', 'BEACH'],
        ['tab\there.jpg', 'BEACH'],
        ['two  spaces.jpg', 'A B '],
    ];
    assert.deepEqual(
        shown,
        expected.filter(([name]) => name in spaced || name === 'sample.jpg'),
    );
    await page.close();
});

// What the picture cell of each file's row holds, once each picture shown is drawn or has
// given way to its placeholder: run in the page. How wide a picture is drawn is read off
// its middle line, in CSS pixels.
function picturesShown() {
    return new Promise((done) => {
        let frames = 0;
        const look = () => {
            const boxes = [.../** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('tbody .thumbnail'))];
            const laidOut = boxes.every(
                (box) =>
                    box.offsetWidth > 0 &&
                    (!box.firstChild || /** @type {HTMLElement} */ (box.firstChild).offsetWidth > 0),
            );
            if (
                boxes.length !==
                    /** @type {NodeListOf<HTMLTableRowElement>} */ (document.querySelectorAll('tbody tr')).length ||
                !boxes.every((box) => box.classList.contains('drawn')) ||
                (!laidOut && frames++ < 100)
            ) {
                requestAnimationFrame(look);
                return;
            }
            done(
                boxes.map((box) => {
                    const canvas = box.querySelector('canvas');
                    const line = canvas?.getContext('2d').getImageData(0, canvas.height / 2, canvas.width, 1).data;
                    const drawn = line?.filter((value, i) => i % 4 === 3 && value > 0).length;
                    return [
                        box.closest('tr').querySelector('th').textContent,
                        canvas
                            ? `picture ${canvas.offsetWidth}x${canvas.offsetHeight}, drawn ${Math.round(
                                  (drawn * canvas.offsetWidth) / canvas.width,
                              )} wide`
                            : box.textContent,
                        box.getAttribute('aria-hidden'),
                        `${box.offsetWidth}x${box.offsetHeight}`,
                    ];
                }),
            );
        };
        look();
    });
}

test('each picture shows beside its data, and a file that is no picture a placeholder', async () => {
    const shown = join(scratch(), 'shown');
    mkdirSync(shown);
    const names = ['sample.jpg', 'empty.jpg', 'cut_short.jpg', 'other_maker.jpg'];
    for (const name of names) {
        copyFileSync(join(folder, 'pictures', name), join(shown, name));
    }
    // A picture as large as the camera's own, some 1.5 MB; and a file of more than 64 MiB,
    // more than any picture of the camera's, which the browser is not asked to decode.
    const sample = readFileSync(join(examples, 'sample.jpg'));
    writeFileSync(join(shown, 'full_size.jpg'), Buffer.concat([sample, Buffer.alloc(1500000)]));
    writeFileSync(join(shown, 'huge.jpg'), sample);
    truncateSync(join(shown, 'huge.jpg'), 64 * 2 ** 20 + 1);
    const page = await openPage();
    await choose(page, [...names, 'full_size.jpg', 'huge.jpg'], shown);
    // Decoded by the browser from the file itself; the row's name tells which file it is,
    // so the picture is hidden from assistive technology and has no text of its own.
    assert.deepEqual(await page.evaluate(picturesShown), [
        ['cut_short.jpg', 'No picture', 'true', '48x36'],
        ['empty.jpg', 'No picture', 'true', '48x36'],
        // The sample's 8 x 8 picture, as large as the box holds it.
        ['full_size.jpg', 'picture 48x36, drawn 36 wide', 'true', '48x36'],
        ['huge.jpg', 'No picture', 'true', '48x36'],
        ['other_maker.jpg', 'picture 48x36, drawn 36 wide', 'true', '48x36'],
        ['sample.jpg', 'picture 48x36, drawn 36 wide', 'true', '48x36'],
    ]);
    assert.equal(await page.countOf('img'), 0);
    // The row and the report stay as they were.
    assert.equal(await outcomeOf(page, 'empty.jpg'), "not the camera's");
    assert.equal(
        (await reportOf(page, 'cut_short.jpg')).text,
        onTerminal(join(folder, 'pictures', 'cut_short.jpg')).text,
    );
    await page.close();
});

// The table's row count, its first five rows' names, and, scrolled to its end once the
// last row is made, its last five's: run in the page.
function endsOfTable() {
    const box = /** @type {HTMLElement} */ (document.querySelector('.scroll'));
    const rowCount = Number(document.getElementById('table').getAttribute('aria-rowcount'));
    const names = () =>
        [.../** @type {NodeListOf<HTMLTableRowElement>} */ (document.querySelectorAll('tbody tr'))].map(
            (tr) => tr.cells[1].textContent,
        );
    box.scrollTop = 0;
    return new Promise((done) => {
        requestAnimationFrame(() => {
            const first = names().slice(0, 5);
            box.scrollTop = box.scrollHeight;
            const look = () => {
                const rows = /** @type {NodeListOf<HTMLTableRowElement>} */ (document.querySelectorAll('tbody tr'));
                if (Number(rows[rows.length - 1].getAttribute('aria-rowindex')) === rowCount) {
                    done([rowCount, first, names().slice(-5)]);
                } else {
                    box.scrollTop = box.scrollHeight; // again, should the rows measured have moved the end
                    requestAnimationFrame(look);
                }
            };
            requestAnimationFrame(look);
        });
    });
}

// 300 pictures, every third with dates that disagree: more rows than the first batches
// bring. Each of a filter, a sort and the view is chosen as the first rows show, before
// the rest are read, and must hold for those that follow.
test('a filter, a sort or the view chosen as the first rows show holds for the rows that follow', async () => {
    const three = join(scratch(), 'three-hundred');
    mkdirSync(three);
    const names = Array.from({ length: 300 }, (_, i) => `DSC${String(i).padStart(3, '0')}.JPG`);
    names.forEach((name, i) =>
        copyFileSync(join(examples, i % 3 === 0 ? 'dates_disagree.jpg' : 'sample.jpg'), join(three, name)),
    );
    const expected = {
        filter: names.filter((_, i) => i % 3 === 0),
        sort: [...names].reverse(),
        view: names,
    };
    for (const chosen of ['filter', 'sort', 'view']) {
        const page = await openPage();
        await page.evaluate((act) => {
            new MutationObserver((records, observer) => {
                observer.disconnect();
                const table = document.getElementById('table');
                window.first = {
                    rows: Number(table.getAttribute('aria-rowcount')) - 1,
                    busy: table.getAttribute('aria-busy'),
                };
                if (act === 'filter') {
                    const filter = /** @type {HTMLSelectElement} */ (document.getElementById('filter'));
                    filter.value = 'disagree';
                    filter.dispatchEvent(new Event('change'));
                } else if (act === 'sort') {
                    const byName = /** @type {HTMLButtonElement} */ (
                        document.querySelector('thead th:nth-child(2) button')
                    );
                    byName.click();
                    byName.click(); // descending
                } else {
                    // The view, stepped on to the last row read so far; it stays open.
                    /** @type {HTMLButtonElement} */ (document.querySelector('tbody th button')).click();
                    const view = /** @type {HTMLDialogElement} */ (document.getElementById('view'));
                    while (!(/** @type {HTMLButtonElement} */ (view.querySelector('.next')).disabled)) {
                        view.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
                    }
                    window.first.last = view.querySelector('.view-title').textContent;
                }
            }).observe(document.querySelector('tbody'), { childList: true });
        }, chosen);
        await page.chooseFiles(names.map((name) => join(three, name)));
        await page.waitForStatus(/ read;/);
        const { first, next, busy } = await page.evaluate(() => {
            // The view steps on to a row read after it was opened.
            const view = /** @type {HTMLDialogElement} */ (document.getElementById('view'));
            view.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
            const stepped = view.open ? view.querySelector('.view-title').textContent : undefined;
            view.close();
            return {
                first: window.first,
                next: stepped,
                busy: document.getElementById('table').getAttribute('aria-busy'),
            };
        });
        assert.ok(first.rows < names.length && first.busy === 'true', `${chosen}: ${JSON.stringify(first)}`);
        assert.deepEqual(
            await page.evaluate(endsOfTable),
            [expected[chosen].length + 1, expected[chosen].slice(0, 5), expected[chosen].slice(-5)],
            chosen,
        );
        assert.equal(busy, null, chosen);
        if (chosen === 'view') {
            assert.equal(first.last, names[first.rows - 1]);
            assert.equal(next, names[first.rows]);
        }
        await page.close();
    }
});

// A folder of `count` copies of the sample, DSC00000.JPG on.
function copies(count) {
    const made = join(scratch(), `copies-${count}`);
    mkdirSync(made, { recursive: true });
    const names = Array.from({ length: count }, (_, i) => join(made, `DSC${String(i).padStart(5, '0')}.JPG`));
    for (const name of names) {
        copyFileSync(join(examples, 'sample.jpg'), name);
    }
    return names;
}

// How many elements the document holds, and which rows are made, by row index: run in
// the page.
const madeRows = () => ({
    elements: document.getElementsByTagName('*').length,
    rowCount: document.getElementById('table').getAttribute('aria-rowcount'),
    made: [.../** @type {NodeListOf<HTMLTableRowElement>} */ (document.querySelectorAll('tbody tr'))].map((tr) =>
        Number(tr.getAttribute('aria-rowindex')),
    ),
    pictures: document.querySelectorAll('tbody canvas').length,
});

test("of 1,000 rows, only those near the table's box are elements, and the pictures of the others are let go", async () => {
    const page = await openPage();
    // Every bitmap the page decodes, to see that each is let go once drawn.
    await page.evaluate(() => {
        const decode = window.createImageBitmap;
        window.bitmaps = [];
        window.createImageBitmap = (...args) =>
            decode(.../** @type {[ImageBitmapSource]} */ (args)).then((bitmap) => {
                window.bitmaps.push(bitmap);
                return bitmap;
            });
    });
    await page.chooseFiles(copies(1000));
    await page.waitForStatus(/ read;/);
    const first = await page.evaluate(madeRows);
    assert.ok(first.elements < 5000, `${first.elements} elements`);
    assert.equal(first.rowCount, '1001');
    assert.ok(first.made.length > 0 && first.made.length < 100 && first.made[0] === 2, JSON.stringify(first.made));
    // Scrolled to its end, the table's last rows are made and get their pictures.
    await page.evaluate(() => {
        const box = /** @type {HTMLElement} */ (document.querySelector('.scroll'));
        box.scrollTop = box.scrollHeight;
        return new Promise((done) => {
            const look = () => {
                const last = document.querySelector('tbody tr:last-child');
                return last.getAttribute('aria-rowindex') === '1001' && last.querySelector('.drawn')
                    ? done()
                    : requestAnimationFrame(look);
            };
            look();
        });
    });
    const last = await page.evaluate(madeRows);
    assert.equal(last.made.at(-1), 1001);
    assert.equal(
        await page.evaluate(() => document.querySelector('tbody tr:last-child th').textContent),
        'DSC00999.JPG',
    );
    // The first rows, far from the box now, are gone, with their pictures; every bitmap
    // decoded has been let go.
    assert.ok(last.made[0] > 100 && last.pictures < 100, JSON.stringify(last));
    assert.deepEqual(
        await page.evaluate(() => [
            window.bitmaps.length > 0,
            window.bitmaps.filter((bitmap) => bitmap.width > 0).length,
        ]),
        [true, 0],
    );
    await page.close();
});

test('10,000 rows: the last reached by scrolling and by the keyboard, sorted, searched and stepped through', async () => {
    const page = await openPage();
    await page.chooseFiles(copies(10000));
    await page.waitForStatus(/ read;/);
    const listed = await page.evaluate(madeRows);
    assert.ok(listed.elements < 5000, `${listed.elements} elements`);
    assert.equal(listed.rowCount, '10001');
    // The rows in the box: each made row the box shows, by name, once the box has
    // stopped scrolling (a browser may scroll smoothly at a key) and they are made.
    const inBox = () =>
        page.evaluate(
            () =>
                new Promise((done) => {
                    const box = /** @type {HTMLElement} */ (document.querySelector('.scroll'));
                    let still = 0;
                    let at = -1;
                    const look = () => {
                        still = box.scrollTop === at ? still + 1 : 0;
                        at = box.scrollTop;
                        if (still < 3) {
                            requestAnimationFrame(look);
                            return;
                        }
                        const bottom = box.getBoundingClientRect().bottom;
                        const top = document.querySelector('thead').getBoundingClientRect().bottom;
                        done(
                            [.../** @type {NodeListOf<HTMLTableRowElement>} */ (document.querySelectorAll('tbody tr'))]
                                .filter((tr) => {
                                    const row = tr.getBoundingClientRect();
                                    return row.bottom > top + 1 && row.top < bottom - 1;
                                })
                                .map((tr) => tr.cells[1].textContent),
                        );
                    };
                    look();
                }),
        );
    // The keyboard in the box: End, Home, Page Down.
    await page.evaluate(() => {
        const box = /** @type {HTMLElement} */ (document.querySelector('.scroll'));
        box.focus();
    });
    await page.key('End');
    assert.equal((await inBox()).at(-1), 'DSC09999.JPG');
    await page.key('Home');
    assert.equal((await inBox())[0], 'DSC00000.JPG');
    await page.key('PageDown');
    const paged = await inBox();
    assert.ok(paged[0] > 'DSC00005.JPG' && paged.at(-1) < 'DSC00040.JPG', paged.join(' '));
    // Tab through the names, past the rows made at first.
    await page.key('Home');
    await page.press('DSC00000.JPG');
    await closeView(page);
    for (let i = 0; i < 40; i++) {
        await page.key('Tab');
    }
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'DSC00040.JPG');
    // The name with the focus shows whole in the box, below the headings.
    assert.equal(
        await page.evaluate(() => {
            const name = /** @type {HTMLElement} */ (document.activeElement).getBoundingClientRect();
            const box = /** @type {HTMLElement} */ (document.querySelector('.scroll')).getBoundingClientRect();
            const headings = /** @type {HTMLElement} */ (document.querySelector('thead')).getBoundingClientRect();
            return name.top >= headings.bottom - 1 && name.bottom <= box.bottom + 1;
        }),
        true,
    );
    // Scrolled to the end.
    await page.evaluate(() => {
        const box = /** @type {HTMLElement} */ (document.querySelector('.scroll'));
        box.scrollTop = box.scrollHeight;
    });
    assert.equal((await inBox()).at(-1), 'DSC09999.JPG');
    // Sorted, the new first row shows, and the view steps on past the rows made.
    await page.press('File');
    await page.press('File');
    assert.equal((await inBox())[0], 'DSC09999.JPG');
    await page.press('DSC09999.JPG');
    for (let i = 0; i < 100; i++) {
        await page.key('ArrowRight');
    }
    assert.equal(await page.evaluate(() => document.querySelector('.view-title').textContent), 'DSC09899.JPG');
    await closeView(page);
    // At a phone's width the text is larger, and so are the rows: the box still stands
    // for every row at its new height.
    await page.resize(390, 844);
    assert.equal(
        await page.evaluate(
            () =>
                new Promise((done) => {
                    let frames = 0;
                    const look = () => {
                        const box = /** @type {HTMLElement} */ (document.querySelector('.scroll'));
                        const row = document.querySelector('tbody tr').getBoundingClientRect().height;
                        const body = box.scrollHeight - document.querySelector('thead').offsetHeight;
                        const stands = Math.abs(body - 10000 * row) < row;
                        return stands || frames++ > 30 ? done(stands) : requestAnimationFrame(look);
                    };
                    requestAnimationFrame(look);
                }),
        ),
        true,
    );
    // Searched, back at a desktop's size.
    await page.resize(1280, 800);
    await page.type('Search', 'dsc0999');
    assert.deepEqual(
        await inBox(),
        Array.from({ length: 10 }, (_, i) => `DSC0999${9 - i}.JPG`),
    );
    assert.equal(await page.evaluate(() => document.getElementById('shown-count').textContent), '10 of 10,000 files');
    assert.ok((await page.evaluate(madeRows)).elements < 5000);
    await page.close();
});

// The table while a folder is still read: rows read below those made are counted (the row
// count, the box's height) within half a second each time more come, not only the first
// time; and the view and the CSV hold every row read, counted yet or not.
test(
    'rows read while the folder is still read are counted as they come, and the view and the CSV hold them',
    unless('beforePage'),
    async () => {
        const names = copies(600);
        const base = (i) => `DSC${String(i).padStart(5, '0')}.JPG`;
        // Held: a file in the second batch of 64, in the fifth and in the eighth, and the
        // last, so that the rows come in four waves and the folder is never read to its end
        // meanwhile.
        const page = await openPage({ beforePage: readHeldBack(base(100), base(300), base(450), base(599)) });
        await page.chooseFiles(names);
        const rowCount = (expected) =>
            page.evaluate(
                (wanted) =>
                    new Promise((done) => {
                        const table = /** @type {HTMLElement} */ (document.getElementById('table'));
                        const until = performance.now() + 10000;
                        const look = () => {
                            const count = Number(table.getAttribute('aria-rowcount'));
                            return count === wanted || performance.now() > until
                                ? done(count)
                                : requestAnimationFrame(look);
                        };
                        look();
                    }),
                expected,
            );
        assert.equal(await rowCount(65), 65, 'the first batch, at once');
        await page.evaluate((name) => window.releaseHeldRead(name), base(100));
        assert.equal(await rowCount(257), 257, 'the second wave');
        await page.evaluate((name) => window.releaseHeldRead(name), base(300));
        assert.equal(await rowCount(449), 449, 'the third wave');
        // The view open on the last row read; then the fourth wave comes.
        const caught = await page.evaluate(
            ([held]) =>
                new Promise((done) => {
                    /** @type {HTMLButtonElement} */ (document.querySelector('tbody th button')).click();
                    const view = /** @type {HTMLDialogElement} */ (document.getElementById('view'));
                    const title = () => view.querySelector('.view-title')?.textContent;
                    const right = () =>
                        view.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
                    while (!(/** @type {HTMLButtonElement} */ (view.querySelector('.next')).disabled)) {
                        right();
                    }
                    const lastRead = title();
                    window.releaseHeldRead(held);
                    // As soon as the fourth wave's runs are in, before any frame or wait.
                    const progress = /** @type {HTMLProgressElement} */ (document.getElementById('progress'));
                    const look = () => {
                        if (progress.value < 576) {
                            setTimeout(look, 0);
                            return;
                        }
                        right();
                        const stepped = title();
                        /** @type {Blob[]} */
                        const saved = [];
                        const { createObjectURL } = URL;
                        URL.createObjectURL = (blob) => {
                            saved.push(/** @type {Blob} */ (blob));
                            return createObjectURL.call(URL, blob);
                        };
                        /** @type {HTMLButtonElement} */ (document.getElementById('csv')).click();
                        URL.createObjectURL = createObjectURL;
                        view.close();
                        saved[0]
                            .text()
                            .then((csv) => done({ lastRead, stepped, csvRows: csv.split('\r\n').length - 2 }));
                    };
                    look();
                }),
            [base(450)],
        );
        assert.deepEqual(caught, { lastRead: base(447), stepped: base(448), csvRows: 576 });
        assert.equal(await rowCount(577), 577, 'the fourth wave');
        await page.evaluate(() => window.releaseHeldRead());
        await page.waitForStatus(/ read;/);
        assert.equal(await rowCount(601), 601);
        await page.close();
    },
);
