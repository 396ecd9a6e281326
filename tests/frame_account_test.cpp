// The pace of a page's frames: the game's frame rate comes from the frame
// delay alone, whatever the rate of the screen's callbacks.
#include <gtest/gtest.h>

#include <cmath>

#include "app/frame_account.h"

namespace {

// Game frames run by `callbacks` callbacks periodMs apart.
int FramesOver(double periodMs, int callbacks, int32_t frameMs) {
  FrameAccount account;
  StartFrameAccount(account, frameMs);
  int frames = 0;
  for (int i = 0; i < callbacks; ++i) {
    AddCallbackTime(account, i == 0 ? 0 : periodMs, frameMs);
    while (TakeDueFrame(account, frameMs)) ++frames;
    EndCallback(account, frameMs);
  }
  return frames;
}

}  // namespace

TEST(FrameAccount, TheGameKeepsTheDesktopsPaceAtAnyRefreshRate) {
  const double rates[] = {50, 60, 75, 120, 144, 240};
  const int32_t frameDelays[] = {4, 10, 38, 60};
  for (int32_t frameMs : frameDelays) {
    for (double rate : rates) {
      SCOPED_TRACE(std::to_string(frameMs) + " ms frames at " + std::to_string(rate) + " Hz");
      const int callbacks = static_cast<int>(60 * rate);  // a minute
      const double elapsedMs = (callbacks - 1) * (1000.0 / rate);
      // One frame at the first callback, then one per frameMs of the time
      // that passed after it.
      EXPECT_NEAR(FramesOver(1000.0 / rate, callbacks, frameMs), 1 + std::floor(elapsedMs / frameMs), 1.0);
    }
  }
}

TEST(FrameAccount, ALongGapIsAPauseAndACallbackRunsAFewFramesAtMost) {
  FrameAccount account;
  StartFrameAccount(account, 38);
  ASSERT_TRUE(TakeDueFrame(account, 38));
  EXPECT_FALSE(TakeDueFrame(account, 38));
  EndCallback(account, 38);

  // The page was hidden for ten seconds: one frame, as if it had paused.
  AddCallbackTime(account, 10000, 38);
  int frames = 0;
  while (TakeDueFrame(account, 38)) ++frames;
  EndCallback(account, 38);
  EXPECT_EQ(frames, 1);

  // A slow callback (the longest that still counts, with the shortest
  // frame) runs at most MaxFramesPerCallback frames and keeps one owed.
  AddCallbackTime(account, LongestCallbackGapMs, 2);
  frames = 0;
  while (TakeDueFrame(account, 2)) ++frames;
  EXPECT_EQ(frames, MaxFramesPerCallback);
  EndCallback(account, 2);
  AddCallbackTime(account, 0, 2);
  EXPECT_TRUE(TakeDueFrame(account, 2));
  EXPECT_FALSE(TakeDueFrame(account, 2));
}
