// Makes the README's pictures of the page from the real page in Debian's Chromium, with
// pictures that look like pictures: scenes drawn in the browser (a beach, a garden, a
// street), encoded as JPEG at the camera's 1344 x 1024 and put behind the camera's Exif
// segment, taken over some months, a few of them after the camera's clock was reset.
// Then the page as an app once they are read, with a file that is not a picture: at
// 1280 x 800, the view of one picture, a month chosen on the timeline, the page at a
// phone's size, and in the dark colour scheme. Run it again whenever the page changes.
//   node tests/web/screenshots.mjs PAGE.html [OUT_FOLDER]     (default: docs)
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from './engines/chromium.mjs';

const [page, out = 'docs'] = process.argv.slice(2);
const source = resolve(new URL('../..', import.meta.url).pathname);
const folder = mkdtempSync(join(tmpdir(), 'picprobe-screenshots-'));

// Each picture: its scene, its keyword, and its three dates; a date3 of the reset clock's
// 2000:01:01 disagrees.
const reset = '2000:01:01 00:00:00';
const shots = [
    ['beach', 'BEACH', '1998:12:27 11:02:10'],
    ['beach', 'BEACH', '1998:12:27 11:04:55'],
    ['street', 'CITY', '1999:01:09 15:30:00'],
    ['garden', 'GARDEN', '1999:03:21 09:45:03'],
    ['garden', 'GARDEN', '1999:03:21 09:47:20', reset],
    ['street', 'CITY', '1999:03:28 18:20:45'],
    ['beach', 'BEACH', '1999:05:30 19:41:07', reset],
    ['beach', 'BEACH', '1999:08:14 16:05:31'],
    ['beach', 'BEACH', '1999:08:15 10:12:41'],
    ['street', 'CITY', '1999:10:02 12:00:12'],
    ['garden', 'GARDEN', '1999:12:24 14:30:00', reset],
    ['garden', 'GARDEN', '2000:03:05 11:20:00'],
];

// The camera's Exif segment, from the sample: the start of image, then APP1 up to byte
// 488, with every field at its offset. Keyword and dates set for each picture.
const exif = readFileSync(join(source, 'examples/sample.jpg')).subarray(0, 488);
function cameraFile(jpeg, keyword, date, date3 = date) {
    const head = Buffer.from(exif);
    for (const [offset, length, text] of [
        [146, 20, keyword],
        [198, 19, date],
        [416, 19, date],
        [436, 19, date3],
    ]) {
        head.fill(0, offset, offset + length);
        head.write(text, offset, 'latin1');
    }
    // The browser's JPEG after its start of image and its JFIF segment.
    const jfifEnd = 4 + jpeg.readUInt16BE(4);
    return Buffer.concat([head, jpeg.subarray(jfifEnd)]);
}

