// A session as the command line asks for it: recorded, or played back from
// a replay; with the state, the pictures and the frame hashes written as
// it goes and at its end; in the window, or headless on the virtual host.
#pragma once

#include "app/launch_options.h"
#include "hosts/virtual/virtual_host.h"

// Before WinMain: reads and checks the replay, puts the settings in place,
// starts the recording, opens the outputs. Returns 0 to go on, or the exit
// status (having said why on stderr): 2 for a refused replay, 1 when a
// file cannot be written.
int BeginSession(const LaunchOptions& options);

// Called at the end of every frame of the session, after the session's own
// work, with the frames done (1 for the first); nullptr: none.
using SessionFrameHook = void (*)(uint32_t frames);
void SetSessionFrameHook(SessionFrameHook hook);

// The frames of the replay the session plays (0: it plays none).
uint32_t SessionReplayFrames();

// After WinMain (or instead of it, when the host could not start): ends
// the recording, reports a replay that stopped short and outputs that
// could not be written, removes what the session kept privately. Returns
// the exit status.
int EndSession(int status);

// Between two sessions of one window, after a frame: the main loop ends
// (the settings and the high score are written, as at any end), the
// session ends, the game goes back to its state at process start, and the
// next session begins with the given options and its main loop starts
// again on the title; the window, the display and the sound device stay.
// Returns the ended session's status, or the new one's when it could not
// begin (then no session runs: the caller ends the program).
int BeginNextSession(const LaunchOptions& options, int status, bool* begun);

// The whole session without a window, as fast as the processor allows:
// the virtual host, the input from the replay or the random player, and
// the end after options.frames frames. A player of the caller's own (a
// tool that steers by the game's state) can be given as input: it is
// called at every message drain, as the random player is. Returns the exit
// status.
int RunHeadless(const LaunchOptions& options, VirtualScript player = nullptr, void* playerContext = nullptr);
