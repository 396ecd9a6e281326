// The page's sound: an audio context at the game's rate, fed a frame's
// bytes at a time. An AudioWorklet plays them; where there is none (a page
// served over plain http from another machine is no secure context), a
// ScriptProcessorNode does. Browsers start sound only after a gesture, and
// a touch grants it only when it ends: every kind of gesture asks. While
// the page is hidden the context is suspended, and nothing is sent to a
// context that does not run. A running context costs the processor even
// when it plays nothing, so after a stretch of silence (the title, the
// menu) it rests, suspended, until the game sends a sound again.
const Silence = 128;        // the middle of 8-bit unsigned samples
const RestAfterMs = 1500;

export function createSound(page) {
  let audio = null;
  let send = null;     // where the bytes go once the output is there
  let granted = false; // the context has run: it resumes with the page
  let resting = false; // suspended for silence
  let soundAt = 0;     // when the game last sent anything but silence

  function report(data) {
    if (data.peak > page.audioPeak) page.audioPeak = data.peak;
    page.audioQueued = data.queued;
    page.audioUnderruns = data.underruns;
  }

  function openWorklet(rate) {
    audio.audioWorklet.addModule("audio-worklet.js").then(() => {
      const node = new AudioWorkletNode(audio, "tavoni-output", {
        numberOfInputs: 0,
        outputChannelCount: [1],
        processorOptions: {rate},
      });
      node.port.onmessage = (event) => report(event.data);
      node.connect(audio.destination);
      send = (bytes) => node.port.postMessage(bytes.slice());
      page.audioOutput = "worklet";
    }).catch(() => { send = null; });
  }

  function openScriptProcessor(rate) {
    import("./sound-ring.js").then(({SoundRing}) => {
      const ring = new SoundRing(rate, audio.sampleRate);
      const node = audio.createScriptProcessor(1024, 0, 1);
      let blocks = 0;
      node.onaudioprocess = (event) => {
        ring.fill(event.outputBuffer.getChannelData(0));
        if (++blocks % 4 === 0) report(ring.report());
      };
      node.connect(audio.destination);
      send = (bytes) => ring.push(bytes);
      page.audioOutput = "script";
    }).catch(() => { send = null; });
  }

  function open(rate) {
    const AudioContextKind = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextKind || audio) return;
    // The context runs at the game's rate and resamples for the device;
    // a browser that cannot do that plays at its own rate, and the ring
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
    page.audioState = audio.state;
    audio.onstatechange = () => {
      page.audioState = audio.state;
      if (audio.state === "running" && !granted) {
        granted = true;
        soundAt = performance.now();
      }
    };
    if (audio.audioWorklet) {
      openWorklet(rate);
    } else if (audio.createScriptProcessor) {
      openScriptProcessor(rate);
    }
  }

  function rest() {
    if (resting || !audio || audio.state !== "running") return;
    resting = true;
    page.audioResting = true;
    audio.suspend().catch(() => {});
  }

  function write(bytes) {
    if (!send || !granted || document.visibilityState === "hidden") return;
    const now = performance.now();
    if (bytes.some((byte) => byte !== Silence)) soundAt = now;
    if (resting) {
      if (soundAt !== now) return;
      // The context takes a moment to start again: the sound waits in the
      // queue meanwhile.
      resting = false;
      page.audioResting = false;
      audio.resume().catch(() => {});
    } else if (now - soundAt > RestAfterMs) {
      rest();
      return;
    }
    send(bytes);
  }

  // A gesture: the context may start now (a resting one starts with the
  // next sound instead).
  function resume() {
    if (audio && audio.state === "suspended" && !resting && document.visibilityState !== "hidden") {
      audio.resume().catch(() => {});
    }
  }

  function hidden() {
    if (audio && audio.state === "running") audio.suspend().catch(() => {});
  }

  function shown() {
    if (audio && granted && !resting && audio.state === "suspended") audio.resume().catch(() => {});
  }

  function wireGestures(target) {
    for (const kind of ["pointerdown", "pointerup", "touchend", "click", "keydown", "keyup"]) {
      target.addEventListener(kind, resume, {capture: true, passive: true});
    }
  }

  return {open, write, rest, resume, hidden, shown, wireGestures};
}
