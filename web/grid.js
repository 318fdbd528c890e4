// The console's screen as a grid of character cells. Each character takes one or two
// cells by its East Asian width (cell_widths.js; the ambiguous ones two, as a Japanese
// console shows them), whatever widths the fonts on the machine give their glyphs, so
// that columns line up as on the console. The screen is kept as its bytes and where each
// row starts, and only the rows in view are made into text and put in the document, so
// that a screen of a million rows costs the page neither time nor millions of objects.
'use strict';

const cell_width_table = (() => {
  const starts = [];
  const widths = [];
  for (let i = 0; i < cell_width_changes.length; i += 2) {
    starts.push(parseInt(cell_width_changes[i], 16));
    widths.push(Number(cell_width_changes[i + 1]));
  }
  return {starts, widths};
})();

function cells_of(code_point) {
  if (code_point < 0x80) return code_point >= 0x20 && code_point < 0x7f ? 1 : 0;
  const {starts, widths} = cell_width_table;
  let low = 0;
  let high = starts.length - 1;
  if (code_point < starts[0]) return 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (starts[mid] <= code_point) low = mid; else high = mid - 1;
  }
  return widths[low];
}

// The cells a text takes.
function cells_of_text(text) {
  let cells = 0;
  for (const ch of text) cells += ch === '\t' ? 8 - (cells % 8) : cells_of(ch.codePointAt(0));
  return cells;
}

class cell_grid {
  // `scroller` is an element that scrolls; the grid fills it.
  constructor(scroller) {
    this.scroller = scroller;
    this.sizer = document.createElement('div');
    this.sizer.className = 'grid-sizer';
    this.rows = document.createElement('div');
    this.rows.className = 'grid-rows';
    this.sizer.append(this.rows);
    scroller.append(this.sizer);
    this.decoder = new TextDecoder('utf-8');
    this.forget();
    this.follow = true;  // keep the last row in view while the run writes
    this.shift = 0;      // how far the rows stand above their place (see render)
    this.pending = false;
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
  // half a full-width one. On a narrow screen the letters shrink (not below 9 px) so
  // that the console's widest lines fit.
  measure() {
    this.scroller.style.setProperty('--font', '15px');
    this.measure_cells();
    const room = this.scroller.clientWidth - 16;
    // The console's widest own line, the advice below the mini map, takes 73 cells.
    const widest = 73;
    if (room > 0 && this.cell * widest > room) {
      this.scroller.style.setProperty('--font', `${Math.max(9, Math.floor((15 * room) / (this.cell * widest)))}px`);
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
    this.pieces = [];          // the screen's bytes as they came
    this.piece_starts = [];    // where each piece starts in the whole
    this.size = 0;
    this.row_starts = new Float64Array(1024);  // where each row starts; row 0 at 0
    this.rows_count = 1;       // the last row is the one still open (a prompt, or empty)
  }

  clear() {
    this.forget();
    this.follow = true;
    this.schedule();
  }

  // Bytes the program wrote to the screen.
  write(bytes) {
    if (!bytes.length) return;
    const at = this.size;
    this.pieces.push(bytes);
    this.piece_starts.push(at);
    this.size += bytes.length;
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

  // The bytes from `from` to `to` of the whole screen.
  bytes_between(from, to) {
    const out = new Uint8Array(to - from);
    let low = 0;
    let high = this.piece_starts.length - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (this.piece_starts[mid] <= from) low = mid; else high = mid - 1;
    }
    let filled = 0;
    for (let p = low; filled < out.length && p < this.pieces.length; ++p) {
      const piece = this.pieces[p];
      const start = Math.max(0, from + filled - this.piece_starts[p]);
      const part = piece.subarray(start, Math.min(piece.length, start + out.length - filled));
      out.set(part, filled);
      filled += part.length;
    }
    return out;
  }

  // Row i's text, without its line end.
  line(i) {
    const from = this.row_starts[i];
    const to = i + 1 < this.rows_count ? this.row_starts[i + 1] - 1 : this.size;
    return to > from ? this.decoder.decode(this.bytes_between(from, to)) : '';
  }

  // What the user typed and Return, shown after the prompt as a terminal echoes it; as
  // on a terminal, the screen follows the output again.
  echo(text) {
    this.follow = true;
    this.write(new TextEncoder().encode(`${text}\n`));
  }

  // Where the cursor stands: the open line's row and its cell.
  cursor() {
    const row = this.rows_count - 1;
    return {row, cell: cells_of_text(this.line(row)), top: this.row_top(row)};
  }

  // The screen as text, a row a line, as on the console.
  text() { return this.decoder.decode(this.bytes_between(0, this.size)); }

  schedule() {
    if (this.pending) return;
    this.pending = true;
    requestAnimationFrame(() => {
      this.pending = false;
      this.render();
    });
  }

  // A browser cannot make an element millions of rows high, so past `tallest` pixels
  // the scroll bar stands for the rows in proportion, and the rows in view are placed
  // where the scrolled position says.
  static tallest = 8000000;

  // Where row i stands in the scrolled content.
  row_top(i) { return i * this.line_height - this.shift; }

  render() {
    const total = this.rows_count;
    const full = (total + 1) * this.line_height;
    const height = Math.min(full, cell_grid.tallest);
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
    const have = new Map();
    for (const row of [...this.rows.children]) have.set(Number(row.dataset.row), row);
    const fresh = document.createDocumentFragment();
    for (let i = first; i < last; ++i) {
      const old = have.get(i);
      const text = this.line(i);
      fresh.append(old && old.dataset.text === text ? old : this.render_line(i, text));
    }
    this.rows.replaceChildren(fresh);
    if (this.on_render) this.on_render();
  }

  // One row: runs of ASCII in one element each (the cell is the ASCII glyph's advance
  // plus the spacing), every other character in a box of its cells.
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
      const code = ch.codePointAt(0);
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
        const n = cells_of(code);
        span.className = n === 2 ? 'w2' : n === 1 ? 'w1' : 'w0';
        span.textContent = ch;
        cells += n;
      }
      row.append(span);
    }
    flush();
    return row;
  }
}
