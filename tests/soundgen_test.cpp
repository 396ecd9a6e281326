// The sound generator's tools on small descriptions whose sound is known:
// stepped notes, trills, filter sweeps, the mix's high-pass, waveforms that
// do not fold back, and descriptions it refuses with the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "description.h"
#include "sound_measure.h"
#include "synth.h"
#include "test_support.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

class SoundgenTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = MakeTempFolder(); }

  // Reads the text as a description file; gives "" or why it was refused.
  std::string Read(const std::string& text, SoundDescription& sound) {
    const std::string path = folder_ + "/sound.txt";
    std::ofstream(path) << text;
    std::string error;
    return ReadDescription(path, sound, error) ? "" : error;
  }

  std::vector<uint8_t> Render(const std::string& text) {
    SoundDescription sound;
    const std::string error = Read(text, sound);
    EXPECT_EQ(error, "");
    return error.empty() ? RenderSound(sound) : std::vector<uint8_t>{};
  }

  std::string folder_;
};

// The strongest frequency of samples [from, to).
double StrongestHz(const std::vector<uint8_t>& s, size_t from, size_t to) {
  return MeasureSound(s.data() + from, static_cast<int32_t>(to - from)).dominantHz;
}

// The power at one frequency (Goertzel), over all the samples.
double PowerAt(const std::vector<uint8_t>& s, double hz) {
  const double c = 2 * std::cos(2 * Pi * hz / SampleRate);
  double s1 = 0, s2 = 0;
  for (uint8_t b : s) {
    const double s0 = (b - 128) + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

}  // namespace

TEST_F(SoundgenTest, StepsJumpBetweenNotesWhereTheVoiceIsSilent) {
  const std::vector<uint8_t> s = Render(
      "sound 0\nsamples 2205\npeak 0.9\n"
      "voice\n  wave square\n  steps 0ms 1000Hz  100ms 1500Hz\n  note 1ms 0ms 5ms\n");
  ASSERT_EQ(s.size(), 2205u);
  EXPECT_NEAR(StrongestHz(s, 0, 1100), 1000, 20);
  EXPECT_NEAR(StrongestHz(s, 1103, 2205), 1500, 30);
  // The note has fallen silent by the step and rises again after it.
  EXPECT_LE(std::abs(s[1102] - 128), 2);
  int32_t loudest = 0;
  for (size_t i = 1000; i < 1050; ++i) loudest = std::max(loudest, std::abs(s[i] - 128));
  EXPECT_GT(loudest, 90) << "held at full level between the steps";
}

TEST_F(SoundgenTest, ATrillAlternatesItsNotes) {
  // Ten notes a second, every other one an octave up.
  const std::vector<uint8_t> s = Render(
      "sound 0\nsamples 3308\npeak 0.9\n"
      "voice\n  wave sine\n  pitch 0ms 1000Hz\n  trill 10Hz 1200cents\n  note 2ms 0ms 5ms\n");
  EXPECT_NEAR(StrongestHz(s, 0, 1102), 1000, 20);
  EXPECT_NEAR(StrongestHz(s, 1103, 2205), 2000, 40);
  EXPECT_NEAR(StrongestHz(s, 2206, 3308), 1000, 20);
}

TEST_F(SoundgenTest, ASweepMovesTheFiltersCorner) {
  const std::vector<uint8_t> s = Render(
      "sound 0\nsamples 4410\npeak 0.9\n"
      "voice\n  wave noise\n  bandpass 500Hz 6\n  sweep 0ms 500Hz  end 3000Hz\n");
  const double early = MeasureSound(s.data(), 1000).centroidHz;
  const double late = MeasureSound(s.data() + 3410, 1000).centroidHz;
  EXPECT_LT(early, 1100);
  EXPECT_GT(late, 2000);
}

TEST_F(SoundgenTest, TheMixsHighPassTakesAwayAnOffset) {
  // A narrow pulse spends three quarters of each cycle low: on its own it
  // sits below silence.
  const std::string pulse = "voice\n  wave pulse\n  pitch 0ms 500Hz\n  attack 10ms\n  release 10ms\n";
  const std::string head = "sound 0\nsamples 2205\npeak 0.9\n";
  const std::vector<uint8_t> raw = Render(head + "dcblock 0\n" + pulse);
  const std::vector<uint8_t> blocked = Render(head + pulse);
  EXPECT_LT(MeasureSound(raw.data(), 2205).dcOffset, -10);
  EXPECT_LE(std::fabs(MeasureSound(blocked.data(), 2205).dcOffset), 1);
}

// A slow fade leaves a long tail of one-step rounding noise; with
// "silence below" the tail ends in true silence within 5 ms of the moment
// the mix last reaches the level, and the sound before it is untouched.
TEST_F(SoundgenTest, SilenceBelowEndsALongTailInTrueSilence) {
  const std::string head = "sound 0\nsamples 11025\npeak 0.9\n";
  const std::string fading = "voice\n  wave sine\n  pitch 0ms 1000Hz\n  attack 1ms\n  decay 150ms\n  release 20ms\n";
  const std::vector<uint8_t> plain = Render(head + fading);
  const std::vector<uint8_t> gated = Render(head + "silence below -30dB\n" + fading);
  auto lastOff = [](const std::vector<uint8_t>& s, int steps) {
    size_t last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      if (std::abs(s[i] - 128) >= steps) last = i;
    }
    return last;
  };
  // -30 dB of full scale is 4 of the 127 steps; 5 ms are 55 samples.
  const size_t level = lastOff(gated, 4);
  EXPECT_GT(lastOff(plain, 1), level + 2000) << "without it the tail goes on";
  EXPECT_LE(lastOff(gated, 1), level + 55);
  for (size_t i = 0, loud = lastOff(gated, 5); i < loud; ++i) ASSERT_EQ(gated[i], plain[i]) << "sample " << i;
}

