// The page around the game: it loads the game, keeps its settings in the
// browser, lays the picture out, passes keys, the pointer, the on-screen
// buttons and gamepads on, plays the sound and drives the frames from the
// browser's animation frames. The game's own rules are all in the wasm.
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const display = params.get("display") || "";
  const replayUrl = params.get("replay") || "";
  const canvas = document.getElementById("screen");
  const message = document.getElementById("message");
  const context2d = canvas.getContext("2d");
  const picture = context2d.createImageData(240, 320);
  const SettingsFolder = "/tavoni";
  const ReplayPath = "/tmp/replay.tvr";

  // What the page shows of itself, for people and for the browser test.
  const page = {
    frames: 0,
    firstFrameAt: 0,
    firstFrameHash: "",
    audioPeak: 0,
    audioState: "none",
    audioQueued: 0,     // samples waiting in the sound's ring buffer
    audioUnderruns: 0,  // times it ran dry while playing
    saves: 0,
    replayDone: false,
    replayStatus: -1,
    running: false,
    cardShown: false,
    volume: 100,
    state: () => null,
    frameDelay: () => 0,
    soundOn: () => 0,
  };
  window.tavoni = page;

  // ---- Sound -----------------------------------------------------------------
  let audio = null;
  let audioNode = null;

  function openAudio(rate) {
    const AudioContextKind = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextKind || audio) return;
    // The context runs at the game's rate and resamples for the device;
    // a browser that cannot do that plays at its own rate, and the worklet
    // steps through the samples.
    try {
      audio = new AudioContextKind({sampleRate: rate});
    } catch (error) {
      try {
        audio = new AudioContextKind();
      } catch (again) {
        audio = null;
        return;
      }
    }
    if (!audio.audioWorklet) return;
    page.audioState = audio.state;
    audio.onstatechange = () => { page.audioState = audio.state; };
    audio.audioWorklet.addModule("audio-worklet.js").then(() => {
      audioNode = new AudioWorkletNode(audio, "tavoni-output", {
        numberOfInputs: 0,
        outputChannelCount: [1],
        processorOptions: {rate: rate},
      });
      audioNode.port.onmessage = (event) => {
        if (event.data.peak > page.audioPeak) page.audioPeak = event.data.peak;
        page.audioQueued = event.data.queued;
        page.audioUnderruns = event.data.underruns;
      };
      audioNode.connect(audio.destination);
    }).catch(() => { audioNode = null; });
  }

  // Browsers start sound only after a gesture on the page.
  function resumeAudio() {
    if (audio && audio.state === "suspended") audio.resume().catch(() => {});
  }

  // ---- The picture -------------------------------------------------------------
  function isTouchScreen() {
    return navigator.maxTouchPoints > 0 || window.matchMedia("(pointer: coarse)").matches;
  }

  // The largest whole multiple of 240 x 320 device pixels that fits, or
  // the largest size that fits with 3:4 kept when not even 1 does.
  function fit(width, height) {
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.floor(Math.min((width * ratio) / 240, (height * ratio) / 320));
    if (scale >= 1) return [(240 * scale) / ratio, (320 * scale) / ratio];
    const byWidth = width * 320 <= height * 240;
    return byWidth ? [width, (width * 320) / 240] : [(height * 240) / 320, height];
  }

  function place(element, x, y, width, height) {
    Object.assign(element.style, {left: x + "px", top: y + "px", width: width + "px", height: height + "px"});
  }

  // On a touch screen the buttons take a strip below the picture (Left, A,
  // Right) or, held sideways, a column on each side (Left on the left,
  // A and Right on the right), so that both thumbs turn the bird.
  function layout() {
    const width = window.innerWidth;
    const height = window.innerHeight;
    const touch = document.body.classList.toggle("touch", isTouchScreen());
    const stage = document.getElementById("stage");
    const [left, buttonA, right] = ["left", "button-a", "right"].map((id) => document.getElementById(id));
    const gap = 8;
    let area = {x: 0, y: 0, width, height};
    if (touch && height / width > 320 / 240) {
      const strip = Math.max(56, Math.min(120, height * 0.16));
      area = {x: 0, y: 0, width, height: height - strip - 2 * gap};
      const each = Math.min(144, (width - 4 * gap) / 3);
      const first = (width - 3 * each - 2 * gap) / 2;
      const top = height - strip - gap;
      place(left, first, top, each, strip);
      place(buttonA, first + each + gap, top, each, strip);
      place(right, first + 2 * (each + gap), top, each, strip);
    } else if (touch) {
      const side = Math.max(64, Math.min(160, width * 0.18));
      area = {x: side + 2 * gap, y: 0, width: width - 2 * (side + 2 * gap), height};
      place(left, gap, height * 0.3, side, height * 0.6);
      place(buttonA, width - side - gap, gap, side, height * 0.25);
      place(right, width - side - gap, height * 0.3, side, height * 0.6);
    }
    const size = fit(area.width, area.height);
    canvas.style.width = size[0] + "px";
    canvas.style.height = size[1] + "px";
    Object.assign(stage.style, {left: area.x + "px", top: area.y + "px",
                                right: width - area.x - area.width + "px", bottom: height - area.y - area.height + "px"});
  }

  // ---- Input -------------------------------------------------------------------
  let game = null;
  let pointer = null;  // the pointer id that is the stylus now

  function canvasPoint(event) {
    const rect = canvas.getBoundingClientRect();
    return [event.clientX - rect.left, event.clientY - rect.top, rect.width, rect.height];
  }

  function wireInput() {
    canvas.addEventListener("pointerdown", (event) => {
      event.preventDefault();
      resumeAudio();
      if (event.pointerType === "touch") document.body.classList.add("touch");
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
    canvas.addEventListener("contextmenu", (event) => event.preventDefault());

    // No scrolling, zooming or double-tap zoom anywhere on the page.
    for (const kind of ["touchstart", "touchmove", "touchend", "gesturestart", "dblclick"]) {
      document.addEventListener(kind, (event) => { if (event.cancelable) event.preventDefault(); }, {passive: false});
    }
    document.addEventListener("pointerdown", resumeAudio);

    const buttons = [document.getElementById("left"), document.getElementById("right"),
                     document.getElementById("button-a")];
    buttons.forEach((button, index) => {
      const release = () => {
        button.classList.remove("held");
        game._tavoni_screen_button(index, 0);
      };
      button.addEventListener("pointerdown", (event) => {
        event.preventDefault();
        resumeAudio();
        button.setPointerCapture(event.pointerId);
        button.classList.add("held");
        game._tavoni_screen_button(index, 1);
      });
      button.addEventListener("pointerup", release);
      button.addEventListener("pointercancel", release);
      button.addEventListener("lostpointercapture", release);
      button.addEventListener("contextmenu", (event) => event.preventDefault());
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
      if (down) resumeAudio();
      if (event.repeat) return;
      if (down) names.set(event.code, name);
      else names.delete(event.code);
      game.ccall("tavoni_key", null, ["string", "number"], [name, down ? 1 : 0]);
    };
    window.addEventListener("keydown", key(true));
    window.addEventListener("keyup", key(false));

    const letGo = () => {
      pointer = null;
      names.clear();
      buttons.forEach((button) => button.classList.remove("held"));
      game._tavoni_release_all();
    };
    window.addEventListener("blur", letGo);
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") {
        letGo();
        game._tavoni_save();
      }
    });
    window.addEventListener("pagehide", () => game._tavoni_save());
    window.addEventListener("resize", layout);
  }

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

  // ---- The frames ----------------------------------------------------------------
  let last = null;

  function tick(now) {
    const elapsed = last === null ? 0 : now - last;
    last = now;
    pollGamepads();
    const running = game._tavoni_tick(elapsed);
    if (!page.firstFrameHash && page.frames > 0) page.firstFrameHash = page.state().frameHash;
    if (running) {
      requestAnimationFrame(tick);
      return;
    }
    page.running = false;
    page.replayDone = true;
    page.replayStatus = game._tavoni_status();
    if (page.replayStatus !== 0) message.textContent = "The replay could not be played to its end.";
  }

  function show(bytes) {
    picture.data.set(bytes);
    context2d.putImageData(picture, 0, 0);
    if (page.frames++ === 0) page.firstFrameAt = performance.now();
  }

  // The controls card and the volume note, as the game's keys ask.
  const card = document.getElementById("card");
  const note = document.getElementById("note");
  let noteTimer = 0;
  function showCard(shown) {
    page.cardShown = !!shown;
    card.classList.toggle("shown", page.cardShown);
  }
  function showVolume(volume) {
    page.volume = volume;
    note.textContent = "Volume " + volume;
    note.classList.add("shown");
    clearTimeout(noteTimer);
    noteTimer = setTimeout(() => note.classList.remove("shown"), 1000);
  }

  function persist() {
    game.FS.syncfs(false, (error) => { if (!error) page.saves += 1; });
  }

  function start(module, replayPath) {
    const status = module.ccall("tavoni_start", "number", ["string", "string", "string"],
                                [display, SettingsFolder + "/tavoni.sav", replayPath]);
    if (status !== 0) {
      message.textContent = replayPath ? "This replay cannot be played here." : "The game could not start.";
      page.replayStatus = status;
      return;
    }
    page.running = true;
    page.state = () => {
      const text = module.UTF8ToString(module._tavoni_state());
      return text ? JSON.parse(text) : null;
    };
    page.frameDelay = () => module._tavoni_frame_delay();
    page.soundOn = () => module._tavoni_sound_on();
    requestAnimationFrame(tick);
  }

  layout();
  TavoniModule({
    tavoniShow: show,
    tavoniAudioOpen: openAudio,
    tavoniAudioClose: () => {},
    tavoniAudioWrite: (bytes) => { if (audioNode) audioNode.port.postMessage(bytes.slice()); },
    tavoniPersist: persist,
    tavoniCard: showCard,
    tavoniVolume: showVolume,
  }).then((module) => {
    game = module;
    wireInput();
    const FS = module.FS;
    FS.mkdir(SettingsFolder);
    FS.mount(FS.filesystems.IDBFS, {}, SettingsFolder);
    // The settings are read from the browser before the first frame.
    FS.syncfs(true, () => {
      if (!replayUrl) {
        start(module, "");
        return;
      }
      fetch(replayUrl).then((response) => {
        if (!response.ok) throw new Error(response.statusText);
        return response.arrayBuffer();
      }).then((bytes) => {
        FS.writeFile(ReplayPath, new Uint8Array(bytes));
        start(module, ReplayPath);
      }).catch(() => { message.textContent = "The replay " + replayUrl + " could not be loaded."; });
    });
  });
})();