// Draws the scenes in the page and answers each as base64 JPEG.
function drawScenes(scenes) {
    let seed = 7;
    const random = () => {
        seed = (seed * 16807) % 2147483647;
        return seed / 2147483647;
    };
    const canvas = document.createElement('canvas');
    canvas.width = 1344;
    canvas.height = 1024;
    const g = canvas.getContext('2d');
    const sky = (top, bottom, horizon) => {
        const gradient = g.createLinearGradient(0, 0, 0, horizon);
        gradient.addColorStop(0, top);
        gradient.addColorStop(1, bottom);
        g.fillStyle = gradient;
        g.fillRect(0, 0, 1344, horizon);
    };
    const draw = {
        beach(i) {
            sky('#3d7fd1', '#bfe0ff', 520);
            g.fillStyle = '#ffe27a';
            g.beginPath();
            g.arc(300 + i * 90, 180 + i * 20, 70, 0, Math.PI * 2);
            g.fill();
            g.fillStyle = '#1f6fa8';
            g.fillRect(0, 520, 1344, 200);
            g.strokeStyle = '#e8f6ff';
            g.lineWidth = 4;
            for (let wave = 0; wave < 14; wave++) {
                const y = 540 + random() * 160;
                const x = random() * 1344;
                g.beginPath();
                g.moveTo(x, y);
                g.quadraticCurveTo(x + 40, y - 12, x + 80, y);
                g.stroke();
            }
            g.fillStyle = '#e9d3a0';
            g.beginPath();
            g.moveTo(0, 700);
            g.quadraticCurveTo(672, 660, 1344, 720);
            g.lineTo(1344, 1024);
            g.lineTo(0, 1024);
            g.fill();
            g.fillStyle = '#d9463b';
            g.beginPath();
            g.moveTo(900, 760);
            g.arc(900, 760, 140, Math.PI, 0);
            g.fill();
            g.fillStyle = '#6b4a2b';
            g.fillRect(896, 760, 8, 180);
        },
        garden(i) {
            sky('#6fa9e6', '#dff0ff', 400);
            g.fillStyle = '#2f6b2a';
            g.fillRect(0, 300, 1344, 160);
            g.fillStyle = '#5aa541';
            g.fillRect(0, 440, 1344, 584);
            const colours = ['#e0245e', '#ffd23f', '#9b5de5', '#ffffff', '#f15bb5'];
            for (let flower = 0; flower < 160 + i * 10; flower++) {
                const x = random() * 1344;
                const y = 480 + random() * 520;
                const size = 6 + (y - 440) / 40;
                g.strokeStyle = '#2e7d32';
                g.lineWidth = 3;
                g.beginPath();
                g.moveTo(x, y);
                g.lineTo(x, y + size * 2);
                g.stroke();
                g.fillStyle = colours[flower % colours.length];
                g.beginPath();
                g.arc(x, y, size, 0, Math.PI * 2);
                g.fill();
                g.fillStyle = '#ffcc00';
                g.beginPath();
                g.arc(x, y, size / 3, 0, Math.PI * 2);
                g.fill();
            }
        },
        street(i) {
            sky('#f2a65a', '#fde2c0', 620);
            for (let x = 0; x < 1344; x += 150 + random() * 60) {
                const height = 250 + random() * 300;
                g.fillStyle = ['#7a6c5d', '#a05a4a', '#5b6770', '#8d8471'][Math.floor(random() * 4)];
                g.fillRect(x, 620 - height, 140, height);
                g.fillStyle = i % 2 ? '#ffe9a8' : '#394955';
                for (let row = 620 - height + 20; row < 590; row += 45) {
                    for (let column = x + 15; column < x + 125; column += 35) {
                        g.fillRect(column, row, 20, 25);
                    }
                }
            }
            g.fillStyle = '#444';
            g.beginPath();
            g.moveTo(0, 1024);
            g.lineTo(600, 620);
            g.lineTo(744, 620);
            g.lineTo(1344, 1024);
            g.fill();
            g.fillStyle = '#bbb';
            g.fillRect(0, 620, 1344, 12);
            g.fillStyle = '#f4f4f4';
            for (let dash = 0; dash < 6; dash++) {
                const y = 640 + dash * dash * 12;
                g.fillRect(668 - dash * 2, y, 8 + dash * 4, 10 + dash * 6);
            }
        },
    };
    const base64 = (bytes) => {
        let text = '';
        for (let at = 0; at < bytes.length; at += 8192) {
            text += String.fromCharCode(...bytes.subarray(at, at + 8192));
        }
        return btoa(text);
    };
    return scenes.reduce(
        (done, scene, i) =>
            done.then(async (encoded) => {
                draw[scene](i);
                const blob = await new Promise((made) => {
                    canvas.toBlob(made, 'image/jpeg', 0.85);
                });
                return [...encoded, base64(new Uint8Array(await blob.arrayBuffer()))];
            }),
        Promise.resolve([]),
    );
}

const browser = await launchChromium(process.env.BROWSER ?? '/usr/bin/chromium');
try {
    const painter = await browser.newPage();
    const jpegs = await painter.evaluate(
        drawScenes,
        shots.map(([scene]) => scene),
    );
    await painter.close();
    const files = shots.map(([, keyword, date, date3], i) => {
        const name = `DSC${String(i + 1).padStart(5, '0')}.JPG`;
        writeFileSync(join(folder, name), cameraFile(Buffer.from(jpegs[i], 'base64'), keyword, date, date3));
        return name;
    });
    files.push('notes.txt');
    writeFileSync(join(folder, 'notes.txt'), 'Not a picture: the camera wrote no such file.\n');

    for (const [
        name,
        width,
        height,
        what,
        colorScheme,
    ] of /** @type {[string, number, number, string, 'light' | 'dark'][]} */ ([
        ['picprobe-in-a-browser.png', 1280, 800, 'table', 'light'],
        ['picprobe-view.png', 1280, 800, 'view', 'light'],
        ['picprobe-timeline.png', 1280, 800, 'timeline', 'light'],
        ['picprobe-on-a-phone.png', 390, 844, 'table', 'light'],
        ['picprobe-dark.png', 1280, 800, 'table', 'dark'],
    ])) {
        const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1, colorScheme });
        const tab = await context.newPage();
        await tab.goto(pathToFileURL(resolve(page)).href);
        await tab.getByRole('status').filter({ hasText: 'No pictures read yet.' }).waitFor();
        await tab.getByLabel('Choose pictures').setInputFiles(files.map((file) => join(folder, file)));
        await tab
            .getByRole('status')
            .filter({ hasText: / read;/ })
            .waitFor();
        // Every picture in the table drawn, or its placeholder put in.
        await tab.waitForFunction(() =>
            [...document.querySelectorAll('.thumbnail')].every((box) => box.classList.contains('drawn')),
        );
        if (what === 'view') {
            await tab.getByRole('button', { name: files[4], exact: true }).click();
            await tab.getByRole('dialog').waitFor();
            await tab.waitForFunction(
                () => /** @type {HTMLImageElement | null} */ (document.querySelector('.view-picture img'))?.complete,
            );
        } else if (what === 'timeline') {
            // A month chosen: the table below shows its pictures only.
            await tab.getByRole('button', { name: /^March 1999: / }).click();
        }
        await tab.screenshot({ path: join(out, name) });
        console.log(`${join(out, name)}: ${width} x ${height}`);
        await context.close();
    }
} finally {
    await browser.close();
    rmSync(folder, { recursive: true, force: true });
}
