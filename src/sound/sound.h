// The built-in sound effects, their loading through libmikmod and the rules
// for starting them.
#pragma once

#include <cstdint>

struct SAMPLE;  // the library's sample record

constexpr int SoundCount = 19;

// The effects by sound id, each named after its description in
// assets/sounds/ (NN-name.txt), with the event that plays it.
enum SoundId : int8_t {
  SoundBonePluck = 0,        // item kind 1 (turner) collected
  SoundLinkChirp = 1,        // a link item collected
  SoundPointsDing = 2,       // a points item (kind 3 or 5) collected
  SoundGatherWhoosh = 3,     // the "Gather" item collected
  SoundSweeperSwish = 4,     // the sweeper (kind 6) collected
  SoundWarpRing = 5,         // the warp item collected
  SoundQuakeBwop = 6,        // the quake item collected
  SoundMutekiSparkle = 7,    // the "Muteki" item collected
  SoundSkullCrunch = 8,      // the hazard item collected while invincible
  SoundFlyerCallWhoosh = 9,  // the flyer call (kind 11) collected
  SoundClick = 10,           // a flyer item collected
  SoundPowerSwoop = 11,      // the "++PW" item collected
  SoundSpeedZip = 12,        // the "Speed up" item collected
  SoundRushTrill = 13,       // the rush item (kind 15) collected
  SoundHurtZap = 14,         // the bird is hurt
  SoundDeathCrunch = 15,     // the bird is destroyed
  SoundRamKnock = 16,        // a creature rammed while invincible
  SoundGreatFanfare = 17,    // the chain reaches 20 links ("Great")
  SoundGoodSting = 18,       // the chain reaches 10 links ("Good")
};

extern int8_t SoundAllowance;     // effects that may still start in this frame
extern uint8_t SoundUnavailable;  // set when an effect failed to load

// The library's handle of each effect, null where it is not loaded. Filled by
// LoadSoundBank, released by StopSound.
extern SAMPLE* SoundSamples[SoundCount];

// 1 while the library has an output driver running (its own choice, or the
// silent fallback), so that effects can be loaded.
extern uint8_t SoundLibraryReady;

// Sets up the library (registering drivers, the mixer settings,
// MikMod_Init with its one-second retry, four effect voices, output on).
void StartSound();

// What the first StartSound registers besides the host's output driver:
// unset, the library's silent driver alone (all a program needs whose host
// brings its own output); RegisterAllSoundDrivers, every driver and loader
// the library has. Set before the sound first starts.
extern void (*RegisterSoundDrivers)();
void RegisterAllSoundDrivers();

// Loads the 19 effects of the bank; a failure switches sound off for good.
void LoadSoundBank();

// Starts effect n (a SoundId), subject to the sound switch and the allowance.
void PlayEffect(int8_t n);

// Frees the effects and shuts the library down.
void StopSound();

// The library's mixing step, once a pass of the main loop.
void UpdateSound();

// Puts the allowance, the sound unavailable flag and the record of the
// effect voices back to their process-start values; the library and its
// samples have their own life.
void ResetSoundRules();

// The four effect voices as a save state keeps them: which effect each
// plays (-1: none), where in it, at what rate and volume, and the voice the
// library gives the next effect (it takes them in turn).
constexpr int EffectVoiceCount = 4;
struct EffectVoiceArrays {
  int8_t Sound[EffectVoiceCount];
  uint32_t Position[EffectVoiceCount];  // in samples
  uint32_t Rate[EffectVoiceCount];      // samples a second
  uint16_t Volume[EffectVoiceCount];    // 0..256
};
extern EffectVoiceArrays EffectVoices;
extern uint8_t NextEffectVoice;

// The highest rate and volume a voice can be set to.
constexpr uint32_t HighestEffectRate = 1u << 20;
constexpr uint16_t LoudestEffectVolume = 256;

// The voices started or restored since the library last mixed, one bit
// each: their entries in EffectVoices are as they were set.
extern uint8_t EffectVoicesUnmixed;

// The voice the library itself gives the next effect: the state's
// NextEffectVoice in the session that runs, but not after a state is
// loaded until RestoreEffectVoices has brought it there.
extern uint8_t LibraryNextVoice;

// Records that effect n has started on voice (as Sample_Play returned it;
// a negative voice started nothing).
void NoteEffectStarted(signed char voice, int8_t n);

// Fills EffectVoices from the library's voices as they now play.
void CaptureEffectVoices();

// Makes the library's voices play what EffectVoices holds (a voice whose
// effect is not loaded, or whose position lies past its end, stays
// silent), and the next effect take NextEffectVoice. With the sound
// switched off every voice is stopped.
void RestoreEffectVoices();
