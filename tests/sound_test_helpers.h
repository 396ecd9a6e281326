// Shared pieces of the sound tests: the bank's effects as samples, a fixture
// with the library started over the virtual host's capture, and the mix
// that the library's software mixer is expected to make of some effects.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "hosts/virtual/virtual_audio.h"
#include "sound/sound.h"
#include "sound/sound_bank.h"
#include "sound/sound_load.h"
#include "system/system.h"
#include "test_support.h"

// The sample bytes n of each effect, as the table of effects gives them.
constexpr int32_t EffectLength[SoundCount] = {781, 612, 1209, 3042, 3888, 6606, 605, 2346, 2337, 2756,
                                             165, 3481, 2390, 27850, 900, 7310, 1485, 5048, 1262};

inline const uint8_t* EffectImage(int id) {
  return SoundBank + SoundBankOffsets[id];
}

inline uint32_t EffectImageLength(int id) {
  return SoundBankOffsets[id + 1] - SoundBankOffsets[id];
}

// The samples of effect id: its data chunk, right after the 44-byte header.
inline const uint8_t* EffectSamples(int id) {
  return EffectImage(id) + 44;
}

// What the mixer makes of effects started together at byte 0 of the next
// update: each voice at half scale, summed, clipped to 8 bits.
inline std::vector<uint8_t> ExpectedMix(std::initializer_list<int> ids, uint32_t length) {
  std::vector<int32_t> sum(length, 0);
  for (int id : ids) {
    const uint8_t* samples = EffectSamples(id);
    for (uint32_t i = 0; i < length && i < static_cast<uint32_t>(EffectLength[id]); ++i) {
      sum[i] += (samples[i] - 128) / 2;
    }
  }
  std::vector<uint8_t> mix(length);
  for (uint32_t i = 0; i < length; ++i) {
    const int32_t level = 128 + sum[i];
    mix[i] = static_cast<uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
  }
  return mix;
}

// The largest difference between the capture from byte `from` on and an
// expected mix.
inline int32_t LargestDifference(uint32_t from, const std::vector<uint8_t>& expected) {
  int32_t largest = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const int32_t d = VirtualAudioBytes()[from + i] - expected[i];
    largest = std::max(largest, d < 0 ? -d : d);
  }
  return largest;
}

// Whether every captured byte from `from` on is silence.
inline bool SilentFrom(uint32_t from) {
  for (uint32_t i = from; i < VirtualAudioLength(); ++i) {
    if (VirtualAudioBytes()[i] != 128) return false;
  }
  return true;
}

// A fresh device with the sound library started and the bank loaded, as
// start-up leaves them, the capture empty.
class SoundTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    StartSound();
    LoadSoundBank();
    ClearVirtualAudio();
  }

  void TearDown() override {
    StopSound();
    ActiveSoundBank = SoundBank;
    ActiveSoundBankOffsets = SoundBankOffsets;
    DeviceTest::TearDown();
  }

  // The rest of a pass of the main loop: the frame's wait, then the mixing.
  static void WaitAndMix(DWORD ms) {
    Sleep(ms);
    UpdateSound();
  }
};
