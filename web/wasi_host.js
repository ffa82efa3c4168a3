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
const kinds = {
    0: filetype.character_device,
    1: filetype.character_device,
    2: filetype.character_device,
    [root]: filetype.directory,
    [picture]: filetype.regular_file,
};

/**
 * The program compiled, and how many 64 KiB pages of memory it asks for.
 * @typedef {{ module: WebAssembly.Module, pages: number }} Compiled
 */
/**
 * A piece that a run wrote: its stream (1, 2 or rowStream) and its bytes.
 * @typedef {{ stream: number, bytes: Uint8Array }} Piece
 */
/**
 * A run under way: its arguments, each ended by a NUL; the picture's first bytes and where
 * the program reads in them; the pieces written.
 * @typedef {{ args: Uint8Array[], bytes: Uint8Array, position: number, pieces: Piece[] }} Run
 */
/**
 * What the program exports for the host.
 * @typedef {Object} Exports
 * @property {() => void} _start
 * @property {WebAssembly.Global} __stack_pointer
 * @property {() => number} picprobe_end_of_fields
 * @property {() => number} picprobe_csv_header
 */
/**
 * The WASI calls the program imports. Their arguments are addresses and sizes in its
 * memory, descriptors, and a seek's 64-bit offset as a BigInt; each answers an errno.
 * @typedef {Object} SystemCalls
 * @property {(count: number, size: number) => number} args_sizes_get
 * @property {(list: number, text: number) => number} args_get
 * @property {(fd: number, prestat: number) => number} fd_prestat_get
 * @property {(fd: number, path: number, length: number) => number} fd_prestat_dir_name
 * @property {(fd: number, stat: number) => number} fd_fdstat_get
 * @property {() => number} fd_fdstat_set_flags
 * @property {(fd: number, dirflags: number, path: number, length: number, oflags: number, base: bigint,
 *     inheriting: bigint, fdflags: number, opened: number) => number} path_open
 * @property {(fd: number, offset: bigint, whence: number, result: number) => number} fd_seek
 * @property {(fd: number, iovs: number, count: number, result: number) => number} fd_read
 * @property {(fd: number, iovs: number, count: number, result: number) => number} fd_write
 * @property {() => number} fd_close
 * @property {(status: number) => never} proc_exit
 */
/**
 * The program, instantiated once and run again and again (programOf).
 * @typedef {Object} Program
 * @property {WebAssembly.Module} module
 * @property {number} pages
 * @property {Run | null} run the run under way
 * @property {DataView | null} view a view of the memory, made again for a new memory
 * @property {Uint8Array | null} bytes the memory's bytes, likewise
 * @property {SystemCalls} calls
 * @property {WebAssembly.Memory} memory
 * @property {Exports} exports
 * @property {Uint8Array} image the memory as instantiation left it
 * @property {number} stackTop
 * @property {string} [csvHeader] asked of the program once (report.js)
 * @property {string[]} [columns] the header's columns
 */

// Thrown by proc_exit to leave the program at once, as exit() does.
class Exit {
    /** @param {number} status */
    constructor(status) {
        this.status = status;
    }
}

