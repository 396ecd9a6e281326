#include "hosts/web/web_input.h"

#include <emscripten.h>

#include <cstring>

#include "hosts/web/web_mapping.h"
#include "platform/menu_icon.h"
#include "platform/shell.h"
#include "system/host.h"
#include "system/system.h"

namespace {

constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr int MaxPads = 4;
constexpr int ScreenButtons = 3;
// The stick counts as pushed beyond the first value and as back in the
// middle below the second, so that it does not flicker at the edge.
constexpr double StickPress = 0.5;
constexpr double StickRelease = 0.3;

// The inputs of one gamepad that hold a key down.
enum PadInput : int {
  PadDpadUp,
  PadDpadDown,
  PadDpadLeft,
  PadDpadRight,
  PadStickUp,
  PadStickDown,
  PadStickLeft,
  PadStickRight,
  PadA,
  PadB,
  PadX,
  PadY,
  PadInputCount,
};

constexpr uint32_t PadCodes[PadInputCount] = {
    VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_APP1, VK_APP2, VK_APP3, VK_APP4,
};
constexpr uint32_t ScreenButtonCodes[ScreenButtons] = {VK_LEFT, VK_RIGHT, VK_APP1};

struct KeyHeld {
  char code[24];
  uint8_t vk[2];
};

struct WebInputState {
  uint8_t holds[256];  // how many things hold each virtual key down
  KeyHeld keys[32];    // the keys down now and the codes they reported
  uint32_t padHeld[MaxPads];
  uint8_t padStart[MaxPads];
  uint8_t screenHeld[ScreenButtons];
  uint8_t pointerDown;
  uint8_t downSinceDrain;  // a pen went down that no drain has seen yet
  uint8_t liftPending;     // ... and went up again: lifted at the next drain
  int32_t liftX;
  int32_t liftY;
};

WebInputState Input = {};

void Hold(uint32_t vk) {
  if (vk == 0 || vk > 0xFF) return;
  if (Input.holds[vk]++ == 0) SystemKeyEvent(vk, true);
}

void Release(uint32_t vk) {
  if (vk == 0 || vk > 0xFF || Input.holds[vk] == 0) return;
  if (--Input.holds[vk] == 0) SystemKeyEvent(vk, false);
}

void PostPendingLift() {
  if (!Input.liftPending) return;
  Input.liftPending = 0;
  PostPen(WM_LBUTTONUP, Input.liftX, Input.liftY);
}

void Lift(int32_t x, int32_t y) {
  if (Input.downSinceDrain) {
    Input.liftPending = 1;
    Input.liftX = x;
    Input.liftY = y;
  } else {
    PostPen(WM_LBUTTONUP, x, y);
  }
}

void TouchDown(int32_t x, int32_t y) {
  PostPendingLift();
  PostPen(WM_MOUSEMOVE, x, y);
  PostPen(WM_LBUTTONDOWN, x, y);
  Input.downSinceDrain = 1;
}

// A touch on the menu icon, lifted at the next drain but one. Nothing
// happens while the pen is on the screen already.
void TapMenuIcon() {
  if (Input.pointerDown || Input.liftPending) return;
  TouchDown(MenuIconTapX, MenuIconTapY);
  Lift(MenuIconTapX, MenuIconTapY);
}

void SetPadInput(int pad, int input, bool on) {
  const uint32_t bit = 1u << input;
  if (on == ((Input.padHeld[pad] & bit) != 0)) return;
  if (on) {
    Input.padHeld[pad] |= bit;
    Hold(PadCodes[input]);
  } else {
    Input.padHeld[pad] &= ~bit;
    Release(PadCodes[input]);
  }
}

void StickAxis(int pad, double value, int negative, int positive) {
  const bool wasNegative = (Input.padHeld[pad] & (1u << negative)) != 0;
  const bool wasPositive = (Input.padHeld[pad] & (1u << positive)) != 0;
  SetPadInput(pad, negative, value <= -StickPress || (wasNegative && value < -StickRelease));
  SetPadInput(pad, positive, value >= StickPress || (wasPositive && value > StickRelease));
}

void ReleasePad(int pad) {
  for (int input = 0; input < PadInputCount; ++input) SetPadInput(pad, input, false);
  Input.padStart[pad] = 0;
}

}  // namespace

void ResetWebInput() {
  std::memset(&Input, 0, sizeof Input);
}

