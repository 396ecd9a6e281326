// What the system layer needs of the machine beneath it. Two hosts provide
// it: the SDL2 desktop host and the virtual host of the tests and headless
// runs. Exactly one is in use at a time.
#pragma once

#include <cstdint>

struct DisplayMemoryView;

struct HostInterface {
  const char* name;
  // Milliseconds since the host started.
  uint32_t (*tickCount)();
  // Waits until the tick count has moved on by ms, and as little longer as
  // the host can (0: yield).
  void (*sleep)(uint32_t ms);
  // Feeds what arrived since the last call into the system layer: key
  // changes through SystemKeyEvent, pointer and window events as messages.
  void (*pumpEvents)();
  // Opens what shows the display memory (the desktop host: its window),
  // when GXOpenDisplay is called. Returns false, having said why on stderr,
  // when there is nothing to show it on.
  bool (*openDisplay)();
  // Shows the display memory that the last GXEndDraw completed.
  void (*showDisplay)(const DisplayMemoryView& display);
  // Closes what openDisplay opened, when GXCloseDisplay is called.
  void (*closeDisplay)();
  // Brings the program's window to the front (a later start asked for it);
  // may be null.
  void (*raiseWindow)();
};

// Selects the host; nullptr leaves none (every call then does nothing).
void UseHost(const HostInterface* host);
const HostInterface* CurrentHost();

// A key changed on the host: updates the asynchronous key state and posts
// WM_KEYDOWN / WM_KEYUP to the main window.
void SystemKeyEvent(uint32_t vk, bool down);
