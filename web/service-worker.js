// The page's service worker, for a copy on a web server: it keeps the site's own files in
// the browser, so that the page opens and runs with no network, and takes a new version
// whole or not at all. It fetches the files of its list and nothing else; the browser
// itself fetches this script again now and then, which is how a new version is found.
// tools/build-web.sh fills in the list: every file of the built site (this one aside)
// with its SHA-256, and the version, made from them.
'use strict';

const site_files = [];  // filled in by tools/build-web.sh
const version = '';  // filled in by tools/build-web.sh

// One cache per copy of the site: caches belong to the host, and two copies in two
// folders of one host must never take or delete each other's.
const scope = self.registration.scope;
const cache_prefix = `scoredist ${scope} `;
const cache_name = cache_prefix + version;
const listed = new Set(site_files.map(([name]) => name));

// As a server would give them, whatever this one gave: the cache answers for it offline.
const types = {
  html: 'text/html; charset=utf-8',
  js: 'text/javascript; charset=utf-8',
  css: 'text/css; charset=utf-8',
  json: 'application/manifest+json',
  png: 'image/png',
  csv: 'text/csv; charset=utf-8',
};

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

// Every file fetched afresh and held against its digest before any goes into the cache:
// a server caught halfway through a copy (a new list beside an old file) gives no
// version at all, and the browser tries again at its next check.
async function fill_cache() {
  const fetched = await Promise.all(site_files.map(async ([name, digest]) => {
    const response = await fetch(new URL(name, scope), {cache: 'reload'});
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    const bytes = await response.arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== digest) throw new Error(`${name} is not of version ${version}`);
    return [name, bytes];
  }));
  await caches.delete(cache_name);  // what an earlier try left
  const cache = await caches.open(cache_name);
  try {
    for (const [name, bytes] of fetched) {
      const type = types[name.slice(name.lastIndexOf('.') + 1)] ?? 'application/octet-stream';
      await cache.put(new URL(name, scope), new Response(bytes, {headers: {'content-type': type}}));
    }
  } catch (error) {
    await caches.delete(cache_name);
    throw error;
  }
}

self.addEventListener('install', (event) => event.waitUntil(fill_cache()));

// Once this version serves the pages, the older versions of this copy go.
self.addEventListener('activate', (event) => event.waitUntil((async () => {
  for (const name of await caches.keys()) {
    if (name.startsWith(cache_prefix) && name !== cache_name) await caches.delete(name);
  }
})()));

// A new version waits until the page asks for it (the teacher's reload button): a page
// at work is never switched under its teacher.
self.addEventListener('message', (event) => {
  if (event.data && event.data.type === 'take-new-version') self.skipWaiting();
});

// The listed files come from this version's cache; anything else is left to the browser.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(scope)) return;
  const url = new URL(request.url);
  let name = decodeURIComponent(url.pathname.slice(new URL(scope).pathname.length));
  if (name === '') name = 'index.html';
  if (!listed.has(name)) return;
  event.respondWith(caches.match(new URL(name, scope), {cacheName: cache_name})
    .then((cached) => cached ?? fetch(request)));
});
