/*
 * Turns SDL keyboard, mouse, touch and gamepad events into virtual key events for the system and
 * pen messages for the shell. BeginSdlInputPump opens each round of events: it clears the flags of
 * the last round, posts a lift held back there and may run one step of a scripted touch.
 * HandleSdlInputEvent then sorts the events. Keys and pad inputs meet in the counters of Hold and
 * Release, while mouse, fingers and key-driven touches compete for one pen through Input.pointer.
 * All of this lives in Input; the bindings, the button code query and the filter are kept apart
 * and outlive a reset.
 */
#include "hosts/sdl/sdl_input.h"

#include <cstring>

#include "platform/shell.h"
#include "system/host.h"
#include "system/system.h"

namespace {

// The inputs of one gamepad that hold a key down, one bit each.
enum PadInput : int {
  // These values index PadButtons, so both lists must keep the same order. Each is also the shift
  // of its bit in Pad::held, which leaves room for 32 inputs.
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

// The button of the settings record each pad input presses.
constexpr int PadButtons[PadInputCount] = {
    SdlButtonUp, SdlButtonDown, SdlButtonLeft, SdlButtonRight, SdlButtonUp, SdlButtonDown,
    SdlButtonLeft, SdlButtonRight, SdlButtonA, SdlButtonB, SdlButtonC, SdlButtonD,
};

// The stick counts as pushed beyond the first value and as back in the
// middle below the second, so that it does not flicker at the edge.
constexpr int32_t StickPress = 16000;
constexpr int32_t StickRelease = 10000;

// A pad beyond the eighth gets no slot: PadOf returns null for it and its input is dropped.
constexpr int MaxPads = 8;

// A slot can be in use with a null controller, because a button or axis event also makes one
// through PadOf before PadAdded has filled it in.
struct Pad {
  uint8_t inUse;
  SDL_JoystickID id;
  SDL_GameController* controller;
  uint32_t held;  // PadInput bits
};

// Who owns the pen. While it is not PointerNone, presses from other sources are refused. Scripted
// touches do not appear here; ScriptUnderWay tells of them.
enum PointerSource : uint8_t { PointerNone, PointerMouse, PointerFinger, PointerKeys };

constexpr int MostScriptSteps = 8;
// Room for the two codes VirtualKeysOfSdlKey can give and four more from bound buttons; KeyDown
// stops collecting when it is full.
constexpr int MostCodesPerKey = 6;

// All zero bytes must mean "nothing held, pen free, no script", since ResetSdlInput clears the
// whole struct with memset. A member with a constructor or a nonzero idle value would break that.
struct SdlInputState {
  // How many things (keys, pad inputs) hold each virtual key down.
  uint8_t holds[256];
  // The codes a key reported when it went down, given back when it goes up.
  uint8_t keyCodes[SDL_NUM_SCANCODES][MostCodesPerKey];
  Pad pads[MaxPads];
  PointerSource pointer;
  // Means something only while pointer is PointerFinger.
  SDL_FingerID finger;
  // A pen that went down in this pump is lifted in the next one at the
  // earliest, so that the game sees every touch for at least a frame.
  uint8_t downInThisPump;
  // Set when a lift is really posted, not when it is put off. It keeps scripts and key-driven
  // touches from starting a new touch in the same pump.
  uint8_t upInThisPump;
  // At most one lift waits, with its place in liftX and liftY. It goes out at the start of the
  // next pump, or earlier if another touch begins.
  uint8_t liftPending;
  int32_t liftX;
  int32_t liftY;
  // The host's scripted touches: the steps still to come.
  SdlPenStep script[MostScriptSteps];
  // The script is under way while scriptNext is below scriptCount.
  uint8_t scriptNext;
  uint8_t scriptCount;
  // Where the last pen message put the pen.
  int32_t penX;
  int32_t penY;
};

SdlInputState Input = {};

// What stays across ResetSdlInput: the player's keys and the host's hooks.
SdlKeyBindings Bindings = DefaultSdlKeyBindings();
// When null, DefaultButtonCodes is used.
SdlButtonCodeQuery ButtonCodeQuery = nullptr;
// Sees key presses, pad buttons and presses that could take the free pen before they act;
// returning true swallows the event.
SdlInputFilter Filter = nullptr;

// Indexed by button in the same order as the keys in DefaultSdlKeyBindings, so VK_APP1 belongs
// with the Z key.
constexpr uint32_t DefaultButtonCodes[SdlButtonCount] = {
    VK_UP, VK_RIGHT, VK_DOWN, VK_LEFT, VK_APP1, VK_APP2, VK_APP3, VK_APP4,
};

// Only the first holder sends a key down. If an arrow key and a gamepad both hold VK_UP, the count
// goes 0, 1, 2 with one event, and the key goes up when the second of them lets go. Codes outside
// 1 to 0xFF are ignored, as they have no counter.
void Hold(uint32_t vk) {
  if (vk == 0 || vk > 0xFF) return;
  if (Input.holds[vk]++ == 0) SystemKeyEvent(vk, true);
}

// A release without a matching hold is ignored; otherwise the unsigned counter would wrap to 255
// and the key would seem held.
void Release(uint32_t vk) {
  if (vk == 0 || vk > 0xFF || Input.holds[vk] == 0) return;
  if (--Input.holds[vk] == 0) SystemKeyEvent(vk, false);
}

// Posts through the shell, keeping where the pen went and whether it was
// lifted in this pump.
void SendPen(UINT message, int32_t x, int32_t y) {
  // A lift "where the pen is" says so with a negative x.
  if (x < 0) {
    x = Input.penX;
    y = Input.penY;
  }
  // Remembered on every message, so that a later lift with a negative x finds the latest place.
  Input.penX = x;
  Input.penY = y;
  if (message == WM_LBUTTONUP) Input.upInThisPump = 1;
  PostPen(message, x, y);
}

void PostPendingLift() {
  if (!Input.liftPending) return;
  // Cleared before sending, so each delayed lift is posted once.
  Input.liftPending = 0;
  SendPen(WM_LBUTTONUP, Input.liftX, Input.liftY);
}

// Puts the lift off when the pen went down in this same pump, and posts it at once otherwise.
void Lift(int32_t x, int32_t y) {
  if (Input.downInThisPump) {
    Input.liftPending = 1;
    // The place is settled now rather than when the lift is posted, so pen moves in between do not
    // shift it.
    Input.liftX = x < 0 ? Input.penX : x;
    Input.liftY = x < 0 ? Input.penY : y;
  } else {
    SendPen(WM_LBUTTONUP, x, y);
  }
}

// A pen touches down where it has moved to.
void TouchDown(int32_t x, int32_t y) {
  // With two quick clicks in one pump, the first lift is still waiting here. Sending it first
  // keeps the order down, up, down instead of two downs in a row.
  PostPendingLift();
  SendPen(WM_MOUSEMOVE, x, y);
  SendPen(WM_LBUTTONDOWN, x, y);
  Input.downInThisPump = 1;
}

bool ScriptUnderWay() {
  return Input.scriptNext < Input.scriptCount;
}

// Plays a single step per call, so the steps of a script are spread over successive pumps.
void RunScriptStep() {
  if (!ScriptUnderWay()) return;
  const SdlPenStep step = Input.script[Input.scriptNext++];
  switch (step.kind) {
    case SdlPenDown:
      TouchDown(step.x, step.y);
      break;
    case SdlPenMove:
      SendPen(WM_MOUSEMOVE, step.x, step.y);
      break;
    case SdlPenUp:
      if (step.x >= 0) SendPen(WM_MOUSEMOVE, step.x, step.y);
      // Needs no detour through Lift: a step runs only when no touch has gone down in this pump,
      // so the script's own touch is at least one pump old.
      SendPen(WM_LBUTTONUP, -1, -1);
      break;
  }
  if (!ScriptUnderWay()) Input.scriptNext = Input.scriptCount = 0;
}

bool PointerDown(PointerSource source, int32_t x, int32_t y, const SdlInputGeometry& geometry) {
  // The first source to press keeps the pen until it lifts. The caller learns from the result
  // whether its press was taken.
  if (Input.pointer != PointerNone) return false;
  int32_t bx;
  int32_t by;
  // A press on the black bars beside the picture touches nothing.
  if (!WindowToBackBuffer(geometry.picture, x, y, false, &bx, &by)) return false;
  Input.pointer = source;
  TouchDown(bx, by);
  return true;
}

void PointerMove(int32_t x, int32_t y, const SdlInputGeometry& geometry) {
  int32_t bx;
  int32_t by;
  // Unlike a press, a drag is not dropped on the result of the conversion: the move is posted
  // wherever the pointer is.
  WindowToBackBuffer(geometry.picture, x, y, true, &bx, &by);
  SendPen(WM_MOUSEMOVE, bx, by);
}

void PointerUp(int32_t x, int32_t y, const SdlInputGeometry& geometry) {
  int32_t bx;
  int32_t by;
  WindowToBackBuffer(geometry.picture, x, y, true, &bx, &by);
  SendPen(WM_MOUSEMOVE, bx, by);
  Lift(bx, by);
  // The pen is free for a new press even if Lift has only put the lift off; TouchDown then posts
  // the waiting one first.
  Input.pointer = PointerNone;
}

// Finger positions come as fractions of the window.
void FingerToWindow(const SDL_TouchFingerEvent& finger, const SdlInputGeometry& geometry, int32_t* x, int32_t* y) {
  *x = static_cast<int32_t>(finger.x * static_cast<float>(geometry.windowWidth));
  *y = static_cast<int32_t>(finger.y * static_cast<float>(geometry.windowHeight));
}

bool IsKeyDown(const uint8_t* codes) {
  for (int i = 0; i < MostCodesPerKey; ++i) {
    if (codes[i]) return true;
  }
  return false;
}

// Clearing the codes makes a second call for the same key harmless, and the empty entries are
// zeros that Release ignores.
void ReleaseKey(uint8_t* codes) {
  for (int i = 0; i < MostCodesPerKey; ++i) {
    Release(codes[i]);
    codes[i] = 0;
  }
}

// Collects the key's own codes and those of the buttons it is bound to, and stores them per
// scancode. KeyUp gives back exactly these, even if the bindings changed while the key was down.
void KeyDown(const SDL_Event& event) {
  const SDL_Keysym& key = event.key.keysym;
  uint8_t* codes = Input.keyCodes[key.scancode];
  if (IsKeyDown(codes)) return;  // already down
  // A swallowed press stores no codes, so its key up releases nothing.
  if (Filter && Filter(event)) return;
  uint32_t found[MostCodesPerKey] = {};
  int n = VirtualKeysOfSdlKey(key.scancode, key.sym, found);
  // The buttons the key is bound to, each code once.
  for (int button = 0; button < SdlButtonCount && n < MostCodesPerKey; ++button) {
    if (!IsSdlKeyBound(key.sym, button)) continue;
    const uint32_t code = SdlButtonCode(button);
    // Starts as true for codes that cannot be held, so they are skipped like duplicates. By
    // default the Up key finds VK_UP already there and holds it once, while Z holds both 'Z' and
    // VK_APP1.
    bool known = code == 0 || code > 0xFF;
    for (int i = 0; i < n && !known; ++i) known = found[i] == code;
    if (!known) found[n++] = code;
  }
  for (int i = 0; i < n; ++i) {
    codes[i] = static_cast<uint8_t>(found[i]);
    Hold(found[i]);
  }
  // Comes on top of the VK_ESCAPE already held above, and does nothing if the pen is busy.
  if (key.scancode == SDL_SCANCODE_ESCAPE) TapSdlMenuIcon();
}

void KeyUp(const SDL_Keysym& key) {
  ReleaseKey(Input.keyCodes[key.scancode]);
}

// Looks a pad up by its instance id. With make set, an unknown pad takes the first free slot; null
// means it is unknown or that all slots are taken.
Pad* PadOf(SDL_JoystickID id, bool make) {
  for (Pad& pad : Input.pads) {
    if (pad.inUse && pad.id == id) return &pad;
  }
  if (!make) return nullptr;
  for (Pad& pad : Input.pads) {
    if (pad.inUse) continue;
    pad = Pad{1, id, nullptr, 0};
    return &pad;
  }
  return nullptr;
}

void SetPadInput(Pad* pad, int input, bool on) {
  if (!pad) return;
  const uint32_t bit = 1u << input;
  // Repeated reports of the same state stop here, which keeps one Release for each Hold. StickAxis
  // relies on this, as it reports both directions on every movement.
  if (on == ((pad->held & bit) != 0)) return;
  if (on) {
    pad->held |= bit;
    Hold(SdlButtonCode(PadButtons[input]));
  } else {
    pad->held &= ~bit;
    Release(SdlButtonCode(PadButtons[input]));
  }
}

void ReleasePad(Pad* pad) {
  for (int input = 0; input < PadInputCount; ++input) SetPadInput(pad, input, false);
}

// Returns -1 for buttons that press no key.
int PadInputOfButton(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadDpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadDpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadDpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadDpadRight;
    case SDL_CONTROLLER_BUTTON_A: return PadA;
    case SDL_CONTROLLER_BUTTON_B: return PadB;
    case SDL_CONTROLLER_BUTTON_X: return PadX;
    case SDL_CONTROLLER_BUTTON_Y: return PadY;
    default: return -1;
  }
}

// One stick axis: the negative and the positive direction it can hold.
void StickAxis(Pad* pad, int32_t value, int negative, int positive) {
  // Checked here as well as in SetPadInput, because held is read first.
  if (!pad) return;
  const bool wasNegative = (pad->held & (1u << negative)) != 0;
  const bool wasPositive = (pad->held & (1u << positive)) != 0;
  // Going right, 17000 presses, 12000 keeps the key held and 9000 lets it go; 12000 coming from
  // the middle presses nothing.
  const bool isNegative = value <= -StickPress || (wasNegative && value < -StickRelease);
  const bool isPositive = value >= StickPress || (wasPositive && value > StickRelease);
  SetPadInput(pad, negative, isNegative);
  SetPadInput(pad, positive, isPositive);
}

void PadAdded(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  // The slot may already exist if one of the pad's events came first.
  Pad* pad = PadOf(id, true);
  if (!pad || pad->controller) {
    if (!pad) SDL_GameControllerClose(controller);
    return;
  }
  pad->controller = controller;
}

void PadRemoved(SDL_JoystickID id) {
  Pad* pad = PadOf(id, false);
  if (!pad) return;
  // Must come before the slot is cleared, since held is the only record of which keys this pad
  // still holds down.
  ReleasePad(pad);
  if (pad->controller) SDL_GameControllerClose(pad->controller);
  *pad = Pad{};
}

}  // namespace

