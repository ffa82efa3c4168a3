// The page's workers, two (one on a single core), each running the program with a memory
// of its own (program_worker.js). The reads bound the page more than the runs: a run
// costs 0.02 to 0.05 ms, and two workers run as fast as Firefox reads, the fastest
// engine. More workers vie with the page's own thread for the cores: WebKit tells of four
// cores on a machine of two, and with four workers its table of 1,000 came 0.1 s later.
// The page hands them the pictures' first bytes a batch at a time; each worker holds up
// to two batches, so that it has the next at hand when it finishes one. A worker that
// fails is replaced, and the batches it held go to another; a batch that has failed two
// workers is given up.
/** @typedef {import('./wasi_host.js').Compiled} Compiled */
/** @typedef {import('./report.js').PictureRun} PictureRun */
/**
 * The messages between the page and a worker. The page starts a worker with the compiled
 * program, and the worker answers how many bytes from a file's start the program can look
 * at; then the page hands it batches, and it answers each batch's runs, in order.
 * @typedef {{ compiled: Compiled }} StartMessage
 * @typedef {{ bytesToRead: number }} ReadyMessage
 * @typedef {{ batch: number, contents: (Uint8Array | null)[], paths: string[] }} BatchMessage
 * @typedef {{ batch: number, runs: PictureRun[] }} RunsMessage
 */
/**
 * A batch in the pool: its message, how to answer or fail it, and how many workers it failed.
 * @typedef {Object} Batch
 * @property {BatchMessage} message
 * @property {(runs: PictureRun[]) => void} answer
 * @property {(error: unknown) => void} fail
 * @property {number} tries
 */

const workersAtMost = 2;
const batchesAhead = 2;
const triesPerBatch = 2;

/**
 * @param {string} url
 * @param {Compiled} compiled
 * @returns {Promise<{ worker: Worker, bytesToRead: number }>}
 */
function startWorker(url, compiled) {
    const worker = new Worker(url);
    return new Promise((ready, failed) => {
        worker.onmessage = (/** @type {MessageEvent<ReadyMessage>} */ { data }) =>
            ready({ worker, bytesToRead: data.bytesToRead });
        worker.onerror = (event) => {
            event.preventDefault?.();
            worker.terminate();
            failed(new Error(event.message || 'a worker did not start'));
        };
        worker.postMessage(/** @satisfies {StartMessage} */ ({ compiled }));
    });
}

// Starts `count` workers from the script's text; answers those that started, or the
// error of the first that did not when none did.
/**
 * @param {string} source
 * @param {Compiled} compiled
 * @param {number} count
 */
async function startSome(source, compiled, count) {
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    try {
        const tried = await Promise.allSettled(Array.from({ length: count }, () => startWorker(url, compiled)));
        const started = tried.flatMap((each) => (each.status === 'fulfilled' ? [each.value] : []));
        if (started.length === 0) {
            throw /** @type {PromiseRejectedResult} */ (tried[0]).reason;
        }
        return started;
    } finally {
        URL.revokeObjectURL(url);
    }
}

// Starts the workers and hands each the compiled program (compileProgram). Once they are
// ready, answers how many bytes from a file's start the program can look at, and
// `run(contents, paths)`: the runs of one batch, in order, where `contents` holds each
// picture's first bytes, or null for a file the browser could not read. It fails when
// no worker could run the batch. Rejects when no worker starts at all.
/**
 * @param {string} source
 * @param {Compiled} compiled
 * @returns {Promise<{ bytesToRead: number,
 *     run: (contents: (Uint8Array | null)[], paths: string[]) => Promise<PictureRun[]> }>}
 */
export async function startWorkers(source, compiled) {
    const count = Math.max(1, Math.min(navigator.hardwareConcurrency || 1, workersAtMost));
    const started = await startSome(source, compiled, count);

    /** @type {Batch[]} */
    const waiting = []; // batches not handed out yet
    /** @type {Map<Worker, Map<number, Batch>>} */
    const held = new Map(); // each working worker's batches, by their numbers
    let numbered = 0;
    let starting = 0; // replacements not ready yet
    /** @type {unknown} */
    let lastFailure = null;

    const handOut = () => {
        for (const [worker, batches] of held) {
            while (batches.size < batchesAhead && waiting.length > 0) {
                const batch = /** @type {Batch} */ (waiting.shift());
                batches.set(batch.message.batch, batch);
                // Copied, not handed over: a batch may have to go to another worker.
                worker.postMessage(batch.message);
            }
        }
    };
    // With no worker left, and none on its way, nothing waiting can run.
    const giveUpIfNoneLeft = () => {
        if (held.size === 0 && starting === 0) {
            for (const batch of waiting.splice(0)) {
                batch.fail(lastFailure);
            }
        }
    };
    /** @param {Worker} worker */
    const employ = (worker) => {
        held.set(worker, new Map());
        worker.onmessage = (/** @type {MessageEvent<RunsMessage>} */ { data: { batch, runs } }) => {
            const batches = held.get(worker);
            const answered = batches?.get(batch);
            if (batches && answered) {
                batches.delete(batch);
                answered.answer(runs);
            }
            handOut();
        };
        // A worker that throws or cannot take a message has failed: its batches go back
        // to the front of the queue, and a fresh worker takes its place.
        /** @param {Event & { message?: string }} event */
        const failed = (event) => {
            event.preventDefault?.();
            if (!held.has(worker)) {
                return;
            }
            lastFailure = new Error(`a worker failed: ${event.message || event.type}`);
            worker.terminate();
            const lost = [.../** @type {Map<number, Batch>} */ (held.get(worker)).values()];
            held.delete(worker);
            for (const batch of lost.reverse()) {
                batch.tries += 1;
                if (batch.tries >= triesPerBatch) {
                    batch.fail(lastFailure);
                } else {
                    waiting.unshift(batch);
                }
            }
            starting += 1;
            startSome(source, compiled, 1).then(
                ([replacement]) => {
                    starting -= 1;
                    employ(replacement.worker);
                    handOut();
                },
                (error) => {
                    starting -= 1;
                    lastFailure = error;
                    giveUpIfNoneLeft();
                },
            );
            handOut();
        };
        worker.onerror = failed;
        worker.onmessageerror = failed;
    };
    for (const { worker } of started) {
        employ(worker);
    }

    /** @type {(contents: (Uint8Array | null)[], paths: string[]) => Promise<PictureRun[]>} */
    const run = (contents, paths) =>
        new Promise((answer, fail) => {
            waiting.push({ message: { batch: numbered++, contents, paths }, answer, fail, tries: 0 });
            handOut();
            giveUpIfNoneLeft();
        });
    return { bytesToRead: started[0].bytesToRead, run };
}
