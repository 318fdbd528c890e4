// The page as a teacher uses it, in headless Chromium: a file chosen with the button (by
// the keyboard alone) and one dropped, a Japanese file name, answers typed (one through an
// input method), the download's bytes against the console program's table file, the stop
// button in a long run, the folder's memory limit, a new run; a screenshot whose columns
// are checked by the positions of the characters; after the page has loaded, no request
// but for its own files (the service worker keeps them); and the page opened straight
// from its folder.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync, readdirSync, statSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import {serve_site_to_chromium, site} from './browser.mjs';
import {console_run, top} from './console_run.mjs';
import {check_columns, check_stopped_table} from './engine_path.mjs';
import {open_page as open_fresh_page, waiting_for} from './teacher_path.mjs';
const shots = process.env.SCOREDIST_SHOTS || path.join(top, 'build-web/shots');
const scores = readFileSync(path.join(top, 'examples/scores.csv'));
// Every file of the built site, by its path from the top.
const site_files = readdirSync(site, {recursive: true}).filter((name) => statSync(path.join(site, name)).isFile())
  .map((name) => name.split(path.sep).join('/'));

let server;
let browser;
serve_site_to_chromium(shots, (s, b) => {
  server = s;
  browser = b;
});

// A fresh page, as the teacher's path opens one.
const open_page = (viewport = {width: 1100, height: 900}) => open_fresh_page(browser, server.url, {viewport});

async function type_answer(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

async function download(page, name) {
  const [file] = await Promise.all([
    page.waitForEvent('download'),
    page.click(`#downloads [data-name="${name}"]`),
  ]);
  assert.equal(file.suggestedFilename(), path.basename(name));
  // The answer takes Return again once the click is done with, as a person sees the
  // cursor back in it.
  await page.waitForFunction(() => document.getElementById('answer').disabled ||
                                   document.activeElement?.id === 'answer');
  return readFileSync(await file.path());
}

test('a file chosen by the keyboard alone, a Japanese name, answers typed: the console\'s table file', async () => {
  const {page, context, problems} = await open_page();
  // Listening before any key is pressed: the browser hands the chooser to the test only
  // once it has been told to.
  const chooser_shown = page.waitForEvent('filechooser');
  // Tab to the button that chooses the file, and Return opens the chooser.
  let reached = false;
  for (let i = 0; i < 5 && !reached; ++i) {
    await page.keyboard.press('Tab');
    reached = await page.evaluate(() => document.activeElement?.id === 'choose');
  }
  assert.ok(reached, 'the file chooser is reached with Tab');
  await page.keyboard.press('Enter');
  const chooser = await chooser_shown;
  await chooser.setFiles({name: '1組.csv', mimeType: 'text/csv', buffer: scores});
  await page.waitForFunction(() => document.getElementById('answer').value === '1組.csv');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'answer');
  await page.keyboard.press('Enter');
  await waiting_for(page, 'score_range');
  await type_answer(page, '0 100');
  await waiting_for(page, 'block_count');
  await type_answer(page, '8');
  await waiting_for(page, 'final_return');
  const expected = console_run({'1組.csv': scores}, '1組.csv\n0 100\n8\n\n');
  assert.deepEqual(await download(page, '1組.tbl.txt'), expected.files['1組.tbl.txt']);
  await page.keyboard.press('Enter');
  await waiting_for(page, 'nothing');
  // The screen is the console's, with the typed answers echoed after their prompts.
  const shown = await page.evaluate(() => window.__scoredist_page.screen_text());
  const console_screen = expected.screen.toString('utf8');
  const typed = ['1組.csv', '0 100', '8', ''];
  let echoed = '';
  let rest = console_screen;
  for (const prompt of ['データファイル名: ', '最大値: ', '= 10)：']) {
    const at = rest.indexOf(prompt) + prompt.length;
    echoed += rest.slice(0, at) + typed.shift() + '\n';
    rest = rest.slice(at);
  }
  echoed += rest + typed.shift() + '\n';
  assert.equal(shown, echoed);
  assert.match(await page.textContent('#status'), /終わりました/);
  assert.deepEqual(problems, []);
  await context.close();
});

