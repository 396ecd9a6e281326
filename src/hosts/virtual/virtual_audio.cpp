#include "hosts/virtual/virtual_audio.h"

#include "hosts/virtual/virtual_host.h"
#include "system/audio_driver.h"

namespace {

struct VirtualAudioState {
  bool present;
  bool open;
  uint32_t openings;
  uint32_t rate;
  uint32_t lastClock;   // the virtual clock at the last update
  uint32_t remainder;   // thousandths of a byte still owed to the output
  uint32_t length;
};

VirtualAudioState Audio = {};
uint8_t Capture[VirtualAudioCapacity];

bool CaptureOpen(uint32_t rate) {
  if (!Audio.present) return false;
  Audio.open = true;
  ++Audio.openings;
  Audio.rate = rate;
  Audio.lastClock = VirtualClock();
  Audio.remainder = 0;
  return true;
}

void CaptureClose() {
  Audio.open = false;
}

// The bytes that have played since the last update, at most a second's
// worth (the clock may be set far ahead by a test).
uint32_t CaptureWanted() {
  const uint32_t now = VirtualClock();
  uint32_t elapsed = now - Audio.lastClock;
  Audio.lastClock = now;
  if (elapsed > 1000) elapsed = 1000;
  const uint64_t owed = static_cast<uint64_t>(elapsed) * Audio.rate + Audio.remainder;
  Audio.remainder = static_cast<uint32_t>(owed % 1000);
  return static_cast<uint32_t>(owed / 1000);
}

void CaptureWrite(const uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    // What no longer fits is not kept.
    if (Audio.length < VirtualAudioCapacity) Capture[Audio.length++] = bytes[i];
  }
}

const AudioSinkInterface CaptureSink = {"virtual", CaptureOpen, CaptureClose, CaptureWanted, CaptureWrite};

}  // namespace

void UseVirtualAudio() {
  Audio = VirtualAudioState{};
  Audio.present = true;
  UseAudioSink(&CaptureSink);
}

void SetVirtualAudioPresent(bool present) { Audio.present = present; }
const uint8_t* VirtualAudioBytes() { return Capture; }
uint32_t VirtualAudioLength() { return Audio.length; }
bool VirtualAudioOpen() { return Audio.open; }
uint32_t VirtualAudioOpenings() { return Audio.openings; }

void ClearVirtualAudio() {
  Audio.length = 0;
}
