/*
 * Translates the game's state and its settings record into the views and button codes the hosts'
 * input works with, reading both afresh at each call.
 */
#include "app/game_input.h"

#include "game/main_loop.h"
#include "input/key_holds.h"
#include "settings/settings.h"

InputView GameInputView() {
  switch (GameState) {
    case Playing: return InputViewRun;
    case GameOver: return InputViewGameOver;
    case Menu: return InputViewMenu;
    default: return InputViewTitle;
  }
}

uint32_t SettingsButtonCode(int button) {
  const uint32_t codes[InputButtonCount] = {SaveRecord.keyUp,   SaveRecord.keyRight, SaveRecord.keyDown,
                                            SaveRecord.keyLeft, SaveRecord.keyA,     SaveRecord.keyB,
                                            SaveRecord.keyC,    SaveRecord.keyD};
  // The table's order is the button numbering: 0 is up, 4 is A.
  return button >= 0 && button < InputButtonCount ? codes[button] : 0;
}
