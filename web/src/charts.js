// The pictures the core does not draw, as SVG, from the core's records: the block charts
// of several runs side by side (every class on one count axis, the year's on its own),
// two runs' counts on the same blocks, and the first test's score against the second's.
// Every count, bound and score in them is the core's (the counts and the bounds from its
// block rows as it renders them, the scores as it stored them); the page only lays them
// out, as the core lays out its own pictures. Pure: each returns the SVG's text.

/** @param {string} text */
const xml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
/** @param {number} v */
const at = (v) => String(Math.round(v * 10) / 10);
const colours = ['#4a78b5', '#d9822b'];

/**
 * A run's blocks as a picture takes them: each block's count, and the bounds under the
 * axis as the table file shows them (the first block's P1, then every block's P2).
 * @typedef {{counts: number[], bounds: string[]}} blocks_drawn
 */

/**
 * The count axis's top for the largest count, on steps of 1, 2 or 5 times a power of ten,
 * about five of them, as the core's pictures have it.
 * @param {number} largest
 */
export function count_axis(largest) {
  const most = Math.max(largest, 1);
  for (let step = 1; ; step *= 10) {
    for (const factor of [1, 2, 5]) {
      if (most <= 5 * step * factor) return {step: step * factor, top: Math.ceil(most / (step * factor)) * step * factor};
    }
  }
}

/**
 * One plot of bars: its frame at (x, y), w by h, the count axis to `axis.top`, the bounds
 * under it and each series' bars side by side in every block (none for a count of 0).
 * @param {string[]} out
 * @param {{x: number, y: number, w: number, h: number, axis: {step: number, top: number}, bounds: string[],
 *   series: number[][], panel: string, labels: number}} p the most bounds labelled
 */
function plot(out, {x, y, w, h, axis, bounds, series, panel, labels}) {
  for (let n = 0; n <= axis.top; n += axis.step) {
    const ny = y + h - (n / axis.top) * h;
    out.push(`<line x1="${at(x)}" x2="${at(x + w)}" y1="${at(ny)}" y2="${at(ny)}" stroke="${n ? '#dddddd' : '#000000'}"/>`,
             `<text class="count-label" x="${at(x - 6)}" y="${at(ny + 4)}" font-size="11" text-anchor="end">${n}</text>`);
  }
  const blocks = series[0].length;
  const span = w / Math.max(blocks, 1);
  const every = Math.ceil(blocks / labels);
  bounds.forEach((bound, b) => {
    if (b % every && b !== blocks) return;
    out.push(`<text class="bound" x="${at(x + b * span)}" y="${at(y + h + 15)}" font-size="11" text-anchor="middle">${xml(bound)}</text>`);
  });
  const width = (span * 0.84) / series.length;
  series.forEach((counts, s) => counts.forEach((n, b) => {
    if (!(n > 0)) return;
    const bh = (n / axis.top) * h;
    out.push(`<rect class="bar" data-panel="${xml(panel)}" data-series="${s}" data-block="${b + 1}" data-n="${n}" ` +
             `x="${at(x + b * span + span * 0.08 + s * width)}" y="${at(y + h - bh)}" width="${at(Math.max(width, 0.6))}" ` +
             `height="${at(bh)}" fill="${colours[s]}"><title>${xml(panel)} ${b + 1}（${xml(bounds[b] ?? '')}〜${xml(bounds[b + 1] ?? '')}）：${n} 人</title></rect>`);
  }));
}

/**
 * @param {number} width @param {number} height @param {string} title
 * @param {string[]} body
 */
const svg = (width, height, title, body) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}" font-family="sans-serif">` +
  `<title>${xml(title.replace(/\n/g, ' '))}</title><rect width="100%" height="100%" fill="#ffffff"/>` +
  title.split('\n').map((line, i) => `<text class="title" x="16" y="${26 + 20 * i}" font-size="17">${xml(line)}</text>`).join('') +
  `${body.join('')}</svg>\n`;

/**
 * The block charts of several runs side by side, four to a row: those `shared` on one
 * count axis (the classes), any other on its own (the year's).
 * @param {string} title
 * @param {{label: string, blocks: blocks_drawn, shared: boolean}[]} panels
 */
