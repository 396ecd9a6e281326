// Quick presses through the hosts' input into the real game, on the virtual
// clock: the game's frames run with their wait (a frame every 38 ms or so at
// the default delay), the window's key and pad events and the page's key
// calls come at the milliseconds the table says, and what the game did with them is
// read off its state frame by frame: the bird's turns, the menu opening,
// the rows the menu keys put the stylus on, the title after "Reset".
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_input.h"
#include "game/bird.h"
#include "game/main_loop.h"
#include "game/screens.h"
#include "hosts/sdl/sdl_input.h"
#include "hosts/sdl/sdl_key_bindings.h"
#include "hosts/virtual/virtual_host.h"
#include "hosts/web/web_input.h"
#include "input/host_input.h"
#include "platform/menu_layout.h"
#include "test_support.h"

namespace {

// A key of the table: its SDL scancode and keycode, its DOM code and the
// pad's button that does the same.
struct TimedKey {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  const char* code;
  SDL_GameControllerButton button;
};
constexpr TimedKey TimedKeys[] = {
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, "ArrowRight", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, "ArrowLeft", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"Up", SDL_SCANCODE_UP, SDLK_UP, "ArrowUp", SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, "ArrowDown", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, "Escape", SDL_CONTROLLER_BUTTON_START},
    {"Z", SDL_SCANCODE_Z, SDLK_z, "KeyZ", SDL_CONTROLLER_BUTTON_A},
    {"X", SDL_SCANCODE_X, SDLK_x, "KeyX", SDL_CONTROLLER_BUTTON_B},
};

const TimedKey& KeyNamed(const std::string& name) {
  for (const TimedKey& key : TimedKeys) {
    if (name == key.name) return key;
  }
  ADD_FAILURE() << "no key " << name;
  return TimedKeys[0];
}

// A key going down or up at a moment of the virtual clock.
struct KeyEvent {
  uint32_t at;
  const TimedKey* key;
  bool down;
};

// The window's keys, the page's keys, a pad in the window.
enum class Path { Window, Page, Pad };

struct Player {
  Path path;
  std::vector<KeyEvent> events;  // in the order of their moments
  size_t next;
};

Player ThePlayer = {Path::Window, {}, 0};

void Feed(const KeyEvent& event) {
  if (ThePlayer.path == Path::Page) {
    tavoni_key(event.key->code, event.down ? 1 : 0);
    return;
  }
  SDL_Event sdl = {};
  if (ThePlayer.path == Path::Pad) {
    sdl.type = event.down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    sdl.cbutton.which = 3;
    sdl.cbutton.button = static_cast<uint8_t>(event.key->button);
  } else {
    sdl.type = event.down ? SDL_KEYDOWN : SDL_KEYUP;
    sdl.key.keysym.scancode = event.key->scancode;
    sdl.key.keysym.sym = event.key->keycode;
  }
  HandleSdlInputEvent(sdl, SdlInputGeometry{240, 320, PictureRect{0, 0, 240, 320}});
}

// The host's pump at the end of every frame. The window handles what came
// since the last pump inside its pump; the page's script calls in between
// two frames, which here is right after the pump.
void Pump(uint32_t, void*) {
  const uint32_t now = VirtualClock();
  BeginInputPump();
  if (ThePlayer.path != Path::Page) {
    while (ThePlayer.next < ThePlayer.events.size() && ThePlayer.events[ThePlayer.next].at <= now) {
      Feed(ThePlayer.events[ThePlayer.next++]);
    }
  }
  EndInputPump();
  if (ThePlayer.path == Path::Page) {
    while (ThePlayer.next < ThePlayer.events.size() && ThePlayer.events[ThePlayer.next].at <= now) {
      Feed(ThePlayer.events[ThePlayer.next++]);
    }
  }
}

// A press of the key from `at` for `hold` ms after the start of the
// presses.
struct Press {
  const char* key;
  uint32_t at;
  uint32_t hold;
};

void Schedule(const std::vector<Press>& presses, uint32_t start) {
  for (const Press& press : presses) {
    ThePlayer.events.push_back(KeyEvent{start + press.at, &KeyNamed(press.key), true});
    ThePlayer.events.push_back(KeyEvent{start + press.at + press.hold, &KeyNamed(press.key), false});
  }
  std::stable_sort(ThePlayer.events.begin() + static_cast<ptrdiff_t>(ThePlayer.next), ThePlayer.events.end(),
                   [](const KeyEvent& a, const KeyEvent& b) { return a.at < b.at; });
}

// What the game did, frame by frame: R and L a turn of the bird, m the menu
// opening, r s w q the stylus held on "Reset", the sound switch, the delay
// or "Quit", T the title, P a run under way, Q the game ending.
struct Watch {
  int32_t dir;
  uint8_t state;
  char row;
  std::string seen;
};

void Look(Watch* watch) {
  if (GameState != watch->state) {
    if (GameState == Menu) watch->seen += 'm';
    if (GameState == Title) watch->seen += 'T';
    if (GameState == Quit) watch->seen += 'Q';
    if (GameState == Playing) watch->seen += 'P';
    watch->state = GameState;
    watch->row = 0;
  }
  if (GameState == Playing && PlayerDir != watch->dir) {
    watch->seen += PlayerDir == (watch->dir + 1) % 4 ? 'R' : PlayerDir == (watch->dir + 3) % 4 ? 'L' : '?';
  }
  watch->dir = PlayerDir;
  if (GameState == Menu && StylusPhase == Held) {
    const int32_t row = MenuRowOf(StylusY);
    if (row >= MenuFirstRow && row <= MenuLastRow && StylusY == MenuStylusY(row)) {
      const char letter = "rswq"[row - MenuFirstRow];
      if (letter != watch->row) watch->seen += letter;
      watch->row = letter;
    }
  }
}

