// The page's small modules on their own, under Node: the worker pool's bookkeeping, the
// reading of a file's first bytes, and a worker's row for a file it was never handed.
// Stand-ins play the worker and the file, since what is tested is each module's own
// bookkeeping; the engines' real workers and streams are the browser cases' to test.
//   PICPROBE_SOURCE=. node --test modules.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// The page's modules as they are, in a folder that Node reads as ES modules.
let modules;
before(() => {
    modules = mkdtempSync(join(tmpdir(), 'picprobe-modules-'));
    cpSync(join(process.env.PICPROBE_SOURCE, 'web'), modules, {
        recursive: true,
        filter: (path) => !/\.(html|css|sh|cpp)$/.test(path),
    });
    writeFileSync(join(modules, 'package.json'), '{"type": "module"}');
});
after(() => rmSync(modules, { recursive: true, force: true }));
const load = (name) => import(join(modules, name));

// A worker that the test answers for: it keeps what it is sent, and says it is ready as
// the program's worker does once it has the compiled program.
class StandInWorker {
    static made = [];

    static startsFailing = false;

    /** @type {(event: { data: unknown }) => void} */
    onmessage = null;

    /** @type {(event: { message: string, preventDefault(): void }) => void} */
    onerror = null;

    constructor(url) {
        this.url = url;
        this.received = [];
        this.terminated = false;
        StandInWorker.made.push(this);
    }

    postMessage(message, transfer = []) {
        if (message.compiled) {
            queueMicrotask(() =>
                StandInWorker.startsFailing ? this.fail('no memory') : this.onmessage({ data: { bytesToRead: 476 } }),
            );
        } else {
            this.received.push({ message, transfer });
        }
    }

    answer(batch) {
        this.onmessage({ data: { batch, runs: [`runs of batch ${batch}`] } });
    }

    // An error the worker did not catch, as the browser reports it to the page.
    fail(message) {
        this.onerror({ message, preventDefault() {} });
    }

    terminate() {
        this.terminated = true;
    }

    batches() {
        return this.received.map(({ message }) => message.batch);
    }
}

// Starts the pool with two stand-in workers; answers the pool and the object URLs made and revoked.
async function twoWorkers() {
    StandInWorker.made = [];
    StandInWorker.startsFailing = false;
    const urls = { made: [], revoked: [] };
    const { createObjectURL, revokeObjectURL } = URL;
    globalThis.Worker = /** @type {any} */ (StandInWorker);
    Object.defineProperty(globalThis, 'navigator', { value: { hardwareConcurrency: 2 }, configurable: true });
    URL.createObjectURL = (blob) => {
        urls.made.push(createObjectURL(blob));
        return urls.made.at(-1);
    };
    URL.revokeObjectURL = (url) => {
        urls.revoked.push(url);
        revokeObjectURL(url);
    };
    try {
        const { startWorkers } = await load('program_pool.js');
        const pool = await startWorkers('postMessage(0)', { module: 'compiled' });
        return { pool, urls, workers: StandInWorker.made };
    } finally {
        Object.assign(URL, { createObjectURL, revokeObjectURL });
    }
}

// Whether a promise has settled by the time the queued reactions have run.
async function settled(promise) {
    const unsettled = Symbol('unsettled');
    return (
        (await Promise.race([
            promise,
            new Promise((wait) => {
                setImmediate(() => wait(unsettled));
            }),
        ])) !== unsettled
    );
}

test('the pool holds two batches a worker, and matches each answer to the batch it names', async () => {
    const { pool, workers } = await twoWorkers();
    assert.equal(pool.bytesToRead, 476);
    assert.equal(workers.length, 2);
    const [first, second] = workers;
    const batch = (n) => [new Uint8Array([n]), null];
    const runs = Array.from({ length: 6 }, (_, n) => pool.run(batch(n), [`${n}.jpg`, `${n}-unread.jpg`]));
    // Two batches each; batches 4 and 5 wait for an answer.
    assert.deepEqual(first.batches(), [0, 1]);
    assert.deepEqual(second.batches(), [2, 3]);
    // The bytes are copied, not handed over: the page keeps them for another worker.
    const { message, transfer } = second.received[1];
    assert.deepEqual(message.paths, ['3.jpg', '3-unread.jpg']);
    assert.deepEqual(message.contents, batch(3));
    assert.deepEqual(transfer, []);

    // The second worker answers its later batch first: that batch's runs, and no other's.
    second.answer(3);
    assert.deepEqual(await runs[3], ['runs of batch 3']);
    assert.deepEqual(await Promise.all(runs.slice(0, 3).map(settled)), [false, false, false]);
    // Its place goes to the next batch waiting, and to that worker alone.
    assert.deepEqual(second.batches(), [2, 3, 4]);
    assert.deepEqual(first.batches(), [0, 1]);

    first.answer(1);
    assert.deepEqual(first.batches(), [0, 1, 5]);
    for (const [worker, answered] of [
        [first, 0],
        [second, 4],
        [second, 2],
        [first, 5],
    ]) {
        worker.answer(answered);
    }
    assert.deepEqual(
        await Promise.all(runs),
        runs.map((_, n) => [`runs of batch ${n}`]),
    );
});

