// The one input model through every host's translation: the same input
// scripts (keys, pad buttons and sticks, pointer touches, pumps) are fed
// to the window's SDL events, the page's exported functions and the
// libretro core's polled RetroPad, and each must leave the same key
// queries and the same pen after every drain.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hosts/sdl/sdl_input.h"
#include "hosts/sdl/sdl_key_bindings.h"
#include "hosts/web/web_input.h"
#include "input/host_input.h"
#include "platform/menu_icon.h"
#include "platform/menu_layout.h"
#include "platform/shell.h"
#include "system/audio_driver.h"
#include "system/system.h"
#include "test_support.h"
#ifdef TAVONI_TEST_LIBRETRO
#include "hosts/libretro/libretro_input.h"
#endif

namespace {

// ---- What the scripts say --------------------------------------------------

enum class Act { Key, KeyUp, Pad, PadUp, Stick, Down, Move, Up, Pump };

// One action of a script. Which of the other fields count depends on act: key for the two key
// actions, a for the pad buttons, a and b for the stick and the pointer, none for a pump.
struct Step {
  Act act;
  const char* key;  // a key of the scripts' own names (KeyOf below)
  int32_t a;        // a pad button, or x
  int32_t b;        // y
};

// These builders let a script read as a list of actions, and fill the fields an action does not
// use with null or zero.
Step Key(const char* name) { return {Act::Key, name, 0, 0}; }
Step KeyUp(const char* name) { return {Act::KeyUp, name, 0, 0}; }
Step Pad(InputPadButton button) { return {Act::Pad, nullptr, button, 0}; }
Step PadUp(InputPadButton button) { return {Act::PadUp, nullptr, button, 0}; }
Step Stick(int32_t x, int32_t y) { return {Act::Stick, nullptr, x, y}; }
Step Down(int32_t x, int32_t y) { return {Act::Down, nullptr, x, y}; }
Step Move(int32_t x, int32_t y) { return {Act::Move, nullptr, x, y}; }
Step Up(int32_t x, int32_t y) { return {Act::Up, nullptr, x, y}; }
const Step PumpStep = {Act::Pump, nullptr, 0, 0};

// The settings record's codes, none of them the defaults, so that a host
// that sends fixed codes is caught: I L K J for the pad, Q W E R for A to D.
constexpr uint32_t RecordCodes[InputButtonCount] = {'I', 'L', 'K', 'J', 'Q', 'W', 'E', 'R'};
// Given to StartInput as the source of the settings record's codes. A button outside the range
// gives 0, which is no key code, instead of reading past the array.
uint32_t RecordCode(int button) {
  return button >= 0 && button < InputButtonCount ? RecordCodes[button] : 0;
}

// The scripts' keys: their SDL scancode and keycode and their DOM code.
struct KeyName {
  // The name is all a script uses; each host's translation takes from the same entry the form its
  // own events carry.
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  const char* code;
};
constexpr KeyName Keys[] = {
    {"Z", SDL_SCANCODE_Z, SDLK_z, "KeyZ"},
    {"X", SDL_SCANCODE_X, SDLK_x, "KeyX"},
    {"P", SDL_SCANCODE_P, SDLK_p, "KeyP"},
    {"M", SDL_SCANCODE_M, SDLK_m, "KeyM"},
    {"A", SDL_SCANCODE_A, SDLK_a, "KeyA"},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, "F1"},
    {"Up", SDL_SCANCODE_UP, SDLK_UP, "ArrowUp"},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, "ArrowDown"},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, "ArrowLeft"},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, "ArrowRight"},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, "Enter"},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, "Space"},
    {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, "Escape"},
    {"Minus", SDL_SCANCODE_MINUS, SDLK_MINUS, "Minus"},
    {"Equals", SDL_SCANCODE_EQUALS, SDLK_EQUALS, "Equal"},
    {"NumpadMinus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, "NumpadSubtract"},
};

// Compares the text and not the pointers. An unknown name fails the test without stopping it, so a
// valid entry has to be returned all the same.
const KeyName& KeyOf(const char* name) {
  for (const KeyName& key : Keys) {
    if (std::string(key.name) == name) return key;
  }
  ADD_FAILURE() << "no key " << name;
  return Keys[0];
}

// ---- What the test sees ------------------------------------------------------