// Writes up to two codes and returns how many, 0 for a key without one. The general code comes
// before the sided one: left Shift gives VK_SHIFT, then VK_LSHIFT.
int VirtualKeysOfSdlKey(SDL_Scancode scancode, SDL_Keycode key, uint32_t codes[2]) {
  uint32_t code = 0;
  uint32_t second = 0;
  // Letters follow the layout, as their Windows codes do; keys of layouts
  // without Latin letters fall back to their place.
  if (key >= SDLK_a && key <= SDLK_z) {
    // On a French layout the key in the Q position reports SDLK_a and so gives 'A'.
    code = static_cast<uint32_t>('A' + (key - SDLK_a));
  } else if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    code = static_cast<uint32_t>('A' + (scancode - SDL_SCANCODE_A));
  } else if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    // Zero is handled in the switch, because SDL numbers it after 9; the same goes for the keypad.
    code = static_cast<uint32_t>('1' + (scancode - SDL_SCANCODE_1));
  } else if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    code = static_cast<uint32_t>(VK_F1 + (scancode - SDL_SCANCODE_F1));
  } else if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
    // SDL's F13 does not follow F12 directly, so this range needs its own base; VK_F1 + 12 is F13.
    code = static_cast<uint32_t>(VK_F1 + 12 + (scancode - SDL_SCANCODE_F13));
  } else if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    code = static_cast<uint32_t>(VK_NUMPAD0 + 1 + (scancode - SDL_SCANCODE_KP_1));
  } else {
    switch (scancode) {
      case SDL_SCANCODE_0: code = '0'; break;
      case SDL_SCANCODE_KP_0: code = VK_NUMPAD0; break;
      case SDL_SCANCODE_RETURN:
      case SDL_SCANCODE_RETURN2:
      case SDL_SCANCODE_KP_ENTER: code = VK_RETURN; break;
      case SDL_SCANCODE_ESCAPE: code = VK_ESCAPE; break;
      case SDL_SCANCODE_BACKSPACE: code = VK_BACK; break;
      case SDL_SCANCODE_TAB: code = VK_TAB; break;
      case SDL_SCANCODE_SPACE: code = VK_SPACE; break;
      case SDL_SCANCODE_MINUS: code = VK_OEM_MINUS; break;
      case SDL_SCANCODE_EQUALS: code = VK_OEM_PLUS; break;
      case SDL_SCANCODE_LEFTBRACKET: code = VK_OEM_4; break;
      case SDL_SCANCODE_RIGHTBRACKET: code = VK_OEM_6; break;
      case SDL_SCANCODE_BACKSLASH:
      case SDL_SCANCODE_NONUSHASH: code = VK_OEM_5; break;
      case SDL_SCANCODE_SEMICOLON: code = VK_OEM_1; break;
      case SDL_SCANCODE_APOSTROPHE: code = VK_OEM_7; break;
      case SDL_SCANCODE_GRAVE: code = VK_OEM_3; break;
      case SDL_SCANCODE_COMMA: code = VK_OEM_COMMA; break;
      case SDL_SCANCODE_PERIOD: code = VK_OEM_PERIOD; break;
      case SDL_SCANCODE_SLASH: code = VK_OEM_2; break;
      case SDL_SCANCODE_NONUSBACKSLASH: code = VK_OEM_102; break;
      case SDL_SCANCODE_CAPSLOCK: code = VK_CAPITAL; break;
      case SDL_SCANCODE_PRINTSCREEN: code = VK_SNAPSHOT; break;
      case SDL_SCANCODE_SCROLLLOCK: code = VK_SCROLL; break;
      case SDL_SCANCODE_PAUSE: code = VK_PAUSE; break;
      case SDL_SCANCODE_INSERT: code = VK_INSERT; break;
      case SDL_SCANCODE_HOME: code = VK_HOME; break;
      case SDL_SCANCODE_PAGEUP: code = VK_PRIOR; break;
      case SDL_SCANCODE_DELETE: code = VK_DELETE; break;
      case SDL_SCANCODE_END: code = VK_END; break;
      case SDL_SCANCODE_PAGEDOWN: code = VK_NEXT; break;
      case SDL_SCANCODE_RIGHT: code = VK_RIGHT; break;
      case SDL_SCANCODE_LEFT: code = VK_LEFT; break;
      case SDL_SCANCODE_DOWN: code = VK_DOWN; break;
      case SDL_SCANCODE_UP: code = VK_UP; break;
      case SDL_SCANCODE_NUMLOCKCLEAR: code = VK_NUMLOCK; break;
      case SDL_SCANCODE_KP_DIVIDE: code = VK_DIVIDE; break;
      case SDL_SCANCODE_KP_MULTIPLY: code = VK_MULTIPLY; break;
      case SDL_SCANCODE_KP_MINUS: code = VK_SUBTRACT; break;
      case SDL_SCANCODE_KP_PLUS: code = VK_ADD; break;
      case SDL_SCANCODE_KP_PERIOD: code = VK_DECIMAL; break;
      case SDL_SCANCODE_APPLICATION: code = VK_APPS; break;
      case SDL_SCANCODE_LSHIFT: code = VK_SHIFT; second = VK_LSHIFT; break;
      case SDL_SCANCODE_RSHIFT: code = VK_SHIFT; second = VK_RSHIFT; break;
      case SDL_SCANCODE_LCTRL: code = VK_CONTROL; second = VK_LCONTROL; break;
      case SDL_SCANCODE_RCTRL: code = VK_CONTROL; second = VK_RCONTROL; break;
      case SDL_SCANCODE_LALT: code = VK_MENU; second = VK_LMENU; break;
      case SDL_SCANCODE_RALT: code = VK_MENU; second = VK_RMENU; break;
      case SDL_SCANCODE_LGUI: code = VK_LWIN; break;
      case SDL_SCANCODE_RGUI: code = VK_RWIN; break;
      default: break;
    }
  }
  int n = 0;
  if (code) codes[n++] = code;
  if (second) codes[n++] = second;
  return n;
}

