// The page as a school serves it, in each engine (engines.mjs; SCOREDIST_ENGINES picks
// some): under its Content-Security-Policy from its folder and from a server; installable
// (Chromium's own check); loaded once, then opened with the server stopped and the browser
// started again on the same profile, a run to the table file; a new version on the server
// announced and taken, one caught halfway through its copy not taken; two copies in two
// folders of one host kept apart. Every table file is held against the console program's,
// and a served copy is asked for nothing but its own files.
import {describe, test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import {chosen_engines, open_engine} from './engines.mjs';
import {serve, site} from './browser.mjs';
import {console_path, teachers_folder, wait_until_asked, waiting} from './engine_path.mjs';

const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const shots = process.env.SCOREDIST_SHOTS || path.join(top, 'build-web/shots');
const scores = readFileSync(path.join(top, 'examples/scores.csv'));
const scratch = mkdtempSync(path.join(os.tmpdir(), 'scoredist-offline-'));
let folder;
before(() => {
  mkdirSync(shots, {recursive: true});
  folder = teachers_folder({'1組.csv': scores});
});
after(() => {
  folder?.remove();
  rmSync(scratch, {recursive: true, force: true});
});

// Every file of the built site, by its path from the top ('icons/icon-192.png').
function site_files(root = site) {
  const found = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir).sort()) {
      const full = path.join(dir, name);
      if (statSync(full).isDirectory()) walk(full); else found.push(path.relative(root, full).split(path.sep).join('/'));
    }
  };
  walk(root);
  return found;
}

// A copy of the built site in `dest`, its heading marked `mark` (a version of its own),
// with its service worker made again for what it holds, as tools/build-web.sh makes it.
function site_copy(dest, mark) {
  rmSync(dest, {recursive: true, force: true});
  cpSync(site, dest, {recursive: true});
  const index = path.join(dest, 'index.html');
  const html = readFileSync(index, 'utf8');
  assert.ok(html.includes('scoredist ブラウザ版</span>'));
  writeFileSync(index, html.replace('scoredist ブラウザ版</span>', `scoredist ブラウザ版 ${mark}</span>`));
  execFileSync('python3', [path.join(top, 'web/make_service_worker.py'), path.join(top, 'web/service-worker.js'), dest]);
  return dest;
}

// The page's heading's mark, the version its service worker runs, and the caches of the
// host by name.
const look = (page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  return {
    edition: document.querySelector('.edition').textContent,
    controlled: !!navigator.serviceWorker.controller,
    notice: !document.getElementById('update-notice')?.hidden,
    caches: (await caches.keys()).sort(),
    scope: registration?.scope ?? null,
  };
});

// Until this copy's version is in its cache and serves the page; then the page is opened
// again under it.
async function kept(page, url) {
  await page.evaluate(() => new Promise((resolve, reject) => {
    const given_up = Date.now() + 60000;
    const look_again = async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      if (registration?.active?.state === 'activated') resolve(registration.scope);
      else if (Date.now() > given_up) reject(new Error(`no version active: ${registration?.installing?.state}`));
      else setTimeout(look_again, 50);
    };
    look_again();
  }));
  await page.goto(url);
  await wait_until_asked(page, waiting.data_file_name);
  await page.wait_for(() => !!navigator.serviceWorker.controller);
}

// The browser's check for a new version, as at an opening of the page; resolves with what
// became of it: 'installed' (it waits to be taken), 'redundant' (refused) or 'none'.
const check_for_update = (page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  let found = false;
  const outcome = new Promise((resolve) => {
    registration.addEventListener('updatefound', () => {
      found = true;
      const worker = registration.installing;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'installed' || worker.state === 'redundant') resolve(worker.state);
      });
    });
  });
  await registration.update().catch(() => {});
  // A script the same as the one in hand finds nothing, and says nothing more.
  await new Promise((resolve) => setTimeout(resolve, 500));
  return found || registration.installing ? outcome : 'none';
});

// The console's path on the page as it stands, against the console program.
async function run_a_case(page, blocks = '12') {
  const run = await console_path(page, folder, '1組.csv', {range: '0 100', blocks});
  assert.ok(run.table.equals(run.expected.files[run.table_name]), 'the downloaded table file is the console\'s');
}

// What the policy refuses, tried in the page: a connection (to `target`, a server that
// would answer), an image from a data: address, an inline script, eval, another base
// address; and what it allows: a Blob image.
const policy_tried = (page, target) => page.evaluate(async (target) => {
  const image = (src) => new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve(true);
    img.onerror = () => resolve(false);
    img.src = src;
  });
  const connected = await fetch(target, {mode: 'no-cors'}).then(() => true, () => false);
  const pixel = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==';
  const data_image = await image(pixel);
  const blob_image = await image(URL.createObjectURL(new Blob(['<svg xmlns="http://www.w3.org/2000/svg" width="2" height="2"/>'],
                                                              {type: 'image/svg+xml'})));
  const script = document.createElement('script');
  script.textContent = 'window.__inline_ran = true;';
  document.head.append(script);
  let evaluated = true;
  try { (0, eval)('1'); } catch { evaluated = false; }
  const base = document.createElement('base');
  base.href = 'https://elsewhere.invalid/';
  const before = document.baseURI;
  document.head.append(base);
  const moved = document.baseURI !== before;
  base.remove();
  return {connected, data_image, blob_image, inline: !!window.__inline_ran, evaluated, moved};
}, target);

