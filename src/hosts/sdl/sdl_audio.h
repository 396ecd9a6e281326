// The SDL host's sound output: 8-bit unsigned mono through SDL2's audio
// callback. The driver mixes on the game's thread inside MikMod_Update into
// a ring that SDL's audio thread empties into the device; each update tops
// the ring up to last until the next one, with a margin, so the output
// never runs dry between two frames and an effect is heard soon after the
// frame that started it.
//
// The output opens at once even when no device can be opened (no sound
// card, no sound server yet): the game then mixes and drops what it mixes,
// and a device is tried again at most once a second, and at once when SDL
// reports one added, so a headset plugged in later starts to sound.
#pragma once

#include <SDL.h>

#include <cstdint>

// Starts SDL's audio and selects the ring as the audio sink.
void StartSdlAudio();
void StopSdlAudio();

// An audio device was added or removed (SDL_AUDIODEVICEADDED / REMOVED).
void NoteSdlAudioDeviceEvent(const SDL_AudioDeviceEvent& event);

// How far ahead the ring is kept: the longest of the recent gaps between
// updates, plus one buffer of the device, plus this margin.
constexpr uint32_t SdlAudioMarginMs = 30;
// The gap assumed before any has been seen: the longest frame the menu's
// frame delay allows, with room for the frame's own work.
constexpr uint32_t SdlAudioFirstGapMs = 64;
// Gaps remembered, and the longest gap taken into account.
constexpr uint32_t SdlAudioGapCount = 32;
constexpr uint32_t SdlAudioLongestGapMs = 250;
// Sample frames of the device's buffer.
constexpr uint16_t SdlAudioBufferSamples = 128;
// The least time between two tries to open a device while there is none.
constexpr uint32_t SdlAudioRetryMs = 1000;
