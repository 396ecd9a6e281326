// The parts of the hosts' input that host_input.cpp puts together: the keys
// (key_input.cpp) and the pads (pad_input.cpp), each forgotten or let go
// of as a whole.
#pragma once

void ResetInputKeys();
void ReleaseInputKeys();
void ResetInputPads();
void ReleaseInputPads();
