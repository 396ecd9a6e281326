// Process entry once a host is chosen: one copy only, the BackBuffer, the
// display and buttons, the window, the game's main loop, and the way back.
#include <cstdio>

#include "game/main_loop.h"
#include "platform/gx.h"
#include "platform/shell.h"

namespace {

// Gives the screen back, closes the display interface and frees the buffer.
void ShutDown() {
  SetTaskBarVisible(true);
  GXCloseInput();
  GXCloseDisplay();
  LocalFree(PlatformState.backBuffer);
  PlatformState.backBuffer = nullptr;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand) {
  // One copy only: a second start shows the running copy's window and ends
  // before it touches the buffer, the display or the task bar.
  HWND running = FindWindow(WindowClassName, nullptr);
  if (running) {
    ShowWindow(running, SW_SHOW);
    return 0;
  }

  // Cleared: the wait for a sound device at start-up presents the screen
  // before the game has drawn anything, and it should show black.
  constexpr size_t BackBufferBytes = BackBufferPixels * sizeof(uint16_t);
  PlatformState.backBuffer = static_cast<uint16_t*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, BackBufferBytes));
  if (!PlatformState.backBuffer) {
    std::fprintf(stderr, "tavoni: not enough memory for the %zu-byte frame buffer\n", BackBufferBytes);
    return 1;
  }

  // Without a display there is nothing to play on (the host has said why).
  if (!GXOpenDisplay(nullptr, GX_FULLSCREEN)) {
    LocalFree(PlatformState.backBuffer);
    PlatformState.backBuffer = nullptr;
    return 1;
  }
  GXOpenInput();
  const GXDisplayProperties properties = GXGetDisplayProperties();
  PlatformState.display = DisplayInfo{properties.cBPP, properties.cbxPitch, properties.cbyPitch};
  PlatformState.pen.isDown = 0;
  // The window does not exist yet: only the task bar is hidden.
  SetTaskBarVisible(false);

  // Should the window fail, the screen is still given back on the way out.
  if (!RegisterWindowClass(instance) || !CreateMainWindow(instance, showCommand)) {
    ShutDown();
    return 0;
  }

  MainLoop();
  // The window is not destroyed: it ends with the process.
  ShutDown();
  return 0;
}
