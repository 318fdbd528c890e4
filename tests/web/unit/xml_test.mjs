// The page's XML reader: what spreadsheet programs write read as they mean it, what is not
// well formed (or could expand without bound) refused, rows handed over as they close.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {children, read_xml, text_of, xml_error} from '../../../web/src/sheet/xml.js';

test('texts and attributes as written: references, prefixes, CDATA, comments, line ends', async () => {
  const cases = [
    {xml: '<a x="&lt;&#x41;&#66;&gt;">&amp;&quot;&apos;&#12354;</a>', attrs: {x: '<AB>'}, text: '&"\'あ'},
    {xml: '<?xml version="1.0" encoding="UTF-8"?>\n<!-- saved --><a><![CDATA[<b>&amp;]]></a>\n', attrs: {}, text: '<b>&amp;'},
    {xml: '<table:table xmlns:table="urn:t" table:name="1組" table:style-name=\'ta1\'/>', attrs: {name: '1組', 'style-name': 'ta1'}, text: ''},
    {xml: '<a x = "1\t2\r\n3">one\r\ntwo\rthree</a>', attrs: {x: '1 2 3'}, text: 'one\ntwo\nthree'},
    {xml: '<a>x<b>y<c/>z</b><!-- not text -->w</a>', attrs: {}, text: 'xyzw'},
    {xml: '<!DOCTYPE a><a  >t</a  >', attrs: {}, text: 't'},
  ];
  for (const c of cases) {
    const root = await read_xml(c.xml);
    assert.deepEqual({...root.attrs}, c.attrs, c.xml);
    assert.equal(text_of(root), c.text, c.xml);
  }
  const root = await read_xml('<si><r><t>田中</t></r> <r><t> 太郎</t></r><rPh><t>たなか</t></rPh></si>');
  assert.deepEqual(children(root).map((e) => e.local), ['r', 'r', 'rPh']);
  assert.deepEqual(children(root, 'r').map(text_of), ['田中', ' 太郎']);
});

test('what is not well formed, or declares entities of its own, is refused', async () => {
  const refused = [
    '', '<a>', '<a></b>', '<a><b></a></b>', 'text<a/>', '<a/><b/>', '<a/>text', '<a b></a>', '<a b="<"/>',
    '<a>&nbsp;</a>', '<a>&amp</a>', '<a>&#0;</a>', '<a>&#xD800;</a>', '<a>&#12a;</a>', '<a x="&bogus;"/>',
    '<!DOCTYPE a [<!ENTITY l "lol">]><a>&l;</a>', '<a><!-- never closed</a>', '<a><![CDATA[ never closed</a>',
    '</a>', '<>',
  ];
  for (const xml of refused) await assert.rejects(read_xml(xml), xml_error, JSON.stringify(xml));
});

test('taken elements come in order as they close, with the elements around them, and are not kept', async () => {
  const rows = Array.from({length: 5000}, (_, i) => `<row r="${i + 1}"><c><v>${i % 101}</v></c></row>`).join('');
  const xml = `<worksheet><sheetData>${rows}</sheetData><row r="x"/></worksheet>`;
  const seen = [];
  const opened = [];
  let pauses = 0;
  const root = await read_xml(xml, {
    take: (local) => local === 'row',
    taken: (row, open) => seen.push([row.attrs.r, text_of(row), open.map((e) => e.local).join('/')]),
    opened: (element, open) => { if (element.local !== 'row' && element.local !== 'c' && element.local !== 'v') opened.push(`${open.length}:${element.local}`); },
  }, () => (++pauses, Promise.resolve()));
  assert.equal(seen.length, 5001);
  assert.deepEqual(seen[0], ['1', '0', 'worksheet/sheetData']);
  assert.deepEqual(seen[4999], ['5000', String(4999 % 101), 'worksheet/sheetData']);
  assert.deepEqual(seen[5000], ['x', '', 'worksheet']);
  assert.deepEqual(opened, ['0:worksheet', '1:sheetData']);
  assert.deepEqual(children(children(root)[0]), []);
  // Six tags a row and five around them, 30005: the page was offered its turn after every 4096.
  assert.equal(pauses, Math.floor((5000 * 6 + 5) / 4096));
});
