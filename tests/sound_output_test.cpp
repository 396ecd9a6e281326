// What is heard: the driver's mixed output as the virtual host captures it.
#include "settings/settings.h"
#include "sound_test_helpers.h"

namespace {
using SoundOutputTest = SoundTest;
}

TEST_F(SoundOutputTest, ARequestedEffectIsInTheMixOfTheNextUpdate) {
  SoundAllowance = 4;
  WaitAndMix(38);
  const uint32_t before = VirtualAudioLength();
  ASSERT_TRUE(SilentFrom(0));
  PlayEffect(SoundPointsDing);
  WaitAndMix(38);
  const uint32_t mixed = VirtualAudioLength() - before;
  EXPECT_GE(mixed, 38u * 11);  // the wait's worth of output
  EXPECT_FALSE(SilentFrom(before));
  EXPECT_LE(LargestDifference(before, ExpectedMix({SoundPointsDing}, mixed)), 1);
}

TEST_F(SoundOutputTest, SwitchingSoundOffLetsTheSoundingEffectEndAndStartsNoMore) {
  SoundAllowance = 4;
  PlayEffect(SoundSpeedZip);
  WaitAndMix(38);
  SaveRecord.soundOn = 0;
  for (int frame = 0; frame < 12; ++frame) {
    SoundAllowance = 4;
    PlayEffect(SoundPointsDing);
    PlayEffect(SoundWarpRing);
    WaitAndMix(38);
  }
  // The tone plays to its end, then there is only silence.
  ASSERT_GT(VirtualAudioLength(), static_cast<uint32_t>(EffectLength[SoundSpeedZip]) + 1000);
  EXPECT_LE(LargestDifference(0, ExpectedMix({SoundSpeedZip}, VirtualAudioLength())), 1);
  EXPECT_TRUE(SilentFrom(EffectLength[SoundSpeedZip]));
}
