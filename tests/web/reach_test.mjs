// The page for a teacher who listens to it or uses the keyboard, in headless Chromium:
// what a screen reader hears at each question and finds after the run (the accessibility
// tree, Ctrl+F on a screen scrolled to its end, a million blocks), an answer the run keeps
// the default for said beside the prompt, focus rings of 3:1 or more measured in
// screenshots, the focus where the teacher goes on, the screen at 320 px and at the
// browser's 200%, and axe-core's WCAG 2.x A and AA rules at every step of a run.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {serve_site_to_chromium, site} from './browser.mjs';
import {echoed_screen, widest_row} from './engine_path.mjs';
import {
  answer, answer_note, axe_violations, choose_file, confirm_column, console_run, download, heard, open_page, print_view,
  run_to_the_end, top, waiting_for,
} from './teacher_path.mjs';

const shots = process.env.SCOREDIST_SHOTS || path.join(top, 'build-web/shots');
const scores = readFileSync(path.join(top, 'examples/scores.csv'));
const year = readFileSync(path.join(top, 'examples/year.csv'));

let server;
let browser;
let scratch;  // a blank page that reads screenshots' pixels
serve_site_to_chromium(shots, async (s, b) => {
  server = s;
  browser = b;
  scratch = await browser.newPage();
});

// The rows of `screen` (the page's, with the answers echoed) from the one after the row
// ending in `from` up to the row ending in `prompt` and the answer to it, as a screen
// reader is given them when the question is asked (before the answer): blank rows left
// out, each without the blanks at its ends.
function rows_heard(screen, from, prompt, typed) {
  const rows = screen.split('\n');
  const first = rows.findIndex((row) => row.endsWith(from)) + 1;
  const last = rows.findIndex((row, i) => i >= first && row.endsWith(prompt + typed)) + 1;
  assert.ok(first > 0 && last > first, `rows after "${from}" up to "${prompt}"`);
  const asked = rows.slice(first, last);
  asked[asked.length - 1] = asked.at(-1).slice(0, asked.at(-1).length - typed.length);
  return asked.map((row) => row.trim()).filter(Boolean);
}

const two_frames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

// The accessibility tree as a screen reader gets it: every node's role, name and
// description.
async function accessibility_tree(page) {
  const session = await page.context().newCDPSession(page);
  const {nodes} = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  return nodes.filter((node) => !node.ignored).map((node) => ({
    role: node.role?.value ?? '', name: node.name?.value ?? '', description: node.description?.value ?? ''}));
}

const spaced = (text) => text.replace(/\s+/g, ' ').trim();

const statistics_rows = (screen) => screen.split('\n')
  .filter((row) => /^ {10}(受験者数|エラー\/欠席|最 高 点|最 低 点|平 均 点|標準偏差)>/.test(row));

