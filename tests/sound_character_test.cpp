// What the effects of the bank sound like to a player, measured: loud
// enough for the mixer's half-level voices, ranked as the loudness plan of
// assets/sounds ranks them, at their pitch, rising for good things and
// falling for harm, and playable on a small speaker. Also the measurements
// themselves, on samples whose answers are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "sound_measure.h"
#include "sound_test_helpers.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// The plan's ranks, loudest first.
enum class Rank { BigMoment, Rare, Patter };
enum class Direction { Rises, Falls, Either };

struct Character {
  int id;
  Rank rank;
  Direction direction;  // of its pitch, from the first half of what is heard to the second
  double lowHz, highHz;  // where its strongest frequency lies; 0, 0: anywhere (noise, sweeps)
};

const Character Characters[SoundCount] = {
    {SoundBonePluck, Rank::Patter, Direction::Rises, 500, 820},          // bone: a pluck up a fifth, C5 to G5
    {SoundLinkChirp, Rank::Patter, Direction::Rises, 900, 1600},         // link: a chirp from 0.9 to 1.6 kHz
    {SoundPointsDing, Rank::Patter, Direction::Either, 1300, 1500},      // points: a bell near 1.4 kHz
    // "Gather": a tone breaking into a rising whoosh
    {SoundGatherWhoosh, Rank::Rare, Direction::Rises, 0, 0},
    {SoundSweeperSwish, Rank::Rare, Direction::Rises, 0, 0},             // sweeper: a swish sweeping up
    {SoundWarpRing, Rank::Rare, Direction::Either, 3000, 3400},          // warp: a ring near 3.2 kHz
    {SoundQuakeBwop, Rank::Rare, Direction::Falls, 250, 500},            // quake: a thud falling from 600 to 220 Hz
    {SoundMutekiSparkle, Rank::Rare, Direction::Rises, 1000, 2200},      // "Muteki": a bell arpeggio C6 to C7
    {SoundSkullCrunch, Rank::Rare, Direction::Rises, 0, 0},              // skull smashed: a rising crunch
    {SoundFlyerCallWhoosh, Rank::Rare, Direction::Either, 0, 0},         // flyer call: a whoosh passing by
    {SoundClick, Rank::Patter, Direction::Either, 0, 0},                 // flyer: a click
    {SoundPowerSwoop, Rank::Rare, Direction::Rises, 1900, 2300},         // "++PW": a swoop up to C7
    {SoundSpeedZip, Rank::Rare, Direction::Either, 1850, 2150},          // "Speed up": a zip to 2 kHz
    {SoundRushTrill, Rank::Rare, Direction::Either, 2000, 2450},         // rush: a trill between C7 and D7
    {SoundHurtZap, Rank::Rare, Direction::Falls, 0, 0},                  // hurt: a falling zap
    {SoundDeathCrunch, Rank::BigMoment, Direction::Falls, 0, 0},         // the death: a crunch over a falling tone
    {SoundRamKnock, Rank::Patter, Direction::Falls, 0, 0},               // ram: a falling knock
    {SoundGreatFanfare, Rank::BigMoment, Direction::Rises, 1450, 1700},  // "Great": an arpeggio up to a held G6
    {SoundGoodSting, Rank::BigMoment, Direction::Rises, 1500, 2200},     // "Good": G6 up to C7
};

SoundMeasure Measure(int id) {
  return MeasureSound(EffectSamples(id), EffectLength[id]);
}

std::vector<SoundMeasure> MeasureAll() {
  std::vector<SoundMeasure> all;
  for (int id = 0; id < SoundCount; ++id) all.push_back(Measure(id));
  return all;
}

std::vector<uint8_t> Tone(double hz, double amplitude, double seconds, int offset = 0) {
  std::vector<uint8_t> samples(static_cast<size_t>(11025 * seconds));
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<uint8_t>(std::lround(128 + offset + amplitude * std::sin(2 * Pi * hz * i / 11025)));
  }
  return samples;
}

}  // namespace

