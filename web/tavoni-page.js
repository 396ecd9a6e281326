// The page around the game: it loads the game, keeps its settings in the
// browser, lays the picture out, passes keys, the pointer, the on-screen
// buttons and gamepads on, plays the sound and runs the frames on the
// game's own clock, drawing only when the picture changed. The game's own
// rules are all in the wasm.
import {readBody} from "./page-body.js";
import {layout} from "./page-layout.js";
import {createPicture} from "./page-picture.js";
import {startScores} from "./page-ranked.js";
import {createSound} from "./page-sound.js";
import {createWatch, ReplayPath} from "./page-watch.js";

const params = new URLSearchParams(location.search);
const display = params.get("display") || "";
const replayUrl = params.get("replay") || "";
const canvas = document.getElementById("screen");
const message = document.getElementById("message");
const SettingsFolder = "/tavoni";
const LockName = "tavoni";
const TakeOverKey = "tavoni-take-over";
const PersistAskedKey = "tavoni-persist-asked";
// Frames that still run while the page is hidden, so that the pause taken
// there is on the screen when the player comes back.
const HiddenFrames = 4;
// A picture that stood still for this many frames (the title, the menu)
// lets the page wake for several frames at a time, up to IdleBatch; any
// input wakes it for the next frame.
const IdleAfter = 8;
const IdleBatch = 4;

// What the page shows of itself, for people and for the browser test.
const page = {
  frames: 0,          // game frames run
  presents: 0,        // pictures that differed from the one before
  draws: 0,           // pictures drawn on the canvas
  pictureOutput: "",  // "worker" (an OffscreenCanvas) or "page"
  firstFrameAt: 0,
  firstFrameHash: "",
  audioPeak: 0,
  audioState: "none",
  audioOutput: "none",  // "worklet" or "script" once the sound plays
  audioResting: false,  // suspended after a stretch of silence
  cardShown: false,
  volume: 100,
  audioQueued: 0,     // samples waiting in the sound's ring buffer
  audioUnderruns: 0,  // times it ran dry while playing
  saves: 0,
  replayDone: false,
  replayStatus: -1,
  watching: false,      // the watch view is open (page-watch.js)
  watchedFrom: null,    // the player's game's state as the view opened over it
  watchedBackTo: null,  // and as it went on when the view closed
  running: false,
  state: () => null,
  frameDelay: () => 0,
  soundOn: () => 0,
};
window.tavoni = page;

const sound = createSound(page);
let game = null;
let scores = null;
const watch = createWatch(page, {
  game: () => game, start, halt, holdsLock: () => holdsLock, rest: () => sound.rest(), readBody, notice, hideNotice,
  say: (text) => { message.textContent = text; }, layout,
});

// ---- Notices -----------------------------------------------------------------
// A screen over the page with a text and buttons ([label, action] pairs).
function notice(text, buttons = []) {
  const box = document.getElementById("notice");
  document.getElementById("notice-text").textContent = text;
  const row = document.getElementById("notice-buttons");
  row.replaceChildren(...buttons.map(([label, action]) => {
    const button = document.createElement("button");
    button.textContent = label;
    button.addEventListener("click", action);
    return button;
  }));
  box.hidden = false;
}

function hideNotice() {
  document.getElementById("notice").hidden = true;
}

function fail(text) {
  document.getElementById("loading").hidden = true;
  notice(text, [["Reload", () => location.reload()]]);
}

// ---- The browser's storage ---------------------------------------------------
// IndexedDB syncs, one at a time.
let syncs = Promise.resolve();
function syncfs(populate) {
  syncs = syncs.then(() => new Promise((resolve) => game.FS.syncfs(populate, (error) => resolve(!error))));
  return syncs;
}

// Keeps the written settings in the browser; once a high score exists the
// browser is asked, once, to keep the page's storage.
function kept(ok) {
  if (!ok) return;
  page.saves += 1;
  if (localStorage.getItem(PersistAskedKey) || !navigator.storage || !navigator.storage.persist) return;
  const state = page.state();
  if (!state || !(state.highScore > 0)) return;
  localStorage.setItem(PersistAskedKey, "1");
  navigator.storage.persist().catch(() => {});
}

// The game asks for its settings to be written: another tab may have
// written since, so the stored file is read back first and the game keeps
// the larger high score as it writes.
function persist() {
  syncfs(true).then(() => {
    if (game._tavoni_write_settings()) return syncfs(false).then(kept);
    return null;
  });
}

// ---- The picture -------------------------------------------------------------
const picture = createPicture(canvas, page);
// The pixels on the canvas now (RGBA, 240 x 320), for the tests.
page.pixels = () => picture.pixels().then((data) => Array.from(data));

// A changed picture.
function show(bytes) {
  page.presents += 1;
  picture.show(bytes);
}

