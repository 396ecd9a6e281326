// The pad's lines of tavoni.conf: which SDL pad buttons each pad input
// takes, and the lines refused with why; and the pictures folder as
// user-dirs.dirs names it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/sdl/host_config.h"
#include "system/user_dirs.h"

namespace {

// Parses the text under the file name t.conf and returns everything the parser wrote to the stream
// it was given, so a test can compare the messages as one string. An empty result means that no
// line was complained about.
std::string Report(const std::string& text, HostConfig* config) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  ParseHostConfig(text, "t.conf", config, out);
  // Closing comes before the buffer is read: open_memstream sets the pointer and the size only on
  // a flush or a close.
  std::fclose(out);
  std::string said(buffer, size);
  // The stream's memory belongs to the caller once it is closed, so it is freed here, after the
  // string has taken its copy.
  free(buffer);
  return said;
}

// Takes only the first count entries of the input's row, in their order; whatever lies in the row
// past the count is not compared.
std::vector<int> ButtonsOf(const HostConfig& config, InputPadButton input) {
  const SdlPadBindings& bindings = config.padBindings;
  return std::vector<int>(bindings.buttons[input], bindings.buttons[input] + bindings.count[input]);
}

}  // namespace

TEST(PadBindings, GoodLinesBindTheirInputAndLeaveTheOthers) {
  struct Case {
    const char* line;
    InputPadButton input;
    // The buttons expected, in the order the line names them.
    std::vector<int> buttons;
  };
  // The names are matched whatever their case, and blanks around the names and the equals sign do
  // not count. The line ending in \r stands for a file with Windows line ends.
  const std::vector<Case> cases = {
      {"pad-a = A", InputPadA, {SDL_CONTROLLER_BUTTON_A}},
      {"pad-a=b", InputPadA, {SDL_CONTROLLER_BUTTON_B}},
      {"pad-menu = Start", InputPadStart, {SDL_CONTROLLER_BUTTON_START}},
      {"pad-menu = Back", InputPadStart, {SDL_CONTROLLER_BUTTON_BACK}},
      {"pad-c = LeftShoulder, rightshoulder", InputPadX,
       {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}},
      {"pad-d = y", InputPadY, {SDL_CONTROLLER_BUTTON_Y}},
      {"  pad-left = DPLeft, X, Paddle1, Misc1  ", InputPadLeft,
       {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_PADDLE1,
        SDL_CONTROLLER_BUTTON_MISC1}},
      {"pad-right = dpright\r", InputPadRight, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT}},
      {"pad-up = Guide", InputPadUp, {SDL_CONTROLLER_BUTTON_GUIDE}},
      {"pad-down = LeftStick", InputPadDown, {SDL_CONTROLLER_BUTTON_LEFTSTICK}},
  };
  const SdlPadBindings defaults = DefaultSdlPadBindings();
  for (const Case& c : cases) {
    // Each case starts from fresh defaults, so the expected list also shows that a line replaces
    // the default buttons and does not add to them.
    HostConfig config = DefaultHostConfig();
    EXPECT_EQ(Report(std::string(c.line) + "\n", &config), "") << c.line;
    EXPECT_EQ(ButtonsOf(config, c.input), c.buttons) << c.line;
    // Of the other inputs the count and the first button are compared with the defaults, which
    // shows a line that spills into a neighbouring row.
    for (int other = 0; other < InputPadButtonCount; ++other) {
      if (other == c.input) continue;
      EXPECT_EQ(config.padBindings.count[other], defaults.count[other]) << c.line;
      EXPECT_EQ(config.padBindings.buttons[other][0], defaults.buttons[other][0]) << c.line;
    }
    // The keys are not touched by a pad's line.
    EXPECT_EQ(config.bindings.keys[InputButtonA][0], SDLK_z) << c.line;
  }
  // Unbound, the pad plays as it always has: the D-pad, A B X Y, Start.
  const HostConfig plain = DefaultHostConfig();
  EXPECT_EQ(ButtonsOf(plain, InputPadUp), std::vector<int>{SDL_CONTROLLER_BUTTON_DPAD_UP});
  EXPECT_EQ(ButtonsOf(plain, InputPadX), std::vector<int>{SDL_CONTROLLER_BUTTON_X});
  EXPECT_EQ(ButtonsOf(plain, InputPadStart), std::vector<int>{SDL_CONTROLLER_BUTTON_START});
}

