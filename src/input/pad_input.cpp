#include "input/host_input.h"

#include <cstring>

#include "input/input_parts.h"

namespace {

constexpr int MaxPads = 8;

// A pad's inputs that hold a code: its buttons, then the stick's four
// directions.
enum PadInput : int {
  PadStickUp = InputPadButtonCount,
  PadStickDown,
  PadStickLeft,
  PadStickRight,
  PadInputCount,
};

// The button of the settings record each pad input presses (-1: none).
constexpr int PadInputButtons[PadInputCount] = {
    InputButtonUp, InputButtonDown, InputButtonLeft, InputButtonRight, InputButtonA, InputButtonB,
    InputButtonC,  InputButtonD,    -1,              InputButtonUp,    InputButtonDown, InputButtonLeft,
    InputButtonRight,
};

struct Pad {
  uint8_t inUse;
  int32_t id;
  uint32_t held;                 // PadInput bits
  uint32_t reported;             // a polled pad: the buttons at its last poll
  uint8_t codes[PadInputCount];  // the code each held input holds
};

struct PadInputState {
  Pad pads[MaxPads];
};

PadInputState Input = {};

Pad* PadOf(int32_t id) {
  for (Pad& pad : Input.pads) {
    if (pad.inUse && pad.id == id) return &pad;
  }
  for (Pad& pad : Input.pads) {
    if (pad.inUse) continue;
    pad = Pad{};
    pad.inUse = 1;
    pad.id = id;
    return &pad;
  }
  return nullptr;
}

void SetPadInput(Pad* pad, int input, bool on) {
  if (!pad) return;
  const uint32_t bit = 1u << input;
  if (on == ((pad->held & bit) != 0)) return;
  if (on) {
    pad->held |= bit;
    const int button = PadInputButtons[input];
    const uint32_t code = button >= 0 ? InputButtonCode(button) : 0;
    pad->codes[input] = code <= 0xFF ? static_cast<uint8_t>(code) : 0;
    HoldKeyCode(pad->codes[input]);
  } else {
    pad->held &= ~bit;
    ReleaseKeyCode(pad->codes[input]);
    pad->codes[input] = 0;
  }
}

void ReleasePad(Pad* pad) {
  for (int input = 0; input < PadInputCount; ++input) SetPadInput(pad, input, false);
}

MenuPadButton MenuButtonOf(InputPadButton button) {
  switch (button) {
    case InputPadUp: return MenuPadUp;
    case InputPadDown: return MenuPadDown;
    case InputPadLeft: return MenuPadLeft;
    case InputPadRight: return MenuPadRight;
    case InputPadStart: return MenuPadStart;
    default: return MenuPadFace;
  }
}

// One stick axis: the negative and the positive direction it can hold.
void StickAxis(Pad* pad, int32_t value, int negative, int positive) {
  if (!pad) return;
  const bool wasNegative = (pad->held & (1u << negative)) != 0;
  const bool wasPositive = (pad->held & (1u << positive)) != 0;
  SetPadInput(pad, negative, value <= -StickPress || (wasNegative && value < -StickRelease));
  SetPadInput(pad, positive, value >= StickPress || (wasPositive && value > StickRelease));
}

}  // namespace

void ResetInputPads() {
  std::memset(&Input, 0, sizeof Input);
}

void ReleaseInputPads() {
  for (Pad& pad : Input.pads) {
    if (pad.inUse) ReleasePad(&pad);
  }
}

void InputPadButtonEvent(int32_t pad, InputPadButton button, bool down) {
  if (button >= InputPadButtonCount) return;
  if (MenuKeysTakePadButton(MenuButtonOf(button), down)) return;
  if (button == InputPadStart) {
    if (down) TapMenuIconByInput();
    return;
  }
  SetPadInput(PadOf(pad), button, down);
}

void InputPadAxisEvent(int32_t pad, InputPadAxis axis, int32_t value) {
  Pad* held = PadOf(pad);
  if (axis == InputPadStickX) StickAxis(held, value, PadStickLeft, PadStickRight);
  if (axis == InputPadStickY) StickAxis(held, value, PadStickUp, PadStickDown);
}

void InputPadState(int32_t pad, uint32_t buttons, int32_t stickX, int32_t stickY) {
  Pad* held = PadOf(pad);
  if (!held) return;
  const uint32_t changed = buttons ^ held->reported;
  held->reported = buttons;
  for (int button = 0; button < InputPadButtonCount; ++button) {
    if (changed & InputPadBit(button)) {
      InputPadButtonEvent(pad, static_cast<InputPadButton>(button), (buttons & InputPadBit(button)) != 0);
    }
  }
  InputPadAxisEvent(pad, InputPadStickX, stickX);
  InputPadAxisEvent(pad, InputPadStickY, stickY);
}

void InputPadGone(int32_t pad) {
  for (Pad& held : Input.pads) {
    if (!held.inUse || held.id != pad) continue;
    ReleasePad(&held);
    held = Pad{};
  }
}

