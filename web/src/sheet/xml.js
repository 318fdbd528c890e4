// The browser's own XML parser, as the sheet logic is handed it (workbook.js).

/**
 * @param {string} text
 * @returns {Document}
 */
export function parse_xml(text) {
  const doc = new DOMParser().parseFromString(text, 'application/xml');
  if (doc.getElementsByTagName('parsererror').length) throw new Error('the XML is not well formed');
  return doc;
}
