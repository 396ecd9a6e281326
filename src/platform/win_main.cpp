// Process entry once a host is chosen: one copy only, the BackBuffer, the
// display and buttons, the window, the game's main loop, and the way back.
#include <cstdio>
#include <cstdlib>

#include "game/main_loop.h"
#include "platform/gx.h"
#include "platform/shell.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand) {
  HWND running = FindWindow(WindowClassName, nullptr);
  if (running) {
    ShowWindow(running, SW_SHOW);
    return 0;
  }

  PlatformState.backBuffer = static_cast<uint16_t*>(std::malloc(BackBufferPixels * sizeof(uint16_t)));
  if (!PlatformState.backBuffer) {
    std::fprintf(stderr, "tavoni: not enough memory for the %d-byte frame buffer\n",
                 static_cast<int>(BackBufferPixels * sizeof(uint16_t)));
    return 1;
  }

  GXOpenDisplay(nullptr, GX_FULLSCREEN);
  GXOpenInput();
  const GXDisplayProperties properties = GXGetDisplayProperties();
  PlatformState.display = DisplayInfo{properties.cBPP, properties.cbxPitch, properties.cbyPitch};
  PlatformState.pen.isDown = 0;
  SetTaskBarVisible(false);

  int status = 0;
  if (RegisterWindowClass(instance) && CreateMainWindow(instance, showCommand)) {
    MainLoop();
    SetTaskBarVisible(true);
    GXCloseInput();
    GXCloseDisplay();
  }
  std::free(PlatformState.backBuffer);
  PlatformState.backBuffer = nullptr;
  return status;
}
