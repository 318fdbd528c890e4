// The three browser engines behind one small set of calls, so that a check is written once
// and run in each: Chromium through playwright-core (browser.mjs), Firefox ESR through
// puppeteer-core over WebDriver BiDi, and WebKitGTK's MiniBrowser through WebKitWebDriver
// (W3C WebDriver) with selenium-webdriver, in an Xvfb display of its own. Every one is the
// system's browser; nothing downloads one.
//
//   const browser = await open_engine('webkit');
//   const page = await browser.new_page({width: 1100, height: 900});
//   await page.goto(url); await page.evaluate(fn, arg); ...; await browser.close();
//
// A page's calls: goto, evaluate (fn may be async; its argument and result are JSON),
// wait_for, choose_file, click, tap, type, enter, press (a key, or Shift+Tab), screenshot, download (a link's
// file as it lands), next_download, set_viewport, close; `problems`, the errors thrown in
// the page. playwright_view(page) gives the same page as playwright's page API, for steps
// written against that.
import {spawn} from 'node:child_process';
import {createRequire} from 'node:module';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {launch as launch_chromium, launch_profile as launch_chromium_profile} from './browser.mjs';

const engine_modules = process.env.SCOREDIST_ENGINE_MODULES;
const require_engine = (name) => {
  if (!engine_modules) throw new Error('SCOREDIST_ENGINE_MODULES names the folder that holds puppeteer-core and selenium-webdriver');
  return createRequire(path.resolve(engine_modules, 'package.json'))(name);
};

export const engine_names = ['chromium', 'firefox', 'webkit'];
// The engines the checks run in: SCOREDIST_ENGINES=firefox,webkit picks some.
export const chosen_engines = (process.env.SCOREDIST_ENGINES || engine_names.join(','))
  .split(',').map((n) => n.trim()).filter(Boolean);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until `check()` gives something truthy, and gives it.
async function until(check, timeout, what) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    await sleep(40);
  }
}

// A downloaded file as it lands in `folder`: there under `name`, no partial file of the
// browser's beside it, and its size settled.
async function landed(folder, name, timeout = 30000) {
  const file = path.join(folder, name);
  let last = -1;
  return until(() => {
    if (!existsSync(file)) return null;
    if (readdirSync(folder).some((n) => n.endsWith('.part') || n.endsWith('.download') || n.endsWith('.crdownload'))) return null;
    const size = statSync(file).size;
    const settled = size === last;
    last = size;
    return settled ? readFileSync(file) : null;
  }, timeout, `the download ${name} in ${folder}`);
}

// The next file that lands in the emptied `folder`, as playwright's download event gives
// it: {suggestedFilename(), path()}; with `predicate`, the next one it accepts. Firefox may
// first write a download under a name of its own making and then rename it: a predicate
// that asks for the name waits past that.
function next_download(folder, predicate = null) {
  for (const name of readdirSync(folder)) rmSync(path.join(folder, name), {force: true, recursive: true});
  const download = (name) => ({suggestedFilename: () => name, path: async () => path.join(folder, name)});
  return until(() => {
    const names = readdirSync(folder);
    const done = names.filter((n) => !/\.(part|download|crdownload)$/.test(n));
    if (predicate) return done.find((n) => predicate(download(n))) ?? null;
    return done.length === 1 && names.length === 1 ? done[0] : null;
  }, 30000, `a download in ${folder}`).then(async (name) => ({...download(name), bytes: await landed(folder, name)}));
}

// A page as playwright's page offers it, as far as the teacher's path steps
// (teacher_path.mjs) use it, so that they run in every engine: Chromium's own page, or
// the same calls made of this file's.
export function playwright_view(page) {
  if (page.raw) return page.raw;
  const scratch = mkdtempSync(path.join(os.tmpdir(), 'scoredist-chosen-'));
  process.once('exit', () => rmSync(scratch, {recursive: true, force: true}));
  let chosen = 0;
  return {
    async setInputFiles(selector, {name, buffer}) {
      // A file of that name in a folder of its own, chosen as a person chooses it.
      const folder = path.join(scratch, String(chosen++));
      mkdirSync(folder);
      writeFileSync(path.join(folder, name), buffer);
      await page.choose_file(selector, path.join(folder, name));
    },
    async waitForFunction(fn, arg) {
      const value = await page.wait_for(fn, arg);
      return {jsonValue: async () => value};
    },
    waitForSelector: (selector, {state = 'visible'} = {}) => page.wait_for(([s, how]) => {
      const element = document.querySelector(s);
      return !!element && (how === 'attached' || element.getClientRects().length > 0);
    }, [selector, state]),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    focus: (selector) => page.evaluate((s) => document.querySelector(s).focus(), selector),
    click: (selector) => page.click(selector),
    tap: (selector) => page.tap(selector),
    keyboard: {type: (text) => page.type(text), press: (key) => page.press(key)},
    waitForEvent(what, {predicate} = {}) {
      if (what !== 'download') throw new Error(`no ${what} event here`);
      return page.next_download(predicate);
    },
  };
}