test('heard as it runs: the new lines at each question, the question as the answer\'s description; after the last Return the statistics in the accessibility tree and found by Ctrl+F', async () => {
  const {page, context, problems} = await open_page(browser, server.url);
  assert.equal(await choose_file(page, {name: 'scores.csv', bytes: scores}), 'ready');
  const typed = ['scores.csv', '0 100', '10', ''];
  const expected = console_run({'scores.csv': scores}, typed.map((t) => `${t}\n`).join(''));
  const screen = echoed_screen(expected.screen.toString(), typed);
  await answer(page, '', 'score_range');
  // The counts, the statistics and the proposed range, with the range's question.
  const at_range = rows_heard(screen, 'データファイル名: scores.csv', '最小値, 最大値: ', '0 100');
  assert.ok(at_range.includes('受験者数>    38') && at_range.some((row) => row.startsWith('リターンするとこの範囲になります')));
  assert.deepEqual((await heard(page)).split('\n'), at_range);
  const box = (await accessibility_tree(page)).find((node) => node.role === 'textbox');
  assert.equal(box.name, '答えを入力してリターン');
  assert.match(box.description, /^最小値, 最大値: 最小値と最大値を入力してリターン/);
  await answer(page, '0 100', 'block_count');
  assert.deepEqual((await heard(page)).split('\n'), rows_heard(screen, '最小値, 最大値: 0 100', '(リターンすると = 10)：', '10'));
  assert.match((await accessibility_tree(page)).find((node) => node.role === 'textbox').description, /^分割数 \(リターンすると = 10\)：/);
  await answer(page, '10', 'final_return');
  assert.deepEqual((await heard(page)).split('\n'), rows_heard(screen, '(リターンすると = 10)：10', '★★よければリターンしてください★★', ''));
  await answer(page, '', 'nothing');
  // The run is over: the focus is on the table file's download, what the teacher does next.
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.name), 'scores.tbl.txt');
  // The statistics, long scrolled out of the screen's view, are in the accessibility tree
  // as the screen's text, row by row.
  const stats = statistics_rows(screen);
  assert.equal(stats.length, 6);
  const texts = (await accessibility_tree(page)).filter((node) => node.role === 'StaticText').map((node) => node.name);
  assert.ok(texts.some((name) => stats.every((row) => name.includes(`${row}\n`))), 'the statistics\' rows in the tree');
  // Ctrl+F from the screen's end finds 受験者数 in the screen's text, and going there
  // shows the drawn row that says it.
  const found = await page.evaluate(() => new Promise((resolve) => {
    const grid = document.getElementById('screen');
    grid.scrollTop = grid.scrollHeight;
    getSelection().removeAllRanges();
    if (!window.find('受験者数')) { resolve(null); return; }
    const range = getSelection().getRangeAt(0);
    const in_copy = !!range.startContainer.parentElement?.closest('#screen .grid-copy');
    grid.scrollTop += range.getBoundingClientRect().top - grid.getBoundingClientRect().top - 100;
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const at = range.getBoundingClientRect();
      const drawn = [...document.querySelectorAll('.grid-row')].find((row) => {
        const r = row.getBoundingClientRect();
        return r.top <= at.top + 1 && r.bottom >= at.bottom - 1;
      });
      resolve({in_copy, drawn: drawn?.dataset.text ?? null, in_view: at.top >= grid.getBoundingClientRect().top});
    }));
  }));
  assert.deepEqual(found, {in_copy: true, drawn: stats[0], in_view: true});
  assert.deepEqual(problems, []);
  await context.close();
});

test('a million blocks: the screen\'s text keeps its first and last rows and says how many it leaves out; the last ones heard with a sentence for the rest', async () => {
  const {page, context} = await open_page(browser, server.url);
  assert.equal(await choose_file(page, {name: 'scores.csv', bytes: scores}), 'ready');
  await run_to_the_end(page, '0 100', '1000000');
  const copy = await page.evaluate(() => ({
    length: document.querySelector('#screen .grid-copy').textContent.length,
    gap: document.querySelector('#screen .grid-copy-gap')?.textContent ?? null,
    rows: window.__scoredist_page.rows(),
  }));
  // 1000050 rows of 30 MB; the text copy holds 20000 of them (600 KB).
  assert.ok(copy.rows > 1000000, `${copy.rows} rows`);
  assert.ok(copy.length < 1000000, `the copy holds ${copy.length} characters`);
  const left_out = copy.rows - 16000 - 4000 - (copy.rows % 200);
  assert.equal(copy.gap, `（画面の 16001 〜 ${16000 + left_out} 行目の ${left_out} 行は長いため、ここでは省いています。画面をスクロールすると表示されます。）`);
  assert.deepEqual(await page.evaluate(() => {
    const grid = document.getElementById('screen');
    grid.scrollTop = grid.scrollHeight;
    return ['受験者数', '分割数を変更して', 'よければリターンしてください'].map((text) => { getSelection().removeAllRanges(); return window.find(text); });
  }), [true, true, true]);
  // Heard at the last wait: the rows after the block count's answer, 60 from each end.
  const typed = ['scores.csv', '0 100', '1000000', ''];
  const rows = echoed_screen(console_run({'scores.csv': scores}, typed.map((t) => `${t}\n`).join('')).screen.toString(), typed)
    .split('\n').slice(0, -1);
  const after_answer = rows.findIndex((row) => row.endsWith('(リターンすると = 10)：1000000')) + 1;
  const told = (await heard(page)).split('\n');
  assert.equal(told[0], 'おおよその分布   (* =  1.0 人)');
  assert.ok(told.includes(`（途中の ${rows.length - after_answer - 120} 行は省きました。画面にすべてあります。）`), told.join('\n'));
  assert.equal(told.at(-1), '★★よければリターンしてください★★');
  await context.close();
});