// One frame with its wait, as the main loop runs it.
bool RunFrameWithWait() {
  return MainLoopFrame(WithFrameWait);
}

// A fresh game in a run (at "Game Over" when the run is to be over), then
// the presses from `phase` ms after a pump: what the game did with them.
std::string Play(Path path, const std::vector<Press>& presses, uint32_t phase, bool over) {
  StartFreshDevice();
  SetSdlKeyBindings(DefaultSdlKeyBindings());
  ShowTitleScreen();
  StartInput(InputSetup{GameInputView, true, true, false}, InputRequests{nullptr, nullptr}, SettingsButtonCode);
  ThePlayer = Player{path, {}, 0};
  SetVirtualScript(Pump, nullptr);
  // Z starts a run; a few frames later the presses begin.
  Schedule({{"Z", 0, 60}}, VirtualClock());
  for (int frame = 0; frame < 8; ++frame) RunFrameWithWait();
  if (GameState != Playing) return "no run";
  if (over) {
    Power = 0;
    for (int frame = 0; frame < 3; ++frame) RunFrameWithWait();
    if (GameState != GameOver) return "no Game Over";
  }
  Watch watch = {PlayerDir, GameState, 0, ""};
  uint32_t end = 0;
  for (const Press& press : presses) end = std::max(end, press.at + press.hold);
  const uint32_t start = VirtualClock() + phase;
  Schedule(presses, start);
  end += start + 500;
  while (VirtualClock() < end) {
    const bool on = RunFrameWithWait();
    Look(&watch);
    if (!on) break;
  }
  SetVirtualScript(nullptr, nullptr);
  ResetInput();
  return watch.seen;
}

// Two presses `gap` ms apart, each held for half the gap (at most 30 ms).
std::vector<Press> Two(const char* first, const char* second, uint32_t gap) {
  const uint32_t hold = std::max<uint32_t>(1, std::min<uint32_t>(gap / 2, 30));
  return {{first, 0, hold}, {second, gap, hold}};
}

// Presses `gap` ms apart, each held for 5 ms.
std::vector<Press> Typed(const std::vector<const char*>& keys, uint32_t gap) {
  std::vector<Press> presses;
  for (size_t i = 0; i < keys.size(); ++i) presses.push_back({keys[i], static_cast<uint32_t>(i) * gap, 5});
  return presses;
}

class PressTimingTest : public DeviceTest {
 protected:
  void TearDown() override {
    SetVirtualScript(nullptr, nullptr);
    ResetInput();
    DeviceTest::TearDown();
  }
};

}  // namespace

TEST_F(PressTimingTest, EveryQuickPressReachesTheGameInTheOrderItCame) {
  struct Case {
    const char* what;
    std::vector<Press> presses;
    const char* seen;
    bool over = false;  // from "Game Over"
  };
  const Case cases[] = {
      {"Right, Right 5 ms apart", Two("Right", "Right", 5), "RR"},
      {"Right, Right 10 ms apart", Two("Right", "Right", 10), "RR"},
      {"Right, Right 20 ms apart", Two("Right", "Right", 20), "RR"},
      {"Right, Right 40 ms apart", Two("Right", "Right", 40), "RR"},
      {"Right, Right 100 ms apart", Two("Right", "Right", 100), "RR"},
      {"Right, then Left 20 ms later", Two("Right", "Left", 20), "RL"},
      {"Left, then Right 5 ms later", Two("Left", "Right", 5), "LR"},
      {"Right held, Left pressed 20 ms into it", {{"Right", 0, 60}, {"Left", 20, 60}}, "RL"},
      {"Right, Right, Left 10 ms apart", Typed({"Right", "Right", "Left"}, 10), "RRL"},
      {"Escape, then Down 5 ms later", Two("Escape", "Down", 5), "mr"},
      {"Escape, then Down 20 ms later", Two("Escape", "Down", 20), "mr"},
      {"Escape, then Down 40 ms later", Two("Escape", "Down", 40), "mr"},
      {"Escape, then Down 60 ms later", Two("Escape", "Down", 60), "mr"},
      {"Escape, Down, Down 15 ms apart", Typed({"Escape", "Down", "Down"}, 15), "mrs"},
      // Without a lost Down, Up goes back to "Reset" and Z acts on it.
      {"Escape, Down, Down, Up, Z 15 ms apart", Typed({"Escape", "Down", "Down", "Up", "Z"}, 15), "mrsrT"},
      // At "Game Over" a button leaves for the title, the next starts a run.
      {"Z, Z 10 ms apart at Game Over", Two("Z", "Z", 10), "TP", true},
      {"Z, X 10 ms apart at Game Over", Two("Z", "X", 10), "TP", true},
  };
  const uint32_t phases[] = {0, 9, 19, 28};
  const char* const pathNames[] = {"window's keys", "page's keys", "window's pad"};
  for (const Path path : {Path::Window, Path::Page, Path::Pad}) {
    for (const Case& c : cases) {
      for (const uint32_t phase : phases) {
        EXPECT_EQ(Play(path, c.presses, phase, c.over), c.seen)
            << c.what << ", " << phase << " ms after a pump, by the " << pathNames[static_cast<int>(path)];
      }
    }
  }
}
