// What the sheet logic is handed in the unit tests: fflate's unzip and streaming inflate
// (and its zip, to make small files), from the page's npm packages as web/package-lock.json pins them
// (tools/web-page-deps.sh installs them in build-web/).
import {createRequire} from 'node:module';
import path from 'node:path';

const top = path.resolve(import.meta.dirname, '../../..');
const require = createRequire(path.join(top, 'build-web/page-npm/package.json'));
const {Inflate, unzipSync, zipSync, strToU8} = require('fflate');

export {Inflate, unzipSync, zipSync, strToU8};
