#include "app/win_main.h"

#include "game/main_loop.h"
#include "platform/shell.h"
#include "system/gx.h"
#include "system/report.h"

namespace {

// The open display's depth and pitches, for the present.
void TakeDisplayProperties() {
  const GXDisplayProperties properties = GXGetDisplayProperties();
  PlatformState.display = DisplayInfo{properties.cBPP, properties.cbxPitch, properties.cbyPitch};
}

}  // namespace

bool StartWinMain(HINSTANCE instance, int showCommand, int* status) {
  *status = 0;
  // One copy only: a second start shows the running copy's window and ends
  // before it touches the buffer, the display or the task bar.
  HWND running = FindWindow(WindowClassName, nullptr);
  if (running) {
    ShowWindow(running, SW_SHOW);
    return false;
  }

  // Cleared: the wait for a sound device at start-up presents the screen
  // before the game has drawn anything, and it should show black.
  constexpr size_t BackBufferBytes = BackBufferPixels * sizeof(uint16_t);
  PlatformState.backBuffer = static_cast<uint16_t*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, BackBufferBytes));
  if (!PlatformState.backBuffer) {
    ReportFailure("not enough memory for the %zu-byte frame buffer", BackBufferBytes);
    *status = 1;
    return false;
  }

  // Without a display there is nothing to play on (the host has said why).
  if (!GXOpenDisplay(nullptr, GX_FULLSCREEN)) {
    LocalFree(PlatformState.backBuffer);
    PlatformState.backBuffer = nullptr;
    *status = 1;
    return false;
  }
  GXOpenInput();
  TakeDisplayProperties();
  PlatformState.pen.isDown = 0;
  // The window does not exist yet: only the task bar is hidden.
  SetTaskBarVisible(false);

  // Should the window fail, the screen is still given back on the way out.
  if (!RegisterWindowClass(instance) || !CreateMainWindow(instance, showCommand)) {
    EndWinMain();
    return false;
  }
  return true;
}

void ChangeDisplay(DisplayKind kind) {
  GXCloseDisplay();
  SelectDisplayKind(kind);
  GXOpenDisplay(nullptr, GX_FULLSCREEN);
  TakeDisplayProperties();
}

void EndWinMain() {
  // The window is not destroyed: it ends with the process.
  SetTaskBarVisible(true);
  GXCloseInput();
  GXCloseDisplay();
  LocalFree(PlatformState.backBuffer);
  PlatformState.backBuffer = nullptr;
}

int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand) {
  int status = 0;
  if (!StartWinMain(instance, showCommand, &status)) return status;
  MainLoop();
  EndWinMain();
  return 0;
}