InputView ShownView = InputViewTitle;
// The input asks for the current view through this function. Only the tests change the answer: a
// tap on the menu icon does not, so a script stays in one view from start to end.
InputView TheView() { return ShownView; }
bool CardShown = false;
void ShowCard(bool shown) { CardShown = shown; }
// The last volume asked for since Observe last looked, or -1 for none; 0 would not do, being a
// volume itself.
int32_t VolumeAsked = -1;
// Changes the driver's volume as well as noting it, so that one step builds on the last: from 100
// the scripts expect 90 and then 80.
void SetVolume(uint32_t volume) {
  SetAudioVolume(volume);
  VolumeAsked = static_cast<int32_t>(volume);
}

// Delivers the posted messages, as a drain does.
void Drain() {
  // Runs until the queue is empty, so whatever a pump has posted is delivered before the test
  // looks.
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
}

// The pen and the keys as the game reads them after a drain: "held" or
// "free", the pen-down and the move position, then every key code that
// is down (and with a * one only pressed and let go since the last query),
// the card while shown and a volume the keys asked for.
std::string Observe() {
  char text[64];
  std::snprintf(text, sizeof text, "%s %d,%d %d,%d", IsPenDown() ? "held" : "free", GetPenDownX(), GetPenDownY(),
                GetPenX(), GetPenY());
  std::string seen = text;
  // The codes come out in rising order, whatever order the keys were pressed in, and expected
  // strings have to list them so.
  for (int vk = 1; vk < 256; ++vk) {
    // The high bit says that the key is down now, the low bit that it was pressed since the last
    // query, and the query clears the latter. Each code is therefore asked once per look; a second
    // query would lose the * of a short press.
    const SHORT state = GetAsyncKeyState(vk);
    if (state == 0) continue;
    std::snprintf(text, sizeof text, " %02X%s", vk, (state & 0x8000) ? "" : "*");
    seen += text;
  }
  if (CardShown) seen += " card";
  if (VolumeAsked >= 0) seen += " volume " + std::to_string(VolumeAsked);
  // A request is shown once. Several between two looks leave only the last, so three steps up from
  // 80 show as volume 100.
  VolumeAsked = -1;
  return seen;
}

// Writes an expected state in exactly the form Observe gives, with the keys and the rest after a
// space. Pen(true, 10, 20, 50, 60) is "held 10,20 50,60": touched at 10,20 and since moved to
// 50,60.
std::string Pen(bool held, int32_t downX, int32_t downY, int32_t x, int32_t y, const std::string& rest = "") {
  char text[64];
  std::snprintf(text, sizeof text, "%s %d,%d %d,%d", held ? "held" : "free", downX, downY, x, y);
  return text + (rest.empty() ? "" : " " + rest);
}

// ---- The hosts' translations ------------------------------------------------

struct Translation {
  // One host as a set of functions, so that Play can run a script without knowing which host it
  // drives.
  const char* name;
  // False means that key is null, and scripts with keys must not be played on this host.
  bool keyboard;
  // Clears what the translation itself remembers between steps; Play resets the device and the
  // input before calling it.
  void (*start)();
  void (*key)(const char* name, bool down);
  void (*pad)(int button, bool down);
  void (*stick)(int32_t x, int32_t y);
  void (*pointer)(Act act, int32_t x, int32_t y);
  void (*pump)();
};

// The window: SDL events, handled inside the pump as the window's pump
// does, with the picture at twice its size in a 480 x 640 window.
const SdlInputGeometry Window = {480, 640, PictureRect{0, 0, 480, 640}};
// Steps only queue their events here; SdlPump handles them all in order between the start and the
// end of the pump.
std::vector<SDL_Event> SdlEvents;

void SdlKey(const char* name, bool down) {
  SDL_Event event = {};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.keysym.scancode = KeyOf(name).scancode;
  event.key.keysym.sym = KeyOf(name).keycode;
  SdlEvents.push_back(event);
}

// The table is indexed by InputPadButton, so its order has to follow that enumeration.
void SdlPad(int button, bool down) {
  const uint8_t buttons[InputPadButtonCount] = {
      SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
      SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
      SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_START,
  };
  SDL_Event event = {};
  event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  // The same controller number as in SdlStick, so that the buttons and the stick belong to one
  // pad.
  event.cbutton.which = 3;
  event.cbutton.button = buttons[button];
  SdlEvents.push_back(event);
}

void SdlStick(int32_t x, int32_t y) {
  // SDL reports each axis in an event of its own, so one stick step becomes two, x before y, even
  // when only one of them changed.
  for (int axis = 0; axis < 2; ++axis) {
    SDL_Event event = {};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.which = 3;
    event.caxis.axis = axis == 0 ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_LEFTY;
    event.caxis.value = static_cast<int16_t>(axis == 0 ? x : y);
    SdlEvents.push_back(event);
  }
}

