// The platform shell: start-up and shut-down in their order, the window
// procedure's table, the full-screen step, the message drain, the stylus
// state and the frame timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/virtual_process.h"
#include "app/win_main.h"
#include "game/game_reset.h"
#include "game/main_loop.h"
#include "gfx/blitter.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/shell.h"
#include "system/gx.h"
#include "system/system.h"
#include "test_support.h"

namespace {

using ShellTest = DeviceTest;

RECT RectOf(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  return rect;
}

// Puts everything back to process start with the virtual host, as a fresh
// process would be, without a window or a buffer.
void FreshProcess(const std::string& dataHome) {
  GXCloseInput();
  GXCloseDisplay();
  StartVirtualProcess(DisplayColor);
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
}

struct GuardedScript {
  VirtualScript script;
  void* context;
};

// Runs the test's script, and closes the window should a session go on far
// longer than any test needs.
void RunGuarded(uint32_t presents, void* context) {
  const GuardedScript& guarded = *static_cast<const GuardedScript*>(context);
  if (guarded.script) guarded.script(presents, guarded.context);
  if (presents >= 300) VirtualCloseWindow();
}

int RunWinMain(VirtualScript script, void* context) {
  GuardedScript guarded = {script, context};
  SetVirtualScript(RunGuarded, &guarded);
  const int status = WinMain(nullptr, nullptr, nullptr, SW_SHOW);
  SetVirtualScript(nullptr, nullptr);
  unsetenv("XDG_DATA_HOME");
  BackBuffer = nullptr;
  return status;
}

void CloseAfterTwoFrames(uint32_t presents, void*) {
  if (presents == 2) VirtualCloseWindow();
}

}  // namespace

TEST_F(ShellTest, StartUpAndShutDownRunInTheirOrder) {
  FreshProcess(folder_);
  StartSystemTrace();
  EXPECT_EQ(RunWinMain(CloseAfterTwoFrames, nullptr), 0);
  // The task bar goes before the window exists (nothing to move yet), again
  // on WM_CREATE inside CreateWindowEx (the window is not stored yet), and
  // on the WM_ACTIVATE that showing the window brings, which moves it.
  EXPECT_STREQ(SystemTrace(),
               "LocalAlloc GXOpenDisplay GXOpenInput GXGetDisplayProperties SHFullScreen(0x2a) "
               "RegisterClass CreateWindowEx SHFullScreen(0x2a) ShowWindow(0x5) SHFullScreen(0x2a) MoveWindow "
               "UpdateWindow GXBeginDraw GXEndDraw GXBeginDraw GXEndDraw "
               "SHFullScreen(0x15) MoveWindow GXCloseInput GXCloseDisplay LocalFree");
  EXPECT_FALSE(GXIsDisplayOpen());
  EXPECT_FALSE(GXIsInputOpen());
  EXPECT_EQ(PlatformState.backBuffer, nullptr);
  // The window is not destroyed; it ends with the process.
  EXPECT_NE(FindWindow(WindowClassName, nullptr), nullptr);
}

TEST_F(ShellTest, ASecondStartShowsTheRunningWindowAndTouchesNothingElse) {
  FreshProcess(folder_);
  RegisterWindowClass(nullptr);
  CreateMainWindow(nullptr, SW_SHOW);
  HWND running = PlatformState.window;
  ShowWindow(running, SW_HIDE);
  PlatformState.window = nullptr;
  const uint32_t fullScreenCalls = FullScreenCalls();
  StartSystemTrace();
  EXPECT_EQ(RunWinMain(nullptr, nullptr), 0);
  // Showing the window activates it, and its own procedure takes the screen.
  EXPECT_STREQ(SystemTrace(), "ShowWindow(0x5) SHFullScreen(0x2a)");
  EXPECT_TRUE(IsWindowVisible(running));
  EXPECT_EQ(FullScreenCalls(), fullScreenCalls + 1);
  EXPECT_EQ(PlatformState.backBuffer, nullptr);
  EXPECT_FALSE(GXIsDisplayOpen());
}

