// What a screen reader hears of the console's screen as the run goes on: the rows the run
// wrote since the last Return, as lines of text. A screen of many thousands of new rows
// (a mini map of many blocks) is heard by its first and last rows, with a sentence for
// those between, which the screen and the table file hold.

// So many rows are heard from each end of a longer stretch.
export const heard_rows = 60;

/**
 * The lines heard for rows `from` up to `end` of a screen whose rows `rows(first, end)`
 * gives as text (a line feed between rows): blank rows dropped, each row without its
 * leading and trailing blanks (a screen reader says nothing of them).
 * @param {(first: number, end: number) => string} rows
 * @param {number} from
 * @param {number} end
 * @param {(rows: number) => string} left_out the sentence for the rows not heard
 */
export function spoken_lines(rows, from, end, left_out) {
  /** @param {number} a @param {number} b */
  const heard = (a, b) => (b > a ? rows(a, b).split('\n').map((line) => line.trim()).filter(Boolean) : []);
  if (end - from <= 2 * heard_rows) return heard(from, end);
  return [...heard(from, from + heard_rows), left_out(end - from - 2 * heard_rows), ...heard(end - heard_rows, end)];
}
