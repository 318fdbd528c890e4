// What the page makes of a sheet from its first rows: where the table's header is (title
// rows above it left out, the test's name kept from them), which rows are not students
// (summary rows such as 平均 and 最高, notes below the table, empty rows), what each
// column holds (student numbers, classes, names, scores), which column holds the scores,
// and whether the teacher must be asked. Whether a cell is a score is always the
// program's own judgement, handed in as `judge`; this module only weighs the judgements.

/** @typedef {import('scoredist:run_values').cell_reading_name} cell_reading_name */

/**
 * What the program makes of each cell: what it reads as, and the score where it is one.
 * @typedef {object} judged_cells
 * @property {cell_reading_name[]} readings
 * @property {ArrayLike<number>} values
 */
/** @typedef {(cells: Uint8Array[]) => Promise<judged_cells>} cell_judge */

/**
 * A row of the table: the texts of its cells and the row number the teacher sees (a
 * sheet's own row number, a text file's line).
 * @typedef {object} table_row
 * @property {string[]} cells
 * @property {number} line
 */

/** @typedef {'number' | 'class' | 'name' | 'score' | 'other' | 'empty'} column_role */

/**
 * Why a row is not one of the students: a name of messages.js's why_ texts, and the
 * values it takes.
 * @typedef {{why: 'why_title' | 'why_header' | 'why_summary' | 'why_summary_value' | 'why_note' | 'why_blank',
 *   word?: string, what?: string}} left_out
 */

/**
 * @typedef {object} table_study
 * @property {number} columns the most cells of a row
 * @property {number} header_row the header's index among the rows studied, -1 without one
 * @property {number[]} title_rows the indices of the title rows above it
 * @property {string} test_name the first title row's text, '' without one
 * @property {string[]} heads each column's header ('' without one)
 * @property {column_role[]} roles what each column holds
 * @property {number[]} score_columns the columns that hold scores, as a teacher means them
 * @property {number} proposed the column proposed (from 0)
 * @property {boolean} ask whether the teacher is asked for the column
 * @property {'' | 'header' | 'in_order' | 'not_scores' | 'several'} reason why the page asks
 * @property {Map<number, left_out>} left_out the rows studied that are not students, by index
 * @property {number} body the index of the first student's row
 */

// Header words, as a teacher heads a column. The words of a score column, the surest
// first: a header that is one of them, or else holds one, proposes its column.
const score_headers = ['得点', '点数', '合計', '総合', '合計点', '総合点', '総点', '素点', '評点', '成績', '点', '計',
                       'score', 'scores', 'total', 'points', 'point', 'marks', 'mark'];
const score_header_parts = ['得点', '点数', '合計', '総合', 'score', 'total'];
const subjects = ['国語', '数学', '英語', '理科', '社会', '現代文', '言語文化', '古典', '物理', '化学', '生物', '地学',
                  '日本史', '世界史', '地理', '歴史', '公民', '倫理', '政経', '政治', '情報', '音楽', '美術', '体育',
                  '保健', '技術', '家庭', 'コミュ', '英語表現', '論理', '算数', 'テスト', '考査', '試験', '小テスト', '回'];
const number_headers = ['番号', '出席番号', '出席番', '出番', '番', 'no', 'no.', 'ｎｏ', 'id', '学籍番号', '生徒番号',
                        '受験番号', '整理番号', '通し番号', '個人番号', '#'];
const class_headers = ['組', 'クラス', '学級', 'class', '年組', 'ホームルーム', 'hr'];
const name_headers = ['氏名', '名前', '生徒名', '生徒氏名', 'なまえ', 'name', 'ふりがな', 'フリガナ', 'よみ', 'かな', '姓', '名'];
const other_headers = ['性別', '男女', '備考', '学年', 'メモ', '出欠', '欠席', '評価', '評定', '順位', '偏差値', '受験日', '日付', '実施日'];

