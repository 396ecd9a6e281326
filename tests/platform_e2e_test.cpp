// The real program in a virtual X server, driven as a person would drive it:
// its window is looked at in screenshots and compared with the frames that
// the game draws headless for the same input.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/game_reset.h"
#include "gfx/blitter.h"
#include "platform/gx.h"
#include "platform/png_writer.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/virtual_host.h"
#include "process_support.h"
#include "test_support.h"

namespace {

using Picture = std::vector<uint32_t>;  // 240 x 320, 0x00RRGGBB

struct Screenshot {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

uint32_t Big32(const std::string& data, size_t offset) {
  const auto* p = reinterpret_cast<const uint8_t*>(data.data() + offset);
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// An 8-bit channel out of a pixel, by its mask.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!(mask >> shift & 1)) ++shift;
  const uint32_t top = mask >> shift;
  return ((pixel & mask) >> shift) * 255 / top;
}

// The X window dump that xwd writes: a big-endian header, the colour map,
// then the rows of pixels in the server's byte order.
bool ParseXwd(const std::string& data, Screenshot* shot) {
  if (data.size() < 100) return false;
  const uint32_t headerSize = Big32(data, 0);
  const uint32_t format = Big32(data, 8);
  const uint32_t width = Big32(data, 16);
  const uint32_t height = Big32(data, 20);
  const uint32_t byteOrder = Big32(data, 28);
  const uint32_t bitsPerPixel = Big32(data, 44);
  const uint32_t bytesPerLine = Big32(data, 48);
  const uint32_t masks[3] = {Big32(data, 56), Big32(data, 60), Big32(data, 64)};
  const uint32_t colours = Big32(data, 76);
  const size_t start = headerSize + static_cast<size_t>(colours) * 12;
  if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24)) return false;
  if (data.size() < start + static_cast<size_t>(bytesPerLine) * height) return false;
  shot->width = static_cast<int32_t>(width);
  shot->height = static_cast<int32_t>(height);
  shot->pixels.resize(static_cast<size_t>(width) * height);
  const size_t bytes = bitsPerPixel / 8;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const uint8_t*>(data.data() + start + y * bytesPerLine + x * bytes);
      uint32_t pixel = 0;
      for (size_t i = 0; i < bytes; ++i) {
        pixel |= static_cast<uint32_t>(p[i]) << (byteOrder == 0 ? 8 * i : 8 * (bytes - 1 - i));
      }
      shot->pixels[y * width + x] = Channel(pixel, masks[0]) << 16 | Channel(pixel, masks[1]) << 8 |
                                    Channel(pixel, masks[2]);
    }
  }
  return true;
}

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
int32_t Mismatches(const Screenshot& shot, const Placement& at, const Picture& expected, const Region& region) {
  int32_t wrong = 0;
  for (int32_t y = region.y; y < region.y + region.height; ++y) {
    for (int32_t x = region.x; x < region.x + region.width; ++x) {
      bool same = true;
      for (int32_t dy = 0; dy < at.scale && same; ++dy) {
        for (int32_t dx = 0; dx < at.scale && same; ++dx) {
          const int32_t sx = at.x + x * at.scale + dx;
          const int32_t sy = at.y + y * at.scale + dy;
          same = sx >= 0 && sy >= 0 && sx < shot.width && sy < shot.height &&
                 shot.At(sx, sy) == expected[static_cast<size_t>(y) * 240 + x];
        }
      }
      wrong += same ? 0 : 1;
    }
  }
  return wrong;
}

// ---- What the game draws headless ---------------------------------------------

struct Capture {
  const std::vector<ScriptStep>* steps;
  uint32_t at;
  Picture picture;
};

