// What the cases, the benchmark and the screenshot script keep on the page's window through
// the scripts they run in it, beside the page's own; and axe-core, which they inject.
export {};

declare global {
    interface Window {
        axe: { run(context?: unknown, options?: unknown): Promise<{ violations: unknown[] }> };
        bareRead: (way: string, where: string) => Promise<number>;
        benchListed: any;
        benchPictures: any;
        benchTable: any;
        bitmaps: ImageBitmap[];
        first: any;
        heldUrls: Set<string>;
        injected: () => void;
        keptWorkers: Worker[];
        releaseHeldRead: (name?: string) => void;
        streams: { open: number; most: number; opened: number };
        viewClosed: Promise<void>;
    }
}
