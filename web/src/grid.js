// The console's screen as a grid of character cells. Each character takes one or two
// cells by its East Asian width (cells.js), whatever widths the fonts on the machine give
// their glyphs, so that columns line up as on the console. The screen is kept as its bytes
// and where each row starts, and only the rows in view are made into text and put in the
// document, so that a screen of a million rows costs the page neither time nor millions
// of objects. Beneath the drawn rows lies a copy of the screen as plain text, in chunks of
// rows at the rows' places, its letters transparent: what a screen reader reads line by
// line, Ctrl+F finds (and scrolls to) and a selection copies, also once the rows it holds
// have scrolled out of view. The drawn rows are hidden from assistive technology, which
// would hear every boxed character as a word of its own.
import {append_bytes, bytes_between, new_byte_buffer} from './bytes.js';
import {cells_of, cells_of_text} from './cells.js';

/** @typedef {import('./cells.js').cell_width_table} cell_width_table */

// A browser cannot make an element millions of rows high, so past this many pixels the
// scroll bar stands for the rows in proportion, and the rows in view are placed where
// the scrolled position says.
const tallest = 8000000;

// The console's widest own line, the advice below the mini map, takes 73 cells: the
// screen is at least that wide, and scrolls sideways where the window is narrower.
const console_widest = 73;

// The text copy: rows in chunks of this many, one text each; a screen of more rows than
// head and tail together keeps its first and last rows, and says how many it leaves out
// between them (the mini map of a run of a million blocks is a million rows, 30 MB).
export const copy_limits = {chunk: 200, head: 16000, tail: 4000};

/**
 * Which chunks of rows the text copy holds for a screen of `rows` rows: those from 0 up
 * to head_end and from tail_start up to the last one; the rows between (left_out of
 * them, from row `gap_from`) are not copied.
 * @param {number} rows
 * @param {{chunk: number, head: number, tail: number}} [limits]
 */
export function copy_plan(rows, limits = copy_limits) {
  const {chunk, head, tail} = limits;
  const chunks = Math.ceil(rows / chunk);
  if (rows <= head + tail) return {head_end: chunks, tail_start: chunks, chunks, gap_from: rows, left_out: 0};
  const head_end = Math.ceil(head / chunk);
  const tail_start = Math.max(head_end, Math.floor((rows - tail) / chunk));
  return {head_end, tail_start, chunks, gap_from: head_end * chunk, left_out: (tail_start - head_end) * chunk};
}

export class cell_grid {
  /**
   * @param {HTMLElement} scroller an element that scrolls; the grid fills it
   * @param {cell_width_table} widths
   * @param {{left_out: (rows: number, from: number) => string, fit: () => boolean}} words the
   *   text copy's sentence for the rows it leaves out (first row from 1), and whether the
   *   letters shrink for a narrow screen
   */
  constructor(scroller, widths, words) {
    this.scroller = scroller;
    this.widths = widths;
    this.words = words;
    this.sizer = document.createElement('div');
    this.sizer.className = 'grid-sizer';
    this.copy = document.createElement('div');
    this.copy.className = 'grid-copy';
    /** @type {Map<number, HTMLElement>} the text copy's chunks by number */
    this.chunks = new Map();
    this.gap = document.createElement('div');
    this.gap.className = 'grid-copy-gap';
    this.rows = document.createElement('div');
    this.rows.className = 'grid-rows';
    this.rows.setAttribute('aria-hidden', 'true');
    this.widest = 0;  // the most cells of a row drawn so far
    this.sizer.append(this.copy, this.rows);
    scroller.append(this.sizer);
    this.decoder = new TextDecoder('utf-8');
    this.screen = new_byte_buffer();
    this.row_starts = new Float64Array(1024);
    this.rows_count = 1;
    this.forget();
    this.follow = true;  // keep the last row in view while the run writes
    this.shift = 0;      // how far the rows stand above their place (see render)
    this.pending = false;
    /** @type {(() => void) | null} */
    this.on_render = null;
    this.cell = 0;
    this.line_height = 0;
    this.measure();
    this.own_scroll = -1;  // where render() scrolled to, which is no reader's scrolling
    scroller.addEventListener('scroll', () => {
      if (Math.abs(this.scroller.scrollTop - this.own_scroll) >= 1) {
        const bottom = this.scroller.scrollHeight - this.scroller.clientHeight - this.scroller.scrollTop;
        this.follow = bottom < this.line_height * 1.5;
      }
      this.schedule();
    });
    let width = scroller.clientWidth;
    let height = scroller.clientHeight;
    new ResizeObserver(() => {
      // Less height (an on-screen keyboard that opens, say) keeps the letters as they are,
      // and the rows are drawn again, which keeps the last one in view when it is followed.
      if (scroller.clientHeight !== height) {
        height = scroller.clientHeight;
        this.schedule();
      }
      if (scroller.clientWidth === width) return;
      width = scroller.clientWidth;
      this.measure();
      this.schedule();
    }).observe(scroller);
  }