void CaptureScript(uint32_t presents, void* context) {
  Capture& capture = *static_cast<Capture*>(context);
  for (const ScriptStep& step : *capture.steps) {
    if (step.atPresent != presents) continue;
    switch (step.what) {
      case ScriptStep::KeyDown: VirtualKey(static_cast<uint32_t>(step.a), true); break;
      case ScriptStep::KeyUp: VirtualKey(static_cast<uint32_t>(step.a), false); break;
      case ScriptStep::PenDown: VirtualPenDown(step.a, step.b); break;
      case ScriptStep::PenMove: VirtualPenMove(step.a, step.b); break;
      case ScriptStep::PenUp: VirtualPenUp(); break;
      case ScriptStep::CloseWindow: VirtualCloseWindow(); break;
    }
  }
  if (presents == capture.at) {
    VirtualPicture(capture.picture.data());
    VirtualCloseWindow();
  }
}

// The picture on the display after `at` frames of a first start with this
// input, on a display of this kind.
Picture Headless(const std::string& dataHome, DisplayKind kind, const std::vector<ScriptStep>& steps, uint32_t at) {
  GXCloseInput();
  GXCloseDisplay();
  ResetSystem();
  ResetPlatformState();
  UseVirtualHost();
  ResetGameState();
  SelectDisplayKind(kind);
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  Capture capture = {&steps, at, Picture(240 * 320, 0)};
  SetVirtualScript(CaptureScript, &capture);
  WinMain(nullptr, nullptr, nullptr, SW_SHOW);
  SetVirtualScript(nullptr, nullptr);
  unsetenv("XDG_DATA_HOME");
  BackBuffer = nullptr;
  SelectDisplayKind(DisplayColor);
  return capture.picture;
}

// The menu icon's corner and the "Quit" row of the menu, in BackBuffer pixels.
constexpr int32_t CornerX = 232;
constexpr int32_t CornerY = 312;
constexpr int32_t QuitX = 100;
constexpr int32_t QuitY = 13 * 5 + 2 + 6;

// The score line's left end: the blue band and "SC-", the same in every
// frame of a run.
constexpr Region ScoreLineStart = {0, 0, 65, 16};

// ---- The virtual X server and the game in it -----------------------------------

class DesktopTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
    for (const char* tool : {"xdotool", "xwd"}) {
      ASSERT_FALSE(FindProgram(tool).empty()) << tool << " is missing: run scripts/setup.sh";
    }
    // Xvfb chooses a free display number itself and writes it to fd 3, so
    // that tests running side by side never share a server.
    int numberPipe[2];
    ASSERT_EQ(pipe(numberPipe), 0);
    server_ = StartProcess({xvfb, "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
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
      GTEST_SKIP() << "Xvfb cannot run here: " << why;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
    runtime_ = folder_ + "/runtime";
    data_ = folder_ + "/data";
    ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(data_.c_str(), 0700), 0);
  }

  void TearDown() override {
    for (ChildProcess& game : games_) StopProcess(game, 5000);
    StopProcess(server_, 3000);
    DeviceTest::TearDown();
  }

  ChildEnvironment Environment() const {
    ChildEnvironment env;
    env.set = {"DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + runtime_, "XDG_DATA_HOME=" + data_,
               // The window system's libraries keep memory to the end; the
               // game's own leaks are the unit tests' business.
               "ASAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"};
    env.unset = {"WAYLAND_DISPLAY"};
    return env;
  }

  ChildProcess& StartGame(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv = {TAVONI_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    games_.push_back(StartProcess(argv, Environment(), folder_));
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
        const std::string shell = Tool({"xdotool", "getwindowgeometry", "--shell", window_});
        if (std::sscanf(shell.c_str() + shell.find("X="), "X=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", x, y, width, height) ==
            4) {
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

  ChildProcess server_;
  std::vector<ChildProcess> games_;
  std::string display_;
  std::string runtime_;
  std::string data_;
  std::string window_;
};

std::vector<uint8_t> DefaultSettingsFile() {
  std::vector<uint8_t> expected(44, 0);
  expected[0] = 19;
  expected[4] = 0x13;
  const uint8_t keys[] = {0x26, 0x27, 0x28, 0x25, 0xC1, 0xC2, 0xC3, 0xC4};
  for (int i = 0; i < 8; ++i) expected[8 + 4 * i] = keys[i];
  expected[40] = 1;
  return expected;
}

}  // namespace

TEST_F(DesktopTest, TitleThenMenuThenQuitWritesTheSettings) {
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  const Picture menu = Headless(folder_ + "/headless", DisplayColor,
                                {{3, ScriptStep::PenDown, CornerX, CornerY}, {4, ScriptStep::PenUp, 0, 0}}, 6);

  // The default size is the largest whole factor that fits: 2 on 1024 x 768.
  const Placement at = StartAndFind({}, 2);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "title"), 0);

  Tap(at, CornerX, CornerY);
  EXPECT_EQ(WaitForPicture(at, menu, WholePicture, "menu"), 0);

  Tap(at, QuitX, QuitY);
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status)) << "the game did not end after Quit";
  EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);
  EXPECT_EQ(ReadBytes(data_ + "/tavoni/tavoni.sav"), DefaultSettingsFile());
}

