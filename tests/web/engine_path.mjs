// The teacher's path through the page as the console asks it, a step a function, written
// once for every engine (engines.mjs): the data file chosen with the page's file button,
// its name in the prompt, the answers typed and sent with Return, the table file
// downloaded, the last Return; and what a check holds them against: the console program's
// run on the same file and keys, and the columns of the screen by the positions of its
// characters. The steps of what the page gives beyond the console (the score column's
// chooser, the rejected lines, the pictures, print) are teacher_path.mjs's, which run in
// every engine through engines.mjs's playwright_view.
import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {console_run} from './console_run.mjs';

export {console_run};

// What the run waits for (body's data-waiting: the names of scoredist::awaited).
export const waiting = Object.fromEntries(
  ['data_file_name', 'score_range', 'block_count', 'final_return', 'nothing'].map((name) => [name, name]));


// The console's screen with the typed answers echoed after their prompts, as the page
// shows it (a terminal echoes what is typed).
export function echoed_screen(console_screen, typed) {
  const answers = [...typed];
  let echoed = '';
  let rest = console_screen;
  for (const prompt of ['データファイル名: ', '最大値: ', '= 10)：']) {
    const at = rest.indexOf(prompt) + prompt.length;
    echoed += rest.slice(0, at) + answers.shift() + '\n';
    rest = rest.slice(at);
  }
  return echoed + rest + answers.shift() + '\n';
}

export const wait_until_asked = (page, step) =>
  page.wait_for((want) => document.body.dataset.waiting === want, step);

// The page loaded and its run asking for the data file's name.
export async function open_page(browser, viewport = {width: 1100, height: 900}, url) {
  const page = await browser.new_page(viewport);
  await page.goto(url);
  await wait_until_asked(page, waiting.data_file_name);
  return page;
}

// A scratch folder that stands for the teacher's own: the files that are chosen from it.
export function teachers_folder(files) {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'scoredist-teacher-'));
  for (const [name, bytes] of Object.entries(files)) writeFileSync(path.join(folder, name), bytes);
  return {folder, file: (name) => path.join(folder, name), remove: () => rmSync(folder, {recursive: true, force: true})};
}

// ---- The steps.

// The data file chosen with the page's file button: its name stands in the prompt, and
// the answer box has the focus, so that Return goes on.
export async function choose_file(page, file) {
  await page.choose_file('#choose', file);
  const name = path.basename(file);
  await page.wait_for((n) => document.getElementById('answer').value === n, name);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'answer', 'the answer box has the focus');
}

// An answer typed and sent with Return; the run then asks `next`.
export async function answer(page, text, next) {
  if (text) await page.type(text);
  await page.enter();
  await wait_until_asked(page, next);
}

// The table file downloaded through its button: the bytes as they landed under the name.
export async function download_table(page, name) {
  const selector = `#downloads [data-name="${name}"]`;
  const shown = await page.evaluate((s) => document.querySelector(s)?.textContent ?? null, selector);
  assert.equal(shown, `${path.basename(name)} をダウンロード`, `a download for ${name}, under the file's own name`);
  const bytes = await page.download(selector, path.basename(name));
  // Return goes on once the cursor is back in the answer box, as a person sees it there.
  await page.wait_for(() => document.getElementById('answer').disabled || document.activeElement?.id === 'answer');
  return bytes;
}

// The last Return: the run ends and the page says so.
export async function finish(page) {
  await answer(page, '', waiting.nothing);
  const status = await page.evaluate(() => document.getElementById('status').textContent);
  assert.match(status, /終わりました/);
}

// The whole path on a data file whose first column is the scores (the page asks nothing
// of its own), the answers `range` and `blocks` (an empty one is Return alone);
// `at_final_wait` looks at the page when the table file is complete. Gives what the page
// showed and gave, and the console's run to hold it against.
export async function console_path(page, folder, name, {range, blocks, at_final_wait = async () => {}}) {
  await choose_file(page, folder.file(name));
  await answer(page, '', waiting.score_range);
  await answer(page, range, waiting.block_count);
  await answer(page, blocks, waiting.final_return);
  await at_final_wait(page);
  const table_name = name.replace(/\..*$/, '.tbl.txt');
  const table = await download_table(page, table_name);
  await finish(page);
  const screen = await page.evaluate(() => window.__scoredist_page.screen_text());
  const typed = [name, range, blocks, ''];
  const keyboard = typed.map((t) => `${t}\n`).join('');
  const expected = console_run({[name]: readFileSync(folder.file(name))}, keyboard);
  return {table, table_name, screen, typed, expected};
}

