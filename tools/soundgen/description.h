// The text form of one sound effect: a few voices, each a waveform with a
// pitch path, filters and an envelope, mixed and scaled to a peak level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct PitchPoint {
  double ms;          // time from the start of the voice; -1: its end
  double hz;
  bool step = false;  // jump to hz at ms instead of gliding there
};

enum class FilterKind { LowPass, HighPass, BandPass };

struct Filter {
  FilterKind kind;
  double hz;
  double q;
  std::vector<PitchPoint> sweep;     // the corner's path over the voice; empty: fixed at hz
};

struct Voice {
  Wave wave = Wave::Sine;
  double duty = 0.5;                 // square: the share of each cycle spent high
  std::vector<PitchPoint> pitch;     // glides exponentially between points
  std::vector<double> harmonics;     // sine: levels of partials 2, 3, ...
  double vibratoHz = 0, vibratoCents = 0;
  double trillHz = 0, trillCents = 0;  // every other note, trillHz notes a second, this much higher
  double tremoloHz = 0, tremoloDepth = 0;
  std::vector<Filter> filters;       // applied in order
  double level = 1.0;                // share in the mix before the peak scaling
  double startMs = 0;
  double stopMs = -1;                // -1: the end of the sound
  double attackMs = 2;               // raised-cosine rise from silence
  double holdMs = 0;                 // full level after the attack
  double decayMs = 0;                // exponential fall's time constant; 0: none
  double releaseMs = 4;              // raised-cosine fall to silence at the stop
  // Each note of a stepped pitch path or a trill with an envelope of its
  // own: a rise, an exponential fall and a fall to silence before the next
  // note, so that the pitch jumps where the voice is silent. noteAttackMs 0:
  // no note envelope.
  double noteAttackMs = 0, noteDecayMs = 0, noteReleaseMs = 0;
  double drive = 0;                  // soft saturation (tanh) before the envelope; 0: none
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
  double mixDrive = 0;               // soft saturation (tanh) of the whole mix, for a denser sound; 0: none
  double dcBlockHz = 40;             // the mix's high-pass, against offset and rumble a speaker cannot play
  double silenceDb = 0;              // below 0: once the mix has fallen below this level (dB of full
                                     // scale) for good, it fades out within 5 ms and stays silent
  std::vector<Voice> voices;
  std::vector<ExtraChunk> chunks;    // written after the data chunk
};

// Reads a description; on failure writes why into error and returns false.
bool ReadDescription(const std::string& path, SoundDescription& sound, std::string& error);
