// One of the page's workers: it takes the compiled program and gives it a memory of its
// own, then runs it on the pictures it is handed, a batch at a time, and answers each
// batch's runs as the page shows them. So the runs are off the page's thread, and each
// worker runs on a core of its own.
import { endOfFields, programOf } from './wasi_host.js';
import { pictureRun, stoppedRun, unreadRun } from './report.js';

/** @type {import('./wasi_host.js').Program} */
let program;

// One picture's run. A run that throws or traps gives its file a row that says so; the
// next run starts afresh all the same (wasi_host.js).
/**
 * @param {string} path
 * @param {Uint8Array | null} bytes
 */
function runOne(path, bytes) {
    if (bytes === null) {
        return unreadRun(program, path);
    }
    try {
        return pictureRun(program, path, bytes);
    } catch (error) {
        return stoppedRun(program, path, error);
    }
}

// Each picture's first bytes (null for a file the browser could not read) and its path.
/** @param {import('./program_pool.js').BatchMessage} message */
function runBatch({ batch, contents, paths }) {
    postMessage(
        /** @satisfies {import('./program_pool.js').RunsMessage} */ ({
            batch,
            runs: paths.map((path, i) => runOne(path, contents[i])),
        }),
    );
}

onmessage = (
    /** @type {MessageEvent<import('./program_pool.js').StartMessage | import('./program_pool.js').BatchMessage>} */ {
        data,
    },
) => {
    if ('compiled' in data) {
        program = programOf(data.compiled);
        postMessage(
            /** @satisfies {import('./program_pool.js').ReadyMessage} */ ({ bytesToRead: endOfFields(program) }),
        );
    } else {
        runBatch(data);
    }
};
