// The reference run, watched in the window, as a player hears it: the game's
// mixed output written by SDL's disk driver, split into its separate sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop_support.h"
#include "process_support.h"
#include "sound_measure.h"
#include "test_support.h"

using DesktopSoundTest = DesktopTest;

TEST_F(DesktopSoundTest, TheReferenceRunIsHeardWellAboveTheOutputsNoise) {
  const std::string output = folder_ + "/output.raw";
  ChildEnvironment env = GameEnvironment();
  env.set.erase(std::remove(env.set.begin(), env.set.end(), "SDL_AUDIODRIVER=dummy"), env.set.end());
  env.set.push_back("SDL_AUDIODRIVER=disk");
  env.set.push_back("SDL_DISKAUDIOFILE=" + output);
  games_.push_back(StartProcess({TAVONI_BINARY, "--scale", "1", "--replay",
                                 std::string(TAVONI_TEST_DATA) + "/replays/great-chain.tvr", "--settings",
                                 folder_ + "/replay.sav"},
                                env, folder_));
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 120000, &status)) << "the replay did not end";
  ASSERT_EQ(status, 0) << ReadText(games_.back().stderrPath);

  const std::vector<uint8_t> heard = ReadBytes(output);
  const std::vector<HeardSound> sounds = SeparateSounds(heard.data(), static_cast<int32_t>(heard.size()), 20);
  // The run's links, rams, stings and its end, each heard on its own
  // between silences: no hiss or hum joins them.
  ASSERT_GE(sounds.size(), 40u);
  std::vector<int32_t> peaks;
  for (const HeardSound& s : sounds) peaks.push_back(s.peak);
  std::sort(peaks.begin(), peaks.end());
  // A lone effect reaches at least 40 of the output's 127 steps, although
  // the mixer plays every voice at half level.
  EXPECT_GE(peaks[peaks.size() / 2], 40);
  // Effects started together (bones, links, rams and the chain's stings)
  // add up within the 8-bit range: no sample sits at either end of it.
  EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](uint8_t b) { return b == 0 || b == 255; }), 0);
}
