#include "hosts/libretro/libretro_input.h"

#include <cstring>

#include "platform/shell.h"
#include "system/clamp.h"
#include "system/host.h"
#include "system/screen.h"
#include "system/system.h"

namespace {

constexpr int16_t StickThreshold = 0x4000;

struct PenFeed {
  // The touch as the latest run saw it.
  uint8_t down;
  int32_t x;
  int32_t y;
  // A touch began since the last drain, at this point.
  uint8_t pressSeen;
  int32_t pressX;
  int32_t pressY;
  // What the window has been told.
  uint8_t deliveredDown;
  int32_t deliveredX;
  int32_t deliveredY;
};

struct LibretroInputState {
  uint8_t keySent[256];  // the key state the system has been given
  int32_t mouseX;
  int32_t mouseY;
  PenFeed pen;
};

LibretroInputState Input = {};

void ReadKeys(retro_input_state_t state, const PadKeyCodes& codes) {
  const auto pad = [state](unsigned id) { return state(0, RETRO_DEVICE_JOYPAD, 0, id) != 0; };
  const int16_t stickX = state(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X);
  struct Binding {
    uint32_t code;
    bool down;
  };
  const Binding bindings[] = {
      {codes.left, pad(RETRO_DEVICE_ID_JOYPAD_LEFT) || stickX <= -StickThreshold},
      {codes.right, pad(RETRO_DEVICE_ID_JOYPAD_RIGHT) || stickX >= StickThreshold},
      {codes.a, pad(RETRO_DEVICE_ID_JOYPAD_B)},
      {codes.b, pad(RETRO_DEVICE_ID_JOYPAD_A)},
      {codes.c, pad(RETRO_DEVICE_ID_JOYPAD_Y)},
      {codes.d, pad(RETRO_DEVICE_ID_JOYPAD_X)},
  };
  // Two controls may send one code (a settings file may say so): the key is
  // down while either is.
  uint8_t wanted[256] = {};
  for (const Binding& binding : bindings) {
    if (binding.code <= 0xFF && binding.down) wanted[binding.code] = 1;
  }
  for (int code = 0; code < 256; ++code) {
    if (wanted[code] == Input.keySent[code]) continue;
    Input.keySent[code] = wanted[code];
    SystemKeyEvent(static_cast<uint32_t>(code), wanted[code] != 0);
  }
}

void ReadStylus(retro_input_state_t state) {
  Input.mouseX = Clamp(Input.mouseX + state(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_X), 0, ScreenWidth - 1);
  Input.mouseY = Clamp(Input.mouseY + state(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_Y), 0, ScreenHeight - 1);
  bool down = false;
  int32_t x = Input.pen.x;
  int32_t y = Input.pen.y;
  if (state(0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START)) {
    down = true;
    x = MenuIconTouchX;
    y = MenuIconTouchY;
  } else if (state(0, RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_PRESSED)) {
    down = true;
    x = MapPointer(state(0, RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_X), ScreenWidth);
    y = MapPointer(state(0, RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_Y), ScreenHeight);
  } else if (state(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_LEFT)) {
    down = true;
    x = Input.mouseX;
    y = Input.mouseY;
  }
  PenFeed& pen = Input.pen;
  if (down && !pen.down) {
    pen.pressSeen = 1;
    pen.pressX = x;
    pen.pressY = y;
  }
  pen.down = down ? 1 : 0;
  pen.x = x;
  pen.y = y;
}

}  // namespace

int32_t MapPointer(int16_t coordinate, int32_t size) {
  const int32_t offset = static_cast<int32_t>(coordinate) + 0x7FFF;
  return Clamp(offset * size / 0xFFFF, 0, size - 1);
}

void ResetLibretroInput() {
  Input = LibretroInputState{};
  Input.mouseX = 120;
  Input.mouseY = 160;
}

void ReadLibretroInput(retro_input_state_t inputState, const PadKeyCodes& codes) {
  if (!inputState) return;
  ReadKeys(inputState, codes);
  ReadStylus(inputState);
}

void DeliverLibretroPen() {
  PenFeed& pen = Input.pen;
  if (pen.pressSeen) {
    // A new touch: lifted first if the window still holds the last one.
    if (pen.deliveredDown) PostPen(WM_LBUTTONUP, 0, 0);
    PostPen(WM_LBUTTONDOWN, pen.pressX, pen.pressY);
    PostPen(WM_MOUSEMOVE, pen.pressX, pen.pressY);
    pen.pressSeen = 0;
    pen.deliveredDown = 1;
    pen.deliveredX = pen.pressX;
    pen.deliveredY = pen.pressY;
    // A touch already over stays down until the next drain: the frame in
    // between sees it.
    return;
  }
  if (!pen.deliveredDown) return;
  if (!pen.down) {
    PostPen(WM_LBUTTONUP, 0, 0);
    pen.deliveredDown = 0;
    return;
  }
  if (pen.x != pen.deliveredX || pen.y != pen.deliveredY) {
    PostPen(WM_MOUSEMOVE, pen.x, pen.y);
    pen.deliveredX = pen.x;
    pen.deliveredY = pen.y;
  }
}

void ResyncLibretroInput() {
  std::memcpy(Input.keySent, KeyDownStates(), sizeof Input.keySent);
  PenFeed& pen = Input.pen;
  pen.pressSeen = 0;
  pen.deliveredDown = PlatformState.pen.isDown;
  pen.deliveredX = PlatformState.pen.moveX;
  pen.deliveredY = PlatformState.pen.moveY;
  // A touch held across the load counts as a new one only once it is let
  // go and made again.
  pen.down = pen.deliveredDown;
}

const retro_input_descriptor LibretroInputDescriptors[] = {
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Turn left"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Turn right"},
    {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X, "Turn left / right"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "Button A"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Button B"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_Y, "Button C"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_X, "Button D"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Menu (taps the menu icon)"},
    {0, RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_PRESSED, "Stylus (touch)"},
    {0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_LEFT, "Stylus (mouse)"},
    {0, 0, 0, 0, nullptr},
};
