// The SDL host's sound output, played through SDL's disk driver (no sound
// device and no display needed): what reaches the device is exactly what the
// driver mixed, without a gap, at every frame delay the menu offers.
#include <mikmod.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "hosts/sdl/sdl_audio.h"
#include "sound_test_helpers.h"
#include "system/audio_driver.h"

namespace {

// Passes the mixed bytes on to the SDL queue and keeps a copy of them.
struct AudioTap {
  const AudioSinkInterface* inner;
  std::vector<uint8_t> mixed;
};

AudioTap Tap = {};

bool TapOpen(uint32_t rate) { return Tap.inner->open(rate); }
void TapClose() { Tap.inner->close(); }
uint32_t TapWanted() { return Tap.inner->wanted(); }
void TapWrite(const uint8_t* bytes, uint32_t count) {
  Tap.mixed.insert(Tap.mixed.end(), bytes, bytes + count);
  Tap.inner->write(bytes, count);
}

const AudioSinkInterface TapSink = {"tap", TapOpen, TapClose, TapWanted, TapWrite};

size_t FirstSound(const std::vector<uint8_t>& bytes) {
  size_t i = 0;
  while (i < bytes.size() && bytes[i] == 128) ++i;
  return i;
}

class SoundSdlDiskTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    path_ = folder_ + "/output.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    StartSdlAudio();
    Tap = AudioTap{CurrentAudioSink(), {}};
    Tap.mixed.reserve(1 << 20);
    UseAudioSink(&TapSink);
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

TEST_F(SoundSdlDiskTest, OutputNeverRunsDryAtAnyFrameDelay) {
  StartSound();
  ASSERT_STREQ(md_driver->Alias, "tavoni");
  LoadSoundBank();
  ASSERT_EQ(SoundUnavailable, 0);

  // The main loop's pacing, with the frame delay stepped up one at a time as
  // the menu does: the frame's effects, the wait of 2 x wait ms from the end
  // of the frame, then the mixing. The death's crunch, started again before
  // it has faded, and the rush's trill keep sounding throughout, so a gap
  // anywhere would show.
  using Clock = std::chrono::steady_clock;
  struct Stretch {
    int wait;
    size_t end;  // mixed bytes when the stretch ended
  };
  std::vector<Stretch> stretches;
  Clock::time_point lastCrunch = Clock::now() - std::chrono::seconds(10);
  Clock::time_point lastTrill = lastCrunch;
  for (int wait = 1; wait <= 30; ++wait) {
    const int frames = std::max(3, 100 / (2 * wait));
    for (int frame = 0; frame < frames; ++frame) {
      SoundAllowance = 4;
      const Clock::time_point now = Clock::now();
      if (now - lastCrunch >= std::chrono::milliseconds(500)) {
        PlayEffect(SoundDeathCrunch);
        lastCrunch = now;
      }
      if (now - lastTrill >= std::chrono::milliseconds(2000)) {
        PlayEffect(SoundRushTrill);
        lastTrill = now;
      }
      std::this_thread::sleep_until(Clock::now() + std::chrono::milliseconds(2 * wait));
      UpdateSound();
    }
    stretches.push_back({wait, Tap.mixed.size()});
  }
  StopSound();
  StopSdlAudio();

  const std::vector<uint8_t> played = ReadBytes(path_);
  const size_t mixedStart = FirstSound(Tap.mixed);
  const size_t playedStart = FirstSound(played);
  ASSERT_LT(mixedStart, Tap.mixed.size());
  ASSERT_LT(playedStart, played.size());
  ASSERT_GE(playedStart, mixedStart);
  const size_t shift = playedStart - mixedStart;

  // Everything the device played lines up with what was mixed; a gap would
  // have put silence in between and moved the rest.
  size_t compared = mixedStart;
  while (compared < Tap.mixed.size() && shift + compared < played.size() &&
         played[shift + compared] == Tap.mixed[compared])
    ++compared;
  int failedWait = 0;
  for (const Stretch& s : stretches) {
    if (compared < s.end) {
      failedWait = s.wait;
      break;
    }
  }
  const bool reachedTheEnd = compared == Tap.mixed.size() || shift + compared == played.size();
  EXPECT_TRUE(reachedTheEnd) << "the output ran dry at wait " << failedWait << ", " << compared << " of "
                             << Tap.mixed.size() << " bytes in";
  // Closing the device drops what was still queued: at most the queue's lead.
  EXPECT_GE(compared + 11025 * 250 / 1000, Tap.mixed.size());
}
