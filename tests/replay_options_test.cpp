// The command line of recording, replays and the headless runner: what it
// takes, and the combinations it refuses before anything starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/launch_options.h"

namespace {

// Feeds made-up command lines through the launcher's own parser and checks the returned action,
// the filled options and the error text. A helper builds the argument array and passes the
// caller's options and error string straight through, so each test reads its results from its own
// locals. The tests cover accepted command lines, a table of refused ones and the choice of
// renderer, and they share no state.
LaunchAction Parse(std::vector<std::string> args, LaunchOptions* options, std::string* error) {
  // The program name fills slot 0, and it goes in before the pointers are taken, since inserting
  // can move the strings.
  args.insert(args.begin(), "tavoni");
  std::vector<char*> argv;
  // The loop must take each string by reference: a pointer into a loop copy would dangle by the
  // time the parser runs. The pointers hold only until this call returns.
  for (std::string& arg : args) argv.push_back(arg.data());
  return ParseLaunchOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

}  // namespace

TEST(ReplayOptions, AHeadlessRunTakesEveryOutput) {
  LaunchOptions o;
  std::string error;
  // Mixes the two spellings, value as the next argument and value after an equals sign. The seed
  // is 2^64 - 1, the largest that 64 bits hold.
  ASSERT_EQ(Parse({"--headless", "--random-input", "18446744073709551615", "--frames=1000000", "--state", "s.json",
                   "--screenshot", "1:a.png", "--screenshot=1000000:dir/b:c.png", "--settings", "x.sav", "--hashes",
                   "h.txt", "--record", "r.tvr", "--display", "gray2"},
                  &o, &error),
            LaunchRun)
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.randomInput);
  EXPECT_EQ(o.randomSeed, 18446744073709551615ull);
  EXPECT_EQ(o.frames, 1000000u);
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_EQ(o.screenshots[1].frame, 1000000u);
  // Only the first colon separates frame from path: "1000000:dir/b:c.png" gives frame 1000000 and
  // keeps the second colon in the name.
  EXPECT_EQ(o.screenshots[1].path, "dir/b:c.png");
  EXPECT_EQ(o.display, DisplayGray2);
  EXPECT_EQ(o.recordPath, "r.tvr");
}

TEST(ReplayOptions, AFileNamedLikeAnOptionIsTakenOnlyAfterAnEqualsSign) {
  LaunchOptions o;
  std::string error;
  ASSERT_EQ(Parse({"--record=--fullscreen"}, &o, &error), LaunchRun) << error;
  EXPECT_EQ(o.recordPath, "--fullscreen");
  // The text after the equals sign must not be read a second time as an option.
  EXPECT_FALSE(o.fullscreen);
}

TEST(ReplayOptions, WhatCannotWorkIsRefusedWithItsReason) {
  struct Case {
    std::vector<std::string> args;
    // A fragment the error must contain, not the whole message.
    const char* reason;
  };
  // Many headless rows carry --frames 5 so that the refusal for missing frames cannot hide the one
  // under test. The number rows sit at the edges: 4294967296 is 2^32, one more than 32 bits hold,
  // and screenshot frame 0 lies just below the accepted frame 1.
  const std::vector<Case> cases = {
      {{"--replay", "a.tvr", "--record", "b.tvr"}, "cannot be used together"},
      {{"--headless", "--replay", "a.tvr", "--random-input", "1"}, "cannot be used together"},
      {{"--random-input", "1"}, "needs --headless"},
      {{"--replay", "a.tvr", "--frames", "10"}, "--frames needs --headless"},
      {{"--headless"}, "needs --frames N, or --replay"},
      {{"--headless", "--random-input", "1"}, "needs --frames N"},
      {{"--headless", "--frames", "0"}, "--frames takes"},
      {{"--headless", "--frames", "4294967296"}, "--frames takes"},
      {{"--headless", "--frames", "-1"}, "--frames takes"},
      {{"--headless", "--random-input", "x", "--frames", "1"}, "--random-input takes"},
      {{"--headless", "--frames", "5", "--screenshot", "0:a.png"}, "--screenshot takes"},
      {{"--headless", "--frames", "5", "--screenshot", "a.png"}, "--screenshot takes"},
      {{"--headless", "--frames", "5", "--screenshot", "5:"}, "--screenshot takes"},
      {{"--headless", "--frames", "5", "--scale", "2"}, "--scale is for the window"},
      {{"--headless", "--frames", "5", "--fullscreen"}, "--fullscreen is for the window"},
      {{"--headless", "--frames", "5", "--renderer", "software"}, "--renderer is for the window"},
      {{"--renderer", "opengl"}, "--renderer takes auto, software or gpu"},
      {{"--renderer"}, "--renderer takes"},
      {{"--headless", "--frames", "5", "--config", "t.conf"}, "--headless reads none"},
      {{"--config"}, "--config needs a file"},
      {{"--record"}, "--record needs a file"},
      {{"--state="}, "--state needs a file"},
      {{"--replays", "a"}, "unknown option"},
      // A second time would silently win over the first.
      {{"--headless", "--frames", "5", "--frames", "6"}, "--frames is given more than once"},
      {{"--record", "a.tvr", "--record=b.tvr"}, "--record is given more than once"},
      {{"--scale", "2", "--scale", "2"}, "--scale is given more than once"},
      {{"--fullscreen", "--fullscreen"}, "--fullscreen is given more than once"},
      {{"--headless", "--frames", "5", "--settings", "a.sav", "--settings", "a.sav"}, "--settings is given more"},
      // Another option where a file belongs.
      {{"--record", "--fullscreen"}, "--record needs a file"},
      {{"--headless", "--frames", "5", "--state", "--hashes", "h.txt"}, "--state needs a file"},
      {{"--replay", "--headless"}, "--replay needs a file"},
      // A ranked session is recorded, so that its replay names the ticket.
      {{"--ticket", "0123456789abcdef0123456789abcdef:7"}, "--ticket needs --record"},
      {{"--record", "a.tvr", "--ticket", "0123456789abcdef:7"}, "--ticket takes ID:K"},
      {{"--replay", "a.tvr", "--ticket", "0123456789abcdef0123456789abcdef:7"}, "--ticket needs --record"},
  };
  for (const Case& c : cases) {
    // Fresh for every row, so nothing set by one command line reaches the next.
    LaunchOptions o;
    std::string error;
    EXPECT_EQ(Parse(c.args, &o, &error), LaunchBadUsage) << c.args[0];
    // The status alone would also pass a row refused for the wrong reason.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.args[0] << ": " << error;
  }
}

TEST(ReplayOptions, TheWindowsRendererIsChosenByName) {
  const struct {
    // An empty list stands for a start without the option, which must give the automatic choice.
    std::vector<std::string> args;
    LaunchRenderer renderer;
  } cases[] = {
      {{}, RendererAuto},
      {{"--renderer", "auto"}, RendererAuto},
      {{"--renderer", "software"}, RendererSoftware},
      {{"--renderer=gpu"}, RendererGpu},
  };
  for (const auto& c : cases) {
    LaunchOptions o;
    std::string error;
    ASSERT_EQ(Parse(c.args, &o, &error), LaunchRun) << error;
    // The last argument labels a failure; the empty row needs its own label because back() on an
    // empty vector is undefined.
    EXPECT_EQ(o.renderer, c.renderer) << (c.args.empty() ? "(none)" : c.args.back());
  }
}