// The picture is shown at twice its size, so picture pixel x covers window pixels 2x and 2x + 1,
// and the second is used: 120 becomes 241, which halves back to 120. Motion and button events keep
// their position in different members of the event, so each kind fills its own.
void SdlPointer(Act act, int32_t x, int32_t y) {
  SDL_Event event = {};
  if (act == Act::Move) {
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 2 * x + 1;
    event.motion.y = 2 * y + 1;
  } else {
    event.type = act == Act::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 2 * x + 1;
    event.button.y = 2 * y + 1;
  }
  SdlEvents.push_back(event);
}

// The drain comes after the end of the pump, so that messages posted by the events and by the end
// of the pump itself are both delivered before Observe looks.
void SdlPump() {
  BeginInputPump();
  for (const SDL_Event& event : SdlEvents) HandleSdlInputEvent(event, Window);
  SdlEvents.clear();
  EndInputPump();
  Drain();
}

// Events left over from an earlier script are dropped, and the default keys are set, which the
// scripts count on: Z for A, X for B and the arrows for the directions.
void SdlStart() {
  SdlEvents.clear();
  SetSdlKeyBindings(DefaultSdlKeyBindings());
}

// The page: its exported functions as its script calls them between two
// frames, the canvas at twice the picture's size, the gamepad polled.
uint32_t WebButtons = 0;
double WebStickX = 0;
double WebStickY = 0;

// Takes effect at once and not in the pump, as a page's handlers run between two frames. WebPump
// therefore has no events to pass on.
void WebKey(const char* name, bool down) {
  tavoni_key(KeyOf(name).code, down ? 1 : 0);
}

// Each call hands over the whole pad, buttons and stick together, so a change to one has to send
// the other again as it was.
void WebPollPad() {
  tavoni_gamepad(0, static_cast<int>(WebButtons), WebStickX, WebStickY);
}

// Sets or clears one bit and polls at once. A press and its release within one step of the game
// are thus two polls; one poll at the pump would see neither.
void WebPad(int button, bool down) {
  const int bits[InputPadButtonCount] = {WebPadUp, WebPadDown, WebPadLeft, WebPadRight, WebPadA,
                                         WebPadB,  WebPadX,    WebPadY,    WebPadStart};
  WebButtons = down ? WebButtons | bits[button] : WebButtons & ~static_cast<uint32_t>(bits[button]);
  WebPollPad();
}

// The page's stick runs from -1 to 1, so the scripts' values are divided by 32767: -20000 becomes
// about -0.61.
void WebStick(int32_t x, int32_t y) {
  WebStickX = x / 32767.0;
  WebStickY = y / 32767.0;
  WebPollPad();
}

void WebPointer(Act act, int32_t x, int32_t y) {
  const double cx = 2.0 * x + 1;
  const double cy = 2.0 * y + 1;
  if (act == Act::Down) tavoni_pointer_down(cx, cy, 480, 640);
  if (act == Act::Move) tavoni_pointer_move(cx, cy, 480, 640);
  if (act == Act::Up) tavoni_pointer_up(cx, cy, 480, 640);
}

// Nothing happens between the two calls because the input has already arrived through the exported
// functions. The libretro core uses this pump too, its input having been polled as each step was
// played.
void WebPump() {
  BeginInputPump();
  EndInputPump();
  Drain();
}

// A script may end with a button still down, which must not be held at the start of the next.
void WebStart() {
  WebButtons = 0;
  WebStickX = WebStickY = 0;
}

#ifdef TAVONI_TEST_LIBRETRO
// The core: the frontend's input state, polled once a run; every change of
// the script is a run of its own.
struct FrontendInput {
  uint32_t joypad;  // RETRO_DEVICE_ID_JOYPAD_* bits
  int16_t stickX;
  int16_t stickY;
  bool pressed;
  int16_t pointerX;
  int16_t pointerY;
};
FrontendInput Frontend = {};

// Answers the core's questions the way a frontend does, from the Frontend record: a single pad on
// port 0, its left stick and one pointer. Whatever else is asked for reads as 0.
int16_t FrontendState(unsigned port, unsigned device, unsigned index, unsigned id) {
  if (port != 0) return 0;
  switch (device) {
    case RETRO_DEVICE_JOYPAD: return (Frontend.joypad >> id) & 1u;
    case RETRO_DEVICE_ANALOG:
      if (index != RETRO_DEVICE_INDEX_ANALOG_LEFT) return 0;
      return id == RETRO_DEVICE_ID_ANALOG_X ? Frontend.stickX : Frontend.stickY;
    case RETRO_DEVICE_POINTER:
      if (id == RETRO_DEVICE_ID_POINTER_PRESSED) return Frontend.pressed ? 1 : 0;
      return id == RETRO_DEVICE_ID_POINTER_X ? Frontend.pointerX : Frontend.pointerY;
    default: return 0;
  }
}