// Makes a page's calls from an engine's few primitives; `evaluate` and the rest are the
// engine's own, `wait_for` polls through evaluate unless the engine waits better.
function page_calls(calls) {
  return {
    wait_for(fn, arg, timeout = 60000) {
      return until(() => calls.evaluate(fn, arg), timeout, String(fn));
    },
    ...calls,
  };
}

// ---- Chromium (playwright-core), as the page's own Chromium checks drive it.
function chromium_page(context, page) {
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  return page_calls({
    problems,
    goto: (url) => page.goto(url),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    wait_for: (fn, arg, timeout = 60000) => page.waitForFunction(fn, arg, {timeout}).then((h) => h.jsonValue()),
    choose_file: (selector, file) => page.setInputFiles(selector, file),
    click: (selector) => page.click(selector),
    type: (text) => page.keyboard.type(text),
    enter: () => page.keyboard.press('Enter'),
    press: (key) => page.keyboard.press(key),
    tap: (selector) => page.tap(selector),
    screenshot: (file) => page.screenshot({path: file}),
    set_viewport: (size) => page.setViewportSize(size),
    raw: page,
    async download(selector, name) {
      const [file] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
      if (file.suggestedFilename() !== name) throw new Error(`downloaded as ${file.suggestedFilename()}, not ${name}`);
      return readFileSync(await file.path());
    },
    close: () => (context ? context.close() : page.close()),
  });
}

async function open_chromium(downloads, profile) {
  if (profile) {
    // One window on a profile that outlives it: its pages share the profile's context.
    const context = await launch_chromium_profile(profile, {acceptDownloads: true, hasTouch: true});
    for (const page of context.pages()) await page.close();
    return {
      name: 'chromium',
      downloads,
      context,
      async new_page(viewport) {
        const page = await context.newPage();
        await page.setViewportSize(viewport);
        return chromium_page(null, page);
      },
      close: () => context.close(),
    };
  }
  const browser = await launch_chromium();
  return {
    name: 'chromium',
    downloads,
    async new_page(viewport) {
      const context = await browser.newContext({viewport, acceptDownloads: true, hasTouch: true});
      return chromium_page(context, await context.newPage());
    },
    close: () => browser.close(),
  };
}

// ---- Firefox ESR (puppeteer-core over WebDriver BiDi).
function firefox_binary() {
  for (const candidate of ['/usr/lib/firefox-esr/firefox-esr', '/usr/bin/firefox-esr', '/usr/bin/firefox']) {
    if (existsSync(candidate)) return candidate;
  }
  throw new Error('no Firefox: install the firefox-esr package');
}

