// The host's own keys, beside the handheld's buttons: the pause (P, Pause,
// a window or page losing the focus), the menu worked by keys and pads,
// the sound switch, the volume steps and the controls card. Whatever they
// do to the game they do as touches of the stylus, so a recording keeps it
// like any other input; the card and the volume are requests the host
// carries out. A key is known by the Windows code it reports of itself and
// the buttons it is bound to.
#pragma once

#include <cstdint>

// What the game shows, as these keys need to know it.
enum InputView : uint8_t { InputViewTitle, InputViewRun, InputViewGameOver, InputViewMenu };
using InputViewQuery = InputView (*)();

struct InputSetup {
  InputViewQuery view;  // nullptr: the title
  bool live;            // false while a replay plays: nothing is touched
  bool pauseOnFocusLoss;
  bool showCard;        // the controls card at the start
};

// What the host carries out; a null hook: the host has none.
struct InputRequests {
  void (*showCard)(bool shown);     // the controls card shown or put away
  void (*setVolume)(uint32_t volume);  // the volume keys chose this volume (0 to 100)
};

// Starts the keys with the game's view and the host's hooks.
void StartMenuKeys(const InputSetup& setup, const InputRequests& requests);

// Each returns whether the press is the host's own (the game does not get
// it): a key going down (vk its own code, buttons the InputButtonBit set it
// is bound to), a pad button going down or up, a pointer pressing.
bool MenuKeysTakeKey(uint32_t vk, uint32_t buttons);
enum MenuPadButton : uint8_t { MenuPadUp, MenuPadDown, MenuPadLeft, MenuPadRight, MenuPadFace, MenuPadStart };
bool MenuKeysTakePadButton(MenuPadButton button, bool down);
bool MenuKeysTakePointer();

// The window or page lost the focus or was hidden.
void MenuKeysFocusLost();

// The volume steps of the - and = keys.
constexpr uint32_t VolumeStep = 10;
