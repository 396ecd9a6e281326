// The SDL host's sound output: SDL2's audio queue, 8-bit unsigned mono.
// The driver mixes on the game's thread inside MikMod_Update and tops the
// queue up to last until the next update, with a margin, so the output
// never runs dry between two frames; SDL's own thread only plays the queue.
#pragma once

#include <cstdint>

// Starts SDL's audio and selects the queue as the audio sink. A machine
// without sound still runs: the device then fails to open and the game
// plays silently.
void StartSdlAudio();
void StopSdlAudio();

// How far ahead the queue is kept: the longest of the recent gaps between
// updates, plus one buffer of the device, plus this margin.
constexpr uint32_t SdlAudioMarginMs = 30;
// The gap assumed before any has been seen: the longest frame the menu's
// frame delay allows, with room for the frame's own work.
constexpr uint32_t SdlAudioFirstGapMs = 64;
// Gaps remembered, and the longest gap taken into account.
constexpr uint32_t SdlAudioGapCount = 32;
constexpr uint32_t SdlAudioLongestGapMs = 250;
// Sample frames of the device's buffer.
constexpr uint16_t SdlAudioBufferSamples = 256;