export function side_by_side_svg(title, panels) {
  const shared = count_axis(Math.max(0, ...panels.filter((p) => p.shared).flatMap((p) => p.blocks.counts)));
  const columns = Math.min(panels.length, 4);
  /** @type {string[]} */
  const out = [];
  panels.forEach((p, i) => {
    const x = 50 + (i % columns) * 250;
    const y = 70 + Math.floor(i / columns) * 250;
    out.push(`<text class="panel" x="${x}" y="${y - 12}" font-size="13">${xml(p.label)}</text>`);
    plot(out, {x, y, w: 200, h: 180, axis: p.shared ? shared : count_axis(Math.max(0, ...p.blocks.counts)),
               bounds: p.blocks.bounds, series: [p.blocks.counts], panel: p.label, labels: 5});
  });
  return svg(50 + columns * 250, 70 + Math.ceil(panels.length / columns) * 250, title, out);
}

/**
 * Two runs' counts on the same blocks, side by side in each block.
 * @param {string} title
 * @param {[string, string]} names the series' names
 * @param {[blocks_drawn, blocks_drawn]} runs
 */
export function two_series_svg(title, names, runs) {
  const out = names.map((name, s) =>
    `<rect x="64" y="${38 + s * 18}" width="12" height="12" fill="${colours[s]}"/><text class="legend" x="82" y="${49 + s * 18}" font-size="13">${xml(name)}</text>`);
  plot(out, {x: 64, y: 84, w: 712, h: 294, axis: count_axis(Math.max(0, ...runs[0].counts, ...runs[1].counts)),
             bounds: runs[0].bounds, series: runs.map((r) => r.counts), panel: '', labels: 20});
  out.push('<text x="420" y="436" font-size="13" text-anchor="middle">得点</text>');
  return svg(800, 450, title, out);
}

/**
 * The first test's score against the second's, a point for each student who took both,
 * on the range of the blocks (`low` to `high`, shown as the table file shows its bounds);
 * a title of two lines where it holds a line end.
 * @param {string} title
 * @param {[string, string]} names the axes' names
 * @param {{low: number, high: number, low_text: string, high_text: string}} range
 * @param {{first: number, second: number, label: string}[]} points
 */
export function scatter_svg(title, names, range, points) {
  const [x0, y0, side] = [70, 70, 380];
  /** @param {number} v */
  const along = (v) => side * Math.min(Math.max((v - range.low) / (range.high - range.low || 1), 0), 1);
  const out = [
    `<rect x="${x0}" y="${y0}" width="${side}" height="${side}" fill="none" stroke="#000000"/>`,
    `<line x1="${x0}" y1="${y0 + side}" x2="${x0 + side}" y2="${y0}" stroke="#bbbbbb" stroke-dasharray="6 4"/>`,
    ...[[x0, y0 + side + 16, 'middle', range.low_text], [x0 + side, y0 + side + 16, 'middle', range.high_text],
        [x0 - 6, y0 + side + 4, 'end', range.low_text], [x0 - 6, y0 + 4, 'end', range.high_text]]
      .map(([x, y, anchor, text]) => `<text x="${x}" y="${y}" font-size="11" text-anchor="${anchor}">${xml(String(text))}</text>`),
    `<text x="${x0 + side / 2}" y="${y0 + side + 36}" font-size="13" text-anchor="middle">${xml(names[0])}</text>`,
    `<text x="18" y="${y0 + side / 2}" font-size="13" text-anchor="middle" transform="rotate(-90 18 ${y0 + side / 2})">${xml(names[1])}</text>`,
    ...points.map((p) => `<circle class="point" data-first="${p.first}" data-second="${p.second}" cx="${at(x0 + along(p.first))}" ` +
      `cy="${at(y0 + side - along(p.second))}" r="3.5" fill="${colours[0]}" fill-opacity="0.7"><title>${xml(p.label)}</title></circle>`),
  ];
  return svg(x0 + side + 30, y0 + side + 50, title, out);
}
