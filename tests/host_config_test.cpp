// The desktop host's configuration file: what its lines set, which lines
// are refused and why, what the window's state does to the file's text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/desktop_setup.h"
#include "hosts/sdl/host_config.h"
#include "hosts/sdl/window_memory.h"
#include "test_support.h"

namespace {

// Parses the text under the name t.conf and returns what the parser printed, so a test can compare
// the whole report with one string. An empty result means that no line was complained about.
std::string Report(const std::string& text, HostConfig* config) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  ParseHostConfig(text, "t.conf", config, out);
  // The memory stream sets its buffer and size for good only when it is flushed or closed, so the
  // close has to come before the copy. The buffer then belongs to the caller, hence the free once
  // the copy is made.
  std::fclose(out);
  std::string said(buffer, size);
  free(buffer);
  return said;
}

}  // namespace

TEST(HostConfig, LinesSetTheWindowTheSoundAndTheKeys) {
  HostConfig config = DefaultHostConfig();
  // The lines mix the spellings the parser has to take: blanks around a line, none around the =, a
  // capital in a word, and a key name in lower case.
  const std::string said = Report(
      "# a comment\n"
      "\n"
      "  scale = 3  \n"
      "width=600\n"
      "height = 700\n"
      "x = -20\n"
      "y = 40\n"
      "fullscreen = Yes\n"
      "pause-on-focus-loss = off\n"
      "volume = 0\n"
      "right = D, Right\n"
      "scaling = Fill\n"
      "a = space\n"
      "scores-server = https://scores.example.org/tavoni\n",
      &config);
  EXPECT_EQ(said, "");
  EXPECT_STREQ(config.scoresServer, "https://scores.example.org/tavoni");
  EXPECT_EQ(config.scale, 3);
  EXPECT_EQ(config.width, 600);
  EXPECT_EQ(config.height, 700);
  // A negative x is a valid position, so a flag of its own, and not a special value of x, tells
  // whether the file gave one.
  EXPECT_EQ(config.havePosition, 1);
  EXPECT_EQ(config.x, -20);
  EXPECT_EQ(config.y, 40);
  EXPECT_EQ(config.fullscreen, 1);
  EXPECT_EQ(config.pauseOnFocusLoss, 0);
  // Zero is the lowest volume the parser takes, and has to be kept apart from a line that was not
  // read.
  EXPECT_EQ(config.volume, 0u);
  EXPECT_EQ(config.scaling, ScalingFill);
  // Shows that Fill came from the file: had the default been the same, the check above would prove
  // nothing.
  EXPECT_EQ(DefaultHostConfig().scaling, ScalingWhole);
  // The count is asserted first, since a key slot means something only below its button's count.
  ASSERT_EQ(config.bindings.count[InputButtonRight], 2);
  EXPECT_EQ(config.bindings.keys[InputButtonRight][0], SDLK_d);
  EXPECT_EQ(config.bindings.keys[InputButtonRight][1], SDLK_RIGHT);
  ASSERT_EQ(config.bindings.count[InputButtonA], 1);
  EXPECT_EQ(config.bindings.keys[InputButtonA][0], SDLK_SPACE);
  // Buttons the file does not name keep their keys.
  EXPECT_EQ(config.bindings.keys[InputButtonLeft][0], SDLK_LEFT);
  EXPECT_EQ(config.bindings.keys[InputButtonB][0], SDLK_x);
}

