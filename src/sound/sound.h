// The built-in sound effects, their loading through libmikmod and the rules
// for starting them.
#pragma once

#include <cstdint>

struct SAMPLE;  // the library's sample record

constexpr int SoundCount = 19;

extern int8_t SoundAllowance;     // effects that may still start in this frame
extern uint8_t SoundUnavailable;  // set when an effect failed to load

// The library's handle of each effect, null where it is not loaded. Filled by
// LoadSoundBank, released by StopSound.
extern SAMPLE* SoundSamples[SoundCount];

// 1 while the library has an output driver running (its own choice, or the
// silent fallback), so that effects can be loaded.
extern uint8_t SoundLibraryReady;

// Sets up the library (registering drivers and loaders, the mixer settings,
// MikMod_Init with its one-second retry, four effect voices, output on).
void StartSound();

// Loads the 19 effects of the bank; a failure switches sound off for good.
void LoadSoundBank();

// Starts effect n (0..18), subject to the sound switch and the allowance.
void PlayEffect(int8_t n);

// Frees the effects and shuts the library down.
void StopSound();

// The library's mixing step, once a pass of the main loop.
void UpdateSound();
