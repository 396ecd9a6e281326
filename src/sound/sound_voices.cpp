// The effect voices in and out of the library, for save states: a loaded
// state goes on playing what was playing when it was saved.
#include <mikmod.h>

#include "settings/settings.h"
#include "sound/sound.h"

EffectVoiceArrays EffectVoices = {};
uint8_t NextEffectVoice = 0;
uint8_t EffectVoicesUnmixed = 0;
uint8_t LibraryNextVoice = 0;

void NoteEffectStarted(SBYTE voice, int8_t n) {
  if (voice < 0 || voice >= EffectVoiceCount) return;
  const SAMPLE* sample = SoundSamples[n];
  // As the library starts it: from its first sample, at the sample's own
  // rate and volume.
  EffectVoices.Sound[voice] = n;
  EffectVoices.Position[voice] = 0;
  EffectVoices.Rate[voice] = sample->speed;
  EffectVoices.Volume[voice] = static_cast<uint16_t>(sample->volume << 2);
  EffectVoicesUnmixed |= static_cast<uint8_t>(1u << voice);
  NextEffectVoice = static_cast<uint8_t>((voice + 1) % EffectVoiceCount);
  LibraryNextVoice = NextEffectVoice;
}

void CaptureEffectVoices() {
  for (int8_t voice = 0; voice < EffectVoiceCount; ++voice) {
    // A voice started since the last mix has not moved yet: the library
    // reports it only once it has mixed it.
    if (EffectVoicesUnmixed & (1u << voice)) continue;
    const bool playing = SoundLibraryReady && EffectVoices.Sound[voice] >= 0 && !Voice_Stopped(voice);
    if (!playing) {
      EffectVoices.Sound[voice] = -1;
      EffectVoices.Position[voice] = 0;
      EffectVoices.Rate[voice] = 0;
      EffectVoices.Volume[voice] = 0;
      continue;
    }
    const SLONG position = Voice_GetPosition(voice);
    EffectVoices.Position[voice] = position > 0 ? static_cast<uint32_t>(position) : 0;
    EffectVoices.Rate[voice] = static_cast<uint32_t>(Voice_GetFrequency(voice));
    EffectVoices.Volume[voice] = static_cast<uint16_t>(Voice_GetVolume(voice));
  }
}

namespace {

SAMPLE* LoadedSample(int8_t sound) {
  return sound >= 0 && sound < SoundCount ? SoundSamples[sound] : nullptr;
}

}  // namespace

void RestoreEffectVoices() {
  if (!SoundLibraryReady) {
    for (int8_t& sound : EffectVoices.Sound) sound = -1;
    return;
  }
  // The library gives the voices in turn and keeps whose turn it is to
  // itself: as many starts as bring its turn to the state's next voice
  // (each is replaced below).
  if (SAMPLE* any = LoadedSample(0)) {
    for (int turn = 0; turn < EffectVoiceCount && LibraryNextVoice != NextEffectVoice % EffectVoiceCount; ++turn) {
      const SBYTE voice = Sample_Play(any, 0, 0);
      if (voice < 0) break;
      LibraryNextVoice = static_cast<uint8_t>((voice + 1) % EffectVoiceCount);
    }
  }
  // Each voice is set over what it played, so that a voice that goes on
  // with the same effect (a state loaded a frame back, as run-ahead does)
  // keeps its volume without the mixer's fade for a sudden change.
  for (int8_t voice = 0; voice < EffectVoiceCount; ++voice) {
    SAMPLE* sample = LoadedSample(EffectVoices.Sound[voice]);
    const uint32_t position = EffectVoices.Position[voice];
    if (!sample || !SaveRecord.soundOn || position >= sample->length) {
      // Without a rate the mixer drops the voice even where one of the
      // starts above has asked it to begin.
      Voice_Stop(voice);
      Voice_SetFrequency(voice, 0);
      EffectVoices.Sound[voice] = -1;
      continue;
    }
    Voice_Play(voice, sample, position);
    Voice_SetVolume(voice, EffectVoices.Volume[voice]);
    Voice_SetPanning(voice, static_cast<ULONG>(sample->panning));
    Voice_SetFrequency(voice, EffectVoices.Rate[voice]);
  }
  EffectVoicesUnmixed = static_cast<uint8_t>((1u << EffectVoiceCount) - 1);
}
