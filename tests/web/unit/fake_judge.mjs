// A stand-in for the program's judgement of cells in the unit tests of the table logic:
// a cell (or a line's first entry, up to a comma) that is a number with blanks around it
// reads as a score, a blank one as blank, anything else as rejected. The program's own rules are finer; what the table logic
// does with each reading is what these tests are about.
export async function fake_judge(cells) {
  const decoder = new TextDecoder();
  const readings = [];
  const values = new Float32Array(cells.length);
  cells.forEach((bytes, i) => {
    const text = decoder.decode(bytes).split(',')[0].trim();
    if (text === '') {
      readings.push('blank');
    } else if (/^[+-]?(\d+\.?\d*|\.\d+)$/.test(text)) {
      readings.push('score');
      values[i] = Number(text);
    } else {
      readings.push('rejected');
    }
  });
  return {readings, values};
}