TEST(SoundCharacterTest, EveryEffectUsesTheWholeRangeWithoutOffsetOrRumble) {
  const std::vector<SoundMeasure> all = MeasureAll();
  for (int id = 0; id < SoundCount; ++id) {
    SCOPED_TRACE("sound " + std::to_string(id));
    const SoundMeasure& m = all[id];
    // The bone, which a run plays by the hundred and often several at once,
    // peaks lower so that they add up without clipping (below).
    EXPECT_GE(m.peak, id == SoundBonePluck ? 0.4 : 0.85) << "loud enough through the mixer's half-level voices";
    EXPECT_LE(m.peak, 1.0);
    EXPECT_LE(std::fabs(m.dcOffset), 1.0) << "offset in 8-bit steps";
    EXPECT_LT(m.lowShare, 0.5) << "half its energy below 400 Hz, lost on a small speaker";
    EXPECT_LT(m.bassShare, 0.1) << "carried by what lies below 150 Hz";
  }
}

TEST(SoundCharacterTest, LoudnessFollowsThePlan) {
  const std::vector<SoundMeasure> all = MeasureAll();
  // Each effect of a rank is louder than every effect of the ranks below it:
  // so "Good" and "Great" are louder than everything except the death.
  for (const Character& louder : Characters) {
    for (const Character& quieter : Characters) {
      if (louder.rank >= quieter.rank) continue;
      EXPECT_GT(all[louder.id].loudnessDb, all[quieter.id].loudnessDb)
          << "sound " << louder.id << " above sound " << quieter.id;
    }
  }
}

TEST(SoundCharacterTest, TonalEffectsSoundAtTheirPitch) {
  for (const Character& c : Characters) {
    if (c.highHz == 0) continue;
    const double hz = Measure(c.id).dominantHz;
    EXPECT_GE(hz, c.lowHz) << "sound " << c.id;
    EXPECT_LE(hz, c.highHz) << "sound " << c.id;
  }
}

TEST(SoundCharacterTest, GoodThingsRiseAndHarmFalls) {
  for (const Character& c : Characters) {
    if (c.direction == Direction::Either) continue;
    const SoundMeasure m = Measure(c.id);
    SCOPED_TRACE("sound " + std::to_string(c.id) + ": " + std::to_string(m.earlyHz) + " Hz, then " +
                 std::to_string(m.lateHz) + " Hz");
    // At least a whole tone each way.
    if (c.direction == Direction::Rises) {
      EXPECT_GT(m.lateHz, m.earlyHz * 1.12);
    } else {
      EXPECT_LT(m.lateHz * 1.12, m.earlyHz);
    }
  }
}

// "Good" and "Great" start in the frame of the link or the ram that made
// them: they sound in another register, more than a fourth above.
TEST(SoundCharacterTest, TheChainsStingsStandClearOfTheSoundsTheyStartWith) {
  for (int sting : {SoundGreatFanfare, SoundGoodSting}) {
    for (int with : {SoundLinkChirp, SoundRamKnock}) {
      EXPECT_GT(Measure(sting).dominantHz, 4.0 / 3 * Measure(with).dominantHz) << "sound " << sting << " with " << with;
    }
  }
}

TEST(SoundCharacterTest, TheLongEffectsFadeEarly) {
  struct Fade {
    int id;
    double fadedBy;  // share of its length by which its level has fallen below a tenth
  } const fades[] = {{SoundWarpRing, 0.6}, {SoundRushTrill, 0.5}};
  for (const Fade& f : fades) {
    const SoundMeasure m = Measure(f.id);
    EXPECT_LT(m.lastLoudMs, f.fadedBy * m.ms) << "sound " << f.id;
  }
  // The rush's trill has ended well before the effect does: its last third
  // is silence.
  const uint8_t* rush = EffectSamples(SoundRushTrill);
  const int32_t n = EffectLength[SoundRushTrill];
  int32_t loudest = 0;
  for (int32_t i = n - n / 3; i < n; ++i) loudest = std::max(loudest, std::abs(rush[i] - 128));
  EXPECT_LE(loudest, 1);
}

