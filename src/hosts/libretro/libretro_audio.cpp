/*
 * Holds mono samples in one fixed buffer between the game's mixing and the libretro frontend.
 * OweLibretroAudio raises a debt, OutputWanted turns it into a request for samples, OutputWrite
 * appends the mixed bytes, and TakeLibretroAudio converts them and empties the buffer.
 */
#include "hosts/libretro/libretro_audio.h"

#include "system/audio_driver.h"

namespace {

struct LibretroAudioState {
  uint32_t owed;    // samples to mix at the next update
  uint32_t length;  // samples mixed and not yet taken
};

LibretroAudioState Audio = {};
uint8_t Mixed[LibretroAudioCapacity];

bool OutputOpen(uint32_t) {
  return true;
}

void OutputClose() {}

uint32_t OutputWanted() {
  const uint32_t room = LibretroAudioCapacity - Audio.length;
  const uint32_t wanted = Audio.owed < room ? Audio.owed : room;
  // The debt is cleared in full, not just by what fits: with 4000 samples waiting and 500 owed, 96
  // are asked for and the other 404 are not carried over.
  Audio.owed = 0;
  return wanted;
}

void OutputWrite(const uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count && Audio.length < LibretroAudioCapacity; ++i) Mixed[Audio.length++] = bytes[i];
}

const AudioSinkInterface LibretroSink = {"libretro", OutputOpen, OutputClose, OutputWanted, OutputWrite};

}  // namespace

void UseLibretroAudio() {
  Audio = LibretroAudioState{};
  UseAudioSink(&LibretroSink);
}

void OweLibretroAudio(uint32_t count) {
  Audio.owed += count;
}

uint32_t LibretroAudioOwed() {
  return Audio.owed;
}

uint32_t TakeLibretroAudio(int16_t* frames, uint32_t capacity) {
  const uint32_t count = Audio.length < capacity ? Audio.length : capacity;
  for (uint32_t i = 0; i < count; ++i) {
    // Unsigned 8-bit, silence at 128, to signed 16-bit on both channels.
    const int16_t sample = static_cast<int16_t>((static_cast<int32_t>(Mixed[i]) - 128) * 256);
    frames[2 * i] = sample;
    frames[2 * i + 1] = sample;
  }
  // Whatever did not fit in capacity goes too.
  Audio.length = 0;
  return count;
}
