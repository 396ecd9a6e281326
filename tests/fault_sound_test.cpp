// A machine without a sound device: the whole game starts, plays a run and
// ends normally, silently.
#include <gtest/gtest.h>

#include <vector>

#include "game/creatures.h"
#include "hosts/virtual/virtual_audio.h"
#include "hosts/virtual/virtual_host.h"
#include "settings/settings.h"
#include "system/system.h"
#include "test_support.h"

namespace {

void NoSoundDevice() { SetVirtualAudioPresent(false); }

using FaultSoundTest = DeviceTest;

}  // namespace

TEST_F(FaultSoundTest, WithoutASoundDeviceAWholeSessionPlaysSilently) {
  // Start-up looks for a device for a second of the clock, presenting the
  // screen meanwhile, so the input comes well after that.
  constexpr uint32_t At = 1500;
  std::vector<ScriptStep> steps = {{At, ScriptStep::KeyDown, VK_APP1, 0}, {At + 1, ScriptStep::KeyUp, VK_APP1, 0}};
  // Half a minute of play with a turn every so often, then "Quit".
  for (uint32_t frame = At + 10; frame < At + 800; frame += 25) {
    const int32_t key = frame % 50 ? VK_RIGHT : VK_LEFT;
    steps.push_back({frame, ScriptStep::KeyDown, key, 0});
    steps.push_back({frame + 2, ScriptStep::KeyUp, key, 0});
  }
  const uint32_t quit = At + 820;
  steps.push_back({quit, ScriptStep::PenDown, 230, 310});
  steps.push_back({quit + 1, ScriptStep::PenUp, 0, 0});
  steps.push_back({quit + 2, ScriptStep::PenMove, MenuStylusX, MenuStylusY(MenuQuitRow)});
  steps.push_back({quit + 2, ScriptStep::PenDown, MenuStylusX, MenuStylusY(MenuQuitRow)});
  steps.push_back({quit + 3, ScriptStep::PenUp, 0, 0});

  uint32_t presents = 0;
  EXPECT_EQ(RunSession(folder_, steps, quit + 200, &presents, SessionHooks{NoSoundDevice}), 0);
  EXPECT_EQ(presents, quit + 4);  // ended by "Quit", not by the cut-off
  // A run was played (the schedule starts at level 6 and rises every 170
  // frames)...
  EXPECT_GE(Level, 7);
  // ...and nothing ever reached an output.
  EXPECT_EQ(VirtualAudioOpenings(), 0u);
  EXPECT_EQ(VirtualAudioLength(), 0u);
  // The settings were saved as after any session.
  EXPECT_EQ(ReadBytes(folder_ + "/tavoni/tavoni.sav").size(), SaveRecordBytes);
}

namespace {

struct FirstPicture {
  uint32_t lit = 0;
  bool seen = false;
};

void CountLitPixelsOfTheFirstPresent(uint32_t presents, void* context) {
  FirstPicture& first = *static_cast<FirstPicture*>(context);
  if (presents != 1 || first.seen) return;
  std::vector<uint32_t> picture(240 * 320);
  VirtualPicture(picture.data());
  for (uint32_t pixel : picture) first.lit += pixel != 0;
  first.seen = true;
}

}  // namespace

TEST_F(FaultSoundTest, TheSearchForADeviceShowsABlackScreen) {
  // The screen is presented while start-up looks for a sound device, before
  // anything has been drawn: it shows black, not whatever the memory held.
  FirstPicture first;
  SessionHooks hooks;
  hooks.prepare = NoSoundDevice;
  hooks.observe = CountLitPixelsOfTheFirstPresent;
  hooks.context = &first;
  RunSession(folder_, {}, 2, nullptr, hooks);
  ASSERT_TRUE(first.seen);
  EXPECT_EQ(first.lit, 0u);
}
