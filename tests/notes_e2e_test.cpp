// The window's own lines over the picture in the real program, in a
// virtual X server: what M and the volume keys did, and the pause.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "desktop_support.h"
#include "process_support.h"
#include "test_support.h"

namespace {

class DesktopNotesTest : public DesktopTest {
 protected:
  void PointAt(const Placement& at) {
    Tool({"xdotool", "mousemove", "--sync", std::to_string(at.x + 20), std::to_string(at.y + 200)});
  }

  // The screen's pixels of the region once they differ from the picture
  // there (a line is shown over it); empty when they never do.
  std::vector<uint32_t> WaitForLine(const Placement& at, const Picture& under, const Region& region) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      const Screenshot shot = Shoot();
      if (shot.width && Mismatches(shot, at, under, region) > 0) {
        std::vector<uint32_t> pixels;
        for (int32_t y = region.y; y < region.y + region.height; ++y) {
          for (int32_t x = region.x; x < region.x + region.width; ++x) pixels.push_back(shot.At(at.x + x, at.y + y));
        }
        return pixels;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
  }

  void EndGame() {
    kill(games_.back().pid, SIGTERM);
    int status = -1;
    ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status)) << "the game did not end";
    EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);
  }
};

}  // namespace

TEST_F(DesktopNotesTest, PAndEscapeOpenTheSameMenuButOnlyPSaysPaused) {
  WriteDefaultSettings();
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  const Picture menu = Headless(folder_ + "/headless", DisplayColor,
                                {{3, ScriptStep::PenDown, CornerX, CornerY}, {4, ScriptStep::PenUp, 0, 0}}, 6);
  const Placement at = StartAndFind({"--scale", "1"}, 1);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "title"), 0);
  PointAt(at);
  PressKey("p");
  EXPECT_EQ(WaitForPicture(at, menu, AbovePauseRows, "menu-by-p"), 0);
  EXPECT_FALSE(WaitForLine(at, menu, PauseRows).empty()) << "no pause line";
  // P again goes on: the title, and no line left over it.
  PressKey("p");
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "title-after-pause"), 0);
  // Escape's menu is the menu alone.
  PressKey("Escape");
  EXPECT_EQ(WaitForPicture(at, menu, WholePicture, "menu-by-escape"), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Mismatches(Shoot(), at, menu, WholePicture), 0) << "a pause line over Escape's menu";
  EndGame();
}

TEST_F(DesktopNotesTest, MAndTheVolumeKeysSayWhatTheyDid) {
  WriteDefaultSettings();
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  const Placement at = StartAndFind({"--scale", "1"}, 1);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "title"), 0);
  PointAt(at);
  // Each note is shown, then goes; each says something else.
  std::vector<std::vector<uint32_t>> notes;
  for (const char* key : {"m", "minus", "m", "minus"}) {
    PressKey(key);
    notes.push_back(WaitForLine(at, title, NoteRows));
    EXPECT_FALSE(notes.back().empty()) << "no note after " << key;
    EXPECT_EQ(WaitForPicture(at, title, WholePicture, "title-after-note"), 0) << key;
  }
  // "Sound off", "Volume 90 (sound off)", "Sound on", "Volume 80".
  for (size_t i = 0; i < notes.size(); ++i) {
    for (size_t j = i + 1; j < notes.size(); ++j) EXPECT_NE(notes[i], notes[j]) << i << " and " << j;
  }
  EndGame();
  const std::vector<uint8_t> saved = ReadBytes(data_ + "/tavoni/tavoni.sav");
  ASSERT_EQ(saved.size(), 44u);
  EXPECT_EQ(saved[40], 1) << "the sound switch is on again";
}
