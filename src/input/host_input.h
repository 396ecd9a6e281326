// What every host feeds in, translated from its own events: keys (by an id
// of the host's and the Windows codes they report of themselves), the
// buttons they are bound to, pads' buttons and sticks, the pointer in
// BackBuffer pixels and the on-screen buttons. From here they become the
// handheld's key state and stylus messages, and the host's own keys take
// theirs first (menu_keys.h).
#pragma once

#include <cstdint>

#include "input/key_holds.h"
#include "input/menu_keys.h"
#include "input/stylus_feed.h"

// Starts the input for a new display: nothing held, the keys' setup and
// the host's hooks in place. The button codes come from the query.
void StartInput(const InputSetup& setup, const InputRequests& requests, InputButtonCodeQuery buttonCode);
// Forgets every held key, button and pointer (no messages).
void ResetInput();

// The host's pump brackets what it feeds in (stylus_feed.h).
void BeginInputPump();
void EndInputPump();

// A key went down or up. The id is the host's own name for the key (a
// scancode, a hash of a DOM code); codes are the Windows codes the key
// reports of itself (0 to 2), buttons the InputButtonBit set it is bound
// to. A key already down, or a repeat, changes nothing.
//
// Keys, pads and on-screen buttons reach the game in the order they came,
// each press in a frame of its own where the game could not tell it from
// the one before (input_parts.h): what waits goes on at a later pump.
void InputKeyDown(uint32_t id, const uint32_t* codes, int count, uint32_t buttons);
void InputKeyUp(uint32_t id);

// A pad's inputs, by the positions of a standard pad's buttons: the south
// face button is A, east B, west X, north Y.
enum InputPadButton : uint8_t {
  InputPadUp,
  InputPadDown,
  InputPadLeft,
  InputPadRight,
  InputPadA,
  InputPadB,
  InputPadX,
  InputPadY,
  InputPadStart,
  InputPadButtonCount,
};
constexpr uint32_t InputPadBit(int button) { return 1u << button; }
enum InputPadAxis : uint8_t { InputPadStickX, InputPadStickY };
// A stick's value runs from -32768 to 32767; it counts as pushed from
// StickPress on and as back in the middle below StickRelease.
constexpr int32_t StickPress = 16000;
constexpr int32_t StickRelease = 10000;

// Heard: one button or one axis changed. The pad is the host's id for it.
void InputPadButtonEvent(int32_t pad, InputPadButton button, bool down);
void InputPadAxisEvent(int32_t pad, InputPadAxis axis, int32_t value);
// Polled: the pad's whole state now (InputPadBit set, the left stick).
void InputPadState(int32_t pad, uint32_t buttons, int32_t stickX, int32_t stickY);
// The pad went away: what it held is let go.
void InputPadGone(int32_t pad);

// The pointer in BackBuffer pixels: a press (x < 0: beside the picture,
// which touches nothing but still puts the card away; returns whether it
// touched), its moves and its lift (clamped to the picture).
bool InputPointerDown(StylusSource source, int32_t x, int32_t y);
void InputPointerMove(StylusSource source, int32_t x, int32_t y);
void InputPointerUp(StylusSource source, int32_t x, int32_t y);
// A polled pointer: whether it presses, and where.
void InputPointerLevel(StylusSource source, bool pressed, int32_t x, int32_t y);

// An on-screen button that presses one of the eight buttons.
void InputScreenButton(int button, bool down);

// Lets go of everything held (the window or page lost the focus), and
// pauses a run when the setup asks for it.
void InputFocusLost();
// Lets go of everything held, without the pause.
void ReleaseAllInput();

// The game's state was replaced (a save state loaded): the key state and
// the pen are brought back to what the host holds now.
void InputStateReplaced();
