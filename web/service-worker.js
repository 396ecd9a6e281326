// Keeps the page's files so that the game starts without a network after
// the first visit. The cache is named after the build (web.sh writes its
// name below): one build's files are fetched together and served together,
// so a page never pairs a cached script with another build's wasm. A new
// build's worker fills its own cache first and takes over from the next
// start of the page; then the old caches are removed.
const Build = "@BUILD@";
const Cache = "tavoni-" + Build;
const Files = [@FILES@];

self.addEventListener("install", (event) => {
  // Past the browser's own HTTP cache, so that the files are this build's.
  event.waitUntil(caches.open(Cache).then((cache) =>
    cache.addAll(Files.map((file) => new Request(file, {cache: "reload"})))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) =>
    Promise.all(names.filter((name) => name.startsWith("tavoni-") && name !== Cache).map((name) => caches.delete(name)))));
});

// The page's own files come from the cache (the page whatever its query);
// anything else, a replay for one, from the network.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith(caches.open(Cache).then((cache) =>
    cache.match(request, {ignoreSearch: request.mode === "navigate"}).then((found) => found || fetch(request))));
});
