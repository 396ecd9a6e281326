// The window's gamepad as a player sets it up, end to end: the window of
// the desktop host in a virtual X server under openbox, and a virtual pad
// that SDL knows only through the player's gamecontrollerdb.txt. Its
// buttons bound in tavoni.conf move, and Back and Start held together
// switch fullscreen. A virtual pad lives in the process that attaches it,
// so the host and the pad run in a child of the test (this program again,
// running one SdlPadHand test), with the leak check of the window's runs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <string>

#include "app/game_input.h"
#include "desktop_support.h"
#include "process_support.h"
#include "game/bird.h"
#include "game/main_loop.h"
#include "hosts/sdl/host_config.h"
#include "hosts/sdl/sdl_host.h"
#include "system/host.h"
#include "system/system.h"
#include "test_support.h"

namespace {

// The virtual pad's buttons, as the mapping names them.
enum PadWire { WireA, WireB, WireX, WireY, WireBack, WireGuide, WireStart, WireLeftShoulder, WireCount };

// The child's part: run only by SdlPadTest, which says where.
class SdlPadHand : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (!std::getenv("TAVONI_PAD_HAND")) GTEST_SKIP() << "run by SdlPadTest in its own X server";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    config_ = config;
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The GUID SDL gives the virtual pad, to name it in the player's file.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    const int index = Attach();
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid_, sizeof guid_);
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    // Mappings are matched without the checksum of the pad's name (the
    // GUID's bytes 2 and 3).
    for (int i = 4; i < 8; ++i) guid_[i] = '0';
    mappings_ = config_ + "/tavoni/gamecontrollerdb.txt";
    ASSERT_EQ(mkdir((config_ + "/tavoni").c_str(), 0700), 0);
  }

  void TearDown() override {
    if (pad_) SDL_JoystickClose(pad_);
    if (id_ >= 0 && SDL_JoystickFromInstanceID(id_)) SDL_JoystickDetachVirtual(IndexOf(id_));
    if (started_) StopSdlHost();
    DeviceTest::TearDown();
  }

  static int Attach() { return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, WireCount, 1); }

  std::string MappingLine() const {
    return std::string(guid_) +
           ",tavoni test pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftshoulder:b7,"
           "dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1,platform:Linux,";
  }

  void WriteMappings(const std::string& text) { WriteBytes(mappings_, std::vector<uint8_t>(text.begin(), text.end())); }

  // The host as the program starts it, with these lines of tavoni.conf;
  // what it said meanwhile is kept.
  void StartHost(const std::string& conf) {
    SdlHostOptions options;
    options.input = InputSetup{GameInputView, true, false, false};
    options.scale = 1;
    ParseHostConfig(conf, "tavoni.conf", &options.config, stderr);
    options.padMappingsPath = mappings_;
    char error[256];
    ::testing::internal::CaptureStderr();
    const bool started = StartSdlHost(options, error, sizeof error);
    started_ = started;
    const bool opened = started && CurrentHost()->openDisplay();
    said_ = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started) << error;
    ASSERT_TRUE(opened) << said_;
    ASSERT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "SDL has no gamepad support here";
  }

  // The test's hand on the pad: attached, and opened by the host.
  void Plug() {
    const int index = Attach();
    ASSERT_GE(index, 0) << SDL_GetError();
    pad_ = SDL_JoystickOpen(index);
    ASSERT_NE(pad_, nullptr) << SDL_GetError();
    id_ = SDL_JoystickInstanceID(pad_);
    Frames(3);
    ASSERT_NE(SDL_GameControllerFromInstanceID(id_), nullptr) << "the host did not open the pad";
  }

  static int IndexOf(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    }
    return -1;
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  void Hold(int wire, bool down) {
    SDL_JoystickSetVirtualButton(pad_, wire, down ? 1 : 0);
    Frames(2);
  }
  void HoldHat(Uint8 direction) {
    SDL_JoystickSetVirtualHat(pad_, 0, direction);
    Frames(2);
  }
  void Press(int wire) {
    Hold(wire, true);
    Hold(wire, false);
  }

  // The host's one window, whatever id SDL gave it.
  static bool IsFullscreen() {
    for (Uint32 id = 1; id < 1000; ++id) {
      SDL_Window* window = SDL_GetWindowFromID(id);
      if (window) return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }
    return false;
  }

  // Waits until the window's width, as the X server tells it, is as asked.
  static bool WaitForWidth(int32_t wanted) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      Frames(1);
      for (Uint32 id = 1; id < 1000; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (!window) continue;
        int width = 0;
        SDL_GetWindowSize(window, &width, nullptr);
        if (width == wanted) return true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  static int32_t ScreenWidthOfDisplay() {
    SDL_Rect bounds = {};
    SDL_GetDisplayBounds(0, &bounds);
    return bounds.w;
  }

  std::string config_;
  char guid_[64] = {};
  std::string mappings_;
  std::string said_;
  bool started_ = false;
  SDL_Joystick* pad_ = nullptr;
  SDL_JoystickID id_ = -1;
};

}  // namespace

