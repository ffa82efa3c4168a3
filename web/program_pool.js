// The page's workers, two (one on a single core), each running the program with a memory
// of its own (program_worker.js). The reads bound the page more than the runs: a run
// costs 0.02 to 0.05 ms, and two workers run as fast as Firefox reads, the fastest
// engine. More workers vie with the page's own thread for the cores: WebKit tells of four
// cores on a machine of two, and with four workers its table of 1,000 came 0.1 s later.
// The page hands them the pictures' first bytes a batch at a time; each worker holds up
// to two batches, so that it has the next at hand when it finishes one. A worker that
// fails is replaced, and the batches it held go to another; a batch that has failed two
// workers is given up.
const workersAtMost = 2;
const batchesAhead = 2;
const triesPerBatch = 2;

function startWorker(url, compiled) {
    const worker = new Worker(url);
    return new Promise((ready, failed) => {
        worker.onmessage = ({ data }) => ready({ worker, bytesToRead: data.bytesToRead });
        worker.onerror = (event) => {
            event.preventDefault?.();
            worker.terminate();
            failed(new Error(event.message || 'a worker did not start'));
        };
        worker.postMessage({ compiled });
    });
}

// Starts `count` workers from the script's text; answers those that started, or the
// error of the first that did not when none did.
async function startSome(source, compiled, count) {
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    try {
        const tried = await Promise.allSettled(Array.from({ length: count }, () => startWorker(url, compiled)));
        const started = tried.filter(({ status }) => status === 'fulfilled').map(({ value }) => value);
        if (started.length === 0) {
            throw tried[0].reason;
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
export async function startWorkers(source, compiled) {
    const count = Math.max(1, Math.min(navigator.hardwareConcurrency || 1, workersAtMost));
    const started = await startSome(source, compiled, count);

    const waiting = []; // batches not handed out yet: {message, answer, fail, tries}
    const held = new Map(); // each working worker's batches, by their numbers
    let numbered = 0;
    let starting = 0; // replacements not ready yet
    let lastFailure = null;

    const handOut = () => {
        for (const [worker, batches] of held) {
            while (batches.size < batchesAhead && waiting.length > 0) {
                const batch = waiting.shift();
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
    const employ = (worker) => {
        held.set(worker, new Map());
        worker.onmessage = ({ data: { batch, runs } }) => {
            const batches = held.get(worker);
            const answered = batches?.get(batch);
            if (answered) {
                batches.delete(batch);
                answered.answer(runs);
            }
            handOut();
        };
        // A worker that throws or cannot take a message has failed: its batches go back
        // to the front of the queue, and a fresh worker takes its place.
        const failed = (event) => {
            event.preventDefault?.();
            if (!held.has(worker)) {
                return;
            }
            lastFailure = new Error(`a worker failed: ${event.message || event.type}`);
            worker.terminate();
            const lost = [...held.get(worker).values()];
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
            startSome(source, compiled, 1).then(([replacement]) => {
                starting -= 1;
                employ(replacement.worker);
                handOut();
            }, (error) => {
                starting -= 1;
                lastFailure = error;
                giveUpIfNoneLeft();
            });
            handOut();
        };
        worker.onerror = failed;
        worker.onmessageerror = failed;
    };
    for (const { worker } of started) {
        employ(worker);
    }

    const run = (contents, paths) => new Promise((answer, fail) => {
        waiting.push({ message: { batch: numbered++, contents, paths }, answer, fail, tries: 0 });
        handOut();
        giveUpIfNoneLeft();
    });
    return { bytesToRead: started[0].bytesToRead, run };
}