TEST(PadBindings, BadLinesAreSaidAndLeaveTheBindingAsItWas) {
  struct Case {
    const char* line;
    // The reason alone; the test builds the rest of the message around it.
    const char* says;
  };
  const std::vector<Case> cases = {
      {"pad-a = Z", "no pad button is called 'Z'"},
      {"pad-a =", "a pad button's name is missing"},
      {"pad-a = A,", "a pad button's name is missing"},
      {"pad-a = A,,B", "a pad button's name is missing"},
      {"pad-a = A, B, X, Y, Start", "at most 4 pad buttons for one input"},
      {"pad-a = lefttrigger", "no pad button is called 'lefttrigger'"},
      {"pad-e = A", "nothing is called 'pad-e'"},
      {"pad-start = Start", "nothing is called 'pad-start'"},
      {"pad-a = +a", "no pad button is called '+a'"},
  };
  for (const Case& c : cases) {
    HostConfig config = DefaultHostConfig();
    // The good first line makes the refused one number 2 and gives it a binding to spoil. For
    // "pad-a = A,,B" the name A is read before the fault, yet pad-a must still hold B alone: a
    // line counts whole or not at all.
    const std::string said = Report("pad-a = B\n" + std::string(c.line) + "\n", &config);
    // The whole output is compared, so the good line must say nothing and the bad one exactly one
    // message, quoting the line as written.
    EXPECT_EQ(said, "tavoni: t.conf:2: " + std::string(c.says) + "; the line is ignored: \"" + c.line + "\"\n")
        << c.line;
    EXPECT_EQ(ButtonsOf(config, InputPadA), std::vector<int>{SDL_CONTROLLER_BUTTON_B}) << c.line;
  }
}

// A later line replaces an earlier one only if it is usable itself: after "$HOME/good" the
// relative "bad" changes nothing. $HOME counts only as a whole word, so "$HOMEWORK/a" is refused,
// while "$HOME" alone gives the home folder.
TEST(UserDirs, ThePicturesFolderIsTheLastLineThatNamesOne) {
  struct Case {
    const char* text;
    // Empty when no line names a usable folder.
    const char* folder;
  };
  const std::vector<Case> cases = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "/home/ann/Bilder"},
      {"XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos"},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" Pictures\"\n", "/home/ann/My \"Best\" Pictures"},
      {"  XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/ann/b"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ann"},
      {"XDG_PICTURES_DIR=\"$HOME/a\"\r\n", "/home/ann/a"},
      // Lines that name no folder the program can use.
      {"", ""},
      {"#XDG_PICTURES_DIR=\"$HOME/a\"\n", ""},
      {"XDG_PICTURES_DIRS=\"$HOME/a\"\n", ""},
      {"XDG_PICTURES_DIR=$HOME/a\n", ""},
      {"XDG_PICTURES_DIR=\"relative/a\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOMEWORK/a\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOME/a\n", ""},
      {"XDG_PICTURES_DIR=\"$HOME/a\" extra\n", ""},
      {"XDG_PICTURES_DIR=\"$HOME/good\"\nXDG_PICTURES_DIR=\"bad\"\n", "/home/ann/good"},
  };
  for (const Case& c : cases) {
    // The home folder is passed in, so the result does not hang on who runs the test.
    EXPECT_EQ(UserDirOf(c.text, "XDG_PICTURES_DIR", "/home/ann"), c.folder) << c.text;
  }
}
