// The window's ranked sessions: with a scores server and ranked = yes in
// tavoni.conf, the session takes a ticket before its first frame, records
// itself in memory, and its run is submitted at its first "Game Over"; the
// server's answer is shown over the picture for a few seconds. All the
// talk with the server is done by a thread of its own: a slow or dead
// server never holds up a frame. Runs that could not be sent for the
// network are kept and sent again at the next start.
#pragma once

#include <cstdint>

#include "app/launch_options.h"
#include "hosts/sdl/host_config.h"

// How long the start waits for a ticket, and how long the answers stay up.
constexpr int TicketWaitMs = 1500;
constexpr uint32_t ScoresNoteMs = 4000;

// Before BeginSession, for a session played in the window: takes the
// ticket when the configuration asks for ranked sessions (the options then
// say ranked, with the ticket), and has the session recorded in memory.
void BeginRankedWindow(const HostConfig& config, LaunchOptions* options);

// At the end of every frame, on the game's thread: hands the run over at
// its first "Game Over" and shows what the server has said since the last
// frame. Never waits.
void RankedWindowFrame(uint32_t frames);

// After the session: lets the thread finish what it is sending (each
// request has its timeout) and ends it.
void EndRankedWindow();