// Lets the stand-ins start and the pool's reactions run.
const settle = () =>
    new Promise((done) => {
        setImmediate(done);
    });

test('a worker that fails is replaced, and the batches it held run on the others', async () => {
    const {
        pool,
        workers: [first, second],
    } = await twoWorkers();
    const runs = Array.from({ length: 5 }, (_, n) => pool.run([new Uint8Array([n])], [`${n}.jpg`]));
    assert.deepEqual(
        [first.batches(), second.batches()],
        [
            [0, 1],
            [2, 3],
        ],
    );
    first.fail('a worker that throws');
    assert.equal(first.terminated, true);
    // Its batches go to the front of the queue; the other worker takes them as it answers.
    second.answer(2);
    assert.deepEqual(second.batches(), [2, 3, 0]);
    await settle();
    const third = StandInWorker.made[2];
    assert.deepEqual(third.batches(), [1, 4]);
    for (const [worker, answered] of [
        [second, 3],
        [second, 0],
        [third, 1],
        [third, 4],
    ]) {
        worker.answer(answered);
    }
    assert.deepEqual(
        await Promise.all(runs),
        runs.map((_, n) => [`runs of batch ${n}`]),
    );
    // A late answer of the failed worker changes nothing.
    first.answer(0);
});

test('a batch that fails two workers is given up, and with no worker left none can run', async () => {
    const {
        pool,
        workers: [first, second],
    } = await twoWorkers();
    const doomed = pool.run([null], ['doomed.jpg']);
    first.fail('first failure');
    await settle();
    const [taker] = StandInWorker.made.filter((worker) => !worker.terminated && worker.batches().includes(0));
    assert.equal(taker, second);
    second.fail('second failure');
    await assert.rejects(doomed, /a worker failed: second failure/);
    await settle();
    // No replacement can start now: what waits, and what comes, fails instead of waiting.
    StandInWorker.startsFailing = true;
    for (const worker of StandInWorker.made.filter(({ terminated }) => !terminated)) {
        worker.fail('gone');
    }
    await settle();
    await assert.rejects(pool.run([null], ['late.jpg']), /no memory/);
});

test('no pool starts when no worker can', async () => {
    StandInWorker.made = [];
    StandInWorker.startsFailing = true;
    globalThis.Worker = /** @type {any} */ (StandInWorker);
    const { startWorkers } = await load('program_pool.js');
    await assert.rejects(startWorkers('postMessage(0)', {}), /no memory/);
});

test("the workers' script URL is revoked once they have started", async () => {
    const { urls, workers } = await twoWorkers();
    assert.equal(urls.made.length, 1);
    assert.deepEqual(
        workers.map((worker) => worker.url),
        [urls.made[0], urls.made[0]],
    );
    assert.deepEqual(urls.revoked, urls.made);
});

// A file whose stream gives its bytes in the parts listed (the last repeated), and
// records whether it was cancelled; `failAfter` parts in, the stream fails.
/**
 * @param {number} size
 * @param {{ parts?: number[], failAfter?: number }} [how]
 */
function standInFile(size, { parts = [100], failAfter } = {}) {
    const bytes = Uint8Array.from({ length: size }, (_, i) => (i * 7 + 3) % 256);
    const file = { bytes, cancelled: false, partsGiven: 0 };
    file.stream = () => {
        let at = 0;
        return new ReadableStream(
            {
                pull(controller) {
                    if (file.partsGiven === failAfter) {
                        controller.error(new Error('the file changed'));
                        return;
                    }
                    if (at === size) {
                        controller.close();
                        return;
                    }
                    const length = Math.min(parts[Math.min(file.partsGiven, parts.length - 1)], size - at);
                    controller.enqueue(bytes.slice(at, at + length));
                    at += length;
                    file.partsGiven += 1;
                },
                cancel() {
                    file.cancelled = true;
                },
            },
            { highWaterMark: 0 },
        );
    };
    return file;
}