TEST(HostConfig, ABrokenLineIsReportedWithItsNumberAndChangesNothing) {
  // Each case holds a line and only the reason in the middle of its report; the loop adds the
  // file, the line number and the quoted line around it.
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"scale = 0", "scale takes a whole number from 1 to 16"},
      {"scale = 2x", "scale takes a whole number from 1 to 16"},
      {"width = 100", "width takes a whole number of pixels from 240"},
      {"width = 239", "width takes a whole number of pixels from 240"},
      {"height = 319", "height takes a whole number of pixels from 320"},
      {"pause-on-focus-loss = later", "pause-on-focus-loss takes yes or no"},
      {"volume = 101", "volume takes a whole number from 0 to 100"},
      {"fullscreen = maybe", "fullscreen takes yes or no"},
      {"scaling = stretch", "scaling takes whole or fill"},
      {"scaling =", "scaling takes whole or fill"},
      {"scores-server = ftp://x", "scores-server takes an address that starts with http:// or https://"},
      {"scores-server = https://", "scores-server takes an address that starts with http:// or https://"},
      {"right = NoSuchKey", "no key is called 'NoSuchKey'"},
      {"right = D,", "a key name is missing"},
      {"right = A, B, C, D, E", "at most 4 keys for one button"},
      {"colour = blue", "nothing is called 'colour'"},
      {"just words", "not a \"name = value\" line"},
      {"= 3", "a line needs a name before its ="},
  };
  // The broken line stands second, between two good ones, so its report has to say 2. For "scale =
  // 0" the whole text is: tavoni: t.conf:2: scale takes a whole number from 1 to 16; the line is
  // ignored: "scale = 0".
  for (const auto& c : cases) {
    HostConfig config = DefaultHostConfig();
    const std::string said = Report(std::string("volume = 40\n") + c.line + "\nscale = 2\n", &config);
    EXPECT_EQ(said, std::string("tavoni: t.conf:2: ") + c.says + "; the line is ignored: \"" + c.line + "\"\n")
        << c.line;
    // The lines around it apply; the broken one leaves its setting alone.
    EXPECT_EQ(config.volume, 40u) << c.line;
    EXPECT_EQ(config.scale, 2) << c.line;
    // Zero is the width when no line has set one, so "width = 239" must not be raised to 240 or
    // kept as it is.
    EXPECT_EQ(config.width, 0) << c.line;
    EXPECT_EQ(config.fullscreen, 0) << c.line;
    EXPECT_EQ(config.scaling, ScalingWhole) << c.line;
    EXPECT_STREQ(config.scoresServer, "") << c.line;
    // A key list is taken whole or not at all: "right = D," and the list of five keys both begin
    // with good names, yet Right keeps its one default key.
    EXPECT_EQ(config.bindings.count[InputButtonRight], 1) << c.line;
    EXPECT_EQ(config.bindings.keys[InputButtonRight][0], SDLK_RIGHT) << c.line;
  }
}

