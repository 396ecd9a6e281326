#include "hosts/web/web_input.h"

#include <emscripten.h>

#include <cmath>
#include <cstring>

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

void PostPen(UINT message, int32_t x, int32_t y) {
  const WPARAM buttons = message == WM_LBUTTONUP ? 0 : MK_LBUTTON;
  PostMessage(FindWindow(WindowClassName, nullptr), message, buttons,
              MAKELPARAM(static_cast<uint32_t>(x), static_cast<uint32_t>(y + TaskBarHeight)));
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
  TouchDown(WebMenuIconTapX, WebMenuIconTapY);
  Lift(WebMenuIconTapX, WebMenuIconTapY);
}

// The BackBuffer pixel under a point of the canvas; false outside it.
bool CanvasToBackBuffer(double x, double y, double width, double height, bool clamp, int32_t* bx, int32_t* by) {
  if (!(width > 0) || !(height > 0)) return false;
  const double px = std::floor(x * 240.0 / width);
  const double py = std::floor(y * 320.0 / height);
  const bool inside = px >= 0 && px < 240 && py >= 0 && py < 320;
  if (!inside && !clamp) return false;
  *bx = static_cast<int32_t>(px < 0 ? 0 : px > 239 ? 239 : px);
  *by = static_cast<int32_t>(py < 0 ? 0 : py > 319 ? 319 : py);
  return true;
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

int VirtualKeysOfWebKey(const char* code, uint32_t codes[2]) {
  static const struct {
    const char* name;
    uint32_t vk;
    uint32_t second;
  } Named[] = {
      {"ArrowLeft", VK_LEFT, 0},      {"ArrowRight", VK_RIGHT, 0},     {"ArrowUp", VK_UP, 0},
      {"ArrowDown", VK_DOWN, 0},      {"Escape", VK_ESCAPE, 0},        {"Enter", VK_RETURN, 0},
      {"NumpadEnter", VK_RETURN, 0},  {"Space", VK_SPACE, 0},          {"Backspace", VK_BACK, 0},
      {"Tab", VK_TAB, 0},             {"Minus", VK_OEM_MINUS, 0},      {"Equal", VK_OEM_PLUS, 0},
      {"BracketLeft", VK_OEM_4, 0},   {"BracketRight", VK_OEM_6, 0},   {"Backslash", VK_OEM_5, 0},
      {"Semicolon", VK_OEM_1, 0},     {"Quote", VK_OEM_7, 0},          {"Backquote", VK_OEM_3, 0},
      {"Comma", VK_OEM_COMMA, 0},     {"Period", VK_OEM_PERIOD, 0},    {"Slash", VK_OEM_2, 0},
      {"IntlBackslash", VK_OEM_102, 0}, {"CapsLock", VK_CAPITAL, 0},   {"Insert", VK_INSERT, 0},
      {"Delete", VK_DELETE, 0},       {"Home", VK_HOME, 0},            {"End", VK_END, 0},
      {"PageUp", VK_PRIOR, 0},        {"PageDown", VK_NEXT, 0},        {"ShiftLeft", VK_SHIFT, VK_LSHIFT},
      {"ShiftRight", VK_SHIFT, VK_RSHIFT}, {"ControlLeft", VK_CONTROL, VK_LCONTROL},
      {"ControlRight", VK_CONTROL, VK_RCONTROL}, {"AltLeft", VK_MENU, VK_LMENU}, {"AltRight", VK_MENU, VK_RMENU},
      {"MetaLeft", VK_LWIN, 0},       {"MetaRight", VK_RWIN, 0},       {"ContextMenu", VK_APPS, 0},
      {"NumpadMultiply", VK_MULTIPLY, 0}, {"NumpadAdd", VK_ADD, 0},    {"NumpadSubtract", VK_SUBTRACT, 0},
      {"NumpadDecimal", VK_DECIMAL, 0}, {"NumpadDivide", VK_DIVIDE, 0}, {"NumLock", VK_NUMLOCK, 0},
      {"ScrollLock", VK_SCROLL, 0},   {"Pause", VK_PAUSE, 0},          {"PrintScreen", VK_SNAPSHOT, 0},
  };
  uint32_t vk = 0;
  uint32_t second = 0;
  const size_t length = std::strlen(code);
  if (length == 4 && std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z') {
    vk = static_cast<uint32_t>(code[3]);
  } else if (length == 6 && std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9') {
    vk = static_cast<uint32_t>(code[5]);
  } else if (length == 7 && std::strncmp(code, "Numpad", 6) == 0 && code[6] >= '0' && code[6] <= '9') {
    vk = static_cast<uint32_t>(VK_NUMPAD0 + (code[6] - '0'));
  } else if ((length == 2 || length == 3) && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
    const int n = length == 2 ? code[1] - '0' : (code[1] - '0') * 10 + (code[2] - '0');
    if (n >= 1 && n <= 24) vk = static_cast<uint32_t>(VK_F1 + n - 1);
  } else {
    for (const auto& named : Named) {
      if (std::strcmp(code, named.name) == 0) {
        vk = named.vk;
        second = named.second;
        break;
      }
    }
  }
  // Z, X, C and V are the handheld's four application buttons as well.
  switch (vk) {
    case 'Z': second = VK_APP1; break;
    case 'X': second = VK_APP2; break;
    case 'C': second = VK_APP3; break;
    case 'V': second = VK_APP4; break;
    default: break;
  }
  int n = 0;
  if (vk) codes[n++] = vk;
  if (second) codes[n++] = second;
  return n;
}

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
