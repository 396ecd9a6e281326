// The libretro host's sound output. The frontend takes sound run by run, so
// the output mixes exactly what it is owed: the core adds each run's share
// of samples, the next mix makes exactly those, and the core hands them to
// the frontend as signed 16-bit stereo. The output always opens: there is
// no device that could be missing.
#pragma once

#include <cstdint>

// Selects this output as the audio sink, with nothing owed or mixed.
void UseLibretroAudio();

// The output is owed count more samples (8-bit mono, the game's format).
void OweLibretroAudio(uint32_t count);

// The samples mixed since the last take, as interleaved signed 16-bit
// stereo frames (left, right); at most capacity frames. Returns how many.
uint32_t TakeLibretroAudio(int16_t* frames, uint32_t capacity);

// Samples still owed: the mix has not run since they were added.
uint32_t LibretroAudioOwed();

// The most samples one run can be owed and hold.
constexpr uint32_t LibretroAudioCapacity = 4096;
