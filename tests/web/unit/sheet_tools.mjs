// What the sheet logic is handed in the unit tests: fflate's unzip and xmldom's XML parser
// (in place of the browser's DOMParser), from the page's npm packages as
// web/package-lock.json pins them (tools/web-page-deps.sh installs them in build-web/).
import {createRequire} from 'node:module';
import path from 'node:path';

const top = path.resolve(import.meta.dirname, '../../..');
const require = createRequire(path.join(top, 'build-web/page-npm/package.json'));
const {unzipSync, zipSync, strToU8} = require('fflate');
const {DOMParser} = require('@xmldom/xmldom');

/** @param {string} text */
export function parse_xml(text) {
  return new DOMParser().parseFromString(text, 'application/xml');
}
export {unzipSync, zipSync, strToU8};