test('a file dropped on the page, an answer typed through an input method, a new run', async () => {
  const {page, context} = await open_page();
  const name = '３年.csv';
  await page.evaluate(([file_name, bytes]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], file_name, {type: 'text/csv'}));
    for (const type of ['dragenter', 'dragover', 'drop']) {
      document.body.dispatchEvent(new DragEvent(type, {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }
  }, [name, [...scores]]);
  await page.waitForFunction((n) => document.getElementById('answer').value === n, name);
  await page.keyboard.press('Enter');
  await waiting_for(page, 'score_range');
  await page.keyboard.press('Enter');
  await waiting_for(page, 'block_count');
  // The block count typed in full-width digits through an input method: the Return that
  // confirms the composition does not send the answer, the next one does.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.imeSetComposition', {text: 'ご', selectionStart: 1, selectionEnd: 1});
  await page.keyboard.press('Enter');
  await cdp.send('Input.insertText', {text: '５'});
  assert.equal(await page.evaluate(() => document.body.dataset.waiting), 'block_count', 'still asking for the block count');
  assert.equal(await page.inputValue('#answer'), '５');
  await page.keyboard.press('Enter');
  await waiting_for(page, 'final_return');
  const expected = console_run({[name]: scores}, `${name}\n\n５\n\n`);
  const table = name.replace(/\..*$/, '.tbl.txt');
  assert.deepEqual(await download(page, table), expected.files[table]);

  // A new run with the same file is one click; its name is in the prompt again.
  await page.click('#again');
  await page.waitForFunction((n) => document.body.dataset.waiting === 'data_file_name' &&
                             document.getElementById('answer').value === n, name);
  await page.keyboard.press('Enter');
  await waiting_for(page, 'score_range');
  await type_answer(page, '0 100');
  await waiting_for(page, 'block_count');
  await type_answer(page, '20');
  await waiting_for(page, 'final_return');
  const again = console_run({[name]: scores}, `${name}\n0 100\n20\n\n`);
  assert.deepEqual(await download(page, table), again.files[table]);
  await context.close();
});

test('the stop button ends a long run as Ctrl-C does', async () => {
  const {page, context} = await open_page();
  await page.setInputFiles('#choose', {name: 'scores.csv', mimeType: 'text/csv', buffer: scores});
  await page.waitForFunction(() => document.getElementById('answer').value === 'scores.csv');
  await page.keyboard.press('Enter');
  await waiting_for(page, 'score_range');
  await type_answer(page, '0 100');
  await waiting_for(page, 'block_count');
  // The stop is clicked as soon as the block count is sent: the worker is fast, and the
  // run must still be under way when the page takes the click.
  await type_answer(page, '5000000');
  await page.click('#stop');
  await page.waitForFunction(() => /止めました/.test(document.getElementById('status').textContent));
  check_stopped_table(await download(page, 'scores.tbl.txt'), scores);
  // A new run after the stop works as the first one did.
  await page.click('#again');
  await page.waitForFunction(() => document.body.dataset.waiting === 'data_file_name' &&
                             document.getElementById('answer').value === 'scores.csv');
  await context.close();
});

