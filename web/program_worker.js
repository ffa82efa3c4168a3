// One of the page's workers: it takes the compiled program and gives it a memory of its
// own, then runs it on the pictures it is handed, a batch at a time, and answers each
// batch's runs as the page shows them. It reads each picture's first bytes itself where
// the browser lets a worker read a file, and takes them from the page where not. So the
// runs, and most reads, are off the page's thread: Chromium reads 10,000 files' first bytes
// in 2.6 s in workers, 3.2 s in the page; WebKitGTK reads no file in a worker of a page
// opened from disk.
import { endOfFields, programOf } from './wasi_host.js';
import { pictureRun, stoppedRun, unreadRun } from './report.js';
import { firstBytes } from './first_bytes.js';

let compiled;
let program;
let bytesToRead; // how many bytes from a file's start the program can look at

// One picture's run. A run that throws or traps gives its file a row that says so, and
// the next run gets a fresh memory: the stopped one may have left it in any state.
function runOne(path, bytes) {
    if (bytes === null) {
        return unreadRun(program, path);
    }
    try {
        return pictureRun(program, path, bytes);
    } catch (error) {
        program = programOf(compiled);
        return stoppedRun(program, path, error);
    }
}

// Each picture's file, or its first bytes read by the page, or null for a file the
// browser would not hand over or read; and its path. The batch's files are read at once,
// and the batches a worker holds at once too.
async function runBatch({ batch, pictures, paths }) {
    const contents = await Promise.all(pictures.map((picture) => (picture instanceof Blob
        ? firstBytes(picture, bytesToRead) : picture)));
    postMessage({ batch, runs: paths.map((path, i) => runOne(path, contents[i])) });
}

// The compiled program, and a small file made in the page: whether this worker can read
// it tells whether the page must read the pictures for it.
async function start({ compiled: given, probe }) {
    compiled = given;
    program = programOf(compiled);
    bytesToRead = endOfFields(program);
    postMessage({ bytesToRead, readsFiles: (await firstBytes(probe, 1))?.length === 1 });
}

onmessage = ({ data }) => (data.compiled ? start(data) : runBatch(data));
