#include "app/session_turns.h"

#include "game/main_loop.h"

SessionTurnStep StepSessionTurns(SessionTurns* turns) {
  if (GameState == Playing) turns->armed = true;
  if (GameState == GameOver && turns->armed) {
    turns->armed = false;
    turns->over = true;
    return TurnRunEnded;
  }
  // The key that left "Game Over" is still down: the next session would
  // take it for the start of a run.
  const bool letGo = !AnyButton && !ButtonLatch && StylusPhase == Idle && !StylusTap;
  if (GameState == Title && turns->over && letGo) return TurnNextSession;
  return TurnGoesOn;
}
