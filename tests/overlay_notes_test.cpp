// The window's notes over the picture: the texts the volume keys, the
// sound switch and the pause put there, wrapped on the 18 columns, and
// when the pause line is on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/sdl/controls_card.h"
#include "hosts/sdl/sdl_key_bindings.h"
#include "input/host_input.h"
#include "system/system.h"
#include "test_support.h"

namespace {

// Every text the overlay paints, as it paints it.
std::vector<std::string> Painted;
void RecordText(uint16_t*, int32_t, int32_t, const char* text) { Painted.push_back(text); }

InputView ShownView = InputViewTitle;
InputView TheView() { return ShownView; }

class OverlayNotesTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    SetControlsCardShown(false);
    SetOverlayLine("");
    // A long time on, so that a note of an earlier test has ended.
    UpdateOverlay(now_ += 100000);
    SetSdlTextPainter(RecordText);
  }
  void TearDown() override {
    SetOverlayLine("");
    UpdateOverlay(now_ += 100000);
    SetSdlTextPainter(nullptr);
    DeviceTest::TearDown();
  }
  // What the overlay shows after the action: the texts of its last drawing.
  template <typename Action>
  std::vector<std::string> After(Action action) {
    Painted.clear();
    action();
    return Painted;
  }
  static uint32_t now_;
};
uint32_t OverlayNotesTest::now_ = 0;

}  // namespace

TEST_F(OverlayNotesTest, EachNoteSaysWhatWasDoneOnRowsThatFit) {
  struct Case {
    const char* what;
    void (*show)(uint32_t now);
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"volume with the sound on", [](uint32_t now) { ShowVolumeNote(70, true, now); }, {"Volume 70"}},
      {"volume with the sound off", [](uint32_t now) { ShowVolumeNote(100, false, now); }, {"Volume 100", "(sound off)"}},
      {"sound switched off", [](uint32_t now) { ShowSoundNote(false, now); }, {"Sound off"}},
      {"sound switched on", [](uint32_t now) { ShowSoundNote(true, now); }, {"Sound on"}},
      {"a long word is cut at a row", [](uint32_t now) { ShowOverlayNote("abcdefghijklmnopqrstu v", now); },
       {"abcdefghijklmnopqr", "stu v"}},
  };
  for (const Case& c : cases) {
    UpdateOverlay(now_ += 100000);
    EXPECT_EQ(After([&] { c.show(now_); }), c.rows) << c.what;
  }
}

TEST_F(OverlayNotesTest, ANoteEndsAfterASecondAndTheLastingLineStays) {
  EXPECT_EQ(After([] { SetOverlayLine("Paused - P or Escape to go on"); }),
            (std::vector<std::string>{"Paused - P or", "Escape to go on"}));
  EXPECT_EQ(After([] { ShowSoundNote(false, now_); }),
            (std::vector<std::string>{"Sound off", "Paused - P or", "Escape to go on"}));
  UpdateOverlay(now_);
  Painted.clear();
  EXPECT_FALSE(UpdateOverlay(now_ + 999)) << "ended early";
  EXPECT_TRUE(UpdateOverlay(now_ + 1000));
  EXPECT_EQ(Painted, (std::vector<std::string>{"Paused - P or", "Escape to go on"}));
  EXPECT_EQ(After([] { SetOverlayLine(""); }), std::vector<std::string>{});
}