// How many 64 KiB pages the module asks of the memory it imports, read from its import
// section: the JavaScript API names a module's imports but not their sizes.
/** @param {Uint8Array} wasm */
export function memoryPagesOf(wasm) {
    let at = 8; // past the magic number and the version
    const number = () => {
        // unsigned LEB128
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
        if (section === 2) {
            // imports
            for (let count = number(); count > 0; count--) {
                skipName(); // module
                skipName(); // field
                const kind = wasm[at++];
                if (kind === 2) {
                    // memory: limits flags, then the initial size
                    at++;
                    return number();
                }
                if (kind === 0) {
                    // function: type index
                    number();
                } else if (kind === 1) {
                    // table: element type, limits
                    at++;
                    const flags = wasm[at++];
                    number();
                    if (flags & 1) {
                        number();
                    }
                } else {
                    // global: value type, mutability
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
/**
 * @param {Uint8Array<ArrayBuffer>} wasm
 * @returns {Promise<Compiled>}
 */
export async function compileProgram(wasm) {
    return { module: await WebAssembly.compile(wasm), pages: memoryPagesOf(wasm) };
}

// The compiled program, instantiated once with a memory of its own, and run again and
// again in that instance: a fresh instance for each run cost more than the run itself
// (some 15 to 40 us against 25 to 50), and a memory of each run's own a garbage
// collection every hundred runs or so. Each run starts as a fresh instance would
// (`startAfresh`). The system calls are made once too, and work on the run under way.
/**
 * @param {Compiled} compiled
 * @returns {Program}
 */
export function programOf({ module, pages }) {
    const program = /** @type {Program} */ ({ module, pages, run: null, view: null, bytes: null });
    program.calls = systemCalls(program);
    instantiate(program);
    return program;
}

// A new memory, zeroed, and the instance in it; kept, the memory as instantiation left
// it (the program's data, and zeros) and where the stack starts, which the program
// exports for this.
/** @param {Program} program */
function instantiate(program) {
    program.memory = new WebAssembly.Memory({ initial: program.pages });
    const instance = new WebAssembly.Instance(program.module, {
        env: { memory: program.memory },
        wasi_snapshot_preview1: program.calls,
    });
    program.exports = /** @type {Exports} */ (/** @type {unknown} */ (instance.exports));
    program.image = new Uint8Array(program.memory.buffer).slice();
    program.stackTop = program.exports.__stack_pointer.value;
}

// The instance as a fresh one, whatever the last run left: one that trapped, or left by
// proc_exit mid-call, with its stack still in use. Its memory is as instantiated, and its
// stack empty; a memory that grew is replaced, as a fresh instance has its first size.
/**
 * @param {Program} program
 * @returns {Exports}
 */
function startAfresh(program) {
    if (program.memory.buffer.byteLength !== program.image.length) {
        instantiate(program);
    } else {
        new Uint8Array(program.memory.buffer).set(program.image);
        program.exports.__stack_pointer.value = program.stackTop;
    }
    return program.exports;
}

const encoder = new TextEncoder();

// The system calls, over `program.run`: {args, bytes, position, pieces}. A run costs
// some 25 to 50 us; the calls allocate as little as they can, as every allocation brings
// the next garbage collection nearer.
/**
 * @param {Program} program
 * @returns {SystemCalls}
 */
function systemCalls(program) {
    // Called only while a run is under way.
    const run = () => /** @type {Run} */ (program.run);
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
    /** @type {(pointer: number, length: number) => Uint8Array} */
    const bytesAt = (pointer, length) => new Uint8Array(program.memory.buffer, pointer, length);
    // The i-th buffer of an iovec list.
    /** @type {(iovs: number, i: number) => Uint8Array} */
    const buffer = (iovs, i) => bytesAt(view().getUint32(iovs + 8 * i, true), view().getUint32(iovs + 8 * i + 4, true));

    return {
        args_sizes_get(count, size) {
            const { args } = run();
            view().setUint32(count, args.length, true);
            view().setUint32(
                size,
                args.reduce((sum, arg) => sum + arg.length, 0),
                true,
            );
            return errno.success;
        },
        args_get(list, text) {
            for (const [i, arg] of run().args.entries()) {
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
            const kind = kinds[/** @type {keyof typeof kinds} */ (fd)];
            if (kind === undefined) {
                return errno.badf;
            }
            // A terminal is a character device that can be neither positioned nor told.
            const rights = fd === picture ? all_rights : all_rights & ~(rights_fd_seek | rights_fd_tell);
            view().setUint8(stat, kind);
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
            run().position = 0;
            view().setUint32(opened, picture, true);
            return errno.success;
        },
        fd_seek(fd, offset, whence, result) {
            if (fd !== picture) {
                return errno.spipe;
            }
            const { position, bytes } = run();
            const from = [0, position, bytes.length][whence];
            const to = from + Number(offset);
            if (from === undefined || to < 0) {
                return errno.inval;
            }
            run().position = to;
            view().setUint32(result, to % 2 ** 32, true); // a 64-bit offset, as two halves
            view().setUint32(result + 4, Math.floor(to / 2 ** 32), true);
            return errno.success;
        },
        fd_read(fd, iovs, count, result) {
            let read = 0;
            if (fd === picture) {
                // Byte by byte: the program reads a few bytes at a time, fewer than a
                // view of them would cost to make.
                const { bytes } = run();
                const memoryBytes = bytesOfMemory();
                for (let i = 0; i < count; i++) {
                    const into = view().getUint32(iovs + 8 * i, true);
                    const room = view().getUint32(iovs + 8 * i + 4, true);
                    if (into + room > memoryBytes.length) {
                        return errno.fault; // a buffer beyond the memory's end
                    }
                    const at = run().position;
                    const length = Math.min(room, Math.max(0, bytes.length - at));
                    for (let k = 0; k < length; k++) {
                        memoryBytes[into + k] = bytes[at + k];
                    }
                    run().position = at + length;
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
                if (from.length > 0) {
                    // the C library's writes often end with an empty part
                    run().pieces.push({ stream: fd, bytes: from.slice() });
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
/**
 * @param {Program} program
 * @param {string[]} args
 * @param {Uint8Array} [bytes]
 * @returns {{ pieces: Piece[], status: number }}
 */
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
/** @param {Program} program */
export function endOfFields(program) {
    return startAfresh(program).picprobe_end_of_fields();
}

// The header line of the program's CSV.
/** @param {Program} program */
export function csvHeaderOf(program) {
    const start = startAfresh(program).picprobe_csv_header();
    const bytes = new Uint8Array(program.memory.buffer);
    return new TextDecoder().decode(bytes.subarray(start, bytes.indexOf(0, start)));
}
