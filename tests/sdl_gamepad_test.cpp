// A gamepad for real: a virtual joystick with a game-controller mapping,
// attached to SDL while the desktop host runs the game in this process.
// The host opens it when it arrives; its D-pad, A and Start play the game
// and work the menu; unplugging it lets go of what it held.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "app/game_input.h"
#include "game/bird.h"
#include "game/main_loop.h"
#include "hosts/sdl/sdl_host.h"
#include "settings/settings.h"
#include "system/host.h"
#include "system/system.h"
#include "test_support.h"

namespace {

constexpr int PadA = 0;
constexpr int PadStart = 6;

class SdlGamepadTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // SDL's windowless video driver, asked for by name, and no sound.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlHostOptions options = {};
    options.input = InputSetup{GameInputView, true, true, false};
    char error[256];
    ASSERT_TRUE(StartSdlHost(options, error, sizeof error)) << error;
    started_ = true;
    if (!CurrentHost()->openDisplay()) GTEST_SKIP() << "SDL's dummy video driver cannot run here";
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << "SDL has no gamepad support here";
    // The windowless driver's window never has the focus, and SDL keeps a
    // pad's input from a program without it unless told otherwise.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");

    // The mapping is known before the pad arrives, as SDL's database of
    // pads is: a first attach tells the GUID it has.
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 8, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    SDL_JoystickDetachVirtual(index);
    Frames(2);
    // Mappings are matched without the checksum of the pad's name (the
    // GUID's bytes 2 and 3).
    for (int i = 4; i < 8; ++i) guid[i] = '0';
    const std::string mapping = std::string(guid) +
                                ",tavoni test pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,"
                                "dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1";
    ASSERT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 8, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(index)) << "the mapping does not fit " << guid;
    // The test's own hand on the pad.
    pad_ = SDL_JoystickOpen(index);
    ASSERT_NE(pad_, nullptr) << SDL_GetError();
    id_ = SDL_JoystickInstanceID(pad_);
    Frames(3);
    ASSERT_NE(SDL_GameControllerFromInstanceID(id_), nullptr) << "the host did not open the pad on its arrival";
  }

  void TearDown() override {
    if (pad_) SDL_JoystickClose(pad_);
    if (id_ >= 0 && SDL_JoystickFromInstanceID(id_)) SDL_JoystickDetachVirtual(IndexOf(id_));
    if (started_) StopSdlHost();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    DeviceTest::TearDown();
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

  // A press held for two frames, then let go for two.
  void PressButton(int button) {
    SDL_JoystickSetVirtualButton(pad_, button, 1);
    Frames(2);
    SDL_JoystickSetVirtualButton(pad_, button, 0);
    Frames(2);
  }
  void PressHat(Uint8 direction) {
    SDL_JoystickSetVirtualHat(pad_, 0, direction);
    Frames(2);
    SDL_JoystickSetVirtualHat(pad_, 0, SDL_HAT_CENTERED);
    Frames(2);
  }

  bool started_ = false;
  SDL_Joystick* pad_ = nullptr;
  SDL_JoystickID id_ = -1;
};

}  // namespace

TEST_F(SdlGamepadTest, APlugPadPlaysTheGameWorksTheMenuAndLetsGoWhenUnplugged) {
  ASSERT_EQ(GameState, Title);
  // A starts a run; the D-pad turns the bird.
  PressButton(PadA);
  ASSERT_EQ(GameState, Playing);
  EXPECT_EQ(PlayerDir, 1);
  PressHat(SDL_HAT_RIGHT);
  EXPECT_EQ(PlayerDir, 2);
  PressHat(SDL_HAT_LEFT);
  EXPECT_EQ(PlayerDir, 1);

  // Start opens the menu; the D-pad goes down to the sound switch and A
  // switches it; Start closes the menu and the run goes on.
  PressButton(PadStart);
  ASSERT_EQ(GameState, Menu);
  const uint8_t soundWas = SaveRecord.soundOn;
  PressHat(SDL_HAT_DOWN);
  PressHat(SDL_HAT_DOWN);
  PressButton(PadA);
  EXPECT_NE(SaveRecord.soundOn, soundWas);
  EXPECT_EQ(GameState, Menu);
  PressButton(PadStart);
  EXPECT_EQ(GameState, Playing);

  // Held, then unplugged: nothing stays pressed.
  SDL_JoystickSetVirtualHat(pad_, 0, SDL_HAT_LEFT);
  Frames(2);
  EXPECT_NE(GetAsyncKeyState(VK_LEFT) & 0x8000, 0);
  SDL_JoystickClose(pad_);
  pad_ = nullptr;
  ASSERT_EQ(SDL_JoystickDetachVirtual(IndexOf(id_)), 0) << SDL_GetError();
  id_ = -1;
  Frames(2);
  EXPECT_EQ(GetAsyncKeyState(VK_LEFT) & 0x8000, 0);
}