test('past the folder\'s memory limit a write fails as on a full disk, and the page says so', async () => {
  const {page, context} = await open_page();
  await page.setInputFiles('#choose', {name: 'scores.csv', mimeType: 'text/csv', buffer: scores});
  await page.waitForFunction(() => document.getElementById('answer').value === 'scores.csv');
  await page.keyboard.press('Enter');
  await waiting_for(page, 'score_range');
  await type_answer(page, '0 100');
  await waiting_for(page, 'block_count');
  await type_answer(page, '20000000');
  await waiting_for(page, 'nothing');
  assert.match(await page.textContent('#status'), /256 MiB/);
  const shown = await page.evaluate(() => window.__scoredist_page.screen_text());
  assert.match(shown, /\nscoredist: 実行時エラー: No space left on device\n/);
  assert.equal(await page.evaluate(() => window.__scoredist_page.written('scores.tbl.txt')),
               256 * 1024 * 1024 - scores.length);
  // The stop's two lines stand far up the screen, amid the mini map: the page shows them
  // again under the status line, in view.
  const stop = await page.evaluate(() => {
    const lines = document.getElementById('stop-lines');
    const box = lines.getBoundingClientRect();
    return {text: lines.textContent, shown: !lines.hidden && box.height > 0, in_view: box.bottom <= innerHeight,
            under_status: box.top >= document.getElementById('status').getBoundingClientRect().bottom};
  });
  assert.deepEqual(stop, {text: 'scoredist: 得点分布ファイルに書くところで止まりました（得点分布ファイル \'scores.tbl.txt\'）\n' +
                                'scoredist: 実行時エラー: No space left on device', shown: true, in_view: true, under_status: true});
  await page.screenshot({path: path.join(shots, 'folder-full.png')});
  await context.close();
});

test('a screenshot of a complete run: the mini map\'s and the statistics\' columns line up', async () => {
  const {page, context} = await open_page({width: 900, height: 1400});
  await page.setInputFiles('#choose', {name: 'scores.csv', mimeType: 'text/csv', buffer: scores});
  await page.waitForFunction(() => document.getElementById('answer').value === 'scores.csv');
  await page.keyboard.press('Enter');
  await waiting_for(page, 'score_range');
  await page.keyboard.press('Enter');
  await waiting_for(page, 'block_count');
  await page.keyboard.press('Enter');
  await waiting_for(page, 'final_return');
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({path: path.join(shots, 'complete-run.png')});
  await check_columns(page);
  await context.close();
});

test('a phone-sized screen: the console\'s lines fit, the buttons take a finger', async () => {
  // A phone has a touch screen, where the page shrinks the screen's letters to fit.
  const {page, context} = await open_fresh_page(browser, server.url, {viewport: {width: 390, height: 844}, touch: true});
  await page.setInputFiles('#choose', {name: 'scores.csv', mimeType: 'text/csv', buffer: scores});
  await page.waitForFunction(() => document.getElementById('answer').value === 'scores.csv');
  for (const step of ['score_range', 'block_count', 'final_return']) {
    await page.keyboard.press('Enter');
    await waiting_for(page, step);
  }
  await page.screenshot({path: path.join(shots, 'phone.png')});
  const sizes = await page.evaluate(() => {
    const grid = document.getElementById('screen');
    return {
      page: document.documentElement.scrollWidth,
      grid_content: grid.scrollWidth,
      grid_box: grid.clientWidth,
      // The buttons shown: the column chooser's wait hidden until a file asks for them.
      buttons: [...document.querySelectorAll('button, label.button')].filter((b) => b.getClientRects().length)
        .map((b) => b.getBoundingClientRect().height),
    };
  });
  assert.ok(sizes.page <= 390, `the page is ${sizes.page} px wide`);
  assert.ok(sizes.grid_content <= sizes.grid_box + 1, `the screen's lines take ${sizes.grid_content} of ${sizes.grid_box} px`);
  assert.ok(sizes.buttons.every((h) => h >= 44), `button heights ${sizes.buttons}`);
  await context.close();
});

