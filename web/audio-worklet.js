// Plays the game's sound in the audio thread, from the ring of
// sound-ring.js; reports now and then what it played, so that the page can
// tell that sound arrives.
import {SoundRing} from "./sound-ring.js";

class TavoniOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.sound = new SoundRing(options.processorOptions.rate, sampleRate);
    this.blocks = 0;
    this.port.onmessage = (event) => this.sound.push(event.data);
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    this.sound.fill(out);
    for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(out);
    if (++this.blocks % 32 === 0) this.port.postMessage(this.sound.report());
    return true;
  }
}

registerProcessor("tavoni-output", TavoniOutput);
