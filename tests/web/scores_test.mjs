// The page's ranked runs, tables and best runs in headless Chromium, with
// a real tavoni-scores serving the page and its API on 127.0.0.1 (a port
// of its own) over a SQLite file in a temporary folder: Ranked turned on
// with a name, a run played to "Game Over" and its rank shown, the tables
// read with names as text, Watch, a run kept when it could not be sent and
// sent at the next start, a ranked player's session without a ticket and
// the next one with, no traffic once Ranked is off, the ten best kept, a
// refused run said in the server's words, and a page without the API, or
// with a dead server, playing as ever.
//   node scores_test.mjs TAVONI_SCORES SITE_DIR WORK_DIR
import assert from "node:assert/strict";
import {spawn} from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import {Browser} from "./devtools.mjs";
import {serveSite} from "./site_server.mjs";

const [scoresProgram, site, work] = process.argv.slice(2);
if (!work) {
  console.error("usage: node scores_test.mjs TAVONI_SCORES SITE_DIR WORK_DIR");
  process.exit(2);
}

// ---- The servers -------------------------------------------------------------
const servers = [];
const stopServer = (server) => {
  if (server.exitCode === null && server.signalCode === null) server.kill("SIGTERM");
};
process.on("exit", () => servers.forEach(stopServer));

// Starts tavoni-scores on any free port, over a SQLite file of its own;
// the port it says on its first line. Its process id goes to the list the
// shell stops at the end too.
function startServer(options = []) {
  const server = spawn(scoresProgram, ["--db", path.join(work, `scores-${servers.length}.sqlite`), "--site", site,
                                       "--listen", "127.0.0.1:0", "--workers", "1", ...options],
                       {stdio: ["ignore", "pipe", "pipe"]});
  servers.push(server);
  fs.appendFileSync(path.join(work, "server.pids"), server.pid + "\n");
  let said = "";
  server.stderr.on("data", (data) => { said += data; });
  return new Promise((resolve, reject) => {
    let out = "";
    server.stdout.on("data", (data) => {
      out += data;
      const found = /listening on http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (found) resolve({server, port: Number(found[1])});
    });
    server.on("exit", (code) => reject(new Error(`tavoni-scores ended (${code}): ${said}`)));
  });
}

async function api(base, route) {
  const response = await fetch(base + route);
  return {status: response.status, body: await response.json()};
}

// ---- The page ----------------------------------------------------------------
const state = "window.tavoni.state()";
const started = (page) => page.waitFor("window.tavoni.frames > 0 && window.tavoni.firstFrameHash", "the first frame");
const textOf = (page, selector) => page.evaluate(`document.querySelector(${JSON.stringify(selector)}).textContent`);
const rectOf = (page, selector) => page.evaluate(
  `(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect(); ` +
  "return {left: r.left, top: r.top, right: r.right, bottom: r.bottom}; })()");

async function mouseAt(page, x, y) {
  await page.send("Input.dispatchMouseEvent", {type: "mouseMoved", x, y});
  await page.send("Input.dispatchMouseEvent", {type: "mousePressed", x, y, button: "left", clickCount: 1});
  await page.send("Input.dispatchMouseEvent", {type: "mouseReleased", x, y, button: "left", clickCount: 1});
}

