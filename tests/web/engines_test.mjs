// The page as a teacher uses it, in each engine (engines.mjs; SCOREDIST_ENGINES picks
// some): the console's path (engine_path.mjs) against the console program with a
// screenshot whose columns are checked by the characters' positions; what the page gives
// beyond the console (the score column, the rejected lines, the pictures and their
// downloads) through teacher_path.mjs's steps, and beyond one run (the year by class, the
// students' lists, two tests) through year_path.mjs's; a file dropped and new runs, the stop
// button in a long run, and a tablet's or phone's needs: targets a finger can take, the
// on-screen keyboard's return key, no zoom and no jump when that keyboard opens, the file
// picker's types.
import {describe, test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {chosen_engines, open_engine, playwright_view} from './engines.mjs';
import * as steps from './teacher_path.mjs';
import * as beyond from './year_path.mjs';
import {unzipSync} from './unit/sheet_tools.mjs';
import {serve, site} from './browser.mjs';
import {answer, check_columns, check_stopped_table, choose_file, console_run, download_table, echoed_screen, open_page,
        console_path, teachers_folder, wait_until_asked, waiting, widest_row} from './engine_path.mjs';

const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const shots = process.env.SCOREDIST_SHOTS || path.join(top, 'build-web/shots');
const scores = readFileSync(path.join(top, 'examples/scores.csv'));

let server;
let folder;
before(async () => {
  server = await serve(site);
  folder = teachers_folder({'1組.csv': scores, 'scores.csv': scores});
  mkdirSync(shots, {recursive: true});
});
after(async () => {
  folder?.remove();
  await server?.close();
});

const year = readFileSync(path.join(top, 'examples/year.csv'));
// The score column of year.csv (CR LF, no quotes) as its own file: the header dropped.
const year_scores = Buffer.from(year.toString().split('\r\n').slice(1).filter((l) => l !== '')
  .map((l) => l.split(',')[0]).join('\n') + '\n');
const bom = (text) => Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(text)]);

// The page opened for `use`, and closed after it whatever happened (WebKitWebDriver holds
// one at a time); no error may have been thrown in it.
async function with_page(browser, viewport, use) {
  const page = await open_page(browser, viewport, server.url);
  try {
    await use(page);
  } finally {
    await page.close();
  }
  assert.deepEqual(page.problems, [], 'errors in the page');
}

