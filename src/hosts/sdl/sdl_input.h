// The desktop's input turned into the handheld's: keys into virtual-key
// codes, gamepads into the pad and the buttons, the mouse and touch into the
// stylus messages of the main window. Works on SDL events alone, so that it
// can be fed events in tests.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "hosts/sdl/screen_fit.h"
#include "platform/menu_icon.h"

// What the pointer mapping needs of the window, in the pixels of its mouse
// events.
struct SdlInputGeometry {
  int32_t windowWidth;
  int32_t windowHeight;
  PictureRect picture;
};

// The Windows virtual-key codes that a key reports of itself while it is
// down: its own code (letters and digits by what they are, the rest by their
// place on a US keyboard, as Windows names them) and the left or right
// modifier beside the generic one. Returns how many codes were written (0 to
// 2). The buttons a key is bound to add their codes (SdlKeyBindings).
int VirtualKeysOfSdlKey(SDL_Scancode scancode, SDL_Keycode key, uint32_t codes[2]);

// The eight buttons of the settings record, in its order.
enum SdlButton : int {
  SdlButtonUp,
  SdlButtonRight,
  SdlButtonDown,
  SdlButtonLeft,
  SdlButtonA,
  SdlButtonB,
  SdlButtonC,
  SdlButtonD,
  SdlButtonCount,
};
constexpr int MostKeysPerButton = 4;

// The keys that press each button: by default the arrows and Z, X, C, V.
struct SdlKeyBindings {
  SDL_Keycode keys[SdlButtonCount][MostKeysPerButton];
  uint8_t count[SdlButtonCount];
};
SdlKeyBindings DefaultSdlKeyBindings();
void SetSdlKeyBindings(const SdlKeyBindings& bindings);
SdlKeyBindings CurrentSdlKeyBindings();
// Whether the key is bound to the button.
bool IsSdlKeyBound(SDL_Keycode key, int button);

// The virtual-key code the game polls for a button (the settings record's);
// nullptr: the record's defaults.
using SdlButtonCodeQuery = uint32_t (*)(int button);
void SetSdlButtonCodeQuery(SdlButtonCodeQuery query);
uint32_t SdlButtonCode(int button);

// F11 and Alt+Enter switch fullscreen on and off (pressed, not repeated).
bool IsFullscreenToggle(const SDL_KeyboardEvent& key);

// Forgets every held key, button and pointer (no messages).
void ResetSdlInput();

// To be called at the start of every pump, before its events. A pen that
// went down and up within one pump (a quick click, a menu-icon tap) is
// lifted here, in the next pump, so that the game sees every touch.
void BeginSdlInputPump();

// Handles one event if it is input; returns whether it was.
bool HandleSdlInputEvent(const SDL_Event& event, const SdlInputGeometry& geometry);

// Lets go of everything held (the window lost the focus).
void ReleaseSdlInput();

// Closes the gamepads that are open.
void CloseSdlGamepads();

// ---- The host's own keys -----------------------------------------------------

// Looks at a press before it becomes the handheld's: a key going down (not
// a repeat, not one already down), the mouse's left button or a finger
// touching, a pad's button going down or up. Returning true keeps it from
// the game. nullptr: none.
using SdlInputFilter = bool (*)(const SDL_Event& event);
void SetSdlInputFilter(SdlInputFilter filter);

// The stylus in the host's own hands. A script is touches played one step
// a pump, so that the game sees each of them; it is taken only while the
// pen is free (no pointer on it, no script under way), and starts once a
// lift of this pump has been seen.
enum SdlPenStepKind : uint8_t { SdlPenDown, SdlPenMove, SdlPenUp };
struct SdlPenStep {
  SdlPenStepKind kind;
  int32_t x;  // BackBuffer pixels; an up with x < 0 lifts where the pen is
  int32_t y;
};
bool IsSdlPenFree();
bool PlaySdlPenScript(const SdlPenStep* steps, int count);
// A touch on the menu icon, lifted at the next pump.
bool TapSdlMenuIcon();
// The pen held by keys: put down, moved while held, lifted (a tap where it
// is). Down fails unless the pen is free.
bool IsSdlPenHeldByKeys();
bool SdlKeysPenDown(int32_t x, int32_t y);
void SdlKeysPenMove(int32_t x, int32_t y);
void SdlKeysPenLift();
