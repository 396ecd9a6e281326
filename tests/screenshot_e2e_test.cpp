// F12 in the real program, in a virtual X server under openbox: the
// presented picture written as PNG files into the pictures folder that
// xdg-user-dirs names, at the game's size and at the window's scale, each
// pair of names new, and "Saved ..." said over the picture.
#include <gtest/gtest.h>

#include <dirent.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "desktop_support.h"
#include "process_support.h"
#include "test_support.h"

namespace {

// A PNG file as 0x00RRGGBB pixels; false when it cannot be decoded.
bool ReadPng(const std::string& path, Screenshot* picture) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  picture->width = static_cast<int32_t>(image.width);
  picture->height = static_cast<int32_t>(image.height);
  picture->pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < picture->pixels.size(); ++i) {
    picture->pixels[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
  }
  return true;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') names.push_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// "tavoni-2027-01-02-081500", then "-N" for a later pair within the same
// second, then "-x2" for the scaled picture, then ".png".
bool IsScreenshotName(const std::string& name, bool scaled) {
  const char* pattern = "tavoni-dddd-dd-dd-dddddd";
  size_t i = 0;
  for (; pattern[i]; ++i) {
    if (i >= name.size()) return false;
    if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != pattern[i]) return false;
  }
  std::string rest = name.substr(i);
  if (rest.size() > 2 && rest[0] == '-' && std::isdigit(static_cast<unsigned char>(rest[1]))) {
    size_t end = 1;
    while (end < rest.size() && std::isdigit(static_cast<unsigned char>(rest[end]))) ++end;
    rest = rest.substr(end);
  }
  return rest == (scaled ? "-x2.png" : ".png");
}

class DesktopScreenshotTest : public DesktopTest {
 protected:
  // The game with a home of the test's own, whose pictures folder is
  // named in user-dirs.dirs as xdg-user-dirs writes it.
  ChildProcess& StartWithPictures(const std::vector<std::string>& args) {
    ChildEnvironment env = GameEnvironment();
    env.set.push_back("HOME=" + home_);
    env.unset.push_back("XDG_PICTURES_DIR");
    std::vector<std::string> argv = {TAVONI_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    games_.push_back(StartProcess(argv, env, folder_));
    return games_.back();
  }

  std::vector<std::string> WaitForFiles(const std::string& folder, size_t count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> names = FilesIn(folder);
    while (names.size() < count && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      names = FilesIn(folder);
    }
    return names;
  }

  std::string home_;
};

}  // namespace

TEST_F(DesktopScreenshotTest, F12WritesThePresentedPictureAtBothSizesAndNeverOverAnother) {
  StartWindowManager();
  WriteDefaultSettings();
  home_ = folder_ + "/home";
  ASSERT_EQ(mkdir(home_.c_str(), 0700), 0);
  const std::string dirs =
      "# This file is written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      "XDG_PICTURES_DIR=\"$HOME/My Pictures\"\n";
  WriteBytes(config_ + "/user-dirs.dirs", std::vector<uint8_t>(dirs.begin(), dirs.end()));
  const std::string pictures = home_ + "/My Pictures/tavoni";

  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  StartWithPictures({"--scale", "2"});
  Placement at;
  int32_t width = 0;
  int32_t height = 0;
  ASSERT_TRUE(FindGameWindow(&at.x, &at.y, &width, &height)) << ReadText(games_.back().stderrPath);
  ASSERT_EQ(width, 480);
  at.scale = 2;
  ASSERT_EQ(WaitForPicture(at, title, WholePicture, "screenshot-title"), 0);

  // Pictures of another's at the names of the seconds to come: the new
  // pairs go beside them, both of a pair under one new name.
  std::filesystem::create_directories(pictures);
  std::vector<std::string> decoys;
  const std::time_t now = std::time(nullptr);
  for (std::time_t second = now - 2; second < now + 30; ++second) {
    std::tm local = {};
    localtime_r(&second, &local);
    char name[64];
    std::strftime(name, sizeof name, "tavoni-%Y-%m-%d-%H%M%S.png", &local);
    decoys.push_back(name);
    WriteBytes(pictures + "/" + name, {'m', 'i', 'n', 'e'});
  }
  // Twice in a moment: two pairs, the second named apart from the first.
  PressKey("F12");
  std::vector<std::string> names = WaitForFiles(pictures, decoys.size() + 2);
  ASSERT_EQ(names.size(), decoys.size() + 2) << ReadText(games_.back().stderrPath);
  PressKey("F12");
  names = WaitForFiles(pictures, decoys.size() + 4);
  ASSERT_EQ(names.size(), decoys.size() + 4) << ReadText(games_.back().stderrPath);
  for (const std::string& decoy : decoys) {
    EXPECT_EQ(ReadBytes(pictures + "/" + decoy), (std::vector<uint8_t>{'m', 'i', 'n', 'e'})) << decoy;
    names.erase(std::find(names.begin(), names.end(), decoy));
  }

  // The note over the picture, not in it: the middle rows differ while it
  // is shown, and then the title is whole again.
  bool noted = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!noted && std::chrono::steady_clock::now() < end) {
    const Screenshot shot = Shoot();
    noted = shot.width && Mismatches(shot, at, title, Region{0, 120, 240, 60}) > 0;
  }
  EXPECT_TRUE(noted) << "nothing said over the picture";
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "screenshot-after-note"), 0);
  int small = 0;
  int large = 0;
  for (const std::string& name : names) {
    const bool scaled = name.find("-x2") != std::string::npos;
    EXPECT_TRUE(IsScreenshotName(name, scaled)) << name;
    EXPECT_TRUE(name.size() > 26 && name[24] == '-' && std::isdigit(static_cast<unsigned char>(name[25])))
        << name << " is no new name beside another's";
    Screenshot png;
    ASSERT_TRUE(ReadPng(pictures + "/" + name, &png)) << name << " is no PNG";
    if (!scaled) {
      ++small;
      ASSERT_EQ(png.width, 240) << name;
      ASSERT_EQ(png.height, 320) << name;
      EXPECT_EQ(png.pixels, title) << name << " is not the picture of the title";
    } else {
      ++large;
      ASSERT_EQ(png.width, 480) << name;
      ASSERT_EQ(png.height, 640) << name;
      EXPECT_EQ(Mismatches(png, Placement{0, 0, 2}, title, WholePicture), 0) << name;
    }
  }
  EXPECT_EQ(small, 2);
  EXPECT_EQ(large, 2);
  // Each pair shares its name but for the scale.
  for (const std::string& name : names) {
    if (name.find("-x2") != std::string::npos) continue;
    const std::string partner = name.substr(0, name.size() - 4) + "-x2.png";
    EXPECT_NE(std::find(names.begin(), names.end(), partner), names.end()) << name << " has no " << partner;
  }

  kill(games_.back().pid, SIGTERM);
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status));
  EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);
}
