// SPDX-License-Identifier: GPL-2.0-or-later
// The page's service worker: keeps every file of the site, so that the page starts
// without a network, and answers from what it keeps. A new build has a new cache name.
const cacheName = "ondokei-@ONDOKEI_CACHE_VERSION@";
// The build writes the list of the site's files in place of the empty one.
const files = [/* the site's files */];

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(cacheName)
      .then((cache) => cache.addAll(files))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((n) => n !== cacheName).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  // The page's address carries its options (?sim=heating): the page is the same file.
  event.respondWith(caches.match(event.request, { ignoreSearch: true }).then((kept) => kept || fetch(event.request)));
});
