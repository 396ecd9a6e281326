// Serves a built site folder on 127.0.0.1, on a port of its own (a port is
// an origin of its own: its own storage, locks and service worker), for the
// browser test and the processor-time benchmark. special(name, request,
// response) may answer a request itself (returning true); every request is
// told to seen(host, url) first.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".css": "text/css",
               ".png": "image/png", ".webmanifest": "application/manifest+json"};

export function serveSite(site, {special = () => false, seen = () => {}} = {}) {
  const server = http.createServer((request, response) => {
    seen(request.headers.host, request.url);
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    if (special(name, request, response)) return;
    const file = path.join(site, path.normalize(name));
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {"Content-Type": types[path.extname(file)] || "application/octet-stream"});
      response.end(bytes);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}