test("a file's first bytes: as many as wanted, from any parts, and the stream let go", async (t) => {
    const { firstBytes } = await load('first_bytes.js');
    /** @type {[string, any, number, boolean][]} */
    const cases = [
        // name, file, bytes wanted back, whether it must be cancelled
        ['parts of 100 bytes, the last one cut', standInFile(1000), 476, true],
        ['parts smaller and larger than a field', standInFile(1000, { parts: [7, 13, 1, 300, 500] }), 476, true],
        ['one part larger than wanted', standInFile(5000, { parts: [4096] }), 476, true],
        ['exactly as long as wanted', standInFile(476), 476, true],
        ['shorter than the fields', standInFile(300), 300, false],
        ['empty', standInFile(0), 0, false],
    ];
    for (const [name, file, wanted, cancelled] of cases) {
        await t.test(name, async () => {
            const read = await firstBytes(file, 476);
            assert.ok(read instanceof Uint8Array);
            assert.deepEqual(read, file.bytes.subarray(0, wanted));
            // The rest of a longer file is let go.
            assert.equal(file.cancelled, cancelled);
        });
    }
    await t.test('no part asked for once enough is in', async () => {
        const file = standInFile(100000);
        await firstBytes(file, 476);
        assert.equal(file.partsGiven, 5);
    });
});

test('a file whose stream fails, or that gives no stream, is not read', async () => {
    const { firstBytes } = await load('first_bytes.js');
    assert.equal(await firstBytes(standInFile(1000, { failAfter: 2 }), 476), null);
    assert.equal(await firstBytes(standInFile(1000, { failAfter: 0 }), 476), null);
    assert.equal(
        await firstBytes(
            {
                stream: () => {
                    throw new Error('gone');
                },
            },
            476,
        ),
        null,
    );
});

// The worker's row for a file it was never handed comes from the program itself, as every
// row does: the WebAssembly build's, where the leg has one.
test(
    'a file the browser could not hand over has no exit status: the program never ran',
    { skip: process.env.PICPROBE_WASM ? false : 'no WebAssembly build to run' },
    async () => {
        const posted = [];
        globalThis.onmessage = null;
        globalThis.postMessage = (message) => posted.push(message);
        await load('program_worker.js');
        const { compileProgram, programOf } = await load('wasi_host.js');
        const compiled = await compileProgram(readFileSync(process.env.PICPROBE_WASM));
        /** @type {any} */ (globalThis).onmessage({ data: { compiled } });
        assert.equal(posted.shift().bytesToRead, 476);
        /** @type {any} */ (globalThis).onmessage({ data: { batch: 7, contents: [null], paths: ['gone.jpg'] } });
        const [
            {
                batch,
                runs: [{ row, streams, status, end }],
            },
        ] = posted;
        assert.equal(batch, 7);
        assert.equal(status, null);
        assert.deepEqual(streams, []);
        assert.equal(end, 'Not run: The browser could not read this file.');
        assert.equal(row.exit_status, '');
        assert.equal(row.outcome, 'could not be read');
        const { csvOf } = await load('report.js');
        assert.equal(
            csvOf(programOf(compiled), [row]).split('\r\n')[1],
            'gone.jpg,,,,,,,,,,,,,The browser could not read this file.',
        );
    },
);

// The program runs again and again in one instance, each run put back as instantiated.
// Runs stopped mid-call, as a trap stops them (with the stack in use, and with a line of
// the report written but not yet taken), leave no trace: a run after them, and after
// thousands more, answers as the first did.
test(
    'each run in the one instance answers as a fresh instance would',
    { skip: process.env.PICPROBE_WASM ? false : 'no WebAssembly build to run' },
    async () => {
        const { compileProgram, programOf, runPicprobe } = await load('wasi_host.js');
        // The system call to stop in, while `stopIn` names it.
        let stopIn = null;
        const Instance = WebAssembly.Instance;
        /** @type {any} */ (WebAssembly).Instance = function stopping(module, imports) {
            const calls = Object.fromEntries(
                Object.entries(imports.wasi_snapshot_preview1).map(([name, call]) => [
                    name,
                    (...args) => {
                        if (name === stopIn) {
                            throw new Error(`stopped in ${name}`);
                        }
                        return call(...args);
                    },
                ]),
            );
            return new Instance(module, { ...imports, wasi_snapshot_preview1: calls });
        };
        let program;
        try {
            program = programOf(await compileProgram(readFileSync(process.env.PICPROBE_WASM)));
        } finally {
            WebAssembly.Instance = Instance;
        }
        const picture = readFileSync(join(process.env.PICPROBE_SOURCE, 'examples', 'sample.jpg')).subarray(0, 476);
        const written = () => {
            const { pieces, status } = runPicprobe(program, ['picprobe', 'DSC00001.JPG'], picture);
            return [status, ...pieces.map(({ stream, bytes }) => `${stream}: ${Buffer.from(bytes)}`)];
        };
        const first = written();
        assert.match(first.join('\n'), /BEACH/);
        for (const call of ['fd_read', 'fd_write']) {
            for (let stop = 0; stop < 200; stop++) {
                stopIn = call;
                assert.throws(written, new RegExp(`stopped in ${call}`));
                stopIn = null;
                assert.deepEqual(written(), first, `after ${stop + 1} stops in ${call}`);
            }
        }
        for (let run = 0; run < 5000; run++) {
            written();
        }
        assert.deepEqual(written(), first);
    },
);

