// Quick presses in the real program, in a virtual X server with a window
// manager: keys typed a few milliseconds apart, well within one of the
// game's frames, each reach the game.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "desktop_support.h"
#include "process_support.h"
#include "test_support.h"

TEST_F(DesktopTest, KeysTypedMillisecondsApartEachReachTheGame) {
  StartWindowManager();
  WriteDefaultSettings();
  const std::string headless = folder_ + "/headless";
  const Picture title = Headless(headless, DisplayColor, {}, 3);
  const Picture playing = HeadlessRunStarted(headless);
  const Picture onReset = HeadlessMenuOnReset(headless);
  const Placement at = StartAndFind({"--scale", "1", "--state", folder_ + "/end.json"}, 1);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "title"), 0);
  Tool({"xdotool", "windowactivate", "--sync", window_});
  PressKey("z");
  EXPECT_EQ(WaitForPicture(at, playing, ScoreLineStart, "run"), 0);

  // Right three times within 10 ms: three turns, from right to up.
  Tool({"xdotool", "key", "--delay", "5", "Right", "Right", "Right"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Escape, then Down 10 ms later: the menu, with the stylus on "Reset".
  Tool({"xdotool", "key", "--delay", "10", "Escape", "Down"});
  EXPECT_EQ(WaitForPicture(at, onReset, WholePicture, "on-reset"), 0);

  kill(games_.back().pid, SIGTERM);
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status)) << "the game did not end";
  EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);
  const std::string json = ReadText(folder_ + "/end.json");
  EXPECT_EQ(StateValue(json, "GameState"), 12) << "the menu: " << json;
  EXPECT_EQ(StateValue(json, "PlayerDir"), 0) << "three turns from right: " << json;
}
