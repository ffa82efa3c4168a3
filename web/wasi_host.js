// The WASI host of the page: the twelve system calls picprobe's WebAssembly build makes,
// over one picture held in memory. Standard output and standard error are terminals, so
// the program itself shows control bytes from the file as '?', as it does on a terminal;
// what it writes is kept in the order written, each piece marked with its stream. The
// picture's table row comes on a stream of its own.

const errno = { success: 0, badf: 8, inval: 28, spipe: 70 };
const filetype = { character_device: 2, directory: 3, regular_file: 4 };
const root = 3; // the one folder the program sees: "/"
const picture = 4; // the descriptor path_open hands out for the picture
export const rowStream = 5; // where the program writes the picture's table row
const rights_fd_seek = 1n << 2n;
const rights_fd_tell = 1n << 5n;
const all_rights = (1n << 30n) - 1n;
// What each descriptor is: the standard streams terminals, then the folder and the picture.
const kinds = { 0: filetype.character_device, 1: filetype.character_device,
    2: filetype.character_device, [root]: filetype.directory, [picture]: filetype.regular_file };

// Thrown by proc_exit to leave the program at once, as exit() does.
class Exit {
    constructor(status) {
        this.status = status;
    }
}

// How many 64 KiB pages the module asks of the memory it imports, read from its import
// section: the JavaScript API names a module's imports but not their sizes.
export function memoryPagesOf(wasm) {
    let at = 8; // past the magic number and the version
    const number = () => { // unsigned LEB128
        let value = 0;
        for (let shift = 0; ; shift += 7) {
            const byte = wasm[at++];
            value += (byte & 0x7f) * 2 ** shift;
            if ((byte & 0x80) === 0) {
                return value;
            }
        }
    };
    const skipName = () => {
        const length = number();
        at += length;
    };
    while (at < wasm.length) {
        const section = wasm[at++];
        const end = number() + at;
        if (section === 2) { // imports
            for (let count = number(); count > 0; count--) {
                skipName(); // module
                skipName(); // field
                const kind = wasm[at++];
                if (kind === 2) { // memory: limits flags, then the initial size
                    at++;
                    return number();
                }
                if (kind === 0) { // function: type index
                    number();
                } else if (kind === 1) { // table: element type, limits
                    at++;
                    const flags = wasm[at++];
                    number();
                    if (flags & 1) {
                        number();
                    }
                } else { // global: value type, mutability
                    at += 2;
                }
            }
        }
        at = end;
    }
    throw new Error('the module imports no memory');
}

// The program compiled, and how many pages of memory it asks for: compiled once, then
// handed to each of the page's workers. Its compiled code, and what the engine learns
// running it, are shared by all of them.
export async function compileProgram(wasm) {
    return { module: await WebAssembly.compile(wasm), pages: memoryPagesOf(wasm) };
}

// The compiled program with the one memory that every run of it is given, zeroed: a
// memory of each run's own would cost a garbage collection every hundred runs or so.
export function programOf({ module, pages }) {
    return { module, memory: new WebAssembly.Memory({ initial: pages }) };
}

function instantiate({ module, memory }, calls) {
    new Uint8Array(memory.buffer).fill(0);
    return new WebAssembly.Instance(module, { env: { memory }, wasi_snapshot_preview1: calls });
}

