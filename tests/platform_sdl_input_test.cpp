// The desktop's keys, gamepads, mouse and touch as the handheld's buttons
// and stylus, fed as SDL events into the desktop host's input.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "hosts/sdl/sdl_input.h"
#include "hosts/sdl/sdl_key_bindings.h"
#include "hosts/sdl/sdl_key_codes.h"
#include "input/host_input.h"
#include "platform/shell.h"
#include "system/system.h"
#include "test_support.h"

namespace {

// A 600 x 700 window: the picture at twice its size, with bars of 60 and 30.
const SdlInputGeometry Window = {600, 700, PictureRect{60, 30, 480, 640}};

class SdlInputTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    StartInput(InputSetup{nullptr, false, true, false}, InputRequests{nullptr, nullptr}, nullptr);
    SetSdlKeyBindings(DefaultSdlKeyBindings());
  }
  void TearDown() override {
    SetSdlKeyBindings(DefaultSdlKeyBindings());
    ResetInput();
    DeviceTest::TearDown();
  }
  // A pump as the window's: what arrived is delivered by the drain after it.
  static void Pump() {
    EndInputPump();
    BeginInputPump();
  }
  // Two frames go by: a code pressed before may be pressed again as a press
  // of its own (a press the game could not see apart from the last waits).
  static void Frames() {
    Pump();
    Pump();
  }

  void Send(const SDL_Event& event) { HandleSdlInputEvent(event, Window); }

  void Key(SDL_Scancode scancode, SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = key;
    event.key.repeat = repeat ? 1 : 0;
    Send(event);
  }
  void Button(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    event.cbutton.which = pad;
    event.cbutton.button = static_cast<uint8_t>(button);
    Send(event);
  }
  void Axis(SDL_JoystickID pad, SDL_GameControllerAxis axis, int16_t value) {
    SDL_Event event = {};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.which = pad;
    event.caxis.axis = static_cast<uint8_t>(axis);
    event.caxis.value = value;
    Send(event);
  }
  void Mouse(uint32_t type, int32_t x, int32_t y, uint32_t which = 0) {
    SDL_Event event = {};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
      event.motion.which = which;
      event.motion.x = x;
      event.motion.y = y;
    } else {
      event.button.which = which;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.x = x;
      event.button.y = y;
    }
    Send(event);
  }
  void Finger(uint32_t type, SDL_FingerID finger, float x, float y) {
    SDL_Event event = {};
    event.type = type;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    Send(event);
  }
  // Whether the game would see the key down now.
  static bool Down(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

  // The stylus messages waiting in the queue, as "down x y" and the like.
  static std::vector<std::string> Pen() {
    std::vector<std::string> found;
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
      const char* name = message.message == WM_LBUTTONDOWN ? "down"
                         : message.message == WM_MOUSEMOVE ? "move"
                         : message.message == WM_LBUTTONUP ? "up"
                                                           : nullptr;
      if (!name) continue;
      found.push_back(std::string(name) + " " + std::to_string(LOWORD(message.lParam)) + " " +
                      std::to_string(static_cast<int32_t>(HIWORD(message.lParam)) - TaskBarHeight));
      DispatchMessage(&message);
    }
    return found;
  }
};

using Messages = std::vector<std::string>;

}  // namespace