// True for F11 and for Alt with either Enter key. Repeats are left out so that holding the key
// switches once.
bool IsFullscreenToggle(const SDL_KeyboardEvent& key) {
  if (key.type != SDL_KEYDOWN || key.repeat) return false;
  const bool enter = key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
  return key.keysym.scancode == SDL_SCANCODE_F11 || (enter && (key.keysym.mod & KMOD_ALT) != 0);
}

// Only forgets: no key up is sent and no controller is closed. ReleaseSdlInput and
// CloseSdlGamepads do that and must run first if anything is held or open.
void ResetSdlInput() {
  std::memset(&Input, 0, sizeof Input);
}

// Call once before the events of each pump. The flags are cleared before the waiting lift is
// posted, so that this lift counts as one of the new pump and holds a script back until the next.
void BeginSdlInputPump() {
  Input.upInThisPump = 0;
  Input.downInThisPump = 0;
  PostPendingLift();
  // A script's next touch waits for a lift to have been seen.
  if (!Input.upInThisPump) RunScriptStep();
}

SdlKeyBindings DefaultSdlKeyBindings() {
  SdlKeyBindings bindings = {};
  const SDL_Keycode keys[SdlButtonCount] = {SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_z, SDLK_x, SDLK_c, SDLK_v};
  for (int button = 0; button < SdlButtonCount; ++button) {
    bindings.keys[button][0] = keys[button];
    bindings.count[button] = 1;
  }
  return bindings;
}

