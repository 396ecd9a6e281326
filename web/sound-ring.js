// The game's sound on its way to the speakers: 8-bit unsigned mono bytes at
// the game's rate, sent a frame's worth at a time, played from a ring
// buffer. The output normally runs at the game's rate; otherwise each sample
// is held for as long as it lasts at the output's rate. Used by the
// AudioWorklet and, where there is none, by a ScriptProcessorNode.
export class SoundRing {
  constructor(rate, outputRate) {
    this.step = rate / outputRate;
    this.ring = new Uint8Array(1 << 15);
    this.read = 0;      // ring positions, counted without wrapping
    this.write = 0;
    this.phase = 0;
    this.peak = 0;
    // Playing starts (and starts again after running dry) once this much
    // is queued, so that the gaps between frames never empty the queue;
    // more than the longest queue is cut back to it, so that the sound
    // never lags far behind the picture.
    this.prefill = Math.ceil(rate * 0.08);
    this.longest = Math.ceil(rate * 0.25);
    this.playing = false;
    this.underruns = 0;
  }

  push(bytes) {
    const mask = this.ring.length - 1;
    for (let i = 0; i < bytes.length; ++i) this.ring[(this.write + i) & mask] = bytes[i];
    this.write += bytes.length;
    if (this.write - this.read > this.longest) this.read = this.write - this.prefill;
  }

  // Fills one block of output samples (-1 to 1).
  fill(out) {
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
  }

  // What the page shows of the sound; the peak starts again from 0.
  report() {
    const report = {peak: this.peak, queued: this.write - this.read, underruns: this.underruns};
    this.peak = 0;
    return report;
  }
}
