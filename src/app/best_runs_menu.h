// F2 in the window, on the title or at "Game Over": the player's best runs
// listed over the picture, best first. Up and Down choose one, Return
// watches it in a window of its own (a replay, as `tavoni --replay` plays
// it; Escape there closes it and the game is where it was), Escape or F2
// closes the list.
#pragma once

#include <cstdint>
#include <string>

#include "input/menu_keys.h"

// The best/ folder the list is read from ("": F2 does nothing).
void SetBestRunsFolder(const std::string& folder);

// The window's keys before the game's: true when the key was the list's.
bool BestRunsKey(uint32_t vk, InputView view);
