// The real program with replays: watched in a window of a virtual X server
// while a person presses keys and clicks, recorded in the window and played
// back headless, and refused from the command line when damaged. The
// window, the menu, a run started with a key, "Quit" and the single
// instance are the platform's end-to-end tests (platform_e2e_test.cpp).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "desktop_support.h"
#include "process_support.h"
#include "test_support.h"

namespace {

const std::string References = std::string(TAVONI_TEST_DATA) + "/replays/";

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

class DesktopReplayTest : public DesktopTest {
 protected:
  // The real program headless, to its end; gives its exit status.
  int PlayHeadless(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {TAVONI_BINARY, "--headless"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    return RunCommand(argv, GameEnvironment(), folder_, 60000, &output);
  }
};

}  // namespace

TEST_F(DesktopReplayTest, AReplayWatchedInTheWindowEndsAsHeadlessWhateverThePlayerDoes) {
  const std::string replay = References + "menu-tour.tvr";
  const Placement at = StartAndFind({"--scale", "1", "--replay", replay, "--state", folder_ + "/window.json",
                                     "--settings", folder_ + "/window.sav"},
                                    1);
  // A person at the game's keys and the mouse while it plays: none of it
  // counts (the watch keys are the next test's).
  Tool({"xdotool", "mousemove", "--sync", std::to_string(at.x + 100), std::to_string(at.y + 150)});
  for (const char* key : {"z", "Up", "p", "m", "x", "Return"}) PressKey(key);
  Tap(at, CornerX, CornerY);
  Tap(at, 120, 160);
  Tap(at, QuitX, QuitY);

  // At its end the window stays, until a key.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!Exists(folder_ + "/window.json") && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(Exists(folder_ + "/window.json")) << "the replay did not end";
  int status = -1;
  EXPECT_FALSE(WaitForExit(games_.back(), 1500, &status)) << "the window did not wait at the end";
  PressKey("space");
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status)) << "a key did not close the ended replay";
  EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);

  ASSERT_EQ(PlayHeadless({"--replay", replay, "--state", folder_ + "/headless.json", "--settings",
                      folder_ + "/headless.sav"}),
            0);
  const std::string window = ReadText(folder_ + "/window.json");
  EXPECT_NE(window, "");
  EXPECT_EQ(window, ReadText(folder_ + "/headless.json"));
  EXPECT_EQ(window, ReadText(References + "menu-tour.state.json"));
  EXPECT_EQ(ReadBytes(folder_ + "/window.sav"), ReadBytes(folder_ + "/headless.sav"));
  // The player's own settings file was never touched.
  EXPECT_FALSE(Exists(data_ + "/tavoni/tavoni.sav"));
}

TEST_F(DesktopReplayTest, ASessionRecordedInTheWindowPlaysBackHeadlessToTheSameEnd) {
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  const Picture menu = Headless(folder_ + "/headless", DisplayColor,
                                  {{3, ScriptStep::PenDown, CornerX, CornerY}, {4, ScriptStep::PenUp, 0, 0}}, 6);
  const std::string recording = folder_ + "/session.tvr";
  WriteDefaultSettings();
  const Placement at = StartAndFind({"--scale", "1", "--record", recording, "--state", folder_ + "/window.json"}, 1);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "record-title"), 0);

  // A short run: started with a key, a few turns, then the menu and "Quit".
  Tool({"xdotool", "mousemove", "--sync", std::to_string(at.x + 100), std::to_string(at.y + 100)});
  PressKey("z");
  for (const char* key : {"Right", "Right", "Left"}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PressKey(key);
  }
  Tap(at, CornerX, CornerY);
  EXPECT_EQ(WaitForPicture(at, menu, WholePicture, "record-menu"), 0);
  Tap(at, QuitX, QuitY);
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status)) << "the game did not end after Quit";
  EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);
  ASSERT_TRUE(Exists(recording));

  ASSERT_EQ(PlayHeadless({"--replay", recording, "--state", folder_ + "/replayed.json", "--settings",
                      folder_ + "/replayed.sav"}),
            0);
  const std::string window = ReadText(folder_ + "/window.json");
  EXPECT_NE(window.find("\"GameState\": 255"), std::string::npos) << window;
  EXPECT_EQ(ReadText(folder_ + "/replayed.json"), window);
  EXPECT_EQ(ReadBytes(folder_ + "/replayed.sav"), ReadBytes(data_ + "/tavoni/tavoni.sav"));
}

