// Runs picprobe's WebAssembly build under Node's WASI as a shell runs the Linux program:
// the same arguments, standard streams and exit status, and the whole file system seen
// at its own paths, so that a test can name any file it made. The program's working
// folder is the root: name files by their absolute paths.
//   node --no-warnings run_wasi.mjs PICPROBE.wasm [ARGUMENT...]
import { readFile } from 'node:fs/promises';
import { WASI } from 'node:wasi';
import { memoryPagesOf } from '../../web/wasi_host.js';

const [program, ...args] = process.argv.slice(2);
const wasi = new WASI({
    version: 'preview1',
    args: ['picprobe', ...args],
    env: {},
    preopens: { '/': '/' },
    returnOnExit: true,
});
// The program imports its memory: a fresh one, as the page gives it, zeroed.
const wasm = await readFile(program);
const memory = new WebAssembly.Memory({ initial: memoryPagesOf(wasm) });
const instance = await WebAssembly.instantiate(await WebAssembly.compile(wasm), {
    ...wasi.getImportObject(),
    env: { memory },
});
process.exitCode = wasi.start({ exports: { ...instance.exports, memory } });
