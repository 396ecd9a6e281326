// What must hold after every frame, whatever the input: the game fuzzer and
// the soak check it frame by frame.
#pragma once

// nullptr when the game's state is one the game can be in; otherwise what
// is wrong, with the offending value in *value.
const char* GameStateFault(long* value);
