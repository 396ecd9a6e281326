// The page's watch view in the wasm: every replay the page plays is watched
// with the controls the window has (watch_controls.h), driven by the page's
// bar and keys; and the player's own game is kept in a save state while
// watching, to go back to. The page's exports are in web_watch.cpp.
#pragma once

#include <cstdint>

#include "input/menu_keys.h"

// A replay session began (tavoni_start) or ended.
void StartWebWatch(uint32_t replayFrames);
void EndWebWatch();
// The watch's keys, before the game's (the input setup's program keys).
bool WebWatchKey(uint32_t vk, InputView view);
// How many game frames to run for one frame of the page's clock: the
// speed, or none while paused or winding on; 1 when nothing is watched.
uint32_t WebWatchFramesPerFrame();