TEST(SdlKeys, EveryKeyReportsItsWindowsCode) {
  const struct {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode key;
    std::vector<uint32_t> codes;
  } cases[] = {
      {"A", SDL_SCANCODE_A, SDLK_a, {'A'}},
      {"A on a French keyboard (Q's place)", SDL_SCANCODE_Q, SDLK_a, {'A'}},
      {"a Cyrillic letter at A's place", SDL_SCANCODE_A, 0x0444, {'A'}},
      {"1", SDL_SCANCODE_1, SDLK_1, {'1'}},
      {"0", SDL_SCANCODE_0, SDLK_0, {'0'}},
      {"Z", SDL_SCANCODE_Z, SDLK_z, {'Z'}},
      {"X", SDL_SCANCODE_X, SDLK_x, {'X'}},
      {"C", SDL_SCANCODE_C, SDLK_c, {'C'}},
      {"V", SDL_SCANCODE_V, SDLK_v, {'V'}},
      {"F1", SDL_SCANCODE_F1, SDLK_F1, {0x70}},
      {"F11", SDL_SCANCODE_F11, SDLK_F11, {0x7A}},
      {"F24", SDL_SCANCODE_F24, SDLK_F24, {0x87}},
      {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, {0x25}},
      {"Up", SDL_SCANCODE_UP, SDLK_UP, {0x26}},
      {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, {0x27}},
      {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, {0x28}},
      {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, {0x20}},
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, {0x0D}},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, {0x0D}},
      {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, {0x1B}},
      {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, {0x09}},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, {0x08}},
      {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, {0x10, 0xA0}},
      {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, {0x10, 0xA1}},
      {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, {0x11, 0xA2}},
      {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, {0x12, 0xA5}},
      {"comma", SDL_SCANCODE_COMMA, SDLK_COMMA, {0xBC}},
      {"minus", SDL_SCANCODE_MINUS, SDLK_MINUS, {0xBD}},
      {"period", SDL_SCANCODE_PERIOD, SDLK_PERIOD, {0xBE}},
      {"slash", SDL_SCANCODE_SLASH, SDLK_SLASH, {0xBF}},
      {"semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, {0xBA}},
      {"left bracket", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, {0xDB}},
      {"keypad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, {0x65}},
      {"keypad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, {0x60}},
      {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, {0x22}},
      {"a media key has no code", SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, {}},
  };
  for (const auto& c : cases) {
    uint32_t codes[2] = {0, 0};
    const int n = VirtualKeysOfSdlKey(c.scancode, c.key, codes);
    EXPECT_EQ(std::vector<uint32_t>(codes, codes + n), c.codes) << c.what;
  }
}

TEST(SdlKeys, F11AndAltEnterSwitchFullscreen) {
  const struct {
    SDL_Scancode scancode;
    uint16_t mod;
    bool repeat;
    bool toggles;
  } cases[] = {
      {SDL_SCANCODE_F11, 0, false, true},          {SDL_SCANCODE_F11, 0, true, false},
      {SDL_SCANCODE_RETURN, KMOD_LALT, false, true}, {SDL_SCANCODE_KP_ENTER, KMOD_RALT, false, true},
      {SDL_SCANCODE_RETURN, 0, false, false},      {SDL_SCANCODE_RETURN, KMOD_LCTRL, false, false},
      {SDL_SCANCODE_F10, 0, false, false},
  };
  for (const auto& c : cases) {
    SDL_KeyboardEvent key = {};
    key.type = SDL_KEYDOWN;
    key.keysym.scancode = c.scancode;
    key.keysym.mod = c.mod;
    key.repeat = c.repeat ? 1 : 0;
    EXPECT_EQ(IsFullscreenToggle(key), c.toggles) << c.scancode << " " << c.mod;
    key.type = SDL_KEYUP;
    key.repeat = 0;
    EXPECT_FALSE(IsFullscreenToggle(key));
  }
}

TEST_F(SdlInputTest, AKeyCodeStaysDownWhileAnythingHoldsIt) {
  Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
  Key(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true);
  Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
  EXPECT_TRUE(Down(VK_SHIFT));
  EXPECT_FALSE(Down(VK_LSHIFT));
  EXPECT_TRUE(Down(VK_RSHIFT));
  Key(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false);
  EXPECT_FALSE(Down(VK_SHIFT));

  // The arrow key and the pad's D-pad hold the same code.
  Key(SDL_SCANCODE_LEFT, SDLK_LEFT, true);
  Button(3, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  Key(SDL_SCANCODE_LEFT, SDLK_LEFT, false);
  EXPECT_TRUE(Down(VK_LEFT));
  Button(3, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  EXPECT_FALSE(Down(VK_LEFT));

  // Z is its letter and button A at once; a repeat changes nothing.
  Key(SDL_SCANCODE_Z, SDLK_z, true);
  EXPECT_TRUE(Down('Z'));
  EXPECT_TRUE(Down(VK_APP1));
  Key(SDL_SCANCODE_Z, SDLK_z, true, true);
  Key(SDL_SCANCODE_Z, SDLK_z, false);
  EXPECT_FALSE(Down(VK_APP1));
  // A press and release between two polls is still seen once.
  Frames();
  Key(SDL_SCANCODE_X, SDLK_x, true);
  Key(SDL_SCANCODE_X, SDLK_x, false);
  EXPECT_EQ(GetAsyncKeyState(VK_APP2), 1);
  EXPECT_EQ(GetAsyncKeyState(VK_APP2), 0);

  // Losing the focus lets go of everything.
  Key(SDL_SCANCODE_RIGHT, SDLK_RIGHT, true);
  Button(3, SDL_CONTROLLER_BUTTON_A, true);
  ReleaseAllInput();
  EXPECT_FALSE(Down(VK_RIGHT));
  EXPECT_FALSE(Down(VK_APP1));
}

TEST_F(SdlInputTest, GamepadsArePadAndButtons) {
  const struct {
    SDL_GameControllerButton button;
    int vk;
  } buttons[] = {
      {SDL_CONTROLLER_BUTTON_A, VK_APP1},       {SDL_CONTROLLER_BUTTON_B, VK_APP2},
      {SDL_CONTROLLER_BUTTON_X, VK_APP3},       {SDL_CONTROLLER_BUTTON_Y, VK_APP4},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, VK_UP},   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, VK_DOWN},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, VK_LEFT}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VK_RIGHT},
  };
  for (const auto& b : buttons) {
    Button(5, b.button, true);
    EXPECT_TRUE(Down(b.vk)) << b.vk;
    Button(5, b.button, false);
    EXPECT_FALSE(Down(b.vk)) << b.vk;
    Frames();
  }

  // The left stick, with a margin so that it does not flicker at its edge.
  Axis(5, SDL_CONTROLLER_AXIS_LEFTX, -20000);
  EXPECT_TRUE(Down(VK_LEFT));
  Axis(5, SDL_CONTROLLER_AXIS_LEFTX, -12000);
  EXPECT_TRUE(Down(VK_LEFT));
  Axis(5, SDL_CONTROLLER_AXIS_LEFTX, -5000);
  EXPECT_FALSE(Down(VK_LEFT));
  Frames();
  Axis(5, SDL_CONTROLLER_AXIS_LEFTX, 12000);
  EXPECT_FALSE(Down(VK_RIGHT));
  Axis(5, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  EXPECT_TRUE(Down(VK_RIGHT));
  Axis(5, SDL_CONTROLLER_AXIS_LEFTY, 30000);
  EXPECT_TRUE(Down(VK_DOWN));
  Axis(5, SDL_CONTROLLER_AXIS_RIGHTX, -30000);  // the right stick is not the pad
  EXPECT_TRUE(Down(VK_RIGHT));

  // Unplugging lets go of what the pad held, and of nothing else.
  Button(6, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  SDL_Event removed = {};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = 5;
  Send(removed);
  EXPECT_FALSE(Down(VK_RIGHT));
  EXPECT_TRUE(Down(VK_DOWN));  // held by pad 6 as well
  Button(6, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  EXPECT_FALSE(Down(VK_DOWN));
}

TEST_F(SdlInputTest, TheMouseIsTheStylusInBackBufferPixels) {
  // Pressed on the picture: the pen moves there, then touches.
  Mouse(SDL_MOUSEBUTTONDOWN, 60 + 464, 30 + 624);
  EXPECT_EQ(Pen(), (Messages{"move 232 312", "down 232 312"}));
  Pump();
  // Dragged out of the picture: held at its edge.
  Mouse(SDL_MOUSEMOTION, 590, 5);
  Mouse(SDL_MOUSEBUTTONUP, 595, 2);
  EXPECT_EQ(Pen(), (Messages{"move 239 0", "move 239 0", "up 239 0"}));

  // Moves without the button are no stylus; a press on the bars is none.
  Mouse(SDL_MOUSEMOTION, 200, 200);
  Mouse(SDL_MOUSEBUTTONDOWN, 30, 300);
  Mouse(SDL_MOUSEBUTTONUP, 30, 300);
  EXPECT_EQ(Pen(), Messages{});

  // A click within one pump is lifted only in the next, so the game sees it.
  Pump();
  Mouse(SDL_MOUSEBUTTONDOWN, 61, 31);
  Mouse(SDL_MOUSEBUTTONUP, 61, 31);
  EXPECT_EQ(Pen(), (Messages{"move 0 0", "down 0 0", "move 0 0"}));
  EXPECT_EQ(IsPenDown(), 1);
  Pump();
  EXPECT_EQ(Pen(), Messages{"up 0 0"});
}

TEST_F(SdlInputTest, OneFingerIsTheStylus) {
  // The middle of the window is (300, 350): BackBuffer (120, 160).
  Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
  Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);  // a second finger touches nothing
  // The mouse echo of a touch is not a second stylus.
  Mouse(SDL_MOUSEBUTTONDOWN, 300, 350, SDL_TOUCH_MOUSEID);
  EXPECT_EQ(Pen(), (Messages{"move 120 160", "down 120 160"}));
  Pump();
  Finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f);
  Finger(SDL_FINGERMOTION, 7, 0.0f, 1.0f);
  Finger(SDL_FINGERUP, 8, 0.2f, 0.2f);
  Finger(SDL_FINGERUP, 7, 0.0f, 1.0f);
  EXPECT_EQ(Pen(), (Messages{"move 0 319", "move 0 319", "up 0 319"}));
  EXPECT_EQ(IsPenDown(), 0);
}

