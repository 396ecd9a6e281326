// The pictures folder as xdg-user-dirs names it in user-dirs.dirs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/user_dirs.h"

// Each row passes the text of a whole file with the same home folder, and an empty expected value
// means that no folder was found. A later usable line replaces an earlier one, so $HOME/a followed
// by $HOME/b gives b, but an unusable line does not: after $HOME/good, the relative "bad" leaves
// good standing.
TEST(UserDirs, ThePicturesFolderIsTheLastLineThatNamesOne) {
  struct Case {
    const char* text;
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
    // The file's text is printed on a failure to tell which row it was, and the remaining rows
    // still run.
    EXPECT_EQ(UserDirOf(c.text, "XDG_PICTURES_DIR", "/home/ann"), c.folder) << c.text;
  }
}
