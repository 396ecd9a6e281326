#include "hosts/sdl/sdl_audio.h"

#include <SDL.h>

#include "system/audio_driver.h"

namespace {

struct SdlAudioState {
  bool started;                      // SDL's audio subsystem is ours to stop
  SDL_AudioDeviceID device;
  uint32_t rate;
  uint32_t bufferMs;
  uint32_t lastUpdate;               // SDL_GetTicks at the last update; 0: none yet
  uint32_t gaps[SdlAudioGapCount];   // the recent gaps between updates, in ms
  uint32_t nextGap;
};

SdlAudioState Audio = {};

bool QueueOpen(uint32_t rate) {
  if (!Audio.started || Audio.device) return false;
  // No output device at all: said so quietly, where an attempt to open the
  // default one would have the sound system complain on the terminal at
  // every try of the start-up's retry.
  if (SDL_GetNumAudioDevices(0) == 0) return false;
  SDL_AudioSpec want = {};
  want.freq = static_cast<int>(rate);
  want.format = AUDIO_U8;
  want.channels = 1;
  want.samples = SdlAudioBufferSamples;
  want.callback = nullptr;  // queued: SDL_QueueAudio feeds it
  SDL_AudioSpec have = {};
  // No changes allowed: SDL converts to whatever the device plays.
  Audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!Audio.device) return false;
  Audio.rate = rate;
  Audio.bufferMs = (static_cast<uint32_t>(have.samples) * 1000 + rate - 1) / rate;
  Audio.lastUpdate = 0;
  for (uint32_t& gap : Audio.gaps) gap = SdlAudioFirstGapMs;
  Audio.nextGap = 0;
  SDL_PauseAudioDevice(Audio.device, 0);
  return true;
}

void QueueClose() {
  if (Audio.device) SDL_CloseAudioDevice(Audio.device);
  Audio.device = 0;
}

uint32_t QueueWanted() {
  if (!Audio.device) return 0;
  const uint32_t now = SDL_GetTicks();
  if (Audio.lastUpdate != 0) {
    uint32_t gap = now - Audio.lastUpdate;
    if (gap > SdlAudioLongestGapMs) gap = SdlAudioLongestGapMs;
    Audio.gaps[Audio.nextGap] = gap;
    Audio.nextGap = (Audio.nextGap + 1) % SdlAudioGapCount;
  }
  Audio.lastUpdate = now ? now : 1;

  uint32_t longest = 0;
  for (uint32_t gap : Audio.gaps) longest = gap > longest ? gap : longest;
  const uint32_t aheadMs = longest + Audio.bufferMs + SdlAudioMarginMs;
  const uint32_t target = aheadMs * Audio.rate / 1000;
  const uint32_t queued = SDL_GetQueuedAudioSize(Audio.device);
  return target > queued ? target - queued : 0;
}

void QueueWrite(const uint8_t* bytes, uint32_t count) {
  if (Audio.device) SDL_QueueAudio(Audio.device, bytes, count);
}

const AudioSinkInterface QueueSink = {"sdl", QueueOpen, QueueClose, QueueWanted, QueueWrite};

}  // namespace

void StartSdlAudio() {
  if (!Audio.started) Audio.started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  UseAudioSink(&QueueSink);
}

void StopSdlAudio() {
  if (CurrentAudioSink() == &QueueSink) UseAudioSink(nullptr);
  QueueClose();
  if (Audio.started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  Audio = SdlAudioState{};
}
