// The page's workers, one per core that the browser admits to, each running the program
// with a memory of its own (program_worker.js). The page hands them the pictures' first
// bytes a batch at a time; each worker holds up to two batches, so that it has the next
// at hand when it finishes one.
const batchesAhead = 2;

function startWorker(url, compiled) {
    const worker = new Worker(url);
    return new Promise((ready, failed) => {
        worker.onmessage = ({ data }) => ready({ worker, bytesToRead: data.bytesToRead });
        worker.onerror = (event) => failed(new Error(event.message || 'a worker did not start'));
        worker.postMessage({ compiled });
    });
}

// Starts the workers from their script's text and hands each the compiled program
// (compileProgram). Once every worker is ready, answers how many bytes from a file's
// start the program can look at, and `run(contents, paths)`: the runs of one batch, in
// order, where `contents` holds each picture's first bytes, or null for a file the
// browser could not read. The bytes are handed over, not copied.
export async function startWorkers(source, compiled) {
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    const count = Math.max(1, Math.min(navigator.hardwareConcurrency || 1, 16));
    let started;
    try {
        started = await Promise.all(Array.from({ length: count }, () => startWorker(url, compiled)));
    } finally {
        URL.revokeObjectURL(url);
    }
    const workers = started.map(({ worker }) => worker);

    const waiting = []; // batches not handed out yet: {message, answer}
    const answers = new Map(); // each handed-out batch's answer, by its number
    const held = new Map(workers.map((worker) => [worker, 0])); // batches each worker holds
    let numbered = 0;
    const handOut = () => {
        for (const worker of workers) {
            while (held.get(worker) < batchesAhead && waiting.length > 0) {
                const { message, answer } = waiting.shift();
                answers.set(message.batch, answer);
                held.set(worker, held.get(worker) + 1);
                worker.postMessage(message, message.contents.filter(Boolean).map((bytes) => bytes.buffer));
            }
        }
    };
    for (const worker of workers) {
        worker.onmessage = ({ data: { batch, runs } }) => {
            held.set(worker, held.get(worker) - 1);
            answers.get(batch)(runs);
            answers.delete(batch);
            handOut();
        };
    }
    const run = (contents, paths) => new Promise((answer) => {
        waiting.push({ message: { batch: numbered++, contents, paths }, answer });
        handOut();
    });
    return { bytesToRead: started[0].bytesToRead, run };
}