// The pointer coordinate whose pixel is p of size.
int16_t PointerCoordinate(int32_t p, int32_t size) {
  // The axis runs from -0x7FFF to 0x7FFF. The division rounds up so that scaling back lands on
  // pixel p and not the one before: 120 of 240 gives 32768 - 32767 = 1, and 32768 * 240 / 65535 is
  // 120 again, where 32767 would give 119.
  return static_cast<int16_t>((p * 0xFFFF + size - 1) / size - 0x7FFF);
}

void LibretroRun() {
  ReadLibretroInput(FrontendState);
}

// Face buttons are matched by their place and not their letter: the RetroPad has B at the bottom
// and A at the right, so InputPadA is its B, and X and Y are exchanged likewise.
void LibretroPad(int button, bool down) {
  const unsigned ids[InputPadButtonCount] = {
      RETRO_DEVICE_ID_JOYPAD_UP, RETRO_DEVICE_ID_JOYPAD_DOWN, RETRO_DEVICE_ID_JOYPAD_LEFT, RETRO_DEVICE_ID_JOYPAD_RIGHT,
      RETRO_DEVICE_ID_JOYPAD_B,  RETRO_DEVICE_ID_JOYPAD_A,    RETRO_DEVICE_ID_JOYPAD_Y,    RETRO_DEVICE_ID_JOYPAD_X,
      RETRO_DEVICE_ID_JOYPAD_START,
  };
  const uint32_t bit = 1u << ids[button];
  Frontend.joypad = down ? Frontend.joypad | bit : Frontend.joypad & ~bit;
  // Polled at every change, since the core sees only states: a press and a release before one
  // single poll would cancel out and never be noticed.
  LibretroRun();
}

void LibretroStick(int32_t x, int32_t y) {
  Frontend.stickX = static_cast<int16_t>(x);
  Frontend.stickY = static_cast<int16_t>(y);
  LibretroRun();
}

void LibretroPointer(Act act, int32_t x, int32_t y) {
  // A frontend has no press or release events, only whether the pointer is down, so a move counts
  // as pressed just like the touch before it.
  Frontend.pressed = act != Act::Up;
  Frontend.pointerX = PointerCoordinate(x, 240);
  Frontend.pointerY = PointerCoordinate(y, 320);
  LibretroRun();
}

void LibretroStart() {
  Frontend = FrontendInput{};
}
#endif

// The core has no keyboard functions, so its key entry is null and its keyboard flag false; the
// two have to agree.
const Translation Translations[] = {
    {"window", true, SdlStart, SdlKey, SdlPad, SdlStick, SdlPointer, SdlPump},
    {"page", true, WebStart, WebKey, WebPad, WebStick, WebPointer, WebPump},
#ifdef TAVONI_TEST_LIBRETRO
    {"core", false, LibretroStart, nullptr, LibretroPad, LibretroStick, LibretroPointer, WebPump},
#endif
};

struct Script {
  const char* what;
  // The view for the whole script, even where its taps would open or close the menu in the game.
  InputView view;
  bool keys;  // only for hosts with a keyboard
  bool card;  // the controls card shown at the start
  std::vector<Step> steps;
  // One entry for each Pump among the steps, in order; a missing or surplus entry fails the
  // comparison.
  std::vector<std::string> pumps;  // what the game sees after each pump
  // Comes last and has a default, so that a script can leave it out.
  bool live = true;                // false: a replay plays
};

// Plays one script on one host from a clean start, and returns what was seen after each pump.
std::vector<std::string> Play(const Translation& host, const Script& script) {
  // Every script starts on a device of its own: no key down, the pen up.
  StartFreshDevice();
  ShownView = script.view;
  CardShown = false;
  VolumeAsked = -1;
  // Goes to the driver directly and not through SetVolume, so that it does not show up as a volume
  // the keys asked for.
  SetAudioVolume(100);
  StartInput(InputSetup{TheView, script.live, true, script.card}, InputRequests{ShowCard, SetVolume}, RecordCode);
  host.start();
  std::vector<std::string> seen;
  for (const Step& step : script.steps) {
    switch (step.act) {
      case Act::Key: host.key(step.key, true); break;
      case Act::KeyUp: host.key(step.key, false); break;
      case Act::Pad: host.pad(step.a, true); break;
      case Act::PadUp: host.pad(step.a, false); break;
      case Act::Stick: host.stick(step.a, step.b); break;
      case Act::Down:
      case Act::Move:
      case Act::Up: host.pointer(step.act, step.a, step.b); break;
      case Act::Pump:
        host.pump();
        // Looked at straight after the pump and nowhere else, because looking uses up the marks of
        // short presses.
        seen.push_back(Observe());
        break;
    }
  }
  return seen;
}

