// What the page shows beside the console's screen once a run has got far enough: the
// lines counted under エラー/欠席, the pictures of the distribution with their downloads,
// and the print view. Each is drawn from plain records (the rejected lines, the figures of
// figures.js, the pictures), which the program made: it decides and renders every figure
// in them.
import {download_button} from './download.js';
import {rejected_shown} from './figures.js';

/** @typedef {import('./figures.js').run_figures} run_figures */
/** @typedef {import('./run_record.js').rejected_record} rejected_record */

/**
 * What the page gave the run as its data file: its name in the run's folder, whether the
 * page made it, and for each of its lines the row of the teacher's file it came from
 * (its number, its text and why the program counted it, in a teacher's words).
 * @typedef {object} handed_file
 * @property {string} name
 * @property {boolean} changed whether the run reads the column file rather than the file as it came
 * @property {string} encoding the teacher's file's, for showing its lines
 * @property {string} title the test's name and the column's head, for the pictures and the print view
 * @property {(line: number) => {line: number, text: string, reason: string} | null} row_of
 * @property {import('./sheet/prepare.js').prepared} [ready] the column file as the page prepared it
 * @property {string} [stem] what the page's own downloads of the run are named from
 * @property {import('./students.js').person[] | null} [people] who each line is, once asked
 */

/**
 * @param {string} tag
 * @param {object} [properties]
 * @param {(Node | string)[]} [children]
 */
const element = (tag, properties = {}, children = []) => {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
};

/**
 * The rejected lines as the teacher's file holds them, the first rejected_shown of them
 * (the worker hands over no more) under a heading that counts them all. A line of a file
 * the page prepared is shown as the row of the teacher's file it came from.
 * @param {HTMLElement} box
 * @param {rejected_record} rejected
 * @param {handed_file | null} handed
 */
export function show_rejected(box, rejected, handed) {
  const {name, count, lines} = rejected;
  const ours = handed && (name === handed.name || name === `./${handed.name}`) ? handed : null;
  const decoder = new TextDecoder(ours ? ours.encoding : 'utf-8');
  const rows = lines.slice(0, rejected_shown).map((entry) => {
    let number = entry.line;
    let text = decoder.decode(entry.bytes);
    let reason = '';
    const row = ours && ours.changed ? ours.row_of(entry.line) : null;
    if (row) {
      number = row.line;
      text = row.text;
      reason = row.reason;
    } else if (entry.length > entry.bytes.length) {
      text += '…';
    }
    return element('tr', {}, [element('td', {className: 'line', textContent: String(number)}),
                              element('td', {className: 'text', textContent: text}),
                              element('td', {className: 'reason', textContent: reason})]);
  });
  /** @type {HTMLElement} */ (box.querySelector('tbody')).replaceChildren(...rows);
  box.dataset.count = String(count);
  /** @type {HTMLElement} */ (box.querySelector('h2')).textContent = count
    ? `エラー/欠席に数えた行（${count} 行）`
    : 'エラー/欠席に数えた行はありません';
  /** @type {HTMLElement} */ (box.querySelector('table')).hidden = count === 0;
  const more = /** @type {HTMLElement} */ (box.querySelector('.more'));
  more.hidden = count <= rows.length;
  more.textContent = `ほかに ${count - rows.length} 行あります（最初の ${rows.length} 行を表示しています）。`;
  box.hidden = false;
}

/**
 * The summary beside the console: the figures of the run's records as the core renders
 * them, under their labels.
 * @param {HTMLElement} box
 * @param {import('./figures.js').summary_figures} summary
 */
export function show_summary(box, summary) {
  const shown = [['受験者数', summary.examinees], ['エラー/欠席', summary.errors], ['平均点', summary.mean],
                 ['標準偏差', summary.sd], ['最高点', summary.max], ['最低点', summary.min], ['中央値', summary.median]];
  /** @type {HTMLElement} */ (box.querySelector('dl')).replaceChildren(...shown.flatMap(([label, value]) => [
    element('dt', {textContent: label}), element('dd', {textContent: value})]));
  box.hidden = false;
}

/** @param {string} text */
const xml_text = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

/**
 * A picture whose title names `to` (the test and the column's head) where the program
 * wrote the data file's name `from`.
 * @param {string} svg
 * @param {string} from
 * @param {string} to
 */
