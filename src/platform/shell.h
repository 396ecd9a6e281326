// The platform shell: the one window, the BackBuffer, the display
// properties, the stylus state, the frame timer and present-and-pump.
#pragma once

#include <cstdint>

#include "system/screen.h"
#include "system/system.h"

struct PenState {
  int32_t downX;   // x of the last pen-down
  int32_t downY;   // y of the last pen-down, corrected by 26
  int32_t moveX;   // x of the last pen move
  int32_t moveY;   // y of the last pen move, corrected by 26
  uint8_t isDown;  // 1 while the pen is on the screen
};

struct DisplayInfo {
  int32_t cBPP;
  int32_t cbxPitch;
  int32_t cbyPitch;
};

struct PlatformStateRecord {
  HWND window;
  uint16_t* backBuffer;
  DisplayInfo display;
  uint32_t timerStart;
  PenState pen;
  uint8_t quitRequested;  // the window was closed, or a signal asked to end
};

extern PlatformStateRecord PlatformState;

constexpr int32_t BackBufferPixels = ScreenWidth * ScreenHeight;
// The amount by which the full-screen step moves the window up; stylus
// positions arrive offset by it.
constexpr int32_t TaskBarHeight = 26;

extern const char WindowClassName[];  // "tavoni": class, title and instance key
constexpr int ProgramIconId = 101;     // the program's icon resource

// ---- What the game uses --------------------------------------------------

uint16_t* GetBackBuffer();
// Presents the BackBuffer, then dispatches every pending window message.
void PresentAndPump();
// Called at the end of every drain of PresentAndPump; nullptr: none.
using DrainEndHook = void (*)();
void SetDrainEndHook(DrainEndHook hook);
void StartFrameTimer();
// Milliseconds since StartFrameTimer, right across the wrap of the tick.
int32_t GetFrameTimerElapsed();

int32_t GetPenDownX();
int32_t GetPenDownY();
int32_t GetPenX();
int32_t GetPenY();
int32_t IsPenDown();

// Whether the program has been asked from outside to end (the window closed,
// SIGINT, SIGTERM or SIGHUP). The main loop then ends as "Quit" does.
uint8_t IsQuitRequested();

// ---- The shell's own parts ------------------------------------------------

// Copies the BackBuffer into the display memory in the display's depth.
void PresentFrame();

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Posts a stylus message (WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP) to the
// main window as the touch screen does: (x, y) in BackBuffer pixels, y
// offset by the task bar's height. The hosts deliver their touches so.
void PostPen(UINT message, int32_t x, int32_t y);

// The full-screen step: false takes the screen, true gives it back.
void SetTaskBarVisible(bool visible);

WORD RegisterWindowClass(HINSTANCE instance);
int CreateMainWindow(HINSTANCE instance, int showCommand);

// Puts the shell back to process start (tests).
void ResetPlatformState();