async function open_firefox(downloads, profile) {
  const puppeteer = require_engine('puppeteer-core');
  const browser = await puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: firefox_binary(),
    headless: true,
    // A profile folder of the check's own is kept; puppeteer's own goes with the browser.
    args: profile ? ['-profile', profile] : [],
    // Downloads go straight into the folder under their names, without a question.
    extraPrefsFirefox: {
      'browser.download.folderList': 2,
      'browser.download.dir': downloads,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.helperApps.neverAsk.saveToDisk': 'text/plain,text/csv,image/png,image/svg+xml,application/octet-stream',
      'browser.download.manager.showWhenStarting': false,
      'browser.download.start_downloads_in_tmp_dir': false,
      // Nor the downloads panel, which would take the window's focus, for good in a window
      // without a screen: Return and Space on a button would then make no click.
      'browser.download.alwaysOpenPanel': false,
    },
  });
  return {
    name: 'firefox',
    downloads,
    async new_page(viewport) {
      const page = await browser.newPage();
      await page.setViewport(viewport);
      const problems = [];
      page.on('pageerror', (error) => problems.push(error.message));
      return page_calls({
        problems,
        goto: (url) => page.goto(url),
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        wait_for: (fn, arg, timeout = 60000) =>
          page.waitForFunction(fn, {timeout, polling: 40}, arg).then((h) => h.jsonValue()),
        choose_file: async (selector, file) => (await page.$(selector)).uploadFile(file),
        click: (selector) => page.click(selector),
        type: (text) => page.keyboard.type(text),
        enter: () => page.keyboard.press('Enter'),
        async press(key) {
          if (key !== 'Shift+Tab') return page.keyboard.press(key);
          await page.keyboard.down('Shift');
          await page.keyboard.press('Tab');
          await page.keyboard.up('Shift');
        },
        tap: (selector) => page.tap(selector),
        screenshot: (file) => page.screenshot({path: file}),
        set_viewport: (size) => page.setViewport(size),
        async download(selector, name) {
          rmSync(path.join(downloads, name), {force: true});
          await page.click(selector);
          return landed(downloads, name);
        },
        next_download: (predicate) => next_download(downloads, predicate),
        close: () => page.close(),
      });
    },
    close: () => browser.close(),
  };
}

