// Plays a submitted run again with the game's own code, on the path of
// `tavoni --headless --replay`: a fresh game on the virtual host, as fast
// as the processor allows. The game is one set of globals, so a process
// verifies one run at a time; the server runs its workers as processes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/replay_format.h"
#include "server/store.h"

// What playing a replay showed.
struct PlayedRun {
  bool played = false;   // the replay ran to its end
  std::string refusal;   // why it did not
  bool ranked = false;
  ReplayTicket ticket = {};
  bool reachedGameOver = false;
  int64_t score = 0;        // points at the first "Game Over"
  uint32_t gameOverFrame = 0;
  uint32_t frames = 0;
  int64_t wait = 0;         // the frame delay of the first frame
  int64_t playMs = 0;       // the sum of 2 x wait over every frame
};

// Plays the replay; folder is the worker's own folder for its file.
PlayedRun PlayRun(const std::vector<uint8_t>& replay, const std::string& folder);

// How a verification judges what the run showed. marginMs is what the
// clock may lack between the ticket and the submission (the frame timers
// of clients are not exact).
struct VerifyRules {
  int64_t marginMs = 1000;
  int64_t mostPlayMs = 2 * 60 * 60 * 1000;
};

RunVerdict JudgeRun(const ClaimedRun& run, const PlayedRun& played, const VerifyRules& rules);

// The build that verifies: its version and the replay versions it plays.
std::string VerifierBuild();
