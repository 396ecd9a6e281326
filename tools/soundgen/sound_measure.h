// Measurements of an 8-bit unsigned mono effect, to compare what the bank
// holds with the character each effect is meant to have.
#pragma once

#include <cstdint>
#include <vector>

struct SoundMeasure {
  int32_t samples;
  double ms;
  double peak;          // largest swing, share of full scale
  double rms;
  double dominantHz;    // the strongest frequency of the whole effect (FFT)
  double crossingHz;    // half the zero crossings a second, where it is loud
  double flatness;      // 0: a pure tone ... 1: white noise (300 Hz - 5 kHz)
  double attackMs;      // until the level first reaches 70 % of its loudest
  int32_t firstOffset;  // distance of the first and last sample from silence
  int32_t lastOffset;
};

SoundMeasure MeasureSound(const uint8_t* samples, int32_t count);

// The samples of a RIFF WAVE image's data chunk; nullptr if there is none.
const uint8_t* WaveData(const uint8_t* image, uint32_t length, int32_t* count);