TEST(HostConfig, TheWindowIsWrittenBackAndEveryOtherLineStays) {
  // The text has a comment, a broken line, a key line and two x lines, so each call shows which
  // lines are rewritten in place and which are added at the end. 480 x 640 is twice 240 x 320, so
  // it is written as scale = 2.
  const std::string player =
      "# mine\n"
      "right = D\n"
      "scale = 3\n"
      "nonsense\n"
      "x = 5\n"
      "x = 6\n";
  // A size of a whole multiple is kept as its scale, in the scale's line;
  // of two lines of one name the last counts, and gets the new value.
  EXPECT_EQ(UpdatedHostConfigText(player, HostConfigWindow{480, 640, 10, 20, 0, 70}),
            "# mine\nright = D\nscale = 2\nnonsense\nx = 5\nx = 10\ny = 20\nfullscreen = no\nvolume = 70\n");
  // Any other size as width and height, which come before the scale.
  EXPECT_EQ(UpdatedHostConfigText(player, HostConfigWindow{600, 700, 10, 20, 1, 100}),
            "# mine\nright = D\nscale = 3\nnonsense\nx = 5\nx = 10\nwidth = 600\nheight = 700\ny = 20\n"
            "fullscreen = yes\nvolume = 100\n");

  // What the command line chose for this start stays as the file has it:
  // the size, fullscreen, or both; a file without them gets none.
  struct Kept {
    // Set when the size was chosen for this start only: size lines in the file are then left as
    // they are, and none are added.
    uint8_t size;
    // The same for the fullscreen line, independently of the size.
    uint8_t fullscreen;
    const char* text;
    const char* written;
  };
  // The second case is 720 x 960, three times the picture, yet a file that already has width and
  // height gets those two rewritten and no scale line. The third has neither setting, and gains
  // only the position and the volume.
  const Kept kept[] = {
      {1, 0, player.c_str(), "# mine\nright = D\nscale = 3\nnonsense\nx = 5\nx = 10\ny = 20\nfullscreen = yes\nvolume = 100\n"},
      {0, 1, "width = 600\nheight = 700\nfullscreen = no\n",
       "width = 720\nheight = 960\nfullscreen = no\nx = 10\ny = 20\nvolume = 100\n"},
      {1, 1, "# mine\n", "# mine\nx = 10\ny = 20\nvolume = 100\n"},
  };
  for (const Kept& c : kept) {
    EXPECT_EQ(UpdatedHostConfigText(c.text, HostConfigWindow{720, 960, 10, 20, 1, 100, c.size, c.fullscreen}),
              c.written)
        << c.text;
  }

  // Maximised is written while it is, and turned off only in a line of its
  // own; it reads back.
  EXPECT_EQ(UpdatedHostConfigText("# mine\n", HostConfigWindow{240, 320, 1, 2, 0, 100, 0, 0, 1}),
            "# mine\nscale = 1\nx = 1\ny = 2\nfullscreen = no\nmaximised = yes\nvolume = 100\n");
  // Without a maximised line in the file, a window that is not maximised adds none, as the results
  // above show; with one, the line has to change to no, or the next start would still read yes.
  EXPECT_EQ(UpdatedHostConfigText("maximised = yes\n", HostConfigWindow{240, 320, 1, 2, 0, 100, 0, 0, 0}),
            "maximised = no\nscale = 1\nx = 1\ny = 2\nfullscreen = no\nvolume = 100\n");
  HostConfig maximised = DefaultHostConfig();
  EXPECT_EQ(Report("maximised = yes\n", &maximised), "");
  EXPECT_EQ(maximised.maximised, 1);

  // A new file explains itself, and reads back as what was written.
  const std::string fresh = UpdatedHostConfigText("", HostConfigWindow{600, 700, -5, 30, 1, 40});
  // Searching backwards from position 0 can match only at the very start, so this is a test that
  // the text begins with a comment.
  EXPECT_EQ(fresh.rfind("# ", 0), 0u);
  HostConfig config = DefaultHostConfig();
  // The explaining comments have to pass the parser too, without a single report.
  EXPECT_EQ(Report(fresh, &config), "");
  EXPECT_EQ(config.width, 600);
  EXPECT_EQ(config.height, 700);
  EXPECT_EQ(config.x, -5);
  EXPECT_EQ(config.y, 30);
  EXPECT_EQ(config.fullscreen, 1);
  EXPECT_EQ(config.volume, 40u);
}

// KeepOnScreen limits the size first in effect, then the position: each side is brought between
// the picture's 240 x 320 and the screen's own size, and the window is moved just far enough to
// lie inside.
TEST(HostConfig, TheWindowIsKeptOnTheScreen) {
  const WindowRect screen = {0, 0, 1024, 768};
  const struct {
    // The window as it was remembered, which may be from another arrangement of screens.
    WindowRect window;
    // The expected result. At x = 900 a width of 480 would end at 1380, so x becomes 1024 - 480 =
    // 544; likewise y becomes 768 - 640 = 128.
    WindowRect kept;
  } cases[] = {
      {{100, 50, 480, 640}, {100, 50, 480, 640}},
      {{900, 600, 480, 640}, {544, 128, 480, 640}},   // off the right and bottom edges
      {{-300, -40, 480, 640}, {0, 0, 480, 640}},      // off the left and top
      {{10, 10, 2000, 1500}, {0, 0, 1024, 768}},      // larger than the screen
      {{5000, 5000, 240, 320}, {784, 448, 240, 320}}, // on a screen that is gone
      {{100, 50, 200, 250}, {100, 50, 240, 320}},     // smaller than the picture
      {{100, 50, 240, 319}, {100, 50, 240, 320}},
  };
  for (const auto& c : cases) {
    const WindowRect kept = KeepOnScreen(c.window, screen);
    EXPECT_EQ(kept.x, c.kept.x);
    EXPECT_EQ(kept.y, c.kept.y);
    EXPECT_EQ(kept.width, c.kept.width);
    EXPECT_EQ(kept.height, c.kept.height);
  }
  // A screen of another origin.
  const WindowRect kept = KeepOnScreen(WindowRect{0, 0, 480, 640}, WindowRect{1024, 100, 800, 700});
  // This screen covers x from 1024 to 1824 and y from 100 to 800, so a window at 0,0 moves to its
  // top left corner and not to the origin of the desktop.
  EXPECT_EQ(kept.x, 1024);
  EXPECT_EQ(kept.y, 100);
}