  // The cell's width from the fonts this machine has: the wider of an ASCII glyph and
  // half a full-width one. Where words.fit() allows (a touch screen, whose browser zooms
  // by pinching and leaves the page's letters as they are) the letters shrink on a narrow
  // screen (not below 9 px) so that the console's widest lines fit; elsewhere a narrow
  // window may be the browser's zoom, which a fit would undo, and the screen scrolls
  // sideways instead.
  measure() {
    this.scroller.style.setProperty('--font', '15px');
    this.measure_cells();
    const room = this.scroller.clientWidth - 16;
    if (room > 0 && this.words.fit() && this.cell * console_widest > room) {
      this.scroller.style.setProperty('--font', `${Math.max(9, Math.floor((15 * room) / (this.cell * console_widest)))}px`);
      this.measure_cells();
    }
  }

  measure_cells() {
    const probe = document.createElement('span');
    probe.className = 'grid-probe';
    probe.textContent = 'M'.repeat(64);
    const wide = document.createElement('span');
    wide.className = 'grid-probe';
    wide.textContent = '漢'.repeat(32);
    this.rows.append(probe, wide);
    const ascii = probe.getBoundingClientRect().width / 64;
    const full = wide.getBoundingClientRect().width / 32;
    const height = Math.max(probe.getBoundingClientRect().height, wide.getBoundingClientRect().height);
    probe.remove();
    wide.remove();
    const cell = Math.max(ascii, full / 2);
    this.cell = cell;
    this.line_height = Math.ceil(height * 1.15);
    const style = this.scroller.style;
    style.setProperty('--cell', `${cell}px`);
    style.setProperty('--ascii-spacing', `${cell - ascii}px`);
    style.setProperty('--line', `${this.line_height}px`);
  }

  forget() {
    this.screen = new_byte_buffer();            // the screen's bytes as they came
    this.row_starts = new Float64Array(1024);  // where each row starts; row 0 at 0
    this.rows_count = 1;       // the last row is the one still open (a prompt, or empty)
  }

  clear() {
    this.forget();
    for (const chunk of this.chunks.values()) chunk.remove();
    this.chunks.clear();
    this.widest = 0;
    this.follow = true;
    this.schedule();
  }

  /**
   * Bytes the program wrote to the screen.
   * @param {Uint8Array} bytes
   */
  write(bytes) {
    if (!bytes.length) return;
    const at = this.screen.size;
    append_bytes(this.screen, bytes);
    for (let i = bytes.indexOf(10); i !== -1; i = bytes.indexOf(10, i + 1)) {
      if (this.rows_count === this.row_starts.length) {
        const grown = new Float64Array(this.row_starts.length * 2);
        grown.set(this.row_starts);
        this.row_starts = grown;
      }
      this.row_starts[this.rows_count++] = at + i + 1;
    }
    this.schedule();
  }

  /**
   * Row i's text, without its line end.
   * @param {number} i
   */
  line(i) { return this.lines(i, i + 1); }

  /**
   * Rows from `first` up to `end` as text, a line feed between them.
   * @param {number} first
   * @param {number} end
   */
  lines(first, end) {
    const from = this.row_starts[first];
    const to = end < this.rows_count ? this.row_starts[end] - 1 : this.screen.size;
    return to > from ? this.decoder.decode(bytes_between(this.screen, from, to)) : '';
  }

  /**
   * What the user typed and Return, shown after the prompt as a terminal echoes it; as
   * on a terminal, the screen follows the output again.
   * @param {string} text
   */
  echo(text) {
    this.follow = true;
    this.write(new TextEncoder().encode(`${text}\n`));
  }

  // Where the cursor stands: the open line's row and its cell.
  cursor() {
    const row = this.rows_count - 1;
    return {row, cell: cells_of_text(this.widths, this.line(row)), top: this.row_top(row)};
  }

  // The screen as text, a row a line, as on the console.
  text() { return this.decoder.decode(bytes_between(this.screen, 0, this.screen.size)); }

  schedule() {
    if (this.pending) return;
    this.pending = true;
    requestAnimationFrame(() => {
      this.pending = false;
      this.render();
    });
  }

  /**
   * Where row i stands in the scrolled content.
   * @param {number} i
   */
  row_top(i) { return i * this.line_height - this.shift; }

