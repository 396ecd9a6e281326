// The player's comforts in the real program, in a virtual X server with a
// window manager where one is needed: the pause when the focus goes, the
// menu worked by keys, the keys and the window of the configuration file,
// a broken configuration line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "desktop_support.h"
#include "platform/menu_layout.h"
#include "process_support.h"
#include "test_support.h"

namespace {

class DesktopComfortsTest : public DesktopTest {
 protected:
  std::string ConfigPath() const { return config_ + "/tavoni/tavoni.conf"; }

  void WriteConfig(const std::string& text) {
    mkdir((config_ + "/tavoni").c_str(), 0700);
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    WriteBytes(ConfigPath(), bytes);
  }

  // Ends the last game as the system asks it to, and waits for it.
  void EndGame() {
    // Acts on the game started last. A failed ASSERT here leaves EndGame but not the test that
    // called it. The entry stays in games_, so its stderrPath can still be read afterwards.
    kill(games_.back().pid, SIGTERM);
    int status = -1;
    ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status)) << "the game did not end";
    EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);
  }

  // The keyboard goes to the window under the pointer when no window
  // manager says otherwise.
  void PointAt(const Placement& at) {
    Tool({"xdotool", "mousemove", "--sync", std::to_string(at.x + 20), std::to_string(at.y + 200)});
  }

  // A tap on the menu icon, pressed at step 3 and released at step 4, with the picture taken at 6.
  // It has no pause line, which the window adds itself, so tests compare it outside PauseRows.
  Picture MenuPicture() {
    return Headless(folder_ + "/headless", DisplayColor,
                    {{3, ScriptStep::PenDown, CornerX, CornerY}, {4, ScriptStep::PenUp, 0, 0}}, 6);
  }
};

}  // namespace

TEST_F(DesktopComfortsTest, TheFocusGoingDuringARunOpensTheMenuAndTheRunWaits) {
  StartWindowManager();
  WriteDefaultSettings();
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  const Picture menu = MenuPicture();
  const std::string hashes = folder_ + "/hashes.txt";
  const Placement at = StartAndFind({"--scale", "1", "--state", folder_ + "/end.json", "--hashes", hashes}, 1);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "title"), 0);
  Tool({"xdotool", "windowactivate", "--sync", window_});
  PressKey("z");
  const Picture playing = HeadlessRunStarted(folder_ + "/headless");
  // The run moves on while the test watches, so the live picture is compared just where each frame
  // of a run is the same.
  EXPECT_EQ(WaitForPicture(at, playing, ScoreLineStart, "run"), 0);

  // Another window takes the focus: the menu opens over the run.
  ChildProcess other = StartProcess({FindProgram("xlogo"), "-geometry", "100x100+0+0"}, Environment(), folder_);
  // Around the pause line, the menu.
  EXPECT_EQ(WaitForPicture(at, menu, AbovePauseRows, "menu-on-focus-loss"), 0);
  EXPECT_EQ(WaitForPicture(at, menu, BelowPauseRows, "menu-on-focus-loss-below"), 0);
  // The headless menu has no pause line, so some pixel must differ in these rows; a count of 0
  // would mean that the line is missing.
  EXPECT_GT(Mismatches(Shoot(), at, menu, PauseRows), 0) << "no pause line";
  // The focus coming back changes nothing.
  Tool({"xdotool", "windowactivate", "--sync", window_});
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const Screenshot back = Shoot();
  EXPECT_EQ(Mismatches(back, at, menu, AbovePauseRows) + Mismatches(back, at, menu, BelowPauseRows), 0);
  EXPECT_GT(Mismatches(back, at, menu, PauseRows), 0) << "the pause line went";
  EndGame();
  StopProcess(other, 3000);

  // The frames since the menu opened are all the menu: nothing of the run
  // moved, and the game still shows the menu at its end.
  const std::string json = ReadText(folder_ + "/end.json");
  EXPECT_EQ(StateValue(json, "GameState"), 12) << json;
  const std::string lines = ReadText(hashes);
  std::vector<std::string> last;
  size_t start = 0;
  while (start < lines.size()) {
    const size_t end = lines.find('\n', start);
    // Keeps the hash without its frame number, which differs even when the picture stands still.
    // For "12 ab" the space is at 2 and the newline at 5, so 5 - 2 - 1 = 2 characters are taken
    // from 3 on.
    last.push_back(lines.substr(lines.find(' ', start) + 1, end - lines.find(' ', start) - 1));
    start = end + 1;
  }
  // Also guards the loop below: size_t has no negative values, so last.size() - 20 would wrap
  // round with fewer than 20 lines.
  ASSERT_GT(last.size(), 30u);
  for (size_t i = last.size() - 20; i < last.size(); ++i) EXPECT_EQ(last[i], last.back()) << "frame " << i + 1;
}

