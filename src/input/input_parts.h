// The parts of the hosts' input that host_input.cpp puts together: the keys
// (key_input.cpp), the pads (pad_input.cpp) and the on-screen buttons, each
// forgotten or let go of as a whole, and the queue (input_queue.cpp) that
// every input they are fed passes through.
#pragma once

#include <cstdint>

void ResetInputKeys();
void ReleaseInputKeys();
void ResetInputPads();
void ReleaseInputPads();

// One input as a host fed it, until the game can see it.
enum QueuedInputKind : uint8_t {
  QueuedKeyDown,
  QueuedKeyUp,
  QueuedPadButton,
  QueuedPadAxis,
  QueuedPadGone,
  QueuedScreenButton,
};
struct QueuedInput {
  QueuedInputKind kind;
  uint8_t down;      // a pad's or an on-screen button: pressed or let go
  uint8_t which;     // the pad's button or axis, the on-screen button
  uint8_t count;     // a key's codes
  uint32_t id;       // a key's id
  uint32_t codes[2];
  uint32_t buttons;  // a key's InputButtonBit set
  int32_t pad;
  int32_t value;     // an axis's value
};

// The input reaches the game in the order the host fed it: at once when
// nothing waits before it and the game can see it now (the parts' Ready
// below), else from a later pump, which takes what can go then.
void SubmitInput(const QueuedInput& input);
void TakeQueuedInputs();
// Drops what waits (everything held is being let go).
void ForgetQueuedInputs();

// Whether the input would reach the game now as its own press, and
// carrying it out.
bool KeyInputReady(const QueuedInput& input);
void ApplyKeyInput(const QueuedInput& input);
bool PadInputReady(const QueuedInput& input);
void ApplyPadInput(const QueuedInput& input);
bool ScreenButtonReady(const QueuedInput& input);
void ApplyScreenButton(const QueuedInput& input);
