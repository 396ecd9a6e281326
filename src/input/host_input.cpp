/*
 * Ties the parts of the input together: it starts, resets and releases them as a whole, and
 * brackets each pump. On-screen buttons are handled here too: a press is submitted to the queue,
 * which asks ScreenButtonReady and then has ApplyScreenButton hold or release the code. Pointer
 * input bypasses that queue and goes to the stylus feed, after the menu keys have had their chance
 * at a press.
 */
#include "input/host_input.h"

#include "input/input_parts.h"

namespace {

struct ScreenButtonState {
  uint32_t held;                    // InputButtonBit of the on-screen buttons held
  // Kept so that the release drops the code that was pressed, even if the button's code has
  // changed since; 0 if none is held.
  uint8_t codes[InputButtonCount];  // the code each of them holds
};

ScreenButtonState Screen = {};

void ScreenButton(int button, bool down) {
  if (button < 0 || button >= InputButtonCount) return;
  const uint32_t bit = InputButtonBit(button);
  // Repeats stop here, which keeps the holder counts in key_holds.cpp balanced.
  if (down == ((Screen.held & bit) != 0)) return;
  uint8_t& code = Screen.codes[button];
  if (!down) {
    Screen.held &= ~bit;
    ReleaseKeyCode(code);
    code = 0;
    return;
  }
  // Marked as held even if the menu keys take the press, so its release is recognised; the code is
  // then 0 and releasing it does nothing.
  Screen.held |= bit;
  if (MenuKeysTakeKey(0, bit)) return;
  const uint32_t wanted = InputButtonCode(button);
  code = wanted <= 0xFF ? static_cast<uint8_t>(wanted) : 0;
  HoldKeyCode(code);
}

void ReleaseScreenButtons() {
  for (int button = 0; button < InputButtonCount; ++button) ScreenButton(button, false);
}

}  // namespace

void StartInput(const InputSetup& setup, const InputRequests& requests, InputButtonCodeQuery buttonCode) {
  ResetInput();
  SetInputButtonCodeQuery(buttonCode);
  StartMenuKeys(setup, requests);
}

void ResetInput() {
  ForgetQueuedInputs();
  ResetInputKeys();
  ResetInputPads();
  // Cleared without releasing the codes, which is only right because ResetKeyHolds drops their
  // counts as well.
  Screen = ScreenButtonState{};
  ResetKeyHolds();
  ResetStylusFeed();
}

void BeginInputPump() {
  // The frame must advance before the queue is tried, as readiness is measured in frames. If Up is
  // pressed and released in frame 5, a second press waits through frame 6 and can go in frame 7.
  NextKeyFrame();
  BeginStylusPump();
  TakeQueuedInputs();
}

void EndInputPump() {
  EndStylusPump();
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
  // Only the change to pressed is offered to the menu keys, not each later poll of the same press.
  if (pressed && !IsStylusLevelPressed(source) && IsStylusFree() && MenuKeysTakePointer()) {
    // The press put the card away; it touches nothing until made again.
    TakeStylusLevelPress(source);
    return;
  }
  StylusLevel(source, pressed, x, y);
}

bool ScreenButtonReady(const QueuedInput& input) {
  // Releases and repeats need no frame of their own.
  if (!input.down || input.which >= InputButtonCount || (Screen.held & InputButtonBit(input.which))) return true;
  return IsKeyCodeFree(InputButtonCode(input.which));
}

void ApplyScreenButton(const QueuedInput& input) {
  ScreenButton(input.which, input.down != 0);
}

void InputScreenButton(int button, bool down) {
  // Checked before the narrowing below, which would turn 256 into button 0.
  if (button < 0 || button >= InputButtonCount) return;
  QueuedInput input = {};
  input.kind = QueuedScreenButton;
  input.which = static_cast<uint8_t>(button);
  input.down = down ? 1 : 0;
  SubmitInput(input);
}

void InputFocusLost() {
  ReleaseAllInput();
  MenuKeysFocusLost();
}

void ReleaseAllInput() {
  // What waits is let go of before it reached the game.
  ForgetQueuedInputs();
  ReleaseInputKeys();
  ReleaseInputPads();
  ReleaseScreenButtons();
  ReleaseStylus();
}

// Holders and queued inputs stay as they are; for keys, the system gets an event just for codes
// whose state differs from the holder counts.
void InputStateReplaced() {
  ResyncKeyHolds();
  ResyncStylusFeed();
}
