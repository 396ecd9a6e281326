// Measures the processor time the web page costs, with every Chromium
// process counted, against two baselines measured in the same run: an
// empty page and a page whose only work is an empty animation-frame loop.
// Each case runs in a fresh headless Chromium: after a warm-up, the
// processes' user and system time over the measured seconds, as a share of
// one core. Run by hand (docs/performance.md):
//   node tools/web_bench/web_cpu.mjs SITE_DIR [--seconds N] [--repeat N] [--label NAME] [--cases A,B]
//                                    [--before OLD_SITE_DIR] [--threads]
// (--cases picks some of the cases by name; the baselines always run).
// --before measures each of the page's cases on another build too, in the
// same rounds; --threads also tells which threads of which processes the
// time went to.
import fs from "node:fs";
import path from "node:path";

import {Browser} from "../../tests/web/devtools.mjs";
import {serveSite} from "../../tests/web/site_server.mjs";

const args = process.argv.slice(2);
const site = args[0];
if (!site || !fs.existsSync(path.join(site, "index.html"))) {
  console.error("usage: node tools/web_bench/web_cpu.mjs SITE_DIR [--seconds N] [--repeat N] [--label NAME] [--cases A,B] [--before OLD_SITE_DIR] [--threads]");
  process.exit(2);
}
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const seconds = Number(option("--seconds", "20"));
const repeat = Number(option("--repeat", "3"));
const label = option("--label", "");
const before = option("--before", "");
const threads = args.includes("--threads");
const warmUpMs = 3000;

