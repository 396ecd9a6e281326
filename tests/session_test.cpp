// Whole sessions from process entry to exit over the virtual host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/main_loop.h"
#include "hosts/virtual/virtual_host.h"
#include "settings/settings.h"
#include "system/system.h"
#include "test_support.h"

namespace {

// Opens the menu with a corner touch at frame `at`, then taps "Quit".
std::vector<ScriptStep> QuitThroughTheMenu(uint32_t at) {
  return {
      {at, ScriptStep::PenDown, 230, 310},
      {at + 1, ScriptStep::PenUp, 0, 0},
      {at + 2, ScriptStep::PenMove, MenuStylusX, MenuStylusY(MenuQuitRow)},
      {at + 2, ScriptStep::PenDown, MenuStylusX, MenuStylusY(MenuQuitRow)},
      {at + 3, ScriptStep::PenUp, 0, 0},
  };
}

using SessionTest = DeviceTest;

}  // namespace

TEST_F(SessionTest, FirstStartThenQuitWritesExactlyTheDefaultRecord) {
  uint32_t presents = 0;
  EXPECT_EQ(RunSession(folder_, QuitThroughTheMenu(3), 100, &presents), 0);
  EXPECT_EQ(presents, 7u);  // the frame that chose "Quit" is still shown

  std::vector<uint8_t> expected(44, 0);
  expected[0] = 19;
  expected[4] = 0x13;
  const uint8_t keys[] = {0x26, 0x27, 0x28, 0x25, 0xC1, 0xC2, 0xC3, 0xC4};
  for (int i = 0; i < 8; ++i) expected[8 + 4 * i] = keys[i];
  expected[40] = 1;
  EXPECT_EQ(ReadBytes(folder_ + "/tavoni/tavoni.sav"), expected);
}

TEST_F(SessionTest, ClosingTheWindowEndsTheGameAsQuitDoes) {
  // A run is under way when the window is closed: the frame finishes, the
  // settings are written and the process ends normally.
  const std::vector<ScriptStep> steps = {
      {2, ScriptStep::KeyDown, 0xC1, 0},
      {3, ScriptStep::KeyUp, 0xC1, 0},
      {10, ScriptStep::CloseWindow, 0, 0},
  };
  uint32_t presents = 0;
  EXPECT_EQ(RunSession(folder_, steps, 1000, &presents), 0);
  EXPECT_EQ(presents, 10u);  // the frame under way when the close arrived
  EXPECT_EQ(ReadBytes(folder_ + "/tavoni/tavoni.sav").size(), 44u);
}

TEST_F(SessionTest, FramesWaitTwiceTheDelayAfterEachPresent) {
  for (const uint8_t wait : {1, 19, 30}) {
    CreateDirectory((folder_ + "/tavoni").c_str());
    WriteBytes(folder_ + "/tavoni/tavoni.sav", SettingsFileBytes(wait, 0));
    RunSession(folder_, {}, 5);
    // The virtual clock moves only when read: from the present to the next
    // one lies the wait and the one read that ended it.
    const uint32_t frame = VirtualLastPresentTick() - VirtualPreviousPresentTick();
    EXPECT_GE(frame, 2u * wait) << int(wait);
    EXPECT_LE(frame, 2u * wait + 2) << int(wait);
  }
}

TEST_F(SessionTest, QuitKeepsTheChangedDelayAndHighScore) {
  CreateDirectory((folder_ + "/tavoni").c_str());
  WriteBytes(folder_ + "/tavoni/tavoni.sav", SettingsFileBytes(20, -5));
  std::vector<ScriptStep> steps = {
      {1, ScriptStep::PenDown, 230, 310},
      {2, ScriptStep::PenUp, 0, 0},
      // "++" half of the Wait row: 20 -> 21.
      {3, ScriptStep::PenMove, MenuWaitRaiseStylusX, MenuStylusY(MenuWaitRow)},
      {3, ScriptStep::PenDown, MenuWaitRaiseStylusX, MenuStylusY(MenuWaitRow)},
      {4, ScriptStep::PenUp, 0, 0},
      {5, ScriptStep::PenMove, MenuStylusX, MenuStylusY(MenuQuitRow)},
      {5, ScriptStep::PenDown, MenuStylusX, MenuStylusY(MenuQuitRow)},
      {6, ScriptStep::PenUp, 0, 0},
  };
  EXPECT_EQ(RunSession(folder_, steps, 100), 0);
  const std::vector<uint8_t> bytes = ReadBytes(folder_ + "/tavoni/tavoni.sav");
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(bytes[0], 21);
  EXPECT_EQ(static_cast<int16_t>(bytes[2] | bytes[3] << 8), -5);
  EXPECT_EQ(static_cast<int16_t>(bytes[4] | bytes[5] << 8), 16);
}