TEST(HostConfig, WindowsLineEndsReadAsTheLinesWithout) {
  const std::string lines[] = {
      "# a comment",         "scale = 3",           "width = 600",      "height = 700",
      "x = -20",             "y = 40",              "fullscreen = yes", "pause-on-focus-loss = no",
      "volume = 30",         "right = D, Right",    "",                 "a = space",
  };
  // Both texts are built from the same lines, so only the line ends differ. The empty entry turns
  // into a lone \r\n, which has to count as a blank line.
  std::string unix, windows;
  for (const std::string& line : lines) {
    unix += line + "\n";
    windows += line + "\r\n";
  }
  HostConfig plain = DefaultHostConfig();
  HostConfig crlf = DefaultHostConfig();
  EXPECT_EQ(Report(unix, &plain), "");
  EXPECT_EQ(Report(windows, &crlf), "");
  // The lines took: the last value of a line and the last key of a list
  // are the ones a left-over \r would spoil.
  EXPECT_EQ(crlf.volume, 30u);
  EXPECT_EQ(crlf.pauseOnFocusLoss, 0);
  ASSERT_EQ(crlf.bindings.count[InputButtonRight], 2);
  EXPECT_EQ(crlf.bindings.keys[InputButtonRight][1], SDLK_RIGHT);
  // The two files set the same, field by field.
  EXPECT_EQ(plain.scale, crlf.scale);
  EXPECT_EQ(plain.width, crlf.width);
  EXPECT_EQ(plain.height, crlf.height);
  EXPECT_EQ(plain.x, crlf.x);
  EXPECT_EQ(plain.y, crlf.y);
  EXPECT_EQ(plain.havePosition, crlf.havePosition);
  EXPECT_EQ(plain.fullscreen, crlf.fullscreen);
  EXPECT_EQ(plain.pauseOnFocusLoss, crlf.pauseOnFocusLoss);
  EXPECT_EQ(plain.volume, crlf.volume);
  // The whole arrays are compared, slots past a button's count included; both configurations
  // started from the same defaults, so those have to agree as well.
  EXPECT_EQ(std::memcmp(plain.bindings.keys, crlf.bindings.keys, sizeof plain.bindings.keys), 0);
  EXPECT_EQ(std::memcmp(plain.bindings.count, crlf.bindings.count, sizeof plain.bindings.count), 0);
}

