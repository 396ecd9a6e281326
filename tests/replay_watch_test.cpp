// The save states a watched replay keeps to wind back: as often as asked
// while there are few, never more than WatchMostStates however long the
// replay, the first always among them.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/replay_format.h"
#include "app/replay_watch.h"
#include "test_support.h"

namespace {

using ReplayWatchTest = DeviceTest;

TEST_F(ReplayWatchTest, ALongReplayKeepsABoundedNumberOfStates) {
  StartReplayWatch(ReplayMostFrames);
  size_t most = 0;
  const uint32_t end = WatchStateEvery * WatchMostStates * 6;
  for (uint32_t frames = 1; frames <= end; ++frames) {
    ReplayWatchFrame(frames);
    if (frames == WatchStateEvery * 10) {
      EXPECT_EQ(ReplayWatchStatesKept(), 11u) << "the first, then one every 500";
    }
    most = std::max(most, ReplayWatchStatesKept());
  }
  EXPECT_LE(most, WatchMostStates);
  // Thinned, not emptied: the states still reach over the whole replay.
  EXPECT_GE(ReplayWatchStatesKept(), WatchMostStates / 2);
  EndReplayWatch();
  EXPECT_EQ(ReplayWatchStatesKept(), 0u);
}

}  // namespace
