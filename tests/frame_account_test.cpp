// The frame account paces the game on its three clocks: a page's animation
// frames at any refresh rate, a libretro frontend's runs of 1/60 s and the
// window's wait after each present. The game's frame rate comes from the
// frame delay alone, whatever the clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/main_loop.h"
#include "game/screens.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/frame_account.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "test_support.h"

namespace {

const uint32_t RefreshRates[] = {50, 60, 75, 100, 120, 144, 165, 240};
const uint32_t Waits[] = {1, 2, 3, 7, 8, 16, 25, 30};

struct Call {
  uint32_t elapsed;  // the time the clock gave the call
  uint32_t frames;   // the frames it ran
};

// Every call of a clock: its time, then the frames due.
Call RunCall(FrameAccount& account, uint32_t elapsed, uint32_t frameTime) {
  AddFrameTime(account, elapsed, frameTime);
  uint32_t frames = 0;
  while (TakeDueFrame(account, frameTime, &frames)) {
  }
  EndFrameCall(account, frameTime);
  return Call{elapsed, frames};
}

// A page's callbacks over `seconds` at `rate` Hz, the first at once: each
// is given what the summed milliseconds have grown by in the account's
// units, as the page counts them.
std::vector<Call> PageCalls(uint32_t rate, uint32_t wait, uint32_t seconds) {
  FrameAccount account = {0};
  OweOneFrame(account, FrameTimeOf(wait));
  std::vector<Call> calls;
  uint64_t counted = 0;
  for (uint64_t i = 0; i <= uint64_t{rate} * seconds; ++i) {
    const uint64_t now = i * 1000 * FrameTimePerMs / rate;
    calls.push_back(RunCall(account, static_cast<uint32_t>(now - counted), FrameTimeOf(wait)));
    counted = now;
  }
  return calls;
}

}  // namespace

TEST(FrameAccount, APageRunsTheGameAtItsOwnPaceAtEveryRefreshRate) {
  for (uint32_t rate : RefreshRates) {
    for (uint32_t wait : Waits) {
      SCOPED_TRACE(std::to_string(rate) + " Hz, wait " + std::to_string(wait));
      const uint32_t frameTime = FrameTimeOf(wait);
      const std::vector<Call> calls = PageCalls(rate, wait, 10);
      EXPECT_EQ(calls.front().frames, 1u) << "the first callback draws a frame at once";
      uint32_t frames = 0;
      for (size_t i = 1; i < calls.size(); ++i) {
        frames += calls[i].frames;
        // Evenly: a callback runs the frames its own time holds, and at
        // most one more that the time carried over completes.
        EXPECT_GE(calls[i].frames, calls[i].elapsed / frameTime) << "callback " << i;
        EXPECT_LE(calls[i].frames, calls[i].elapsed / frameTime + 1) << "callback " << i;
      }
      // Ten seconds are 10,000 ms: one frame for every 2 x wait of them.
      EXPECT_EQ(frames, 10000 / (2 * wait));
    }
  }
}

TEST(FrameAccount, AFrontendsRunsOfASixtiethOfASecondRunTheFramesTheirTimeOwes) {
  for (uint32_t wait = 1; wait <= 30; ++wait) {
    SCOPED_TRACE("wait " + std::to_string(wait));
    const uint32_t frameTime = FrameTimeOf(wait);
    // A run is 1/60 s: exactly 1000 of the account's units.
    const uint32_t runTime = 1000 * FrameTimePerMs / 60;
    ASSERT_EQ(runTime * 60, 1000 * FrameTimePerMs);
    FrameAccount account = {0};
    uint64_t frames = 0;
    for (uint64_t run = 1; run <= 600; ++run) {
      frames += RunCall(account, runTime, frameTime).frames;
      // After k runs, k/60 s: as many frames as whole 2 x wait ms fit.
      ASSERT_EQ(frames, run * 1000 / (60 * 2 * wait)) << "run " << run;
    }
  }
}