// The 240 x 320 pixels of the picture on the screen.
std::vector<uint32_t> PictureOnScreen(const Screenshot& shot, const Placement& at) {
  std::vector<uint32_t> pixels;
  if (shot.width < at.x + 240 || shot.height < at.y + 320) return pixels;
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t x = 0; x < 240; ++x) pixels.push_back(shot.At(at.x + x, at.y + y));
  }
  return pixels;
}

TEST_F(DesktopReplayTest, APlainReplayTakesTheWatchKeysAndStillHoldsAtItsEnd) {
  StartWindowManager();
  // A restless run of 1500 frames, and its every frame's hash headless.
  const std::string run = folder_ + "/run.tvr";
  ASSERT_TRUE(RecordHeadless(run, 1500, 7));
  const std::map<uint32_t, std::string> expected = HeadlessHashes(run, folder_ + "/headless.txt");
  ASSERT_EQ(expected.size(), 1500u);

  const Placement at = StartAndFind({"--scale", "1", "--replay", run, "--hashes",
                                     folder_ + "/watched.txt", "--state", folder_ + "/window.json"},
                                    1);
  Tool({"xdotool", "windowactivate", "--sync", window_});
  Tool({"xdotool", "mousemove", "--sync", std::to_string(at.x + 100), std::to_string(at.y + 150)});
  auto key = [&](const char* name, int waitMs) {
    PressKey(name);
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
  };
  key("4", 1000);      // 8x
  key("Right", 800);   // 10 s on
  key("Left", 300);    // and back, twice
  key("Left", 500);
  // Space stands the picture still, and a second Space plays on.
  key("space", 500);
  const std::vector<uint32_t> paused = PictureOnScreen(Shoot(), at);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ASSERT_FALSE(paused.empty());
  EXPECT_EQ(PictureOnScreen(Shoot(), at), paused) << "Space did not pause the replay";
  key("space", 700);
  EXPECT_NE(PictureOnScreen(Shoot(), at), paused) << "a second Space did not play on";

  // At its end the window still waits on "Replay over", until a key.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (ReadText(folder_ + "/window.json").empty() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(ReadText(folder_ + "/window.json").empty()) << "the replay did not end";
  int status = -1;
  EXPECT_FALSE(WaitForExit(games_.back(), 1500, &status)) << "the window did not wait at the end";
  PressKey("x");
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status)) << "a key did not close the ended replay";
  EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);

  // Every frame shown was the run's own, and Left wound it back.
  ExpectEveryFrameTheRunsOwn(ReadText(folder_ + "/watched.txt"), expected, 1500);

  // Escape ends a replay on the way, without the wait.
  const Placement again = StartAndFind({"--scale", "1", "--replay", run}, 1);
  Tool({"xdotool", "windowactivate", "--sync", window_});
  Tool({"xdotool", "mousemove", "--sync", std::to_string(again.x + 100), std::to_string(again.y + 150)});
  key("Escape", 0);
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status)) << "Escape did not end the replay";
  EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);
}

// The command line, without a window.
using ReplayCommandLine = DeviceTest;