// The host's calls, as the program makes them, into the real module's memory: a buffer
// that runs past the memory's end is refused, not filled in part or dropped; a seek's
// result is a whole 64-bit offset, whatever the memory held there.
test(
    "the host refuses a read past the memory's end, and answers a seek past 4 GiB whole",
    { skip: process.env.PICPROBE_WASM ? false : 'no WebAssembly build to run' },
    async () => {
        const { compileProgram, programOf } = await load('wasi_host.js');
        const program = programOf(await compileProgram(readFileSync(process.env.PICPROBE_WASM)));
        const { fd_read, fd_seek } = program.calls;
        const picture = 4; // the descriptor path_open hands out
        const [success, fault] = [0, 21];
        const memory = () => new DataView(program.memory.buffer);
        const end = program.memory.buffer.byteLength;
        // An iovec and the count read, near the memory's top, clear of the program's data.
        const [iovs, result] = [end - 64, end - 56];
        const read = (into, room) => {
            memory().setUint32(iovs, into, true);
            memory().setUint32(iovs + 4, room, true);
            memory().setUint32(result, 0xdeadbeef, true);
            return fd_read(picture, iovs, 1, result);
        };
        program.run = { args: [], bytes: Uint8Array.from([1, 2, 3, 4, 5, 6, 7, 8]), position: 0, pieces: [] };
        try {
            assert.equal(read(end - 40, 4), success);
            assert.deepEqual([...new Uint8Array(program.memory.buffer, end - 40, 4)], [1, 2, 3, 4]);
            assert.equal(memory().getUint32(result, true), 4);
            for (const [into, room] of [
                [end - 2, 4],
                [end, 1],
                [0xfffffff0, 0x20],
            ]) {
                assert.equal(read(into, room), fault, `a buffer of ${room} at ${into}`);
                assert.equal(memory().getUint32(result, true), 0xdeadbeef, 'no count is answered');
                assert.equal(program.run.position, 4, 'nothing is taken from the picture');
            }
            for (const [offset, whence, at] of [
                [2n ** 32n + 5n, 0, 2n ** 32n + 5n],
                [3n, 1, 2n ** 32n + 8n],
                [-2n, 2, 6n],
                [2n ** 40n, 2, 2n ** 40n + 8n],
            ]) {
                memory().setBigUint64(result, 0xffffffffffffffffn, true);
                assert.equal(fd_seek(picture, offset, whence, result), success);
                assert.equal(memory().getBigUint64(result, true), at, `a seek by ${offset} from ${whence}`);
            }
        } finally {
            program.run = null;
        }
    },
);

// Each try of a browser case in a folder of its own: the retry after an unanswered driver
// starts clean, and any other failure is not tried again.
test('a case tried again starts in a fresh folder, and only an unanswered driver tries it again', async () => {
    const { tried } = await import('./tries.mjs');
    const within = mkdtempSync(join(tmpdir(), 'picprobe-tries-'));
    try {
        const unanswered = (error) => error.message === 'unanswered';
        const said = [];
        let restarts = 0;
        const how = {
            within,
            unanswered,
            restart: async () => {
                restarts++;
            },
            say: (text) => {
                said.push(text);
            },
        };
        const seen = [];
        const answer = await tried(async (caseFolder) => {
            seen.push({ caseFolder, files: readdirSync(caseFolder) });
            // Made on every try, as the case that failed with EEXIST made its folder.
            mkdirSync(join(caseFolder, 'three-hundred'));
            if (seen.length === 1) {
                throw new Error('unanswered');
            }
            return 'passed';
        }, how);
        assert.equal(answer, 'passed');
        assert.equal(seen.length, 2);
        assert.notEqual(seen[0].caseFolder, seen[1].caseFolder);
        assert.deepEqual(seen[1].files, [], 'the second try starts clean');
        assert.equal(restarts, 1);
        assert.deepEqual(said, ['unanswered: the case runs again with the driver started afresh']);
        assert.deepEqual(readdirSync(within), [], "each try's folder is taken away");

        for (const [failure, tries] of /** @type {[Error, number][]} */ ([
            [new Error('an assertion'), 1],
            [new Error('unanswered'), 2],
        ])) {
            let count = 0;
            await assert.rejects(
                tried(async () => {
                    count++;
                    throw failure;
                }, how),
                failure,
            );
            assert.equal(count, tries, failure.message);
        }
    } finally {
        rmSync(within, { recursive: true, force: true });
    }
});
