// What the page's checks share: a tiny static server for the built page on 127.0.0.1,
// and Debian's Chromium, headless, driven by playwright-core (nothing downloads a
// browser).
import {createServer} from 'node:http';
import {createRequire} from 'node:module';
import {existsSync, mkdirSync, readFileSync, statSync} from 'node:fs';
import {after, before} from 'node:test';
import path from 'node:path';

const modules = process.env.SCOREDIST_NODE_MODULES;
if (!modules) throw new Error('SCOREDIST_NODE_MODULES names the folder that holds playwright-core');
const require = createRequire(path.join(modules, 'package.json'));
export const {chromium} = require('playwright-core');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
};

// Serves `folder`; resolves with {url, requests, close}, `requests` every path asked for.
export function serve(folder) {
  const requests = [];
  const server = createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    requests.push(url.pathname);
    let file = path.join(folder, decodeURIComponent(url.pathname));
    if (!file.startsWith(folder)) {
      response.writeHead(403).end();
      return;
    }
    if (existsSync(file) && statSync(file).isDirectory()) file = path.join(file, 'index.html');
    if (!existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'content-type': types[path.extname(file)] || 'application/octet-stream',
                             'cache-control': 'no-store'});
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      resolve({url: `http://127.0.0.1:${port}/`, requests, close: () => new Promise((r) => server.close(r))});
    });
  });
}

function chromium_binary() {
  for (const candidate of ['/usr/lib/chromium/chromium', '/usr/bin/chromium']) {
    if (existsSync(candidate)) return candidate;
  }
  throw new Error('no Chromium: install the chromium package');
}

// Chromium's sandbox cannot start as root.
const chromium_args = () => (typeof process.getuid === 'function' && process.getuid() === 0 ? ['--no-sandbox'] : []);

export async function launch() {
  return chromium.launch({executablePath: chromium_binary(), headless: true, args: chromium_args()});
}

// Chromium on a profile folder that outlives it, as a person's browser keeps one: a
// browser context (playwright's) with `options` (viewport, downloads and the like).
export function launch_profile(folder, options = {}) {
  return chromium.launchPersistentContext(folder, {executablePath: chromium_binary(), headless: true,
                                                   args: chromium_args(), ...options});
}

export const site = path.resolve(process.env.SCOREDIST_SITE || 'build-web/site');

// Bytes to and from hexadecimal, as the differential's files hold them.
export const from_hex = (hex) => Uint8Array.from(Buffer.from(hex, 'hex'));
export const to_hex = (bytes) => Buffer.from(bytes).toString('hex');

// For a file of checks: the built site served and Chromium started before its first test,
// both closed after its last, and the folder for its screenshots made; `started` gets the
// server and the browser once they are up.
export function serve_site_to_chromium(shots, started) {
  let server;
  let browser;
  before(async () => {
    server = await serve(site);
    browser = await launch();
    mkdirSync(shots, {recursive: true});
    await started(server, browser);
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });
}