TEST_F(ReplayCommandLine, RefusesWhatItCannotPlayAndSaysWhy) {
  const std::string& folder = folder_;
  std::vector<uint8_t> bytes = ReadBytes(References + "great-chain.tvr");
  bytes.resize(bytes.size() - 3);
  WriteBytes(folder + "/cut.tvr", bytes);
  WriteBytes(folder + "/text.tvr", {'#', ' ', 'n', 'o', 't', 'e', 's', '\n'});
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"--headless", "--replay", folder + "/cut.tvr"}, 2, "cut.tvr: damaged"},
      {{"--replay", folder + "/text.tvr"}, 2, "text.tvr: not a tavoni replay"},
      {{"--headless", "--replay", folder + "/none.tvr"}, 2, "none.tvr: cannot open it"},
      {{"--headless"}, 2, "needs --frames N"},
      {{"--headless", "--frames", "5", "--state", folder + "/no/such/folder/s.json"}, 1, "cannot write"},
      {{"--headless", "--replay", References + "menu-tour.tvr", "--state", folder + "/s.json"}, 0, ""},
  };
  ChildEnvironment env;
  env.set = {"XDG_DATA_HOME=" + folder + "/data"};
  for (const Case& c : cases) {
    std::vector<std::string> argv = {TAVONI_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ChildProcess child = StartProcess(argv, env, folder);
    int status = -1;
    ASSERT_TRUE(WaitForExit(child, 60000, &status)) << c.args.back();
    EXPECT_EQ(status, c.status) << c.args.back();
    const std::string said = ReadText(child.stderrPath);
    if (c.says[0] == 0) {
      EXPECT_EQ(said, "") << c.args.back();
    } else {
      EXPECT_NE(said.find(c.says), std::string::npos) << c.args.back() << ": " << said;
    }
  }
  EXPECT_EQ(ReadText(folder + "/s.json"), ReadText(References + "menu-tour.state.json"));
}

// The pixels of the window's lasting line, low over the picture.
std::vector<uint32_t> LineBand(const Screenshot& shot, const Placement& at) {
  std::vector<uint32_t> band;
  for (int32_t y = PauseRows.y; y < PauseRows.y + PauseRows.height; ++y) {
    for (int32_t x = 0; x < 240; ++x) band.push_back(shot.At(at.x + x, at.y + y));
  }
  return band;
}

TEST_F(DesktopReplayTest, AWatchedReplaySaysSoHoldsAtItsEndAndWritesNoConfiguration) {
  StartWindowManager();
  mkdir((config_ + "/tavoni").c_str(), 0700);
  const std::string config = config_ + "/tavoni/tavoni.conf";
  const std::string written = "# mine\nvolume = 100\nfullscreen = no\n";
  WriteBytes(config, std::vector<uint8_t>(written.begin(), written.end()));
  Placement at = StartAndFind({"--scale", "1", "--replay", References + "menu-tour.tvr", "--state",
                                     folder_ + "/window.json"},
                                    1);
  Tool({"xdotool", "mousemove", "--sync", std::to_string(at.x + 100), std::to_string(at.y + 150)});
  // "REPLAY" in the card's blue band while it plays, the same from frame
  // to frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<uint32_t> playing = LineBand(Shoot(), at);
  EXPECT_EQ(playing[2 * 240 + 2], 0x0000E7u) << "no line over the replay";
  // The watcher's volume and fullscreen keys act, but are not kept.
  PressKey("minus");
  PressKey("F11");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  PressKey("F11");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int32_t width = 0;
  int32_t height = 0;
  ASSERT_TRUE(FindGameWindow(&at.x, &at.y, &width, &height));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!Exists(folder_ + "/window.json") && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(Exists(folder_ + "/window.json")) << "the replay did not end";
  // "Replay over" where "REPLAY" was, until a click.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::vector<uint32_t> held = LineBand(Shoot(), at);
  const std::vector<uint32_t> heldRow(held.begin(), held.begin() + 13 * 240);
  EXPECT_NE(heldRow, std::vector<uint32_t>(playing.begin(), playing.begin() + 13 * 240))
      << "the line did not change at the end";
  EXPECT_EQ(held[2 * 240 + 2], 0x0000E7u) << "no line at the end";
  int status = -1;
  EXPECT_FALSE(WaitForExit(games_.back(), 500, &status)) << "the window did not wait at the end";
  Tap(at, 120, 160);
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status)) << "a click did not close the ended replay";
  EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);
  const std::vector<uint8_t> after = ReadBytes(config);
  EXPECT_EQ(std::string(after.begin(), after.end()), written);
}
