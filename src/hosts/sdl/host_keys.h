// The host's own keys, beside the handheld's buttons: the pause (P, Pause,
// the window losing the focus), the menu worked by keys and pad, the mute
// and volume keys and the controls card. Whatever they do to the game they
// do as touches of the stylus, so a recording keeps it like any other input.
#pragma once

#include <SDL.h>

#include <cstdint>

// What the game shows, as these keys need to know it.
enum SdlGameView : uint8_t { SdlViewTitle, SdlViewRun, SdlViewGameOver, SdlViewMenu };
using SdlGameViewQuery = SdlGameView (*)();

// The program's own keys, before the host's: true when the key was taken.
using SdlProgramKeys = bool (*)(const SDL_Keysym& key, SdlGameView view);

struct SdlHostKeysSetup {
  SdlGameViewQuery view;     // nullptr: the title
  bool live;                 // false while a replay plays: nothing is touched
  bool pauseOnFocusLoss;
  bool showCard;             // the controls card at the start
  SdlProgramKeys programKeys = nullptr;
  bool escapeCloses = false;  // a replay being watched: Escape closes the window
};

// Installs the keys in the host's input (the filter of sdl_input.h).
void StartSdlHostKeys(const SdlHostKeysSetup& setup);

// The window lost the focus or was minimised.
void SdlWindowLeft();

// The menu's rows and where the keys put the stylus on them, in BackBuffer
// pixels.
constexpr int32_t MenuFirstRow = 2;  // "Reset"
constexpr int32_t MenuSoundRow = 3;
constexpr int32_t MenuWaitRow = 4;
constexpr int32_t MenuLastRow = 5;   // "Quit"
constexpr int32_t MenuRowX = 100;
constexpr int32_t MenuWaitLowerX = 90;   // "--Wa": one less
constexpr int32_t MenuWaitRaiseX = 142;  // "it++": one more
constexpr int32_t MenuStylusY(int32_t row) { return 13 * row + 2 + 6; }

// The volume steps of the - and = keys.
constexpr uint32_t VolumeStep = 10;
