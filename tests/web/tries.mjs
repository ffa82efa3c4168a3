// How a browser case is tried: each try in a folder of its own, made afresh and taken
// away after it, so that a case run again starts clean. A case whose driver stopped
// answering (WebKitWebDriver's, now and then) runs once more with the driver started
// afresh, and says so; any other failure, or a second unanswered command, fails the case.
import { mkdtempSync, rmSync } from 'node:fs';
import { join } from 'node:path';

/**
 * @template T
 * @param {(caseFolder: string) => Promise<T>} run the case, given its folder
 * @param {object} how
 * @param {string} how.within where the case's folders are made
 * @param {(error: unknown) => boolean} how.unanswered whether the driver stopped answering
 * @param {() => Promise<void>} how.restart starts the driver afresh
 * @param {(message: string) => void} how.say tells the test's output
 * @returns {Promise<T>}
 */
export async function tried(run, { within, unanswered, restart, say }) {
    for (let attempt = 1; ; attempt++) {
        const caseFolder = mkdtempSync(join(within, 'case-'));
        try {
            return await run(caseFolder);
        } catch (error) {
            if (attempt > 1 || !unanswered(error)) {
                throw error;
            }
            say(
                `${error instanceof Error ? error.message : error}: the case runs again with the driver started afresh`,
            );
            await restart();
        } finally {
            rmSync(caseFolder, { recursive: true, force: true });
        }
    }
}