TEST(FrameAccount, APauseCountsAsOneFrameAndASlowClockSlowsTheGameInsteadOfJumping) {
  const struct {
    const char* what;
    uint32_t wait;
    uint32_t elapsedMs;
    uint32_t frames;
  } cases[] = {
      {"the page hidden for ten seconds", 19, 10000, 1},
      {"just a pause", 1, 251, 1},
      {"just not a pause: every frame it owes, to the most a call runs", 1, 250, MostFramesPerCall},
      {"a machine that is slow for a moment", 16, 100, 3},
      {"longer than a pause but shorter than a long frame", 200, 399, 0},
      {"longer than a long frame", 200, 401, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t frameTime = FrameTimeOf(c.wait);
    FrameAccount account = {0};
    const Call call = RunCall(account, FrameTimeOfMs(c.elapsedMs), frameTime);
    EXPECT_EQ(call.frames, c.frames);
    // Whatever the call could not run, the next runs one frame of it at
    // once and no more.
    EXPECT_LE(account.owed, frameTime);
  }
  // The frames a slow call could not run are let go but for one.
  FrameAccount account = {0};
  EXPECT_EQ(RunCall(account, FrameTimeOfMs(250), FrameTimeOf(1)).frames, MostFramesPerCall);
  EXPECT_EQ(RunCall(account, 0, FrameTimeOf(1)).frames, 1u);
  EXPECT_EQ(RunCall(account, 0, FrameTimeOf(1)).frames, 0u);
  // A delay of 0 (a settings file may hold one) runs the most a call runs,
  // and never loops for ever.
  EXPECT_EQ(RunCall(account, FrameTimeOfMs(1), FrameTimeOf(0)).frames, MostFramesPerCall);
}

TEST(FrameAccount, TheWaitBeforeTheNextFrameIsInWholeMillisecondsRoundedUp) {
  const uint32_t frameTime = FrameTimeOf(10);  // 20 ms
  const struct {
    uint32_t owed;
    uint32_t ms;
  } cases[] = {
      {0, 20}, {1, 20}, {FrameTimeOfMs(19), 1}, {FrameTimeOfMs(19) + 1, 1}, {frameTime - 1, 1}, {frameTime, 0},
      {frameTime + 1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MsBeforeDueFrame(FrameAccount{c.owed}, frameTime), c.ms) << c.owed;
  // Milliseconds in the account's units, none for a clock that went back
  // and no overflow for one that leapt.
  EXPECT_EQ(FrameTimeOfMs(7), 7 * FrameTimePerMs);
  EXPECT_EQ(FrameTimeOfMs(-5), 0u);
  EXPECT_EQ(FrameTimeOfMs(int64_t{1} << 40) / FrameTimePerMs, UINT32_MAX / FrameTimePerMs);
}

// The window's clock: a frame lasts its work plus 2 x wait ms from the end
// of the present, when the frame timer starts, and sleeps once, until the
// tick count says the frame is due (the host's sleep ends as the tick count
// moves on by what it was asked). The virtual clock advances 1 ms at every
// reading: over its 2 x wait ms the wait costs its three (the timer's
// start, one before the sleep and one after it), of which the one before
// the sleep moves the sleep's end on too; two when there is nothing to wait
// for.
class WindowWaitTest : public DeviceTest {};

TEST_F(WindowWaitTest, EachFrameWaitsTwiceTheDelayAfterItsPresentInOneSleep) {
  ShowTitleScreen();
  for (uint32_t wait : {0u, 1u, 2u, 3u, 15u, 16u, 30u, 200u}) {
    SaveRecord.wait = static_cast<uint8_t>(wait);
    const uint32_t sleeps = VirtualSleeps();
    ASSERT_TRUE(MainLoopFrame(WithFrameWait));
    EXPECT_GE(PlatformState.timerStart, VirtualLastPresentTick()) << "the timer starts after the present";
    EXPECT_EQ(VirtualClock() - PlatformState.timerStart, wait ? 2 * wait + 2 : 2) << "wait " << wait;
    EXPECT_EQ(VirtualSleeps() - sleeps, wait ? 1u : 0u) << "wait " << wait;
  }
}
