// The web page's sound output: the bytes libmikmod mixes (8-bit unsigned
// mono, 11025 a second) go to the page, whose AudioWorklet plays them from
// a ring buffer and leaves the resampling to the audio context. The game
// thread keeps the output topped up by the clock, to last until the next
// frame with a margin, whether or not the page can play sound at all: the
// sink always opens, so a page without sound plays silently at once.
#pragma once

#include <cstdint>

// Selects the page's output as the audio sink.
void StartWebAudio();
void StopWebAudio();

// How far ahead the output is kept: the longest of the recent gaps between
// updates plus this margin.
constexpr uint32_t WebAudioMarginMs = 40;
// The gap assumed before any has been seen, the gaps remembered and the
// longest one taken into account (a hidden page gets no frames at all).
constexpr uint32_t WebAudioFirstGapMs = 64;
constexpr uint32_t WebAudioGapCount = 32;
constexpr uint32_t WebAudioLongestGapMs = 250;
