// The asynchronous key state: for every key whether it is down now and
// whether it went down since it was last queried.
#include "system/host.h"
#include "system/system.h"
#include "system/system_internal.h"

KeyStateTable KeyStates;

namespace {
KeyQueryHook KeyQueryObserver = nullptr;
}

void SetKeyQueryHook(KeyQueryHook hook) {
  KeyQueryObserver = hook;
}

uint8_t* KeyDownStates() {
  return KeyStates.down;
}

uint8_t* KeyLatchStates() {
  return KeyStates.pressedSinceQuery;
}

void ResetKeyStates() {
  KeyStates = KeyStateTable{};
  KeyQueryObserver = nullptr;
}

void SystemKeyEvent(uint32_t vk, bool down) {
  if (vk > 0xFF) return;
  const bool wasDown = KeyStates.down[vk] != 0;
  KeyStates.down[vk] = down ? 1 : 0;
  if (down && !wasDown) KeyStates.pressedSinceQuery[vk] = 1;
  HWND window = FindWindow(nullptr, nullptr);
  if (window) PostMessage(window, down ? WM_KEYDOWN : WM_KEYUP, vk, 0);
}

SHORT GetAsyncKeyState(int vk) {
  // A code no key has is never down; it is still a query like any other.
  uint16_t result = 0;
  if (vk >= 0 && vk <= 0xFF) {
    if (KeyStates.down[vk]) result |= 0x8000;
    if (KeyStates.pressedSinceQuery[vk]) result |= 0x0001;
    KeyStates.pressedSinceQuery[vk] = 0;
  }
  return KeyQueryObserver ? KeyQueryObserver(static_cast<SHORT>(result)) : static_cast<SHORT>(result);
}
