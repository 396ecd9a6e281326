// The stylus as the hosts feed it: the pointer of whichever source took it
// (a mouse, a finger, a frontend's pointer, the menu keys), taps from the
// host's own keys as short scripts, and the rule that the game sees every
// touch: a pen that went down is lifted only after a drain has delivered
// the down, however quick the touch. Positions are BackBuffer pixels.
#pragma once

#include <cstdint>

// Who holds the pen.
enum StylusSource : uint8_t {
  StylusFree,
  StylusMouse,
  StylusTouch,   // a finger or a frontend's pointer
  StylusKeys,    // the menu keys
  StylusSourceCount,
};

// The host's pump brackets what it feeds in: Begin before, End after. What
// was posted before End is delivered by the drain that follows.
void BeginStylusPump();
void EndStylusPump();

// A source puts the pen down (false: the pen is taken), moves it while it
// holds it, and lifts it where it is.
bool StylusDown(StylusSource source, int32_t x, int32_t y);
void StylusMove(StylusSource source, int32_t x, int32_t y);
void StylusUp(StylusSource source, int32_t x, int32_t y);
// A source that is polled rather than heard: whether it presses now, and
// where. Its changes become a down, moves and an up where it last was.
void StylusLevel(StylusSource source, bool pressed, int32_t x, int32_t y);
// A press of a polled source that something else took: it counts as
// pressed, and touches nothing until it is let go and made again.
bool IsStylusLevelPressed(StylusSource source);
void TakeStylusLevelPress(StylusSource source);
bool IsStylusHeldBy(StylusSource source);
// No source holds the pen and no script is under way.
bool IsStylusFree();
// Nothing of the pen is on its way to the game: no script under way, no
// touch or lift of this pump undelivered, and the menu keys have not moved
// the pen in this pump. Until then a key waits, so that the game has seen
// the touch before it (the menu the touch opens, the row it chose).
bool IsStylusSettled();

// A script is touches played one step a pump, so that the game sees each
// of them; it is taken only while the pen is free, and starts once a lift
// of this pump has been delivered.
enum StylusStepKind : uint8_t { StylusStepDown, StylusStepMove, StylusStepUp };
struct StylusStep {
  StylusStepKind kind;
  int32_t x;  // an up with x < 0 lifts where the pen is
  int32_t y;
};
bool PlayStylusScript(const StylusStep* steps, int count);
// A touch on the menu icon, lifted a pump later.
bool TapMenuIconByInput();

// The menu keys' pen: put down (only while the pen is free and no lift
// waits), moved while held, lifted where it is.
bool KeysStylusDown(int32_t x, int32_t y);
void KeysStylusMove(int32_t x, int32_t y);
void KeysStylusLift();

// Lets go of the pen (the window lost the focus).
void ReleaseStylus();
// Forgets everything (no messages).
void ResetStylusFeed();
// The window's pen was replaced (a save state loaded): nothing waits, a
// pen down that no source holds is lifted, and a source still pressing
// where the window's pen is up touches anew at its next report.
void ResyncStylusFeed();
