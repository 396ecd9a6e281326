// F2 in the window: the player's best runs listed over the picture, a
// damaged file left out, and one of them watched in a window of its own
// that Escape closes.
#include <algorithm>
#include <map>

#include "app/session_runner.h"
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
  LaunchOptions options;
  options.headless = true;
  options.frames = 400;
  options.recordPath = folder_ + "/run.tvr";
  ASSERT_EQ(RunHeadless(options), 0);
  const std::vector<uint8_t> replay = ReadBytes(options.recordPath);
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

// Lines "FRAME HASH" of a --hashes file, in their order.
std::vector<std::pair<uint32_t, std::string>> HashLines(const std::string& text) {
  std::vector<std::pair<uint32_t, std::string>> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t space = line.find(' ');
    if (space != std::string::npos) lines.emplace_back(std::stoul(line.substr(0, space)), line.substr(space + 1));
    at = end + 1;
  }
  return lines;
}

TEST_F(BestRunsWindowTest, AWatchedRunWindsBackAndOnAndEveryFrameIsTheHeadlessOne) {
  if (IsSkipped()) return;
  WriteDefaultSettings();
  LaunchOptions options;
  options.headless = true;
  options.frames = 1500;
  options.randomInput = true;
  options.randomSeed = 7;
  options.recordPath = folder_ + "/run.tvr";
  ASSERT_EQ(RunHeadless(options), 0);
  LaunchOptions played;
  played.headless = true;
  played.replayPath = options.recordPath;
  played.hashesPath = folder_ + "/headless.txt";
  ASSERT_EQ(RunHeadless(played), 0);
  std::map<uint32_t, std::string> expected;
  for (const auto& line : HashLines(ReadText(played.hashesPath))) expected[line.first] = line.second;
  ASSERT_EQ(expected.size(), 1500u);

  StartAndFind({"--replay", options.recordPath, "--watch", "--hashes", folder_ + "/watched.txt", "--scale", "1"}, 1);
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

  const auto watched = HashLines(ReadText(folder_ + "/watched.txt"));
  ASSERT_FALSE(watched.empty());
  bool wentBack = false;
  int secondFrames = 0;
  for (size_t i = 0; i < watched.size(); ++i) {
    ASSERT_EQ(watched[i].second, expected[watched[i].first]) << "frame " << watched[i].first << " (line " << i << ")";
    if (i > 0 && watched[i].first <= watched[i - 1].first) wentBack = true;
    secondFrames += watched[i].first == 2;
  }
  EXPECT_TRUE(wentBack) << "Left never wound the run back";
  // From the state of the first frame, the second is played again.
  EXPECT_GE(secondFrames, 2) << "Left never wound the run back to its start";
  EXPECT_EQ(watched.back().first, 1500u);
}

}  // namespace
