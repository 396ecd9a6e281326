/*
 * Holds the shell's shared record and runs the end of a frame: the BackBuffer is shown, the host's
 * events are taken in, and the message queue is emptied before the hook is called. The pen, quit
 * and BackBuffer getters just read the record as it stands.
 */
#include "platform/shell.h"

#include <cstring>


PlatformStateRecord PlatformState = {};
const char WindowClassName[] = "tavoni";

namespace {
DrainEndHook DrainObserver = nullptr;
}

void SetDrainEndHook(DrainEndHook hook) {
  DrainObserver = hook;
}

void ResetPlatformState() {
  std::memset(&PlatformState, 0, sizeof PlatformState);
  DrainObserver = nullptr;
}

uint16_t* GetBackBuffer() {
  return PlatformState.backBuffer;
}

void PresentAndPump() {
  PresentFrame();
  PumpHostEvents();
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    GetMessage(&message, nullptr, 0, 0);
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
  // The frame ends here: a recording keeps what it read, a replay puts the
  // recorded pen and quit in place.
  if (DrainObserver) DrainObserver();
}

void StartFrameTimer() {
  PlatformState.timerStart = GetTickCount();
}

int32_t GetFrameTimerElapsed() {
  // The unsigned difference stays right across the wrap: from 0xFFFFFFF0 to 0x10 it is 32 ms.
  return static_cast<int32_t>(GetTickCount() - PlatformState.timerStart);
}

int32_t GetPenDownX() { return PlatformState.pen.downX; }
int32_t GetPenDownY() { return PlatformState.pen.downY; }
int32_t GetPenX() { return PlatformState.pen.moveX; }
int32_t GetPenY() { return PlatformState.pen.moveY; }
int32_t IsPenDown() { return PlatformState.pen.isDown; }

uint8_t IsQuitRequested() {
  return PlatformState.quitRequested;
}
