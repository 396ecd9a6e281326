// The sound state and the two calls the game makes while frames run.
#include "sound/sound.h"

#include "system/mikmod_library.h"

#include "settings/settings.h"
#include "system/audio_driver.h"

int8_t SoundAllowance = 0;
uint8_t SoundUnavailable = 0;
SAMPLE* SoundSamples[SoundCount] = {};
uint8_t SoundLibraryReady = 0;

void PlayEffect(int8_t n) {
  if (SoundAllowance <= 0) return;
  if (SaveRecord.soundOn == 0) return;  // the allowance is kept while sound is off
  SoundAllowance = static_cast<int8_t>(SoundAllowance - 1);
  // Start 0, flags 0: not critical, so a later effect may take the voice
  // over. An effect that is not loaded uses up its start but plays nothing;
  // the library must never be handed a null sample.
  if (n < 0 || n >= SoundCount || !SoundSamples[n]) return;
  NoteEffectStarted(Sample_Play(SoundSamples[n], 0, 0), n);
}

void UpdateSound() {
  const uint32_t mixed = AudioBytesMixed();
  MikMod_Update();
  if (AudioBytesMixed() != mixed) EffectVoicesUnmixed = 0;
}

void ResetSoundRules() {
  SoundAllowance = 0;
  SoundUnavailable = 0;
  for (int8_t& sound : EffectVoices.Sound) sound = -1;
  NextEffectVoice = 0;
  EffectVoicesUnmixed = 0;
}