// What stands in a score cell for a student who was absent.
export const absent_words = ['欠席', '欠', '休', '病欠', '公欠', '未受験', '未', '追試', 'na', 'n/a', '-', '―', '×', '*', '欠課'];
// The words of the spreadsheet's own rows under the students.
const summary_words = ['平均', '平均点', '合計', '総計', '計', '小計', '最高', '最高点', '最大', '最大値', '最低', '最低点', '最小',
                       '最小値', '標準偏差', '偏差', '人数', '受験者数', '受験人数', '中央値', '欠席者数', '欠席数', '最頻値',
                       '分散', '得点率', '平均値', '総数', '件数', 'average', 'mean', 'avg', 'sum', 'total', 'max', 'min',
                       'sd', 'stdev', 'median', 'count'];
// A row of one cell that begins so is a note.
const note_starts = ['※', '注', '*', '＊', '(', '（', '・', '■', '●', '◎'];

/** @param {string} text */
export const word_of = (text) => text.normalize('NFKC').trim().toLowerCase().replace(/[:：]$/, '').replace(/\s+/g, '');
/** @param {string} text */
const is_blank = (text) => text.trim() === '';
/** @param {string} text */
export const looks_like_date = (text) => /^\d{1,4}[/-]\d{1,2}([/-]\d{1,4})?$|^\d{2,4}\.\d{1,2}\.\d{1,2}$|^\d{1,4}年\d{1,2}月(\d{1,2}日)?$|^\d{1,2}月\d{1,2}日$/
  .test(text.normalize('NFKC').trim());

/**
 * How surely a header names a score column: the lower the surer, -1 for not at all.
 * @param {string} text
 */
export function header_match(text) {
  const word = word_of(text);
  if (word === '') return -1;
  const whole = score_headers.indexOf(word);
  if (whole >= 0) return whole;
  const part = score_header_parts.findIndex((p) => word.includes(p));
  if (part >= 0) return score_headers.length + part;
  const subject = subjects.findIndex((p) => word.includes(p));
  return subject >= 0 ? score_headers.length + score_header_parts.length + subject : -1;
}

/**
 * What a header says its column holds, if it is a word a teacher heads a column with.
 * @param {string} text
 * @returns {column_role | ''}
 */
export function header_role(text) {
  const word = word_of(text);
  if (word === '') return '';
  if (number_headers.includes(word) || /番号$/.test(word)) return 'number';
  if (class_headers.includes(word)) return 'class';
  if (name_headers.includes(word) || /氏名|名前/.test(word)) return 'name';
  if (header_match(text) >= 0) return 'score';
  if (other_headers.includes(word)) return 'other';
  return '';
}

/**
 * The summary word in a row's cells, '' when it has none.
 * @param {string[]} cells
 */
export function summary_word(cells) {
  for (const cell of cells) {
    if (cell.length > 12 || is_blank(cell)) continue;
    const word = word_of(cell);
    if (summary_words.includes(word)) return cell.trim();
  }
  return '';
}

/**
 * A score written as a teacher types it, in the program's digits: full-width digits,
 * point and minus in ASCII, a trailing 点 dropped (`８５`, `64点`, `７２．５ 点`); any other
 * text as it was.
 * @param {string} text
 */
export function score_text(text) {
  const plain = text.normalize('NFKC').replace(/\u2212/g, '-').trim().replace(/\s*点$/, '');
  return /^[+-]?(\d+(\.\d*)?|\.\d+)$/.test(plain) ? plain : text;
}

const utf8 = new TextEncoder();

/**
 * The study of `rows`, the first rows of a table (all of them when `complete`).
 * @param {table_row[]} rows
 * @param {cell_judge} judge
 * @param {boolean} complete
 * @returns {Promise<table_study>}
 */
