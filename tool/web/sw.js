// The page's service worker: keeps every file of the site, so that once
// loaded the page works without a network. Answers come from what it keeps;
// nothing is fetched after the install. A new site (another version) is
// kept whole before it replaces the old one.
'use strict';
const version = 'tavrin-@VERSION@';
const files = [
  './',
@FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(version).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== version).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(version).then(async (cache) => {
    const kept = await cache.match(event.request, { ignoreSearch: true });
    if (kept) return kept;
    if (event.request.mode === 'navigate') {
      const page = await cache.match('./');
      if (page) return page;
    }
    return fetch(event.request);
  }));
});
