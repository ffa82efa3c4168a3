// The WASI host of the page: the twelve system calls picprobe's WebAssembly build makes,
// over one picture held in memory. Standard output and standard error are terminals, so
// the program itself shows control bytes from the file as '?', as it does on a terminal;
// what it writes is kept in the order written, each piece marked with its stream. The
// picture's table row comes on a stream of its own.

const errno = { success: 0, badf: 8, fault: 21, inval: 28, spipe: 70 };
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

// The compiled program, instantiated once with a memory of its own, and run again and
// again in that instance: a fresh instance for each run cost more than the run itself
// (some 15 to 40 us against 25 to 50), and a memory of each run's own a garbage
// collection every hundred runs or so. Each run starts as a fresh instance would
// (`startAfresh`). The system calls are made once too, and work on the run under way.
export function programOf({ module, pages }) {
    const program = { module, pages, run: null, view: null, bytes: null };
    program.calls = systemCalls(program);
    instantiate(program);
    return program;
}

// A new memory, zeroed, and the instance in it; kept, the memory as instantiation left
// it (the program's data, and zeros) and where the stack starts, which the program
// exports for this.
function instantiate(program) {
    program.memory = new WebAssembly.Memory({ initial: program.pages });
    program.instance = new WebAssembly.Instance(program.module,
        { env: { memory: program.memory }, wasi_snapshot_preview1: program.calls });
    program.image = new Uint8Array(program.memory.buffer).slice();
    program.stackTop = program.instance.exports.__stack_pointer.value;
}

// The instance as a fresh one, whatever the last run left: one that trapped, or left by
// proc_exit mid-call, with its stack still in use. Its memory is as instantiated, and its
// stack empty; a memory that grew is replaced, as a fresh instance has its first size.
function startAfresh(program) {
    if (program.memory.buffer.byteLength !== program.image.length) {
        instantiate(program);
    } else {
        new Uint8Array(program.memory.buffer).set(program.image);
        program.instance.exports.__stack_pointer.value = program.stackTop;
    }
    return program.instance.exports;
}

const encoder = new TextEncoder();

// The system calls, over `program.run`: {args, bytes, position, pieces}. A run costs
// some 25 to 50 us; the calls allocate as little as they can, as every allocation brings
// the next garbage collection nearer.
function systemCalls(program) {
    // The memory's views, made again only for a new memory or one that has grown.
    const view = () => {
        if (program.view?.buffer !== program.memory.buffer) {
            program.view = new DataView(program.memory.buffer);
        }
        return program.view;
    };
    const bytesOfMemory = () => {
        if (program.bytes?.buffer !== program.memory.buffer) {
            program.bytes = new Uint8Array(program.memory.buffer);
        }
        return program.bytes;
    };
    const bytesAt = (pointer, length) => new Uint8Array(program.memory.buffer, pointer, length);
    // The i-th buffer of an iovec list.
    const buffer = (iovs, i) => bytesAt(view().getUint32(iovs + 8 * i, true), view().getUint32(iovs + 8 * i + 4, true));

    return {
        args_sizes_get(count, size) {
            const { args } = program.run;
            view().setUint32(count, args.length, true);
            view().setUint32(size, args.reduce((sum, arg) => sum + arg.length, 0), true);
            return errno.success;
        },
        args_get(list, text) {
            for (const [i, arg] of program.run.args.entries()) {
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
            program.run.position = 0;
            view().setUint32(opened, picture, true);
            return errno.success;
        },
        fd_seek(fd, offset, whence, result) {
            if (fd !== picture) {
                return errno.spipe;
            }
            const { run } = program;
            const from = [0, run.position, run.bytes.length][whence];
            const to = from + Number(offset);
            if (from === undefined || to < 0) {
                return errno.inval;
            }
            run.position = to;
            view().setUint32(result, to % 2 ** 32, true); // a 64-bit offset, as two halves
            view().setUint32(result + 4, Math.floor(to / 2 ** 32), true);
            return errno.success;
        },
        fd_read(fd, iovs, count, result) {
            let read = 0;
            if (fd === picture) {
                // Byte by byte: the program reads a few bytes at a time, fewer than a
                // view of them would cost to make.
                const { run } = program;
                const memoryBytes = bytesOfMemory();
                for (let i = 0; i < count; i++) {
                    const into = view().getUint32(iovs + 8 * i, true);
                    const room = view().getUint32(iovs + 8 * i + 4, true);
                    if (into + room > memoryBytes.length) {
                        return errno.fault; // a buffer beyond the memory's end
                    }
                    const length = Math.min(room, Math.max(0, run.bytes.length - run.position));
                    for (let k = 0; k < length; k++) {
                        memoryBytes[into + k] = run.bytes[run.position + k];
                    }
                    run.position += length;
                    read += length;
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
            for (let i = 0; i < count; i++) {
                const from = buffer(iovs, i);
                if (from.length > 0) { // the C library's writes often end with an empty part
                    program.run.pieces.push({ stream: fd, bytes: from.slice() });
                    written += from.length;
                }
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
}

// Runs the program once with the arguments, program name first, on `bytes` as the
// picture it names; answers the pieces written, [{stream: 1, 2 or rowStream, bytes}], and
// the exit status.
export function runPicprobe(program, args, bytes = new Uint8Array()) {
    const run = { args: args.map((arg) => encoder.encode(`${arg}\0`)), bytes, position: 0, pieces: [] };
    const exports = startAfresh(program);
    program.run = run;
    let status = 0;
    try {
        exports._start();
    } catch (error) {
        if (!(error instanceof Exit)) {
            throw error;
        }
        status = error.status;
    } finally {
        program.run = null;
    }
    return { pieces: run.pieces, status };
}

// How many bytes from a file's start the program can look at; the page reads no more.
export function endOfFields(program) {
    return startAfresh(program).picprobe_end_of_fields();
}

// The header line of the program's CSV.
export function csvHeaderOf(program) {
    const start = startAfresh(program).picprobe_csv_header();
    const bytes = new Uint8Array(program.memory.buffer);
    return new TextDecoder().decode(bytes.subarray(start, bytes.indexOf(0, start)));
}
