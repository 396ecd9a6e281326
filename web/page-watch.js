// The watch view: a replay played with a bar under the picture (pause and
// play, 1x 2x 4x 8x, the position and the frame number) and the "REPLAY"
// mark over it; the keys are the window's (Space pauses, Left and Right
// seek 10 s, 1 to 4 choose the speed, Escape closes), worked in the wasm.
// window.tavoniWatch(source) opens it, source being the address of a replay
// on this site (/api/runs/ID/replay) or the replay's bytes (a Uint8Array);
// ?replay=ADDRESS and a replay file dropped or picked open it too. The
// player's own game is kept in a save state meanwhile and goes on where it
// was when the view closes; watching writes no settings and no high score.

export const ReplayPath = "/tmp/replay.tvr";
// Frames wound on at a time while seeking, between which the page handles
// its events (a slice takes a few tens of ms).
export const SeekSlice = 1500;
const TooLarge = "This replay is larger than any the game plays.";

class Refused extends Error {}

// hooks: game() the module; start(path) starts a game ("" the player's);
// halt() stops the frames and lets go of what is held; holdsLock(); rest()
// lets the sound rest; readBody(response, told); notice(text, buttons),
// hideNotice(); say(text) shows a message under the picture; layout().
export function createWatch(page, hooks) {
  const bar = document.getElementById("watch-bar");
  const playButton = document.getElementById("watch-play");
  const position = document.getElementById("watch-position");
  const frameText = document.getElementById("watch-frame");
  const speeds = [...bar.querySelectorAll("button[data-times]")];
  let open = false;
  let fromGame = false;  // the player's game is kept, to go back to
  let windTimer = 0;
  let seekAsked = 0;     // a frame the slider asked for, sought at the next animation frame
  let dragging = false;
  let shown = "";

  const game = () => hooks.game();

  // ---- The bar ---------------------------------------------------------------
  function refresh() {
    if (!open) return;
    const g = game();
    const length = g._tavoni_watch_length();
    const frame = g._tavoni_watch_frame();
    const paused = g._tavoni_watch_paused() === 1;
    const times = g._tavoni_watch_times();
    const now = [length, frame, paused, times].join();
    if (now === shown) return;
    shown = now;
    playButton.textContent = paused ? "\u25B6" : "\u275A\u275A";
    playButton.setAttribute("aria-label", paused ? "Play" : "Pause");
    for (const button of speeds) button.setAttribute("aria-pressed", String(Number(button.dataset.times) === times));
    position.max = String(Math.max(1, length));
    if (!dragging) position.value = String(Math.max(1, frame));
    frameText.textContent = `${frame} / ${length}`;
  }

  function follow() {
    if (!open) return;
    if (seekAsked) {
      const frame = seekAsked;
      seekAsked = 0;
      seekTo(frame);
    }
    refresh();
    requestAnimationFrame(follow);
  }

  function showBar(shownNow) {
    const opening = shownNow && !open;
    open = shownNow;
    page.watching = shownNow;
    bar.hidden = !shownNow;
    document.body.classList.toggle("watching", shownNow);
    hooks.layout();
    shown = "";
    if (opening) requestAnimationFrame(follow);
  }

  // ---- Seeking -----------------------------------------------------------------
  // Winds on in slices until the frame asked for is there.
  function windOn() {
    clearTimeout(windTimer);
    windTimer = 0;
    if (!page.running) return;
    const left = game()._tavoni_watch_advance(SeekSlice);
    if (left < 0) {
      ended();
      return;
    }
    if (left > 0) windTimer = setTimeout(windOn, 0);
    refresh();
  }

  function seekTo(frame) {
    if (!page.running) return;
    game()._tavoni_watch_seek(frame);
    windOn();
  }

  // A watch key changed the controls in the wasm (a seek among them).
  function changed() {
    if (!open || !page.running) return;
    if (game()._tavoni_watch_seeking()) windOn();
    refresh();
  }

  // ---- Opening and closing ---------------------------------------------------
  function play(bytes) {
    const g = game();
    clearTimeout(windTimer);
    windTimer = 0;
    if (page.running) {
      hooks.halt();
      if (!open) {
        // The player's game: kept where it is, written nowhere.
        page.watchedFrom = page.state();
        fromGame = g._tavoni_watch_leave_game() === 1;
      } else {
        g._tavoni_stop();  // a replay: it writes nothing
      }
    }
    hooks.hideNotice();
    g.FS.writeFile(ReplayPath, bytes);
    showBar(true);
    hooks.start(ReplayPath);
  }

  function close() {
    if (!open) return;
    clearTimeout(windTimer);
    windTimer = 0;
    seekAsked = 0;
    if (page.running) {
      hooks.halt();
      game()._tavoni_stop();
    }
    showBar(false);
    hooks.hideNotice();
    if (!fromGame) {
      // No game of the player's was left for this: the page starts one.
      location.href = location.pathname;
      return;
    }
    fromGame = false;
    hooks.start("");
    game()._tavoni_watch_back_to_game();
    page.watchedBackTo = page.state();
  }

  // The replay has played to its end (or could not go on).
  function ended() {
    clearTimeout(windTimer);
    windTimer = 0;
    page.running = false;
    hooks.rest();
    page.replayDone = true;
    page.replayStatus = game()._tavoni_status();
    document.getElementById("replay-mark").hidden = true;
    const text = page.replayStatus === 0 ? "Replay over" : "The replay could not be played to its end.";
    const again = ["Watch again", () => { hooks.hideNotice(); hooks.start(ReplayPath); shown = ""; }];
    hooks.notice(text, fromGame ? [["Back to the game", close], again] : [
      ["Play", () => { location.href = location.pathname; }],
      again,
      ["Watch a file", () => document.getElementById("pick-replay").click()],
    ]);
  }

  // ---- Replays' bytes ----------------------------------------------------------
  function bounded(bytes) {
    if (bytes.length > game()._tavoni_replay_largest()) throw new Refused(TooLarge);
    return bytes;
  }

  // Reads a response's body, refusing one larger than the game reads at all
  // before it is downloaded (by its Content-Length) or while it streams.
  async function boundedBytes(response, controller) {
    const largest = game()._tavoni_replay_largest();
    if (Number(response.headers.get("Content-Length")) > largest) {
      controller.abort();
      throw new Refused(TooLarge);
    }
    const bytes = await hooks.readBody(response, (size) => {
      if (size <= largest) return;
      controller.abort();
      throw new Refused(TooLarge);
    });
    return new Uint8Array(bytes);
  }

  // Only replays of this page's own site are fetched (and blob: addresses
  // this page made of a file).
  async function fetchReplay(text) {
    let url = null;
    try {
      url = new URL(text, location.href);
    } catch (error) {
      throw new Refused("The replay's address is not one.");
    }
    if (url.origin !== location.origin || !/^(https?|blob):$/.test(url.protocol)) {
      throw new Refused("Only replays from this site can be played here.");
    }
    const controller = new AbortController();
    const response = await fetch(url.href, {signal: controller.signal, credentials: "same-origin"});
    if (!response.ok) throw new Refused("The replay could not be loaded.");
    return boundedBytes(response, controller);
  }

  // Opens the watch view on a replay: its address or its bytes. Resolves
  // to whether it plays; a refusal is said under the picture.
  async function tavoniWatch(source) {
    // A tab that lost the game to another tab plays nothing.
    if (!game() || !hooks.holdsLock()) return false;
    try {
      const bytes = source instanceof Uint8Array ? bounded(source) : await fetchReplay(String(source));
      play(bytes);
      return page.running;
    } catch (error) {
      hooks.say(error instanceof Refused ? error.message : "The replay could not be loaded.");
      return false;
    }
  }

  function watchFile(file) {
    if (!hooks.holdsLock()) return;
    if (file.size > game()._tavoni_replay_largest()) {
      hooks.say(TooLarge);
      return;
    }
    file.arrayBuffer().then((buffer) => tavoniWatch(new Uint8Array(buffer)))
        .catch(() => hooks.say("The replay file could not be read."));
  }

  // ---- The bar's controls ------------------------------------------------------
  playButton.addEventListener("click", () => {
    game()._tavoni_watch_pause(game()._tavoni_watch_paused() ? 0 : 1);
    refresh();
  });
  for (const button of speeds) {
    button.addEventListener("click", () => {
      game()._tavoni_watch_speed(Number(button.dataset.times));
      refresh();
    });
  }
  position.addEventListener("pointerdown", () => { dragging = true; });
  position.addEventListener("pointerup", () => { dragging = false; });
  position.addEventListener("input", () => { seekAsked = Number(position.value); });
  position.addEventListener("change", () => {
    dragging = false;
    seekAsked = Number(position.value);
  });
  document.getElementById("watch-close").addEventListener("click", close);
  // A click leaves no focus on the bar, so that Space and the arrows stay
  // the watch's keys.
  bar.addEventListener("click", (event) => { if (event.target.blur) event.target.blur(); });

  window.tavoniWatch = tavoniWatch;
  page.watching = false;
  // The page clock's frames while the replay played, and the replay's frame.
  page.watchCounts = () => [game()._tavoni_watch_clock_frames(), game()._tavoni_watch_frame()];
  page.watchStates = () => game()._tavoni_watch_states();
  // The wasm's calls come inside a key's event: the page acts after it.
  return {
    tavoniWatch, watchFile, ended, open: () => open,
    closeAsked: () => setTimeout(close, 0),
    changedAsked: () => setTimeout(changed, 0),
  };
}