// Every word the switches take, for both switches: "no" as well as "off".
TEST(HostConfig, TheSwitchesTakeEveryWordForYesAndNo) {
  const struct {
    const char* word;
    uint8_t on;
  } words[] = {{"yes", 1}, {"YES", 1}, {"true", 1}, {"on", 1},   {"1", 1},
               {"no", 0},  {"No", 0},  {"false", 0}, {"off", 0}, {"0", 0}};
  for (const auto& w : words) {
    for (const char* key : {"fullscreen", "pause-on-focus-loss"}) {
      HostConfig config = DefaultHostConfig();
      // Both switches start at the opposite of what the word should set, so a line that is
      // accepted but does nothing fails. For "on" they start at 0 and the named one has to end at
      // 1.
      config.fullscreen = w.on ? 0 : 1;
      config.pauseOnFocusLoss = w.on ? 0 : 1;
      EXPECT_EQ(Report(std::string(key) + " = " + w.word + "\n", &config), "") << key << " = " << w.word;
      // Picks the field that belongs to the key on the line; the other one is not checked.
      const uint8_t set = std::strcmp(key, "fullscreen") == 0 ? config.fullscreen : config.pauseOnFocusLoss;
      EXPECT_EQ(set, w.on) << key << " = " << w.word;
    }
  }
}