// ---- Input -------------------------------------------------------------------
let pointer = null;  // the pointer id that is the stylus now

function canvasPoint(event) {
  const rect = canvas.getBoundingClientRect();
  return [event.clientX - rect.left, event.clientY - rect.top, rect.width, rect.height];
}

function touched(event) {
  if (event.pointerType !== "touch" || document.body.classList.contains("touched")) return;
  document.body.classList.add("touched");
  layout();
}

const padsConnected = new Set();
const padsSeen = new Set();

// The standard mapping: A B X Y, Start, the D-pad, the left stick.
function pollGamepads() {
  if (!navigator.getGamepads) return;
  const now = new Set();
  for (const gamepad of navigator.getGamepads()) {
    if (!gamepad || gamepad.index > 3) continue;
    now.add(gamepad.index);
    const pressed = (i) => (gamepad.buttons[i] && gamepad.buttons[i].pressed ? 1 : 0);
    const bits = pressed(0) | (pressed(1) << 1) | (pressed(2) << 2) | (pressed(3) << 3) | (pressed(9) << 4) |
                 (pressed(12) << 5) | (pressed(13) << 6) | (pressed(14) << 7) | (pressed(15) << 8);
    game._tavoni_gamepad(gamepad.index, bits, gamepad.axes[0] || 0, gamepad.axes[1] || 0);
  }
  for (const index of padsSeen) {
    if (!now.has(index)) game._tavoni_gamepad_gone(index);
  }
  padsSeen.clear();
  now.forEach((index) => padsSeen.add(index));
}

function letGo() {
  pointer = null;
  document.querySelectorAll("#pad button.held").forEach((button) => button.classList.remove("held"));
  game._tavoni_release_all();
}

function wireInput() {
  sound.wireGestures(window);
  for (const kind of ["pointerdown", "pointerup", "keydown", "keyup"]) {
    window.addEventListener(kind, wake, {capture: true, passive: true});
  }
  canvas.addEventListener("pointerdown", (event) => {
    event.preventDefault();
    touched(event);
    if (pointer !== null || (event.pointerType === "mouse" && event.button !== 0)) return;
    if (game._tavoni_pointer_down(...canvasPoint(event))) {
      pointer = event.pointerId;
      canvas.setPointerCapture(event.pointerId);
    }
  });
  canvas.addEventListener("pointermove", (event) => {
    if (event.pointerId === pointer) game._tavoni_pointer_move(...canvasPoint(event));
  });
  const up = (event) => {
    if (event.pointerId !== pointer) return;
    pointer = null;
    game._tavoni_pointer_up(...canvasPoint(event));
  };
  canvas.addEventListener("pointerup", up);
  canvas.addEventListener("pointercancel", up);
  canvas.addEventListener("lostpointercapture", up);

  // Play never scrolls or zooms: no touch on the picture or the buttons
  // does anything but play.
  for (const element of [canvas, document.getElementById("pad")]) {
    for (const kind of ["touchstart", "touchmove", "touchend", "gesturestart", "dblclick", "contextmenu"]) {
      element.addEventListener(kind, (event) => { if (event.cancelable) event.preventDefault(); }, {passive: false});
    }
  }

  const buttons = [document.getElementById("left"), document.getElementById("right"),
                   document.getElementById("button-a")];
  buttons.forEach((button, index) => {
    const release = () => {
      button.classList.remove("held");
      game._tavoni_screen_button(index, 0);
    };
    button.addEventListener("pointerdown", (event) => {
      event.preventDefault();
      touched(event);
      button.setPointerCapture(event.pointerId);
      button.classList.add("held");
      game._tavoni_screen_button(index, 1);
    });
    button.addEventListener("pointerup", release);
    button.addEventListener("pointercancel", release);
    button.addEventListener("lostpointercapture", release);
  });

  // The menu button taps the menu icon: it opens the menu (the pause) and
  // closes it again.
  document.getElementById("menu").addEventListener("pointerdown", (event) => {
    event.preventDefault();
    touched(event);
    game._tavoni_menu_icon();
  });
  const fullscreen = document.getElementById("fullscreen");
  fullscreen.hidden = !(document.fullscreenEnabled && document.documentElement.requestFullscreen);
  fullscreen.addEventListener("click", () => {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
  });

  // Keys the game uses do nothing else on the page (arrows would scroll,
  // F1 would open the browser's help); with Ctrl, Alt or Meta they are
  // left to the browser (its zoom, its shortcuts).
  const gameKeys = /^(Arrow|Key[ZXCVPM]$|Escape$|Space$|Enter$|NumpadEnter$|F1$|Pause$|Minus$|Equal$|NumpadAdd$|NumpadSubtract$)/;
  const plain = (event) => !event.ctrlKey && !event.altKey && !event.metaKey;
  // Letters follow the keyboard's layout, as their Windows codes do (Z is
  // where the layout has it); other keys, and letters of layouts without
  // Latin ones, go by their place. A key goes up under the name it went
  // down with.
  const names = new Map();
  const nameOf = (event) => (/^[a-z]$/i.test(event.key) ? "Key" + event.key.toUpperCase() : event.code);
  const key = (down) => (event) => {
    const name = down ? names.get(event.code) || nameOf(event) : names.get(event.code) || event.code;
    if ((gameKeys.test(name) || gameKeys.test(event.code)) && plain(event)) event.preventDefault();
    if (event.repeat) return;
    if (down) names.set(event.code, name);
    else names.delete(event.code);
    game.ccall("tavoni_key", null, ["string", "number"], [name, down ? 1 : 0]);
  };
  window.addEventListener("keydown", key(true));
  window.addEventListener("keyup", key(false));

  window.addEventListener("gamepadconnected", (event) => {
    padsConnected.add(event.gamepad.index);
    schedule();
  });
  window.addEventListener("gamepaddisconnected", (event) => {
    padsConnected.delete(event.gamepad.index);
    pollGamepads();
  });

  // Losing the focus, or being hidden, lets go of everything held and
  // pauses a run, as the window does.
  const focusLost = () => {
    names.clear();
    letGo();
    game._tavoni_focus_lost();
  };
  window.addEventListener("blur", focusLost);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") {
      focusLost();
      hiddenFramesLeft = HiddenFrames;
      game._tavoni_save();
      sound.hidden();
    } else {
      sound.shown();
      schedule();
    }
  });
  window.addEventListener("pagehide", () => game._tavoni_save());
  window.addEventListener("resize", layout);

  // A replay file dropped on the page, or picked, plays here.
  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (file) watch.watchFile(file);
  });
  document.getElementById("pick-replay").addEventListener("change", (event) => {
    if (event.target.files[0]) watch.watchFile(event.target.files[0]);
  });
}

