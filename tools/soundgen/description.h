// The text form of one sound effect: a few voices, each a waveform with a
// pitch path, filters and an envelope, mixed and scaled to a peak level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct PitchPoint {
  double ms;  // time from the start of the voice
  double hz;
};

enum class FilterKind { LowPass, HighPass, BandPass };

struct Filter {
  FilterKind kind;
  double hz;
  double q;
};

struct Voice {
  Wave wave = Wave::Sine;
  double duty = 0.5;                 // square: the share of each cycle spent high
  std::vector<PitchPoint> pitch;     // glides exponentially between points
  std::vector<double> harmonics;     // sine: levels of partials 2, 3, ...
  double vibratoHz = 0, vibratoCents = 0;
  double tremoloHz = 0, tremoloDepth = 0;
  std::vector<Filter> filters;       // applied in order
  double level = 1.0;                // share in the mix before the peak scaling
  double startMs = 0;
  double stopMs = -1;                // -1: the end of the sound
  double attackMs = 2;               // raised-cosine rise from silence
  double holdMs = 0;                 // full level after the attack
  double decayMs = 0;                // exponential fall's time constant; 0: none
  double releaseMs = 4;              // raised-cosine fall to silence at the stop
};

struct ExtraChunk {
  std::string id;                    // four characters
  std::vector<uint8_t> bytes;
};

struct SoundDescription {
  std::string file;
  int id = -1;
  int32_t samples = 0;               // sample bytes at 11025 a second
  double peak = 0.5;                 // the mix is scaled so its peak is this share of full scale
  uint32_t seed = 1;                 // noise generator start
  std::vector<Voice> voices;
  std::vector<ExtraChunk> chunks;    // written after the data chunk
};

// Reads a description; on failure writes why into error and returns false.
bool ReadDescription(const std::string& path, SoundDescription& sound, std::string& error);