// The two baselines, served beside the site's own files.
const baselines = {
  "empty.html": "<!DOCTYPE html><title>empty</title><body style='background:#000'>",
  "frame-loop.html": "<!DOCTYPE html><title>loop</title><body style='background:#000'>" +
    "<script>function loop() { requestAnimationFrame(loop); } requestAnimationFrame(loop);</script>",
};
// The other build's files are served under before/.
function serve() {
  return serveSite(site, {
    special: (name, request, response) => {
      if (before && name.startsWith("before/")) {
        const file = path.join(before, path.normalize(name.slice("before/".length)));
        fs.readFile(file, (error, bytes) => {
          response.writeHead(error ? 404 : 200, error ? {} : {"Content-Type": typeOf(file)});
          response.end(error ? undefined : bytes);
        });
        return true;
      }
      if (!baselines[name]) return false;
      response.writeHead(200, {"Content-Type": "text/html"});
      response.end(baselines[name]);
      return true;
    },
  });
}
const typeOf = (file) => ({".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                           ".css": "text/css"})[path.extname(file)] || "application/octet-stream";

const ticksPerSecond = 100;  // USER_HZ on Linux

// A /proc stat line's user and system time, in ticks, and its parent.
function statOf(file) {
  const stat = fs.readFileSync(file, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return {name: stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")), parent: Number(fields[1]),
          ticks: Number(fields[11]) + Number(fields[12])};
}

// The user and system time of a process and all its descendants, in ticks;
// by thread too ("process-type thread-name" to ticks).
function treeTicks(root) {
  const processes = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      processes.set(Number(entry), statOf(`/proc/${entry}/stat`));
    } catch {}
  }
  let sum = 0;
  const byThread = new Map();
  for (const [pid, own] of processes) {
    let inTree = false;
    for (let at = pid; at > 1 && !inTree; at = (processes.get(at) || {parent: 0}).parent) inTree = at === root;
    if (!inTree) continue;
    sum += own.ticks;
    if (threads) threadTicks(pid, byThread);
  }
  return {sum, byThread};
}

// Chromium writes its command line over its own: the process's type is in
// the words of it.
function threadTicks(pid, byThread) {
  let kind = "browser";
  try {
    const words = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").split(/[\0 ]/);
    const type = words.find((word) => word.startsWith("--type="));
    const service = words.find((word) => word.startsWith("--utility-sub-type="));
    if (type) kind = service ? service.split(".").pop() : type.slice("--type=".length);
  } catch {}
  let tasks = [];
  try {
    tasks = fs.readdirSync(`/proc/${pid}/task`);
  } catch {}
  for (const task of tasks) {
    try {
      const {name, ticks} = statOf(`/proc/${pid}/task/${task}/stat`);
      const key = `${kind} ${name.replace(/\d+$/, "")}`;
      byThread.set(key, (byThread.get(key) || 0) + ticks);
    } catch {}
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One case: a fresh browser on the address, set up, warmed up, measured.
async function measure(url, setUp, variant = {}) {
  const browser = await Browser.launch();
  try {
    const page = await browser.newPage();
    const [width, height] = variant.window || [800, 900];
    await page.send("Emulation.setDeviceMetricsOverride", {width, height, deviceScaleFactor: 1, mobile: false});
    if (variant.script) await page.send("Page.addScriptToEvaluateOnNewDocument", {source: variant.script});
    await page.navigate(url);
    if (setUp) await setUp(page);
    await sleep(warmUpMs);
    const first = treeTicks(browser.child.pid);
    const started = Date.now();
    await sleep(seconds * 1000);
    const last = treeTicks(browser.child.pid);
    const toShare = (ticks) => (100 * ticks) / ticksPerSecond / ((Date.now() - started) / 1000);
    const share = toShare(last.sum - first.sum);
    const byThread = new Map([...last.byThread].map(([key, ticks]) => [key, toShare(ticks - (first.byThread.get(key) || 0))]));
    const note = setUp ? await page.evaluate("JSON.stringify({GameState: window.tavoni.state().GameState, frames: window.tavoni.frames, draws: window.tavoni.draws, audio: window.tavoni.audioState})") : "";
    return {share, note, byThread};
  } finally {
    await browser.close();
  }
}

// The first frame; the controls card of a first visit (every case runs in
// a fresh browser) is put away by a key the game does not use.
async function started(page) {
  await page.waitFor("window.tavoni && window.tavoni.frames > 0", "the first frame");
  if (!(await page.evaluate("window.tavoni.cardShown === true"))) return;
  const q = {code: "KeyQ", key: "q", text: "q", windowsVirtualKeyCode: 81};
  await page.send("Input.dispatchKeyEvent", {type: "keyDown", ...q});
  await page.send("Input.dispatchKeyEvent", {type: "keyUp", ...q});
  await page.waitFor("!window.tavoni.cardShown", "the controls card put away");
}

// The title once a key (one the game does not use) has let the sound start.
async function titleWithSound(page) {
  await started(page);
  const q = {code: "KeyQ", key: "q", text: "q", windowsVirtualKeyCode: 81};
  await page.send("Input.dispatchKeyEvent", {type: "keyDown", ...q});
  await page.send("Input.dispatchKeyEvent", {type: "keyUp", ...q});
  await page.waitFor("window.tavoni.audioState === 'running'", "the sound started");
}

// A run: a tap on the picture starts it (and the sound); Right now and
// then keeps the bird turning.
async function startRun(page) {
  await started(page);
  const [x, y] = await page.evaluate(
    "(() => { const r = document.getElementById('screen').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height * 0.6]; })()");
  await page.send("Input.dispatchMouseEvent", {type: "mousePressed", x, y, button: "left", clickCount: 1});
  await page.send("Input.dispatchMouseEvent", {type: "mouseReleased", x, y, button: "left", clickCount: 1});
  await page.waitFor("window.tavoni.state().GameState === 1", "a run");
}

const server = await serve();
const base = `http://127.0.0.1:${server.address().port}/`;
// The last two say where the time of a run goes: without the sound, and
// with the picture at its own size (nothing to scale).
const silent = {script: "delete window.AudioContext; delete window.webkitAudioContext;"};
const allCases = [
  ["empty page", base + "empty.html", null],
  ["empty animation-frame loop", base + "frame-loop.html", null],
  ["title", base + "index.html", started],
  ["title after a key", base + "index.html", titleWithSound],
  ["play", base + "index.html", startRun],
  ["play without sound", base + "index.html", startRun, silent],
  ["play at 240 x 320, without sound", base + "index.html", startRun, {...silent, window: [240, 320]}],
];
const chosen = option("--cases", "");
const cases = allCases.filter(([name], index) => index < 2 || !chosen || chosen.split(",").includes(name));
if (before) {
  for (const [name, url, setUp, variant] of cases.slice(2)) {
    cases.push([`${name} (before)`, url.replace(base, base + "before/"), setUp, variant]);
  }
}
const results = new Map(cases.map(([name]) => [name, []]));
const threadShares = new Map(cases.map(([name]) => [name, new Map()]));
try {
  // Round by round, so that a busy moment of the machine spreads over
  // every case.
  for (let round = 0; round < repeat; ++round) {
    for (const [name, url, setUp, variant] of cases) {
      const {share, note, byThread} = await measure(url, setUp, variant);
      results.get(name).push(share);
      const summed = threadShares.get(name);
      for (const [key, part] of byThread) summed.set(key, (summed.get(key) || 0) + part / repeat);
      console.error(`${label}${label ? ": " : ""}${name}, round ${round + 1}: ${share.toFixed(2)} % of a core ${note}`);
    }
  }
} finally {
  server.close();
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const empty = median(results.get("empty page"));
const loop = median(results.get("empty animation-frame loop"));
console.log(`${label ? label + ": " : ""}${seconds} s a case, median of ${repeat}`);
console.log("| Case | % of a core | × empty page | × empty frame loop |");
console.log("|---|---:|---:|---:|");
for (const [name] of cases) {
  const share = median(results.get(name));
  console.log(`| ${name} | ${share.toFixed(2)} | ${(share / empty).toFixed(1)} | ${(share / loop).toFixed(2)} |`);
}
if (threads) {
  console.log("\nBy thread (the mean of the rounds, % of a core; 0.1 and more):");
  for (const [name] of cases) {
    const rows = [...threadShares.get(name)].filter(([, part]) => part >= 0.1).sort((a, b) => b[1] - a[1]);
    console.log(`${name}: ` + rows.map(([key, part]) => `${key} ${part.toFixed(2)}`).join(", "));
  }
}
