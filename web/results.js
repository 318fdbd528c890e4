// What the page shows beside the console's screen once a run has got far enough: the
// lines counted under エラー/欠席, the pictures of the distribution with their downloads,
// and the print view. The program decides every figure: the lines come from its reader,
// the pictures from its records, the print's tables from its table file.
'use strict';

// So many rejected lines are shown; the heading counts them all.
const rejected_shown = 1000;

const element = (tag, properties = {}, children = []) => {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
};

// The rejected lines as the teacher's file holds them. `handed` is what the page gave
// the run as its data file ({name, study, prepared, changed}), or null; a line of a file
// the page prepared is shown as the row of the teacher's file it came from.
function show_rejected(box, rejected, handed) {
  const {name, lines} = rejected;
  const ours = handed && (name === handed.name || name === `./${handed.name}`);
  const decoder = new TextDecoder(ours ? handed.study.encoding : 'utf-8');
  const rows = lines.slice(0, rejected_shown).map((entry) => {
    let number = entry.line;
    let text = decoder.decode(entry.bytes);
    if (ours && handed.changed) {
      const row = handed.prepared.lines[entry.line - 1];
      if (row) {
        number = row.line;
        text = row.text;
      }
    } else if (entry.length > entry.bytes.length) {
      text += '…';
    }
    return element('tr', {}, [element('td', {className: 'line', textContent: String(number)}),
                              element('td', {className: 'text', textContent: text})]);
  });
  box.querySelector('tbody').replaceChildren(...rows);
  box.dataset.count = String(lines.length);
  box.querySelector('h2').textContent = lines.length
    ? `エラー/欠席に数えた行（${lines.length} 行）`
    : 'エラー/欠席に数えた行はありません';
  box.querySelector('table').hidden = lines.length === 0;
  const more = box.querySelector('.more');
  more.hidden = lines.length <= rejected_shown;
  more.textContent = `ほかに ${lines.length - rejected_shown} 行あります（最初の ${rejected_shown} 行を表示しています）。`;
  box.hidden = false;
}

// A picture turned into PNG through a canvas, twice its size for a sharp print.
async function png_of(svg) {
  const url = URL.createObjectURL(new Blob([svg], {type: 'image/svg+xml'}));
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth * 2;
    canvas.height = image.naturalHeight * 2;
    const context = canvas.getContext('2d');
    context.scale(2, 2);
    context.drawImage(image, 0, 0);
    return await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  } finally {
    URL.revokeObjectURL(url);
  }
}

// A link that downloads what `make` resolves with (a Blob), made when it is clicked.
function download_link(text, file_name, make) {
  const link = element('a', {href: '#', textContent: text, download: file_name});
  link.dataset.name = file_name;
  let made = false;
  link.addEventListener('click', async (event) => {
    if (made) {  // the click below, which downloads
      made = false;
      return;
    }
    event.preventDefault();
    const url = URL.createObjectURL(await make());
    link.href = url;
    made = true;
    link.click();
    link.href = '#';
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  });
  return link;
}

// The pictures on the page, each with its SVG and PNG download named after the data
// file as the table file is (`stem` is the table file's name up to its dot).
function show_pictures(box, pictures, stem) {
  const figures = [['blocks', pictures.blocks, 'ブロックごとの人数'], ['scores', pictures.scores, '得点ごとの人数']];
  box.querySelector('.figures').replaceChildren(...figures.map(([kind, svg, caption]) => {
    const drawing = element('div', {className: 'drawing'});
    drawing.innerHTML = svg;
    const svg_name = `${stem}${kind}.svg`;
    const png_name = `${stem}${kind}.png`;
    return element('figure', {className: `picture ${kind}`}, [
      drawing,
      element('figcaption', {}, [
        element('span', {textContent: caption}),
        download_link(`${svg_name} をダウンロード`, svg_name, async () => new Blob([svg], {type: 'image/svg+xml'})),
        download_link(`${png_name} をダウンロード`, png_name, () => png_of(svg)),
      ]),
    ]);
  }));
  box.hidden = false;
}

// The print shows a block table of so many blocks at most, and reads no more of the
// table file than such a table takes.
const blocks_printed = 200;
const table_file_read = 256 * 1024;

// The table file's statistics and block table as tables of cells: the lines between the
// first line and the first blank one, and from the block table's header to its end (none
// when it has more than blocks_printed blocks). `count` is the block count the heading says.
function table_file_parts(bytes) {
  const lines = new TextDecoder().decode(bytes).split('\n');
  const cells = (line) => line.split('\t').map((cell) => cell.trim());
  const stats = [];
  let i = 1;
  while (i < lines.length && lines[i].trim() === '') ++i;
  for (; i < lines.length && lines[i].trim() !== ''; ++i) stats.push(cells(lines[i]).map((c) => c.replace(/[：>]$/, '')));
  const heading = lines.findIndex((line) => /^ Block\t/.test(line));
  const title = heading > 0 ? lines[heading - 1].trim() : '';
  const count = Number(/=\s*(\d+)/.exec(title)?.[1] ?? 0);
  const blocks = [];
  if (heading >= 0 && count <= blocks_printed) {
    for (let k = heading; k < lines.length && lines[k].trim() !== ''; ++k) blocks.push(cells(lines[k]));
  }
  return {stats, blocks, title, count};
}

const table_of = (rows, head_rows = 0) => element('table', {}, rows.map((row, r) =>
  element('tr', {}, row.map((cell) => element(r < head_rows ? 'th' : 'td', {textContent: cell})))));

// The print view (A4 portrait, shown only in print): the data file's name, the
// statistics, the block chart and the block table, then the whole-number chart.
function fill_print_view(box, data_file_name, table_file, pictures) {
  const {stats, blocks, title, count} = table_file_parts(table_file.head(table_file_read));
  const drawing = (svg) => {
    const made = element('div', {className: 'drawing'});
    made.innerHTML = svg;
    return made;
  };
  box.replaceChildren(
    element('h1', {textContent: data_file_name}),
    element('section', {className: 'print-stats'}, [table_of(stats)]),
    drawing(pictures.blocks),
    element('h2', {textContent: title}),
    blocks.length ? table_of(blocks, 1)
      : element('p', {textContent: `ブロックが ${count} 個あるため、ブロック表は印刷しません（得点分布ファイルにあります）。`}),
    element('div', {className: 'print-next'}, [drawing(pictures.scores)]),
  );
}
