#include "hosts/sdl/sdl_host.h"

#include <cstdio>

#include "hosts/sdl/controls_card.h"
#include "hosts/sdl/sdl_host_parts.h"
#include "hosts/sdl/sdl_key_bindings.h"
#include "input/host_input.h"
#include "system/audio_driver.h"
#include "system/host.h"

SdlHostState Sdl = {};

namespace {

// The volume keys' choice, shown for a moment over the picture.
void SetVolume(uint32_t volume) {
  SetAudioVolume(volume);
  ShowVolumeNote(volume, SDL_GetTicks());
}

const InputRequests SdlRequests = {SetControlsCardShown, SetVolume};

const HostInterface SdlHostInterface = {
    "sdl", SdlTickCount, SdlSleep, SdlPump, SdlOpenDisplay, SdlShow, SdlCloseDisplay, SdlRaiseWindow,
};

}  // namespace

bool StartSdlHost(const SdlHostOptions& options, char* error, size_t errorSize) {
  Sdl.options = options;
  Sdl.havePicture = 0;
  Sdl.counts = SdlPresentCounts{};
  StartSdlClock();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Subsystems start with what needs them: video and gamepads when the
  // display opens, sound with the sound driver.
  if (SDL_Init(0) != 0) {
    std::snprintf(error, errorSize, "cannot start SDL: %s", SDL_GetError());
    return false;
  }
  CatchSdlStopSignals();
  SetSdlKeyBindings(options.config.bindings);
  SetSdlTextPainter(options.painter);
  SetAudioVolume(options.config.volume);
  StartInput(options.input, SdlRequests, options.buttonCode);
  UseHost(&SdlHostInterface);
  return true;
}

void StopSdlHost() {
  if (CurrentHost() == &SdlHostInterface) UseHost(nullptr);
  SdlCloseDisplay();
  SDL_Quit();
}
