// What picprobe reads, judged by two Exif readers that no one here wrote: exiftool and
// exiv2 read the samples and camera files that vary every value, and each line of
// picprobe's report must say what their tags hold.
//   PICPROBE=build/picprobe WRITE_FIXTURES=build/tests/write_fixtures \
//   PICPROBE_SOURCE=. node --test oracle.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const examples = join(process.env.PICPROBE_SOURCE, 'examples');
let folder;
let pictures;

before(() => {
    folder = mkdtempSync(join(tmpdir(), 'picprobe-oracle-'));
    execFileSync(process.env.WRITE_FIXTURES, [folder]);
    for (const sample of ['sample.jpg', 'dates_disagree.jpg']) {
        copyFileSync(join(examples, sample), join(folder, sample));
    }
    pictures = readdirSync(folder).sort();
});

after(() => rmSync(folder, { recursive: true, force: true }));

// picprobe's report as values: each labelled line, the size split, and its messages.
function picprobe(file) {
    const run = spawnSync(process.env.PICPROBE, [file], { encoding: 'latin1' });
    const values = { status: run.status, err: run.stderr, out: run.stdout };
    for (const line of run.stdout.split('\n')) {
        const labelled = /^ *([A-Za-z0-9 ]+): (.*)$/.exec(line);
        if (labelled) {
            values[labelled[1]] = labelled[2];
        }
    }
    return values;
}

function exiftool(files) {
    const tags = [
        '-ImageDescription',
        '-Make',
        '-ISO',
        '-ExifImageWidth',
        '-ExifImageHeight',
        '-ModifyDate',
        '-DateTimeOriginal',
        '-CreateDate',
        '-CompressedBitsPerPixel',
        '-ShutterSpeedValue',
        '-ApertureValue',
    ];
    const json = execFileSync('exiftool', ['-j', '-n', '-charset', 'latin1', ...tags, ...files], {
        encoding: 'latin1',
    });
    return new Map(JSON.parse(json).map((read) => [read.SourceFile, read]));
}

// exiv2's tags as printed, rationals as "numerator/denominator".
function exiv2(file) {
    const printed = execFileSync('exiv2', ['-PEkv', file], { encoding: 'latin1' });
    return Object.fromEntries(
        printed
            .split('\n')
            .filter(Boolean)
            .map((line) => {
                const [, key, value] = /^(\S+)\s*(.*)$/.exec(line);
                return [key.replace(/^Exif\.(Image|Photo)\./, ''), value];
            }),
    );
}

const ratio = (rational) => {
    const [numerator, denominator] = rational.split('/').map(Number);
    return numerator / denominator;
};
const hundredths = (value) => Math.round(value * 100) / 100;
const qualities = { 1: 'Low', 3: 'Medium', 6: 'High' };
// Within a sixth of a stop: the camera's names are rounded.
const sixthOfAStop = 1 / 6;

// What picprobe must say, from one reader's values: Tv and Av are the APEX values, the
// shutter and aperture codes 100 times them.
function expectSame(name, read, { keyword, iso, width, height, dates, bits, tv, av }) {
    const said = picprobe(join(folder, name));
    assert.equal(said.status, 0, `${name}: ${said.err}`);
    assert.equal(said.Keyword ?? '', keyword, `${name}: keyword`);
    assert.equal(said.ISO, String(iso), `${name}: ISO`);
    assert.equal(said.Size, `${width} x ${height}`, `${name}: size`);
    assert.deepEqual([said.Date1, said.Date2, said.Date3], dates, `${name}: dates`);
    assert.equal(said.Quality, qualities[bits], `${name}: quality`);
    assert.equal(said.out.includes('ERROR: unknown Quality\n'), !(bits in qualities), `${name}: quality`);

    // The camera's tables run from Tv 4 to 11 and Av 2.25 to 7, in quarter stops.
    const inTable = (value, first, last) => Number.isInteger(value * 4) && value >= first && value <= last;
    if (inTable(tv, 4, 11)) {
        const stops = Math.log2(Number(said['Shutter Speed']) / 2 ** tv);
        assert.ok(Math.abs(stops) <= sixthOfAStop, `${name} (${read}): shutter ${said['Shutter Speed']} for Tv ${tv}`);
    } else {
        assert.equal(said['Shutter Speed'], undefined, `${name} (${read}): Tv ${tv}`);
        assert.match(said.err, /ERROR: bad shutter speed value/, `${name} (${read}): Tv ${tv}`);
    }
    if (inTable(av, 2.25, 7)) {
        const stops = 2 * Math.log2(Number(said.Aperature) / 2 ** (av / 2));
        assert.ok(Math.abs(stops) <= sixthOfAStop, `${name} (${read}): aperture ${said.Aperature} for Av ${av}`);
    } else {
        assert.equal(said.Aperature, undefined, `${name} (${read}): Av ${av}`);
        assert.match(said.err, /ERROR: bad aperature value/, `${name} (${read}): Av ${av}`);
    }
}

