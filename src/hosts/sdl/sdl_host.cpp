#include "hosts/sdl/sdl_host.h"

#include <cstdio>

#include "hosts/sdl/controls_card.h"
#include "hosts/sdl/sdl_host_parts.h"
#include "hosts/sdl/sdl_key_bindings.h"
#include "hosts/sdl/sdl_pad_bindings.h"
#include "hosts/sdl/sdl_pad_mappings.h"
#include "input/host_input.h"
#include "system/audio_driver.h"
#include "system/host.h"

SdlHostState Sdl = {};

namespace {

// What the pause line says while the menu is open as a pause.
constexpr const char* PausedLine = "Paused - P or Escape to go on";

bool SoundIsOn() {
  return !Sdl.options.soundOn || Sdl.options.soundOn();
}

// The volume keys' choice, shown for a moment over the picture.
void SetVolume(uint32_t volume) {
  SetAudioVolume(volume);
  ShowVolumeNote(volume, SoundIsOn(), SDL_GetTicks());
}

const InputRequests SdlRequests = {SetControlsCardShown, SetVolume};

const HostInterface SdlHostInterface = {
    "sdl", SdlTickCount, SdlSleep, SdlPump, SdlOpenDisplay, SdlShow, SdlCloseDisplay, SdlRaiseWindow,
};

}  // namespace

void WatchSdlNotes() {
  // Only what M did is told, not a tap on the menu's own row nor a
  // replay's switch.
  const int8_t on = SoundIsOn() ? 1 : 0;
  const bool switching = MenuKeysSwitchingSound();
  if (switching && Sdl.soundNoted >= 0 && on != Sdl.soundNoted) ShowSoundNote(on != 0, SDL_GetTicks());
  Sdl.soundNoted = on;
  const char* lasting = Sdl.options.lastingLine ? Sdl.options.lastingLine : "";
  SetOverlayLine(MenuKeysPaused() ? PausedLine : lasting);
}

bool StartSdlHost(const SdlHostOptions& options, char* error, size_t errorSize) {
  Sdl.options = options;
  Sdl.havePicture = 0;
  Sdl.soundNoted = -1;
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
  SetSdlPadBindings(options.config.padBindings);
  StartSdlPadMappings(options.padMappingsPath);
  SetOverlayLine("");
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