export async function study_table(rows, judge, complete) {
  const columns = rows.reduce((most, row) => Math.max(most, row.cells.length), 0);
  // The program's judgement of every cell as the column file would hold it.
  const flat = rows.flatMap((row) => row.cells.map((cell) => utf8.encode(score_text(cell))));
  const judged = flat.length ? await judge(flat) : {readings: [], values: []};
  /** @type {{reading: cell_reading_name, value: number}[][]} */
  const kinds = [];
  let at = 0;
  for (const row of rows) {
    kinds.push(row.cells.map(() => {
      const kind = {reading: judged.readings[at], value: judged.values[at]};
      at += 1;
      return kind;
    }));
  }
  /** @param {number} r @param {number} c */
  const cell = (r, c) => rows[r].cells[c] ?? '';
  /** @param {number} r @param {number} c */
  const is_score = (r, c) => kinds[r][c]?.reading === 'score' && !looks_like_date(cell(r, c));
  /** @param {number} r @param {number} c */
  const is_absent = (r, c) => absent_words.includes(word_of(cell(r, c)));
  /** @param {number} r */
  const blank_row = (r) => rows[r].cells.every(is_blank);
  /** @type {Map<number, left_out>} */
  const left_out = new Map();
  rows.forEach((_, r) => {
    if (blank_row(r)) left_out.set(r, {why: 'why_blank'});
  });
  // What each column mostly holds over the rows that may be students.
  /** @param {number} c @param {number} from */
  const column_kind = (c, from) => {
    let filled = 0;
    let scores = 0;
    for (let r = from; r < rows.length; ++r) {
      if (left_out.has(r) || is_blank(cell(r, c))) continue;
      filled += 1;
      if (is_score(r, c) || is_absent(r, c)) scores += 1;
    }
    return {filled, scores, mostly_scores: filled > 0 && scores * 2 >= filled};
  };
  const kind_all = Array.from({length: columns}, (_, c) => column_kind(c, 0));
  // A student's row: a score in some column of scores, nothing else there but scores,
  // absences and blanks.
  /** @param {number} r */
  const student_like = (r) => {
    let some = false;
    for (let c = 0; c < columns; ++c) {
      if (!kind_all[c].mostly_scores) continue;
      if (is_score(r, c)) some = true;
      else if (!is_blank(cell(r, c)) && !is_absent(r, c)) return false;
    }
    return some;
  };
  const lookahead = Math.min(rows.length, 30);
  let body = -1;
  for (let r = 0; r < lookahead; ++r) {
    if (!left_out.has(r) && student_like(r)) {
      body = r;
      break;
    }
  }
  // The header: the row right above the first student's, when it is one; the rows above
  // it are title rows. A row of one cell right above the students is a header only when
  // its word heads columns (`得点`); else it is a title too.
  let header_row = -1;
  /** @type {number[]} */
  const title_rows = [];
  if (body > 0) {
    let h = body - 1;
    while (h >= 0 && left_out.get(h)?.why === 'why_blank') h -= 1;
    if (h >= 0 && !left_out.has(h)) {
      const filled = rows[h].cells.filter((text) => !is_blank(text));
      const known = rows[h].cells.some((text) => header_role(text) !== '');
      if (known || filled.length >= 2 || columns === 1) header_row = h;
    }
    for (let r = 0; r < (header_row >= 0 ? header_row : body); ++r) {
      if (!left_out.has(r)) title_rows.push(r);
    }
    for (const r of title_rows) left_out.set(r, {why: 'why_title'});
    if (header_row >= 0) left_out.set(header_row, {why: 'why_header'});
  }
  const from = body < 0 ? 0 : body;
  // The spreadsheet's own rows under the students, by a word in one of their cells (a
  // header of 合計 above them is no such row).
  for (let r = from; r < rows.length; ++r) {
    if (left_out.has(r)) continue;
    const word = summary_word(rows[r].cells);
    if (word) left_out.set(r, {why: 'why_summary', word});
  }
  const heads = Array.from({length: columns}, (_, c) => (header_row >= 0 ? cell(header_row, c).trim() : ''));
  // Notes below the table: a row of one cell of text, out of the names' column, that
  // comes after students.
  const kinds_body = Array.from({length: columns}, (_, c) => column_kind(c, from));
  const roles = column_roles(rows, kinds, kinds_body, heads, left_out, from, columns, is_score);
  for (let r = from + 1; r < rows.length; ++r) {
    if (left_out.has(r)) continue;
    const filled = rows[r].cells.map((text, c) => [text, c]).filter(([text]) => !is_blank(/** @type {string} */ (text)));
    if (filled.length !== 1) continue;
    const [text, c] = /** @type {[string, number]} */ (filled[0]);
    if (is_score(r, c) || is_absent(r, c) || roles[c] === 'name') continue;
    // A mistyped score (`8O`) stays, for the program to count; a sentence does not.
    const sentence = columns > 1 && (text.length > 15 || text.includes('。'));
    if (note_starts.some((s) => text.trim().startsWith(s)) || sentence) {
      left_out.set(r, {why: 'why_note'});
    }
  }
  const score_columns = roles.flatMap((role, c) => (role === 'score' ? [c] : []));
  // The spreadsheet's own rows under the students without a word: every score in them is
  // the column's mean, highest or lowest, and the student's number and name are blank.
  if (complete) summary_values(rows, kinds, left_out, roles, score_columns, from);
  // The proposal: by the header, else the column of scores with the most different values.
  let proposed = -1;
  let best = Infinity;
  for (const c of score_columns) {
    const rank = header_match(heads[c]);
    if (rank >= 0 && rank < best) {
      best = rank;
      proposed = c;
    }
  }
  if (proposed < 0) {
    let most = -1;
    for (const c of score_columns) {
      const distinct = new Set();
      for (let r = from; r < rows.length; ++r) if (!left_out.has(r) && is_score(r, c)) distinct.add(kinds[r][c].value);
      if (distinct.size >= most) {
        most = distinct.size;
        proposed = c;
      }
    }
  }
  if (proposed < 0) proposed = 0;
  const first_in_order = roles[0] === 'number';
  const first_scores = kinds_body[0]?.mostly_scores ?? false;
  const some_scores = score_columns.length > 0;
  /** @type {table_study['reason']} */
  let reason = '';
  if (some_scores) {
    if (score_columns.length > 1) reason = 'several';
    else if (header_row >= 0) reason = 'header';
    else if (columns > 1 && first_in_order) reason = 'in_order';
    else if (columns > 1 && !first_scores) reason = 'not_scores';
    else if (proposed !== 0) reason = 'not_scores';
  }
  const test_name = title_rows.length ? rows[title_rows[0]].cells.filter((text) => !is_blank(text)).map((t) => t.trim()).join(' ') : '';
  return {columns, header_row, title_rows, test_name, heads, roles, score_columns, proposed, ask: reason !== '', reason,
          left_out, body: from};
}

