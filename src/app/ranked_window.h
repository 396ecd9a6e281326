// The window's ranked sessions: with a scores server and ranked = yes in
// tavoni.conf, the session takes a ticket before its first frame, records
// itself in memory, and its run is submitted at its "Game Over"; the
// server's answer is shown over the picture for a few seconds. A ranked
// session ends with its run: back on the title, the window begins the next
// one, with the ticket the thread has taken meanwhile. All the talk with
// the server is done by a thread of its own: a slow or dead server never
// holds up a frame. Runs that could not be sent for the network are kept
// and sent again at the next start.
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
// its "Game Over" (and asks for the next session's ticket) and shows what
// the server has said since the last frame. Never waits.
void RankedWindowFrame(uint32_t frames);

// Whether the session has ended with its run and the game is back on the
// title: the window then ends it and begins the next (never in a window
// that is not ranked).
bool RankedSessionDue();

// Before the next session's BeginSession: the ticket taken since the run's
// end, or, when none came in time, an unranked session that says so.
void BeginNextRankedSession(LaunchOptions* options);

// After the session: lets the thread finish what it is sending (each
// request has its timeout) and ends it.
void EndRankedWindow();
