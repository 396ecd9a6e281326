// Plays the game's sound: 8-bit unsigned mono bytes at the game's rate,
// sent by the page, from a ring buffer. The context normally runs at the
// game's rate; otherwise each sample is held for as long as it lasts at the
// context's rate. Reports the
// loudest sample it played now and then, so that the page can tell that
// sound arrives.
class TavoniOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.step = options.processorOptions.rate / sampleRate;
    this.ring = new Uint8Array(1 << 15);
    this.read = 0;      // ring positions, counted without wrapping
    this.write = 0;
    this.phase = 0;
    this.peak = 0;
    this.blocks = 0;
    // The game thread sends a frame's sound at a time. Playing starts (and
    // starts again after running dry) once this much is queued, so that the
    // gaps between frames never empty the queue; more than the longest
    // queue (the context was suspended until the first gesture) is cut
    // back to it, so that the sound never lags far behind the picture.
    const rate = options.processorOptions.rate;
    this.prefill = Math.ceil(rate * 0.08);
    this.longest = Math.ceil(rate * 0.25);
    this.playing = false;
    this.underruns = 0;
    this.port.onmessage = (event) => {
      const bytes = event.data;
      const mask = this.ring.length - 1;
      for (let i = 0; i < bytes.length; ++i) this.ring[(this.write + i) & mask] = bytes[i];
      this.write += bytes.length;
      if (this.write - this.read > this.longest) this.read = this.write - this.prefill;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const mask = this.ring.length - 1;
    if (!this.playing && this.write - this.read >= this.prefill) this.playing = true;
    for (let i = 0; i < out.length; ++i) {
      if (this.playing && this.read < this.write) {
        const value = (this.ring[this.read & mask] - 128) / 128;
        out[i] = value;
        const level = Math.abs(value);
        if (level > this.peak) this.peak = level;
        this.phase += this.step;
        while (this.phase >= 1 && this.read < this.write) {
          this.phase -= 1;
          this.read += 1;
        }
      } else {
        if (this.playing) ++this.underruns;
        this.playing = false;
        out[i] = 0;
      }
    }
    for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(out);
    if (++this.blocks % 32 === 0) {
      this.port.postMessage({peak: this.peak, queued: this.write - this.read, underruns: this.underruns});
      this.peak = 0;
    }
    return true;
  }
}

registerProcessor("tavoni-output", TavoniOutput);