// Late in a run the field is a carpet of bones and the bird takes two or
// three in one frame; their plucks start on the same output sample and add
// up exactly. Two bones with any two of the frequent effects (more bones, a
// link, points, a flyer, a ram) started together, each at the mixer's half
// level, stay within the 8-bit range.
TEST(SoundCharacterTest, BonesTakenTogetherDoNotClip) {
  const int frequent[] = {SoundBonePluck, SoundLinkChirp, SoundPointsDing, SoundClick, SoundRamKnock};
  for (int c = 0; c < 5; ++c) {
    for (int d = c; d < 5; ++d) {
      const int ids[] = {SoundBonePluck, SoundBonePluck, frequent[c], frequent[d]};
      int32_t loudest = 0;
      for (int32_t i = 0;; ++i) {
        int32_t sum = 0;
        bool sounding = false;
        for (int id : ids) {
          if (i < EffectLength[id]) {
            sum += EffectSamples(id)[i] - 128;
            sounding = true;
          }
        }
        if (!sounding) break;
        loudest = std::max(loudest, std::abs(sum) / 2);
      }
      EXPECT_LE(loudest, 127) << "two bones with sounds " << ids[2] << " and " << ids[3];
    }
  }
}

// The chain's stings ring instead of piercing: at most half of their
// energy lies between 2 and 5 kHz.
TEST(SoundCharacterTest, TheChainsStingsAreBrightButNotShrill) {
  for (int sting : {SoundGreatFanfare, SoundGoodSting}) {
    EXPECT_LE(Measure(sting).presenceShare, 0.5) << "sound " << sting;
  }
}

// Harm is heard the moment it happens: the hurt reaches half of its peak
// within 2 ms and its peak within 10 ms, and it sounds at the top of the
// rare sounds' tier (about -6 dB(A)).
TEST(SoundCharacterTest, TheHurtStrikesAtOnce) {
  const SoundMeasure hurt = Measure(SoundHurtZap);
  EXPECT_LE(hurt.transientMs, 2.0);
  EXPECT_LE(hurt.peakMs, 10.0);
  EXPECT_GE(hurt.loudnessDb, -7.0);
}

// The library hands each effect the next of its four voices, so the fourth
// effect after a long one cuts it: the rush and the warp carry 80 % of
// their energy in their first 300 ms, and their tails end in true silence,
// not in a long stretch of one-step rounding noise: from their last swing
// of two steps or more to their last sample off silence is at most 20 ms.
TEST(SoundCharacterTest, TheLongEffectsSayItEarlyAndEndInSilence) {
  for (int id : {SoundRushTrill, SoundWarpRing}) {
    SCOPED_TRACE("sound " + std::to_string(id));
    EXPECT_GE(Measure(id).earlyShare, 0.8);
    const uint8_t* s = EffectSamples(id);
    const int32_t n = EffectLength[id];
    int32_t lastSwing = 0, lastSound = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (std::abs(s[i] - 128) >= 2) lastSwing = i;
      if (s[i] != 128) lastSound = i;
    }
    EXPECT_LE((lastSound - lastSwing) * 1000.0 / 11025, 20.0) << "ms of rounding noise in the tail";
  }
}

// "Muteki" starts invincibility with a figure of notes, not another noise
// wash like the sweeper's and the flyer call's: its spectrum is at most a
// third as flat as either.
TEST(SoundCharacterTest, MutekiIsAFigureNotAWash) {
  const double muteki = Measure(SoundMutekiSparkle).flatness;
  for (int wash : {SoundSweeperSwish, SoundFlyerCallWhoosh}) {
    EXPECT_LE(3 * muteki, Measure(wash).flatness) << "sound " << wash;
  }
}

