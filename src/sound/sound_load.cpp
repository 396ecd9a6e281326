// Loading the 19 effects of the bank through the bank reader.
#include "system/mikmod_library.h"

#include "settings/settings.h"
#include "sound/bank_reader.h"
#include "sound/sound.h"
#include "sound/sound_bank.h"
#include "sound/sound_load.h"

const uint8_t* ActiveSoundBank = SoundBank;
const uint32_t* ActiveSoundBankOffsets = SoundBankOffsets;

void LoadSoundBank() {
  SoundUnavailable = 0;
  for (int i = 0; i < SoundCount; ++i) {
    const uint32_t offset = ActiveSoundBankOffsets[i];
    PointBankReader(ActiveSoundBank + offset, ActiveSoundBankOffsets[i + 1] - offset);
    SoundSamples[i] = SoundLibraryReady ? Sample_LoadGeneric(&BankReader) : nullptr;
    if (!SoundSamples[i]) {
      // Sound is off for the rest of this run, and the menu cannot turn it
      // on again; the images after this one are not tried.
      SaveRecord.soundOn = 0;
      SoundUnavailable = 1;
      return;
    }
  }
}