// The row the keys reach is compared with the picture of a stylus held on it, so both ways of
// working the menu must tint it alike.
TEST_F(DesktopComfortsTest, TheMenuWorkedByKeysChangesTheDelayAndTheSound) {
  WriteDefaultSettings();
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  // The menu with the stylus held on "Reset": its row is tinted.
  const Picture onReset = HeadlessMenuOnReset(folder_ + "/headless");
  const Placement at = StartAndFind({"--scale", "1"}, 1);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "title"), 0);
  PointAt(at);
  PressKey("p");
  EXPECT_EQ(WaitForPicture(at, MenuPicture(), AbovePauseRows, "menu-by-p"), 0);
  PressKey("Down");
  EXPECT_EQ(WaitForPicture(at, onReset, AbovePauseRows, "on-reset"), 0);
  EXPECT_EQ(WaitForPicture(at, onReset, BelowPauseRows, "on-reset-below"), 0);
  // Down to the sound switch, Return: off. Down to the delay, Left: its
  // lowering half; Return: one less.
  for (const char* key : {"Down", "Return", "Down", "Left", "Return", "Escape"}) {
    PressKey(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "title-again"), 0);
  EndGame();
  const std::vector<uint8_t> saved = ReadBytes(data_ + "/tavoni/tavoni.sav");
  ASSERT_EQ(saved.size(), 44u);
  // WriteDefaultSettings put 19 here and 1 at byte 40; one lowering step gives 18, and the switch
  // turned off gives 0.
  EXPECT_EQ(saved[0], 18) << "the delay";
  EXPECT_EQ(saved[40], 0) << "the sound switch";
}

TEST_F(DesktopComfortsTest, AKeyOfTheConfigurationTurnsTheBird) {
  WriteDefaultSettings();
  WriteConfig("# the player's own keys\nright = D\n");
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  const Placement at = StartAndFind({"--scale", "1", "--state", folder_ + "/end.json"}, 1);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "title"), 0);
  PointAt(at);
  PressKey("z");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The key is pressed without Shift; the configuration calls the same key D.
  PressKey("d");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EndGame();
  const std::string json = ReadText(folder_ + "/end.json");
  EXPECT_EQ(StateValue(json, "GameState"), 1) << json;
  EXPECT_EQ(StateValue(json, "PlayerDir"), 2) << "D turned the bird from right to down: " << json;
  // The player's lines stay as they were written.
  EXPECT_NE(ReadText(ConfigPath()).find("# the player's own keys\nright = D\n"), std::string::npos);
}

