// The page in headless Chromium, as a player uses it: the first frame is
// the desktop's title frame, drawn pixel for pixel as the native program
// draws it (by the canvas's worker, or by the page where there is no
// OffscreenCanvas), the controls card shows on the first visit,
// a tap starts a run, Right turns the bird, Escape opens the menu, the pad
// and the keys work the menu as in the window (P, M, the volume keys, F1
// without the browser's help), losing the focus or being hidden pauses a
// run, a changed frame delay survives a reload, the reference replay given
// as ?replay= ends in its reference state with the sound reaching the
// audio graph (through a ScriptProcessorNode where there is no AudioWorklet)
// and its end offers to play or watch again, replays of other sites and
// oversized ones are refused, ?display=gray4 shows greys, a browser without
// sound plays at once, the picture takes the room there is, on a
// phone-sized touch screen the first tap starts the sound and the on-screen
// buttons start a run, turn the bird and open the menu, two tabs keep the
// larger high score and only one plays, the page starts offline after one
// visit, and a failed download or a browser without WebAssembly says so.
// The watch view opened over a run (window.tavoniWatch) seeks on past what
// was played, back before its latest state, to the first and the last
// frame, each with the headless runner's picture, holds while paused, runs
// eight frames a frame at 8x, takes the window's keys and goes back to the
// run where it was, with the stored settings untouched.
//   node browser_test.mjs SITE_DIR TITLE_HASH TITLE.png REPLAY.tvr REPLAY.state.json HIGH_SCORE.sav WATCH.tvr
//        WATCH.hashes [SCREENSHOT_DIR]
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

import {Browser} from "./devtools.mjs";
import {serveSite} from "./site_server.mjs";

const [site, titleHash, titlePng, replayFile, replayStateFile, highScoreFile, watchFile, watchHashesFile, shots] =
  process.argv.slice(2);
if (!watchHashesFile) {
  console.error("usage: node browser_test.mjs SITE_DIR TITLE_HASH TITLE.png REPLAY.tvr REPLAY.state.json HIGH_SCORE.sav " +
                "WATCH.tvr WATCH.hashes [SCREENSHOT_DIR]");
  process.exit(2);
}