TEST_F(SdlInputTest, ABoundKeyHoldsTheCodeTheRecordAsksForItsButton) {
  SdlKeyBindings bindings = DefaultSdlKeyBindings();
  bindings.keys[InputButtonRight][0] = SDLK_d;
  bindings.keys[InputButtonA][1] = SDLK_SPACE;
  bindings.count[InputButtonA] = 2;
  SetSdlKeyBindings(bindings);
  Key(SDL_SCANCODE_D, SDLK_d, true);
  EXPECT_TRUE(Down('D'));
  EXPECT_TRUE(Down(VK_RIGHT));
  Key(SDL_SCANCODE_D, SDLK_d, false);
  EXPECT_FALSE(Down(VK_RIGHT));
  Key(SDL_SCANCODE_SPACE, SDLK_SPACE, true);
  EXPECT_TRUE(Down(VK_APP1));
  Key(SDL_SCANCODE_SPACE, SDLK_SPACE, false);
  // The record's own codes, whatever they are.
  SetInputButtonCodeQuery([](int button) -> uint32_t { return button == InputButtonRight ? 0x51u : 0u; });
  Key(SDL_SCANCODE_D, SDLK_d, true);
  EXPECT_TRUE(Down(0x51));
  Key(SDL_SCANCODE_D, SDLK_d, false);
  EXPECT_FALSE(Down(0x51));
  Frames();
  // A pad's D-pad too.
  Button(2, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  EXPECT_TRUE(Down(0x51));
  EXPECT_FALSE(Down(VK_RIGHT));
  Button(2, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  EXPECT_FALSE(Down(0x51));
}

// Space and Return start a run as Z does; Alt+Return only switches
// fullscreen.
TEST_F(SdlInputTest, SpaceAndReturnAreButtonAsKeysButAltReturnIsNot) {
  const struct {
    SDL_Scancode scancode;
    SDL_Keycode key;
    uint16_t mod;
    bool pressesA;
  } cases[] = {
      {SDL_SCANCODE_SPACE, SDLK_SPACE, 0, true},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, true},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, false},
      {SDL_SCANCODE_TAB, SDLK_TAB, 0, false},
  };
  for (const auto& c : cases) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = c.scancode;
    event.key.keysym.sym = c.key;
    event.key.keysym.mod = c.mod;
    Send(event);
    EXPECT_EQ(Down(VK_APP1), c.pressesA) << c.key << " " << c.mod;
    Key(c.scancode, c.key, false);
    Pump();
    Pump();
  }
}