test('an answer the run keeps the default for: said beside the prompt, in view, heard; the run the console\'s', async () => {
  const {page, context} = await open_page(browser, server.url, {viewport: {width: 1100, height: 700}});
  const range_kept = (t) => `「${t}」からは最小値と最大値が読み取れないため、そのままリターンしたときと同じ範囲で計算します。`;
  const blocks_kept = (t) => `「${t}」からは分割数が読み取れないため、そのままリターンしたときと同じ 10 で計算します。`;
  const half = '数字は半角で入力してください。';
  const redo = '入力し直すには「もう一度実行」を押してください。';
  const cases = [
    {range: '３０ ９０', blocks: '２０', notes: [range_kept('３０ ９０') + half + redo, blocks_kept('２０') + half + redo]},
    {range: 'abc', blocks: '2', notes: [range_kept('abc') + redo, blocks_kept('2') + redo]},
    {range: '30', blocks: 'x', notes: [range_kept('30') + redo, blocks_kept('x') + redo]},
    {range: '30 90', blocks: '20', notes: ['', '']},
    {range: '', blocks: '', notes: ['', '']},
  ];
  assert.equal(await choose_file(page, {name: 'scores.csv', bytes: scores}), 'ready');
  for (const c of cases) {
    await answer(page, '', 'score_range');
    await answer(page, c.range, 'block_count');
    assert.equal(await answer_note(page), c.notes[0], `after ${c.range}`);
    if (c.notes[0]) {
      assert.equal((await heard(page)).split('\n')[0], c.notes[0]);
      await two_frames(page);
      // Under the screen's last row, where the prompt stands, and in the window.
      const place = await page.evaluate(() => {
        const note = document.getElementById('answer-note').getBoundingClientRect();
        const grid = document.getElementById('screen').getBoundingClientRect();
        return {under: note.top >= grid.bottom - 1, in_view: note.bottom <= innerHeight && note.top >= 0};
      });
      assert.deepEqual(place, {under: true, in_view: true}, c.range);
      if (c === cases[0]) await page.screenshot({path: path.join(shots, 'answer-note.png')});
    }
    await answer(page, c.blocks, 'final_return');
    assert.equal(await answer_note(page), c.notes[1], `after ${c.blocks}`);
    const expected = console_run({'scores.csv': scores}, `scores.csv\n${c.range}\n${c.blocks}\n\n`);
    assert.ok((await download(page, 'scores.tbl.txt')).equals(expected.files['scores.tbl.txt']), `${c.range} / ${c.blocks}: the console's table file`);
    assert.equal(await page.evaluate(() => window.__scoredist_page.screen_text()),
                 echoed_screen(expected.screen.toString(), ['scores.csv', c.range, c.blocks, '']).slice(0, -1), 'the console\'s screen');
    await page.click('#again');
    await waiting_for(page, 'data_file_name');
    assert.equal(await answer_note(page), '', 'a new run has no note');
  }
  await context.close();
});

