// Debian's WebKitGTK (Safari's engine) in its MiniBrowser, driven by Selenium over
// WebDriver through WebKitWebDriver. It needs a display: run the tests under xvfb-run.
import { spawn, execFileSync } from 'node:child_process';
import { createServer } from 'node:net';
import { By, Capabilities, Key, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { Command, Name } from 'selenium-webdriver/lib/command.js';
import { axeSource, optionIndex } from './shared.mjs';

export const engineName = 'WebKit';
export const cannot = {
    drop: 'WebDriver has no way to drop files from the operating system on a page',
    colorScheme: 'WebDriver sets no colour scheme',
    beforePage: "WebDriver runs no script of its own before the page's",
    chooseFolder: 'WebKitWebDriver hands a folder input the folder itself as one file, not the files in it',
    download: 'the MiniBrowser under WebKitWebDriver saves no download',
    lineEndInName: "WebKitWebDriver takes a line end for the end of a chosen file's path",
};

// The MiniBrowser that libwebkit2gtk-4.1-0 installs.
function miniBrowser() {
    return execFileSync('dpkg', ['-L', 'libwebkit2gtk-4.1-0'], { encoding: 'utf8' })
        .split('\n')
        .find((path) => path.endsWith('/MiniBrowser'));
}

async function freePort() {
    const server = createServer();
    await new Promise((listening) => server.listen(0, '127.0.0.1', () => listening(undefined)));
    const { port } = /** @type {import('node:net').AddressInfo} */ (server.address());
    await new Promise((closed) => server.close(closed));
    return port;
}

// Now and then WebKitWebDriver stops answering, and a command would wait for ever; so
// would the case, and every case after it. So each command has two minutes to answer,
// far beyond what any takes, and then fails as `Unanswered`.
const answerWithin = 120000;

class Unanswered extends Error {
    name = 'Unanswered';
}

// Selenium's own types leave out the client that Executor's constructor takes.
class ExecutorWithin extends /** @type {new (client: unknown) => Executor} */ (Executor) {
    async execute(command) {
        let timer;
        const late = new Promise((_, fail) => {
            timer = setTimeout(
                () =>
                    fail(
                        new Unanswered(
                            `WebKitWebDriver gave no answer to ${command.getName()} in ${answerWithin / 1000} s`,
                        ),
                    ),
                answerWithin,
            );
        });
        try {
            return await Promise.race([super.execute(command), late]);
        } finally {
            clearTimeout(timer);
        }
    }
}

export async function launch(executablePath) {
    const sessions = [];
    let port;
    let driverProcess;
    async function start() {
        port = await freePort();
        // A process group of its own, so that ending it ends the browsers it started.
        driverProcess = spawn(executablePath, [`--port=${port}`], { stdio: 'ignore', detached: true });
    }
    function end() {
        sessions.length = 0;
        try {
            process.kill(-driverProcess.pid, 'SIGKILL');
        } catch {
            // already gone
        }
    }
    await start();
    return {
        /**
         * @param {string} url
         * @param {import('./shared.mjs').OpenOptions} [options]
         */
        async open(url, { width = 1280, height = 800 } = {}) {
            // The driver runs one browser at a time: the last page goes, whatever became of it.
            await Promise.all(sessions.splice(0).map((driver) => driver.quit().catch(() => {})));
            const driver = await session(port);
            sessions.push(driver);
            await innerSize(driver, width, height);
            await driver.get(url);
            return pageOf(driver);
        },
        // Whether the driver stopped answering; if so, restart() ends it with its browsers
        // and starts another, so that the case can run again.
        unanswered: (error) => error instanceof Unanswered,
        async restart() {
            end();
            await start();
        },
        async close() {
            await Promise.all(sessions.map((driver) => driver.quit().catch(() => {})));
            end();
        },
    };
}

// The window made so that the page inside it has the size given, in CSS pixels, as the
// other engines' drivers make it: the MiniBrowser's own bars take part of the window.
async function innerSize(driver, width, height) {
    await driver.manage().window().setRect({ width, height });
    const [wider, taller] = await driver.executeScript(
        'return [window.outerWidth - window.innerWidth, window.outerHeight - window.innerHeight]',
    );
    if (wider > 0 || taller > 0) {
        await driver
            .manage()
            .window()
            .setRect({ width: width + wider, height: height + taller });
    }
}

// A new browser for each page; the driver may take a moment to listen at first.
async function session(port) {
    const capabilities = new Capabilities({
        'browserName': 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] },
    });
    for (let tries = 0; ; tries++) {
        const driver = WebDriver.createSession(
            new ExecutorWithin(new HttpClient(`http://127.0.0.1:${port}`)),
            capabilities,
        );
        try {
            await driver.getSession();
            return driver;
        } catch (error) {
            if (tries === 20 || !/ECONNREFUSED/.test(String(error))) {
                throw error;
            }
            await new Promise((retry) => {
                setTimeout(retry, 100);
            });
        }
    }
}