class InputHostsTest : public DeviceTest {
 protected:
  void TearDown() override {
    // The input and the volume outlive a single script, so both are put back before the base class
    // ends the device.
    ResetInput();
    SetAudioVolume(100);
    DeviceTest::TearDown();
  }

  void PlayEverywhere(const std::vector<Script>& scripts) {
    for (const Script& script : scripts) {
      for (const Translation& host : Translations) {
        // Without this the call through the null key function would crash.
        if (script.keys && !host.keyboard) continue;
        EXPECT_EQ(Play(host, script), script.pumps) << script.what << ", in the " << host.name;
      }
    }
  }
};

// Presses and lets go before the next pump.
std::vector<Step> Tap(const char* key) { return {Key(key), KeyUp(key)}; }
std::vector<Step> TapPad(InputPadButton button) { return {Pad(button), PadUp(button)}; }
// Joins pieces of a script with +. The first operand has to be a list, such as a Tap, because no
// operator here adds two single steps.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<Step> operator+(std::vector<Step> a, const Step& b) {
  a.push_back(b);
  return a;
}

const int32_t IconX = MenuIconTapX;
const int32_t IconY = MenuIconTapY;
const int32_t RowX = MenuStylusX;
int32_t RowY(int32_t row) { return MenuStylusY(row); }
// The pen of a fresh device, never touched, with all positions at zero. Scripts that use only keys
// or the pad add their codes to it.
const std::string Free = Pen(false, 0, 0, 0, 0);

}  // namespace

// Z gives its own 5A and, as button A, the record's 51; Right gives 27 and 4C. A key tapped
// between two pumps shows with a * once and is gone at the next look.
TEST_F(InputHostsTest, KeysAndPadsHoldTheCodesOfTheSettingsRecord) {
  // The stick script shows that pressing takes more than letting go: -20000 presses Left, -12000
  // still holds it and -5000 releases it, while 12000 on its way out does not yet press Right. A
  // negative y is up.
  PlayEverywhere({
      {"a key holds its own code and its button's code from the record",
       InputViewRun, true, false,
       {Key("Z"), PumpStep, Key("Right"), PumpStep, KeyUp("Z"), KeyUp("Right"), PumpStep, Key("X"), KeyUp("X"),
        PumpStep, PumpStep},
       {Free + " 51 5A", Free + " 27 4C 51 5A", Free, Free + " 57* 58*", Free}},
      {"a pad's D-pad and face buttons press the record's codes",
       InputViewRun, false, false,
       {Pad(InputPadRight), PumpStep, Pad(InputPadA), PumpStep, PadUp(InputPadRight), PadUp(InputPadA), PumpStep,
        Pad(InputPadB), Pad(InputPadX), Pad(InputPadY), PumpStep, PadUp(InputPadB), PadUp(InputPadX),
        PadUp(InputPadY), Pad(InputPadUp), Pad(InputPadDown), PumpStep, PadUp(InputPadUp), PadUp(InputPadDown),
        PumpStep},
       {Free + " 4C", Free + " 4C 51", Free, Free + " 45 52 57", Free + " 49 4B", Free}},
      {"the left stick, with a margin so that it does not flicker at its edge",
       InputViewRun, false, false,
       {Stick(-20000, 0), PumpStep, Stick(-12000, 0), PumpStep, Stick(-5000, 0), PumpStep, Stick(12000, 0),
        PumpStep, Stick(32767, 30000), PumpStep, Stick(0, -20000), PumpStep, Stick(0, 0), PumpStep},
       {Free + " 4A", Free + " 4A", Free, Free, Free + " 4B 4C", Free + " 49", Free}},
  });
}

