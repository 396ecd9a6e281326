// Starting effects: the allowance of four a frame, the sound switch, and
// what a failed load or a missing device leaves of them.
#include <mikmod.h>

#include <cstring>
#include <string>

#include "game/main_loop.h"
#include "game/screens.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "sound_test_helpers.h"
#include "system/audio_driver.h"

namespace {

// A tap on the menu's sound entry, as the stylus tracker hands it over.
void TapSoundEntry() {
  GameState = Menu;
  StylusTap = 1;
  StylusPhase = Released;
  StylusX = 100;
  StylusY = 13 * 3 + 2 + 6;
  MenuStep();
}

using SoundPlayTest = SoundTest;
using SoundStartTest = DeviceTest;

}  // namespace

TEST_F(SoundPlayTest, FiveRequestsInAFrameStartFourAndTheNextFrameFourMore) {
  SoundAllowance = 4;
  for (int8_t id : {SoundPointsDing, SoundQuakeBwop, SoundSpeedZip, SoundBonePluck, SoundWarpRing}) PlayEffect(id);
  EXPECT_EQ(SoundAllowance, 0);
  for (int i = 0; i < 8; ++i) WaitAndMix(38);  // 300 ms: all four have ended
  // The four sound together; the fifth (the 3.2 kHz ring) is not heard at all.
  const std::vector<uint8_t> firstFour =
      ExpectedMix({SoundPointsDing, SoundQuakeBwop, SoundSpeedZip, SoundBonePluck}, VirtualAudioLength());
  EXPECT_LE(LargestDifference(0, firstFour), 3);

  const uint32_t next = VirtualAudioLength();
  SoundAllowance = 4;
  for (int8_t id : {SoundLinkChirp, SoundQuakeBwop, SoundClick, SoundGoodSting}) PlayEffect(id);
  EXPECT_EQ(SoundAllowance, 0);
  for (int i = 0; i < 4; ++i) WaitAndMix(38);
  const std::vector<uint8_t> nextFour =
      ExpectedMix({SoundLinkChirp, SoundQuakeBwop, SoundClick, SoundGoodSting}, VirtualAudioLength() - next);
  EXPECT_LE(LargestDifference(next, nextFour), 3);
  EXPECT_FALSE(SilentFrom(next));
}

TEST_F(SoundPlayTest, ThePlayersVolumeScalesWhatTheDriverHandsOn) {
  for (uint32_t volume : {100u, 50u, 0u}) {
    SetAudioVolume(volume);
    const uint32_t from = VirtualAudioLength();
    SoundAllowance = 4;
    PlayEffect(2);
    for (int i = 0; i < 4; ++i) WaitAndMix(38);
    const std::vector<uint8_t> full = ExpectedMix({2}, VirtualAudioLength() - from);
    std::vector<uint8_t> scaled(full.size());
    for (size_t i = 0; i < full.size(); ++i) {
      scaled[i] = static_cast<uint8_t>(128 + (static_cast<int32_t>(full[i]) - 128) * static_cast<int32_t>(volume) / 100);
    }
    EXPECT_LE(LargestDifference(from, scaled), 3) << "volume " << volume;
    if (volume == 0) {
      EXPECT_TRUE(SilentFrom(from));
    }
  }
  SetAudioVolume(100);
}

TEST_F(SoundPlayTest, WithSoundOffNothingStartsAndTheAllowanceStays) {
  SaveRecord.soundOn = 0;
  SoundAllowance = 4;
  for (int8_t id : {SoundPointsDing, SoundQuakeBwop, SoundSpeedZip, SoundBonePluck, SoundWarpRing}) PlayEffect(id);
  EXPECT_EQ(SoundAllowance, 4);
  WaitAndMix(38);
  EXPECT_GT(VirtualAudioLength(), 0u);
  EXPECT_TRUE(SilentFrom(0));
}

class DamagedBankTest : public SoundTest {
 protected:
  // The bank again, with image 7's format chunk spoiled.
  void SetUp() override {
    DeviceTest::SetUp();
    damaged_.assign(SoundBank, SoundBank + SoundBankOffsets[SoundCount]);
    std::memcpy(&damaged_[SoundBankOffsets[7] + 12], "junk", 4);
    ActiveSoundBank = damaged_.data();
    StartSound();
    LoadSoundBank();
  }
  std::vector<uint8_t> damaged_;
};

TEST_F(DamagedBankTest, AFailedLoadSwitchesSoundOffForGood) {
  for (int id = 0; id < SoundCount; ++id) {
    if (id < 7) EXPECT_NE(SoundSamples[id], nullptr) << "sound " << id;
    else EXPECT_EQ(SoundSamples[id], nullptr) << "sound " << id;
  }
  EXPECT_EQ(SaveRecord.soundOn, 0);
  EXPECT_EQ(SoundUnavailable, 1);
  TapSoundEntry();
  EXPECT_EQ(SaveRecord.soundOn, 0) << "the menu's sound entry does nothing";

  // Even forced on, a request for a missing effect plays nothing.
  SaveRecord.soundOn = 1;
  SoundAllowance = 4;
  ClearVirtualAudio();
  PlayEffect(SoundFlyerCallWhoosh);
  WaitAndMix(38);
  EXPECT_TRUE(SilentFrom(0));
}

TEST_F(SoundPlayTest, WhileEffectsAreAvailableTheMenuSwitchesSound) {
  TapSoundEntry();
  EXPECT_EQ(SaveRecord.soundOn, 0);
  TapSoundEntry();
  EXPECT_EQ(SaveRecord.soundOn, 1);
}

// No sound device: start-up tries for a second, presenting the screen and
// handling messages meanwhile, then plays silently.
TEST_F(SoundStartTest, WithoutADeviceTheGameStartsSilentlyAfterASecond) {
  SetVirtualAudioPresent(false);
  const uint32_t presents = VirtualPresents();
  const uint32_t started = VirtualClock();
  StartSound();
  EXPECT_GE(VirtualClock() - started, 1000u);
  EXPECT_LT(VirtualClock() - started, 1100u);
  EXPECT_GT(VirtualPresents(), presents + 10);
  EXPECT_STREQ(md_driver->Alias, "nosound");

  LoadSoundBank();
  EXPECT_EQ(SoundUnavailable, 0);
  for (int id = 0; id < SoundCount; ++id) EXPECT_NE(SoundSamples[id], nullptr) << "sound " << id;
  SoundAllowance = 4;
  PlayEffect(SoundPointsDing);
  Sleep(38);
  UpdateSound();
  EXPECT_EQ(VirtualAudioLength(), 0u);
  StopSound();

  // The next start looks for a device again.
  SetVirtualAudioPresent(true);
  StartSound();
  EXPECT_TRUE(VirtualAudioOpen());
  StopSound();
  EXPECT_FALSE(VirtualAudioOpen());
}