TEST_F(ShellTest, StartUpFailuresEndCleanly) {
  // No memory for the buffer: said on stderr, status 1, nothing opened.
  FreshProcess(folder_);
  MemoryFaults.failAllocations = 1;
  StartSystemTrace();
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunWinMain(nullptr, nullptr), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not enough memory for the 153600-byte frame buffer"),
            std::string::npos);
  EXPECT_STREQ(SystemTrace(), "LocalAlloc");
  EXPECT_EQ(FindWindow(WindowClassName, nullptr), nullptr);

  // No display to play on: status 1, the buffer given back, no window.
  FreshProcess(folder_);
  VirtualFailDisplay(true);
  StartSystemTrace();
  EXPECT_EQ(RunWinMain(nullptr, nullptr), 1);
  EXPECT_STREQ(SystemTrace(), "LocalAlloc GXOpenDisplay LocalFree");
  EXPECT_EQ(FindWindow(WindowClassName, nullptr), nullptr);

  // The window class cannot be registered: the task bar comes back and the
  // display interface is closed before the process ends with 0.
  FreshProcess(folder_);
  WNDCLASS taken = {};
  taken.lpszClassName = WindowClassName;
  ASSERT_NE(RegisterClass(&taken), 0);
  StartSystemTrace();
  EXPECT_EQ(RunWinMain(nullptr, nullptr), 0);
  EXPECT_STREQ(SystemTrace(),
               "LocalAlloc GXOpenDisplay GXOpenInput GXGetDisplayProperties SHFullScreen(0x2a) RegisterClass "
               "SHFullScreen(0x15) GXCloseInput GXCloseDisplay LocalFree");
}

TEST_F(ShellTest, TheFullScreenStepRunsOnEveryActivationChangeAndMovesTheWindowUp) {
  HWND window = PlatformState.window;
  const struct {
    UINT message;
    WPARAM wParam;
  } steps[] = {
      {WM_CREATE, 0}, {WM_ACTIVATE, WA_ACTIVE}, {WM_ACTIVATE, WA_INACTIVE}, {WM_ENABLE, 0}, {WM_WININICHANGE, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.message);
    const RECT before = RectOf(window);
    const uint32_t calls = FullScreenCalls();
    EXPECT_EQ(WindowProc(window, step.message, step.wParam, 0), 0);
    EXPECT_EQ(FullScreenCalls(), calls + 1);
    EXPECT_EQ(LastFullScreenState(), SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    // Right and bottom go where the width and height belong.
    const RECT after = RectOf(window);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top - 26);
    EXPECT_EQ(after.right, before.left + before.right);
    EXPECT_EQ(after.bottom, before.top - 26 + before.bottom + 26);
  }
}

TEST_F(ShellTest, HidingAndShowingTheTaskBarPutsTheWindowBack) {
  WNDCLASS taskBarClass = {};
  taskBarClass.lpszClassName = "HHTaskbar";
  RegisterClass(&taskBarClass);
  HWND taskBar = CreateWindowEx(0, "HHTaskbar", "", WS_POPUP, 0, 0, 240, 26, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(taskBar, SW_SHOW);
  MoveWindow(PlatformState.window, 0, 26, 240, 320, 1);

  SetTaskBarVisible(false);
  EXPECT_FALSE(IsWindowVisible(taskBar));
  RECT rect = RectOf(PlatformState.window);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.bottom, 372);

  SetTaskBarVisible(true);
  EXPECT_TRUE(IsWindowVisible(taskBar));
  EXPECT_EQ(LastFullScreenState(), SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON);
  rect = RectOf(PlatformState.window);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 26);
  EXPECT_EQ(rect.right, 240);
  EXPECT_EQ(rect.bottom, 346);
}

