// A reproducible stream of input that plays like a restless player: the turn
// keys pressed and released often, a button now and then, taps and short
// drags on the field. It never touches the menu corner, so a run it drives
// is not ended by "Quit". Its own generator leaves the game's untouched.
#pragma once

#include <cstdint>

struct RandomInputState {
  uint64_t seed;
  uint8_t rightDown;
  uint8_t leftDown;
  uint8_t buttonDown;  // the action button held, 0 for none
  uint8_t penDown;
  int32_t penFrames;  // frames the current touch is still held
  int32_t penX;
  int32_t penY;
};

void StartRandomInput(RandomInputState& state, uint64_t seed);

// Delivers one frame's worth of input to the virtual host.
void StepRandomInput(RandomInputState& state);