// A valid replay of 6.4 MB (400,000 frames of eight key queries and pen
// points that never touch), as docs/replay-format.md lays it out: the
// reference replay's header, full frames, the frame count and the CRC-32.
function longReplayBytes() {
  const varint = (v) => {
    const out = [];
    for (let z = (v << 1) ^ (v >> 31); ; z >>>= 7) {
      if (z < 0x80) return [...out, z];
      out.push((z & 0x7f) | 0x80);
    }
  };
  const frames = 400000;
  const head = fs.readFileSync(replayFile).subarray(0, 56);
  const frame = (i) => [0x80 | 0x04 | 0x08 | 0x10 | 0x20, 8, 0, 0, ...varint(40000 + (i % 100)), ...varint(40000),
                        ...varint(50000), ...varint(50000 + (i % 7))];
  const body = Buffer.from(Array.from({length: frames}, (_, i) => frame(i)).flat());
  const count = Buffer.alloc(4);
  count.writeUInt32LE(frames);
  const data = Buffer.concat([head, body, count]);
  let crc = 0xffffffff;
  for (const byte of data) {
    crc ^= byte;
    for (let k = 0; k < 8; ++k) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  const check = Buffer.alloc(4);
  check.writeUInt32LE((crc ^ 0xffffffff) >>> 0);
  return Buffer.concat([data, check]);
}
const longReplay = longReplayBytes();

// The RGB pixels of an 8-bit RGB PNG file without interlacing (as the
// native program writes its screenshots).
function pngPixels(file) {
  const bytes = fs.readFileSync(file);
  const width = bytes.readUInt32BE(16);
  const height = bytes.readUInt32BE(20);
  assert.deepEqual([...bytes.subarray(24, 29)], [8, 2, 0, 0, 0], `${file}: 8-bit RGB, not interlaced`);
  const pieces = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    if (bytes.toString("latin1", at + 4, at + 8) === "IDAT") pieces.push(bytes.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const packed = zlib.inflateSync(Buffer.concat(pieces));
  const row = width * 3;
  const out = Buffer.alloc(row * height);
  for (let y = 0; y < height; ++y) {
    const filter = packed[y * (row + 1)];
    for (let x = 0; x < row; ++x) {
      const a = x >= 3 ? out[y * row + x - 3] : 0;
      const b = y > 0 ? out[(y - 1) * row + x] : 0;
      const c = x >= 3 && y > 0 ? out[(y - 1) * row + x - 3] : 0;
      const p = a + b - c;
      const nearest = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
                    : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const guess = [0, a, b, (a + b) >> 1, nearest][filter];
      out[y * row + x] = (packed[y * (row + 1) + 1 + x] + guess) & 255;
    }
  }
  return {width, height, rgb: out};
}

// How many pixels of the canvas differ from the native program's picture
// (a worker that never answers gives no pixels at all).
async function pixelsAgainst(page, picture) {
  const rgba = await page.evaluate(
    "Promise.race([window.tavoni.pixels(), new Promise((resolve) => setTimeout(() => resolve([]), 5000))])");
  assert.equal(rgba.length, picture.width * picture.height * 4, "the canvas is the game's 240 x 320");
  let differ = 0;
  for (let i = 0; i < picture.width * picture.height; ++i) {
    const [r, g, b] = picture.rgb.subarray(i * 3, i * 3 + 3);
    if (rgba[i * 4] !== r || rgba[i * 4 + 1] !== g || rgba[i * 4 + 2] !== b || rgba[i * 4 + 3] !== 255) ++differ;
  }
  return differ;
}

// Every request each server saw, as "host path".
const requests = [];

// The site on a port of its own. test-replay.tvr is the reference replay,
// long-replay.tvr one of many frames;
// huge.tvr claims more bytes than any replay may have, and sends none.
function serve() {
  return serveSite(site, {
    seen: (host, url) => requests.push(`${host} ${url}`),
    special: (name, request, response) => {
      const replays = {"test-replay.tvr": () => fs.readFileSync(replayFile), "long-replay.tvr": () => longReplay,
                       "watch-run.tvr": () => fs.readFileSync(watchFile)};
      if (replays[name]) {
        response.writeHead(200, {"Content-Type": "application/octet-stream"});
        response.end(replays[name]());
        return true;
      }
      if (name !== "huge.tvr") return false;
      response.writeHead(200, {"Content-Type": "application/octet-stream", "Content-Length": String(300 << 20)});
      response.flushHeaders();
      return true;
    },
  });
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
              Minus: 189, Equal: 187, F1: 112, Space: 32, Digit1: 49, Digit4: 52};
async function press(page, code) {
  const name = {Space: " ", Digit1: "1", Digit4: "4"}[code] || code;
  const key = {code, key: name, windowsVirtualKeyCode: Keys[code], nativeVirtualKeyCode: Keys[code]};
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

// Hides the page as a switch to another tab would, or shows it again.
function setHidden(page, hidden) {
  return page.evaluate(
    `Object.defineProperty(document, "visibilityState", {value: "${hidden ? "hidden" : "visible"}", configurable: true});` +
    `Object.defineProperty(document, "hidden", {value: ${hidden}, configurable: true});` +
    "document.dispatchEvent(new Event('visibilitychange')); true");
}

const rectOf = (page, selector) => page.evaluate(
  `(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect(); ` +
  "return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height}; })()");

const noticeText = (page) => page.evaluate(
  "document.getElementById('notice').hidden ? '' : document.getElementById('notice-text').textContent");

// Clicks the notice's button with this label.
async function noticeButton(page, label) {
  const found = await page.evaluate(
    `(() => { const b = [...document.querySelectorAll('#notice-buttons button')].find((b) => b.textContent === ${JSON.stringify(label)});` +
    " if (!b) return null; const r = b.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()");
  assert.ok(found, `a "${label}" button`);
  await page.send("Input.dispatchMouseEvent", {type: "mousePressed", x: found[0], y: found[1], button: "left", clickCount: 1});
  await page.send("Input.dispatchMouseEvent", {type: "mouseReleased", x: found[0], y: found[1], button: "left", clickCount: 1});
}

async function desktop(browser, base) {
  const page = await browser.newPage();
  await page.send("Emulation.setDeviceMetricsOverride", {width: 800, height: 900, deviceScaleFactor: 1, mobile: false});
  await page.navigate(base + "index.html");
  await started(page);
  assert.equal(await page.evaluate("window.tavoni.firstFrameHash"), titleHash, "the first frame is the title frame");
  assert.equal(await page.evaluate(`${state}.GameState`), 0);
  // The canvas, drawn by its worker, shows the title pixel for pixel as the
  // native program draws it.
  await page.waitFor("window.tavoni.draws > 0", "the title drawn");
  assert.equal(await page.evaluate("window.tavoni.pictureOutput"), "worker");
  assert.equal(await pixelsAgainst(page, pngPixels(titlePng)), 0, "the canvas is the native title frame");
  // For docs/performance.md: what the first load fetched, and how soon the
  // first frame was drawn.
  const load = await page.evaluate(
    "(() => { const all = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];" +
    " return [all.reduce((sum, e) => sum + e.decodedBodySize, 0), all.length, window.tavoni.firstFrameAt]; })()");
  console.log(`first load: ${load[0]} bytes in ${load[1]} files; first frame drawn ${load[2].toFixed(0)} ms after navigation`);
  assert.equal(await page.evaluate("document.getElementById('loading').hidden"), true, "the loading bar gone");
  if (shots) await page.screenshot(path.join(shots, "desktop-title.png"));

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

  // A key held while the page loses the focus is let go, and the run
  // pauses: after the menu, Right pressed again turns the bird again (a
  // key still held would not be a new press).
  const right = {code: "ArrowRight", key: "ArrowRight", windowsVirtualKeyCode: 39};
  await frames(page, 2);
  await page.send("Input.dispatchKeyEvent", {type: "rawKeyDown", ...right});
  await page.waitFor(`${state}.PlayerDir === ${(before + 2) % 4}`, "Right held down turning the bird");
  await page.evaluate("window.dispatchEvent(new Event('blur'))");
  await page.waitFor(`${state}.GameState === 12`, "the lost focus opening the menu");
  await press(page, "Escape");
  await page.waitFor(`${state}.GameState === 1`, "Escape closing the menu");
  await frames(page, 2);
  await page.send("Input.dispatchKeyEvent", {type: "rawKeyDown", ...right});
  await page.waitFor(`${state}.PlayerDir === ${(before + 3) % 4}`, "Right after the lost focus turning it again");
  await page.send("Input.dispatchKeyEvent", {type: "keyUp", ...right});

  // A gamepad (the browser's Gamepad API, standard mapping), polled once
  // connected: the D-pad's Right turns the bird, Start taps the menu icon.
  await page.evaluate(
    "window.fakePad = {index: 0, mapping: 'standard', axes: [0, 0], buttons: Array.from({length: 17}, () => ({pressed: false}))};" +
    "navigator.getGamepads = () => [window.fakePad];" +
    "window.dispatchEvent(Object.assign(new Event('gamepadconnected'), {gamepad: window.fakePad})); true");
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

  // Hidden during a run: the menu opens, the game stops its frames.
  await setHidden(page, true);
  await page.waitFor(`${state}.GameState === 12`, "hiding the page opening the menu");
  const pause = () => new Promise((resolve) => setTimeout(resolve, 400));
  await pause();
  const hiddenAt = await page.evaluate("window.tavoni.frames");
  await pause();
  assert.equal(await page.evaluate("window.tavoni.frames"), hiddenAt, "no more frames while hidden");
  await setHidden(page, false);
  await frames(page, 2);
  assert.equal(await page.evaluate(`${state}.GameState`), 12, "the menu still open when the page shows again");
  // The menu stands still: frames run, but no picture goes to the canvas.
  const presents = await page.evaluate("window.tavoni.presents");
  await frames(page, 5);
  assert.equal(await page.evaluate("window.tavoni.presents"), presents, "an unchanged picture is not drawn again");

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
  // The clicks and keys started the sound; on the silent title it rests.
  await page.waitFor("window.tavoni.audioResting && window.tavoni.audioState === 'suspended'", "the sound resting on the title");
  assert.deepEqual(page.errors, []);
  await page.close();
}

// The picture's size in CSS pixels for windows and screens: a whole
// multiple of 240 x 320 device pixels where it fills most of the room,
// otherwise the largest size that fits; on a phone the buttons go below.
async function sizes(browser, base) {
  const cases = [
    {width: 1000, height: 1300, ratio: 1, touch: false, picture: [960, 1280], what: "a whole multiple that fills the room"},
    {width: 1280, height: 632, ratio: 1, touch: false, picture: [474, 632], what: "a laptop window: the largest that fits"},
    {width: 800, height: 900, ratio: 1, touch: false, picture: [675, 900], what: "twice the size would leave a third unused"},
    {width: 390, height: 844, ratio: 3, touch: true, picture: [390, 520], what: "a phone: the whole width"},
    {width: 768, height: 1024, ratio: 2, touch: true, picture: [600, 800], what: "a tablet, the buttons below: 2.5 times"},
    // An iPhone's notch and home indicator, as env(safe-area-inset-*) gives
    // them (stood in for here: headless Chromium has none).
    {width: 390, height: 844, ratio: 3, touch: true, insets: [47, 0, 34, 0], picture: [390, 520], what: "a phone with a notch"},
  ];
  for (const c of cases) {
    const page = await browser.newPage();
    await page.send("Emulation.setDeviceMetricsOverride",
                    {width: c.width, height: c.height, deviceScaleFactor: c.ratio, mobile: c.touch});
    if (c.touch) await page.send("Emulation.setTouchEmulationEnabled", {enabled: true, maxTouchPoints: 5});
    const [top, right, bottom, left] = c.insets || [0, 0, 0, 0];
    await page.navigate(base + "index.html");
    await started(page);
    if (c.insets) {
      await page.evaluate(
        "(() => { const style = document.createElement('style');" +
        ` style.textContent = '#probe { padding: ${top}px ${right}px ${bottom}px ${left}px !important; }';` +
        " document.head.appendChild(style); window.dispatchEvent(new Event('resize')); return true; })()");
    }
    const picture = await rectOf(page, "#screen");
    assert.ok(picture.top >= top && picture.left >= left, `${c.what}: the picture clear of the top inset`);
    assert.deepEqual([picture.width, picture.height], c.picture, `${c.width} x ${c.height}: ${c.what}`);
    assert.ok(picture.left >= 0 && picture.top >= 0 && picture.right <= c.width && picture.bottom <= c.height,
              `${c.width} x ${c.height}: the picture on the screen`);
    if (c.touch) {
      for (const id of ["#left", "#button-a", "#right", "#menu"]) {
        const button = await rectOf(page, id);
        assert.ok(button.width >= 44 && button.height >= 44, `${c.width} x ${c.height}: ${id} a thumb can hit`);
        assert.ok(button.top >= picture.bottom && button.bottom <= c.height - bottom,
                  `${c.what}: ${id} below the picture, clear of the bottom inset`);
      }
    }
    if (shots) await page.screenshot(path.join(shots, `size-${c.width}x${c.height}.png`));
    assert.deepEqual(page.errors, []);
    await page.close();
  }
}

async function replay(browser, base) {
  const page = await browser.newPage();
  await page.navigate(base + "index.html?replay=test-replay.tvr");
  await started(page);
  assert.equal(await page.evaluate("window.tavoni.audioPeak"), 0, "silence before the first effect");
  assert.equal(await page.evaluate("document.getElementById('replay-mark').hidden"), false, "the REPLAY mark while it plays");
  assert.equal(await page.evaluate("window.tavoni.watching && !document.getElementById('watch-bar').hidden"), true,
               "?replay= opens the watch view");
  // A gesture lets the page start its sound; the replay ignores it.
  await click(page, 120, 200);
  await page.waitFor("window.tavoni.audioState === 'running'", "the sound started by the gesture");
  await page.waitFor(`(${state} || {}).LinkCount > 0 || window.tavoni.replayDone`, "the first link", 60000);
  await page.waitFor("window.tavoni.audioPeak > 0.05", "the sound of the link in the audio graph", 5000);
  // Hidden, a replay goes on (nothing touches it) and its sound stops.
  await setHidden(page, true);
  await page.waitFor("window.tavoni.audioState === 'suspended'", "the sound suspended while hidden");
  await setHidden(page, false);
  await page.waitFor("window.tavoni.audioState === 'running'", "the sound back with the page");
  await page.waitFor("window.tavoni.replayDone", "the end of the replay", 90000);
  assert.equal(await page.evaluate("window.tavoni.replayStatus"), 0, "the replay plays to its end");
  const expected = JSON.parse(fs.readFileSync(replayStateFile, "utf8"));
  assert.deepEqual(await page.evaluate(state), expected, "the replay ends in its reference state");
  assert.equal(await noticeText(page), "Replay over");
  assert.deepEqual(await page.evaluate("[...document.querySelectorAll('#notice-buttons button')].map((b) => b.textContent)"),
                   ["Play", "Watch again", "Watch a file"], "the replay's end offers to play or watch again");
  assert.equal(await page.evaluate("document.getElementById('replay-mark').hidden"), true, "no mark after the end");
  if (shots) await page.screenshot(path.join(shots, "replay-over.png"));
  // The sound rests once the game is silent, and starts again with the
  // next sound.
  await page.waitFor("window.tavoni.audioState === 'suspended' && window.tavoni.audioResting", "the sound resting at the end");
  await noticeButton(page, "Watch again");
  await page.waitFor(`window.tavoni.running && (${state} || {}).frame < 50`, "the replay from its start again");
  await page.evaluate("window.tavoni.audioPeak = 0");
  await page.waitFor(`(${state} || {}).LinkCount > 0`, "the first link again", 60000);
  await page.waitFor("window.tavoni.audioState === 'running' && window.tavoni.audioPeak > 0.05", "the sound of the link again", 5000);
  assert.equal(await noticeText(page), "", "the notice gone");
  assert.equal(await page.evaluate("document.getElementById('replay-mark').hidden"), false, "the mark again");
  assert.deepEqual(page.errors, []);
  await page.close();
}

// The watch view over a run of the player's, opened as the scores tables
// open it: every position sought shows the headless runner's picture of
// that frame, and closing it goes back to the run as it was.
async function watchView(browser, base) {
  const hashes = new Map(fs.readFileSync(watchHashesFile, "utf8").trim().split("\n").map((line) => line.split(" "))
    .map(([frame, hash]) => [Number(frame), hash]));
  const last = hashes.size;
  assert.ok(last > 1100, "a run long enough for a few kept states");
  const page = await browser.newPage();
  await page.send("Emulation.setDeviceMetricsOverride", {width: 800, height: 900, deviceScaleFactor: 1, mobile: false});
  await page.navigate(base + "index.html");
  await started(page);
  // On a first visit the card goes with a key, and the settings are kept
  // at once; later visits find them kept.
  if (await page.evaluate("window.tavoni.cardShown")) await press(page, "KeyQ");
  await page.waitFor("!window.tavoni.cardShown", "the card away");
  let stored = null;
  for (let i = 0; i < 50 && !stored; ++i) {
    stored = await storedRecord(page);
    if (!stored) await frames(page, 2);
  }
  assert.ok(stored && stored.length === 44, "the settings stored");
  await click(page, 120, 200);
  await page.waitFor(`${state}.GameState === 1`, "a run of the player's");
  await frames(page, 20);

  assert.equal(await page.evaluate("window.tavoniWatch('watch-run.tvr')"), true, "the watch view opens");
  assert.equal(await page.evaluate("window.tavoni.watching"), true);
  assert.equal(await page.evaluate(`${state}.GameState`), 0, "the replay from its own title, not the player's run");
  const shown = (selector) => page.evaluate(`getComputedStyle(document.querySelector(${JSON.stringify(selector)})).display !== "none"`);
  assert.ok(await shown("#watch-bar") && await shown("#replay-mark"), "the bar and the mark over the picture");
  const bar = await rectOf(page, "#watch-bar");
  const picture = await rectOf(page, "#screen");
  assert.ok(bar.top >= picture.bottom && bar.bottom <= 900, "the bar under the picture");
  if (shots) await page.screenshot(path.join(shots, "watch-view.png"));

  const button = async (selector) => {
    const r = await rectOf(page, selector);
    const x = r.left + r.width / 2;
    const y = r.top + r.height / 2;
    await page.send("Input.dispatchMouseEvent", {type: "mousePressed", x, y, button: "left", clickCount: 1});
    await page.send("Input.dispatchMouseEvent", {type: "mouseReleased", x, y, button: "left", clickCount: 1});
  };
  const frameNow = () => page.evaluate(`${state}.frame`);
  const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  // Paused, the frame holds while the page's clock runs on.
  await frames(page, 5);
  await button("#watch-play");
  assert.equal(await page.evaluate("document.getElementById('watch-play').getAttribute('aria-label')"), "Play");
  const held = await frameNow();
  await wait(400);
  assert.equal(await frameNow(), held, "the paused replay holds its frame");

  // Each position from the slider, in an order that seeks on past what was
  // played, back before the latest state kept, to the first frame (0 is
  // not a frame: the first it is) and to the last.
  const seek = async (to, expected) => {
    const before = await page.evaluate(`[window.tavoni.presents, ${state}.frameHash]`);
    await page.evaluate("(() => { const s = document.getElementById('watch-position'); " +
                        `s.value = '${to}'; s.dispatchEvent(new Event('input')); return true; })()`);
    await page.waitFor(`(${state} || {}).frame === ${expected}`, `the seek to ${to}`);
    assert.equal(await page.evaluate(`${state}.frameHash`), hashes.get(expected), `the picture of frame ${expected}`);
    if (before[1] !== hashes.get(expected)) {
      await page.waitFor(`window.tavoni.presents > ${before[0]}`, `the picture of frame ${expected} shown`);
    }
    await page.waitFor(`document.getElementById('watch-frame').textContent === "${expected} / ${last}"`, "the frame number");
  };
  const seekStarted = Date.now();
  await seek(1100, 1100);
  // For docs/performance.md: the frames wound on by a seek past what was
  // played, and how long it took (with the checks around it).
  console.log(`watch: a seek from frame ${held} on to 1100 took ${Date.now() - seekStarted} ms`);
  assert.equal(await page.evaluate("window.tavoni.watchStates()"), 3, "states kept at frames 1, 500 and 1000 on the way");
  await seek(700, 700);
  await seek(1, 1);
  await seek(0, 1);
  await wait(200);
  assert.equal(await frameNow(), 1, "still paused after the seeks");

  // The window's keys: Right and Left seek ten seconds (at the replay's
  // 38 ms a frame), Space goes on, 4 and 1 the speed.
  const step = Math.floor(10000 / 38);
  await press(page, "ArrowRight");
  await page.waitFor(`${state}.frame === ${1 + step}`, "Right seeking 10 s on");
  assert.equal(await page.evaluate(`${state}.frameHash`), hashes.get(1 + step));
  await press(page, "ArrowLeft");
  await page.waitFor(`${state}.frame === 1`, "Left seeking 10 s back");
  await press(page, "Space");
  await page.waitFor(`${state}.frame > 3`, "Space going on");
  const ratio = async () => {
    const [clock, played] = await page.evaluate("window.tavoni.watchCounts()");
    await page.waitFor(`window.tavoni.watchCounts()[0] >= ${clock + 10}`, "ten frames of the page's clock");
    const [clockAfter, playedAfter] = await page.evaluate("window.tavoni.watchCounts()");
    return (playedAfter - played) / (clockAfter - clock);
  };
  assert.equal(await ratio(), 1, "one game frame a frame at 1x");
  await press(page, "Digit4");
  await page.waitFor("document.querySelector('[data-times=\"8\"]').getAttribute('aria-pressed') === 'true'", "4 choosing 8x");
  assert.equal(await ratio(), 8, "eight game frames a frame at 8x");
  await button("[data-times='2']");
  assert.equal(await ratio(), 2, "two at 2x, from the bar");
  await press(page, "Digit1");

  // The last frame ends the replay, with the headless runner's picture,
  // sought while paused.
  await button("#watch-play");
  await page.waitFor("document.getElementById('watch-play').getAttribute('aria-label') === 'Play'", "paused again");
  await page.evaluate("(() => { const s = document.getElementById('watch-position'); " +
                      `s.value = '${last}'; s.dispatchEvent(new Event('input')); return true; })()`);
  await page.waitFor("window.tavoni.replayDone", "the seek to the last frame");
  assert.equal(await page.evaluate(`${state}.frame`), last);
  assert.equal(await page.evaluate(`${state}.frameHash`), hashes.get(last), "the picture of the last frame");
  assert.deepEqual(await page.evaluate("[...document.querySelectorAll('#notice-buttons button')].map((b) => b.textContent)"),
                   ["Back to the game", "Watch again"]);
  await noticeButton(page, "Watch again");
  await page.waitFor(`window.tavoni.running && ${state}.frame > 0`, "the replay again");
  // Another replay opened over this one: the player's game stays kept.
  assert.equal(await page.evaluate("window.tavoniWatch('test-replay.tvr')"), true, "a second replay");
  await page.waitFor(`window.tavoni.running && ${state}.frame > 0`, "the second replay");
  await page.waitFor("document.getElementById('watch-frame').textContent.endsWith(' / 732')", "the second replay's length in the bar");

  // Escape closes the view: the player's run goes on from its frame.
  await press(page, "Escape");
  await page.waitFor("!window.tavoni.watching && window.tavoni.watchedBackTo", "Escape closing the watch view");
  assert.deepEqual(await page.evaluate("window.tavoni.watchedBackTo"), await page.evaluate("window.tavoni.watchedFrom"),
                   "the player's run where it was left");
  assert.equal(await page.evaluate(`${state}.GameState`), 1, "the run goes on");
  assert.ok(!(await shown("#watch-bar")) && !(await shown("#replay-mark")), "no bar and no mark over the game");
  await frames(page, 5);
  assert.deepEqual(await storedRecord(page), stored, "the stored settings byte for byte as before");
  // And the player's game keeps its settings as before: a changed delay is
  // written.
  const delay = await page.evaluate("window.tavoni.frameDelay()");
  const saves = await page.evaluate("window.tavoni.saves");
  await press(page, "Escape");
  await page.waitFor(`${state}.GameState === 12`, "the menu over the run");
  await click(page, 150, 4 * 13 + 8);
  await page.waitFor(`window.tavoni.saves > ${saves}`, "the changed delay written");
  assert.equal((await storedRecord(page))[0], delay + 1, "the new delay kept in the browser");
  assert.deepEqual(page.errors, []);
  await page.close();
}

// On a phone the watch view's bar takes the on-screen buttons' place,
// under the picture and clear of the home indicator.
async function phoneWatch(browser, base) {
  const page = await browser.newPage();
  await page.send("Emulation.setDeviceMetricsOverride", {width: 390, height: 844, deviceScaleFactor: 3, mobile: true});
  await page.send("Emulation.setTouchEmulationEnabled", {enabled: true, maxTouchPoints: 5});
  await page.navigate(base + "index.html?replay=test-replay.tvr");
  await started(page);
  const picture = await rectOf(page, "#screen");
  const bar = await rectOf(page, "#watch-bar");
  assert.equal(await page.evaluate("getComputedStyle(document.getElementById('pad')).display"), "none", "no pad for a replay");
  assert.ok(bar.top >= picture.bottom && bar.bottom <= 844 && bar.left >= 0 && bar.right <= 390,
            `the bar under the picture, on the screen (${JSON.stringify(bar)})`);
  assert.ok(picture.width >= 300, "the picture still large");
  for (const id of ["#watch-play", "#watch-close", "#watch-position"]) {
    const r = await rectOf(page, id);
    assert.ok(r.left >= bar.left && r.right <= bar.right && r.width > 0, `${id} inside the bar`);
  }
  if (shots) await page.screenshot(path.join(shots, "phone-watch.png"));
  assert.deepEqual(page.errors, []);
  await page.close();
}

// A long replay needs more memory than the page starts with: it plays.
async function longReplayPlays(browser, base) {
  const page = await browser.newPage();
  await page.navigate(base + "index.html?replay=long-replay.tvr");
  await page.waitFor("window.tavoni.frames > 10 || document.getElementById('message').textContent !== ''", "the long replay");
  assert.equal(await page.evaluate("document.getElementById('message').textContent"), "", "nothing went wrong");
  assert.equal(await page.evaluate("document.getElementById('replay-mark').hidden"), false, "the long replay plays");
  assert.deepEqual(page.errors, []);
  await page.close();
}

// Replays the page refuses, without fetching them whole and without
// showing their address.
async function refusedReplays(browser, base, port) {
  const other = `http://localhost:${port}/test-replay.tvr`;
  const cases = [
    {query: encodeURIComponent(other), text: "Only replays from this site can be played here.", fetched: `localhost:${port} /test-replay.tvr`},
    {query: "data:application/octet-stream,TVRP", text: "Only replays from this site can be played here."},
    {query: "huge.tvr", text: "This replay is larger than any the game plays."},
    {query: "no-such-replay.tvr", text: "The replay could not be loaded."},
  ];
  for (const c of cases) {
    const page = await browser.newPage();
    await page.navigate(base + "index.html?replay=" + c.query);
    await page.waitFor("document.getElementById('message').textContent !== ''", `the refusal of ${c.query}`);
    assert.equal(await page.evaluate("document.getElementById('message').textContent"), c.text, c.query);
    assert.equal(await page.evaluate("window.tavoni.running"), false, `${c.query} does not play`);
    if (c.fetched) assert.ok(!requests.includes(c.fetched), `${c.query} never fetched`);
    assert.deepEqual(page.errors, []);
    await page.close();
  }
}

// A replay file picked on the page plays there, in place of the game.
async function pickedReplay(browser, base) {
  const page = await browser.newPage();
  await page.navigate(base + "index.html");
  await started(page);
  assert.equal(await page.evaluate("document.getElementById('replay-mark').hidden"), true, "no mark on a game");
  await page.send("DOM.enable");
  const {root} = await page.send("DOM.getDocument");
  const {nodeId} = await page.send("DOM.querySelector", {nodeId: root.nodeId, selector: "#pick-replay"});
  await page.send("DOM.setFileInputFiles", {nodeId, files: [path.resolve(replayFile)]});
  await page.waitFor("document.getElementById('replay-mark').hidden === false", "the picked replay playing");
  await page.waitFor("window.tavoni.replayDone", "the end of the picked replay", 90000);
  assert.equal(await page.evaluate("window.tavoni.replayStatus"), 0, "the picked replay plays to its end");
  const expected = JSON.parse(fs.readFileSync(replayStateFile, "utf8"));
  assert.deepEqual(await page.evaluate(state), expected, "the picked replay ends in its reference state");
  assert.deepEqual(page.errors, []);
  await page.close();
}

// Without an AudioWorklet (a page outside a secure context), a
// ScriptProcessorNode plays the sound.
// A browser that cannot hand the canvas to a worker: the page draws the
// pictures itself, the same pixels.
async function pictureOnPage(browser, base) {
  const page = await browser.newPage();
  await page.send("Page.addScriptToEvaluateOnNewDocument", {source: "delete window.OffscreenCanvasRenderingContext2D;"});
  await page.navigate(base + "index.html");
  await started(page);
  await page.waitFor("window.tavoni.draws > 0", "the title drawn");
  assert.equal(await page.evaluate("window.tavoni.pictureOutput"), "page");
  assert.equal(await pixelsAgainst(page, pngPixels(titlePng)), 0, "the canvas is the native title frame");
  await page.close();
}

async function scriptProcessorSound(browser, base) {
  const page = await browser.newPage();
  await page.send("Page.addScriptToEvaluateOnNewDocument",
                  {source: "Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', {get: () => undefined});"});
  await page.navigate(base + "index.html?replay=test-replay.tvr");
  await started(page);
  await click(page, 120, 200);
  await page.waitFor("window.tavoni.audioState === 'running'", "the sound started by the gesture");
  await page.waitFor(`(${state} || {}).LinkCount > 0`, "the first link", 60000);
  await page.waitFor("window.tavoni.audioPeak > 0.05", "the sound of the link through the script processor", 5000);
  assert.equal(await page.evaluate("window.tavoni.audioOutput"), "script");
  assert.deepEqual(page.errors, []);
  await page.close();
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
  await page.waitFor("window.tavoni.draws > 0", "a picture drawn");
  const [colours, greys, levels] = await page.evaluate(
    "window.tavoni.pixels().then((d) => {" +
    " let colours = 0, greys = new Set(), levels = new Set(); for (let i = 0; i < d.length; i += 4) {" +
    " if (d[i] !== d[i + 1] || d[i] !== d[i + 2]) ++colours; else greys.add(d[i]); levels.add(d[i]); }" +
    " return [colours, greys.size, levels.size]; })");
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
  await page.close();
}

async function phone(browser, base) {
  const page = await browser.newPage();
  await page.send("Emulation.setDeviceMetricsOverride", {width: 390, height: 844, deviceScaleFactor: 3, mobile: true});
  await page.send("Emulation.setTouchEmulationEnabled", {enabled: true, maxTouchPoints: 5});
  await page.navigate(base + "index.html");
  await started(page);
  assert.equal(await page.evaluate("getComputedStyle(document.getElementById('pad')).display"), "block",
               "the on-screen buttons show on a touch screen");
  // A touch grants sound at its end: the first tap starts it.
  assert.equal(await page.evaluate("window.tavoni.audioState"), "suspended", "no sound before a gesture");
  await touch(page, "#screen");
  await page.waitFor("window.tavoni.audioState === 'running'", "the first tap starting the sound");
  await page.waitFor(`${state}.GameState === 1`, "a run started by the tap");
  const before = await page.evaluate(`${state}.PlayerDir`);
  await touch(page, "#right");
  await page.waitFor(`${state}.PlayerDir === ${(before + 1) % 4}`, "the on-screen Right turning the bird");
  await frames(page, 2);
  await touch(page, "#left");
  await page.waitFor(`${state}.PlayerDir === ${before}`, "the on-screen Left turning it back");
  await touch(page, "#menu");
  await page.waitFor(`${state}.GameState === 12`, "the menu button opening the menu");
  if (shots) await page.screenshot(path.join(shots, "phone-menu.png"));
  await frames(page, 2);
  await touch(page, "#menu");
  await page.waitFor(`${state}.GameState === 1`, "the menu button closing it");
  assert.deepEqual(page.errors, []);
  await page.close();
}

// The settings record as IndexedDB keeps it for the page (emscripten's
// IDBFS: database "/tavoni", store FILE_DATA, keyed by the path); put
// writes one there as another tab would.
function storedRecord(page, bytes = null) {
  const put = bytes ? `store.put({timestamp: new Date(), mode: 33188, contents: new Uint8Array(${JSON.stringify([...bytes])})}, key);` : "";
  return page.evaluate(
    "new Promise((resolve, reject) => { const open = indexedDB.open('/tavoni'); open.onerror = reject;" +
    " open.onsuccess = () => { const t = open.result.transaction('FILE_DATA', 'readwrite'); const store = t.objectStore('FILE_DATA');" +
    ` const key = '/tavoni/tavoni.sav'; ${put} const get = store.get(key);` +
    " t.oncomplete = () => { open.result.close(); resolve(get.result ? [...get.result.contents] : null); }; }; })");
}

const highScoreOf = (bytes) => bytes[2] | (bytes[3] << 8);

async function twoTabs(browser, base) {
  const first = await browser.newPage();
  await first.navigate(base + "index.html");
  await started(first);
  assert.equal(await noticeText(first), "", "the first tab plays");
  // A first visit: the controls card goes with a key, and the settings are
  // written at once.
  await press(first, "KeyQ");
  await first.waitFor("!window.tavoni.cardShown && window.tavoni.saves > 0", "the card put away, the first write");
  // Another writer keeps a higher score meanwhile; the first tab's next
  // write keeps it.
  const higher = fs.readFileSync(highScoreFile);
  await storedRecord(first, higher);
  const ownScore = await first.evaluate(`${state}.highScore`);
  assert.ok(highScoreOf(higher) > ownScore, "the stored record holds the higher score");
  const saves = await first.evaluate("window.tavoni.saves");
  await press(first, "Escape");
  await first.waitFor(`${state}.GameState === 12`, "the menu");
  await click(first, 150, 4 * 13 + 8);
  await first.waitFor(`window.tavoni.saves > ${saves}`, "the changed delay written");
  const written = await storedRecord(first);
  assert.equal(highScoreOf(written), highScoreOf(higher), "the larger high score kept in the browser");
  assert.equal(written[0], await first.evaluate("window.tavoni.frameDelay()"), "with the new delay");
  assert.equal(await first.evaluate(`${state}.highScore`), highScoreOf(higher), "and in the game");
  // With a high score kept, the browser is asked to keep the storage.
  await first.waitFor("localStorage.getItem('tavoni-persist-asked') === '1'", "the storage asked to persist");

  // A second tab does not play; it can take over, and then the first
  // stops.
  const second = await browser.newPage();
  await second.navigate(base + "index.html");
  await second.waitFor("document.getElementById('notice').hidden === false", "the second tab's notice");
  assert.equal(await noticeText(second), "tavoni is open in another tab");
  assert.equal(await second.evaluate("window.tavoni.running"), false, "the second tab does not play");
  if (shots) await second.screenshot(path.join(shots, "other-tab.png"));
  await noticeButton(second, "Play here");
  await started(second);
  assert.equal(await second.evaluate(`${state}.highScore`), highScoreOf(higher), "the taking tab has the high score");
  await first.waitFor("document.getElementById('notice').hidden === false", "the first tab's notice");
  assert.equal(await noticeText(first), "tavoni is open in another tab");
  const stoppedAt = await first.evaluate("window.tavoni.frames");
  await frames(second, 5);
  assert.equal(await first.evaluate("window.tavoni.frames"), stoppedAt, "the first tab stopped");
  assert.deepEqual(first.errors, []);
  assert.deepEqual(second.errors, []);
  await first.close();
  await second.close();
}

// After one visit the service worker has the page's files: with the site
// gone, the page starts from them.
async function offline(browser) {
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  const page = await browser.newPage();
  await page.navigate(base + "index.html");
  await started(page);
  await page.waitFor("navigator.serviceWorker.ready.then(() => true)", "the service worker ready");
  server.close();
  server.closeAllConnections();
  await page.send("Page.reload");
  await page.waitFor("window.tavoni && window.tavoni.frames > 0 && navigator.serviceWorker.controller !== null",
                     "the page started offline");
  assert.equal(await page.evaluate("window.tavoni.firstFrameHash"), titleHash, "the title frame, offline");
  await page.waitFor("window.tavoni.draws > 0", "the title drawn, offline");
  assert.equal(await pixelsAgainst(page, pngPixels(titlePng)), 0, "the title on the canvas, offline");
  assert.deepEqual(page.errors, []);
  await page.close();
}

// What the page says when it cannot start.
async function failures(browser, base) {
  const cases = [
    {what: "the wasm not downloaded", block: "*tavoni-web.wasm", text: "tavoni could not be downloaded. Check the connection, then reload the page."},
    {what: "the loader not downloaded", block: "*tavoni-web.js", text: "tavoni could not be downloaded. Check the connection, then reload the page."},
    {what: "no WebAssembly", script: "delete window.WebAssembly;", text: "This browser cannot run tavoni: it has no WebAssembly."},
  ];
  for (const c of cases) {
    const page = await browser.newPage();
    if (c.block) {
      await page.send("Network.enable");
      await page.send("Network.setBlockedURLs", {urls: [c.block]});
    }
    if (c.script) await page.send("Page.addScriptToEvaluateOnNewDocument", {source: c.script});
    await page.navigate(base + "index.html?fresh=" + encodeURIComponent(c.what));
    await page.waitFor("document.getElementById('notice').hidden === false", c.what);
    assert.equal(await noticeText(page), c.text, c.what);
    assert.equal(await page.evaluate("document.getElementById('loading').hidden"), true, `${c.what}: no loading bar`);
    await page.close();
  }
  // JavaScript off: the <noscript> text is all there is.
  const page = await browser.newPage();
  await page.send("Emulation.setScriptExecutionDisabled", {value: true});
  await page.navigate(base + "index.html");
  await page.waitFor("document.readyState === 'complete'", "the page without scripts");
  assert.match(await page.evaluate("document.body.innerText"), /needs JavaScript/);
  await page.close();
}

const server = await serve();
const port = server.address().port;
const base = `http://127.0.0.1:${port}/`;
const browser = await Browser.launch();
let failed = false;
try {
  const tabsServer = await serve();
  const tabsBase = `http://127.0.0.1:${tabsServer.address().port}/`;
  const runs = [
    ["desktop", () => desktop(browser, base)],
    ["sizes", () => sizes(browser, base)],
    ["phone", () => phone(browser, base)],
    ["replay", () => replay(browser, base)],
    ["watch view", () => watchView(browser, base)],
    ["watch view on a phone", () => phoneWatch(browser, base)],
    ["refused replays", () => refusedReplays(browser, base, port)],
    ["picture on the page", () => pictureOnPage(browser, base)],
    ["script processor", () => scriptProcessorSound(browser, base)],
    ["picked replay", () => pickedReplay(browser, base)],
    ["long replay", () => longReplayPlays(browser, base)],
    ["grey without sound", () => greyWithoutSound(browser, base)],
    ["two tabs", () => twoTabs(browser, tabsBase)],
    ["offline", () => offline(browser)],
    ["failures", () => failures(browser, base)],
  ];
  const only = process.env.TAVONI_BROWSER_TESTS ? process.env.TAVONI_BROWSER_TESTS.split(",") : null;
  for (const [name, run] of runs) {
    if (only && !only.includes(name)) continue;
    await run();
    console.log(`ok: ${name}`);
  }
  tabsServer.close();
} catch (error) {
  failed = true;
  console.error(error.stack || String(error));
} finally {
  await browser.close();
  server.close();
  server.closeAllConnections();
}
process.exit(failed ? 1 : 0);
