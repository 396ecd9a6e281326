// F2 in the window: the player's best runs listed over the picture, a
// damaged file left out, and one of them watched in a window of its own
// that Escape closes.
#include <algorithm>
#include <map>

#include "desktop_support.h"

namespace {

constexpr uint32_t CardBlue = 0x0000E7;

// A pixel at the left end of the list's row r.
uint32_t RowPixel(const Screenshot& shot, const Placement& at, int32_t row) {
  return shot.At(at.x + 1, at.y + 13 * row + 3);
}

class BestRunsWindowTest : public DesktopTest {};

TEST_F(BestRunsWindowTest, F2ListsTheBestRunsAndReturnWatchesOneUntilEscape) {
  if (IsSkipped()) return;
  WriteDefaultSettings();
  ASSERT_TRUE(RecordHeadless(folder_ + "/run.tvr", 400, 0));
  const std::vector<uint8_t> replay = ReadBytes(folder_ + "/run.tvr");
  const std::string best = data_ + "/tavoni/best";
  ASSERT_EQ(mkdir(best.c_str(), 0700), 0);
  WriteBytes(best + "/run-500-1798790400.tvr", replay);
  WriteBytes(best + "/run-90-1798790500.tvr", replay);
  std::vector<uint8_t> damaged = replay;
  damaged.resize(damaged.size() / 2);
  WriteBytes(best + "/run-9999-1798790600.tvr", damaged);

  const Placement at = StartAndFind({"--scale", "1"}, 1);
  Tool({"xdotool", "key", "--window", window_, "F2"});
  // The title, the two whole runs and the line below them: four rows from
  // row 6, and nothing at the fifth.
  bool listed = false;
  Screenshot shot;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!listed && std::chrono::steady_clock::now() < end) {
    shot = Shoot();
    listed = shot.width && RowPixel(shot, at, 6) == CardBlue && RowPixel(shot, at, 9) == CardBlue;
    if (!listed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(listed) << ReadText(games_.back().stderrPath);
  EXPECT_NE(RowPixel(shot, at, 10), CardBlue);
  EXPECT_NE(ReadText(games_.back().stderrPath).find("run-9999-1798790600.tvr is skipped"), std::string::npos)
      << ReadText(games_.back().stderrPath);

  const std::string player = window_;
  Tool({"xdotool", "key", "--window", player, "Return"});
  std::vector<std::string> windows;
  for (int i = 0; i < 100 && windows.size() != 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    windows = GameWindows();
  }
  ASSERT_EQ(windows.size(), 2u) << "no window to watch the run in";
  const std::string watcher = windows[0] == player ? windows[1] : windows[0];
  Tool({"xdotool", "key", "--window", watcher, "Escape"});
  for (int i = 0; i < 100 && windows.size() != 1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    windows = GameWindows();
  }
  ASSERT_EQ(windows.size(), 1u) << "Escape did not close the watching window";
  EXPECT_EQ(windows[0], player);
}

TEST_F(BestRunsWindowTest, AWatchedRunWindsBackAndOnAndEveryFrameIsTheHeadlessOne) {
  if (IsSkipped()) return;
  WriteDefaultSettings();
  const std::string run = folder_ + "/run.tvr";
  ASSERT_TRUE(RecordHeadless(run, 1500, 7));
  const std::map<uint32_t, std::string> expected = HeadlessHashes(run, folder_ + "/headless.txt");
  ASSERT_EQ(expected.size(), 1500u);

  StartAndFind({"--replay", run, "--watch", "--hashes", folder_ + "/watched.txt", "--scale", "1"}, 1);
  const std::string window = window_;
  auto key = [&](const char* name, int waitMs) {
    Tool({"xdotool", "key", "--window", window, name});
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
  };
  key("4", 1500);      // 8x
  key("Right", 1000);  // 10 s on
  key("Left", 300);    // and back, twice
  key("Left", 300);
  key("Left", 300);    // and back to the first frame
  key("Left", 300);
  key("space", 1000);  // paused a moment
  key("space", 0);
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 90000, &status)) << "the watched run did not end";
  EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);

  const std::vector<uint32_t> shown = ExpectEveryFrameTheRunsOwn(ReadText(folder_ + "/watched.txt"), expected, 1500);
  // From the state of the first frame, the second is played again.
  EXPECT_GE(std::count(shown.begin(), shown.end(), 2u), 2) << "Left never wound the run back to its start";
}

}  // namespace