// ---- The controls card and the volume note, as the game's keys ask ----------
let noteTimer = 0;

function showCard(shown) {
  page.cardShown = !!shown;
  document.getElementById("card").classList.toggle("shown", page.cardShown);
}

function showVolume(volume) {
  const note = document.getElementById("note");
  page.volume = volume;
  note.textContent = "Volume " + volume;
  note.classList.add("shown");
  clearTimeout(noteTimer);
  noteTimer = setTimeout(() => note.classList.remove("shown"), 1000);
}

// ---- The frames ----------------------------------------------------------------
let timer = 0;
let last = null;
let hiddenFramesLeft = 0;
let holdsLock = true;
let stillFrames = 0;     // frames since the picture last changed
let presentsSeen = 0;

// The next call comes when the next game frame is due, or a few frames
// later while the picture stands still. A hidden page runs only the few
// frames its pause needs, and a page that lost the game to another tab
// runs none.
function schedule() {
  if (timer || !page.running || !holdsLock) return;
  if (document.visibilityState === "hidden" && hiddenFramesLeft <= 0) {
    last = null;
    return;
  }
  const idle = stillFrames >= IdleAfter && !padsConnected.size ? (IdleBatch - 1) * 2 * game._tavoni_frame_delay() : 0;
  timer = setTimeout(tick, Math.max(0, game._tavoni_next_frame_ms()) + idle);
}

// Input arrived: the next frame runs when it is due.
function wake() {
  if (stillFrames < IdleAfter) return;
  stillFrames = 0;
  if (!timer) return;
  clearTimeout(timer);
  timer = 0;
  schedule();
}

function tick() {
  timer = 0;
  if (!page.running || !holdsLock) return;
  const now = performance.now();
  const elapsed = last === null ? 0 : now - last;
  last = now;
  if (padsConnected.size || padsSeen.size) pollGamepads();
  const ran = game._tavoni_tick(elapsed);
  if (ran < 0) {
    watch.ended();
    return;
  }
  page.frames += ran;
  scores.afterTick();
  stillFrames = page.presents === presentsSeen ? stillFrames + ran : 0;
  presentsSeen = page.presents;
  if (document.visibilityState === "hidden") hiddenFramesLeft -= ran;
  if (!page.firstFrameHash && page.frames > 0) page.firstFrameHash = page.state().frameHash;
  schedule();
}