// ---- WebKitGTK (WebKitWebDriver and its MiniBrowser, selenium-webdriver as the client).
const minibrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// An X display of its own: Xvfb tells its number on a pipe once it takes clients.
function start_xvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1800x24', '-nolisten', 'tcp'],
                     {stdio: ['ignore', 'ignore', 'pipe', 'pipe']});
  let told = '';
  let errors = '';
  xvfb.stderr.on('data', (d) => { errors += d; });
  return new Promise((resolve, reject) => {
    xvfb.stdio[3].on('data', (d) => {
      told += d;
      if (told.includes('\n')) resolve({display: `:${told.trim()}`, process: xvfb});
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${errors}`)));
  });
}

function free_port() {
  return new Promise((resolve) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function open_webkit(downloads) {
  const {Builder, By, Key} = require_engine('selenium-webdriver');
  if (!existsSync(minibrowser)) throw new Error('no MiniBrowser: install the webkit2gtk-driver package');
  const x = await start_xvfb();
  // MiniBrowser saves a download in the user's download folder: here, the given one.
  const home = mkdtempSync(path.join(os.tmpdir(), 'scoredist-webkit-home-'));
  mkdirSync(path.join(home, '.config'), {recursive: true});
  writeFileSync(path.join(home, '.config', 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  const port = await free_port();
  const env = {...process.env, DISPLAY: x.display, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'),
               XDG_CACHE_HOME: path.join(home, '.cache'), XDG_DATA_HOME: path.join(home, '.local/share')};
  delete env.WAYLAND_DISPLAY;
  // Xvfb has no graphics device: WebKit's DMA-BUF renderer then draws frames only now and
  // then, so animation frames (and the page's drawing with them) stall. The shared-memory
  // renderer draws every frame, as a real display does.
  env.WEBKIT_DISABLE_DMABUF_RENDERER = '1';
  const driver_process = spawn('WebKitWebDriver', [`--port=${port}`], {env, stdio: ['ignore', 'ignore', 'pipe']});
  let driver_errors = '';
  driver_process.stderr.on('data', (d) => { driver_errors += d; });
  const server = `http://127.0.0.1:${port}`;
  const ended = (child) => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) resolve();
    else child.once('exit', resolve);
  });
  // The driver and the display go with this process, however it ends.
  const kill_children = () => { driver_process.kill(); x.process.kill(); };
  process.once('exit', kill_children);
  const stop_all = async () => {
    process.off('exit', kill_children);
    driver_process.kill();
    await ended(driver_process);
    x.process.kill();
    await ended(x.process);
    rmSync(home, {recursive: true, force: true, maxRetries: 5});
  };
  try {
    await until(() => fetch(`${server}/status`).then((r) => r.ok, () => false), 20000, 'WebKitWebDriver');
  } catch (error) {
    await stop_all();
    throw new Error(`${error.message}: ${driver_errors}`);
  }
  // One WebKitWebDriver holds one session: the pages are opened one after another.
  let open = null;
  return {
    name: 'webkit',
    downloads,
    async new_page(viewport) {
      if (open) throw new Error('WebKitWebDriver holds one page at a time: close the last one first');
      const driver = await new Builder().usingServer(server).withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': {binary: minibrowser, args: ['--automation']},
      }).build();
      await driver.manage().setTimeouts({script: 600000, pageLoad: 60000});
      const problems = [];
      let size = viewport;
      const evaluate = async (fn, arg) => {
        const answer = await driver.executeAsyncScript(
          `const done = arguments[arguments.length - 1];
           Promise.resolve().then(() => (${fn.toString()})(arguments[0]))
             .then((value) => done({value: value === undefined ? null : value}),
                   (error) => done({error: String(error && error.stack || error)}));`, arg === undefined ? null : arg);
        if (answer && 'error' in answer) throw new Error(`in the page: ${answer.error}`);
        return answer ? answer.value : answer;
      };
      // The viewport, not the window: MiniBrowser's toolbar takes part of the window.
      const set_viewport = async ({width, height}) => {
        size = {width, height};
        for (let tries = 0; tries < 4; ++tries) {
          const inner = await driver.executeScript('return [window.innerWidth, window.innerHeight]');
          if (inner[0] === width && inner[1] === height) return;
          const rect = await driver.manage().window().getRect();
          await driver.manage().window().setRect({width: rect.width + width - inner[0], height: rect.height + height - inner[1]});
        }
      };
      const page = page_calls({
        problems,
        async goto(url) {
          await driver.get(url);
          await set_viewport(viewport);
          // Errors the page throws: no event for them over WebDriver, so the page keeps them.
          await driver.executeScript(`window.__engine_problems = [];
            window.addEventListener('error', (e) => window.__engine_problems.push(String(e.message)));
            window.addEventListener('unhandledrejection', (e) => window.__engine_problems.push(String(e.reason)));`);
        },
        evaluate,
        choose_file: async (selector, file) => (await driver.findElement(By.css(selector))).sendKeys(file),
        click: async (selector) => (await driver.findElement(By.css(selector))).click(),
        type: (text) => driver.actions().sendKeys(text).perform(),
        enter: () => driver.actions().sendKeys(Key.ENTER).perform(),
        press: (key) => (key === 'Shift+Tab'
          ? driver.actions().keyDown(Key.SHIFT).sendKeys(Key.TAB).keyUp(Key.SHIFT).perform()
          : driver.actions().sendKeys({Enter: Key.ENTER, Tab: Key.TAB}[key] ?? key).perform()),
        // No touch through WebKitWebDriver here: a tap is a click, as WebKit makes one of it.
        tap: async (selector) => (await driver.findElement(By.css(selector))).click(),
        async screenshot(file) { writeFileSync(file, Buffer.from(await driver.takeScreenshot(), 'base64')); },
        set_viewport,
        async download(selector, name) {
          rmSync(path.join(downloads, name), {force: true});
          await (await driver.findElement(By.css(selector))).click();
          const bytes = await landed(downloads, name);
          // MiniBrowser shows its downloads in a bar of its own, which takes room from
          // the page: the page's size is given back.
          await set_viewport(size);
          return bytes;
        },
        next_download: (predicate) => next_download(downloads, predicate).then(async (file) => {
          await set_viewport(size);
          return file;
        }),
        async close() {
          problems.push(...(await driver.executeScript('return window.__engine_problems || []').catch(() => [])));
          await driver.quit();
          open = null;
        },
      });
      open = page;
      return page;
    },
    async close() {
      if (open) await open.close();
      await stop_all();
    },
  };
}

