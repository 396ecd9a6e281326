#include "input/key_holds.h"

#include "system/host.h"
#include "system/system.h"

namespace {

struct KeyHoldState {
  uint8_t holds[256];
  // The key frame now, and the frames each code last went down and up in
  // the system; the frames count from 2, so that 0 is long ago.
  uint32_t frame;
  uint32_t downFrame[256];
  uint32_t upFrame[256];
};

constexpr uint32_t FirstKeyFrame = 2;

KeyHoldState Holds = {{}, FirstKeyFrame, {}, {}};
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
  if (Holds.holds[vk]++ == 0) {
    Holds.downFrame[vk] = Holds.frame;
    SystemKeyEvent(vk, true);
  }
}

void ReleaseKeyCode(uint32_t vk) {
  if (vk == 0 || vk > 0xFF || Holds.holds[vk] == 0) return;
  if (--Holds.holds[vk] == 0) {
    Holds.upFrame[vk] = Holds.frame;
    SystemKeyEvent(vk, false);
  }
}

void NextKeyFrame() {
  ++Holds.frame;
}

namespace {

// Pressed in this frame or the last, or let go in this one: the game would
// see no frame without it in between.
bool SeenUpSinceItsPress(uint32_t vk) {
  return Holds.frame - Holds.downFrame[vk] >= 2 && Holds.frame - Holds.upFrame[vk] >= 1;
}

bool IsActionCode(uint32_t vk) {
  for (int button = InputButtonA; button <= InputButtonD; ++button) {
    if (InputButtonCode(button) == vk) return true;
  }
  return false;
}

// The game sees the buttons A to D as one ("any button"): a press of one
// of them is its own only after a frame without any.
bool ActionCodesSeenUp() {
  for (int button = InputButtonA; button <= InputButtonD; ++button) {
    const uint32_t code = InputButtonCode(button);
    if (code == 0 || code > 0xFF) continue;
    if (Holds.holds[code] != 0) return true;  // one is held: nothing to tell apart
  }
  for (int button = InputButtonA; button <= InputButtonD; ++button) {
    const uint32_t code = InputButtonCode(button);
    if (code != 0 && code <= 0xFF && !SeenUpSinceItsPress(code)) return false;
  }
  return true;
}

}  // namespace

bool IsKeyCodeFree(uint32_t vk) {
  if (vk == 0 || vk > 0xFF || Holds.holds[vk] != 0) return true;
  // The game reads only the codes of its eight buttons.
  bool read = false;
  for (int button = 0; button < InputButtonCount && !read; ++button) read = InputButtonCode(button) == vk;
  if (!read) return true;
  if (IsActionCode(vk)) return ActionCodesSeenUp();
  if (!SeenUpSinceItsPress(vk)) return false;
  const uint32_t right = InputButtonCode(InputButtonRight);
  const uint32_t left = InputButtonCode(InputButtonLeft);
  const uint32_t other = vk == right ? left : vk == left ? right : 0;
  return other == 0 || other == vk || other > 0xFF || Holds.downFrame[other] != Holds.frame;
}

void ResetKeyHolds() {
  Holds = KeyHoldState{{}, FirstKeyFrame, {}, {}};
}

void ResyncKeyHolds() {
  const uint8_t* down = KeyDownStates();
  for (uint32_t vk = 1; vk < 256; ++vk) {
    const bool held = Holds.holds[vk] != 0;
    if (held != (down[vk] != 0)) SystemKeyEvent(vk, held);
  }
}
