#include "input/host_input.h"

#include <cstring>

#include "system/system.h"

namespace {

constexpr int MostHeldKeys = 32;
constexpr int MostCodesPerKey = 6;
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

struct HeldKey {
  uint8_t used;
  uint32_t id;
  uint8_t codes[MostCodesPerKey];
};

struct Pad {
  uint8_t inUse;
  int32_t id;
  uint32_t held;                  // PadInput bits
  uint32_t reported;              // a polled pad: the buttons at its last poll
  uint8_t codes[PadInputCount];   // the code each held input holds
};

struct HostInputState {
  HeldKey keys[MostHeldKeys];
  Pad pads[MaxPads];
  uint32_t screenHeld;                    // InputButtonBit of the on-screen buttons held
  uint8_t screenCodes[InputButtonCount];  // the code each of them holds
};

HostInputState Input = {};

HeldKey* KeyOf(uint32_t id) {
  for (HeldKey& key : Input.keys) {
    if (key.used && key.id == id) return &key;
  }
  return nullptr;
}

void LetGo(HeldKey* key) {
  for (uint8_t& code : key->codes) {
    ReleaseKeyCode(code);
    code = 0;
  }
  key->used = 0;
}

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

void ReleaseKeysPadsAndButtons() {
  for (HeldKey& key : Input.keys) {
    if (key.used) LetGo(&key);
  }
  for (Pad& pad : Input.pads) {
    if (pad.inUse) ReleasePad(&pad);
  }
  for (int button = 0; button < InputButtonCount; ++button) InputScreenButton(button, false);
}

}  // namespace

void StartInput(const InputSetup& setup, const InputRequests& requests, InputButtonCodeQuery buttonCode) {
  ResetInput();
  SetInputButtonCodeQuery(buttonCode);
  StartMenuKeys(setup, requests);
}

void ResetInput() {
  std::memset(&Input, 0, sizeof Input);
  ResetKeyHolds();
  ResetStylusFeed();
}

void BeginInputPump() {
  BeginStylusPump();
}

void EndInputPump() {
  EndStylusPump();
}

void InputKeyDown(uint32_t id, const uint32_t* codes, int count, uint32_t buttons) {
  if (KeyOf(id)) return;  // already down
  const uint32_t own = count > 0 ? codes[0] : 0;
  if (MenuKeysTakeKey(own, buttons)) return;
  uint32_t found[MostCodesPerKey] = {};
  int n = 0;
  for (int i = 0; i < count && i < 2; ++i) found[n++] = codes[i];
  // The buttons the key is bound to, each code once.
  for (int button = 0; button < InputButtonCount && n < MostCodesPerKey; ++button) {
    if (!(buttons & InputButtonBit(button))) continue;
    const uint32_t code = InputButtonCode(button);
    bool known = code == 0 || code > 0xFF;
    for (int i = 0; i < n && !known; ++i) known = found[i] == code;
    if (!known) found[n++] = code;
  }
  HeldKey* slot = nullptr;
  for (HeldKey& key : Input.keys) {
    if (!key.used) {
      slot = &key;
      break;
    }
  }
  if (slot && n > 0) {
    *slot = HeldKey{};
    slot->used = 1;
    slot->id = id;
    for (int i = 0; i < n; ++i) {
      slot->codes[i] = found[i] <= 0xFF ? static_cast<uint8_t>(found[i]) : 0;
      HoldKeyCode(slot->codes[i]);
    }
  }
  if (own == VK_ESCAPE) TapMenuIconByInput();
}

void InputKeyUp(uint32_t id) {
  HeldKey* key = KeyOf(id);
  if (key) LetGo(key);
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

bool InputPointerDown(StylusSource source, int32_t x, int32_t y) {
  if (IsStylusFree() && MenuKeysTakePointer()) return false;
  return x >= 0 && StylusDown(source, x, y);
}

void InputPointerMove(StylusSource source, int32_t x, int32_t y) {
  StylusMove(source, x, y);
}

void InputPointerUp(StylusSource source, int32_t x, int32_t y) {
  StylusUp(source, x, y);
}

void InputPointerLevel(StylusSource source, bool pressed, int32_t x, int32_t y) {
  if (pressed && !IsStylusLevelPressed(source) && IsStylusFree() && MenuKeysTakePointer()) {
    // The press put the card away; it touches nothing until made again.
    TakeStylusLevelPress(source);
    return;
  }
  StylusLevel(source, pressed, x, y);
}

void InputScreenButton(int button, bool down) {
  if (button < 0 || button >= InputButtonCount) return;
  const uint32_t bit = InputButtonBit(button);
  if (down == ((Input.screenHeld & bit) != 0)) return;
  uint8_t& code = Input.screenCodes[button];
  if (!down) {
    Input.screenHeld &= ~bit;
    ReleaseKeyCode(code);
    code = 0;
    return;
  }
  Input.screenHeld |= bit;
  if (MenuKeysTakeKey(0, bit)) return;
  const uint32_t wanted = InputButtonCode(button);
  code = wanted <= 0xFF ? static_cast<uint8_t>(wanted) : 0;
  HoldKeyCode(code);
}

void InputFocusLost() {
  ReleaseAllInput();
  MenuKeysFocusLost();
}

void ReleaseAllInput() {
  ReleaseKeysPadsAndButtons();
  ReleaseStylus();
}

void InputStateReplaced() {
  ResyncKeyHolds();
  ResyncStylusFeed();
}