// ---- WebKitGTK on a profile that outlives the browser: MiniBrowser under WebKitWebDriver
// keeps nothing once closed, so the same engine in a window of the check's own
// (webkit_profile.py), driven over a pipe. One page at a time, as with WebKitWebDriver.
async function open_webkit_profile(downloads, profile) {
  const x = await start_xvfb();
  const home = path.join(profile, 'home');
  mkdirSync(home, {recursive: true});
  const env = {...process.env, DISPLAY: x.display, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'),
               XDG_CACHE_HOME: path.join(home, '.cache'), XDG_DATA_HOME: path.join(home, '.local/share'),
               WEBKIT_DISABLE_DMABUF_RENDERER: '1'};
  delete env.WAYLAND_DISPLAY;
  const script = path.join(path.dirname(new URL(import.meta.url).pathname), 'webkit_profile.py');
  let open = null;
  const windows = [];
  process.once('exit', () => { for (const w of windows) w.kill(); x.process.kill(); });
  return {
    name: 'webkit',
    downloads,
    async new_page({width, height}) {
      if (open) throw new Error('one page at a time: close the last one first');
      const child = spawn('/usr/bin/python3', [script, profile, downloads, String(width), String(height)],
                          {env, stdio: ['pipe', 'pipe', 'pipe']});
      windows.push(child);
      let errors = '';
      child.stderr.on('data', (d) => { errors += d; });
      const waiting = new Map();
      let buffered = '';
      child.stdout.on('data', (d) => {
        buffered += d;
        for (let at = buffered.indexOf('\n'); at >= 0; at = buffered.indexOf('\n')) {
          const reply = JSON.parse(buffered.slice(0, at));
          buffered = buffered.slice(at + 1);
          const done = waiting.get(reply.id);
          waiting.delete(reply.id);
          if (!done) continue;
          if ('error' in reply) done.reject(new Error(reply.error)); else done.resolve(reply.value ?? null);
        }
      });
      child.on('exit', (code) => {
        for (const done of waiting.values()) done.reject(new Error(`the WebKit window ended (${code}): ${errors}`));
        waiting.clear();
      });
      let next = 1;
      const ask = (what, fields = {}) => new Promise((resolve, reject) => {
        const id = next++;
        waiting.set(id, {resolve, reject});
        child.stdin.write(JSON.stringify({id, do: what, ...fields}) + '\n');
      });
      await new Promise((resolve, reject) => waiting.set(0, {resolve, reject}));
      const problems = [];
      const evaluate = (fn, arg) => ask('evaluate', {body: `return (${fn.toString()})(arg);`, arg: arg === undefined ? null : arg});
      const page = page_calls({
        problems,
        async goto(url) {
          await ask('goto', {url});
          await evaluate(() => {
            window.__engine_problems = [];
            window.addEventListener('error', (e) => window.__engine_problems.push(String(e.message)));
            window.addEventListener('unhandledrejection', (e) => window.__engine_problems.push(String(e.reason)));
          });
        },
        evaluate,
        // The embedder's script counts as the person's gesture: the file button opens the
        // chooser, which takes the file.
        choose_file: (selector, file) => ask('choose', {selector, file}),
        click: (selector) => evaluate((s) => { document.querySelector(s).click(); }, selector),
        type: (text) => ask('keys', {text}),
        enter: () => ask('keys', {text: '\n'}),
        press: (key) => ask('keys', {text: key === 'Enter' ? '\n' : key}),
        async download(selector, name) {
          rmSync(path.join(downloads, name), {force: true});
          await evaluate((s) => { document.querySelector(s).click(); }, selector);
          return landed(downloads, name);
        },
        async close() {
          problems.push(...(await evaluate(() => window.__engine_problems || []).catch(() => [])));
          await ask('quit').catch(() => {});
          if (child.exitCode === null) await new Promise((resolve) => child.once('exit', resolve));
          open = null;
        },
      });
      open = page;
      return page;
    },
    async close() {
      if (open) await open.close();
      x.process.kill();
    },
  };
}

// Opens an engine by name; its downloads land in a scratch folder of its own
// (browser.downloads), removed by close(). With `profile` (a folder), the browser keeps
// what a person's browser keeps (service workers, caches) there, for the next one opened
// on it.
export async function open_engine(name, {profile = null} = {}) {
  const downloads = mkdtempSync(path.join(os.tmpdir(), `scoredist-${name}-downloads-`));
  const open = profile
    ? {chromium: open_chromium, firefox: open_firefox, webkit: open_webkit_profile}[name]
    : {chromium: open_chromium, firefox: open_firefox, webkit: open_webkit}[name];
  if (!open) throw new Error(`no engine ${name}: one of ${engine_names.join(', ')}`);
  const browser = await open(downloads, profile);
  const close = browser.close;
  browser.close = async () => {
    try { await close(); } finally { rmSync(downloads, {recursive: true, force: true}); }
  };
  return browser;
}