// The focus ring of the control that has the focus, from two screenshots of it and what
// is around it, with the focus and without: how many pixels change, and the contrast
// between a pixel's two colours, the median of those that changed.
async function focus_ring(page, name) {
  const box = await page.evaluate(() => {
    const focused = document.activeElement;
    const shown = focused.id === 'choose' ? focused.parentElement : focused;
    shown.scrollIntoView({block: 'nearest', inline: 'nearest'});
    const r = shown.getBoundingClientRect();
    return {x: r.left, y: r.top, width: r.width, height: r.height};
  });
  const clip = {x: Math.max(0, box.x - 8), y: Math.max(0, box.y - 8), width: box.width + 16, height: box.height + 16};
  const focused = await page.screenshot({clip, path: path.join(shots, `focus-${name}.png`)});
  const id = await page.evaluate(() => {
    const element = document.activeElement;
    element.blur();
    return element.id || null;
  });
  const plain = await page.screenshot({clip});
  const ring = await scratch.evaluate(async ([a, b]) => {
    const pixels = async (base64) => {
      const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    };
    const [p, q] = [await pixels(a), await pixels(b)];
    const luminance = (d, i) => {
      const channel = (c) => { const s = c / 255; return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4; };
      return 0.2126 * channel(d[i]) + 0.7152 * channel(d[i + 1]) + 0.0722 * channel(d[i + 2]);
    };
    const contrasts = [];
    for (let i = 0; i < p.length; i += 4) {
      if (Math.max(Math.abs(p[i] - q[i]), Math.abs(p[i + 1] - q[i + 1]), Math.abs(p[i + 2] - q[i + 2])) < 24) continue;
      const [x, y] = [luminance(p, i), luminance(q, i)];
      contrasts.push((Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05));
    }
    contrasts.sort((x, y) => x - y);
    return {changed: contrasts.length, contrast: contrasts[contrasts.length >> 1] ?? 0};
  }, [focused.toString('base64'), plain.toString('base64')]);
  // The focus back where it was, for the next Tab.
  if (id) await page.focus(`#${id}`);
  return {...ring, width: box.width};
}

test('focus by the keyboard: every control\'s ring 3:1 or more, the answer box in view at each question, the focus where the teacher goes on', async () => {
  // A window too short for the chooser and the screen's last row together.
  const {page, context, problems} = await open_page(browser, server.url, {viewport: {width: 1100, height: 600}});
  const in_view = () => page.evaluate(() => {
    const box = document.getElementById('answer').getBoundingClientRect();
    const grid = document.getElementById('screen').getBoundingClientRect();
    const line = parseFloat(getComputedStyle(document.getElementById('screen')).getPropertyValue('--line'));
    return document.activeElement?.id === 'answer' && box.top >= Math.max(0, grid.top) && box.top + line <= Math.min(innerHeight, grid.bottom);
  });
  assert.equal(await choose_file(page, {name: 'year.csv', bytes: year}), 'asked');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'columns-confirm');
  const rings = {'columns-confirm': await focus_ring(page, 'confirm')};
  await page.keyboard.press('Shift+Tab');
  rings['column-pick'] = await focus_ring(page, 'column-pick');
  await page.focus('#columns-confirm');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('answer').value === 'year_得点.csv');
  await two_frames(page);
  assert.ok(await in_view(), 'the answer box in view once the column is confirmed');
  for (const [text, next] of [['', 'score_range'], ['0 100', 'block_count'], ['10', 'final_return']]) {
    if (text) await page.keyboard.type(text);
    await page.keyboard.press('Enter');
    await waiting_for(page, next);
    await two_frames(page);
    assert.ok(await in_view(), `the answer box in view at ${next}`);
  }
  rings.answer = await focus_ring(page, 'answer');
  // Every other control, one Tab after the other from the top of the page.
  await page.click('h1');
  const seen = [];
  for (let i = 0; i < 20; ++i) {
    await page.keyboard.press('Tab');
    const name = await page.evaluate(() => {
      const e = document.activeElement;
      return e?.id || e?.dataset.name || e?.className || null;
    });
    if (!name || seen.includes(name) || name === 'answer') continue;
    seen.push(name);
    if (!['choose', 'again', 'stop', 'screen', 'print'].includes(name) && !name.endsWith('.svg') && !name.endsWith('.tbl.txt') && !name.endsWith('.csv')) continue;
    rings[name] = await focus_ring(page, name.replace(/[^a-z0-9]+/gi, '-'));
  }
  for (const want of ['choose', 'again', 'stop', 'year_得点.tbl.txt', 'year_得点.csv', 'screen', 'year_得点.blocks.svg', 'print']) {
    assert.ok(rings[want], `${want} reached with Tab (${seen.join(', ')})`);
  }
  for (const [name, ring] of Object.entries(rings)) {
    assert.ok(ring.contrast >= 3, `${name}: the ring's contrast ${ring.contrast.toFixed(2)}`);
    assert.ok(ring.changed >= ring.width, `${name}: ${ring.changed} pixels change for a control ${ring.width} px wide`);
  }
  // The last Return from the keyboard: the focus goes on to the table file's download.
  await page.focus('#answer');
  await page.keyboard.press('Enter');
  await waiting_for(page, 'nothing');
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.name), 'year_得点.tbl.txt');
  assert.deepEqual(problems, []);
  await context.close();
});

