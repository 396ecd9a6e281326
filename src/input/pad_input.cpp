/*
 * Turns pad buttons and stick positions into held key codes, with one Pad record for a pad id in
 * use. Events are packed and given to SubmitInput; PadInputReady tells whether one can go in yet
 * and ApplyPadInput carries it out, offering buttons to the menu keys first. Button and stick
 * changes meet in SetPadInput, which pairs a hold with one release. InputPadState serves polled
 * pads: it compares a poll with the last one and sends only the button changes, plus both axes.
 */
#include "input/host_input.h"

#include <cstring>

#include "input/input_parts.h"
#include "input/key_holds.h"

namespace {

constexpr int MaxPads = 8;

// A pad's inputs that hold a code: its buttons, then the stick's four
// directions.
enum PadInput : int {
  // The stick's bits follow the buttons', so an InputPadButton value serves directly as a
  // PadInput. PadInputButtons must keep this same order.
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

Pad* FoundPad(int32_t id) {
  for (Pad& pad : Input.pads) {
    if (pad.inUse && pad.id == id) return &pad;
  }
  return nullptr;
}

// The pad, taking a free place for a new one.
Pad* PadOf(int32_t id) {
  if (Pad* found = FoundPad(id)) return found;
  for (Pad& pad : Input.pads) {
    if (pad.inUse) continue;
    pad = Pad{};
    pad.inUse = 1;
    pad.id = id;
    return &pad;
  }
  // All eight places are taken; callers treat null as a pad to ignore.
  return nullptr;
}

void SetPadInput(Pad* pad, int input, bool on) {
  if (!pad) return;
  const uint32_t bit = 1u << input;
  // An input already in the wanted state stops here, so repeated reports neither hold a code twice
  // nor release one that was not held.
  if (on == ((pad->held & bit) != 0)) return;
  if (on) {
    pad->held |= bit;
    const int button = PadInputButtons[input];
    const uint32_t code = button >= 0 ? InputButtonCode(button) : 0;
    pad->codes[input] = code <= 0xFF ? static_cast<uint8_t>(code) : 0;
    HoldKeyCode(pad->codes[input]);
  } else {
    pad->held &= ~bit;
    // Releases the code stored at the press, not the one the button has now, which may differ.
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

// One stick axis: the negative and the positive direction it holds at
// this value, with the margin around its edges.
void StickDirections(const Pad* pad, int32_t value, int negative, int positive, bool* toNegative, bool* toPositive) {
  // A direction starts at StickPress and, once held, lasts until the value falls back to
  // StickRelease. If these were 100 and 80, a value of 90 would keep a held direction but not
  // start one, so a stick resting near an edge does not flicker.
  const bool wasNegative = pad && (pad->held & (1u << negative)) != 0;
  const bool wasPositive = pad && (pad->held & (1u << positive)) != 0;
  *toNegative = value <= -StickPress || (wasNegative && value < -StickRelease);
  *toPositive = value >= StickPress || (wasPositive && value > StickRelease);
}

void StickAxis(Pad* pad, int32_t value, int negative, int positive) {
  if (!pad) return;
  bool toNegative;
  bool toPositive;
  StickDirections(pad, value, negative, positive, &toNegative, &toPositive);
  SetPadInput(pad, negative, toNegative);
  SetPadInput(pad, positive, toPositive);
}

// Whether the pad input, pressed now, would reach the game as a press of
// its own (an input already held presses nothing new).
bool PadInputFree(const Pad* pad, int input) {
  if (pad && (pad->held & (1u << input)) != 0) return true;
  const int button = PadInputButtons[input];
  return button < 0 || IsKeyCodeFree(InputButtonCode(button));
}

void PadButton(int32_t pad, InputPadButton button, bool down) {
  if (button >= InputPadButtonCount) return;
  // MenuKeysTakePadButton takes only presses, so releases pass on and a button held since before
  // the menu opened still comes up. The release of a press it took finds the bit clear and does
  // nothing.
  if (MenuKeysTakePadButton(MenuButtonOf(button), down)) return;
  if (button == InputPadStart) {
    if (down) TapMenuIconByInput();
    return;
  }
  SetPadInput(PadOf(pad), button, down);
}

void PadAxis(int32_t pad, InputPadAxis axis, int32_t value) {
  Pad* held = PadOf(pad);
  if (axis == InputPadStickX) StickAxis(held, value, PadStickLeft, PadStickRight);
  if (axis == InputPadStickY) StickAxis(held, value, PadStickUp, PadStickDown);
}

}  // namespace

void ResetInputPads() {
  std::memset(&Input, 0, sizeof Input);
}

// Pads keep their places and their reported buttons. A polled button still down is therefore no
// change at the next poll and holds nothing until let go and pressed again, while a stick still
// pushed can be held again, as the axes are sent at every poll.
void ReleaseInputPads() {
  for (Pad& pad : Input.pads) {
    if (pad.inUse) ReleasePad(&pad);
  }
}

bool PadInputReady(const QueuedInput& input) {
  // FoundPad rather than PadOf: asking must not take a place for a new pad.
  const Pad* pad = FoundPad(input.pad);
  if (input.kind == QueuedPadButton) {
    return !input.down || input.which >= InputPadButtonCount || PadInputFree(pad, input.which);
  }
  if (input.kind != QueuedPadAxis) return true;
  const bool x = input.which == InputPadStickX;
  const int negative = x ? PadStickLeft : PadStickUp;
  const int positive = x ? PadStickRight : PadStickDown;
  bool toNegative;
  bool toPositive;
  StickDirections(pad, input.value, negative, positive, &toNegative, &toPositive);
  return (!toNegative || PadInputFree(pad, negative)) && (!toPositive || PadInputFree(pad, positive));
}

void ApplyPadInput(const QueuedInput& input) {
  switch (input.kind) {
    case QueuedPadButton:
      PadButton(input.pad, static_cast<InputPadButton>(input.which), input.down != 0);
      break;
    case QueuedPadAxis:
      PadAxis(input.pad, static_cast<InputPadAxis>(input.which), input.value);
      break;
    case QueuedPadGone:
      for (Pad& held : Input.pads) {
        if (!held.inUse || held.id != input.pad) continue;
        // Codes go back before the record is cleared; clearing first would lose which ones were
        // held.
        ReleasePad(&held);
        held = Pad{};
      }
      break;
    default:
      break;
  }
}

void InputPadButtonEvent(int32_t pad, InputPadButton button, bool down) {
  if (button >= InputPadButtonCount) return;
  QueuedInput input = {};
  input.kind = QueuedPadButton;
  input.pad = pad;
  input.which = button;
  input.down = down ? 1 : 0;
  SubmitInput(input);
}

void InputPadAxisEvent(int32_t pad, InputPadAxis axis, int32_t value) {
  QueuedInput input = {};
  input.kind = QueuedPadAxis;
  input.pad = pad;
  input.which = axis;
  input.value = value;
  SubmitInput(input);
}

void InputPadState(int32_t pad, uint32_t buttons, int32_t stickX, int32_t stickY) {
  Pad* held = PadOf(pad);
  if (!held) return;
  // With binary 0011 reported and 0110 now, changed is 0101: the lowest bit was let go and the
  // third pressed.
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
  QueuedInput input = {};
  input.kind = QueuedPadGone;
  input.pad = pad;
  SubmitInput(input);
}

