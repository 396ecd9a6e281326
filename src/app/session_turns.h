// Where a live session stands between its runs, frame by frame: a run that
// was played ends at its "Game Over", and once the game is back on the
// title with every key and the stylus let go, the next session may begin
// there (a ranked session ends with its run: the next one takes a new
// ticket and records itself from its own first frame).
#pragma once

#include <cstdint>

struct SessionTurns {
  bool armed;  // a run has been played since the last "Game Over"
  bool over;   // a run has ended since the session began
};

enum SessionTurnStep : uint8_t {
  TurnGoesOn = 0,
  TurnRunEnded = 1,     // this frame showed the run's "Game Over"
  TurnNextSession = 2,  // back on the title after a run, keys let go
};

// Called once at the end of every frame with the game's state.
SessionTurnStep StepSessionTurns(SessionTurns* turns);
