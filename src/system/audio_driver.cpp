#include "system/audio_driver.h"

#include "system/mikmod_library.h"

namespace {

const AudioSinkInterface* Sink = nullptr;
const AudioSinkInterface* OpenSink = nullptr;  // the sink the driver opened
SBYTE MixBuffer[AudioMixPiece];
uint8_t VolumePercent = 100;
uint32_t BytesMixed = 0;

// The player's volume, applied to the mixed bytes around their middle (128).
void ApplyVolume(uint8_t* bytes, uint32_t count) {
  if (VolumePercent >= 100) return;
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t centred = static_cast<int32_t>(bytes[i]) - 128;
    bytes[i] = static_cast<uint8_t>(128 + centred * VolumePercent / 100);
  }
}

// Always there: whether a device answers is found out when it is opened.
BOOL DriverIsPresent() {
  return 1;
}

int DriverInit() {
  // The sinks take 8-bit mono; the game asks for nothing else.
  md_mode &= ~(DMODE_16BITS | DMODE_FLOAT | DMODE_STEREO | DMODE_SURROUND);
  if (!Sink || !Sink->open(md_mixfreq)) {
    MikMod_errno = MMERR_OPENING_AUDIO;
    return 1;
  }
  OpenSink = Sink;
  if (VC_Init()) {
    OpenSink->close();
    OpenSink = nullptr;
    return 1;
  }
  return 0;
}

void DriverExit() {
  VC_Exit();
  if (OpenSink) OpenSink->close();
  OpenSink = nullptr;
}

int DriverReset() {
  VC_Exit();
  return VC_Init();
}

// Gives the sink as many bytes as it asks for, a piece at a time, from the
// library's software mixer.
void FeedSink(ULONG (*produce)(SBYTE* buffer, ULONG bytes)) {
  if (!OpenSink) return;
  uint32_t wanted = OpenSink->wanted();
  while (wanted > 0) {
    const uint32_t piece = wanted < AudioMixPiece ? wanted : AudioMixPiece;
    const ULONG made = produce(MixBuffer, piece);
    if (made == 0) break;
    BytesMixed += static_cast<uint32_t>(made);
    ApplyVolume(reinterpret_cast<uint8_t*>(MixBuffer), static_cast<uint32_t>(made));
    OpenSink->write(reinterpret_cast<const uint8_t*>(MixBuffer), static_cast<uint32_t>(made));
    wanted -= made < wanted ? static_cast<uint32_t>(made) : wanted;
  }
}

// Mixes what the sink asks for; with nothing playing, that is silence.
void DriverUpdate() {
  FeedSink(VC_WriteBytes);
}

// The output keeps flowing while the library holds the player back.
void DriverPause() {
  FeedSink(VC_SilenceBytes);
}

void DriverVoicePlay(UBYTE voice, SWORD handle, ULONG start, ULONG size, ULONG loopStart, ULONG loopEnd,
                     UWORD flags) {
  VC_VoicePlay(voice, handle, start, size, loopStart, loopEnd, flags);
  if (OpenSink && OpenSink->effectStarted) OpenSink->effectStarted();
}

MDRIVER TavoniDriver = {
    nullptr,
    "tavoni output",
    "tavoni output driver 1.0",
    0,
    255,
    "tavoni",
    "",
    nullptr,
    DriverIsPresent,
    VC_SampleLoad,
    VC_SampleUnload,
    VC_SampleSpace,
    VC_SampleLength,
    DriverInit,
    DriverExit,
    DriverReset,
    VC_SetNumVoices,
    VC_PlayStart,
    VC_PlayStop,
    DriverUpdate,
    DriverPause,
    VC_VoiceSetVolume,
    VC_VoiceGetVolume,
    VC_VoiceSetFrequency,
    VC_VoiceGetFrequency,
    VC_VoiceSetPanning,
    VC_VoiceGetPanning,
    DriverVoicePlay,
    VC_VoiceStop,
    VC_VoiceStopped,
    VC_VoiceGetPosition,
    VC_VoiceRealVolume,
};

}  // namespace

void UseAudioSink(const AudioSinkInterface* sink) {
  // The library ignores a driver it already holds.
  MikMod_RegisterDriver(&TavoniDriver);
  Sink = sink;
}

const AudioSinkInterface* CurrentAudioSink() {
  return Sink;
}

void SetAudioVolume(uint32_t percent) {
  VolumePercent = static_cast<uint8_t>(percent > 100 ? 100 : percent);
}

uint32_t AudioBytesMixed() {
  return BytesMixed;
}

uint32_t AudioVolume() {
  return VolumePercent;
}
