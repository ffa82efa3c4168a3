// Runs picprobe's WebAssembly build under Node's WASI as a shell runs the Linux program:
// the same arguments, standard streams and exit status, and the whole file system seen
// at its own paths, so that a test can name any file it made. The program's working
// folder is the root: name files by their absolute paths.
//   node --no-warnings run_wasi.mjs PICPROBE.wasm [ARGUMENT...]
import { readFile } from 'node:fs/promises';
import { WASI } from 'node:wasi';

const [program, ...args] = process.argv.slice(2);
const wasi = new WASI({
    version: 'preview1',
    args: ['picprobe', ...args],
    env: {},
    preopens: { '/': '/' },
    returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