  render() {
    const total = this.rows_count;
    const full = (total + 1) * this.line_height;
    const height = Math.min(full, tallest);
    this.sizer.style.height = `${height}px`;
    if (this.follow) {
      this.scroller.scrollTop = this.scroller.scrollHeight;
      this.own_scroll = this.scroller.scrollTop;
    }
    const view = this.scroller.clientHeight;
    const top = this.scroller.scrollTop;
    this.shift = full > height && height > view ? top * ((full - view) / (height - view) - 1) : 0;
    const first = Math.max(0, Math.floor((top + this.shift) / this.line_height) - 20);
    const last = Math.min(total, first + Math.ceil(view / this.line_height) + 40);
    this.rows.style.top = `${this.row_top(first)}px`;
    /** @type {Map<number, HTMLElement>} */
    const have = new Map();
    for (const row of /** @type {HTMLElement[]} */ ([...this.rows.children])) have.set(Number(row.dataset.row), row);
    const fresh = document.createDocumentFragment();
    for (let i = first; i < last; ++i) {
      const old = have.get(i);
      const text = this.line(i);
      fresh.append(old && old.dataset.text === text ? old : this.render_line(i, text));
    }
    this.rows.replaceChildren(fresh);
    this.sizer.style.minWidth = `calc(var(--cell) * ${Math.max(console_widest, this.widest)})`;
    this.render_copy(full - height);
    if (this.on_render) this.on_render();
  }

  /**
   * The text copy: each chunk it holds made again when its rows have changed, at the
   * place its rows are drawn (the rows after the ones left out where they are drawn at
   * the screen's end, which is where they are read and found). The chunks that stay are
   * left as they are, so that a screen reader keeps its place in them.
   * @param {number} squeezed how far the rows stand higher at the screen's end
   */
  render_copy(squeezed) {
    const plan = copy_plan(this.rows_count);
    const {chunk} = copy_limits;
    for (const [k, element] of this.chunks) {
      if (k >= plan.chunks || (k >= plan.head_end && k < plan.tail_start)) {
        element.remove();
        this.chunks.delete(k);
      }
    }
    if (plan.left_out) {
      this.gap.textContent = this.words.left_out(plan.left_out, plan.gap_from + 1);
      this.gap.style.top = `${plan.gap_from * this.line_height}px`;
      this.gap.style.height = `${this.line_height}px`;
      if (!this.gap.isConnected) this.copy.insertBefore(this.gap, this.chunks.get(plan.tail_start) ?? null);
    } else {
      this.gap.remove();
    }
    /** @type {HTMLElement | null} */
    let after = null;  // the chunk last placed: the next one follows it
    /** @param {number} k */
    const place = (k) => {
      const first = k * chunk;
      const end = Math.min(this.rows_count, first + chunk);
      const top = first * this.line_height - (k >= plan.tail_start && plan.left_out ? squeezed : 0);
      const size = String(end < this.rows_count ? this.row_starts[end] : this.screen.size);
      let element = this.chunks.get(k);
      if (!element) {
        element = document.createElement('div');
        element.className = 'grid-copy-chunk';
        this.chunks.set(k, element);
        const next = after ? after.nextSibling : this.copy.firstChild;
        this.copy.insertBefore(element, k >= plan.tail_start && next === this.gap ? this.gap.nextSibling : next);
      }
      // Only a chunk whose rows are still being written changes: its last row is the
      // screen's open one, or it holds fewer rows than a chunk does.
      if (element.dataset.size !== size) {
        element.dataset.size = size;
        element.textContent = this.lines(first, end);
      }
      const box = `${top}px/${(end - first) * this.line_height}px`;
      if (element.dataset.box !== box) {
        element.dataset.box = box;
        element.style.top = `${top}px`;
        element.style.height = `${(end - first) * this.line_height}px`;
      }
      after = element;
    };
    for (let k = 0; k < plan.head_end; ++k) place(k);
    if (plan.left_out) after = this.gap;
    for (let k = plan.tail_start; k < plan.chunks; ++k) place(k);
  }

  /**
   * One row: runs of ASCII in one element each (the cell is the ASCII glyph's advance
   * plus the spacing), every other character in a box of its cells.
   * @param {number} i
   * @param {string} text
   */
  render_line(i, text) {
    const row = document.createElement('div');
    row.className = 'grid-row';
    row.dataset.row = String(i);
    row.dataset.text = text;
    let run = '';
    let cells = 0;
    const flush = () => {
      if (!run) return;
      const span = document.createElement('span');
      span.className = 'a';
      span.textContent = run;
      row.append(span);
      run = '';
    };
    for (const ch of text) {
      const code = /** @type {number} */ (ch.codePointAt(0));
      if (code >= 0x20 && code < 0x7f) {
        run += ch;
        cells += 1;
        continue;
      }
      flush();
      const span = document.createElement('span');
      if (ch === '\t') {
        const n = 8 - (cells % 8);
        span.className = 'w';
        span.style.width = `calc(var(--cell) * ${n})`;
        cells += n;
      } else {
        const n = cells_of(this.widths, code);
        span.className = n === 2 ? 'w2' : n === 1 ? 'w1' : 'w0';
        span.textContent = ch;
        cells += n;
      }
      row.append(span);
    }
    flush();
    this.widest = Math.max(this.widest, cells);
    return row;
  }
}