void SetSdlKeyBindings(const SdlKeyBindings& bindings) {
  Bindings = bindings;
}

SdlKeyBindings CurrentSdlKeyBindings() {
  return Bindings;
}

bool IsSdlKeyBound(SDL_Keycode key, int button) {
  if (button < 0 || button >= SdlButtonCount || key == SDLK_UNKNOWN) return false;
  // The second bound keeps a count that is too large from reading past the key array.
  for (int i = 0; i < Bindings.count[button] && i < MostKeysPerButton; ++i) {
    if (Bindings.keys[button][i] == key) return true;
  }
  return false;
}

void SetSdlButtonCodeQuery(SdlButtonCodeQuery query) {
  ButtonCodeQuery = query;
}

// Gives 0 for an unknown button, which Hold and Release ignore.
uint32_t SdlButtonCode(int button) {
  if (button < 0 || button >= SdlButtonCount) return 0;
  return ButtonCodeQuery ? ButtonCodeQuery(button) : DefaultButtonCodes[button];
}

void SetSdlInputFilter(SdlInputFilter filter) {
  Filter = filter;
}

// A lift still waiting does not count as busy; callers for whom it matters check liftPending
// themselves.
bool IsSdlPenFree() {
  return Input.pointer == PointerNone && !ScriptUnderWay();
}