TEST(SoundMeasureTest, KnownSamplesMeasureAsTheyShould) {
  struct Case {
    const char* what;
    std::vector<uint8_t> samples;
    double loudnessDb, dominantHz, lowShare, dcOffset;
  } const cases[] = {
      // A full-scale sine at 1 kHz: the A-weighting leaves it at -3 dB.
      {"1 kHz", Tone(1000, 127, 0.2), -3.0, 1000, 0, 0},
      // At 200 Hz the A-weighting takes 10.9 dB, and all of it lies low.
      {"200 Hz", Tone(200, 127, 0.2), -13.9, 200, 1, 0},
      // Half as loud, three steps off silence.
      {"2 kHz, offset", Tone(2000, 63.5, 0.2, 3), -7.8, 2000, 0, 3},
      // 20 ms of a tone counts for 20 of the loudest 50 ms.
      {"short", Tone(1000, 127, 0.02), -3.0 + 10 * std::log10(0.4), 1000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SoundMeasure m = MeasureSound(c.samples.data(), static_cast<int32_t>(c.samples.size()));
    EXPECT_NEAR(m.loudnessDb, c.loudnessDb, 0.3);
    EXPECT_NEAR(m.dominantHz, c.dominantHz, c.dominantHz * 0.02);
    EXPECT_NEAR(m.lowShare, c.lowShare, 0.02);
    EXPECT_NEAR(m.dcOffset, c.dcOffset, 0.15);  // a part cycle at the end leaves a little
  }
  // Where the energy lies in frequency and in time, and when it strikes: a
  // 3 kHz tone lies wholly in the shrill band, a 1 kHz one not at all; of a
  // steady 0.6 s tone half the energy comes in the first 300 ms; a tone
  // that starts at 50 ms reaches half its peak there.
  EXPECT_NEAR(MeasureSound(Tone(3000, 100, 0.2).data(), 2205).presenceShare, 1.0, 0.02);
  EXPECT_NEAR(MeasureSound(Tone(1000, 100, 0.2).data(), 2205).presenceShare, 0.0, 0.02);
  EXPECT_NEAR(MeasureSound(Tone(1000, 100, 0.6).data(), 6615).earlyShare, 0.5, 0.01);
  std::vector<uint8_t> late(2205, 128);
  const std::vector<uint8_t> tone = Tone(1000, 100, 0.1);
  std::copy(tone.begin(), tone.end(), late.begin() + 551);
  late[551 + 110] = 250;  // and whose largest swing is a spike 10 ms later
  const SoundMeasure struck = MeasureSound(late.data(), static_cast<int32_t>(late.size()));
  EXPECT_NEAR(struck.transientMs, 50, 0.5);
  EXPECT_NEAR(struck.peakMs, 60, 0.1);
  // A rising glide measures lower early than late.
  std::vector<uint8_t> glide(4410);
  double phase = 0;
  for (size_t i = 0; i < glide.size(); ++i) {
    phase += (500.0 + 1500.0 * i / glide.size()) / 11025;
    glide[i] = static_cast<uint8_t>(std::lround(128 + 100 * std::sin(2 * Pi * phase)));
  }
  const SoundMeasure m = MeasureSound(glide.data(), static_cast<int32_t>(glide.size()));
  EXPECT_NEAR(m.earlyHz, 875, 150);
  EXPECT_NEAR(m.lateHz, 1625, 150);
}

TEST(SoundMeasureTest, ARecordingSplitsIntoItsSeparateSounds) {
  // Two sounds 30 ms apart, the first with a tail one step off silence, and
  // a third that follows the second after only 10 ms, so they count as one.
  std::vector<uint8_t> capture(11025, 128);
  auto put = [&capture](size_t at, size_t length, int swing) {
    for (size_t i = 0; i < length; ++i) capture[at + i] = static_cast<uint8_t>(128 + (i % 2 ? swing : -swing));
  };
  put(1000, 500, 40);
  for (size_t i = 1500; i < 1600; ++i) capture[i] = i % 3 ? 127 : 129;
  put(1600 + 331, 300, 60);
  put(1600 + 331 + 300 + 110, 200, 20);
  const std::vector<HeardSound> sounds = SeparateSounds(capture.data(), static_cast<int32_t>(capture.size()), 20);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].start, 1000);
  EXPECT_EQ(sounds[0].length, 500);
  EXPECT_EQ(sounds[0].peak, 40);
  EXPECT_EQ(sounds[1].start, 1931);
  EXPECT_EQ(sounds[1].length, 610);
  EXPECT_EQ(sounds[1].peak, 60);
}
