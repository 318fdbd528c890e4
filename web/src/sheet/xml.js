// The XML of a spreadsheet file, read by the page itself rather than by the browser's
// DOMParser: DOMParser takes a sheet whole in one task (a year of 10000 rows held the
// page 0.6 s, a sheet of 20 MB 6 s) and exists only on the page's main thread. This
// reader builds small trees of plain records, gives back the page's turn as it goes, and
// can hand over an element (a sheet's row) as soon as it closes and keep nothing of it,
// so that a sheet's rows never stand in memory as a tree.
//
// It reads what spreadsheet programs write: elements, attributes, text, the five named
// entities and character references, CDATA, comments and processing instructions. Names
// are taken by their local part (`table:table-row` is `table-row`). A document type with
// declarations of its own (entities that could expand without bound) and anything not well
// formed are refused.

/**
 * An element: its local name, its attributes by local name, and its children in order
 * (elements and texts).
 * @typedef {object} xml_element
 * @property {string} local
 * @property {Record<string, string>} attrs
 * @property {(xml_element | string)[]} kids
 */

/**
 * What a reading hands over as it goes.
 * @typedef {object} xml_handlers
 * @property {(local: string) => boolean} [take] elements to hand over when they close,
 *   not kept in their parent
 * @property {(element: xml_element, open: xml_element[]) => void} [taken] a taken element,
 *   with the elements open around it (outermost first)
 * @property {(element: xml_element, open: xml_element[]) => void} [opened] every element
 *   as its start tag is read (its attributes known, no children yet), with the elements
 *   open around it
 */

/** What is thrown for XML that is not well formed. */
export class xml_error extends Error {}

const named = /** @type {Record<string, string>} */ ({lt: '<', gt: '>', amp: '&', quot: '"', apos: "'"});

/**
 * A text or an attribute's value with its references replaced.
 * @param {string} raw
 */
function unescape(raw) {
  if (!raw.includes('&')) return raw;
  return raw.replace(/&([^;&<]*);?/g, (whole, name) => {
    if (!whole.endsWith(';')) throw new xml_error('an unended reference');
    if (name[0] === '#') {
      const code = name[1] === 'x' ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
      const digits = name[1] === 'x' ? /^#x[0-9a-fA-F]+$/ : /^#[0-9]+$/;
      if (!digits.test(name) || !(code > 0 && code <= 0x10ffff) || (code >= 0xd800 && code <= 0xdfff)) {
        throw new xml_error('a bad character reference');
      }
      return String.fromCodePoint(code);
    }
    const char = named[name];
    if (char === undefined) throw new xml_error(`an unknown entity: ${name}`);
    return char;
  });
}

/** @param {string} qualified */
const local_of = (qualified) => qualified.slice(qualified.indexOf(':') + 1);

// An attribute: its name, then its value in double or single quotes.
const attribute_pattern = /\s*([^\s=/>]+)\s*=\s*(?:"([^"<]*)"|'([^'<]*)')/y;
const name_pattern = /[^\s/>]+/y;

// So many tags are read between two asks whether the page wants its turn back.
const tags_between_pauses = 4096;

/**
 * Reads `text`. Resolves with the document's root element (without the elements taken).
 * @param {string} text
 * @param {xml_handlers} [handlers]
 * @param {() => Promise<void> | null} [pause] asked now and then; a promise it gives is waited for
 * @returns {Promise<xml_element>}
 */
