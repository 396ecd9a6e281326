/*
 * Puts the process-wide state back to its start under a chosen host, and points the game at a
 * caller's pixel buffer.
 */
#include "app/virtual_process.h"

#include <cstring>

#include "game/game_reset.h"
#include "gfx/blitter.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/shell.h"
#include "system/system.h"

void StartFreshProcess(void (*useHost)(), DisplayKind display) {
  ResetSystem();
  ResetPlatformState();
  useHost();
  ResetGameState();
  SelectDisplayKind(display);
}

void StartVirtualProcess(DisplayKind display) {
  StartFreshProcess(UseVirtualHost, display);
}

// The buffer must hold BackBufferPixels pixels and stay valid as long as both pointers name it;
// its old contents are cleared.
void UseBufferAndDisplay(uint16_t* buffer) {
  std::memset(buffer, 0, BackBufferPixels * sizeof *buffer);
  PlatformState.backBuffer = buffer;
  BackBuffer = buffer;
  GXOpenDisplay(nullptr, GX_FULLSCREEN);
  const GXDisplayProperties properties = GXGetDisplayProperties();
  PlatformState.display = DisplayInfo{properties.cBPP, properties.cbxPitch, properties.cbyPitch};
}
