// The page in headless Chromium, as a player uses it: the first frame is
// the desktop's title frame, the controls card shows on the first visit,
// a tap starts a run, Right turns the bird, Escape opens the menu, the
// pad and the keys work the menu as in the window (P, M, the volume keys,
// F1 without the browser's help), a changed frame delay survives a reload, the
// reference replay given as ?replay= ends in its reference state with the
// sound reaching the audio graph, ?display=gray4 shows greys, a browser
// without sound plays at once, and on a phone-sized touch screen the
// on-screen buttons start a run and turn the bird.
//   node browser_test.mjs SITE_DIR TITLE_HASH REPLAY.tvr REPLAY.state.json
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

import {Browser} from "./devtools.mjs";

const [site, titleHash, replayFile, replayStateFile] = process.argv.slice(2);
if (!replayStateFile) {
  console.error("usage: node browser_test.mjs SITE_DIR TITLE_HASH REPLAY.tvr REPLAY.state.json");
  process.exit(2);
}

const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm"};

function serve() {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    const file = name === "test-replay.tvr" ? replayFile : path.join(site, path.normalize(name));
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

// The page point at the centre of BackBuffer pixel (x, y).
async function pointOf(page, x, y) {
  const rect = await page.evaluate(
    "(() => { const r = document.getElementById('screen').getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()");
  return [rect[0] + ((x + 0.5) * rect[2]) / 240, rect[1] + ((y + 0.5) * rect[3]) / 320];
}

async function click(page, x, y) {
  const [px, py] = await pointOf(page, x, y);
  await page.send("Input.dispatchMouseEvent", {type: "mouseMoved", x: px, y: py});
  await page.send("Input.dispatchMouseEvent", {type: "mousePressed", x: px, y: py, button: "left", clickCount: 1});
  await page.send("Input.dispatchMouseEvent", {type: "mouseReleased", x: px, y: py, button: "left", clickCount: 1});
}

const Keys = {ArrowRight: 39, ArrowLeft: 37, ArrowDown: 40, Escape: 27, Enter: 13, KeyP: 80, KeyM: 77, KeyQ: 81,
              Minus: 189, Equal: 187, F1: 112};
async function press(page, code) {
  const key = {code, key: code, windowsVirtualKeyCode: Keys[code], nativeVirtualKeyCode: Keys[code]};
  await page.send("Input.dispatchKeyEvent", {type: "rawKeyDown", ...key});
  await page.send("Input.dispatchKeyEvent", {type: "keyUp", ...key});
}

async function touch(page, selector) {
  const [x, y] = await page.evaluate(
    `(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect(); ` +
    "return [r.left + r.width / 2, r.top + r.height / 2]; })()");
  await page.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: [{x, y}]});
  await page.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
}

const state = "window.tavoni.state()";

// Lets the game run n more frames (the turn latch needs a frame that sees
// the key up before the next press counts).
async function frames(page, n) {
  const now = await page.evaluate("window.tavoni.frames");
  await page.waitFor(`window.tavoni.frames >= ${now + n}`, `${n} frames`);
}
const started = (page) => page.waitFor("window.tavoni.frames > 0 && window.tavoni.firstFrameHash", "the first frame");

