// The SDL host's sound output on a machine without a sound device: the
// sound starts at once all the same (no search for a device while the
// screen waits), and a device that appears later is taken at once.
#include <mikmod.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "hosts/sdl/sdl_audio.h"
#include "hosts/virtual/virtual_host.h"
#include "sound_test_helpers.h"
#include "system/audio_driver.h"

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

class SoundSdlNoDeviceTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    path_ = folder_ + "/output.raw";
    // A sound system that is not there: SDL's audio does not even start.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    StartSdlAudio();
  }

  void TearDown() override {
    StopSound();
    StopSdlAudio();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    DeviceTest::TearDown();
  }

  std::string path_;
};

}  // namespace

TEST_F(SoundSdlNoDeviceTest, TheSoundStartsAtOnceAndTakesADeviceThatIsAddedLater) {
  const uint32_t presents = VirtualPresents();
  StartSound();
  // The library started with our driver at the first try: no present of
  // the start-up's retry, no fallback to the library's silent driver.
  EXPECT_EQ(VirtualPresents(), presents);
  ASSERT_EQ(SoundLibraryReady, 1);
  ASSERT_STREQ(md_driver->Alias, "tavoni");
  LoadSoundBank();
  EXPECT_EQ(SoundUnavailable, 0);
  SoundAllowance = 4;
  PlayEffect(15);
  UpdateSound();

  // A device becomes available (SDL's disk driver stands in for it). The
  // next try waits for its second...
  setenv("SDL_AUDIODRIVER", "disk", 1);
  for (int i = 0; i < 3; ++i) UpdateSound();
  EXPECT_FALSE(Exists(path_));
  // ...unless SDL says that a device was added.
  SDL_AudioDeviceEvent added = {};
  added.type = SDL_AUDIODEVICEADDED;
  NoteSdlAudioDeviceEvent(added);
  UpdateSound();
  EXPECT_TRUE(Exists(path_));
}
