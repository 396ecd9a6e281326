// What must hold after every frame, whatever the input: the game fuzzer and
// the soak check it frame by frame.
#pragma once

#include <cstdint>

// nullptr when the game's state is one the game can be in; otherwise what
// is wrong, with the offending value in *value.
const char* GameStateFault(long* value);

// The frame delay the session started from (the default unless a settings
// file gave another): the delay is held to 1..30 only when it started there.
void SetStartingFrameDelay(uint8_t wait);