async function desktop(browser, base) {
  const page = await browser.newPage();
  await page.send("Emulation.setDeviceMetricsOverride", {width: 800, height: 900, deviceScaleFactor: 1, mobile: false});
  await page.navigate(base + "index.html");
  await started(page);
  assert.equal(await page.evaluate("window.tavoni.firstFrameHash"), titleHash, "the first frame is the title frame");
  assert.equal(await page.evaluate(`${state}.GameState`), 0);
  // For docs/performance.md: what the first load fetched, and how soon the
  // first frame was drawn.
  const load = await page.evaluate(
    "(() => { const all = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];" +
    " return [all.reduce((sum, e) => sum + e.decodedBodySize, 0), all.length, window.tavoni.firstFrameAt]; })()");
  console.log(`first load: ${load[0]} bytes in ${load[1]} files; first frame drawn ${load[2].toFixed(0)} ms after navigation`);
  assert.equal(await page.evaluate("document.getElementById('screen').getBoundingClientRect().width"), 480,
               "the picture is the largest whole multiple that fits");

  // The first visit shows the controls card; the first key puts it away
  // and does nothing else.
  assert.equal(await page.evaluate("window.tavoni.cardShown"), true, "the controls card on the first visit");
  assert.equal(await page.evaluate("getComputedStyle(document.getElementById('card')).display"), "block");
  await press(page, "KeyQ");
  await page.waitFor("!window.tavoni.cardShown", "the card put away by a key");
  await frames(page, 2);
  assert.equal(await page.evaluate(`${state}.GameState`), 0, "the key that put the card away started nothing");

  await click(page, 120, 200);
  await page.waitFor(`${state}.GameState === 1`, "a run started by a tap");

  const before = await page.evaluate(`${state}.PlayerDir`);
  await press(page, "ArrowRight");
  await page.waitFor(`${state}.PlayerDir === ${(before + 1) % 4}`, "Right turning the bird clockwise");

  // A key held while the page loses the focus is let go: pressed again,
  // it turns the bird again (a key still held would not be a new press).
  const right = {code: "ArrowRight", key: "ArrowRight", windowsVirtualKeyCode: 39};
  await frames(page, 2);
  await page.send("Input.dispatchKeyEvent", {type: "rawKeyDown", ...right});
  await page.waitFor(`${state}.PlayerDir === ${(before + 2) % 4}`, "Right held down turning the bird");
  await page.evaluate("window.dispatchEvent(new Event('blur'))");
  await frames(page, 2);
  await page.send("Input.dispatchKeyEvent", {type: "rawKeyDown", ...right});
  await page.waitFor(`${state}.PlayerDir === ${(before + 3) % 4}`, "Right after the lost focus turning it again");
  await page.send("Input.dispatchKeyEvent", {type: "keyUp", ...right});

  // A gamepad (the browser's Gamepad API, standard mapping): the D-pad's
  // Right turns the bird, Start taps the menu icon.
  await page.evaluate(
    "window.fakePad = {index: 0, mapping: 'standard', axes: [0, 0], buttons: Array.from({length: 17}, () => ({pressed: false}))};" +
    "navigator.getGamepads = () => [window.fakePad]; true");
  const setPad = (button, pressed) => page.evaluate(`window.fakePad.buttons[${button}].pressed = ${pressed}; true`);
  await frames(page, 2);
  await setPad(15, true);
  await page.waitFor(`${state}.PlayerDir === ${before}`, "the gamepad's Right turning the bird");
  await setPad(15, false);
  await setPad(9, true);
  await page.waitFor(`${state}.GameState === 12`, "the gamepad's Start opening the menu");
  await setPad(9, false);
  // In the menu the D-pad puts the stylus on the entries and A lifts it:
  // Down three times is "--Wait++", Right its raising half.
  const padDelay = await page.evaluate("window.tavoni.frameDelay()");
  const padPress = async (button) => {
    await setPad(button, true);
    await frames(page, 2);
    await setPad(button, false);
    await frames(page, 2);
  };
  for (const button of [13, 13, 13, 15, 0]) await padPress(button);
  await page.waitFor(`window.tavoni.frameDelay() === ${padDelay + 1}`, "the pad raising the delay in the menu");
  assert.equal(await page.evaluate(`${state}.GameState`), 12, "the menu's pad buttons started nothing");
  await press(page, "Escape");
  await page.waitFor(`${state}.GameState === 1`, "Escape closing the menu");
  await frames(page, 2);

  await press(page, "Escape");
  await page.waitFor(`${state}.GameState === 12`, "Escape opening the menu");

  // "--Wait++": the right half of its row makes the delay one longer.
  const delay = await page.evaluate("window.tavoni.frameDelay()");
  const saves = await page.evaluate("window.tavoni.saves");
  await click(page, 150, 4 * 13 + 8);
  await page.waitFor(`window.tavoni.frameDelay() === ${delay + 1}`, "the delay changed in the menu");
  await page.waitFor(`window.tavoni.saves > ${saves}`, "the settings kept in the browser");
  await page.send("Page.reload");
  await page.waitFor("window.tavoni.frames > 0 && window.tavoni.frameDelay() > 0", "the reloaded page");
  assert.equal(await page.evaluate("window.tavoni.frameDelay()"), delay + 1, "the delay survives a reload");

  await page.waitFor(`${state}.GameState === 0`, "the title after the reload");
  assert.equal(await page.evaluate("window.tavoni.cardShown"), false, "the card on the first visit only");

  // The keys work the menu as in the window: P opens it, the arrows hold
  // the stylus on an entry, Return lifts it; M switches the sound.
  const step = async (code) => {
    await press(page, code);
    await frames(page, 2);
  };
  await step("KeyP");
  await page.waitFor(`${state}.GameState === 12`, "P opening the menu");
  for (const code of ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowLeft", "Enter"]) await step(code);
  await page.waitFor(`window.tavoni.frameDelay() === ${delay}`, "the keys lowering the delay in the menu");
  assert.equal(await page.evaluate("window.tavoni.soundOn()"), 1);
  await step("KeyM");
  await page.waitFor("window.tavoni.soundOn() === 0", "M switching the sound off");
  await step("KeyM");
  await page.waitFor("window.tavoni.soundOn() === 1", "M switching it on again");
  await step("KeyP");
  await page.waitFor(`${state}.GameState === 0`, "P closing the menu");
  await step("Minus");
  assert.equal(await page.evaluate("window.tavoni.volume"), 90, "- lowering the volume by ten");
  assert.equal(await page.evaluate("document.getElementById('note').textContent"), "Volume 90");
  await step("Equal");
  assert.equal(await page.evaluate("window.tavoni.volume"), 100, "= raising it again");
  // F1 on the title shows the card, and the browser's own F1 does nothing.
  await page.evaluate("window.addEventListener('keydown', (e) => { window.keyPrevented = e.defaultPrevented; }); true");
  await press(page, "F1");
  assert.equal(await page.evaluate("window.keyPrevented"), true, "F1's browser default prevented");
  await frames(page, 2);
  assert.equal(await page.evaluate("window.tavoni.cardShown"), true, "F1 showing the card");
  await step("KeyQ");
  assert.equal(await page.evaluate("window.tavoni.cardShown"), false);

  // "Quit" on a page saves and shows the title again.
  await press(page, "Escape");
  await page.waitFor(`${state}.GameState === 12`, "the menu from the title");
  const savesBeforeQuit = await page.evaluate("window.tavoni.saves");
  await click(page, 120, 5 * 13 + 8);
  await page.waitFor(`${state}.GameState === 0 && window.tavoni.saves > ${savesBeforeQuit}`, "\"Quit\" saving and showing the title");
  assert.equal(await page.evaluate("window.tavoni.running"), true, "the game goes on after \"Quit\"");
  assert.deepEqual(page.errors, []);
}

async function replay(browser, base) {
  const page = await browser.newPage();
  await page.navigate(base + "index.html?replay=test-replay.tvr");
  await started(page);
  assert.equal(await page.evaluate("window.tavoni.audioPeak"), 0, "silence before the first effect");
  // A gesture lets the page start its sound; the replay ignores it.
  await click(page, 120, 200);
  await page.waitFor("window.tavoni.audioState === 'running'", "the sound started by the gesture");
  await page.waitFor(`(${state} || {}).LinkCount > 0 || window.tavoni.replayDone`, "the first link", 60000);
  await page.waitFor("window.tavoni.audioPeak > 0.05", "the sound of the link in the audio graph", 5000);
  await page.waitFor("window.tavoni.replayDone", "the end of the replay", 90000);
  assert.equal(await page.evaluate("window.tavoni.replayStatus"), 0, "the replay plays to its end");
  const expected = JSON.parse(fs.readFileSync(replayStateFile, "utf8"));
  assert.deepEqual(await page.evaluate(state), expected, "the replay ends in its reference state");
  assert.deepEqual(page.errors, []);
}

// ?display=gray4 shows the 16 greys of the handheld's grey display, a
// browser without Web Audio plays silently from the first frame on, and
// letters go by the keyboard's layout.
async function greyWithoutSound(browser, base) {
  const page = await browser.newPage();
  await page.send("Page.addScriptToEvaluateOnNewDocument",
                  {source: "delete window.AudioContext; delete window.webkitAudioContext;"});
  await page.navigate(base + "index.html?display=gray4");
  await started(page);
  await frames(page, 3);
  const [colours, greys, levels] = await page.evaluate(
    "(() => { const c = document.getElementById('screen'); const d = c.getContext('2d').getImageData(0, 0, 240, 320).data;" +
    " let colours = 0, greys = new Set(), levels = new Set(); for (let i = 0; i < d.length; i += 4) {" +
    " if (d[i] !== d[i + 1] || d[i] !== d[i + 2]) ++colours; else greys.add(d[i]); levels.add(d[i]); }" +
    " return [colours, greys.size, levels.size]; })()");
  assert.equal(colours, 0, "every pixel is a grey");
  assert.ok(greys > 2 && levels <= 16, `the title in a few of the 16 greys (${greys})`);
  assert.equal(await page.evaluate("window.tavoni.audioState"), "none");

  // On a German keyboard Z is where US keyboards have Y: letters follow
  // the layout, so that key is the button A and starts a run.
  const z = {code: "KeyY", key: "z", text: "z", windowsVirtualKeyCode: 90};
  await page.send("Input.dispatchKeyEvent", {type: "keyDown", ...z});
  await page.send("Input.dispatchKeyEvent", {type: "keyUp", ...z});
  await page.waitFor(`${state}.GameState === 1`, "the layout's Z starting a run");
  assert.deepEqual(page.errors, []);
}

async function phone(browser, base) {
  const page = await browser.newPage();
  await page.send("Emulation.setDeviceMetricsOverride", {width: 390, height: 844, deviceScaleFactor: 3, mobile: true});
  await page.send("Emulation.setTouchEmulationEnabled", {enabled: true, maxTouchPoints: 5});
  await page.navigate(base + "index.html");
  await started(page);
  assert.equal(await page.evaluate("getComputedStyle(document.getElementById('pad')).display"), "block",
               "the on-screen buttons show on a touch screen");
  const rect = await page.evaluate(
    "(() => { const r = document.getElementById('screen').getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; })()");
  assert.ok(rect[0] >= 0 && rect[2] <= 390 && rect[1] >= 0 && rect[3] <= 844, "the picture fits the phone");
  await touch(page, "#button-a");
  await page.waitFor(`${state}.GameState === 1`, "a run started by the on-screen A");
  const before = await page.evaluate(`${state}.PlayerDir`);
  await touch(page, "#right");
  await page.waitFor(`${state}.PlayerDir === ${(before + 1) % 4}`, "the on-screen Right turning the bird");
  await frames(page, 2);
  await touch(page, "#left");
  await page.waitFor(`${state}.PlayerDir === ${before}`, "the on-screen Left turning it back");
  assert.deepEqual(page.errors, []);
}

const server = await serve();
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await Browser.launch();
let failed = false;
try {
  for (const [name, run] of [["desktop", desktop], ["replay", replay], ["grey, no sound", greyWithoutSound], ["phone", phone]]) {
    await run(browser, base);
    console.log(`ok: ${name}`);
  }
} catch (error) {
  failed = true;
  console.error(error.stack || String(error));
} finally {
  await browser.close();
  server.close();
}
process.exit(failed ? 1 : 0);
