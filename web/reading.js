// Which files the page reads, and reading them: chosen files and folders, and dropped
// pictures and folders to their last file, however deep; then each file's first bytes,
// a batch at a time, for the program.
import { firstBytes } from './first_bytes.js';

/**
 * A file found to read: its path, and its File, or the handle or entry that gives it.
 * Reading it keeps its File.
 * @typedef {Object} Found
 * @property {string} path
 * @property {File} [file]
 * @property {FileSystemFileHandle} [handle]
 * @property {FileSystemFileEntry} [entry]
 */

// A dropped folder is read to its last file, however deep. Chromium gives a page opened
// from disk no entries of a dropped folder (webkitGetAsEntry's reader fails there), but
// it does give handles, though none for a file whose name it deems unsafe (with < or >,
// say); other browsers give entries. A chosen folder lists every file.
/**
 * @param {FileSystemHandle} handle
 * @param {string} folder
 * @param {Found[]} found
 */
async function filesOfHandle(handle, folder, found) {
    if (handle.kind === 'file') {
        found.push({ handle: /** @type {FileSystemFileHandle} */ (handle), path: folder + handle.name }); // its File is asked for when read
    } else {
        // The folder's handles; TypeScript's DOM library leaves out how to list them.
        const listed = /** @type {{ values(): AsyncIterable<FileSystemHandle> }} */ (/** @type {unknown} */ (handle));
        for await (const inner of listed.values()) {
            await filesOfHandle(inner, `${folder}${handle.name}/`, found);
        }
    }
}

/**
 * @param {FileSystemEntry} entry
 * @param {string} folder
 * @param {Found[]} found
 */
async function filesOfEntry(entry, folder, found) {
    if (entry.isFile) {
        found.push({ entry: /** @type {FileSystemFileEntry} */ (entry), path: folder + entry.name });
    } else if (entry.isDirectory) {
        const reader = /** @type {FileSystemDirectoryEntry} */ (entry).createReader();
        for (;;) {
            /** @type {FileSystemEntry[]} */
            const batch = await new Promise((done, failed) => reader.readEntries(done, failed));
            if (batch.length === 0) {
                break;
            }
            for (const inner of batch) {
                await filesOfEntry(inner, `${folder}${entry.name}/`, found);
            }
        }
    }
}

// A folder lists its files in no set order: the page reads them by name.
/** @type {(files: Found[]) => Found[]} */
function byPath(files) {
    return files.sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
}

// What was dropped: [{handle or entry, path}], by path.
/**
 * @param {DataTransfer} dataTransfer
 * @returns {Promise<Found[]>}
 */
export async function droppedFiles(dataTransfer) {
    // Handles and entries must be asked for while the drop event lasts.
    // Chromium's items give handles; TypeScript's DOM library does not know them yet.
    const items = /** @type {(DataTransferItem & { getAsFileSystemHandle?(): Promise<FileSystemHandle | null> })[]} */ (
        [...dataTransfer.items].filter((item) => item.kind === 'file')
    );
    /** @type {Promise<{ handle?: FileSystemHandle | null, entry?: FileSystemEntry | null }>[]} */
    const asked = items.map((item) =>
        item.getAsFileSystemHandle
            ? item.getAsFileSystemHandle().then((handle) => ({ handle }))
            : Promise.resolve({ entry: item.webkitGetAsEntry() }),
    );
    /** @type {Found[]} */
    const found = [];
    for (const { handle, entry } of await Promise.all(asked)) {
        if (handle) {
            await filesOfHandle(handle, '', found);
        } else if (entry) {
            await filesOfEntry(entry, '', found);
        }
    }
    return byPath(found);
}

// What a file input holds: [{file, path}], by path.
/**
 * @param {HTMLInputElement} input
 * @returns {Found[]}
 */
export function chosenFiles(input) {
    return byPath([...(input.files ?? [])].map((file) => ({ file, path: file.webkitRelativePath || file.name })));
}

// A file as the browser hands it over: chosen, or dropped as a handle or an entry.
/**
 * @param {Found} found
 * @returns {Promise<File>}
 */
function fileOf({ file, handle, entry }) {
    if (file) {
        return Promise.resolve(file);
    }
    if (handle) {
        return handle.getFile();
    }
    const fileEntry = /** @type {FileSystemFileEntry} */ (entry);
    return new Promise((done, failed) => fileEntry.file(done, failed));
}

// Each file's first bytes, or null for a file the browser could not hand over or read.
// Each found file keeps its File, from which the browser shows the picture.
/**
 * @param {Found[]} batch
 * @param {number} count
 * @returns {Promise<(Uint8Array<ArrayBuffer> | null)[]>}
 */
export function readBatch(batch, count) {
    return Promise.all(
        batch.map((found) =>
            fileOf(found).then(
                (file) => {
                    found.file = file;
                    return firstBytes(file, count);
                },
                () => null,
            ),
        ),
    );
}
