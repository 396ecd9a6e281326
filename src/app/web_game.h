// The page's game (web_main.cpp) as its watch view (web_watch.cpp) reaches
// it: one frame run as the page's clock runs them, the frame count the page
// reports, and a live game left without writing its settings.
#pragma once

#include <cstdint>

#include "settings/settings.h"

// Whether a game runs, and whether it is the player's own (no replay).
bool WebGameRunning();
bool WebGameLive();
// Runs one game frame; false once the game has ended (a replay's end).
bool RunWebGameFrame();
uint32_t WebGameFrames();
void SetWebGameFrames(uint32_t frames);
// The settings record as the page last had it written.
void CopyWebGameWritten(uint8_t record[SaveRecordBytes]);
void SetWebGameWritten(const uint8_t record[SaveRecordBytes]);
// Ends the game that runs, writing nothing.
void EndWebGameUnwritten();