export function retitled(svg, from, to) {
  const was = `${xml_text(from)} `;
  const now = `${xml_text(to)} `;
  let out = svg.replace(`<title>${was}`, `<title>${now}`);
  const open = /<text class="title"[^>]*>/.exec(out);
  const at = open ? open.index + open[0].length : -1;
  if (open && out.startsWith(was, at)) out = out.slice(0, at) + now + out.slice(at + was.length);
  return out;
}

/**
 * A picture turned into PNG through a canvas, twice its size for a sharp print.
 * @param {string} svg
 * @returns {Promise<Blob>}
 */
async function png_of(svg) {
  const url = URL.createObjectURL(new Blob([svg], {type: 'image/svg+xml'}));
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth * 2;
    canvas.height = image.naturalHeight * 2;
    const context = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
    context.scale(2, 2);
    context.drawImage(image, 0, 0);
    return await new Promise((resolve, reject) => canvas.toBlob(
      (blob) => (blob ? resolve(blob) : reject(new Error('the picture could not be made into PNG'))), 'image/png'));
  } finally {
    URL.revokeObjectURL(url);
  }
}

/**
 * The pictures on the page, each with its SVG and PNG download named after the data file
 * as the table file is (`stem` is the table file's name up to its dot).
 * @param {HTMLElement} box
 * @param {{blocks: string, scores: string}} pictures
 * @param {string} stem
 * @param {{from: string, to: string} | null} [title] the data file's name in the pictures' titles, and what stands there instead
 */
export function show_pictures(box, pictures, stem, title = null) {
  const named = (/** @type {string} */ svg) => (title ? retitled(svg, title.from, title.to) : svg);
  const figures = [['blocks', named(pictures.blocks), 'ブロックごとの人数'], ['scores', named(pictures.scores), '得点ごとの人数']];
  /** @type {HTMLElement} */ (box.querySelector('.figures')).replaceChildren(...figures.map(([kind, svg, caption]) => {
    const drawing = element('div', {className: 'drawing'});
    drawing.innerHTML = svg;
    const svg_name = `${stem}${kind}.svg`;
    const png_name = `${stem}${kind}.png`;
    return element('figure', {className: `picture ${kind}`}, [
      drawing,
      element('figcaption', {}, [
        element('span', {textContent: caption}),
        download_button(`${svg_name} をダウンロード`, svg_name, () => new Blob([svg], {type: 'image/svg+xml'})),
        download_button(`${png_name} をダウンロード`, png_name, () => png_of(svg)),
      ]),
    ]);
  }));
  box.hidden = false;
}

/**
 * @param {string[][]} rows
 * @param {number} [head_rows]
 */
const table_of = (rows, head_rows = 0) => element('table', {}, rows.map((row, r) =>
  element('tr', {}, row.map((cell) => element(r < head_rows ? 'th' : 'td', {textContent: cell})))));

/**
 * The print view (A4 portrait, shown only in print): the data file's name, the
 * statistics, the block chart and the block table, then the whole-number chart.
 * @param {HTMLElement} box
 * @param {run_figures} figures
 * @param {{blocks: string, scores: string}} pictures
 * @param {string} [heading] the test's name and the column's head, above the data file's name
 */
export function fill_print_view(box, figures, pictures, heading = '') {
  box.replaceChildren(...print_pages(figures, pictures, heading));
}

/**
 * What the print view shows of one run, the whole-number chart last on a page of its own.
 * @param {run_figures} figures
 * @param {{blocks: string, scores: string}} pictures
 * @param {string} heading
 */
export function print_pages(figures, pictures, heading) {
  /** @param {string} svg */
  const drawing = (svg) => {
    const made = element('div', {className: 'drawing'});
    made.innerHTML = svg;
    return made;
  };
  const {blocks} = figures;
  return [
    element('h1', {textContent: heading || figures.data_file_name}),
    ...(heading ? [element('p', {textContent: figures.data_file_name})] : []),
    element('section', {className: 'print-stats'}, [table_of(figures.statistics.map(({label, value}) => [label, value]))]),
    drawing(pictures.blocks),
    element('h2', {textContent: blocks.title}),
    blocks.rows.length ? table_of([blocks.head, ...blocks.rows], 1)
      : element('p', {textContent: `ブロックが ${blocks.count} 個あるため、ブロック表は印刷しません（得点分布ファイルにあります）。`}),
    element('div', {className: 'print-next'}, [drawing(pictures.scores)]),
  ];
}
