// Measures the processor time the web page costs, with every Chromium
// process counted, against two baselines measured in the same run: an
// empty page and a page whose only work is an empty animation-frame loop.
// Each case runs in a fresh headless Chromium: after a warm-up, the
// processes' user and system time over the measured seconds, as a share of
// one core. Run by hand (docs/performance.md):
//   node tools/web_bench/web_cpu.mjs SITE_DIR [--seconds N] [--repeat N] [--label NAME] [--cases A,B]
// (--cases picks some of the cases by name; the baselines always run).
import fs from "node:fs";
import path from "node:path";

import {Browser} from "../../tests/web/devtools.mjs";
import {serveSite} from "../../tests/web/site_server.mjs";

const args = process.argv.slice(2);
const site = args[0];
if (!site || !fs.existsSync(path.join(site, "index.html"))) {
  console.error("usage: node tools/web_bench/web_cpu.mjs SITE_DIR [--seconds N] [--repeat N] [--label NAME]");
  process.exit(2);
}
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const seconds = Number(option("--seconds", "20"));
const repeat = Number(option("--repeat", "3"));
const label = option("--label", "");
const warmUpMs = 3000;

// The two baselines, served beside the site's own files.
const baselines = {
  "empty.html": "<!DOCTYPE html><title>empty</title><body style='background:#000'>",
  "frame-loop.html": "<!DOCTYPE html><title>loop</title><body style='background:#000'>" +
    "<script>function loop() { requestAnimationFrame(loop); } requestAnimationFrame(loop);</script>",
};
function serve() {
  return serveSite(site, {
    special: (name, request, response) => {
      if (!baselines[name]) return false;
      response.writeHead(200, {"Content-Type": "text/html"});
      response.end(baselines[name]);
      return true;
    },
  });
}

const ticksPerSecond = 100;  // USER_HZ on Linux

// The user and system time of a process and all its descendants, in ticks.
function treeTicks(root) {
  const parents = new Map();
  const ticks = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let stat = "";
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
    } catch {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    parents.set(Number(entry), Number(fields[1]));
    ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
  }
  let sum = 0;
  for (const [pid, own] of ticks) {
    for (let at = pid; at > 1; at = parents.get(at) || 0) {
      if (at === root) {
        sum += own;
        break;
      }
    }
  }
  return sum;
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
    const before = treeTicks(browser.child.pid);
    const started = Date.now();
    await sleep(seconds * 1000);
    const used = treeTicks(browser.child.pid) - before;
    const share = (100 * used) / ticksPerSecond / ((Date.now() - started) / 1000);
    const note = setUp ? await page.evaluate("JSON.stringify({GameState: window.tavoni.state().GameState, frames: window.tavoni.frames, draws: window.tavoni.draws, audio: window.tavoni.audioState})") : "";
    return {share, note};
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
const results = new Map(cases.map(([name]) => [name, []]));
try {
  // Round by round, so that a busy moment of the machine spreads over
  // every case.
  for (let round = 0; round < repeat; ++round) {
    for (const [name, url, setUp, variant] of cases) {
      const {share, note} = await measure(url, setUp, variant);
      results.get(name).push(share);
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
