// What starts a run in the real program, in a virtual X server with a window
// manager: the controls card of a first start names the key, and Space and
// Return start a run as Z does, while in the menu they act on its entries.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <string>
#include <vector>

#include "desktop_support.h"
#include "gfx/text.h"
#include "process_support.h"
#include "test_support.h"

namespace {

// The card's last row (its ninth, the card starting at the sixth row of
// 13 pixels), all of it on the card's blue.
constexpr Region CardLastRow = {0, 13 * 14 + 2, 240, 13};

// The title with the card's last row as it says `text`, centred on the
// card's blue in the game's font.
Picture WithCardRow(const Picture& title, const char* text) {
  std::vector<uint16_t> image(2 + 240 * 320, 0);
  image[0] = 240;
  image[1] = 320;
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  DrawSheetTextAt(image.data(), 13 * ((18 - length) / 2), CardLastRow.y, text);
  Picture picture = title;
  for (int32_t y = CardLastRow.y; y < CardLastRow.y + CardLastRow.height; ++y) {
    for (int32_t x = 0; x < 240; ++x) {
      const uint32_t p = image[2 + y * 240 + x] ? image[2 + y * 240 + x] : 0x001Cu;
      const uint32_t r = (p >> 11) & 31;
      const uint32_t g = (p >> 5) & 63;
      const uint32_t b = p & 31;
      picture[static_cast<size_t>(y) * 240 + x] =
          ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
  }
  return picture;
}

}  // namespace

TEST_F(DesktopTest, TheCardNamesTheStartKeyAndSpaceAndReturnStartARun) {
  StartWindowManager();
  const std::string headless = folder_ + "/headless";
  const Picture title = Headless(headless, DisplayColor, {}, 3);
  const Picture playing = HeadlessRunStarted(headless);
  const Picture menu =
      Headless(headless, DisplayColor, {{3, ScriptStep::PenDown, CornerX, CornerY}, {4, ScriptStep::PenUp, 0, 0}}, 6);
  const Picture onReset = HeadlessMenuOnReset(headless);

  // A first start: the card over the title ends with the start key.
  const Placement at = StartAndFind({"--scale", "1", "--state", folder_ + "/end.json"}, 1);
  EXPECT_EQ(WaitForPicture(at, WithCardRow(title, "Z or click: play"), CardLastRow, "card-names-z"), 0);
  Tool({"xdotool", "windowactivate", "--sync", window_});

  // The first key puts the card away; Space then starts a run.
  PressKey("space");
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "title-without-card"), 0);
  PressKey("space");
  EXPECT_EQ(WaitForPicture(at, playing, ScoreLineStart, "run-by-space"), 0);

  // In the menu Return acts on the entry the keys are on: "Reset", back to
  // the title, where Return starts a run.
  PressKey("Escape");
  EXPECT_EQ(WaitForPicture(at, menu, WholePicture, "menu"), 0);
  PressKey("Down");
  EXPECT_EQ(WaitForPicture(at, onReset, WholePicture, "on-reset"), 0);
  PressKey("Return");
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "title-by-reset"), 0);
  PressKey("Return");
  EXPECT_EQ(WaitForPicture(at, playing, ScoreLineStart, "run-by-return"), 0);

  kill(games_.back().pid, SIGTERM);
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status)) << "the game did not end";
  EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);
  EXPECT_EQ(StateValue(ReadText(folder_ + "/end.json"), "GameState"), 1) << "a run is under way at the end";
}