function pageOf(driver) {
    const tags = {
        button: 'button, input, summary',
        combobox: 'select',
        status: '[role=status]',
        searchbox: 'input',
        columnheader: 'th',
        rowheader: 'th',
        row: 'tr',
        cell: 'td',
        img: 'img, svg',
    };
    // Elements by their computed role and accessible name, as WebKit's accessibility has them;
    // WebKitGTK gives a <select> the role of a button.
    // An element in a hidden row has no place in the accessibility tree: asked its role,
    // the driver fails, and the element is none of those sought.
    const roleOf = (element) => element.getAriaRole().catch(() => null);
    async function all(role, name, within = driver) {
        const found = [];
        for (const element of await within.findElements(By.css(tags[role]))) {
            if (
                ((await roleOf(element)) === role ||
                    (role === 'combobox' && (await element.getTagName()) === 'select')) &&
                (name === undefined || (await element.getAccessibleName()) === name)
            ) {
                found.push(element);
            }
        }
        return found;
    }
    // An element made a moment ago may not be named yet in WebKit's accessibility tree:
    // it is looked for again until it is, for ten seconds at most.
    async function one(role, name) {
        return driver.wait(async () => (await all(role, name))[0], 10000, `no ${role} named ${name}`);
    }
    const textOf = (element) => element.getAttribute('textContent');
    async function press(button) {
        await driver.executeScript('arguments[0].focus()', await one('button', button));
        await driver.actions().sendKeys(Key.ENTER).perform();
    }
    // The element that XPath finds by its text, if it has the role: asking every row of
    // thousands for its role would take minutes.
    async function byText(xpath, role, file) {
        const literal = file.includes('"') ? `'${file}'` : `"${file}"`;
        for (const found of await driver.findElements(By.xpath(xpath.replace('TEXT', literal)))) {
            if ((await found.getAriaRole()) === role) {
                return found;
            }
        }
        throw new Error(`no ${role} for ${file}`);
    }
    const row = (file) => byText('//tbody/tr[th[. = TEXT]]', 'row', file);
    return {
        async waitForStatus(pattern) {
            const status = await one('status');
            await driver.wait(async () => pattern.test(await textOf(status)), 120000);
        },
        status: async () => textOf(await one('status')),
        // The driver's own command: Selenium's sendKeys spreads the text as arguments, more
        // than a call takes for thousands of paths.
        async chooseFiles(paths) {
            const text = paths.join('\n');
            const input = await one('button', 'Choose pictures');
            await input.execute_(
                new Command(Name.SEND_KEYS_TO_ELEMENT).setParameter('text', text).setParameter('value', [...text]),
            );
        },
        chooseFolder: () => Promise.reject(new Error(cannot.chooseFolder)),
        // A hidden row has no place in the accessibility tree: asked its role, the driver
        // may fail. So only the rows shown are asked.
        async shownFiles() {
            const shown = [];
            for (const header of await driver.findElements(By.css(tags.rowheader))) {
                if ((await header.isDisplayed()) && (await header.getAriaRole()) === 'rowheader') {
                    shown.push(await textOf(header));
                }
            }
            return shown;
        },
        cells: async (file) => Promise.all((await all('cell', undefined, await row(file))).map(textOf)),
        press,
        click: async (name) => (await one('button', name)).click(),
        async type(name, text) {
            const box = await one('searchbox', name);
            // Typed over, as a user would: clear() empties the box without an input event.
            await box.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
            if (text !== '') {
                await box.sendKeys(text);
            }
        },
        // The page's size inside the window, as at the start.
        resize: (width, height) => innerSize(driver, width, height),
        key: (name) =>
            driver
                .actions()
                .sendKeys(
                    {
                        ArrowLeft: Key.ARROW_LEFT,
                        ArrowRight: Key.ARROW_RIGHT,
                        Escape: Key.ESCAPE,
                        Enter: Key.ENTER,
                        Home: Key.HOME,
                        End: Key.END,
                        PageDown: Key.PAGE_DOWN,
                        Tab: Key.TAB,
                    }[name],
                )
                .perform(),
        // The column whose heading is the button.
        sortOf: async (column) =>
            driver.executeScript(
                (button) => button.closest('th').getAttribute('aria-sort'),
                await one('button', column),
            ),
        // The filter, from the keyboard: to the first option, then down to the one wanted.
        async show(option) {
            const filter = await one('combobox', 'Show');
            await driver.executeScript('arguments[0].focus()', filter);
            const index = await driver.executeScript(optionIndex, filter, option);
            await driver
                .actions()
                .sendKeys(Key.HOME, ...Array(index).fill(Key.ARROW_DOWN))
                .perform();
        },
        saved: () => Promise.reject(new Error(cannot.download)),
        countOf: async (role) => (await all(role)).length,
        evaluate: (fn, arg) =>
            driver.executeAsyncScript(
                `const done = arguments[arguments.length - 1];
             Promise.resolve((${fn})(arguments[0])).then(done, (error) => done({ error: String(error) }));`,
                arg,
            ),
        async axe() {
            await driver.executeScript(axeSource());
            return driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
                window.axe.run(document).then((results) => done(results.violations));`);
        },
        close: () => driver.quit(),
    };
}
