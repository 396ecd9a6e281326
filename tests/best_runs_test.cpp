// The player's ten best runs: which are kept, and that a damaged file is
// skipped and said, never fatal.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/best_runs.h"
#include "app/session_runner.h"
#include "process_support.h"
#include "test_support.h"

namespace {

std::vector<uint8_t> ShortReplay(const std::string& folder) {
  LaunchOptions options;
  options.headless = true;
  options.frames = 30;
  options.recordPath = folder + "/short.tvr";
  EXPECT_EQ(RunHeadless(options), 0);
  return ReadBytes(options.recordPath);
}

TEST(BestRunsTest, TheTenBestOfTwelveAreKeptBestFirstAndADamagedFileIsSkipped) {
  const std::string folder = MakeTempFolder();
  const std::string best = folder + "/best";
  const std::vector<uint8_t> replay = ShortReplay(folder);
  ASSERT_FALSE(replay.empty());
  // Twelve runs in the order they were played; two share a score.
  const int64_t scores[12] = {340, 20, 5000, 90, 90, 1200, 0, 710, 60, 2500, 450, 30};
  std::string why;
  for (int i = 0; i < 12; ++i) {
    const bool entered = KeepBestRun(best, replay, scores[i], 1000 + i, &why);
    // The table was full of better runs only for the two smallest that came late.
    std::vector<int64_t> before(scores, scores + i);
    std::sort(before.rbegin(), before.rend());
    const bool shouldEnter = before.size() < MostBestRuns || scores[i] > before[MostBestRuns - 1];
    EXPECT_EQ(entered, shouldEnter) << "run " << i << " (" << scores[i] << "): " << why;
  }
  std::vector<int64_t> expected(scores, scores + 12);
  std::sort(expected.rbegin(), expected.rend());
  expected.resize(MostBestRuns);

  std::vector<BestRun> runs = ListBestRuns(best, nullptr);
  ASSERT_EQ(runs.size(), MostBestRuns);
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].score, expected[i]) << i;
    EXPECT_EQ(ReadBytes(runs[i].path), replay) << runs[i].path;
  }
  // Equal scores: the earlier run first.
  const auto first90 = std::find_if(runs.begin(), runs.end(), [](const BestRun& r) { return r.score == 90; });
  ASSERT_NE(first90, runs.end());
  EXPECT_LT(first90->when, (first90 + 1)->when);

  // The best one damaged: skipped and said; the rest stay listed.
  std::vector<uint8_t> damaged = replay;
  damaged[damaged.size() / 2] ^= 0x5A;
  WriteBytes(runs[0].path, damaged);
  const std::string report = folder + "/report.txt";
  FILE* out = std::fopen(report.c_str(), "w");
  ASSERT_NE(out, nullptr);
  const std::vector<BestRun> after = ListBestRuns(best, out);
  std::fclose(out);
  ASSERT_EQ(after.size(), MostBestRuns - 1);
  EXPECT_EQ(after[0].score, expected[1]);
  EXPECT_NE(ReadText(report).find(runs[0].path + " is skipped"), std::string::npos) << ReadText(report);
}

}  // namespace
