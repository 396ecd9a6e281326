// The real program in a virtual X server, for the end-to-end tests: the
// server itself, the game started in it, screenshots of the screen and the
// pictures the game draws headless to compare them with, and the hands of
// a person (xdotool) on the mouse and the keys.
#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <map>
#include <vector>

#include "hosts/virtual/png_writer.h"
#include "process_support.h"
#include "system/gx.h"
#include "test_support.h"

using Picture = std::vector<uint32_t>;  // 240 x 320, 0x00RRGGBB

struct Screenshot {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The X window dump that xwd writes: a big-endian header, the colour map,
// then the rows of pixels in the server's byte order.
bool ParseXwd(const std::string& data, Screenshot* shot);

// A rectangle of BackBuffer pixels.
struct Region {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};
constexpr Region WholePicture = {0, 0, 240, 320};

struct Placement {
  int32_t x;  // the picture's top-left on the screen
  int32_t y;
  int32_t scale;
};

// How many BackBuffer pixels of the region the screen shows otherwise than
// the picture, each as a sharp square of scale x scale screen pixels.
int32_t Mismatches(const Screenshot& shot, const Placement& at, const Picture& expected, const Region& region);

// The picture on the display after `at` frames of a first start with this
// input, on a display of this kind.
Picture Headless(const std::string& dataHome, DisplayKind kind, const std::vector<ScriptStep>& steps, uint32_t at);
// On a colour display: a run a few frames after button A's key started it
// on the title's third frame; and the menu opened by its icon, with the
// stylus held on its first row ("Reset"), its row tinted.
Picture HeadlessRunStarted(const std::string& dataHome);
Picture HeadlessMenuOnReset(const std::string& dataHome);

// The menu icon's corner and the "Quit" row of the menu, in BackBuffer pixels.
constexpr int32_t CornerX = 232;
constexpr int32_t CornerY = 312;
constexpr int32_t QuitX = MenuStylusX;
constexpr int32_t QuitY = MenuStylusY(MenuQuitRow);

// The score line's left end: the blue band and "SC-", the same in every
// frame of a run.
constexpr Region ScoreLineStart = {0, 0, 65, 16};

// The window's own lines over the picture: the note near the top (two
// rows), the pause line low down (two rows), and what lies around it.
constexpr Region NoteRows = {0, 14, 240, 28};
constexpr Region PauseRows = {0, 222, 240, 28};
constexpr Region AbovePauseRows = {0, 0, 240, 222};
constexpr Region BelowPauseRows = {0, 250, 240, 70};

// A session recorded headless into path: `frames` frames of the title,
// or with a seed other than 0 of the restless player of that seed. False
// (with the failure added) when it could not be.
bool RecordHeadless(const std::string& path, uint32_t frames, uint64_t restlessSeed);

// Each frame's picture hash when the replay at replayPath plays headless
// (the hashes written to hashesPath on the way).
std::map<uint32_t, std::string> HeadlessHashes(const std::string& replayPath, const std::string& hashesPath);

// That every line "FRAME HASH" of a watched replay's --hashes file is the
// frame the replay had, that the watch went back at least once, and that it
// ended at lastFrame. Gives the frames shown, in their order.
std::vector<uint32_t> ExpectEveryFrameTheRunsOwn(const std::string& watchedHashes,
                                                 const std::map<uint32_t, std::string>& expected, uint32_t lastFrame);

// The settings file the game writes when nothing was changed.
std::vector<uint8_t> DefaultSettingsFile();

// The value of "name": N in a state file that --state wrote (-1: none).
int StateValue(const std::string& json, const std::string& name);

// Leak checking for a run of the real program with a window: on, with the
// known leaks of third-party libraries suppressed (tests/window_leaks.supp).
inline void AddLeakCheck(ChildEnvironment* env) {
  const std::string runtime = TAVONI_ASAN_RUNTIME;
  if (runtime.empty() || runtime.find('/') == std::string::npos) return;
  env->set.push_back("ASAN_OPTIONS=detect_leaks=1");
  env->set.push_back(std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + TAVONI_LEAK_SUPPRESSIONS);
  env->set.push_back("LD_PRELOAD=" + runtime + ":" + TAVONI_KEEP_MODULES);
}

// A virtual X server of the test's own, and the games started in it; the
// test is skipped where Xvfb is not installed (scripts/setup.sh installs it)
// and fails where it is installed but does not start.
class DesktopTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
    for (const char* tool : {"xdotool", "xwd", "xwininfo"}) {
      ASSERT_FALSE(FindProgram(tool).empty()) << tool << " is missing: run scripts/setup.sh";
    }
    // Xvfb chooses a free display number itself and writes it to fd 3, so
    // that tests running side by side never share a server.
    int numberPipe[2];
    ASSERT_EQ(pipe(numberPipe), 0);
    server_ = StartProcess({xvfb, "-displayfd", "3", "-screen", "0", ScreenSize(), "-nolisten", "tcp", "-noreset"},
                           ChildEnvironment{}, folder_, numberPipe[1]);
    close(numberPipe[1]);
    std::string number;
    pollfd waiting = {numberPipe[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
      if (poll(&waiting, 1, 100) <= 0) continue;
      char buffer[16];
      const ssize_t n = read(numberPipe[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, static_cast<size_t>(n));
    }
    close(numberPipe[0]);
    if (number.find('\n') == std::string::npos) {
      const std::string why = ReadText(server_.stderrPath);
      StopProcess(server_, 1000);
      // Installed but not answering is a fault of the machine, not a reason
      // to pass over the window tests unseen.
      FAIL() << "Xvfb is installed but did not start: " << why;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
    runtime_ = folder_ + "/runtime";
    data_ = folder_ + "/data";
    config_ = folder_ + "/config";
    ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(data_.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(config_.c_str(), 0700), 0);
  }

  // The virtual screen's size and depth.
  virtual std::string ScreenSize() const { return "1024x768x24"; }

  void TearDown() override {
    for (ChildProcess& game : games_) StopProcess(game, 5000);
    if (windowManager_.pid > 0) StopProcess(windowManager_, 3000);
    StopProcess(server_, 3000);
    DeviceTest::TearDown();
  }

  ChildEnvironment Environment() const {
    ChildEnvironment env;
    env.set = {"DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + runtime_, "XDG_DATA_HOME=" + data_,
               "XDG_CONFIG_HOME=" + config_, "XDG_STATE_HOME=" + folder_ + "/state", "SDL_AUDIODRIVER=dummy"};
    env.unset = {"WAYLAND_DISPLAY"};
    return env;
  }

  // The program's own: with the leak check.
  ChildEnvironment GameEnvironment() const {
    ChildEnvironment env = Environment();
    AddLeakCheck(&env);
    return env;
  }

  ChildProcess& StartGame(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv = {TAVONI_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    games_.push_back(StartProcess(argv, GameEnvironment(), folder_));
    return games_.back();
  }

  std::string Tool(const std::vector<std::string>& argv, int* status = nullptr) {
    std::string output;
    const int result = RunCommand(argv, Environment(), folder_, 10000, &output);
    if (status) *status = result;
    return output;
  }

  // The ids of the windows titled tavoni.
  std::vector<std::string> GameWindows() {
    std::vector<std::string> ids;
    std::string line;
    for (char c : Tool({"xdotool", "search", "--name", "^tavoni$"})) {
      if (c != '\n') {
        line += c;
      } else if (!line.empty()) {
        ids.push_back(line);
        line.clear();
      }
    }
    return ids;
  }

  // Waits for the game's window and reads where it is.
  bool FindGameWindow(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      const std::vector<std::string> ids = GameWindows();
      if (ids.size() == 1) {
        window_ = ids[0];
        // The window's inside on the screen, wherever a window manager's
        // frame has put it.
        const std::string info = Tool({"xwininfo", "-id", window_});
        const size_t at = info.find("Absolute upper-left X:");
        if (at != std::string::npos &&
            std::sscanf(info.c_str() + at,
                        "Absolute upper-left X: %d\n Absolute upper-left Y: %d\n Relative upper-left X: %*d\n "
                        "Relative upper-left Y: %*d\n Width: %d\n Height: %d",
                        x, y, width, height) == 4) {
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  Screenshot Shoot() {
    Screenshot shot;
    ParseXwd(Tool({"xwd", "-root", "-silent", "-display", display_}), &shot);
    return shot;
  }

  // Waits until the screen shows the region of the picture; on a timeout
  // keeps the last screenshot as a PNG beside the test's files.
  int32_t WaitForPicture(const Placement& at, const Picture& expected, const Region& region, const char* what) {
    int32_t wrong = -1;
    Screenshot shot;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      shot = Shoot();
      if (shot.width == 0) continue;
      wrong = Mismatches(shot, at, expected, region);
      if (wrong == 0) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string keep = std::string(::testing::TempDir()) + "tavoni-e2e-" + what + ".png";
    if (shot.width) WritePng(keep.c_str(), shot.pixels.data(), shot.width, shot.height);
    ADD_FAILURE() << what << ": " << wrong << " pixels differ; the screen is in " << keep;
    return wrong;
  }

  // A press held for a moment, as a hand does, on BackBuffer pixel (x, y).
  void Tap(const Placement& at, int32_t x, int32_t y) {
    const std::string sx = std::to_string(at.x + x * at.scale + at.scale / 2);
    const std::string sy = std::to_string(at.y + y * at.scale + at.scale / 2);
    Tool({"xdotool", "mousemove", "--sync", sx, sy});
    Tool({"xdotool", "mousedown", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    Tool({"xdotool", "mouseup", "1"});
  }

  void PressKey(const char* key) {
    Tool({"xdotool", "keydown", key});
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    Tool({"xdotool", "keyup", key});
  }

  // Starts the game and waits for its window at the expected size.
  Placement StartAndFind(const std::vector<std::string>& args, int32_t scale) {
    StartGame(args);
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_TRUE(FindGameWindow(&x, &y, &width, &height)) << ReadText(games_.back().stderrPath);
    EXPECT_EQ(width, 240 * scale);
    EXPECT_EQ(height, 320 * scale);
    return Placement{x, y, scale};
  }

  // The settings file of a player who has played before: no controls card
  // at the start.
  void WriteDefaultSettings() {
    mkdir((data_ + "/tavoni").c_str(), 0700);
    WriteBytes(data_ + "/tavoni/tavoni.sav", DefaultSettingsFile());
  }

  // Debian's openbox on the server, as a desktop has a window manager:
  // focus moves between windows, sizes and places are the manager's.
  void StartWindowManager() {
    const std::string openbox = FindProgram("openbox");
    ASSERT_FALSE(openbox.empty()) << "openbox is missing: run scripts/setup.sh";
    windowManager_ = StartProcess({openbox, "--sm-disable"}, Environment(), folder_);
    // Ready when it has named the desktops of the screen.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = -1;
    while (std::chrono::steady_clock::now() < end) {
      Tool({"xdotool", "get_num_desktops"}, &status);
      if (status == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    FAIL() << "openbox did not start: " << ReadText(windowManager_.stderrPath);
  }

  ChildProcess server_;
  ChildProcess windowManager_;
  std::string config_;
  std::vector<ChildProcess> games_;
  std::string display_;
  std::string runtime_;
  std::string data_;
  std::string window_;
};