// A click on the middle of the element (the first that matches).
async function clickOn(page, selector) {
  const r = await rectOf(page, selector);
  await mouseAt(page, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Taps on the picture's middle until a run starts (the first visit's
// controls card goes with the first).
async function startRun(page) {
  for (let i = 0; i < 10; ++i) {
    await clickOn(page, "#screen");
    if (await page.evaluate(`${state}.GameState === 1`).catch(() => false)) return;
    await new Promise((resolve) => setTimeout(resolve, 300));
  }
  await page.waitFor(`${state}.GameState === 1`, "a run started by a tap");
}

// Keys typed as a person types them (key down with its text, key up).
async function type(page, text) {
  for (const ch of text) {
    const code = /[a-z]/i.test(ch) ? "Key" + ch.toUpperCase() : ch === " " ? "Space" : "";
    const key = {key: ch, code, text: ch, windowsVirtualKeyCode: ch.toUpperCase().charCodeAt(0)};
    await page.send("Input.dispatchKeyEvent", {type: "keyDown", ...key});
    await page.send("Input.dispatchKeyEvent", {type: "keyUp", ...key});
  }
}

const tab = (page, name) => clickOn(page, `#scores-tabs button[data-tab="${name}"]`);
const rowsOf = (page) => page.evaluate(
  "[...document.querySelectorAll('#table-rows li')].map((li) => [...li.querySelectorAll('span')].map((s) => s.textContent))");
const settled = (page) => page.waitFor("document.getElementById('tables-note').textContent !== 'Reading…'", "the table read");

// A run from the title: a tap, then the bird flies until it is caught.
async function playToGameOver(page) {
  await page.waitFor(`${state}.GameState === 0`, "the title");
  await startRun(page);
  await page.waitFor(`${state}.GameState === 2`, "\"Game Over\"", 90000);
}

// Leaves "Game Over" for the title, with the button A.
async function leaveGameOver(page) {
  const z = {key: "z", code: "KeyZ", windowsVirtualKeyCode: 90};
  await page.waitFor(`${state}.GameState === 2`, "\"Game Over\"");
  for (let i = 0; i < 40; ++i) {
    await page.send("Input.dispatchKeyEvent", {type: "rawKeyDown", ...z});
    await new Promise((resolve) => setTimeout(resolve, 60));
    await page.send("Input.dispatchKeyEvent", {type: "keyUp", ...z});
    if (await page.evaluate(`${state}.GameState === 0`)) return;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  throw new Error("\"Game Over\" not left");
}

const pendingCount = (page) => page.evaluate(
  "new Promise((resolve) => { const open = indexedDB.open('tavoni-page'); open.onsuccess = () => {" +
  " const count = open.result.transaction('pending').objectStore('pending').count();" +
  " count.onsuccess = () => { open.result.close(); resolve(count.result); }; }; })");

const status = "document.getElementById('scores-status').textContent";

// Every /api/ request the page makes, as "METHOD url".
function watchApi(browser, page) {
  const seen = [];
  browser.listeners.push((message) => {
    if (message.sessionId !== page.sessionId || message.method !== "Network.requestWillBeSent") return;
    const {method, url} = message.params.request;
    if (url.includes("/api/")) seen.push(`${method} ${url}`);
  });
  return seen;
}

async function rankedRuns(browser, base) {
  const page = await browser.newPage();
  await page.send("Emulation.setDeviceMetricsOverride", {width: 1280, height: 800, deviceScaleFactor: 1, mobile: false});
  await page.send("Network.enable");
  const apiSeen = watchApi(browser, page);
  await page.navigate(base + "index.html");
  await started(page);
  await page.waitFor("!document.getElementById('ranked').disabled", "the Ranked switch usable");
  assert.equal(await textOf(page, "#ranked-text"), "Ranked");
  assert.deepEqual(apiSeen, [`GET ${base}api/status`], "only the server's status asked before Ranked is on");

  // The first time: the name, with the server's rules beside the field;
  // what is typed there never reaches the game.
  await clickOn(page, "#ranked");
  await page.waitFor("!document.getElementById('name-form').hidden", "the name form");
  assert.match(await textOf(page, "#name-rules"), /1 to 16 letters, digits, spaces, '-', '_' and '.'/);
  await page.waitFor("document.activeElement === document.getElementById('player-name')", "the field focused");
  await type(page, "<b>");
  await clickOn(page, "#name-form button[type=submit]");
  await page.waitFor("document.getElementById('name-problem').textContent !== ''", "the name refused");
  assert.equal(await textOf(page, "#name-problem"),
               "The name is refused: a name holds only letters, digits, spaces, '-', '_' and '.'.");
  await page.evaluate("document.getElementById('player-name').value = ''; true");
  await clickOn(page, "#player-name");
  await type(page, "Zed Web");
  const frames = await page.evaluate("window.tavoni.frames");
  await page.waitFor(`window.tavoni.frames > ${frames + 5}`, "a few frames after the typing");
  assert.equal(await page.evaluate(`${state}.GameState`), 0, "the name's Z started no run");
  await clickOn(page, "#name-form button[type=submit]");
  await page.waitFor("document.getElementById('name-form').hidden", "the name taken");
  assert.equal(await page.evaluate("document.getElementById('tables').hidden"), true, "the panel closed again");
  assert.equal(await textOf(page, "#ranked-text"), "Ranked as Zed Web");
  const key = await page.evaluate(
    "new Promise((resolve) => { const open = indexedDB.open('tavoni-page'); open.onsuccess = () => {" +
    " const get = open.result.transaction('player').objectStore('player').get('me');" +
    " get.onsuccess = () => { open.result.close(); resolve(get.result.key); }; }; })");
  assert.match(key, /^[0-9a-f]{64}$/, "the key kept in the browser");

  // A ticket, then the session starts again on the title, ranked.
  await page.waitFor("window.tavoniScores.sessionRanked()", "a ranked session");
  await playToGameOver(page);
  await page.waitFor(`/^Score [0-9,]+: #1 of 1 this week$/.test(${status})`, "the rank", 90000);
  const run = await api(base, "api/runs/1");
  assert.equal(run.body.status, "accepted", JSON.stringify(run.body));
  assert.equal(run.body.player, "Zed Web");
  const score = run.body.score;
  assert.equal(await page.evaluate(status), `Score ${score.toLocaleString("en-US")}: #1 of 1 this week`);
  const replay = [...new Uint8Array(await (await fetch(base + "api/runs/1/replay")).arrayBuffer())];

  // The tables, and the player's own best run, with Watch.
  await clickOn(page, "#scores-open");
  await settled(page);
  const picture = await rectOf(page, "#screen");
  const panel = await rectOf(page, "#scores");
  assert.ok(panel.left >= picture.right || panel.top >= picture.bottom, "the open panel beside the picture");
  assert.deepEqual((await rowsOf(page)).map((cells) => cells.slice(0, 3)), [["#1", "Zed Web", score.toLocaleString("en-US")]]);
  await tab(page, "around-me");
  await settled(page);
  assert.deepEqual((await rowsOf(page)).map((cells) => cells[1]), ["Zed Web"], "around me");
  await page.evaluate("window.tavoniWatch = (source) => { window.watched = source; }; true");
  await clickOn(page, "#table-rows .watch");
  assert.equal(await page.evaluate("window.watched"), base + "api/runs/1/replay", "Watch gives the run's address");
  await tab(page, "best");
  await settled(page);
  assert.deepEqual((await rowsOf(page)).map((cells) => cells.slice(0, 2)), [["#1", score.toLocaleString("en-US")]]);
  await clickOn(page, "#table-rows .watch");
  assert.deepEqual(await page.evaluate("window.watched instanceof Uint8Array ? [...window.watched] : null"), replay,
                   "Watch gives the kept run's bytes, the submitted replay");

  // The next run cannot be sent: it is kept, and sent at the next start.
  await leaveGameOver(page);
  await page.waitFor("window.tavoniScores.sessionRanked() && window.tavoni.state().frame < 100", "the next ranked session");
  await page.send("Network.setBlockedURLs", {urls: ["*/api/runs"]});
  await playToGameOver(page);
  await page.waitFor(`${status} === 'Not sent yet: kept, sent at the next start'`, "the run kept");
  assert.equal(await pendingCount(page), 1);
  // This start gets no ticket: the session is not ranked, the next is.
  await page.send("Network.setBlockedURLs", {urls: ["*/api/tickets"]});
  await page.send("Page.reload");
  await started(page);
  await page.waitFor("window.tavoniScores.report.sent === 1", "the kept run sent at the start");
  assert.equal(await pendingCount(page), 0);
  assert.equal((await api(base, "api/runs/2")).status, 200, "the server has the kept run");
  assert.equal(await page.evaluate("window.tavoniScores.sessionRanked()"), false, "no ticket, no ranked session");
  await page.send("Network.setBlockedURLs", {urls: []});
  await playToGameOver(page);
  await leaveGameOver(page);
  await page.waitFor("window.tavoniScores.sessionRanked() && window.tavoni.state().frame < 100", "the next session ranked");

  // Off: nothing more goes to the server, not even the ranked session's
  // run, and the game plays on.
  await page.waitFor("!document.getElementById('ranked').disabled && document.getElementById('ranked').checked", "Ranked on");
  await clickOn(page, "#ranked");
  await page.waitFor("!document.getElementById('ranked').checked", "Ranked off");
  apiSeen.length = 0;
  await playToGameOver(page);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.deepEqual(apiSeen, [], "no request with Ranked off");
  assert.equal(await textOf(page, "#ranked-text"), "Ranked");

  // A run watched from the game, then the game again: back on the title a
  // new session starts, and its next run is kept as a whole replay, which
  // plays to the score it was kept with.
  await leaveGameOver(page);
  await clickOn(page, "#scores-open");
  await settled(page);
  await clickOn(page, "#table-rows .watch");
  await page.waitFor("document.body.classList.contains('watching')", "the watch view");
  await clickOn(page, "#watch-close");
  await page.waitFor(`!document.body.classList.contains('watching') && ${state}.GameState === 0 && ${state}.frame < 100`,
                     "a new session on the title after watching");
  await clickOn(page, "#scores-open");
  await playToGameOver(page);
  const points = await page.evaluate(`${state}.Score * 10`);
  const newest = "window.tavoniScores.listBest().then((list) => list.runs.reduce((a, b) => (a.when > b.when ? a : b)))";
  await page.waitFor(`${newest}.then((run) => run.when > Date.now() - 5000)`, "the run kept");
  assert.equal(await page.evaluate(`${newest}.then((run) => run.score)`), points);
  await page.evaluate(`${newest}.then((run) => window.tavoniWatch(run.bytes))`);
  await page.waitFor("window.tavoni.replayDone", "the kept run watched to its end", 90000);
  assert.equal(await page.evaluate("window.tavoni.replayStatus"), 0);
  assert.equal(await page.evaluate(`${state}.Score * 10`), points, "the kept run's replay ends with its score");
  await page.evaluate("document.getElementById('notice').hidden = true; true");

  // Without tavoniWatch, Watch plays the run on the page through ?replay=.
  await page.evaluate("delete window.tavoniWatch; true");
  await clickOn(page, "#scores-open");
  await settled(page);
  await clickOn(page, "#table-rows .watch");
  await page.waitFor("location.search.startsWith('?replay=') && window.tavoni && window.tavoni.replayDone", "the run watched", 90000);
  assert.equal(await page.evaluate("window.tavoni.replayStatus"), 0, "the run plays to its end on the page");
  assert.deepEqual(page.errors, []);
  await page.close();
  return replay;
}

// A server whose tickets last a second refuses the run, and the page says
// why in the server's words.
async function refusedRun(browser) {
  const {port} = await startServer(["--ticket-lifetime", "1"]);
  const page = await browser.newPage();
  await page.navigate(`http://127.0.0.1:${port}/index.html`);
  await started(page);
  await page.waitFor("!document.getElementById('ranked').disabled", "the Ranked switch usable");
  await clickOn(page, "#ranked");
  await page.waitFor("document.activeElement === document.getElementById('player-name')", "the name form");
  await type(page, "Late Player");
  await clickOn(page, "#name-form button[type=submit]");
  await page.waitFor("window.tavoniScores.sessionRanked()", "a ranked session");
  await playToGameOver(page);
  await page.waitFor(`${status}.startsWith('Not counted')`, "the refusal", 30000);
  assert.equal(await page.evaluate(status), "Not counted: the run's ticket has expired");
  assert.deepEqual(page.errors, []);
  await page.close();
}

// The ten best of more runs: the page's own store, with a recorded run;
// a damaged entry is skipped and said. And the runs kept to be sent later
// are trimmed as they are kept.
async function tenBest(browser, base, replay) {
  const page = await browser.newPage();
  await page.navigate(base + "index.html");
  await started(page);
  const scoresOf = "window.tavoniScores.listBest().then((list) => ({runs: list.runs.map((run) => run.score), damaged: list.damaged}))";
  const played = (await page.evaluate(scoresOf)).runs;
  assert.equal(played.length, 5, "the five runs played are kept");
  const offered = [50, 900, 10, 400, 700, 20, 1000, 300, 600, 800, 30, 200];
  await page.evaluate(
    `(async () => { const bytes = new Uint8Array(${JSON.stringify(replay)});` +
    ` for (const score of ${JSON.stringify(offered)}) await window.tavoniScores.offerBest(bytes, score, 1000 + score);` +
    " const open = indexedDB.open('tavoni-page'); await new Promise((resolve) => { open.onsuccess = resolve; });" +
    " const put = open.result.transaction('best', 'readwrite').objectStore('best').add({score: 5000, when: 1, bytes: bytes.slice(0, bytes.length - 1)});" +
    " await new Promise((resolve) => { put.onsuccess = resolve; }); open.result.close(); return true; })()");
  const {runs, damaged} = await page.evaluate(scoresOf);
  assert.deepEqual(runs, [...played, ...offered].sort((a, b) => b - a).slice(0, 10), "the ten best, best first " + played);
  assert.equal(damaged, 1, "the damaged entry skipped");
  await clickOn(page, "#scores-open");
  await tab(page, "best");
  await settled(page);
  assert.equal((await rowsOf(page)).length, 10);
  assert.match(await textOf(page, "#tables-note"), /^1 damaged entry skipped/);

  // The runs kept for later: the newest ten, none older than a week.
  const kept = await page.evaluate(
    "import('./page-scores.js').then(async (scores) => { const now = Date.now(), hour = 3600e3, bytes = new Uint8Array([1]);" +
    " const ages = async () => (await scores.pendingRuns(now)).map((run) => Math.round((now - run.kept) / hour));" +
    " await scores.keepPending(bytes, now - 8 * 24 * hour);" +
    " for (let i = 3; i >= 1; --i) await scores.keepPending(bytes, now - i * hour);" +
    " const fresh = await ages();" +
    " for (let i = 12; i >= 4; --i) await scores.keepPending(bytes, now - i * hour);" +
    " const newest = await ages();" +
    " for (const run of await scores.pendingRuns(now)) await scores.removePending(run.key);" +
    " return [fresh, newest]; })");
  assert.deepEqual(kept, [[3, 2, 1], [10, 9, 8, 7, 6, 5, 4, 3, 2, 1]], "a week at most, the newest ten, oldest first");
  assert.deepEqual(page.errors, []);
  await page.close();
}

// Answers of the wrong kind from the tables, put in place of the server's:
// a name that looks like HTML shows as its characters; a bad shape or a
// huge answer is said, never shown.
async function tableAnswers(browser, base) {
  const entry = {rank: 1, name: "<b>Bold</b>", score: 120, date: "2027-01-02T08:00:00Z", run: 7};
  const cases = [
    {body: {table: "all-time", entries: [entry]}, rows: [["#1", "<b>Bold</b>", "120", "2027-01-02"]], note: ""},
    {body: {table: "all-time", entries: [{...entry, score: "120"}]}, rows: [],
     note: "The tables cannot be read: the scores server's answer makes no sense: an entry of the wrong shape"},
    {body: {table: "all-time", entries: [entry], padding: "x".repeat(300 << 10)}, rows: [],
     note: "The tables cannot be read: the scores server's answer is too large"},
  ];
  for (const c of cases) {
    const page = await browser.newPage();
    await page.send("Network.enable");
    await page.send("Network.setBypassServiceWorker", {bypass: true});
    await page.send("Fetch.enable", {patterns: [{urlPattern: "*/api/tables/all-time"}]});
    browser.listeners.push((message) => {
      if (message.sessionId !== page.sessionId || message.method !== "Fetch.requestPaused") return;
      page.send("Fetch.fulfillRequest", {requestId: message.params.requestId, responseCode: 200,
                                         responseHeaders: [{name: "Content-Type", value: "application/json"}],
                                         body: Buffer.from(JSON.stringify(c.body)).toString("base64")}).catch(() => {});
    });
    await page.navigate(base + "index.html");
    await started(page);
    await clickOn(page, "#scores-open");
    await settled(page);
    assert.deepEqual(await rowsOf(page), c.rows);
    assert.equal(await textOf(page, "#tables-note"), c.note);
    assert.equal(await page.evaluate("document.querySelectorAll('#scores b').length"), 0, "no HTML from the answer");
    assert.deepEqual(page.errors, []);
    await page.close();
  }
}

// The page without the API (a plain web server), on a phone: the switch
// says the scores are not available, and the game plays; the panel, open
// or closed, never covers the picture.
async function withoutServer(browser) {
  const plain = await serveSite(site);
  const page = await browser.newPage();
  await page.send("Emulation.setDeviceMetricsOverride", {width: 390, height: 844, deviceScaleFactor: 3, mobile: true});
  await page.send("Emulation.setTouchEmulationEnabled", {enabled: true, maxTouchPoints: 5});
  await page.navigate(`http://127.0.0.1:${plain.address().port}/index.html`);
  await started(page);
  await page.waitFor("document.getElementById('ranked-text').textContent !== 'Ranked'", "the switch's word");
  assert.equal(await textOf(page, "#ranked-text"), "Ranked (not available)");
  assert.equal(await page.evaluate(status), "The scores are not available here; the game plays unranked");
  assert.equal(await page.evaluate("document.getElementById('ranked').disabled"), true);
  const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
  assert.ok(apart(await rectOf(page, "#scores"), await rectOf(page, "#screen")), "the bar clear of the picture");
  await clickOn(page, "#scores-open");
  await settled(page);
  assert.ok(apart(await rectOf(page, "#scores"), await rectOf(page, "#screen")), "the open panel clear of the picture");
  assert.match(await textOf(page, "#tables-note"), /^The tables cannot be read/);
  await clickOn(page, "#scores-open");
  await startRun(page);
  assert.deepEqual(page.errors, []);
  await page.close();
  plain.close();
  plain.closeAllConnections();
}

// The server gone: a ranked player's page starts from the service worker,
// says the scores are not available, and plays.
async function deadServer(browser, base, server) {
  const page = await browser.newPage();
  await page.navigate(base + "index.html");
  await started(page);
  await page.waitFor("navigator.serviceWorker.ready.then(() => true)", "the service worker ready");
  await page.waitFor("!document.getElementById('ranked').disabled", "the Ranked switch usable");
  await clickOn(page, "#ranked");
  await page.waitFor("document.getElementById('ranked').checked", "Ranked on again");
  stopServer(server);
  await new Promise((resolve) => server.once("exit", resolve));
  await page.send("Page.reload");
  await page.waitFor("window.tavoni && window.tavoni.frames > 0", "the page started without its server");
  await page.waitFor("document.getElementById('ranked-text').textContent === 'Ranked (not available)'",
                     "the switch saying so");
  await startRun(page);
  assert.deepEqual(page.errors, []);
  await page.close();
}

const {server, port} = await startServer();
const base = `http://127.0.0.1:${port}/`;
const browser = await Browser.launch();
let failed = false;
try {
  await tableAnswers(browser, base);
  console.log("ok: table answers");
  const replay = await rankedRuns(browser, base);
  console.log("ok: ranked runs");
  await tenBest(browser, base, replay);
  console.log("ok: ten best");
  await withoutServer(browser);
  console.log("ok: without a server");
  await deadServer(browser, base, server);
  console.log("ok: dead server");
  await refusedRun(browser);
  console.log("ok: refused run");
} catch (error) {
  failed = true;
  console.error(error.stack || String(error));
} finally {
  await browser.close();
  servers.forEach(stopServer);
}
process.exit(failed ? 1 : 0);
