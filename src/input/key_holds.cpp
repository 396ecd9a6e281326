#include "input/key_holds.h"

#include <cstring>

#include "system/host.h"
#include "system/system.h"

namespace {

struct KeyHoldState {
  uint8_t holds[256];
};

KeyHoldState Holds = {};
InputButtonCodeQuery ButtonCodeQuery = nullptr;

constexpr uint32_t DefaultButtonCodes[InputButtonCount] = {
    VK_UP, VK_RIGHT, VK_DOWN, VK_LEFT, VK_APP1, VK_APP2, VK_APP3, VK_APP4,
};
constexpr uint32_t DefaultButtonKeys[InputButtonCount] = {VK_UP, VK_RIGHT, VK_DOWN, VK_LEFT, 'Z', 'X', 'C', 'V'};

}  // namespace

void SetInputButtonCodeQuery(InputButtonCodeQuery query) {
  ButtonCodeQuery = query;
}

uint32_t InputButtonCode(int button) {
  if (button < 0 || button >= InputButtonCount) return 0;
  return ButtonCodeQuery ? ButtonCodeQuery(button) : DefaultButtonCodes[button];
}

uint32_t DefaultButtonsOfKey(uint32_t vk) {
  uint32_t buttons = 0;
  for (int button = 0; button < InputButtonCount; ++button) {
    if (vk != 0 && DefaultButtonKeys[button] == vk) buttons |= InputButtonBit(button);
  }
  return buttons;
}

void HoldKeyCode(uint32_t vk) {
  if (vk == 0 || vk > 0xFF) return;
  if (Holds.holds[vk]++ == 0) SystemKeyEvent(vk, true);
}

void ReleaseKeyCode(uint32_t vk) {
  if (vk == 0 || vk > 0xFF || Holds.holds[vk] == 0) return;
  if (--Holds.holds[vk] == 0) SystemKeyEvent(vk, false);
}

void ResetKeyHolds() {
  std::memset(&Holds, 0, sizeof Holds);
}

void ResyncKeyHolds() {
  const uint8_t* down = KeyDownStates();
  for (uint32_t vk = 1; vk < 256; ++vk) {
    const bool held = Holds.holds[vk] != 0;
    if (held != (down[vk] != 0)) SystemKeyEvent(vk, held);
  }
}