/**
 * What each column holds: by its header where a teacher's word heads it, else by its
 * cells: 1, 2, 3, ... (gaps allowed) are student numbers, a few values repeated in runs
 * (`1組`, `A`, `2-1`) a class, mostly text names, mostly scores the scores.
 * @param {table_row[]} rows
 * @param {{reading: cell_reading_name, value: number}[][]} kinds
 * @param {{filled: number, scores: number, mostly_scores: boolean}[]} looks
 * @param {string[]} heads
 * @param {Map<number, left_out>} left_out
 * @param {number} from
 * @param {number} columns
 * @param {(r: number, c: number) => boolean} is_score
 * @returns {column_role[]}
 */
function column_roles(rows, kinds, looks, heads, left_out, from, columns, is_score) {
  return Array.from({length: columns}, (_, c) => {
    const said = header_role(heads[c]);
    const look = looks[c];
    if (look.filled === 0) return 'empty';
    /** @type {number[]} */
    const values = [];
    /** @type {string[]} */
    const texts = [];
    for (let r = from; r < rows.length; ++r) {
      if (left_out.has(r)) continue;
      const text = (rows[r].cells[c] ?? '').trim();
      if (text === '') continue;
      texts.push(text);
      if (is_score(r, c)) values.push(kinds[r][c].value);
    }
    const in_order = values.length >= 3 && values.length === texts.length &&
      values.every((v, i) => Number.isInteger(v) && v >= 0 && (i === 0 ? v <= 20 : v > values[i - 1]));
    const classes = texts.length >= 3 && new Set(texts).size <= Math.max(1, texts.length / 4) &&
      texts.every((t) => /^(\d{1,2}組|[A-Za-zＡ-Ｚａ-ｚ]|\d{1,2}-\d{1,2}|[0-9０-９]{1,2}|[一二三四五六七八九十]+組)$/.test(t)) &&
      !texts.every((t) => /^\d+$/.test(t) && !said);
    if (said === 'number' || (said !== 'score' && in_order)) return 'number';
    if (texts.length > 0 && texts.filter(looks_like_date).length * 2 > texts.length) return 'other';
    if (said === 'class' || (said === '' && classes && texts.some((t) => !/^\d+$/.test(t)))) return 'class';
    if (said === 'name') return 'name';
    // A column of scores is filled for a fifth of the students at least: one number beside
    // a name in a single column (`佐藤,72` among scores) is no column of its own.
    const students = rows.length - from - [...left_out.keys()].filter((r) => r >= from).length;
    if (look.mostly_scores && said !== 'other' && (said === 'score' || look.filled * 5 >= students)) return 'score';
    if (said === 'other') return 'other';
    return look.scores * 4 < look.filled ? 'name' : 'other';
  });
}

