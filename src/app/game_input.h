// What the hosts' input needs of the game: what it shows now, and the
// codes its settings record names for the eight buttons.
#pragma once

#include <cstdint>

#include "input/menu_keys.h"

InputView GameInputView();
uint32_t SettingsButtonCode(int button);
