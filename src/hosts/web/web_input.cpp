/*
 * Carries the page's calls into the input model. Key codes become a hash id plus Windows codes,
 * canvas points become BackBuffer pixels through CanvasToBackBuffer, and button numbers and pad
 * bits are translated by the tables below. Nothing is remembered here between calls: what is held
 * is known to the input model.
 */
#include "hosts/web/web_input.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
// Built natively for the tests, which call these functions as the page does.
#define EMSCRIPTEN_KEEPALIVE
#endif

#include <cmath>

#include "hosts/web/web_mapping.h"
#include "input/host_input.h"

namespace {

constexpr int MaxPads = 4;
// Indexed by the page's button number, so the order must match the page's script.
constexpr int ScreenButtons[] = {InputButtonLeft, InputButtonRight, InputButtonA};

constexpr struct {
  int web;
  InputPadButton pad;
} PadButtons[] = {
    {WebPadA, InputPadA},       {WebPadB, InputPadB},       {WebPadX, InputPadX},
    {WebPadY, InputPadY},       {WebPadStart, InputPadStart}, {WebPadUp, InputPadUp},
    {WebPadDown, InputPadDown}, {WebPadLeft, InputPadLeft}, {WebPadRight, InputPadRight},
};

// A stick's -1..1 as the model's -32767..32767.
int32_t StickValue(double value) {
  // NaN would slip through both comparisons below, and converting it to an integer is undefined.
  if (!std::isfinite(value)) return 0;
  const double clamped = value < -1 ? -1 : value > 1 ? 1 : value;
  // The fraction is cut off: 0.5 gives 16383, which is past StickPress, and 0.3 gives 9830, which
  // is below StickRelease.
  return static_cast<int32_t>(clamped * 32767);
}

// The id a key is known by in the input model: its code's FNV-1a hash.
uint32_t WebKeyId(const char* code) {
  uint32_t hash = 2166136261u;
  for (const char* c = code; *c; ++c) hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
  return hash;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tavoni_key(const char* code, int down) {
  // Press and release hash the same string, so the release finds its key by the id alone.
  const uint32_t id = WebKeyId(code);
  if (!down) {
    InputKeyUp(id);
    return;
  }
  uint32_t codes[2] = {0, 0};
  const int n = VirtualKeysOfWebKey(code, codes);
  InputKeyDown(id, codes, n, n > 0 ? DefaultButtonsOfKey(codes[0]) : 0);
}

EMSCRIPTEN_KEEPALIVE int tavoni_pointer_down(double x, double y, double width, double height) {
  int32_t bx;
  int32_t by;
  // A miss is still passed on, as x = -1, because a press beside the picture can put the card
  // away.
  if (!CanvasToBackBuffer(x, y, width, height, false, &bx, &by)) bx = by = -1;
  return InputPointerDown(StylusTouch, bx, by) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void tavoni_pointer_move(double x, double y, double width, double height) {
  int32_t bx;
  int32_t by;
  if (CanvasToBackBuffer(x, y, width, height, true, &bx, &by)) InputPointerMove(StylusTouch, bx, by);
}

EMSCRIPTEN_KEEPALIVE void tavoni_pointer_up(double x, double y, double width, double height) {
  // The zeros are used if the mapping fails, so that the lift is still delivered.
  int32_t bx = 0;
  int32_t by = 0;
  CanvasToBackBuffer(x, y, width, height, true, &bx, &by);
  InputPointerUp(StylusTouch, bx, by);
}

EMSCRIPTEN_KEEPALIVE void tavoni_screen_button(int button, int down) {
  if (button < 0 || button >= static_cast<int>(sizeof ScreenButtons / sizeof ScreenButtons[0])) return;
  InputScreenButton(ScreenButtons[button], down != 0);
}

EMSCRIPTEN_KEEPALIVE void tavoni_gamepad(int pad, int buttons, double stickX, double stickY) {
  if (pad < 0 || pad >= MaxPads) return;
  uint32_t bits = 0;
  for (const auto& button : PadButtons) {
    // The two enums number the buttons differently: A and Up together are 33 from the page and
    // become 17 here.
    if (buttons & button.web) bits |= InputPadBit(button.pad);
  }
  InputPadState(pad, bits, StickValue(stickX), StickValue(stickY));
}

EMSCRIPTEN_KEEPALIVE void tavoni_gamepad_gone(int pad) {
  if (pad >= 0 && pad < MaxPads) InputPadGone(pad);
}

EMSCRIPTEN_KEEPALIVE void tavoni_menu_icon() {
  TapMenuIconByInput();
}

EMSCRIPTEN_KEEPALIVE void tavoni_focus_lost() {
  InputFocusLost();
}

EMSCRIPTEN_KEEPALIVE void tavoni_release_all() {
  ReleaseAllInput();
}

}  // extern "C"