test('where a run cannot go on, the focus goes to what helps: a missing file to the file button, a stop to what was written', async () => {
  const {page, context} = await open_page(browser, server.url);
  await page.focus('#answer');
  await page.keyboard.type('missing.csv');
  await page.keyboard.press('Enter');
  await waiting_for(page, 'nothing');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'choose');
  assert.equal(await choose_file(page, {name: 'scores.csv', bytes: scores}), 'ready');
  await answer(page, '', 'score_range');
  await answer(page, '0 100', 'block_count');
  await page.keyboard.type('5000000');
  await page.keyboard.press('Enter');
  await page.click('#stop');
  await page.waitForFunction(() => /止めました/.test(document.getElementById('status').textContent));
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.name), 'scores.tbl.txt');
  await context.close();
});

test('at 320 px and at the browser\'s 200%: the letters keep their size, the screen scrolls sideways to its widest line\'s end', async () => {
  const full = await open_page(browser, server.url, {viewport: {width: 1100, height: 900}});
  assert.equal(await choose_file(full.page, {name: 'scores.csv', bytes: scores}), 'ready');
  await run_to_the_end(full.page);
  const at_100 = await widest_row(full.page);
  await full.context.close();
  for (const [name, options] of [['narrow-320', {viewport: {width: 320, height: 640}}],
                                 ['zoom-200', {viewport: {width: 550, height: 450}, scale: 2}]]) {
    const {page, context} = await open_page(browser, server.url, options);
    assert.equal(await choose_file(page, {name: 'scores.csv', bytes: scores}), 'ready');
    await run_to_the_end(page);
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({path: path.join(shots, `${name}.png`)});
    const seen = await widest_row(page);
    assert.equal(seen.font, at_100.font, `${name}: the screen's letters as at 100%`);
    assert.ok(seen.page <= seen.window, `${name}: the page is ${seen.page} px wide in ${seen.window}`);
    assert.ok(seen.scrolled > 0, `${name}: the screen scrolls sideways`);
    assert.ok(seen.end <= seen.view_right + 0.5, `${name}: the widest row ends at ${seen.end}, the view at ${seen.view_right}`);
    await context.close();
  }
});

test('axe-core: no violation of the WCAG 2.x A and AA rules at any step of a run, nor in the print view', async () => {
  const {page, context} = await open_page(browser, server.url);
  const found = {};
  const check = async (step) => { found[step] = await axe_violations(page); };
  await check('the first prompt');
  assert.equal(await choose_file(page, {name: 'year.csv', bytes: year}), 'asked');
  await check('the column chooser');
  await confirm_column(page, 'year_得点.csv', 'keyboard');
  await check('the data file\'s name in the prompt, the column note');
  await answer(page, '', 'score_range');
  await check('the range question, the rejected lines');
  await answer(page, '３０ ９０', 'block_count');
  await check('the block count question, a note on the answer');
  await answer(page, '10', 'final_return');
  await check('the last wait: the downloads, the pictures');
  await answer(page, '', 'nothing');
  await check('the run ended');
  await print_view(page, shots, 'axe-print');
  await page.emulateMedia({media: 'print'});
  await check('the print view');
  await page.emulateMedia({media: null});
  for (const [step, violations] of Object.entries(found)) assert.deepEqual(violations, [], step);
  await context.close();
});
