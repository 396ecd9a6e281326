#include "input/stylus_feed.h"

#include "platform/menu_icon.h"
#include "platform/shell.h"

namespace {

constexpr int MostScriptSteps = 8;

struct StylusFeedState {
  StylusSource holder;
  // Polled sources: whether each pressed at its last report.
  uint8_t levelPressed[StylusSourceCount];
  // A down or an up posted that no drain has delivered yet.
  uint8_t downUndelivered;
  uint8_t upUndelivered;
  // A lift held back until its down has been delivered.
  uint8_t liftPending;
  int32_t liftX;
  int32_t liftY;
  StylusStep script[MostScriptSteps];
  uint8_t scriptNext;
  uint8_t scriptCount;
  // Where the last pen message put the pen.
  int32_t penX;
  int32_t penY;
  // The menu keys or a script moved the pen since the last pump's end
  // (what the drain after the next end delivers).
  uint8_t keysTouched;
};

StylusFeedState Feed = {};

// Posts through the shell; a lift "where the pen is" says so with x < 0.
void Send(UINT message, int32_t x, int32_t y) {
  if (x < 0) {
    x = Feed.penX;
    y = Feed.penY;
  }
  Feed.penX = x;
  Feed.penY = y;
  if (message == WM_LBUTTONDOWN) Feed.downUndelivered = 1;
  if (message == WM_LBUTTONUP) Feed.upUndelivered = 1;
  PostPen(message, x, y);
}

void PostPendingLift() {
  if (!Feed.liftPending) return;
  Feed.liftPending = 0;
  Send(WM_LBUTTONUP, Feed.liftX, Feed.liftY);
}

void Lift(int32_t x, int32_t y) {
  if (Feed.downUndelivered) {
    Feed.liftPending = 1;
    Feed.liftX = x < 0 ? Feed.penX : x;
    Feed.liftY = x < 0 ? Feed.penY : y;
  } else {
    Send(WM_LBUTTONUP, x, y);
  }
}

// A pen touches down where it has moved to.
void TouchDown(int32_t x, int32_t y) {
  PostPendingLift();
  Send(WM_MOUSEMOVE, x, y);
  Send(WM_LBUTTONDOWN, x, y);
}

bool ScriptUnderWay() {
  return Feed.scriptNext < Feed.scriptCount;
}

void RunScriptStep() {
  if (!ScriptUnderWay()) return;
  Feed.keysTouched = 1;
  const StylusStep step = Feed.script[Feed.scriptNext++];
  switch (step.kind) {
    case StylusStepDown:
      TouchDown(step.x, step.y);
      break;
    case StylusStepMove:
      Send(WM_MOUSEMOVE, step.x, step.y);
      break;
    case StylusStepUp:
      if (step.x >= 0) Send(WM_MOUSEMOVE, step.x, step.y);
      Send(WM_LBUTTONUP, -1, -1);
      break;
  }
  if (!ScriptUnderWay()) Feed.scriptNext = Feed.scriptCount = 0;
}

// Nothing is on its way to the window: a new touch can start.
bool NothingUndelivered() {
  return !Feed.liftPending && !Feed.downUndelivered && !Feed.upUndelivered;
}

}  // namespace

void BeginStylusPump() {
  // A lift waits for its down's drain; a script's next step for the last
  // step's.
  if (Feed.downUndelivered) return;
  PostPendingLift();
  if (!Feed.upUndelivered) RunScriptStep();
}

void EndStylusPump() {
  Feed.downUndelivered = 0;
  Feed.upUndelivered = 0;
  Feed.keysTouched = 0;
}

bool StylusDown(StylusSource source, int32_t x, int32_t y) {
  if (!IsStylusFree() || source == StylusFree) return false;
  Feed.holder = source;
  TouchDown(x, y);
  return true;
}

void StylusMove(StylusSource source, int32_t x, int32_t y) {
  if (Feed.holder != source || source == StylusFree) return;
  Send(WM_MOUSEMOVE, x, y);
}