export async function read_xml(text, handlers = {}, pause = () => null) {
  const {take, taken, opened} = handlers;
  /** @type {xml_element[]} */
  const open = [];
  /** @type {xml_element | null} */
  let root = null;
  let at = 0;

  /** @param {string} raw */
  const add_text = (raw) => {
    if (raw === '') return;
    if (open.length === 0) {
      if (raw.trim() !== '') throw new xml_error('text outside the root element');
      return;
    }
    const kids = open[open.length - 1].kids;
    const value = unescape(raw.includes('\r') ? raw.replace(/\r\n?/g, '\n') : raw);
    const last = kids.length - 1;
    if (last >= 0 && typeof kids[last] === 'string') kids[last] += value;
    else kids.push(value);
  };

  /** @param {xml_element} element */
  const close = (element) => {
    open.pop();
    if (take?.(element.local)) {
      taken?.(element, open);
    } else if (open.length) {
      open[open.length - 1].kids.push(element);
    } else {
      root = element;
    }
  };

  // Reads up to `tags_between_pauses` tags; false at the end of the text.
  const some_tags = () => {
    for (let count = 0; count < tags_between_pauses; ++count) {
      const lt = text.indexOf('<', at);
      if (lt < 0) {
        add_text(text.slice(at));
        at = text.length;
        return false;
      }
      add_text(text.slice(at, lt));
      if (text.startsWith('<!--', lt)) {
        const end = text.indexOf('-->', lt + 4);
        if (end < 0) throw new xml_error('an unended comment');
        at = end + 3;
      } else if (text.startsWith('<?', lt)) {
        const end = text.indexOf('?>', lt + 2);
        if (end < 0) throw new xml_error('an unended processing instruction');
        at = end + 2;
      } else if (text.startsWith('<![CDATA[', lt)) {
        const end = text.indexOf(']]>', lt + 9);
        if (end < 0 || open.length === 0) throw new xml_error('a stray CDATA section');
        const kids = open[open.length - 1].kids;
        const value = text.slice(lt + 9, end).replace(/\r\n?/g, '\n');
        if (typeof kids[kids.length - 1] === 'string') kids[kids.length - 1] += value;
        else kids.push(value);
        at = end + 3;
      } else if (text.startsWith('<!DOCTYPE', lt)) {
        const end = text.indexOf('>', lt);
        if (end < 0 || root || open.length) throw new xml_error('a stray document type');
        if (text.slice(lt, end).includes('[')) throw new xml_error('a document type with declarations');
        at = end + 1;
      } else if (text[lt + 1] === '/') {
        const end = text.indexOf('>', lt);
        if (end < 0) throw new xml_error('an unended end tag');
        const local = local_of(text.slice(lt + 2, end).trim());
        const element = open[open.length - 1];
        if (!element || element.local !== local) throw new xml_error('an end tag that matches no start tag');
        close(element);
        at = end + 1;
      } else {
        name_pattern.lastIndex = lt + 1;
        const name = name_pattern.exec(text);
        if (!name || root) throw new xml_error(root ? 'a second root element' : 'a tag without a name');
        /** @type {xml_element} */
        const element = {local: local_of(name[0]), attrs: Object.create(null), kids: []};
        let p = name_pattern.lastIndex;
        for (;;) {
          attribute_pattern.lastIndex = p;
          const attr = attribute_pattern.exec(text);
          if (!attr) break;
          const raw = attr[2] ?? attr[3];
          const key = local_of(attr[1]);
          // Namespace declarations are not read; of two names with one local part, the first.
          if (attr[1] !== 'xmlns' && !attr[1].startsWith('xmlns:') && !(key in element.attrs)) {
            element.attrs[key] = unescape(/[\t\n\r]/.test(raw) ? raw.replace(/\r\n|[\t\n\r]/g, ' ') : raw);
          }
          p = attribute_pattern.lastIndex;
        }
        while (p < text.length && /\s/.test(text[p])) ++p;
        const empty = text[p] === '/' && text[p + 1] === '>';
        if (!empty && text[p] !== '>') throw new xml_error('a start tag that is not well formed');
        at = p + (empty ? 2 : 1);
        opened?.(element, open);
        open.push(element);
        if (empty) close(element);
      }
    }
    return true;
  };

  while (some_tags()) {
    const waiting = pause();
    if (waiting) await waiting;
  }
  if (open.length || !root) throw new xml_error(open.length ? 'an element never closed' : 'no root element');
  return root;
}

/**
 * The element children of `element` named `local`, or all of them.
 * @param {xml_element} element
 * @param {string} [local]
 * @returns {xml_element[]}
 */
export function children(element, local) {
  /** @type {xml_element[]} */
  const found = [];
  for (const kid of element.kids) {
    if (typeof kid !== 'string' && (local === undefined || kid.local === local)) found.push(kid);
  }
  return found;
}

/**
 * Every text inside `element`, in order, as the DOM's textContent.
 * @param {xml_element} element
 * @returns {string}
 */
export function text_of(element) {
  let text = '';
  for (const kid of element.kids) text += typeof kid === 'string' ? kid : text_of(kid);
  return text;
}
