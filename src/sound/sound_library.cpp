// Setting the library up at start-up and releasing it at the end.
#include "system/mikmod_library.h"

#include "platform/shell.h"
#include "sound/sound.h"

namespace {

// The library keeps its lists of drivers and loaders for the whole process,
// and registering a loader a second time turns its list into a loop that
// the next registration never leaves. So the lists are made once, even when
// the sound is started again in the same process (as the tests do).
uint8_t SoundListsRegistered = 0;

}  // namespace

void (*RegisterSoundDrivers)() = nullptr;

void StartSound() {
  if (!SoundListsRegistered) {
    // The host has installed our own output driver first, so that the
    // library's automatic choice takes it; the silent driver is there for
    // when no device answers.
    if (RegisterSoundDrivers) {
      RegisterSoundDrivers();
    } else {
      MikMod_RegisterDriver(&drv_nos);
    }
    SoundListsRegistered = 1;
  }

  // 8-bit mono, effects mixed in software, no interpolation, no surround.
  md_mode = DMODE_SOFT_SNDFX;
  md_mixfreq = 11025;
  md_reverb = 0;
  // The library's automatic choice of device: the library remembers the
  // device it chose last, so a start after a silent fallback would stay
  // silent otherwise.
  md_device = 0;

  StartFrameTimer();
  int failed = MikMod_Init("");
  while (failed && GetFrameTimerElapsed() < 1000) {
    PresentAndPump();
    failed = MikMod_Init("");
  }
  if (failed) {
    // No output device answered within a second. The library's silent
    // driver lets the effects load and be started all the same; without any
    // driver the library would crash in the first load.
    md_device = static_cast<UWORD>(MikMod_DriverFromAlias("nosound"));
    if (md_device) failed = MikMod_Init("");
  }
  SoundLibraryReady = failed ? 0 : 1;

  if (SoundLibraryReady) {
    MikMod_SetNumVoices(-1, 4);  // no music voices, four for effects
    LibraryNextVoice = 0;        // the library's turn starts again at voice 0
    MikMod_EnableOutput();
  }
}

void StopSound() {
  // The samples go first: the library must still be running to free them.
  for (SAMPLE*& sample : SoundSamples) {
    Sample_Free(sample);
    sample = nullptr;
  }
  MikMod_Exit();
  SoundLibraryReady = 0;
}