void BeginWebInputPump() {
  // A lift held back since the last drain goes now; one that came with a
  // pen-down this drain sees waits for the next.
  if (!Input.downSinceDrain) PostPendingLift();
  Input.downSinceDrain = 0;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void tavoni_key(const char* code, int down) {
  KeyHeld* slot = nullptr;
  for (KeyHeld& key : Input.keys) {
    if (key.code[0] && std::strcmp(key.code, code) == 0) slot = &key;
  }
  if (!down) {
    if (!slot) return;
    Release(slot->vk[0]);
    Release(slot->vk[1]);
    *slot = KeyHeld{};
    return;
  }
  if (slot) return;  // already down
  for (KeyHeld& key : Input.keys) {
    if (!key.code[0]) {
      slot = &key;
      break;
    }
  }
  uint32_t codes[2] = {0, 0};
  const int n = VirtualKeysOfWebKey(code, codes);
  if (slot && n > 0 && std::strlen(code) < sizeof slot->code) {
    std::strcpy(slot->code, code);
    for (int i = 0; i < n; ++i) {
      slot->vk[i] = static_cast<uint8_t>(codes[i]);
      Hold(codes[i]);
    }
  }
  if (std::strcmp(code, "Escape") == 0) TapMenuIcon();
}

EMSCRIPTEN_KEEPALIVE int tavoni_pointer_down(double x, double y, double width, double height) {
  if (Input.pointerDown) return 0;
  int32_t bx;
  int32_t by;
  if (!CanvasToBackBuffer(x, y, width, height, false, &bx, &by)) return 0;
  Input.pointerDown = 1;
  TouchDown(bx, by);
  return 1;
}

EMSCRIPTEN_KEEPALIVE void tavoni_pointer_move(double x, double y, double width, double height) {
  if (!Input.pointerDown) return;
  int32_t bx;
  int32_t by;
  if (CanvasToBackBuffer(x, y, width, height, true, &bx, &by)) PostPen(WM_MOUSEMOVE, bx, by);
}

EMSCRIPTEN_KEEPALIVE void tavoni_pointer_up(double x, double y, double width, double height) {
  if (!Input.pointerDown) return;
  int32_t bx = 0;
  int32_t by = 0;
  if (CanvasToBackBuffer(x, y, width, height, true, &bx, &by)) PostPen(WM_MOUSEMOVE, bx, by);
  Lift(bx, by);
  Input.pointerDown = 0;
}

EMSCRIPTEN_KEEPALIVE void tavoni_screen_button(int button, int down) {
  if (button < 0 || button >= ScreenButtons) return;
  const uint8_t held = down ? 1 : 0;
  if (Input.screenHeld[button] == held) return;
  Input.screenHeld[button] = held;
  if (held) {
    Hold(ScreenButtonCodes[button]);
  } else {
    Release(ScreenButtonCodes[button]);
  }
}

EMSCRIPTEN_KEEPALIVE void tavoni_gamepad(int pad, int buttons, double stickX, double stickY) {
  if (pad < 0 || pad >= MaxPads) return;
  SetPadInput(pad, PadDpadUp, (buttons & WebPadUp) != 0);
  SetPadInput(pad, PadDpadDown, (buttons & WebPadDown) != 0);
  SetPadInput(pad, PadDpadLeft, (buttons & WebPadLeft) != 0);
  SetPadInput(pad, PadDpadRight, (buttons & WebPadRight) != 0);
  SetPadInput(pad, PadA, (buttons & WebPadA) != 0);
  SetPadInput(pad, PadB, (buttons & WebPadB) != 0);
  SetPadInput(pad, PadX, (buttons & WebPadX) != 0);
  SetPadInput(pad, PadY, (buttons & WebPadY) != 0);
  StickAxis(pad, stickX, PadStickLeft, PadStickRight);
  StickAxis(pad, stickY, PadStickUp, PadStickDown);
  const uint8_t start = (buttons & WebPadStart) != 0 ? 1 : 0;
  if (start && !Input.padStart[pad]) TapMenuIcon();
  Input.padStart[pad] = start;
}

EMSCRIPTEN_KEEPALIVE void tavoni_gamepad_gone(int pad) {
  if (pad >= 0 && pad < MaxPads) ReleasePad(pad);
}

EMSCRIPTEN_KEEPALIVE void tavoni_menu_icon() {
  TapMenuIcon();
}

EMSCRIPTEN_KEEPALIVE void tavoni_release_all() {
  for (KeyHeld& key : Input.keys) {
    if (!key.code[0]) continue;
    Release(key.vk[0]);
    Release(key.vk[1]);
    key = KeyHeld{};
  }
  for (int pad = 0; pad < MaxPads; ++pad) ReleasePad(pad);
  for (int button = 0; button < ScreenButtons; ++button) tavoni_screen_button(button, 0);
  if (Input.pointerDown) {
    Lift(0, 0);
    Input.pointerDown = 0;
  }
}

}  // extern "C"