// Refuses while the pen is in use, and for an empty or too long script. The first step runs at
// once if this pump has seen no touch or lift, otherwise in a later pump.
bool PlaySdlPenScript(const SdlPenStep* steps, int count) {
  if (!IsSdlPenFree() || count <= 0 || count > MostScriptSteps) return false;
  // Copied, so the caller's array need not outlive the call, as with the local one in
  // TapSdlMenuIcon.
  for (int i = 0; i < count; ++i) Input.script[i] = steps[i];
  Input.scriptNext = 0;
  Input.scriptCount = static_cast<uint8_t>(count);
  // A touch of this pump is seen first, and lifted first.
  if (!Input.liftPending && !Input.upInThisPump && !Input.downInThisPump) RunScriptStep();
  return true;
}

// The touch and its lift are separate steps and so fall in different pumps. Returns false when the
// pen is busy.
bool TapSdlMenuIcon() {
  const SdlPenStep tap[] = {{SdlPenDown, MenuIconTapX, MenuIconTapY}, {SdlPenUp, -1, -1}};
  return PlaySdlPenScript(tap, 2);
}

bool IsSdlPenHeldByKeys() {
  return Input.pointer == PointerKeys;
}

bool SdlKeysPenDown(int32_t x, int32_t y) {
  // A lift of this pump must be seen before the next touch.
  if (!IsSdlPenFree() || Input.liftPending || Input.upInThisPump) return false;
  Input.pointer = PointerKeys;
  // The position goes to the pen as it is, without the conversion from window coordinates that
  // mouse and fingers get.
  TouchDown(x, y);
  return true;
}