// The file's pause switch reaches the host's keys as the window is set up.
TEST(HostConfig, TheFilesPauseSwitchIsTheOneTheHostsKeysGet) {
  const std::string folder = MakeTempFolder();
  // With an empty folder name the paths below would lie at the root of the file system, so the
  // test stops here.
  ASSERT_FALSE(folder.empty());
  // The empty file stands for the default, which is to pause.
  const struct {
    const char* text;
    bool pauses;
  } cases[] = {{"", true}, {"pause-on-focus-loss = yes\n", true}, {"pause-on-focus-loss = no\n", false}};
  for (const auto& c : cases) {
    const std::string path = folder + "/tavoni.conf";
    // The length comes from strlen, so the terminating zero does not get into the file.
    WriteBytes(path, std::vector<uint8_t>(c.text, c.text + std::strlen(c.text)));
    LaunchOptions options;
    options.configPath = path;
    options.settingsPath = folder + "/tavoni.sav";
    const SdlHostOptions host = DesktopHostOptions(options);
    EXPECT_EQ(host.input.pauseOnFocusLoss, c.pauses) << c.text;
    // The options name no replay, so the input has to be live whatever the pause switch says.
    EXPECT_TRUE(host.input.live) << c.text;
  }
  // With an error code the removal reports failure instead of throwing, so a folder that cannot be
  // cleared does not fail the test.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

TEST(HostConfig, TheWriteBackKeepsEveryLineItDoesNotSetByteForByte) {
  const HostConfigWindow window = {600, 700, 10, 20, 0, 70};
  // What is added to a file that sets none of this, in the order it is added. 600 x 700 is no
  // whole multiple of the picture, so it takes width and height. A missing volume line comes after
  // these.
  const std::string tail = "width = 600\nheight = 700\nx = 10\ny = 20\nfullscreen = no\n";
  const struct {
    const char* what;
    // A std::string and not a char pointer, because one case has a zero byte inside; its length of
    // 14 is given by hand, since the literal would otherwise end at that byte.
    std::string text;
    std::string written;
  } cases[] = {
      {"two volume lines: the last one counts and changes", "volume = 30\n# mine\nvolume = 40\n",
       "volume = 30\n# mine\nvolume = 70\n" + tail},
      {"a volume it cannot use stays as written", "volume = 500\n", "volume = 500\n" + tail + "volume = 70\n"},
      {"a broken line with a NUL byte stays as written", std::string("volume = 4\0 0\n", 14),
       std::string("volume = 4\0 0\n", 14) + tail + "volume = 70\n"},
      {"CR LF line ends stay CR LF", "# mine\r\nvolume = 30\r\nright = D\r\n",
       "# mine\r\nvolume = 70\r\nright = D\r\nwidth = 600\r\nheight = 700\r\nx = 10\r\ny = 20\r\nfullscreen = no\r\n"},
      {"a last line without its end", "right = D", "right = D\n" + tail + "volume = 70\n"},
      {"two windows' lines in place", "width = 300\nwidth = 500\nheight = 400\n  x=1  \n",
       "width = 300\nwidth = 600\nheight = 700\nx = 10\ny = 20\nfullscreen = no\nvolume = 70\n"},
  };
  for (const auto& c : cases) {
    const std::string written = UpdatedHostConfigText(c.text, window);
    EXPECT_EQ(written, c.written) << c.what;
    // It reads back as the window that was written.
    HostConfig config = DefaultHostConfig();
    // Some cases keep a broken line on purpose, so no stream is given for reports. The values
    // below still come out right because the last usable line of a name counts.
    ParseHostConfig(written, "t.conf", &config, nullptr);
    EXPECT_EQ(config.width, 600) << c.what;
    EXPECT_EQ(config.height, 700) << c.what;
    EXPECT_EQ(config.volume, 70u) << c.what;
  }
}

TEST(HostConfig, ASizeTheNextStartCannotReadAsAScaleIsWrittenAsWidthAndHeight) {
  const struct {
    int32_t width;
    int32_t height;
    // The parser takes a scale from 1 to 16. 4080 x 5440 is exactly 17 times the picture, but
    // "scale = 17" would be refused and the size lost, so it has to be written as width and
    // height, and scale reads as 0.
    int32_t scale;  // what the next start reads: 0 for none
  } cases[] = {
      {240 * 16, 320 * 16, 16},
      {240 * 17, 320 * 17, 0},
      {240 * 24, 320 * 24, 0},
  };
  for (const auto& c : cases) {
    const std::string written = UpdatedHostConfigText("# mine\n", HostConfigWindow{c.width, c.height, 0, 0, 0, 100});
    HostConfig config = DefaultHostConfig();
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    // The writer must not produce a line that its own reader refuses. The report is collected but
    // thrown away, as the return value already tells.
    EXPECT_EQ(ParseHostConfig(written, "t.conf", &config, out), 0) << written;
    std::fclose(out);
    free(buffer);
    EXPECT_EQ(config.scale, c.scale) << written;
    // Whichever way it was written, the next start opens at this size.
    EXPECT_EQ(config.scale ? 240 * config.scale : config.width, c.width) << written;
    EXPECT_EQ(config.scale ? 320 * config.scale : config.height, c.height) << written;
  }
}

// A report quotes text from the file, so control bytes, quotes and backslashes are escaped, and at
// most 200 bytes of the text are shown. In the long case a two-byte character would take bytes 200
// and 201, so the cut falls before it, after 199.
TEST(HostConfig, ABrokenLineIsShownEscapedAndCut) {
  const struct {
    const char* what;
    std::string line;
    std::string shown;
  } cases[] = {
      {"control bytes", std::string("a\x1b[2J\0b", 7), "a\\x1B[2J\\x00b"},
      {"quotes and backslashes", "say \"\\\"", "say \\\"\\\\\\\""},
      {"a CR of a CR LF file is the line's end", "words\r", "words"},
      {"a long line, cut between characters", std::string(199, 'w') + "\xc3\xa9" + std::string(5000, 'x'),
       std::string(199, 'w') + "..."},
  };
  for (const auto& c : cases) {
    HostConfig config = DefaultHostConfig();
    const std::string said = Report(c.line + "\n", &config);
    const size_t at = said.find("; the line is ignored: \"");
    // If the marker were missing, adding 24 to npos would wrap round to a small offset and compare
    // the wrong text.
    ASSERT_NE(at, std::string::npos) << c.what << ": " << said;
    // 24 is the length of the marker with its opening quote, so the comparison starts at the first
    // byte of the shown line.
    EXPECT_EQ(said.substr(at + 24), c.shown + "\"\n") << c.what;
  }
  // A key name in the reason is shown the same way.
  HostConfig config = DefaultHostConfig();
  const std::string said = Report("right = " + std::string(300, 'k') + "\x07\n", &config);
  EXPECT_NE(said.find("no key is called '" + std::string(200, 'k') + "...'"), std::string::npos) << said;
  // The bell byte comes after 300 letters, past the cut in both the key name and the quoted line,
  // and must not appear raw in either.
  EXPECT_EQ(said.find('\x07'), std::string::npos);
}
