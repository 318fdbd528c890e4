// Every text about a chosen file that a teacher reads on the page, each beside the reason
// it is shown, in one table: what the page did to the file, why a row was left out, why a
// line was counted under エラー/欠席, what stops the page from starting a run, the notes
// on an answer and what a screen reader hears in place of rows left out. The
// page's modules take them from here by name and never write such a text of their own.

// How to save a sheet as CSV, for every message that refuses a file.
const save_as_csv = '表計算ソフトで CSV に保存し直してから選んでください。' +
  'Excel: 「ファイル」→「名前を付けて保存」→ ファイルの種類「CSV (コンマ区切り)」。' +
  'LibreOffice: 「ファイル」→「名前を付けて保存」→「テキスト CSV (.csv)」。' +
  'Google スプレッドシート: 「ファイル」→「ダウンロード」→「カンマ区切り形式 (.csv)」。' +
  'Numbers: 「ファイル」→「書き出す」→「CSV」。';

/** @type {Readonly<Record<string, (n: any) => string>>} */
export const texts = {
  // A file the page cannot read as a table: no run starts.
  refused_xls: () => `古い Excel の形式（.xls）のファイルは読めません。.xlsx で保存するか、${save_as_csv}`,
  refused_numbers: () => `Numbers のファイルは読めません。${save_as_csv}`,
  refused_pdf: () => `PDF のファイルからは得点を読めません。元の表を開いて、${save_as_csv}`,
  refused_image: () => `画像のファイルからは得点を読めません。元の表を開いて、${save_as_csv}`,
  refused_zip: () => `この zip は表計算のファイルではありません。${save_as_csv}`,
  refused_binary: () => `このファイルは文字のファイル（CSV など）でも表計算のファイルでもありません。${save_as_csv}`,
  refused_broken_sheet: () => `表計算のファイルが壊れているか、読めない形です。${save_as_csv}`,
  refused_sheet_too_big: () => `表計算のファイルのシートが大きすぎて、ブラウザの中では開けません。${save_as_csv}`,
  // A file larger than the run's folder may hold: refused before anything is read.
  refused_too_big: (/** @type {{size: string, limit: string}} */ n) =>
    `ファイルが大きすぎます（${n.size}）。ブラウザ版で読めるのは ${n.limit} までです。得点の列だけを CSV に保存して選んでください。`,
  // Before a run, from the column file the page made.
  no_scores: () => '得点として読める値が 1 つもありません。得点の列を選び直すか、ファイルの中身を確かめてください。実行はしません。',
  empty_file: () => 'ファイルが空です（得点が 1 つもありません）。保存し忘れていないか、別のファイルでないかを確かめてください。実行はしません。',
  too_many: (/** @type {{count: number}} */ n) =>
    `得点が ${n.count} 個以上あり、1 回に読める 9999 個を超えています。実行しても途中で止まるだけなので、実行しません。クラスや組ごとにファイルを分けてください。`,
  // The note under the column chooser: what the page changed, one sentence each.
  note_column: (/** @type {{file: string, column: string}} */ n) => `${n.file} の ${n.column}を得点として読みます。`,
  note_sheet: (/** @type {{sheet: string}} */ n) => `シート「${n.sheet}」を読みます。`,
  note_rows_left_out: (/** @type {{count: number}} */ n) => `生徒の行でない ${n.count} 行（表題・見出し・集計・空の行など）を除きました（一覧は下にあります）。`,
  note_blanks: (/** @type {{count: number}} */ n) => `空欄 ${n.count} 個を「欠席」にしました。`,
  note_rewritten: (/** @type {{count: number}} */ n) => `全角の数字や「点」の付いた得点 ${n.count} 個を、半角の数に書き直しました。`,
  note_quotes: () => '引用符を外しました。',
  note_unclosed: (/** @type {{count: number}} */ n) => `閉じていない引用符（"）が ${n.count} 個あり、それぞれその行の終わりまでを 1 つのセルとして読みました。`,
  note_line_ends_in_cells: () => 'セルの中の改行を空白にしました。',
  note_bom: () => '先頭の BOM を除きました。',
  note_lone_cr: () => 'CR だけの行の区切りを改行にしました。',
  note_utf16: () => 'UTF-16（Excel の「Unicode テキスト」）として読みました。',
  note_shift_jis: () => 'Shift_JIS（Excel の「CSV (コンマ区切り)」）として読みました。',
  note_bad_bytes: (/** @type {{count: number}} */ n) => `UTF-8 として読めないバイトが ${n.count} 個あり、「\uFFFD」として読みました。`,
  note_several_sheets: (/** @type {{count: number}} */ n) => `このファイルにはシートが ${n.count} 枚あります。ほかのシートは上の「シート」で選べます。`,
  // The question of the column chooser, and why it is asked.
  ask_header: () => '見出しの行があります',
  ask_in_order: () => '1 列目は 1, 2, 3, … と並ぶ番号のようです',
  ask_not_scores: () => '1 列目のほとんどは数として読めません（氏名などのようです）',
  ask_several: (/** @type {{heads: string}} */ n) => `得点の列が複数あります（${n.heads}）`,
  ask_sheet: () => 'シートを選んでください',
  // Why a row of the teacher's file is not one of the students.
  why_title: () => '見出しより上の表題の行',
  why_header: () => '見出しの行',
  why_summary: (/** @type {{word: string}} */ n) => `集計の行（${n.word}）`,
  why_summary_value: (/** @type {{what: string}} */ n) => `集計の行（値が列の${n.what}と同じ）`,
  why_note: () => '表の下の注記の行',
  why_blank: () => '空の行',
  // Why a line was counted under エラー/欠席, as the program read the cell of that row.
  rejected_absent: () => '欠席（空欄）',
  rejected_absent_word: () => '欠席',
  rejected_text: () => '文字（数として読めません）',
  rejected_date: () => '日付',
  rejected_number_and_text: () => '数のあとに文字',
  rejected_other: () => '数として読めません',
  // The run's questions, in the status line while the run waits for them.
  ask_data_file_name: () => 'データファイル名を確かめてリターンを押してください。',
  ask_choose_or_drop: () => 'データファイルを選ぶか、この画面にドロップしてください（名前を入力しても構いません）。',
  ask_return_after_no_dot: () => 'リターンを押すと終わります。',
  ask_return_after_capacity: () => 'データが多すぎて、1 回に読める 9999 個を超えました。リターンを押すと終わります。ファイルを組ごとに分けて、それぞれ実行してください。',
  ask_score_range: () => '最小値と最大値を入力してリターン（そのままリターンで表示の範囲）。',
  // The highest score lies above the range proposed: the range to type instead.
  ask_score_range_over: (/** @type {{max: string, top: string}} */ n) =>
    `最高点 ${n.max} は表示の範囲の外です。「0 ${n.top}」のように、最高点を含む範囲を入力してリターンを押してください。`,
  ask_block_count: () => '分割数を入力してリターン（そのままリターンで 10）。',
  ask_final_return: () => '得点分布ファイルができました。ダウンロードできます。リターンで終わります。',
  // An answer the run takes as Return alone (a number in full-width digits, say): the
  // console says nothing of it, so the page does, beside the prompt.
  range_kept: (/** @type {{typed: string}} */ n) => `「${n.typed}」からは最小値と最大値が読み取れないため、そのままリターンしたときと同じ範囲で計算します。`,
  blocks_kept: (/** @type {{typed: string, blocks: number}} */ n) =>
    `「${n.typed}」からは分割数が読み取れないため、そのままリターンしたときと同じ ${n.blocks} で計算します。`,
  // Digits typed full-width are what a Japanese input method gives unless told otherwise.
  half_width: () => '数字は半角で入力してください。',
  redo: () => '入力し直すには「もう一度実行」を押してください。',
  // The screen's text copy leaves out the middle of a screen of many thousands of rows
  // (a mini map of many blocks), which the table file holds; it says where they are.
  screen_left_out: (/** @type {{rows: number, from: number}} */ n) =>
    `（画面の ${n.from} 〜 ${n.from + n.rows - 1} 行目の ${n.rows} 行は長いため、ここでは省いています。画面をスクロールすると表示されます。）`,
  // What a screen reader hears of the screen's new lines leaves out the middle of many.
  news_left_out: (/** @type {{rows: number}} */ n) => `（途中の ${n.rows} 行は省きました。画面にすべてあります。）`,
  // Beyond one run: the year by class, offered where the sheet has a class column; each
  // class is a run of its own on the year's range and block count.
  year_offer: (/** @type {{head: string, classes: string}} */ n) =>
    `組の列（${n.head}）があります（${n.classes}）。組ごとに、学年全体と同じ得点幅と分割数で計算できます。`,
  year_split: () => '組ごとに計算する',
  year_running: (/** @type {{count: number}} */ n) => `${n.count} 組を 1 組ずつ計算しています…`,
  year_done: (/** @type {{count: number}} */ n) => `${n.count} 組と学年全体の分布ができました。`,
  year_failed: (/** @type {{label: string}} */ n) => `${n.label}の計算が途中で止まりました。ファイルを確かめてください。`,
  year_label: () => '学年全体',
  year_heading: (/** @type {{title: string}} */ n) => `${n.title} 組ごとの分布`,
  year_chart_title: (/** @type {{title: string}} */ n) => `${n.title} 組ごとのブロックごとの人数（組は同じ目盛り、学年全体は別の目盛り）`,
  // Pictures of blocks past the print view's 200 are not drawn; the table files have them.
  year_chart_too_long: () => 'ブロックが多いため、図は省きます（得点分布ファイルにあります）。',
  year_print: () => '組ごとに印刷する（学年全体のあと、1 組 1 ページ）',
  // The students' own list, from the core's stored scores and deviation values.
  absent: () => '欠席',
  students_heading: (/** @type {{title: string}} */ n) => `${n.title} 生徒ごとの得点・偏差値・順位`,
  students_caption: (/** @type {{title: string, count: number}} */ n) => `${n.title}（順位は受験した ${n.count} 人の中で。同じ得点は同じ順位）`,
  students_which: () => '一覧 ',
  students_order: () => ' 並べ方 ',
  students_in_sheet_order: () => 'シートの順',
  students_by_rank: () => '順位の順',
  students_print: () => 'この一覧を印刷する',
  students_disagree: () => '生徒ごとの一覧は作れませんでした（ファイルの行とプログラムの読み取りが合いません）。',
  // Two tests side by side: each a run of its own on the first one's range and block count.
  compare_offer: () => 'ほかのテストと比べる（同じ得点幅と分割数で計算します）：',
  compare_column: () => '同じ表の列 ',
  compare_file: () => '別のファイルを選ぶ',
  compare_running: (/** @type {{title: string}} */ n) => `${n.title} を計算しています…`,
  compare_done: () => '2 つのテストを比べました（下にあります）。',
  compare_failed: (/** @type {{title: string}} */ n) => `${n.title} の計算が途中で止まりました。ファイルを確かめてください。`,
  compare_heading: (/** @type {{first: string, second: string}} */ n) => `${n.first} と ${n.second}`,
  compare_change: () => '変化',
  compare_print: () => '2 つのテストの比較を印刷する',
  compare_chart_title: (/** @type {{first: string, second: string}} */ n) => `${n.first} と ${n.second} ブロックごとの人数`,
  scatter_title: (/** @type {{first: string, second: string}} */ n) => `${n.first} と ${n.second}\n両方を受けた生徒の得点`,
  // How the students of the two tests were matched, and how many took both.
  matched_by_row: (/** @type {{count: number, only_first: number, only_second: number}} */ n) =>
    `同じ表の同じ行（同じ生徒）で照合しました：両方を受けた生徒 ${n.count} 人（片方だけ ${n.only_first + n.only_second} 人）。`,
  matched_by_number: (/** @type {{count: number, only_first: number, only_second: number}} */ n) =>
    `番号で照合しました：両方を受けた生徒 ${n.count} 人（1 回目だけ ${n.only_first} 人、2 回目だけ ${n.only_second} 人）。`,
  matched_by_class_number: (/** @type {{count: number, only_first: number, only_second: number}} */ n) =>
    `組と番号で照合しました：両方を受けた生徒 ${n.count} 人（1 回目だけ ${n.only_first} 人、2 回目だけ ${n.only_second} 人）。`,
  matched_by_name: (/** @type {{count: number, only_first: number, only_second: number}} */ n) =>
    `氏名で照合しました：両方を受けた生徒 ${n.count} 人（1 回目だけ ${n.only_first} 人、2 回目だけ ${n.only_second} 人）。`,
  matched_none: () => '2 つのファイルに共通の番号や氏名の列がないため、生徒ごとには照合していません。',
  // The test's name, for the titles and the names of the page's downloads.
  test_name: () => 'テストの名前 ',
  // While the page or the run works.
  computing: () => '計算しています…',
  reading: () => 'ファイルを読んでいます…',
  preparing: () => '得点の列を読んでいます…',
  confirm_column: () => '得点の列を確かめてください。',
  choose_one_file: (/** @type {{count: number}} */ n) => `ファイルが ${n.count} 個選ばれました。実行するファイルを 1 つ選んでください（1 回の実行で読むのは 1 つです）。`,
  // How the run ended.
  ended_stopped: () => '止めました。それまでに書かれた得点分布ファイルはダウンロードできます。',
  ended_crashed: () => 'プログラムが途中で異常終了しました（ブラウザのメモリが足りないなど）。それまでに書かれた得点分布ファイルはダウンロードできます。もう一度実行できます。',
  ended_done_with_files: () => '終わりました。得点分布ファイルをダウンロードできます。',
  ended_done: () => '終わりました。',
  ended_fatal: () => 'エラーで止まりました。止まった場所と理由は次のとおりです（画面にも出ています）。',
  // Beside a fatal stop's English reason: what happened and what to do, plainly.
  stop_not_in_folder: (/** @type {{name: string}} */ n) =>
    `「${n.name}」はありません。ブラウザ版が読めるのは、「データファイルを選ぶ」で選んだ（またはドロップした）ファイルだけです。名前を入力せずに、ファイルを選んでください。`,
  stop_permission: () => 'ファイルを開けませんでした。ファイルを選び直して、もう一度実行してください。',
  stop_directory: () => '入力した名前はフォルダです。ファイルの名前を入力するか、ファイルを選んでください。',
  stop_same_file: () => '得点分布ファイルの名前がデータファイルと同じになるため、書けませんでした。データファイルの名前を変えて（.tbl.txt で終わらない名前に）選び直してください。',
  stop_other: () => '思わぬところで止まりました。ファイルを選び直して、もう一度実行してください。',
  // The folder's limit reached while the table file was written.
  full_file_too_big: () => 'ファイルが大きすぎて、ブラウザの中に得点分布ファイルを書く場所が足りなくなりました（上限は全部で 256 MiB）。得点の列だけを CSV に保存して選び直してください。',
  full_blocks: () => 'ブラウザの中のファイルが上限の 256 MiB に達したため、得点分布ファイルを書き続けられませんでした（ディスクがいっぱいになったときと同じ止まり方です）。分割数を減らしてもう一度実行してください。',
};