TEST_F(DesktopComfortsTest, TheWindowsSizeAndFullscreenComeBackAtTheNextStart) {
  StartWindowManager();
  WriteDefaultSettings();
  StartAndFind({}, 2);
  Tool({"xdotool", "windowsize", "--sync", window_, "600", "700"});
  // Never smaller than the picture.
  Tool({"xdotool", "windowsize", "--sync", window_, "100", "100"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int32_t x, y, width, height;
  ASSERT_TRUE(FindGameWindow(&x, &y, &width, &height));
  EXPECT_GE(width, 240);
  EXPECT_GE(height, 320);
  // Sets the size again, since the size at the end is the one saved and the step before has shrunk
  // the window.
  Tool({"xdotool", "windowsize", "--sync", window_, "600", "700"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EndGame();
  const std::string config = ReadText(ConfigPath());
  EXPECT_NE(config.find("width = 600\n"), std::string::npos) << config;
  EXPECT_NE(config.find("height = 700\n"), std::string::npos) << config;
  EXPECT_NE(config.find("fullscreen = no\n"), std::string::npos) << config;

  // StartGame and not StartAndFind, which expects a whole multiple of 240 x 320; 600 x 700 is
  // none.
  StartGame();
  ASSERT_TRUE(FindGameWindow(&x, &y, &width, &height));
  EXPECT_EQ(width, 600);
  EXPECT_EQ(height, 700);
  Tool({"xdotool", "windowactivate", "--sync", window_});
  PressKey("F11");
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EndGame();
  EXPECT_NE(ReadText(ConfigPath()).find("fullscreen = yes\n"), std::string::npos) << ReadText(ConfigPath());

  // In fullscreen again: the whole screen.
  StartGame();
  // FindGameWindow returns as soon as it can read the window, perhaps before that fills the
  // screen, so the size is polled. After 10 seconds the last size read goes to the checks below
  // and fails them.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    if (FindGameWindow(&x, &y, &width, &height) && width == 1024 && height == 768) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
}

// The value of "name = N" in the configuration's text (-1: none).
int ConfigValue(const std::string& text, const std::string& name) {
  // The last match counts. In "x = 300" the name takes 1 character and " = " takes 3, so atoi
  // starts at 300 and stops at the line's end.
  const size_t at = text.rfind(name + " = ");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size() + 3);
}

// Looks for a window that creeps. The file holds the corner of the manager's frame, while
// FindGameWindow reads the inside; were one saved as the other, each start would shift the window
// by the frame's thickness.
TEST_F(DesktopComfortsTest, TheWindowOpensWhereItWasLeftStartAfterStartAndAfterFullscreen) {
  StartWindowManager();
  WriteDefaultSettings();
  WriteConfig("scale = 1\nx = 300\ny = 100\n");
  int32_t x, y, width, height;
  int32_t firstX = -1;
  int32_t firstY = -1;
  for (int start = 0; start < 3; ++start) {
    StartGame();
    ASSERT_TRUE(FindGameWindow(&x, &y, &width, &height));
    if (start == 0) {
      firstX = x;
      firstY = y;
      // The frame's corner where it was asked for, the inside within it.
      EXPECT_GE(x, 300);
      EXPECT_GE(y, 100);
    }
    EXPECT_EQ(x, firstX) << "start " << start;
    EXPECT_EQ(y, firstY) << "start " << start;
    // The middle start is the one that goes through fullscreen, so the third shows whether that
    // spoilt the saved place.
    if (start == 1) {
      // Fullscreen on and off: back where it was.
      Tool({"xdotool", "windowactivate", "--sync", window_});
      PressKey("F11");
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      PressKey("F11");
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      ASSERT_TRUE(FindGameWindow(&x, &y, &width, &height));
      EXPECT_EQ(x, firstX) << "after fullscreen";
      EXPECT_EQ(y, firstY) << "after fullscreen";
    }
    EndGame();
    const std::string config = ReadText(ConfigPath());
    EXPECT_EQ(ConfigValue(config, "x"), 300) << config;
    EXPECT_EQ(ConfigValue(config, "y"), 100) << config;
  }
}

TEST_F(DesktopComfortsTest, AMaximisedWindowOpensMaximisedAndKeepsItsOwnSize) {
  StartWindowManager();
  WriteDefaultSettings();
  WriteConfig("scale = 1\nx = 300\ny = 100\nmaximised = yes\n");
  StartGame();
  int32_t x, y, width, height;
  ASSERT_TRUE(FindGameWindow(&x, &y, &width, &height));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The window may be found at its own 240 pixels before the manager has maximised it, so the
  // width is polled for up to 5 seconds.
  while (width <= 240 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(FindGameWindow(&x, &y, &width, &height));
  }
  EXPECT_GT(width, 900) << "not maximised on the 1024 x 768 screen";
  EndGame();
  const std::string config = ReadText(ConfigPath());
  // rfind with position 0 can match just at the start, so a result of 0 means that the text begins
  // with these lines.
  EXPECT_EQ(config.rfind("scale = 1\nx = 300\ny = 100\nmaximised = yes\n", 0), 0u) << config;
  EXPECT_EQ(config.find("width"), std::string::npos) << config;
}

TEST_F(DesktopComfortsTest, TheCommandLinesScaleAndFullscreenAreForThisStartOnly) {
  WriteDefaultSettings();
  WriteConfig("scale = 2\nfullscreen = no\n");
  // The size asked for is kept to the screen: 16 times does not fit.
  StartGame({"--scale", "16"});
  int32_t x, y, width, height;
  ASSERT_TRUE(FindGameWindow(&x, &y, &width, &height));
  // 768 / 320 = 2.4 and 1024 / 240 = 4.27, so the height decides and 2 is left of the 16.
  EXPECT_EQ(width, 240 * 2) << "the largest whole scale that fits 1024 x 768";
  EXPECT_EQ(height, 320 * 2);
  EndGame();
  std::string config = ReadText(ConfigPath());
  EXPECT_EQ(config.rfind("scale = 2\nfullscreen = no\n", 0), 0u) << config;
  EXPECT_EQ(config.find("width"), std::string::npos) << config;
  StartGame({"--fullscreen", "--scale", "1"});
  ASSERT_TRUE(FindGameWindow(&x, &y, &width, &height));
  EndGame();
  config = ReadText(ConfigPath());
  EXPECT_EQ(config.rfind("scale = 2\nfullscreen = no\n", 0), 0u) << config;
}

TEST_F(DesktopComfortsTest, ABrokenConfigurationLineIsReportedAndTheRestApplies) {
  WriteDefaultSettings();
  WriteConfig("scale = 1\nthis is no setting\nright = NoSuchKey\nfullscreen = no\n");
  // Scale 1 comes from the file's first line; without a scale this screen gives 2, so finding 1
  // shows that the bad lines did not stop the good one.
  StartAndFind({}, 1);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::string said;
  while (said.find(":3:") == std::string::npos && std::chrono::steady_clock::now() < end) {
    said = ReadText(games_.back().stderrPath);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(said.find("tavoni.conf:2: not a \"name = value\" line; the line is ignored"), std::string::npos) << said;
  EXPECT_NE(said.find("tavoni.conf:3: no key is called 'NoSuchKey'"), std::string::npos) << said;
  EndGame();
}

// Opening a pipe for reading normally blocks until somebody opens it for writing, which nobody
// does here, so a plain open would keep the window from coming.
TEST_F(DesktopComfortsTest, APipeAtTheConfigurationNeitherHoldsUpTheStartNorIsReplaced) {
  WriteDefaultSettings();
  mkdir((config_ + "/tavoni").c_str(), 0700);
  ASSERT_EQ(mkfifo(ConfigPath().c_str(), 0600), 0);
  StartAndFind({"--scale", "1"}, 1);
  EndGame();
  const std::string said = ReadText(games_.back().stderrPath);
  const std::string told = "tavoni: cannot read " + ConfigPath() + ": it is not a regular file";
  // This check has to come first: the comparison of find and rfind below also holds when the text
  // is not there at all.
  EXPECT_NE(said.find(told), std::string::npos) << said;
  // Said once, at the start; nothing at the end.
  EXPECT_EQ(said.find(told), said.rfind(told)) << said;
  struct stat info;
  // lstat does not follow links, so a link put in the pipe's place would be noticed too.
  ASSERT_EQ(lstat(ConfigPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A plain file stands where the path needs a folder, so the write fails whatever the user's rights
// are, even for root. The test ends the game itself because EndGame expects status 0.
TEST_F(DesktopComfortsTest, AConfigurationThatCannotBeWrittenBackEndsTheGameWithStatus1) {
  WriteDefaultSettings();
  const std::string plain = folder_ + "/plain";
  WriteBytes(plain, {'x'});
  StartAndFind({"--scale", "1", "--config", plain + "/tavoni.conf"}, 1);
  kill(games_.back().pid, SIGTERM);
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status)) << "the game did not end";
  const std::string said = ReadText(games_.back().stderrPath);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("tavoni: cannot write " + plain + "/tavoni.conf: " + plain + ": Not a directory"),
            std::string::npos)
      << said;
}
