// One of the page's workers: it takes the compiled program and gives it a memory of its
// own, then runs it on the pictures it is handed, a batch at a time, and answers each
// batch's runs as the page shows them. So the runs are off the page's thread, and each
// worker runs on a core of its own.
import { endOfFields, programOf, runPicprobe } from './wasi_host.js';
import { rowOf, streamsInOrder } from './report.js';

let program;

// A file the browser would not hand over: the program never saw it, and no status is
// the program's.
function unread(path) {
    const row = { ...rowOf(path, [], 0), exit_status: '', outcome: 'could not be read',
        messages: 'The browser could not read this file.' };
    return { row, streams: [], status: null };
}

// Each picture's first bytes (null for a file the browser could not read) and its path.
function runBatch({ batch, contents, paths }) {
    const runs = paths.map((path, i) => {
        if (contents[i] === null) {
            return unread(path);
        }
        const { pieces, status } = runPicprobe(program, path, contents[i]);
        return { row: rowOf(path, pieces, status), streams: streamsInOrder(pieces), status };
    });
    postMessage({ batch, runs });
}

onmessage = ({ data }) => {
    if (data.compiled) {
        program = programOf(data.compiled);
        postMessage({ bytesToRead: endOfFields(program) });
    } else {
        runBatch(data);
    }
};