void StylusUp(StylusSource source, int32_t x, int32_t y) {
  if (Feed.holder != source || source == StylusFree) return;
  Send(WM_MOUSEMOVE, x, y);
  Lift(x, y);
  Feed.holder = StylusFree;
}

void StylusLevel(StylusSource source, bool pressed, int32_t x, int32_t y) {
  if (source == StylusFree || source >= StylusSourceCount) return;
  const bool was = Feed.levelPressed[source] != 0;
  Feed.levelPressed[source] = pressed ? 1 : 0;
  if (pressed && !was) {
    StylusDown(source, x, y);
  } else if (pressed) {
    if (x != Feed.penX || y != Feed.penY) StylusMove(source, x, y);
  } else if (was && Feed.holder == source) {
    // A polled pointer that lets go says nothing of where: the pen lifts
    // where it last was.
    Lift(-1, -1);
    Feed.holder = StylusFree;
  }
}

bool IsStylusLevelPressed(StylusSource source) {
  return source < StylusSourceCount && Feed.levelPressed[source] != 0;
}

void TakeStylusLevelPress(StylusSource source) {
  if (source < StylusSourceCount) Feed.levelPressed[source] = 1;
}

bool IsStylusHeldBy(StylusSource source) {
  return source != StylusFree && Feed.holder == source;
}

bool IsStylusFree() {
  return Feed.holder == StylusFree && !ScriptUnderWay();
}

bool IsStylusSettled() {
  return !ScriptUnderWay() && !Feed.keysTouched && NothingUndelivered();
}

bool PlayStylusScript(const StylusStep* steps, int count) {
  if (!IsStylusFree() || count <= 0 || count > MostScriptSteps) return false;
  for (int i = 0; i < count; ++i) Feed.script[i] = steps[i];
  Feed.scriptNext = 0;
  Feed.scriptCount = static_cast<uint8_t>(count);
  // A touch of this pump is seen first, and lifted first.
  if (NothingUndelivered()) RunScriptStep();
  return true;
}

bool TapMenuIconByInput() {
  const StylusStep tap[] = {{StylusStepDown, MenuIconTapX, MenuIconTapY}, {StylusStepUp, -1, -1}};
  return PlayStylusScript(tap, 2);
}

bool KeysStylusDown(int32_t x, int32_t y) {
  // A lift on its way must be seen before the next touch.
  if (!IsStylusFree() || Feed.liftPending || Feed.upUndelivered) return false;
  Feed.holder = StylusKeys;
  Feed.keysTouched = 1;
  TouchDown(x, y);
  return true;
}

void KeysStylusMove(int32_t x, int32_t y) {
  if (Feed.holder == StylusKeys) Feed.keysTouched = 1;
  StylusMove(StylusKeys, x, y);
}

void KeysStylusLift() {
  if (Feed.holder != StylusKeys) return;
  Feed.keysTouched = 1;
  Feed.holder = StylusFree;
  Lift(-1, -1);
}

void ReleaseStylus() {
  if (Feed.holder != StylusFree) {
    Lift(0, 0);
    Feed.holder = StylusFree;
  }
  for (uint8_t& pressed : Feed.levelPressed) pressed = 0;
}

void ResetStylusFeed() {
  Feed = StylusFeedState{};
}

void ResyncStylusFeed() {
  Feed.liftPending = 0;
  Feed.downUndelivered = 0;
  Feed.upUndelivered = 0;
  Feed.scriptNext = Feed.scriptCount = 0;
  Feed.penX = GetPenX();
  Feed.penY = GetPenY();
  if (IsPenDown()) {
    if (Feed.holder == StylusFree || Feed.holder == StylusKeys) {
      Feed.holder = StylusFree;
      Send(WM_LBUTTONUP, -1, -1);
    }
  } else if (Feed.holder != StylusFree) {
    // Pressed again, it touches anew.
    if (Feed.holder < StylusSourceCount) Feed.levelPressed[Feed.holder] = 0;
    Feed.holder = StylusFree;
  }
}