TEST_F(DesktopTest, AKeyStartsARunAndEscapeOpensTheMenu) {
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  const Picture playing = Headless(folder_ + "/headless", DisplayColor,
                                   {{3, ScriptStep::KeyDown, 0xC1, 0}, {4, ScriptStep::KeyUp, 0xC1, 0}}, 6);
  const Picture menu = Headless(folder_ + "/headless", DisplayColor,
                                {{3, ScriptStep::PenDown, CornerX, CornerY}, {4, ScriptStep::PenUp, 0, 0}}, 6);

  const Placement at = StartAndFind({"--scale", "1"}, 1);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "title"), 0);

  // The keyboard goes to the window under the pointer.
  Tool({"xdotool", "mousemove", "--sync", std::to_string(at.x + 100), std::to_string(at.y + 100)});
  PressKey("z");
  EXPECT_EQ(WaitForPicture(at, playing, ScoreLineStart, "run"), 0);
  EXPECT_GT(Mismatches(Shoot(), at, title, WholePicture), 0);

  PressKey("Escape");
  EXPECT_EQ(WaitForPicture(at, menu, WholePicture, "menu-by-escape"), 0);

  // Asked to end by the system: the game ends as "Quit" does.
  kill(games_.back().pid, SIGTERM);
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(data_ + "/tavoni/tavoni.sav").size(), 44u);
}

TEST_F(DesktopTest, ASecondStartHandsOverToTheRunningCopyAndEnds) {
  StartAndFind({"--scale", "1"}, 1);
  const pid_t firstPid = games_.back().pid;

  StartGame({"--scale", "3"});
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 15000, &status)) << "the second start did not end";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadText(games_.back().stderrPath), "");
  EXPECT_EQ(GameWindows().size(), 1u);
  EXPECT_EQ(kill(firstPid, 0), 0) << "the running copy ended";
}

TEST_F(DesktopTest, TheWindowKeepsThePictureSharpAndCentredAndShowsGreyDisplaysInGrey) {
  const Picture title = Headless(folder_ + "/headless", DisplayGray2, {}, 3);
  const Picture menu = Headless(folder_ + "/headless", DisplayGray2,
                                {{3, ScriptStep::PenDown, CornerX, CornerY}, {4, ScriptStep::PenUp, 0, 0}}, 6);
  const Placement at = StartAndFind({"--scale", "1", "--display", "gray2"}, 1);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "grey"), 0);

  // Made larger, the window shows the largest whole multiple that fits, in
  // the middle, with black bars around it.
  Tool({"xdotool", "windowsize", "--sync", window_, "700", "740"});
  Tool({"xdotool", "windowmove", "--sync", window_, "100", "10"});
  const Placement larger = {100 + (700 - 480) / 2, 10 + (740 - 640) / 2, 2};
  EXPECT_EQ(WaitForPicture(larger, title, WholePicture, "resized"), 0);

  // Touches find their pixels through the new scale and bars.
  Tap(larger, CornerX, CornerY);
  EXPECT_EQ(WaitForPicture(larger, menu, WholePicture, "resized-menu"), 0);
  Tap(larger, QuitX, QuitY);
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status)) << "the game did not end after Quit";
  EXPECT_EQ(status, 0);
}