void SdlKeysPenMove(int32_t x, int32_t y) {
  if (Input.pointer != PointerKeys) return;
  SendPen(WM_MOUSEMOVE, x, y);
}

void SdlKeysPenLift() {
  if (Input.pointer != PointerKeys) return;
  Input.pointer = PointerNone;
  // Lifts where the pen last was, one pump later if it only just went down.
  Lift(-1, -1);
}

// Returns true for every event type handled here, even when the event itself is ignored, and false
// for the rest.
bool HandleSdlInputEvent(const SDL_Event& event, const SdlInputGeometry& geometry) {
  switch (event.type) {
    case SDL_KEYDOWN:
      if (!event.key.repeat) KeyDown(event);
      return true;
    case SDL_KEYUP:
      KeyUp(event.key.keysym);
      return true;
    case SDL_MOUSEBUTTONDOWN:
      // Touches come as finger events; their mouse echo is not a second pen.
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
          !(Filter && Input.pointer == PointerNone && Filter(event))) {
        PointerDown(PointerMouse, event.button.x, event.button.y, geometry);
      }
      return true;
    case SDL_MOUSEMOTION:
      if (event.motion.which != SDL_TOUCH_MOUSEID && Input.pointer == PointerMouse) {
        PointerMove(event.motion.x, event.motion.y, geometry);
      }
      return true;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
          Input.pointer == PointerMouse) {
        PointerUp(event.button.x, event.button.y, geometry);
      }
      return true;
    case SDL_FINGERDOWN: {
      // The filter is asked only while the pen is free, so it cannot swallow a second finger
      // during a touch; PointerDown refuses that one.
      if (Filter && Input.pointer == PointerNone && Filter(event)) return true;
      int32_t x;
      int32_t y;
      FingerToWindow(event.tfinger, geometry, &x, &y);
      // Stored only when the press took the pen, so a refused finger cannot replace the one being
      // followed.
      if (PointerDown(PointerFinger, x, y, geometry)) Input.finger = event.tfinger.fingerId;
      return true;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (Input.pointer != PointerFinger || event.tfinger.fingerId != Input.finger) return true;
      int32_t x;
      int32_t y;
      FingerToWindow(event.tfinger, geometry, &x, &y);
      if (event.type == SDL_FINGERMOTION) {
        PointerMove(x, y, geometry);
      } else {
        PointerUp(x, y, geometry);
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For an added pad, which is a device index; for a removed one it is the instance id.
      PadAdded(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      PadRemoved(event.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      if (Filter && Filter(event)) return true;
      if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
        // Start holds no key: its press taps the icon and its release does nothing.
        if (down) TapSdlMenuIcon();
        return true;
      }
      const int input = PadInputOfButton(event.cbutton.button);
      if (input >= 0) SetPadInput(PadOf(event.cbutton.which, true), input, down);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* pad = PadOf(event.caxis.which, true);
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) StickAxis(pad, event.caxis.value, PadStickLeft, PadStickRight);
      // SDL's vertical axis grows downwards, so the negative side is up.
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) StickAxis(pad, event.caxis.value, PadStickUp, PadStickDown);
      return true;
    }
    default:
      return false;
  }
}

// Lets go of every key and pad input and lifts an owned pen, while the gamepads stay open in their
// slots. A script under way is not stopped.
void ReleaseSdlInput() {
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) ReleaseKey(Input.keyCodes[scancode]);
  for (Pad& pad : Input.pads) {
    if (pad.inUse) ReleasePad(&pad);
  }
  if (Input.pointer != PointerNone) {
    // Zero is a real position, unlike a negative x, so this lift is posted at the corner and not
    // where the pen was.
    Lift(0, 0);
    Input.pointer = PointerNone;
  }
}

void CloseSdlGamepads() {
  for (Pad& pad : Input.pads) {
    if (!pad.inUse) continue;
    // Key ups are sent while the slot still knows what it holds; only then is the controller
    // closed and the slot freed.
    ReleasePad(&pad);
    if (pad.controller) SDL_GameControllerClose(pad.controller);
    pad = Pad{};
  }
}
