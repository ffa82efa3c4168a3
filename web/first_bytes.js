// The first bytes of a picture, as many as the program can look at: the page reads no
// more of a file, however large. The file's stream is read, not a slice of it: in
// Chromium, slicing 10,000 chosen files and reading the slices took 5.4 s, reading the
// first part of each one's stream 2.0 s; in Firefox and WebKit the two cost the same.

// Answers a Uint8Array of at most `count` bytes, or null for a file the browser would not
// read (gone, or changed since it was chosen).
/**
 * @param {Blob} file
 * @param {number} count
 * @returns {Promise<Uint8Array<ArrayBuffer> | null>}
 */
export async function firstBytes(file, count) {
    /** @type {Uint8Array[]} */
    const parts = [];
    let length = 0;
    let reader;
    try {
        reader = file.stream().getReader();
        while (length < count) {
            const { done, value } = await reader.read();
            if (done) {
                break;
            }
            parts.push(value);
            length += value.length;
        }
    } catch {
        return null;
    } finally {
        reader?.cancel().catch(() => {}); // the rest of the file is never read
    }
    const bytes = new Uint8Array(Math.min(length, count));
    let at = 0;
    for (const part of parts) {
        const needed = part.subarray(0, bytes.length - at);
        bytes.set(needed, at);
        at += needed.length;
    }
    return bytes;
}