// A press and lift within one pump are spread over two drains, so the game sees the pen down at
// least once. After a lift the last positions remain, which is why a free pen still shows them.
TEST_F(InputHostsTest, EveryTouchIsSeenForAFrameAndTheStartButtonTapsTheMenuIcon) {
  // While Start's tap is under way, the touch at 5,6 leaves no trace, nor does its later lift: a
  // press that was ignored has its release ignored with it.
  PlayEverywhere({
      {"a tap between two drains, then a drag",
       InputViewTitle, false, false,
       {Down(120, 160), Up(120, 160), PumpStep, PumpStep, Down(10, 20), PumpStep, Move(50, 60), PumpStep,
        Up(50, 60), PumpStep},
       {Pen(true, 120, 160, 120, 160), Pen(false, 120, 160, 120, 160), Pen(true, 10, 20, 10, 20),
        Pen(true, 10, 20, 50, 60), Pen(false, 10, 20, 50, 60)}},
      {"Start taps the menu icon, the lift a drain later",
       InputViewRun, false, false,
       {Pad(InputPadStart), PumpStep, PadUp(InputPadStart), PumpStep, PumpStep},
       {Pen(true, IconX, IconY, IconX, IconY), Pen(false, IconX, IconY, IconX, IconY),
        Pen(false, IconX, IconY, IconX, IconY)}},
      {"a touch while Start's tap is under way touches nothing",
       InputViewRun, false, false,
       TapPad(InputPadStart) + Down(5, 6) + PumpStep + PumpStep + Up(5, 6) + PumpStep,
       {Pen(true, IconX, IconY, IconX, IconY), Pen(false, IconX, IconY, IconX, IconY),
        Pen(false, IconX, IconY, IconX, IconY)}},
      {"Escape taps the menu icon",
       InputViewRun, true, false,
       Tap("Escape") + PumpStep + PumpStep,
       {Pen(true, IconX, IconY, IconX, IconY, "1B*"), Pen(false, IconX, IconY, IconX, IconY)}},
  });
}

// The rows run Reset, Sound, Wait, Quit and round again. Moving along them changes only the pen's
// move position; the place where it first touched stays until a lift and a new touch.
TEST_F(InputHostsTest, InTheMenuKeysAndPadsHoldTheStylusOnTheRowsAndLiftItToAct) {
  const int32_t lower = MenuWaitLowerStylusX;
  const int32_t raise = MenuWaitRaiseStylusX;
  const int32_t reset = RowY(MenuResetRow);
  const int32_t sound = RowY(MenuSoundRow);
  const int32_t wait = RowY(MenuWaitRow);
  const int32_t quit = RowY(MenuQuitRow);
  // Presses made within one pump wait their turn: two Downs after Reset reach Sound in one drain
  // and Wait in the next. The Wait row is entered on its lowering side, Right goes over to the
  // raising side, and a face button lifts there. The chosen place is remembered, so the next press
  // taps it again. To cancel, the pen is first drawn to x = 0 and lifted, so that no row acts, and
  // only then is the icon tapped.
  PlayEverywhere({
      {"the pad's D-pad moves the held stylus, one row a drain, a face button lifts it, again taps the same place",
       InputViewMenu, false, false,
       TapPad(InputPadDown) + PumpStep + TapPad(InputPadDown) + TapPad(InputPadDown) + PumpStep + PumpStep +
           TapPad(InputPadRight) + PumpStep + TapPad(InputPadB) + PumpStep + TapPad(InputPadA) + PumpStep + PumpStep,
       {Pen(true, RowX, reset, RowX, reset), Pen(true, RowX, reset, RowX, sound), Pen(true, RowX, reset, lower, wait),
        Pen(true, RowX, reset, raise, wait), Pen(false, RowX, reset, raise, wait), Pen(true, raise, wait, raise, wait),
        Pen(false, raise, wait, raise, wait)}},
      {"Up from no row wraps to Quit; Start takes the stylus off beside the rows, then taps the icon",
       InputViewMenu, false, false,
       TapPad(InputPadUp) + PumpStep + TapPad(InputPadStart) + PumpStep + PumpStep + PumpStep,
       {Pen(true, RowX, quit, RowX, quit), Pen(false, RowX, quit, 0, quit), Pen(true, IconX, IconY, IconX, IconY),
        Pen(false, IconX, IconY, IconX, IconY)}},
      {"the arrows, Return and Space do the same, one a drain, and stay out of the game",
       InputViewMenu, true, false,
       Tap("Down") + PumpStep + Tap("Down") + Tap("Down") + Tap("Right") + PumpStep + PumpStep + PumpStep +
           Tap("Left") + PumpStep + Tap("Enter") + PumpStep + Tap("Space") + PumpStep + PumpStep,
       {Pen(true, RowX, reset, RowX, reset), Pen(true, RowX, reset, RowX, sound), Pen(true, RowX, reset, lower, wait),
        Pen(true, RowX, reset, raise, wait), Pen(true, RowX, reset, lower, wait), Pen(false, RowX, reset, lower, wait),
        Pen(true, lower, wait, lower, wait), Pen(false, lower, wait, lower, wait)}},
      {"Up wraps from the first row to Quit; Z lifts; Escape takes the stylus off first",
       InputViewMenu, true, false,
       Tap("Down") + PumpStep + Tap("Up") + PumpStep + Tap("Z") + PumpStep + Tap("Up") + PumpStep + Tap("Escape") +
           PumpStep + PumpStep + PumpStep,
       {Pen(true, RowX, reset, RowX, reset), Pen(true, RowX, reset, RowX, quit), Pen(false, RowX, reset, RowX, quit),
        Pen(true, lower, wait, lower, wait), Pen(false, lower, wait, 0, wait), Pen(true, IconX, IconY, IconX, IconY),
        Pen(false, IconX, IconY, IconX, IconY)}},
      {"outside the menu the arrows are the game's",
       InputViewRun, true, false,
       {Key("Down"), PumpStep, KeyUp("Down"), PumpStep},
       {Free + " 28 4B", Free}},
  });
}

