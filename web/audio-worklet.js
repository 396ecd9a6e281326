// Plays the game's sound: 8-bit unsigned mono bytes at the game's rate,
// sent by the page, from a ring buffer, at the context's rate. Reports the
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
    // At most a quarter of a second stays queued: the game thread's clock
    // and the audio clock drift apart a little, and before the first
    // gesture the context plays nothing at all.
    this.longest = Math.ceil(options.processorOptions.rate / 4);
    this.port.onmessage = (event) => {
      const bytes = event.data;
      const mask = this.ring.length - 1;
      for (let i = 0; i < bytes.length; ++i) this.ring[(this.write + i) & mask] = bytes[i];
      this.write += bytes.length;
      if (this.write - this.read > this.longest) this.read = this.write - this.longest;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const mask = this.ring.length - 1;
    for (let i = 0; i < out.length; ++i) {
      if (this.read < this.write) {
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
        out[i] = 0;
      }
    }
    for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(out);
    if (++this.blocks % 32 === 0) {
      this.port.postMessage({peak: this.peak, queued: this.write - this.read});
      this.peak = 0;
    }
    return true;
  }
}

registerProcessor("tavoni-output", TavoniOutput);