// The pause line is on while the menu that P or the focus going opened is
// open, and only then.
TEST_F(OverlayNotesTest, ThePauseIsOnWhileItsMenuIsOpen) {
  enum Do { PressP, PressEscape, LoseFocus, MenuOpens, MenuCloses, Look };
  struct Step {
    Do act;
    bool paused;  // what the look after the step says
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"P opens, P closes", {{PressP, false}, {MenuOpens, true}, {Look, true}, {PressP, false}, {MenuCloses, false}}},
      {"P opens, Escape closes", {{PressP, false}, {MenuOpens, true}, {MenuCloses, false}, {MenuOpens, false}}},
      {"the focus goes", {{LoseFocus, false}, {MenuOpens, true}, {MenuCloses, false}}},
      {"Escape's menu is no pause", {{PressEscape, false}, {MenuOpens, false}, {PressP, false}}},
  };
  for (const Case& c : cases) {
    StartFreshDevice();
    ShownView = InputViewRun;
    StartInput(InputSetup{TheView, true, true, false}, InputRequests{nullptr, nullptr}, nullptr);
    int i = 0;
    for (const Step& step : c.steps) {
      BeginInputPump();
      switch (step.act) {
        case PressP: MenuKeysTakeKey('P', 0); break;
        case PressEscape: MenuKeysTakeKey(VK_ESCAPE, 0); break;
        case LoseFocus: InputFocusLost(); break;
        case MenuOpens: ShownView = InputViewMenu; break;
        case MenuCloses: ShownView = InputViewRun; break;
        case Look: break;
      }
      EndInputPump();
      EXPECT_EQ(MenuKeysPaused(), step.paused) << c.what << ", step " << i;
      ++i;
    }
  }
}

TEST_F(OverlayNotesTest, OnlyMsSwitchOfTheSoundIsToldForAWhile) {
  StartFreshDevice();
  ShownView = InputViewTitle;
  StartInput(InputSetup{TheView, true, true, false}, InputRequests{nullptr, nullptr}, nullptr);
  EXPECT_FALSE(MenuKeysSwitchingSound()) << "before any M";
  MenuKeysTakeKey('M', 0);
  int looks = 0;
  while (looks < 100 && MenuKeysSwitchingSound()) ++looks;
  // Long enough for the menu's five touches, one a pump, and then over.
  EXPECT_GE(looks, 10);
  EXPECT_LT(looks, 100);
  EXPECT_FALSE(MenuKeysSwitchingSound());
}

TEST_F(OverlayNotesTest, AnAskedPauseWhoseMenuNeverOpensIsForgotten) {
  StartFreshDevice();
  ShownView = InputViewRun;
  StartInput(InputSetup{TheView, true, true, false}, InputRequests{nullptr, nullptr}, nullptr);
  MenuKeysTakeKey('P', 0);
  for (int look = 0; look < 60; ++look) EXPECT_FALSE(MenuKeysPaused());
  // The menu opened later by its icon is no pause.
  ShownView = InputViewMenu;
  EXPECT_FALSE(MenuKeysPaused());
}

// The card closes on the key that starts a run as it is bound: the first
// key of button A (of B, C or D when A has none), or a click alone.
TEST(ControlsCard, ItsLastLineNamesTheKeyThatStartsARunAsBound) {
  struct Case {
    const char* what;
    void (*bind)(SdlKeyBindings* bindings);
    const char* last;
  };
  const Case cases[] = {
      {"the defaults", [](SdlKeyBindings*) {}, "Z or click: play"},
      {"a = Return", [](SdlKeyBindings* b) { b->keys[InputButtonA][0] = SDLK_RETURN; b->count[InputButtonA] = 1; },
       "Return/click: play"},
      {"a long name", [](SdlKeyBindings* b) { b->keys[InputButtonA][0] = SDLK_RSHIFT; b->count[InputButtonA] = 1; },
       "Right Shift: play"},
      {"A unbound, B on Q", [](SdlKeyBindings* b) {
         b->count[InputButtonA] = 0;
         b->keys[InputButtonB][0] = SDLK_q;
       }, "Q or click: play"},
      {"none of A to D bound", [](SdlKeyBindings* b) {
         for (int button = InputButtonA; button <= InputButtonD; ++button) b->count[button] = 0;
       }, "Click: play"},
  };
  for (const Case& c : cases) {
    SdlKeyBindings bindings = DefaultSdlKeyBindings();
    c.bind(&bindings);
    SetSdlKeyBindings(bindings);
    char lines[12][19];
    const int count = ControlsCardLines(lines, 12);
    ASSERT_GE(count, 3) << c.what;
    EXPECT_STREQ(lines[count - 2], "Any key: close") << c.what;
    EXPECT_STREQ(lines[count - 1], c.last) << c.what;
  }
  SetSdlKeyBindings(DefaultSdlKeyBindings());
}