// P and M work by pen alone, and their own codes still show as short presses. M during a run is a
// chain: hold the icon, slide to the sound row, lift, tap the icon again, lift. Each link takes a
// drain of its own, as the game has to see each state.
TEST_F(InputHostsTest, PPausesMSwitchesTheSoundThroughTheMenuAndTheVolumeKeysStepByTen) {
  const int32_t sound = RowY(MenuSoundRow);
  PlayEverywhere({
      {"P opens the menu by its icon",
       InputViewRun, true, false,
       Tap("P") + PumpStep + PumpStep,
       {Pen(true, IconX, IconY, IconX, IconY, "50*"), Pen(false, IconX, IconY, IconX, IconY)}},
      {"M outside the menu: open it, slide onto the switch and lift, close it; one step a drain",
       InputViewRun, true, false,
       Tap("M") + PumpStep + PumpStep + PumpStep + PumpStep + PumpStep + PumpStep,
       {Pen(true, IconX, IconY, IconX, IconY, "4D*"), Pen(true, IconX, IconY, RowX, sound),
        Pen(false, IconX, IconY, RowX, sound), Pen(true, IconX, IconY, IconX, IconY),
        Pen(false, IconX, IconY, IconX, IconY), Pen(false, IconX, IconY, IconX, IconY)}},
      {"M in the menu taps the switch",
       InputViewMenu, true, false,
       Tap("M") + PumpStep + PumpStep,
       {Pen(true, RowX, sound, RowX, sound, "4D*"), Pen(false, RowX, sound, RowX, sound)}},
      {"- and = step the volume by ten, within 0 to 100",
       InputViewRun, true, false,
       Tap("Minus") + PumpStep + Tap("NumpadMinus") + PumpStep + Tap("Equals") + Tap("Equals") + Tap("Equals") +
           PumpStep,
       {Free + " BD* volume 90", Free + " 6D* volume 80", Free + " BB* volume 100"}},
  });
}

// The press that puts the card away is swallowed whole: A first shows nothing, and only a second
// press after its release gives 51. A touch loses its lift in the same way. Since F1 brought the
// card back, the A key that follows leaves no 41*.
TEST_F(InputHostsTest, TheCardGoesWithAnyKeyButtonOrTouchAndThatPressDoesNothingElse) {
  PlayEverywhere({
      {"a pad's button puts the card away and presses nothing",
       InputViewTitle, false, true,
       {PumpStep, Pad(InputPadA), PumpStep, PadUp(InputPadA), Pad(InputPadA), PumpStep},
       {Free + " card", Free, Free + " 51"}},
      {"a touch puts the card away and touches nothing",
       InputViewTitle, false, true,
       {Down(120, 160), PumpStep, Up(120, 160), PumpStep, Down(120, 160), PumpStep},
       {Free, Free, Pen(true, 120, 160, 120, 160)}},
      {"a key puts it away; F1 on the title brings it back",
       InputViewTitle, true, true,
       {Key("Z"), PumpStep, KeyUp("Z"), Key("F1"), KeyUp("F1"), PumpStep, Key("A"), KeyUp("A"), PumpStep},
       {Free, Free + " 70* card", Free}},
      {"F1 shows no card during a run", InputViewRun, true, false, Tap("F1") + PumpStep, {Free + " 70*"}},
  });
}