TEST_F(SdlPadHand, ThePlayersMappingFileIsReadAndTheConfigurationMovesTheButtons) {
  // A comment, a line for another system (passed over, unsaid), a broken
  // line (said, with its number), and the pad's own.
  WriteMappings("# my pads\n"
                "0300000000000000000000000000ffff,broken for Windows,platform:Windows,\n"
                "this is no mapping\n" +
                MappingLine() + "\n");
  // Plugged in before the game starts.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  const int index = Attach();
  ASSERT_GE(index, 0) << SDL_GetError();
  pad_ = SDL_JoystickOpen(index);
  ASSERT_NE(pad_, nullptr);
  id_ = SDL_JoystickInstanceID(pad_);
  StartHost("pad-a = LeftShoulder\npad-right = DPRight, A\n");
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  Frames(3);
  ASSERT_NE(SDL_GameControllerFromInstanceID(id_), nullptr)
      << "the pad plugged in before the start was not opened (is the mapping file read?): " << said_;
  EXPECT_NE(said_.find("gamecontrollerdb.txt:3: "), std::string::npos) << said_;
  EXPECT_NE(said_.find("the line is ignored"), std::string::npos) << said_;
  EXPECT_EQ(said_.find("gamecontrollerdb.txt:2:"), std::string::npos) << said_;

  // A is Right now, not the start button: the title stays. The left
  // shoulder starts the run.
  ASSERT_EQ(GameState, Title);
  Press(WireA);
  EXPECT_EQ(GameState, Title);
  Press(WireLeftShoulder);
  ASSERT_EQ(GameState, Playing);
  EXPECT_EQ(PlayerDir, 1);
  Press(WireA);
  EXPECT_EQ(PlayerDir, 2);
  HoldHat(SDL_HAT_RIGHT);
  HoldHat(SDL_HAT_CENTERED);
  EXPECT_EQ(PlayerDir, 3);
  // Right stays held while either of its buttons is.
  Hold(WireA, true);
  HoldHat(SDL_HAT_RIGHT);
  Hold(WireA, false);
  EXPECT_NE(GetAsyncKeyState(VK_RIGHT) & 0x8000, 0) << "Right was let go with one of its two buttons still held";
  HoldHat(SDL_HAT_CENTERED);
  EXPECT_EQ(GetAsyncKeyState(VK_RIGHT) & 0x8000, 0);
}

TEST_F(SdlPadHand, BackAndStartHeldTogetherSwitchFullscreenAndStartAloneOpensTheMenu) {
  WriteMappings(MappingLine() + "\n");
  StartHost("");
  EXPECT_EQ(said_, "");
  Plug();
  ASSERT_TRUE(WaitForWidth(240));
  ASSERT_GT(ScreenWidthOfDisplay(), 240);

  // Back held, then Start: fullscreen, and the menu stays shut.
  Hold(WireBack, true);
  Hold(WireStart, true);
  EXPECT_TRUE(IsFullscreen());
  EXPECT_TRUE(WaitForWidth(ScreenWidthOfDisplay())) << "the window does not fill the screen";
  Hold(WireStart, false);
  Hold(WireBack, false);
  EXPECT_EQ(GameState, Title);
  // Start first, then Back: the window again.
  Hold(WireStart, true);
  EXPECT_EQ(GameState, Menu) << "Start alone opens the menu";
  Hold(WireBack, true);
  Hold(WireBack, false);
  Hold(WireStart, false);
  EXPECT_FALSE(IsFullscreen());
  EXPECT_TRUE(WaitForWidth(240)) << "the window did not come back";
  // Start alone closes the menu again; Back alone does nothing.
  Press(WireStart);
  EXPECT_EQ(GameState, Title);
  Press(WireBack);
  EXPECT_EQ(GameState, Title);
  EXPECT_FALSE(IsFullscreen());
}

namespace {

// The parent: the X server and openbox, and the child that plays.
class SdlPadTest : public DesktopTest {
 protected:
  void RunHand(const std::string& test) {
    StartWindowManager();
    ChildEnvironment env = GameEnvironment();
    env.set.push_back("TAVONI_PAD_HAND=1");
    env.set.push_back("SDL_VIDEODRIVER=x11");
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    ChildProcess hand = StartProcess({self, "--gtest_filter=SdlPadHand." + test}, env, folder_);
    int status = -1;
    const bool ended = WaitForExit(hand, 60000, &status);
    if (!ended) StopProcess(hand, 1000);
    const std::string said = ReadText(hand.stdoutPath) + ReadText(hand.stderrPath);
    ASSERT_TRUE(ended) << "the pad's run did not end: " << said;
    EXPECT_EQ(status, 0) << said;
    EXPECT_NE(said.find("[       OK ] SdlPadHand." + test), std::string::npos) << said;
  }
};

}  // namespace

TEST_F(SdlPadTest, ThePlayersMappingFileIsReadAndTheConfigurationMovesTheButtons) {
  RunHand("ThePlayersMappingFileIsReadAndTheConfigurationMovesTheButtons");
}

TEST_F(SdlPadTest, BackAndStartHeldTogetherSwitchFullscreenAndStartAloneOpensTheMenu) {
  RunHand("BackAndStartHeldTogetherSwitchFullscreenAndStartAloneOpensTheMenu");
}