// One page of a browser of `engine`'s own (on `options.profile` when given) for `body`;
// no error in the page by the time it is closed.
async function in_one_page(engine, options, body) {
  const browser = await open_engine(engine, options);
  try {
    const page = await browser.new_page({width: 1100, height: 900});
    try {
      await body(page);
    } finally {
      await page.close();
    }
    assert.deepEqual(page.problems, [], 'errors in the page');
  } finally {
    await browser.close();
  }
}

for (const engine of chosen_engines) {
  describe(engine, () => {
    test('under its Content-Security-Policy, from its folder and from a server: the run, nothing else allowed', async () => {
      const server = await serve(site);
      const browser = await open_engine(engine);
      try {
        for (const url of [pathToFileURL(path.join(site, 'index.html')).href, server.url]) {
          const page = await browser.new_page({width: 1100, height: 900});
          // Chromium tells every refusal from the page's start on.
          await page.raw?.addInitScript(() => {
            window.__refusals = [];
            document.addEventListener('securitypolicyviolation', (e) => window.__refusals.push(`${e.violatedDirective} ${e.blockedURI}`));
          });
          try {
            await page.goto(url);
            await wait_until_asked(page, waiting.data_file_name);
            await run_a_case(page);
            // Nothing the page does is refused (Firefox tells refusals as the page's errors).
            if (page.raw) assert.deepEqual(await page.evaluate(() => window.__refusals), [], `${url}: refused`);
            assert.deepEqual(page.problems, [], `${url}: errors in the page`);
            if (url.startsWith('file:')) {
              // From a folder nothing is registered, and no notice of versions is made.
              assert.equal(await page.evaluate(() => document.getElementById('update-notice')), null);
            }
            assert.deepEqual(await policy_tried(page, `${server.url}connection`), {connected: false, data_image: false, blob_image: true, inline: false,
                                                         evaluated: false, moved: false}, url);
          } finally {
            await page.close();
          }
          assert.deepEqual(page.problems.filter((p) => !/^Content-Security-Policy: /.test(p)), [], `${url}: errors in the page`);
        }
        assert.ok(!server.requests.includes('/connection'), 'the server was never reached by the page\'s own fetch');
      } finally {
        await browser.close();
        await server.close();
      }
    });

    test('loaded once from a server, then opened with the server stopped and the browser started again: a run', async () => {
      const profile = mkdtempSync(path.join(scratch, `${engine}-profile-`));
      const server = await serve(site);
      const browser = await open_engine(engine, {profile});
      try {
        const page = await browser.new_page({width: 1100, height: 900});
        await page.goto(server.url);
        await wait_until_asked(page, waiting.data_file_name);
        await kept(page, server.url);
        await page.close();
      } finally {
        await browser.close();
        await server.close();
      }
      // The page's own files and the service worker, each by GET: nothing else, no score.
      const own = new Set(['/', ...site_files().map((name) => `/${name}`)]);
      assert.deepEqual(server.requests.filter((r) => !own.has(r)), [], 'what the page asked of the server');
      assert.deepEqual(new Set(server.requests), own, 'every file of the site was fetched for the cache');

      await in_one_page(engine, {profile}, async (page) => {
        await page.goto(server.url);
        await wait_until_asked(page, waiting.data_file_name);
        assert.equal((await look(page)).controlled, true, 'the page comes from the service worker');
        await run_a_case(page);
      });
    });

    test('a new version on the server: announced and taken; one halfway through its copy is not taken', async () => {
      const root = path.join(scratch, `${engine}-update`);
      const copy = site_copy(path.join(root, 'school'), '(1)');
      const server = await serve(root);
      const url = `${server.url}school/`;
      try {
        await in_one_page(engine, {}, async (page) => {
          await page.goto(url);
          await wait_until_asked(page, waiting.data_file_name);
          await kept(page, url);
          const first = await look(page);
          assert.equal(first.edition, 'scoredist ブラウザ版 (1)');
          assert.equal(first.notice, false);

          // Halfway through copying the next version: its service worker is there, one of
          // its files is still the old one. The browser refuses it, and the page is whole.
          const next = site_copy(path.join(scratch, `${engine}-next`), '(2)');
          cpSync(path.join(next, 'service-worker.js'), path.join(copy, 'service-worker.js'));
          assert.equal(await check_for_update(page), 'redundant');
          await page.goto(url);
          await wait_until_asked(page, waiting.data_file_name);
          assert.deepEqual(await look(page), first, 'still the first version, whole, and nothing announced');

          // The copy completed; the page opened again is told, and stays as it is.
          cpSync(next, copy, {recursive: true});
          await page.goto(url);
          await wait_until_asked(page, waiting.data_file_name);
          const told = await page.wait_for(() => {
            const box = document.getElementById('update-notice');
            return box && !box.hidden && box.textContent;
          });
          assert.match(told, /新しい版があります/);
          assert.equal((await look(page)).edition, 'scoredist ブラウザ版 (1)', 'nothing changes until the teacher reloads');
          await page.screenshot(path.join(shots, `${engine}-update-notice.png`));
          await page.click('#update-notice button');
          await page.wait_for(() => document.querySelector('.edition')?.textContent === 'scoredist ブラウザ版 (2)' &&
                              document.body.dataset.waiting === 'data_file_name');
          const taken = await look(page);
          assert.equal(taken.notice, false);
          assert.equal(taken.controlled, true);
          // The first version's cache is gone, the second's alone is left for this copy.
          assert.equal(taken.caches.length, 1);
          assert.notEqual(taken.caches[0], first.caches[0]);
          await run_a_case(page);
          // A second run, on a file chosen after the first ended, makes no second notice.
          await run_a_case(page, '5');
          assert.equal(await page.evaluate(() => document.querySelectorAll('.update-notice').length), 1);
        });
      } finally {
        await server.close();
      }
    });

    test('two copies in two folders of one host: caches of their own, a new version of one leaves the other', async () => {
      const root = path.join(scratch, `${engine}-two`);
      site_copy(path.join(root, 'a'), 'A');
      const b = site_copy(path.join(root, 'b'), 'B');
      const server = await serve(root);
      const open = async (page, name) => {
        await page.goto(`${server.url}${name}/`);
        await wait_until_asked(page, waiting.data_file_name);
      };
      try {
        await in_one_page(engine, {}, async (page) => {
          for (const name of ['a', 'b']) {
            await open(page, name);
            await kept(page, `${server.url}${name}/`);
          }
          const both = await look(page);
          assert.equal(both.caches.length, 2);
          assert.ok(both.caches[0].includes(`${server.url}a/ `) && both.caches[1].includes(`${server.url}b/ `), both.caches.join(', '));

          // A new version of b only, taken in b: a's cache stays, and a announces nothing.
          site_copy(b, 'B2');
          await open(page, 'b');
          await page.wait_for(() => !document.getElementById('update-notice')?.hidden);
          await page.click('#update-notice button');
          await page.wait_for(() => document.querySelector('.edition')?.textContent === 'scoredist ブラウザ版 B2');
          const after_b = await look(page);
          assert.equal(after_b.caches.length, 2);
          assert.equal(after_b.caches[0], both.caches[0], 'a\'s cache is as it was');
          assert.notEqual(after_b.caches[1], both.caches[1]);
          await open(page, 'a');
          assert.equal(await check_for_update(page), 'none');
          const a = await look(page);
          assert.deepEqual([a.edition, a.notice, a.scope], ['scoredist ブラウザ版 A', false, `${server.url}a/`]);

          // With the server stopped, each copy opens as its own version.
          await server.close();
          for (const [name, edition] of [['a', 'scoredist ブラウザ版 A'], ['b', 'scoredist ブラウザ版 B2']]) {
            await open(page, name);
            assert.equal((await look(page)).edition, edition);
          }
          await run_a_case(page);
        });
      } finally {
        await server.close().catch(() => {});
      }
    });
  });
}

test('installable: Chromium\'s own check finds nothing missing in the manifest or the service worker', {skip: !chosen_engines.includes('chromium')}, async () => {
  const profile = mkdtempSync(path.join(scratch, 'install-profile-'));
  const server = await serve(site);
  const browser = await open_engine('chromium', {profile});
  try {
    const page = await browser.new_page({width: 1100, height: 900});
    await page.goto(server.url);
    await wait_until_asked(page, waiting.data_file_name);
    await kept(page, server.url);
    const cdp = await browser.context.newCDPSession(page.raw);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    assert.equal(manifest.url, `${server.url}manifest.json`);
    assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
    // What a launcher shows: the icons as the manifest names them, each the size it says.
    const icons = JSON.parse(manifest.data).icons;
    assert.deepEqual(icons.map((i) => `${i.sizes} ${i.purpose}`), ['192x192 any', '512x512 any', '512x512 maskable']);
    for (const icon of [...icons, {src: 'icons/apple-touch-icon.png', sizes: '180x180'}]) {
      const png = readFileSync(path.join(site, icon.src));
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
    }
    await page.close();
  } finally {
    await browser.close();
    await server.close();
  }
});
