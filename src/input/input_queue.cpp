// The game reads the keys once a frame, so that two presses a host heard
// within one frame would reach it as one, or the second would be lost under
// the first's effect (a turn, the menu the first opened). Every input waits
// here, in the order it came, until the game can see it as a press of its
// own: a press and its release within a frame still reach the same frame
// (the game sees the key pressed since its last look), but a second press
// of the same code, the other turn after a turn, a second of the buttons A
// to D, or a key after one that moved the pen waits for a later frame.
#include "input/input_parts.h"
#include "input/key_holds.h"
#include "input/stylus_feed.h"

namespace {

constexpr int MostQueued = 64;

struct InputQueueState {
  QueuedInput inputs[MostQueued];
  uint8_t first;
  uint8_t count;
};

InputQueueState Queue = {};

// A press waits while a touch of the pen is on its way: what it does
// depends on what the game shows once it has seen the touch.
bool Presses(const QueuedInput& input) {
  switch (input.kind) {
    case QueuedKeyDown: return true;
    case QueuedPadButton:
    case QueuedScreenButton: return input.down != 0;
    default: return false;
  }
}

bool Ready(const QueuedInput& input) {
  if (Presses(input) && !IsStylusSettled()) return false;
  switch (input.kind) {
    case QueuedKeyDown:
    case QueuedKeyUp: return KeyInputReady(input);
    case QueuedPadButton:
    case QueuedPadAxis:
    case QueuedPadGone: return PadInputReady(input);
    case QueuedScreenButton: return ScreenButtonReady(input);
  }
  return true;
}

void Apply(const QueuedInput& input) {
  switch (input.kind) {
    case QueuedKeyDown:
    case QueuedKeyUp: ApplyKeyInput(input); break;
    case QueuedPadButton:
    case QueuedPadAxis:
    case QueuedPadGone: ApplyPadInput(input); break;
    case QueuedScreenButton: ApplyScreenButton(input); break;
  }
}

void ApplyFirst() {
  const QueuedInput input = Queue.inputs[Queue.first];
  Queue.first = static_cast<uint8_t>((Queue.first + 1) % MostQueued);
  --Queue.count;
  Apply(input);
}

}  // namespace

void SubmitInput(const QueuedInput& input) {
  if (Queue.count == 0 && Ready(input)) {
    Apply(input);
    return;
  }
  // A host that floods the queue: the oldest goes on as it is.
  if (Queue.count == MostQueued) ApplyFirst();
  Queue.inputs[(Queue.first + Queue.count) % MostQueued] = input;
  ++Queue.count;
}

void TakeQueuedInputs() {
  while (Queue.count > 0 && Ready(Queue.inputs[Queue.first])) ApplyFirst();
}

void ForgetQueuedInputs() {
  Queue.first = 0;
  Queue.count = 0;
}
