#include "sound/sound.h"

int8_t SoundAllowance = 0;
uint8_t SoundUnavailable = 0;

void StartSound() {}

void LoadSoundBank() {
  SoundUnavailable = 0;
}

void PlayEffect(int8_t n) {
  (void)n;
}

void StopSound() {}

void UpdateSound() {}