// The false at the end of each script makes the input not live. P then opens nothing, F1 shows no
// card, and the pad in the menu goes back to giving the record's code, 4B, instead of moving a
// stylus.
TEST_F(InputHostsTest, WhileAReplayPlaysTheHostsOwnKeysTouchNothing) {
  PlayEverywhere({
      {"P, M and F1 are keys like any other", InputViewRun, true, false,
       Tap("P") + Tap("M") + Tap("F1") + PumpStep + PumpStep, {Free + " 4D* 50* 70*", Free}, false},
      {"in the menu the arrows and the pad hold no stylus", InputViewMenu, false, false,
       TapPad(InputPadDown) + PumpStep, {Free + " 4B*"}, false},
  });
}

// The window pauses a run when it loses the focus, as a tap on the menu
// icon would: during a run only, never in a replay, and not when the
// configuration says no.
TEST_F(InputHostsTest, LosingTheFocusDuringARunOpensTheMenuAndLetsGoOfEverything) {
  // The first row is the only one that pauses; the others differ from it in the view, in being a
  // replay, or in the rule being off.
  const struct {
    InputView view;
    bool live;
    bool pauseOnFocusLoss;
    bool pauses;
  } cases[] = {
      {InputViewRun, true, true, true},       {InputViewTitle, true, true, false},
      {InputViewGameOver, true, true, false}, {InputViewMenu, true, true, false},
      {InputViewRun, false, true, false},     {InputViewRun, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << static_cast<int>(c.view) << " live " << c.live << " rule "
                                    << c.pauseOnFocusLoss);
    StartFreshDevice();
    ShownView = c.view;
    // No functions are given for the card and the volume, which is all right here because none of
    // the keys that ask for them is pressed.
    StartInput(InputSetup{TheView, c.live, c.pauseOnFocusLoss, false}, InputRequests{nullptr, nullptr}, RecordCode);
    SdlStart();
    // Keys the menu leaves to the game.
    SdlKey("A", true);
    SdlStick(-20000, 0);
    SdlPump();
    // Asserted, as the check below means something only if a key and a stick direction were held
    // before the focus went.
    ASSERT_EQ(Observe(), Free + " 41 4A");
    InputFocusLost();
    SdlPump();
    // In every case the held codes are gone, though no release event was sent; only the pausing
    // case also holds the pen on the icon.
    EXPECT_EQ(Observe(), c.pauses ? Pen(true, IconX, IconY, IconX, IconY) : Free);
  }
}

#ifdef TAVONI_TEST_LIBRETRO
// A save state replaces the key state and the pen under the input: the
// core's pad and pointer are what count afterwards.
TEST_F(InputHostsTest, AStateLoadedUnderTheCoresInputIsBroughtBackToWhatThePadAndPointerHold) {
  StartInput(InputSetup{TheView, true, true, false}, InputRequests{nullptr, nullptr}, RecordCode);
  ShownView = InputViewRun;
  LibretroStart();
  LibretroPad(InputPadRight, true);
  WebPump();
  ASSERT_EQ(Observe(), Free + " 4C");
  // The state had Left down, Right up and the pen held where no pointer is.
  KeyDownStates()['J'] = 1;
  // Written straight into the key table, as loading a state would do, so that the table disagrees
  // with the pad, which still holds Right.
  KeyDownStates()['L'] = 0;
  PlatformState.pen = PenState{30, 40, 50, 60, 1};
  // Has to be called after the state has been replaced and before the next pump, so that the input
  // compares the new state with what is really held.
  InputStateReplaced();
  WebPump();
  // The pen is lifted where the loaded state had it, so its positions stay at 30,40 and 50,60 and
  // do not go back to zero.
  EXPECT_EQ(Observe(), Pen(false, 30, 40, 50, 60, "4C")) << "Left let go, Right held again, the pen lifted";
  // A pointer held across a load that put the pen up touches anew where it
  // is; one held across a load that kept the pen down goes on holding it.
  LibretroPad(InputPadRight, false);
  LibretroPointer(Act::Down, 100, 200);
  WebPump();
  ASSERT_EQ(Observe(), Pen(true, 100, 200, 100, 200));
  // Stands for a loaded state with the pen up while the frontend's pointer is still pressed.
  PlatformState.pen.isDown = 0;
  InputStateReplaced();
  LibretroPointer(Act::Move, 110, 210);
  WebPump();
  // Both positions are the new ones, which marks a fresh touch and not a continued drag.
  EXPECT_EQ(Observe(), Pen(true, 110, 210, 110, 210));
  InputStateReplaced();
  LibretroPointer(Act::Move, 120, 220);
  WebPump();
  // Here the pen stayed down, so the touch position remains 110,210 and only the move position
  // follows the pointer.
  EXPECT_EQ(Observe(), Pen(true, 110, 210, 120, 220));
}
#endif