test('after it has loaded, the page asks only for its own files, and sends nothing', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  const after_load = [];
  let loaded = false;
  // The context's requests: the service worker's too, which keeps the site's files.
  context.on('request', (request) => {
    if (loaded) after_load.push(`${request.method()} ${request.url()}${request.postDataBuffer() ? ' with a body' : ''}`);
  });
  await page.goto(server.url);
  await page.waitForLoadState('load');
  loaded = true;
  await page.waitForSelector('body[data-waiting="data_file_name"]');
  await page.setInputFiles('#choose', {name: 'scores.csv', mimeType: 'text/csv', buffer: scores});
  await page.waitForFunction(() => document.getElementById('answer').value === 'scores.csv');
  for (const step of ['score_range', 'block_count', 'final_return']) {
    await page.keyboard.press('Enter');
    await waiting_for(page, step);
  }
  await download(page, 'scores.tbl.txt');
  await page.evaluate(() => window.scoredist.run({'a.csv': new TextEncoder().encode('50\n')},
                                                 new TextEncoder().encode('a.csv\n\n\n\n')));
  const own = new Set(site_files.map((name) => `GET ${server.url}${name}`));
  assert.deepEqual(after_load.filter((request) => !/^GET (blob|data):/.test(request) && !own.has(request)), []);
  await context.close();
});

test('names lead where they lead on the console: ".", "..", "//", folders on the way', async () => {
  const {page, context} = await open_page();
  const layout = {'scores.csv': scores, 'sub/a.csv': scores, 'sub/deep/b.csv': scores};
  const typed = ['./scores.csv', 'sub/../scores.csv', 'sub//a.csv', 'sub/./a.csv', 'sub/deep/../a.csv',
                 'sub/deep/b.csv', 'missing/../scores.csv', 'scores.csv/x.csv', 'scores.csv/', 'sub/deep/',
                 '../scores.csv', '/scores.csv', 'sub/../../scores.csv', '.', '..'];
  for (const name of typed) {
    const keyboard = `${name}\n0 100\n\n\n`;
    const web = await page.evaluate(async ([files, keys]) => {
      const given = {};
      for (const [n, b] of Object.entries(files)) given[n] = new Uint8Array(b);
      const r = await window.scoredist.run(given, new TextEncoder().encode(keys));
      const out = {};
      for (const [n, b] of Object.entries(r.files)) out[n] = [...b];
      return {status: r.status, screen: [...r.screen], errors: [...r.errors], files: out};
    }, [Object.fromEntries(Object.entries(layout).map(([n, b]) => [n, [...b]])), keyboard]);
    const native = console_run(layout, keyboard);
    assert.equal(web.status, native.status, name);
    assert.equal(Buffer.from(web.screen).toString(), native.screen.toString(), name);
    assert.equal(Buffer.from(web.errors).toString(), native.errors.toString(), name);
    assert.deepEqual(Object.keys(web.files).sort(), Object.keys(native.files).sort(), name);
    for (const [n, bytes] of Object.entries(web.files)) assert.ok(Buffer.from(bytes).equals(native.files[n]), `${name}: ${n}`);
  }
  await context.close();
});

test('the page opened straight from its folder (file:) runs the program', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(pathToFileURL(path.join(site, 'index.html')).href);
  await page.waitForSelector('body[data-waiting="data_file_name"]');
  // A name with a folder, as window.scoredist.run takes it.
  const result = await page.evaluate(async (bytes) => {
    const r = await window.scoredist.run({'2024/1組.csv': new Uint8Array(bytes)},
                                         new TextEncoder().encode('2024/1組.csv\n0 100\n\n\n'));
    return {status: r.status, screen: [...r.screen], names: Object.keys(r.files), table: [...r.files['2024/1組.tbl.txt']]};
  }, [...scores]);
  const expected = console_run({'2024/1組.csv': scores}, '2024/1組.csv\n0 100\n\n\n');
  assert.equal(result.status, 0);
  assert.deepEqual(result.names, ['2024/1組.csv', '2024/1組.tbl.txt']);
  assert.deepEqual(Buffer.from(result.screen), expected.screen);
  assert.deepEqual(Buffer.from(result.table), expected.files['2024/1組.tbl.txt']);
  await context.close();
});