for (const engine of chosen_engines) {
  describe(engine, () => {
    let browser;
    before(async () => { browser = await open_engine(engine); });
    after(async () => { await browser?.close(); });

    test('the teacher\'s path: a file chosen, its name in the prompt, answers typed, the download, the screenshot', async () => {
      await with_page(browser, {width: 900, height: 1400}, async (page) => {
        const shot = path.join(shots, `${engine}-complete-run.png`);
        const run = await console_path(page, folder, '1組.csv', {
          range: '0 100',
          blocks: '12',
          // At the last wait the whole screen is there and the download link above it.
          async at_final_wait() {
            await page.evaluate(() => document.fonts.ready.then(() => new Promise((r) => requestAnimationFrame(r))));
            await page.screenshot(shot);
            await check_columns(page);
          },
        });
        assert.ok(run.table.equals(run.expected.files[run.table_name]), 'the downloaded table file is the console\'s');
        assert.equal(run.screen, echoed_screen(run.expected.screen.toString('utf8'), run.typed));
      });
    });

    test('beyond the console: the score column chosen, the rejected lines, the pictures and their downloads', async () => {
      await with_page(browser, {width: 1100, height: 900}, async (page) => {
        const view = playwright_view(page);
        assert.equal(await steps.choose_file(view, {name: 'year.csv', bytes: year}), 'asked');
        const chooser = await steps.column_chooser(view);
        assert.match(chooser.question, /見出しの行があります/);
        assert.equal(chooser.proposed, 0);
        assert.deepEqual(chooser.rows[0], ['69', '1', '1']);
        await steps.confirm_column(view, 'year_得点.csv');
        assert.match(await steps.column_note(view), /^year\.csv の 1 列目（A 列「得点」）を得点として読みます。/);
        await steps.run_to_the_end(view, '0 100', '10');
        const expected = console_run({'year_得点.csv': year_scores}, 'year_得点.csv\n0 100\n10\n\n');
        const table = await steps.download(view, 'year_得点.tbl.txt');
        assert.ok(table.equals(expected.files['year_得点.tbl.txt']), 'the table file is the console\'s on the score column');
        assert.deepEqual(await steps.statistics(view), steps.statistics_of(expected.screen.toString()));
        const absent = year.toString().split('\r\n').map((l, i) => ({line: i + 1, text: l, reason: '欠席'})).filter(({text}) => text.startsWith('欠席'));
        assert.ok(absent.length > 0);
        assert.deepEqual((await steps.rejected_lines(view)).rows, absent);
        const shown = await steps.pictures(view);
        steps.bars_match(shown.blocks, steps.mini_map(await steps.screen_text(view)), 'the block chart');
        steps.bars_match(shown.scores, steps.chart_rows(table), 'the histogram');
        // The pictures' downloads, each under the data file's name and the column's head, and so titled.
        const svg = (await steps.download(view, 'year_得点.blocks.svg')).toString();
        assert.ok(svg.startsWith('<svg xmlns="http://www.w3.org/2000/svg"') && svg.includes('year.csv 得点 ブロックごとの人数'));
        assert.equal((svg.match(/<rect class="bar"/g) ?? []).length, shown.blocks.bars.length);
        const png = await steps.download(view, 'year_得点.scores.png');
        assert.ok(png.subarray(0, 8).equals(Buffer.from('89504e470d0a1a0a', 'hex')), 'a PNG');
        assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1600, 900], 'twice the picture\'s size');
        writeFileSync(path.join(shots, `${engine}-year.scores.png`), png);
        await page.evaluate(() => document.fonts.ready);
        await page.evaluate(() => document.getElementById('pictures').scrollIntoView());
        await page.screenshot(path.join(shots, `${engine}-pictures.png`));
      });
    });

    test('an .xlsx with a title row and summary rows: the students\' figures, the rows left out, the names', async () => {
      await with_page(browser, {width: 1100, height: 900}, async (page) => {
        const view = playwright_view(page);
        const xlsx = readFileSync(path.join(top, 'tests/web/unit/sheets/title_summary.xlsx'));
        await steps.check_spreadsheet_path(view, 'title_summary.xlsx', xlsx, 'click',
                                           () => page.screenshot(path.join(shots, `${engine}-sheet-asked.png`)));
        await page.evaluate(() => document.getElementById('pictures').scrollIntoView());
        await page.screenshot(path.join(shots, `${engine}-sheet-results.png`));
      });
    });

    test('a year of three classes split by class, each the console\'s on its own rows, the zip; the students\' lists', async () => {
      await with_page(browser, {width: 1100, height: 900}, async (page) => {
        const view = playwright_view(page);
        const {tables} = await beyond.check_year_path(view, {unzip: unzipSync});
        await beyond.check_students_path(view, tables);
        await page.evaluate(() => document.getElementById('year').scrollIntoView());
        await page.screenshot(path.join(shots, `${engine}-year.png`));
      });
    });

    test('two tests: a second column of one sheet, a second file where some students took only one', async () => {
      await with_page(browser, {width: 1100, height: 900}, async (page) => {
        const view = playwright_view(page);
        await beyond.check_two_columns(view);
        await page.click('#again');
        await page.wait_for(() => document.body.dataset.waiting === 'data_file_name');
        await beyond.check_two_files(view);
        await page.evaluate(() => document.getElementById('compare').scrollIntoView());
        await page.screenshot(path.join(shots, `${engine}-compare.png`));
      });
    });

    test('every download by the keyboard alone: the table file, the column file, both pictures as SVG and PNG', async () => {
      await with_page(browser, {width: 1100, height: 900}, async (page) => {
        // Only playwright is told of the file chooser that Return on the file button opens.
        await steps.check_keyboard_downloads(playwright_view(page), year, {chooser: engine === 'chromium'});
      });
    });

    test('a file dropped on the page, another name, a new run with other answers', async () => {
      await with_page(browser, undefined, async (page) => {
        const name = '３年.csv';
        // A drop as the page is told of one: the file in the events' DataTransfer.
        await page.evaluate(([file_name, bytes]) => {
          const transfer = new DataTransfer();
          transfer.items.add(new File([new Uint8Array(bytes)], file_name, {type: 'text/csv'}));
          for (const type of ['dragenter', 'dragover', 'drop']) {
            document.body.dispatchEvent(new DragEvent(type, {dataTransfer: transfer, bubbles: true, cancelable: true}));
          }
        }, [name, [...scores]]);
        await page.wait_for((n) => document.getElementById('answer').value === n, name);
        for (const [range, blocks] of [['', '5'], ['10 90', '']]) {
          await answer(page, '', waiting.score_range);
          await answer(page, range, waiting.block_count);
          await answer(page, blocks, waiting.final_return);
          const expected = console_run({[name]: scores}, `${name}\n${range}\n${blocks}\n\n`);
          const table = await download_table(page, '３年.tbl.txt');
          assert.ok(table.equals(expected.files['３年.tbl.txt']), `the table file of ${JSON.stringify([range, blocks])}`);
          // A new run with the same file is one click; its name is in the prompt again.
          await page.click('#again');
          await page.wait_for((n) => document.body.dataset.waiting === 'data_file_name' &&
                              document.getElementById('answer').value === n, name);
        }
      });
    });

    test('the stop button ends a long run as Ctrl-C does, and what was written downloads', async () => {
      await with_page(browser, undefined, async (page) => {
        await choose_file(page, folder.file('scores.csv'));
        await answer(page, '', waiting.score_range);
        await answer(page, '0 100', waiting.block_count);
        // Sent, then the stop clicked at once: a run of five million blocks is still under
        // way when the click arrives.
        await page.type('5000000');
        await page.enter();
        await page.click('#stop');
        await page.wait_for(() => /止めました/.test(document.getElementById('status').textContent));
        check_stopped_table(await download_table(page, 'scores.tbl.txt'), scores);
        // A new run after the stop asks for the file again, with its name in the prompt.
        await page.click('#again');
        await page.wait_for(() => document.body.dataset.waiting === 'data_file_name' &&
                            document.getElementById('answer').value === 'scores.csv');
      });
    });

    test('a phone: targets for a finger, the keyboard\'s return key sends, no zoom, the picker\'s types', async (t) => {
      await with_page(browser, {width: 390, height: 844}, async (page) => {
        await choose_file(page, folder.file('scores.csv'));
        await answer(page, '', waiting.score_range);
        await answer(page, '', waiting.block_count);
        await answer(page, '', waiting.final_return);
        await page.screenshot(path.join(shots, `${engine}-phone.png`));
        const seen = await page.evaluate(() => {
          const box = (e) => { const r = e.getBoundingClientRect(); return {width: r.width, height: r.height}; };
          const answer_box = document.getElementById('answer');
          const grid = document.getElementById('screen');
          return {
            window_width: window.innerWidth,
            page_width: document.documentElement.scrollWidth,
            grid_content: grid.scrollWidth,
            grid_box: grid.clientWidth,
            touch: matchMedia('(pointer: coarse)').matches,
            // Every control shown: the buttons, the table file's and the pictures' downloads.
            targets: [...document.querySelectorAll('button, label.button, [data-name]')]
              .filter((e) => e.getClientRects().length > 0)
              .map((e) => ({what: e.id || e.textContent.trim(), ...box(e)})),
            answer_box: box(answer_box),
            answer_font: parseFloat(getComputedStyle(answer_box).fontSize),
            answer_attributes: ['enterkeyhint', 'autocapitalize', 'autocorrect', 'autocomplete']
              .map((a) => `${a}=${answer_box.getAttribute(a)}`),
            accept: document.getElementById('choose').accept.split(',').map((type) => type.trim()),
            viewport: document.querySelector('meta[name="viewport"]')?.content,
          };
        });
        // MiniBrowser's window is no narrower than its toolbar: the page gets what it has.
        if (seen.window_width !== 390) t.diagnostic(`${engine}: the narrowest window is ${seen.window_width} px`);
        assert.ok(seen.page_width <= seen.window_width, `the page is ${seen.page_width} px wide in ${seen.window_width}`);
        if (seen.touch) {
          assert.ok(seen.grid_content <= seen.grid_box + 1, `the screen's lines take ${seen.grid_content} of ${seen.grid_box} px`);
        } else {
          // A window this narrow without a touch screen may be the browser's zoom, which
          // the page keeps: its screen scrolls sideways, to its widest line's end.
          const widest = await widest_row(page);
          assert.ok(widest.scrolled > 0 && widest.end <= widest.view_right + 0.5,
                    `the widest row ends at ${widest.end}, the screen's view at ${widest.view_right} scrolled ${widest.scrolled}`);
        }
        const small = seen.targets.filter((target) => target.height < 44 || target.width < 44);
        assert.deepEqual(small, [], 'every button and link at least 44 px each way');
        // The answer box is the rest of its row wide and 44 px high; a tap anywhere on the
        // screen gives it the focus.
        assert.ok(seen.answer_box.height >= 44, `the answer box is ${seen.answer_box.height} px high`);
        await page.evaluate(() => document.getElementById('answer').blur());
        await page.click('#screen');
        assert.equal(await page.evaluate(() => document.activeElement?.id), 'answer', 'a tap on the screen focuses the answer');
        // Below 16 px a tablet's browser zooms the page in when the box takes the focus.
        assert.ok(seen.answer_font >= 16, `the answer box's letters are ${seen.answer_font} px`);
        // The on-screen keyboard's return key says "send"; what is typed stays as typed.
        assert.deepEqual(seen.answer_attributes, ['enterkeyhint=send', 'autocapitalize=off', 'autocorrect=off', 'autocomplete=off']);
        for (const type of ['.csv', '.txt', 'text/csv', 'text/plain']) assert.ok(seen.accept.includes(type), `the picker offers ${type}`);
        assert.match(seen.viewport, /width=device-width/);
        assert.match(seen.viewport, /initial-scale=1/);
        assert.doesNotMatch(seen.viewport, /user-scalable=no|maximum-scale/, 'the teacher may still zoom');
        // The return key of an on-screen keyboard is the Enter key to the page: it ends the run.
        await answer(page, '', waiting.nothing);
      });
    });

    test('an on-screen keyboard that takes the lower part of the screen: no jump, the answer box in view', async () => {
      await with_page(browser, {width: 390, height: 844}, async (page) => {
        await choose_file(page, folder.file('scores.csv'));
        await answer(page, '', waiting.score_range);
        // Measured a few frames after the window has its new size: the screen follows its
        // last row in the frame after it is told of its size, the page then scrolls.
        const layout = (height) => page.evaluate((h) => new Promise((resolve) => {
          const frames = (n, then) => (n ? requestAnimationFrame(() => frames(n - 1, then)) : then());
          const measure = () => {
            const grid = document.getElementById('screen');
            const a = document.getElementById('answer').getBoundingClientRect();
            const g = grid.getBoundingClientRect();
            const line = parseFloat(getComputedStyle(grid).getPropertyValue('--line'));
            resolve({font: getComputedStyle(grid).fontSize, cell: getComputedStyle(grid).getPropertyValue('--cell'),
                     answer_top: a.top, answer_bottom: a.top + line,
                     grid_top: g.top, grid_bottom: g.bottom, view: window.innerHeight, focused: document.activeElement?.id});
          };
          const sized = () => (window.innerHeight === h ? frames(6, measure) : requestAnimationFrame(sized));
          sized();
        }), height);
        const open = await layout(844);
        // The browser gives the page less height, as a phone's does when its keyboard opens.
        await page.set_viewport({width: 390, height: 500});
        const keyboard = await layout(500);
        assert.equal(keyboard.font, open.font, 'the letters keep their size');
        assert.equal(keyboard.cell, open.cell, 'the cells keep their width');
        assert.equal(keyboard.focused, 'answer');
        assert.ok(keyboard.answer_top >= Math.max(0, keyboard.grid_top) &&
                  keyboard.answer_bottom <= Math.min(keyboard.grid_bottom, keyboard.view),
                  `the answer's row (${keyboard.answer_top}-${keyboard.answer_bottom}) in the screen's view (${keyboard.grid_top}-${keyboard.grid_bottom}, window ${keyboard.view})`);
        await page.set_viewport({width: 390, height: 844});
        await answer(page, '0 100', waiting.block_count);
      });
    });
  });
}