// The table file a run stopped at the block count (scores, range 0 100, five million
// blocks) left: what was written before the question (the first line, the counts and the
// statistics) at least, and not all of the console's file, of which it is the start.
export function check_stopped_table(kept, scores) {
  const whole = console_run({'scores.csv': scores}, 'scores.csv\n0 100\n5000000\n\n').files['scores.tbl.txt'];
  const before_blocks = whole.indexOf(10, whole.indexOf(Buffer.from('標準偏差'))) + 1;
  assert.ok(kept.length >= before_blocks && kept.length < whole.length, `${kept.length} of ${whole.length} bytes kept`);
  assert.ok(whole.subarray(0, kept.length).equals(kept), 'what was kept is the start of the console\'s table file');
}

// The screen's widest drawn row against the screen's view once scrolled as far right as
// it goes: whole when its last letter ends inside the view.
export const widest_row = (page) => page.evaluate(() => new Promise((resolve) => {
  const grid = document.getElementById('screen');
  grid.scrollLeft = grid.scrollWidth;
  requestAnimationFrame(() => requestAnimationFrame(() => {
    const view = grid.getBoundingClientRect();
    const ends = [...grid.querySelectorAll('.grid-row')].map((row) => {
      const last = row.lastElementChild;
      return last ? last.getBoundingClientRect().right : 0;
    });
    const font = getComputedStyle(grid).fontSize;
    const result = {end: Math.max(...ends), view_right: view.right - (grid.offsetWidth - grid.clientWidth), page: document.documentElement.scrollWidth,
                    window: innerWidth, font, scrolled: grid.scrollLeft};
    grid.scrollLeft = 0;
    resolve(result);
  }));
}));

// ---- The screen's columns, by the positions of the characters.

// For each row of the screen that matches `pattern`, where the last character of its
// first group ends, in pixels from the row's left edge: the glyph's end for a letter of
// an ASCII run (its advance and spacing make it a cell), the end of its cells for any
// other character, which stands in the middle of its box of one or two cells (so a glyph
// narrower than two cells, as a font may draw ■, leaves its cells' edges where they are).
export function column(page, pattern) {
  return page.evaluate((source) => {
    const out = [];
    for (const row of document.querySelectorAll('.grid-row')) {
      const match = new RegExp(source, 'd').exec(row.dataset.text);
      if (!match) continue;
      const end = match.indices[1][1];
      const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
      let offset = 0;
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (end <= offset + node.data.length) {
          const box = node.parentElement;
          let right;
          if (box.classList.contains('a')) {
            const range = document.createRange();
            range.setStart(node, end - offset - 1);
            range.setEnd(node, end - offset);
            right = range.getBoundingClientRect().right;
          } else {
            right = box.getBoundingClientRect().right;
          }
          out.push(right - row.getBoundingClientRect().left);
          break;
        }
        offset += node.data.length;
      }
    }
    return out;
  }, pattern);
}

// The screen scrolled as far up as it goes, as a reader does to see its start; and back
// to its end, where the run goes on.
const scroll_screen = (page, to_top) => page.evaluate((up) => new Promise((resolve) => {
  const screen = document.getElementById('screen');
  screen.scrollTop = up ? 0 : screen.scrollHeight;
  requestAnimationFrame(() => requestAnimationFrame(resolve));
}), to_top);

// The mini map's columns and the statistics' figures each end at one place, and the
// banner's line is as long as the rules around it (its squares are two cells each).
export async function check_columns(page) {
  const lined_up = async (pattern, what, at_least) => {
    const xs = await column(page, pattern);
    assert.ok(xs.length >= at_least, `${what}: ${xs.length} rows`);
    assert.ok(Math.max(...xs) - Math.min(...xs) < 0.5, `${what} at ${xs.join(', ')}`);
  };
  await lined_up('^( +\\d+\\])', 'the mini map\'s "]"', 10);
  await lined_up('^ +\\d+\\] +(\\d+\\.)', 'the mini map\'s decimal points', 10);
  await lined_up('^ +\\d+\\] +\\d+\\.\\d +(\\d+)', 'the mini map\'s head counts', 10);
  await scroll_screen(page, true);
  try {
    await lined_up('^ {10}(?:受験者数|エラー/欠席)> +(\\d+)', 'the counts', 2);
    await lined_up('^ {10}(?:最 高 点|最 低 点|平 均 点|標準偏差)> +(\\d+\\.)', 'the statistics\' decimal points', 4);
    await lined_up('^( -+| ■■  得点分布の作成を行います  ■■)$', 'the banner and its rules', 3);
  } finally {
    await scroll_screen(page, false);
  }
}
