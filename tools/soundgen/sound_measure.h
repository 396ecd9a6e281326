// Measurements of an 8-bit unsigned mono effect at 11025 Hz, to compare what
// the bank holds with the character and the loudness each effect is meant to
// have, and of a recording of the game's mixed output.
#pragma once

#include <cstdint>
#include <vector>

struct SoundMeasure {
  int32_t samples;
  double ms;
  double peak;          // largest swing, share of full scale (128 steps)
  double rms;
  double loudnessDb;    // A-weighted level of the loudest 50 ms, dB of full scale
  double dominantHz;    // the strongest frequency of the whole effect (FFT)
  double centroidHz;    // the centre of its spectrum's energy: how bright it is
  double lowShare;      // share of its energy below 400 Hz
  double bassShare;     // share of its energy below 150 Hz
  double presenceShare; // share of its energy from 2 to 5 kHz, where a sound turns shrill
  double earlyShare;    // share of its energy in its first 300 ms (what a stolen voice still said)
  double peakMs;        // where its largest swing lies
  double transientMs;   // until its swing first reaches half of its largest
  double dcOffset;      // mean distance from silence, in 8-bit steps
  double crossingHz;    // half the zero crossings a second, where it is loud
  double flatness;      // 0: a pure tone ... 1: white noise (300 Hz - 5 kHz)
  double attackMs;      // until the level first reaches 70 % of its loudest
  double lastLoudMs;    // where its level last reaches a tenth of its loudest
  double earlyHz;       // the strongest frequency of the first and of the second
  double lateHz;        // half of its audible part (up to lastLoudMs): rising or falling
  int32_t firstOffset;  // distance of the first and last sample from silence
  int32_t lastOffset;
};

SoundMeasure MeasureSound(const uint8_t* samples, int32_t count);

// The A-weighting of a frequency (IEC 61672), as a factor of power.
double AWeightPower(double hz);

// The A-weighted level of the loudest 50 ms of some samples, in dB of full
// scale (a full-scale sine at 1 kHz reads -3 dB); -120 for silence.
double LoudestFiftyMs(const std::vector<double>& x);

// The separate sounds of a recording of the mixed output: stretches that
// leave silence, apart from their neighbours by at least gapMs of silence.
struct HeardSound {
  int32_t start;        // first sample
  int32_t length;
  int32_t peak;         // largest swing from 128, 0 to 128
};
std::vector<HeardSound> SeparateSounds(const uint8_t* samples, int32_t count, double gapMs);

// The samples of a RIFF WAVE image's data chunk; nullptr if there is none.
const uint8_t* WaveData(const uint8_t* image, uint32_t length, int32_t* count);