// Runs the program once with the arguments, program name first, on `bytes` as the
// picture it names; answers the pieces written, [{stream: 1, 2 or rowStream, bytes}], and
// the exit status. The module is compiled already, so a fresh instance costs a
// fraction of a millisecond.
export function runPicprobe(program, args, bytes = new Uint8Array()) {
    const pieces = [];
    const encoder = new TextEncoder();
    args = args.map((arg) => encoder.encode(`${arg}\0`));
    let position = 0;
    const { memory } = program;
    const view = () => new DataView(memory.buffer); // afresh: the memory may have grown
    const bytesAt = (pointer, length) => new Uint8Array(memory.buffer, pointer, length);
    // The (pointer, length) pairs of an iovec list.
    const buffers = (iovs, count) =>
        Array.from({ length: count }, (_, i) =>
            bytesAt(view().getUint32(iovs + 8 * i, true), view().getUint32(iovs + 8 * i + 4, true)));

    const calls = {
        args_sizes_get(count, size) {
            view().setUint32(count, args.length, true);
            view().setUint32(size, args.reduce((sum, arg) => sum + arg.length, 0), true);
            return errno.success;
        },
        args_get(list, text) {
            for (const [i, arg] of args.entries()) {
                view().setUint32(list + 4 * i, text, true);
                bytesAt(text, arg.length).set(arg);
                text += arg.length;
            }
            return errno.success;
        },
        fd_prestat_get(fd, prestat) {
            if (fd !== root) {
                return errno.badf;
            }
            view().setUint8(prestat, 0); // a folder
            view().setUint32(prestat + 4, 1, true); // its name: "/"
            return errno.success;
        },
        fd_prestat_dir_name(fd, path, length) {
            if (fd !== root || length < 1) {
                return errno.badf;
            }
            bytesAt(path, 1)[0] = 0x2f;
            return errno.success;
        },
        fd_fdstat_get(fd, stat) {
            if (!(fd in kinds)) {
                return errno.badf;
            }
            // A terminal is a character device that can be neither positioned nor told.
            const rights = fd === picture ? all_rights : all_rights & ~(rights_fd_seek | rights_fd_tell);
            view().setUint8(stat, kinds[fd]);
            view().setUint16(stat + 2, 0, true);
            view().setBigUint64(stat + 8, rights, true);
            view().setBigUint64(stat + 16, all_rights, true);
            return errno.success;
        },
        fd_fdstat_set_flags() {
            return errno.success;
        },
        // The picture is the only file there is: the program opens nothing but its argument.
        path_open(fd, dirflags, path, length, oflags, base, inheriting, fdflags, opened) {
            if (fd !== root) {
                return errno.badf;
            }
            position = 0;
            view().setUint32(opened, picture, true);
            return errno.success;
        },
        fd_seek(fd, offset, whence, result) {
            if (fd !== picture) {
                return errno.spipe;
            }
            const from = [0n, BigInt(position), BigInt(bytes.length)][whence];
            if (from === undefined || from + offset < 0n) {
                return errno.inval;
            }
            position = Number(from + offset);
            view().setBigUint64(result, BigInt(position), true);
            return errno.success;
        },
        fd_read(fd, iovs, count, result) {
            let read = 0;
            if (fd === picture) {
                for (const buffer of buffers(iovs, count)) {
                    const part = bytes.subarray(Math.min(position, bytes.length),
                        Math.min(position + buffer.length, bytes.length));
                    buffer.set(part);
                    position += part.length;
                    read += part.length;
                }
            } else if (fd !== 0) {
                return errno.badf; // standard input is always at its end
            }
            view().setUint32(result, read, true);
            return errno.success;
        },
        fd_write(fd, iovs, count, result) {
            if (fd !== 1 && fd !== 2 && fd !== rowStream) {
                return errno.badf;
            }
            let written = 0;
            for (const buffer of buffers(iovs, count)) {
                pieces.push({ stream: fd, bytes: buffer.slice() });
                written += buffer.length;
            }
            view().setUint32(result, written, true);
            return errno.success;
        },
        fd_close() {
            return errno.success;
        },
        proc_exit(status) {
            throw new Exit(status);
        },
    };

    const instance = instantiate(program, calls);
    let status = 0;
    try {
        instance.exports._start();
    } catch (error) {
        if (!(error instanceof Exit)) {
            throw error;
        }
        status = error.status;
    }
    return { pieces, status };
}

// What the program exports: a fresh instance, which makes no system call.
function exportsOf(program) {
    return instantiate(program, new Proxy({}, { get: () => () => errno.badf })).exports;
}

// How many bytes from a file's start the program can look at; the page reads no more.
export function endOfFields(program) {
    return exportsOf(program).picprobe_end_of_fields();
}

// The header line of the program's CSV.
export function csvHeaderOf(program) {
    const start = exportsOf(program).picprobe_csv_header();
    const bytes = new Uint8Array(program.memory.buffer);
    return new TextDecoder().decode(bytes.subarray(start, bytes.indexOf(0, start)));
}