TEST_F(SoundgenTest, SharpWavesDoNotFoldBackBelowTheLimit) {
  // A square's 5th and 9th partials (7.8 and 14.1 kHz) lie beyond what 11025
  // samples a second hold; folded back they would sound at 3185 and 3087 Hz.
  const std::vector<uint8_t> s = Render("sound 0\nsamples 2205\npeak 0.9\nvoice\n  wave square\n  pitch 0ms 1568Hz\n");
  const double fundamental = PowerAt(s, 1568);
  EXPECT_GT(PowerAt(s, 4704), fundamental / 30) << "the 3rd partial is there";
  for (double folded : {3185.0, 3087.0}) {
    EXPECT_LT(PowerAt(s, folded), fundamental * 1e-4) << folded << " Hz, 40 dB down";
  }
}

TEST_F(SoundgenTest, RefusesWhatItCannotRenderAndSaysWhy) {
  struct Case {
    const char* text;
    const char* says;
  } const cases[] = {
      {"voice\n  wave noise\n  sweep 0ms 500Hz end 900Hz\n", "sweep moves the filter above it"},
      {"voice\n  wave sine\n  steps 50ms 500Hz  10ms 900Hz\n", "times run forwards"},
      {"voice\n  wave sine\n  pitch end 500Hz  10ms 900Hz\n", "'end' is the last point"},
      {"voice\n  wave noise\n  bandpass 500Hz\n  sweep 0ms 500Hz end 6000Hz\n", "below 5512 Hz"},
      {"voice\n  wave sine\n  pitch 0ms 500Hz\n  note 0ms 10ms 2ms\n", "note takes"},
      {"voice\n  wave sine\n  pitch 0ms 500Hz\n  trill 10Hz\n", "trill takes"},
      {"dcblock 2kHz\nvoice\n  wave sine\n  pitch 0ms 500Hz\n", "dcblock takes"},
      {"mixdrive -1\nvoice\n  wave sine\n  pitch 0ms 500Hz\n", "mixdrive takes"},
      {"silence below 10dB\nvoice\n  wave sine\n  pitch 0ms 500Hz\n", "silence takes"},
      {"silence -40dB\nvoice\n  wave sine\n  pitch 0ms 500Hz\n", "silence takes"},
  };
  for (const Case& c : cases) {
    SoundDescription sound;
    const std::string error = Read(std::string("sound 0\nsamples 100\n") + c.text, sound);
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << "gave: " << error;
  }
}