TEST_F(ShellTest, MessagesOutsideTheTableGetTheDefaultHandling) {
  HWND window = PlatformState.window;
  // The default handling gives the title's length and text: its result is
  // the window procedure's.
  EXPECT_EQ(WindowProc(window, WM_GETTEXTLENGTH, 0, 0), 6);
  char title[4] = {};
  EXPECT_EQ(WindowProc(window, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title)), 3);
  EXPECT_STREQ(title, "tav");
  // Keys and double clicks are answered with 0 and change nothing.
  const PenState pen = PlatformState.pen;
  const uint32_t calls = FullScreenCalls();
  for (const UINT message : {WM_KEYDOWN, WM_KEYUP, WM_LBUTTONDBLCLK}) {
    EXPECT_EQ(WindowProc(window, message, VK_APP1, MAKELPARAM(10, 60)), 0);
  }
  EXPECT_EQ(std::memcmp(&pen, &PlatformState.pen, sizeof pen), 0);
  EXPECT_EQ(FullScreenCalls(), calls);
  MSG message;
  EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE));
}

namespace {

struct DestroyScript {
  uint32_t queuedAfterDrain;  // messages left when the frame after WM_DESTROY began
  uint32_t presentsAtQuit;
};

void DestroyThenQuit(uint32_t presents, void* context) {
  DestroyScript& script = *static_cast<DestroyScript*>(context);
  if (presents == 2) PostMessage(FindWindow(WindowClassName, nullptr), WM_DESTROY, 0, 0);
  if (presents == 3) {
    MSG message;
    script.queuedAfterDrain = PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE) ? 1 : 0;
  }
  // The game goes on: menu, then "Quit".
  if (presents == 6) VirtualPenDown(230, 310);
  if (presents == 7) VirtualPenUp();
  if (presents == 8) {
    VirtualPenMove(100, 73);
    VirtualPenDown(100, 73);
  }
  if (presents == 9) VirtualPenUp();
}

}  // namespace

TEST_F(ShellTest, DestroyPostsAQuitMessageThatTheDrainRemovesWhileTheGameGoesOn) {
  EXPECT_EQ(WindowProc(PlatformState.window, WM_DESTROY, 0, 0), 0);
  MSG message;
  ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.hwnd, nullptr);

  FreshProcess(folder_);
  DestroyScript script = {99, 0};
  EXPECT_EQ(RunWinMain(DestroyThenQuit, &script), 0);
  EXPECT_EQ(script.queuedAfterDrain, 0u);
  EXPECT_EQ(VirtualPresents(), 10u);  // ended by "Quit", not by the quit message
  EXPECT_EQ(ReadBytes(folder_ + "/tavoni/tavoni.sav").size(), 44u);
}

TEST_F(ShellTest, PenStateFollowsTheStylusMessages) {
  // Right after start-up: positions 0, pen up.
  EXPECT_EQ(GetPenX(), 0);
  EXPECT_EQ(GetPenY(), 0);
  EXPECT_EQ(GetPenDownX(), 0);
  EXPECT_EQ(GetPenDownY(), 0);
  EXPECT_EQ(IsPenDown(), 0);

  VirtualPenMove(10, 20);
  PresentAndPump();
  VirtualPenDown(30, 40);
  PresentAndPump();
  // A pen-down with no move keeps the last move position.
  EXPECT_EQ(GetPenX(), 10);
  EXPECT_EQ(GetPenY(), 20);
  EXPECT_EQ(GetPenDownX(), 30);
  EXPECT_EQ(GetPenDownY(), 40);
  EXPECT_EQ(IsPenDown(), 1);

  VirtualPenMove(50, 60);
  VirtualPenUp();
  PresentAndPump();
  EXPECT_EQ(GetPenX(), 50);
  EXPECT_EQ(GetPenY(), 60);
  EXPECT_EQ(GetPenDownX(), 30);
  EXPECT_EQ(GetPenDownY(), 40);
  EXPECT_EQ(IsPenDown(), 0);

  // Down and up within one drain: up, with the new down position.
  VirtualPenDown(70, 80);
  VirtualPenUp();
  PresentAndPump();
  EXPECT_EQ(IsPenDown(), 0);
  EXPECT_EQ(GetPenDownX(), 70);
  EXPECT_EQ(GetPenDownY(), 80);
  EXPECT_EQ(GetPenX(), 50);
}

