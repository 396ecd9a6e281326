// The watch's controls over a headless session of the long reference run:
// seeks back to a state kept before, to the first frame, on past what was
// played and to the last frame all go on with the very frames of a plain
// playing, the states kept stay within their bound, and the keys act as
// the window's.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/input_journal.h"
#include "app/launch_options.h"
#include "app/session_runner.h"
#include "app/state_report.h"
#include "app/watch_controls.h"
#include "settings/settings.h"
#include "system/system.h"

namespace {

const std::string LongRun = std::string(TAVONI_TEST_DATA) + "/replays/long-run.tvr";
constexpr uint32_t LongRunFrames = 5646;

std::map<uint32_t, std::string> ReferenceHashes() {
  std::map<uint32_t, std::string> hashes;
  std::ifstream in(std::string(TAVONI_TEST_DATA) + "/replays/long-run.hashes");
  uint32_t frame = 0;
  std::string hash;
  while (in >> frame >> hash) hashes[frame] = hash;
  return hashes;
}

// A seek asked for at the end of a frame (the nth time that frame ends).
struct SeekStep {
  uint32_t at;
  int pass;
  uint32_t to;
};

struct SeekRun {
  std::vector<SeekStep> steps;
  std::map<uint32_t, int> passes;
  std::vector<std::pair<uint32_t, std::string>> seen;  // every frame's hash as it ended
  size_t mostKept = 0;
};

SeekRun* Current = nullptr;

std::string HashNow() {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(HashBackBuffer(GetBackBuffer())));
  return text;
}

void SeekHook(uint32_t frames) {
  SeekRun& run = *Current;
  run.seen.emplace_back(frames, HashNow());
  const int pass = ++run.passes[frames];
  for (const SeekStep& step : run.steps) {
    if (step.at == frames && step.pass == pass) SeekWatchTo(step.to);
  }
  const uint32_t now = WatchFrameEnded(frames);
  if (now != frames) run.seen.emplace_back(now, HashNow());
  if (WatchStatesKept() > run.mostKept) run.mostKept = WatchStatesKept();
}

void Play(SeekRun& run, size_t mostStates) {
  LaunchOptions options;
  options.headless = true;
  options.replayPath = LongRun;
  Current = &run;
  SetSessionFrameHook(SeekHook);
  // Started once the session has read the replay, as the hosts do.
  StartWatchControls(LongRunFrames, mostStates);
  ASSERT_EQ(RunHeadless(options), 0);
  SetSessionFrameHook(nullptr);
  EndWatchControls();
  Current = nullptr;
}

// Every frame seen, after every seek, is the plain playing's frame.
void ExpectThePlainFrames(const SeekRun& run) {
  const std::map<uint32_t, std::string> reference = ReferenceHashes();
  ASSERT_EQ(reference.size(), LongRunFrames);
  ASSERT_FALSE(run.seen.empty());
  for (size_t i = 0; i < run.seen.size(); ++i) {
    ASSERT_EQ(run.seen[i].second, reference.at(run.seen[i].first)) << "frame " << run.seen[i].first << ", step " << i;
  }
  EXPECT_EQ(run.seen.back().first, LongRunFrames) << "the run did not play to its end";
}

bool Followed(const SeekRun& run, uint32_t from, uint32_t to) {
  for (size_t i = 1; i < run.seen.size(); ++i) {
    if (run.seen[i - 1].first == from && run.seen[i].first == to) return true;
  }
  return false;
}

TEST(WatchControls, EverySeekGoesOnWithThePlainFrames) {
  SeekRun run;
  run.steps = {
      {1200, 1, 1},     // back to the first frame
      {300, 2, 3000},   // on from the state of frame 1000, past all that was played
      {3100, 1, 600},   // back before the latest state
      {700, 2, 2700},   // on, from a state kept on the way
      {2800, 2, 9999},  // to the last frame: it stops short of it
  };
  Play(run, WatchMostStates);
  ExpectThePlainFrames(run);
  EXPECT_TRUE(Followed(run, 1200, 1)) << "not back at the first frame";
  EXPECT_TRUE(Followed(run, 1, 2)) << "the first frame's state did not play on";
  EXPECT_TRUE(Followed(run, 300, 1000)) << "not on at the state of frame 1000";
  EXPECT_TRUE(Followed(run, 3100, 500)) << "not back at the state of frame 500";
  EXPECT_TRUE(Followed(run, 700, 2500)) << "not on at the state of frame 2500";
  EXPECT_TRUE(Followed(run, 2800, 3000)) << "not on at the state of frame 3000";
  EXPECT_EQ(run.mostKept, 1 + LongRunFrames / WatchStateEvery);
}

TEST(WatchControls, ALongReplayKeepsFewerStatesFartherApartThatStillServe) {
  SeekRun run;
  run.steps = {{5600, 1, 4100}, {4200, 2, 2}};
  Play(run, 4);
  ExpectThePlainFrames(run);
  EXPECT_LE(run.mostKept, 4u);
  // 1, 500, 1000, 1500; then 1, 1000, 2000, 3000; then 1, 2000, 4000.
  EXPECT_TRUE(Followed(run, 5600, 4000));
  EXPECT_TRUE(Followed(run, 4200, 1));
}

TEST(WatchControls, TheKeysActAsTheWindowsDo) {
  SaveRecord.wait = DefaultWait;
  StartWatchControls(1000);
  EXPECT_EQ(WatchControlsKey(VK_SPACE), WatchKeyTaken);
  EXPECT_TRUE(WatchPaused());
  EXPECT_EQ(WatchControlsKey(VK_SPACE), WatchKeyTaken);
  EXPECT_FALSE(WatchPaused());
  const struct {
    uint32_t vk;
    uint32_t speed;
  } speeds[] = {{'4', 8}, {'2', 2}, {'3', 4}, {'1', 1}};
  for (const auto& c : speeds) {
    EXPECT_EQ(WatchControlsKey(c.vk), WatchKeyTaken);
    EXPECT_EQ(WatchSpeed(), c.speed) << static_cast<char>(c.vk);
  }
  // Ten seconds at 2 x 19 ms a frame; never before the first frame or onto
  // the last; a second press goes on from the first's target.
  const uint32_t step = 10000 / (2 * DefaultWait);
  SeekWatchBy(1, 100);
  EXPECT_TRUE(WatchSeeking());
  EXPECT_EQ(WatchSeekTarget(), 100 + step);
  SeekWatchBy(1, 100);
  EXPECT_EQ(WatchSeekTarget(), 100 + 2 * step);
  SeekWatchTo(5000);
  EXPECT_EQ(WatchSeekTarget(), 999u);
  SeekWatchBy(-1, 0);
  EXPECT_EQ(WatchSeekTarget(), 999 - step);
  SeekWatchTo(0);
  EXPECT_EQ(WatchSeekTarget(), 1u);
  EXPECT_EQ(WatchControlsKey(VK_ESCAPE), WatchKeyClose);
  EXPECT_EQ(WatchControlsKey('Z'), WatchKeyNotTaken);
  SetWatchTimes(5);
  EXPECT_EQ(WatchSpeed(), 4u);
  SetWatchTimes(100);
  EXPECT_EQ(WatchSpeed(), 8u);
  EndWatchControls();
  EXPECT_EQ(WatchControlsKey(VK_SPACE), WatchKeyNotTaken) << "keys taken with no replay watched";
}

}  // namespace
