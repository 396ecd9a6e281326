/*
 * Checks text drawing pixel by pixel on the 240 x 320 back buffer, against the glyphs in the sheet
 * or against a second, simpler drawing. Each TextTest starts on a fresh device with a black
 * screen, and Screen copies the buffer so that one picture can be kept while the next is drawn.
 * Text positions are cells: column c starts at x 13 * c and row r at y 13 * r + 2.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/bird.h"
#include "game/items.h"
#include "game/score_line.h"
#include "gfx/blitter.h"
#include "gfx/sprite_sheet.h"
#include "gfx/text.h"
#include "test_support.h"

namespace {

std::vector<uint16_t> Screen() {
  return std::vector<uint16_t>(BackBuffer, BackBuffer + 240 * 320);
}

void ClearScreen() {
  FillRectBlack(BackBuffer, 0, 0, 240, 320);
}

// The sheet pixel of glyph ch at (u, v) within its 13 x 13 cell.
uint16_t GlyphPixel(unsigned char ch, int32_t u, int32_t v) {
  // The 2 skips the sheet's size header. 'A' is 65, so its cell is column 1 of glyph row 4, with
  // its corner at (13, 106).
  return SpriteSheet[2 + SheetWidth * ((ch / 16) * 13 + 54 + v) + (ch % 16) * 13 + u];
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartFreshDevice();
    ClearScreen();
  }
};

}  // namespace

// Column 2, row 3 puts 'A' at x 26..38, y 41..53, with 'g' directly to its right. The whole screen
// is scanned, so a stray pixel anywhere fails.
TEST_F(TextTest, GlyphsLieOnTheTextGrid) {
  DrawSheetText(2, 3, "Ag");
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t x = 0; x < 240; ++x) {
      uint16_t expected = 0;
      if (y >= 41 && y < 54 && x >= 26 && x < 39) expected = GlyphPixel('A', x - 26, y - 41);
      if (y >= 41 && y < 54 && x >= 39 && x < 52) expected = GlyphPixel('g', x - 39, y - 41);
      ASSERT_EQ(BackBuffer[240 * y + x], expected) << x << "," << y;
    }
  }
}

TEST_F(TextTest, EmptyTextAndCellsOffTheScreenDrawNothing) {
  DrawSheetText(3, 3, "");
  DrawSheetText(19, 3, "X");   // x 247: right of the screen
  DrawSheetText(0, 25, "X");   // y 327: below it
  DrawSheetText(-2, 3, "XY");  // both left of it
  EXPECT_EQ(Screen(), std::vector<uint16_t>(240 * 320, 0));
}

// 'Q' falls at x -13..-1 and is dropped, while 'B' still advances to x 0.
TEST_F(TextTest, AtColumnMinusOneTheSecondCharacterStartsTheLine) {
  DrawSheetText(-1, 1, "QB");
  const std::vector<uint16_t> shifted = Screen();
  ClearScreen();
  DrawSheetText(0, 1, "B");
  EXPECT_EQ(shifted, Screen());
}

TEST_F(TextTest, RowTwentyFourShowsOnlyTheTopSixPixelRows) {
  DrawSheetText(0, 24, "H");
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t x = 0; x < 13; ++x) {
      const uint16_t expected = y >= 314 ? GlyphPixel('H', x, y - 314) : 0;
      ASSERT_EQ(BackBuffer[240 * y + x], expected) << x << "," << y;
    }
  }
}

// Half of 18 minus the length, rounded down and never below 0: 5 characters leave 13, giving
// column 6, and 30 would give -6, so 0.
TEST(CentredColumn, HalvesTheRestOfTheEighteenColumns) {
  EXPECT_EQ(CentredColumn(0), 9);
  EXPECT_EQ(CentredColumn(5), 6);
  EXPECT_EQ(CentredColumn(14), 2);
  EXPECT_EQ(CentredColumn(15), 1);
  EXPECT_EQ(CentredColumn(16), 1);
  EXPECT_EQ(CentredColumn(17), 0);
  EXPECT_EQ(CentredColumn(18), 0);
  EXPECT_EQ(CentredColumn(30), 0);  // longer than the screen: from the left edge
}

// The expected picture is drawn by hand from the literal text and copied before the game draws its
// own. The score appears with a 0 appended, right-aligned in six places that widen when needed: 57
// reads 570 and 123456 takes seven.
TEST_F(TextTest, ScoreLineIsCentredOnTheBlueBand) {
  struct Case {
    int32_t score, power;
    const char* text;
    int32_t column;
  };
  const Case cases[] = {
      {0, 3, "SC-    00 PW-3", 2},            // a zero score reads 00
      {57, 3, "SC-   570 PW-3", 2},
      {12345, 10, "SC-123450 PW-10", 1},
      {123456, 3, "SC-1234560 PW-3", 1},
      {123456, 10, "SC-1234560 PW-10", 1},
      {123456, 100, "SC-1234560 PW-100", 0},  // ends at x 220
      {-5, 0, "SC-   -50 PW-0", 2},
  };
  for (const Case& c : cases) {
    ClearScreen();
    FillRectBlue(BackBuffer, 0, 0, 240, 16);
    DrawSheetText(c.column, 0, c.text);
    const std::vector<uint16_t> expected = Screen();

    ClearScreen();
    Score = c.score;
    Power = c.power;
    DrawScoreLine();
    EXPECT_EQ(Screen(), expected) << c.text;
  }
  // The band shows through the padding of the score field.
  Score = 0;
  Power = 3;
  DrawScoreLine();
  // With the text at column 2, "SC-" fills columns 2..4 and the padding starts at column 5; this
  // is the middle of that cell, (71, 8).
  EXPECT_EQ(BackBuffer[240 * 8 + 13 * 5 + 6], BandBlue);
}