TEST_F(ShellTest, StylusCoordinatesAreUnsignedHalvesLessTheTaskBar) {
  const struct {
    uint32_t low;
    uint32_t high;
    int32_t x;
    int32_t y;
  } cases[] = {
      {0, 26, 0, 0}, {239, 345, 239, 319}, {5, 10, 5, -16}, {0, 0, 0, -26}, {0xFFFF, 0xFFFF, 65535, 65509},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + "," + std::to_string(c.high));
    EXPECT_EQ(WindowProc(PlatformState.window, WM_LBUTTONDOWN, 1, MAKELPARAM(c.low, c.high)), 0);
    EXPECT_EQ(WindowProc(PlatformState.window, WM_MOUSEMOVE, 1, MAKELPARAM(c.low, c.high)), 0);
    EXPECT_EQ(GetPenDownX(), c.x);
    EXPECT_EQ(GetPenDownY(), c.y);
    EXPECT_EQ(GetPenX(), c.x);
    EXPECT_EQ(GetPenY(), c.y);
  }
}

TEST_F(ShellTest, FrameTimerStaysRightAcrossTheTickWrap) {
  SetVirtualClock(0xFFFFFFF0u);
  StartFrameTimer();
  SetVirtualClock(0x00000010u);
  EXPECT_EQ(GetFrameTimerElapsed(), 0x20);

  // A frame whose wait spans the wrap still waits twice the delay.
  FreshProcess(folder_);
  SetVirtualClock(0xFFFFFFFFu - 60);
  struct Wrap {
    static void Script(uint32_t presents, void*) {
      if (presents >= 2 && VirtualLastPresentTick() < 0x80000000u) VirtualCloseWindow();
    }
  };
  EXPECT_EQ(RunWinMain(Wrap::Script, nullptr), 0);
  ASSERT_LT(VirtualLastPresentTick(), 100u);             // after the wrap
  ASSERT_GT(VirtualPreviousPresentTick(), 0xFFFFFF00u);  // before it
  const uint32_t frame = VirtualLastPresentTick() - VirtualPreviousPresentTick();
  EXPECT_GE(frame, 38u);
  EXPECT_LE(frame, 40u);
}

TEST(ProgramIcon, IsAThirtyTwoAndASixteenPixelPictureOfSixteenColours) {
  HICON icon = LoadIcon(nullptr, ProgramIconId);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIcon(nullptr, ProgramIconId + 1), nullptr);
  ASSERT_EQ(icon->imageCount, 2);
  EXPECT_EQ(icon->images[0].size, 32);  // largest first: the window's icon
  EXPECT_EQ(icon->images[1].size, 16);
  for (int32_t i = 0; i < icon->imageCount; ++i) {
    const IconImage& image = icon->images[i];
    std::vector<uint32_t> colours;
    for (int32_t p = 0; p < image.size * image.size; ++p) {
      const uint32_t pixel = image.pixels[p];
      if (pixel >> 24 == 0) continue;
      EXPECT_EQ(pixel >> 24, 0xFFu) << "only whole transparency";
      if (std::find(colours.begin(), colours.end(), pixel) == colours.end()) colours.push_back(pixel);
    }
    EXPECT_LE(colours.size(), 16u) << image.size;
    EXPECT_GT(colours.size(), 4u) << image.size;
    // A round picture: the corners are clear, the middle is not.
    EXPECT_EQ(image.pixels[0] >> 24, 0u);
    EXPECT_EQ(image.pixels[image.size * image.size - 1] >> 24, 0u);
    EXPECT_NE(image.pixels[image.size * (image.size / 2) + image.size / 2] >> 24, 0u);
  }
}