/**
 * Marks the trailing rows whose scores are the columns' own mean, highest or lowest and
 * whose other cells are blank or words, as summary rows.
 * @param {table_row[]} rows
 * @param {{reading: cell_reading_name, value: number}[][]} kinds
 * @param {Map<number, left_out>} left_out
 * @param {column_role[]} roles
 * @param {number[]} score_columns
 * @param {number} from
 */
function summary_values(rows, kinds, left_out, roles, score_columns, from) {
  const labels = roles.flatMap((role, c) => (role === 'number' || role === 'name' ? [c] : []));
  if (labels.length === 0 || score_columns.length === 0) return;
  /** @param {number} r */
  const unlabelled = (r) => labels.every((c) => (rows[r].cells[c] ?? '').trim() === '');
  /** @param {number} r @param {number} c */
  const score = (r, c) => (kinds[r][c]?.reading === 'score' ? kinds[r][c].value : null);
  const stats = score_columns.map((c) => {
    const values = [];
    for (let r = from; r < rows.length; ++r) {
      if (left_out.has(r) || unlabelled(r)) continue;
      const v = score(r, c);
      if (v !== null) values.push(v);
    }
    const mean = values.reduce((sum, v) => sum + v, 0) / values.length;
    return {mean, max: Math.max(...values), min: Math.min(...values), n: values.length};
  });
  for (let r = rows.length - 1; r > from; --r) {
    if (left_out.has(r)) continue;
    if (!unlabelled(r)) break;
    /** @type {string[]} */
    const what = [];
    const all = score_columns.every((c, k) => {
      const v = score(r, c);
      const text = (rows[r].cells[c] ?? '').trim();
      if (v === null) return text === '';
      const s = stats[k];
      if (s.n === 0) return false;
      const decimals = (text.split('.')[1] ?? '').length;
      if (v === s.max) what.push('最高点');
      else if (v === s.min) what.push('最低点');
      else if (Math.abs(v - s.mean) <= 0.5 * 10 ** -decimals + 1e-9) what.push('平均点');
      else return false;
      return true;
    });
    if (!all || what.length === 0) break;
    left_out.set(r, {why: 'why_summary_value', what: what[0]});
  }
}