function start(replayPath) {
  const status = game.ccall("tavoni_start", "number", ["string", "string", "string"],
                            [display, SettingsFolder + "/tavoni.sav", replayPath]);
  if (status !== 0) {
    message.textContent = replayPath ? "This replay cannot be played here." : "The game could not start.";
    page.replayStatus = status;
    return;
  }
  hideNotice();
  message.textContent = "";
  document.getElementById("replay-mark").hidden = !replayPath;
  page.running = true;
  scores.sessionStarted(!replayPath);
  page.replayDone = false;
  page.replayStatus = -1;
  last = null;
  page.state = () => {
    const text = game.UTF8ToString(game._tavoni_state());
    return text ? JSON.parse(text) : null;
  };
  page.frameDelay = () => game._tavoni_frame_delay();
  page.soundOn = () => game._tavoni_sound_on();
  schedule();
}

// Stops the frames and lets go of what is held.
function halt() {
  if (timer) clearTimeout(timer);
  timer = 0;
  letGo();
  page.running = false;
}

// ---- One game per browser ----------------------------------------------------
// The playing tab holds a lock; another tab says so and can take over (the
// tab that loses the game stops and says so in turn).
function lock(steal) {
  if (!navigator.locks) return Promise.resolve(true);
  return new Promise((resolve) => {
    navigator.locks.request(LockName, steal ? {steal: true} : {ifAvailable: true}, (held) => {
      resolve(held !== null);
      // Held for as long as the page lives.
      return held === null ? undefined : new Promise(() => {});
    }).catch(lostLock);
  });
}

function lostLock() {
  holdsLock = false;
  letGo();
  otherTab(true);
}

function otherTab(hadGame) {
  notice("tavoni is open in another tab", [["Play here", () => {
    if (hadGame) {
      // The other tab may have changed the settings: the game starts
      // again from what it stored.
      sessionStorage.setItem(TakeOverKey, "1");
      location.reload();
      return;
    }
    lock(true).then(() => { hideNotice(); holdsLock = true; beginLive(); });
  }]]);
}

// ---- Loading -------------------------------------------------------------------
// The wasm's bytes, with the loading bar showing how many have arrived.
async function downloadWasm() {
  const response = await fetch("tavoni-web.wasm", {credentials: "same-origin"});
  if (!response.ok) throw new Error(response.statusText);
  const meta = document.querySelector('meta[name="tavoni-wasm-bytes"]');
  const plain = !response.headers.get("Content-Encoding");
  const total = Number(meta && meta.content) || (plain && Number(response.headers.get("Content-Length"))) || 0;
  const bar = document.getElementById("loaded");
  if (!total) return response.arrayBuffer();
  return readBody(response, (size) => { bar.style.width = Math.min(100, (100 * size) / total) + "%"; });
}

function beginLive() {
  syncfs(true).then(() => scores.beforeStart()).then(() => start(""));
}

function begin() {
  if (!replayUrl) {
    const steal = sessionStorage.getItem(TakeOverKey) === "1";
    sessionStorage.removeItem(TakeOverKey);
    lock(steal).then((held) => {
      holdsLock = held;
      if (held) beginLive();
      else otherTab(false);
    });
    return;
  }
  // The settings are read from the browser before the first frame (a
  // replay plays with its own, but the page keeps the mount).
  syncfs(true).then(() => watch.tavoniWatch(replayUrl));
}

async function load() {
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    fail("This browser cannot run tavoni: it has no WebAssembly.");
    return;
  }
  if (window.tavoniScriptFailed || typeof TavoniModule !== "function") {
    fail("tavoni could not be downloaded. Check the connection, then reload the page.");
    return;
  }
  let wasm = null;
  try {
    wasm = await downloadWasm();
  } catch (error) {
    fail("tavoni could not be downloaded. Check the connection, then reload the page.");
    return;
  }
  let module = null;
  try {
    module = await TavoniModule({
      wasmBinary: wasm,
      tavoniShow: show,
      tavoniAudioOpen: sound.open,
      tavoniAudioClose: () => {},
      tavoniAudioWrite: sound.write,
      tavoniPersist: persist,
      tavoniCard: showCard,
      tavoniVolume: showVolume,
      tavoniWatchClose: () => watch.closeAsked(),
      tavoniWatchChanged: () => watch.changedAsked(),
    });
  } catch (error) {
    fail("tavoni could not start in this browser.");
    return;
  }
  document.getElementById("loading").hidden = true;
  game = module;
  // A session starts again on the title (a ranked one with its new ticket):
  // the game that runs writes its settings first, through the storage's
  // queue as every write does.
  scores = startScores({game, restart: () => {
    halt();
    syncfs(true).then(() => (game._tavoni_stop() ? syncfs(false).then(kept) : null)).then(() => start(""));
  }});
  wireInput();
  const FS = module.FS;
  FS.mkdir(SettingsFolder);
  FS.mount(FS.filesystems.IDBFS, {}, SettingsFolder);
  begin();
  if ("serviceWorker" in navigator) navigator.serviceWorker.register("service-worker.js").catch(() => {});
}

layout();
load();