/**
 * The plain words for a fatal stop, from its lines on standard error: the name of the text
 * and its values.
 * @param {string} errors
 * @returns {{name: keyof typeof texts, values: object}}
 */
export function stop_explained(errors) {
  const missing = /File '(.*)' does not exist/.exec(errors);
  if (missing) return {name: 'stop_not_in_folder', values: {name: missing[1]}};
  if (/No space left on device/.test(errors)) return {name: 'full_blocks', values: {}};
  if (/Permission denied/.test(errors)) return {name: 'stop_permission', values: {}};
  if (/is a directory/i.test(errors)) return {name: 'stop_directory', values: {}};
  if (/opened for READ|already opened in another unit/.test(errors)) return {name: 'stop_same_file', values: {}};
  return {name: 'stop_other', values: {}};
}

/**
 * A text of the table by its name.
 * @param {keyof typeof texts} name
 * @param {any} [values]
 */
export function say(name, values = {}) {
  return texts[name](values);
}

/**
 * A size in bytes as a teacher reads it.
 * @param {number} bytes
 */
export function size_text(bytes) {
  if (bytes >= 1024 * 1024) return `${(bytes / (1024 * 1024)).toFixed(bytes >= 10 * 1024 * 1024 ? 0 : 1)} MB`;
  if (bytes >= 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${bytes} バイト`;
}
