// The page kept in the browser for use without a network, where it was opened from a web
// server: the service worker (service-worker.js) keeps the site's files, and a new version
// on the server is announced here, to be taken when the teacher chooses. Opened from a
// folder (file:) the page registers nothing: a service worker needs a server.

const notice_text = '新しい版があります。';
const notice_note = '再読み込みすると新しい版になります（いまの画面の結果は消えるので、先にダウンロードしてください）。';
// A page left open looks for a new version again when it is shown after so long.
const check_interval = 60 * 60 * 1000;

/**
 * Registers the service worker and shows the notice of a new version at the end of `place`.
 * Resolves once registered (with the registration), or with null where there is none.
 * @param {HTMLElement} place
 * @returns {Promise<ServiceWorkerRegistration | null>}
 */
export async function keep_offline(place) {
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return null;
  const container = navigator.serviceWorker;
  const box = document.createElement('div');
  box.className = 'update-notice';
  box.id = 'update-notice';
  box.setAttribute('role', 'status');
  box.hidden = true;
  place.append(box);

  let asked = false;  // this page asked for the new version: it reloads once that serves
  let controlled = !!container.controller;
  /** @type {ServiceWorkerRegistration | null} */
  let registration = null;
  const show = () => {
    if (!box.hidden) return;
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = '再読み込み';
    button.addEventListener('click', () => {
      const waiting = registration && registration.waiting;
      if (!waiting) {
        location.reload();
        return;
      }
      asked = true;
      button.disabled = true;
      waiting.postMessage({type: 'take-new-version'});
    });
    const words = document.createElement('span');
    words.className = 'update-words';
    const strong = document.createElement('strong');
    strong.textContent = notice_text;
    words.append(strong, notice_note);
    box.replaceChildren(words, button);
    box.hidden = false;
  };

  container.addEventListener('controllerchange', () => {
    if (asked) {
      location.reload();
    } else if (controlled) {
      // Another window of this copy took the new version: this page is the old one.
      show();
    }
    controlled = true;
  });

  // Once loaded: the page's own start comes first.
  if (document.readyState !== 'complete') await new Promise((resolve) => window.addEventListener('load', resolve, {once: true}));
  try {
    registration = await container.register('service-worker.js', {scope: './'});
  } catch {
    return null;  // storage refused (a private window, say): the page works as it is
  }
  // A version that waits, now or once installed, is new to a page that a version serves;
  // the first version is no news.
  const offer = () => { if (container.controller && registration.waiting) show(); };
  /** @param {ServiceWorker | null} worker */
  const watch = (worker) => {
    if (worker) worker.addEventListener('statechange', offer);
  };
  watch(registration.installing);
  registration.addEventListener('updatefound', () => watch(registration.installing));
  offer();
  // A new version looked for at each opening (one request, for service-worker.js), not
  // only when the browser thinks it is time.
  // Without a network the check fails, and the version in hand goes on.
  const check = () => { if (registration.active) registration.update().catch(() => {}); };
  check();

  let checked = Date.now();
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'visible' || Date.now() - checked < check_interval) return;
    checked = Date.now();
    check();
  });
  return registration;
}