test('exiftool reads each value that picprobe reports', () => {
    const read = exiftool(pictures.map((name) => join(folder, name)));
    for (const name of pictures) {
        const tags = read.get(join(folder, name));
        assert.equal(tags.Make, 'SONY', name);
        expectSame(name, 'exiftool', {
            keyword: String(tags.ImageDescription ?? ''),
            iso: tags.ISO,
            width: tags.ExifImageWidth,
            height: tags.ExifImageHeight,
            dates: [tags.ModifyDate, tags.DateTimeOriginal, tags.CreateDate],
            bits: tags.CompressedBitsPerPixel,
            // exiftool gives the exposure time 2^-Tv and the f-number 2^(Av/2), rounded
            // in print; the camera writes Tv and Av in hundredths.
            tv: hundredths(-Math.log2(tags.ShutterSpeedValue)),
            av: hundredths(2 * Math.log2(tags.ApertureValue)),
        });
    }
});

test('exiv2 reads each value that picprobe reports', () => {
    for (const name of pictures) {
        const tags = exiv2(join(folder, name));
        assert.equal(tags.Make, 'SONY', name);
        expectSame(name, 'exiv2', {
            keyword: tags.ImageDescription,
            iso: tags.ISOSpeedRatings,
            width: tags.PixelXDimension,
            height: tags.PixelYDimension,
            dates: [tags.DateTime, tags.DateTimeOriginal, tags.DateTimeDigitized],
            bits: ratio(tags.CompressedBitsPerPixel),
            tv: ratio(tags.ShutterSpeedValue),
            av: ratio(tags.ApertureValue),
        });
    }
});

// Every IFD entry the camera writes, in its order: tag, IFD, type and count. Exif fixes
// the dates' count at 20, their 19 characters and a NUL; exiftool -validate checks no count.
const cameraEntries = [
    '0x010e Image ImageDescription Ascii 20',
    '0x010f Image Make Ascii 6',
    '0x0110 Image Model Ascii 10',
    '0x0112 Image Orientation Short 1',
    '0x011a Image XResolution Rational 1',
    '0x011b Image YResolution Rational 1',
    '0x0128 Image ResolutionUnit Short 1',
    '0x0132 Image DateTime Ascii 20',
    '0x0213 Image YCbCrPositioning Short 1',
    '0x8769 Image ExifTag Long 1',
    '0x8822 Photo ExposureProgram Short 1',
    '0x8827 Photo ISOSpeedRatings Short 1',
    '0x9000 Photo ExifVersion Undefined 4',
    '0x9003 Photo DateTimeOriginal Ascii 20',
    '0x9004 Photo DateTimeDigitized Ascii 20',
    '0x9101 Photo ComponentsConfiguration Undefined 4',
    '0x9102 Photo CompressedBitsPerPixel Rational 1',
    '0x9201 Photo ShutterSpeedValue SRational 1',
    '0x9202 Photo ApertureValue Rational 1',
    '0x9204 Photo ExposureBiasValue SRational 1',
    '0x9207 Photo MeteringMode Short 1',
    '0x9209 Photo Flash Short 1',
    '0xa000 Photo FlashpixVersion Undefined 4',
    '0xa001 Photo ColorSpace Short 1',
    '0xa002 Photo PixelXDimension Long 1',
    '0xa003 Photo PixelYDimension Long 1',
];

test('exiv2 finds every IFD entry the camera writes, of its type and count, in the samples and fixtures', () => {
    for (const name of pictures) {
        const printed = execFileSync('exiv2', ['-pv', join(folder, name)], { encoding: 'latin1' });
        const entries = printed
            .split('\n')
            .filter(Boolean)
            .map((line) => line.split(/ +/).slice(0, 5).join(' '));
        assert.deepEqual(entries, cameraEntries, name);
    }
});

test('exiftool finds nothing wrong in the samples', () => {
    for (const sample of ['sample.jpg', 'dates_disagree.jpg']) {
        const said = execFileSync(
            'exiftool',
            ['-validate', '-warning', '-a', '-s', '-s', '-s', join(examples, sample)],
            { encoding: 'utf8' },
        );
        assert.equal(said, 'OK\n', sample);
    }
});

// A program that rewrites the Exif lays it out anew: the values move, and picprobe
// takes the picture for another camera's. So the README says: keep the originals.
test('a keyword rewritten by exiftool moves the values, and picprobe no longer reads the picture', () => {
    const rewritten = join(folder, 'rewritten.jpg');
    execFileSync('exiftool', ['-q', '-ImageDescription=HARBOUR', '-o', rewritten, join(examples, 'sample.jpg')]);
    assert.equal(execFileSync('exiftool', ['-s3', '-ImageDescription', rewritten], { encoding: 'utf8' }), 'HARBOUR\n');
    const said = picprobe(rewritten);
    assert.equal(said.status, 1);
    assert.equal(said.out, '');
    assert.match(said.err, /^ERROR: not a "SONY" file\.\n\(.*\)\n$/);
});
