// The generated sprite sheet held to the layout the game draws from: where
// pictures must be keyed, where they must be solid, which cells must stay
// empty, and the font that TintRect recolours.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/sprite_sheet.h"

namespace {

uint16_t Pixel(int32_t x, int32_t y) { return SpriteSheet[2 + y * SheetWidth + x]; }

struct Rect {
  int32_t x, y, w, h;
};

int32_t LitPixels(const Rect& r) {
  int32_t lit = 0;
  for (int32_t y = r.y; y < r.y + r.h; ++y) {
    for (int32_t x = r.x; x < r.x + r.w; ++x) lit += Pixel(x, y) != 0;
  }
  return lit;
}

std::vector<uint16_t> Cell(const Rect& r) {
  std::vector<uint16_t> pixels;
  for (int32_t y = r.y; y < r.y + r.h; ++y) {
    for (int32_t x = r.x; x < r.x + r.w; ++x) pixels.push_back(Pixel(x, y));
  }
  return pixels;
}

Rect GlyphCell(int32_t code) { return {(code % 16) * 13, (code / 16) * 13 + 54, 13, 13}; }

constexpr Rect Logo = {193, 145, 61, 27};

// Every keyed 16 x 16 cell the game draws: both bird rows, the item row
// (kinds 1..15, the money bag copy at kind 2 included), both creature rows
// and the link pictures.
std::vector<Rect> KeyedSixteenCells() {
  std::vector<Rect> cells;
  for (int32_t f = 0; f < 12; ++f) cells.push_back({16 * f, 0, 16, 16});
  for (int32_t f = 0; f < 12; ++f) cells.push_back({16 * f, 160, 16, 16});
  for (int32_t k = 1; k <= 15; ++k) cells.push_back({16 * (k - 1), 16, 16, 16});
  for (int32_t f = 0; f < 32; ++f) cells.push_back({(f % 16) * 16, (f / 16 + 2) * 16, 16, 16});
  for (int32_t v = 0; v < 16; ++v) cells.push_back({16 * v, 176, 16, 16});
  return cells;
}

}  // namespace

TEST(SpriteSheet, HeaderNamesTheSheetSize) {
  EXPECT_EQ(SpriteSheet[0], 256);
  EXPECT_EQ(SpriteSheet[1], 192);
}

// A keyed picture with a lit corner would show the square edge of its cell.
TEST(SpriteSheet, KeyedCellsHoldAPictureOnAKeyedBackground) {
  for (const Rect& c : KeyedSixteenCells()) {
    SCOPED_TRACE(testing::Message() << "cell at (" << c.x << "," << c.y << ")");
    EXPECT_EQ(Pixel(c.x, c.y), 0);
    EXPECT_EQ(Pixel(c.x + 15, c.y), 0);
    EXPECT_EQ(Pixel(c.x, c.y + 15), 0);
    EXPECT_EQ(Pixel(c.x + 15, c.y + 15), 0);
    EXPECT_GT(LitPixels(c), 0);
  }
  for (int32_t s = 0; s < 4; ++s) {
    SCOPED_TRACE(testing::Message() << "star " << s);
    const Rect star = {8 * s, 64, 5, 5};
    EXPECT_NE(Pixel(star.x + 2, star.y + 2), 0);
    EXPECT_EQ(Pixel(star.x, star.y), 0);
    EXPECT_EQ(Pixel(star.x + 4, star.y), 0);
    EXPECT_EQ(Pixel(star.x, star.y + 4), 0);
    EXPECT_EQ(Pixel(star.x + 4, star.y + 4), 0);
  }
}

TEST(SpriteSheet, CellsTheGameNeverDrawsAreEmpty) {
  // The gap right of the bird row and the rest of the shot's cell.
  EXPECT_EQ(LitPixels({192, 0, 48, 16}), 0);
  EXPECT_EQ(LitPixels({244, 0, 12, 4}), 0);
  EXPECT_EQ(LitPixels({240, 4, 16, 12}), 0);
}

// The opaque copies take the whole rectangle, so a 0 inside one would punch
// a black hole into the screen.
TEST(SpriteSheet, OpaquePicturesAreSolid) {
  const Rect solid[] = {
      {240, 0, 4, 4},     // enemy shot
      {240, 16, 16, 16},  // menu icon
      {32, 64, 224, 4},   // invincibility bar
      Logo,
  };
  for (const Rect& r : solid) {
    SCOPED_TRACE(testing::Message() << "rectangle at (" << r.x << "," << r.y << ")");
    EXPECT_EQ(LitPixels(r), r.w * r.h);
  }
}

TEST(SpriteSheet, InvincibleRowShowsTheTwelvePosesAndEndsBeforeTheLogo) {
  for (int32_t f = 0; f < 12; ++f) {
    SCOPED_TRACE(testing::Message() << "pose " << f);
    const std::vector<uint16_t> yellow = Cell({16 * f, 0, 16, 16});
    const std::vector<uint16_t> orange = Cell({16 * f, 160, 16, 16});
    bool recoloured = false;
    for (size_t i = 0; i < yellow.size(); ++i) {
      ASSERT_EQ(yellow[i] == 0, orange[i] == 0) << "pixel " << i << " of the silhouette";
      recoloured = recoloured || yellow[i] != orange[i];
    }
    EXPECT_TRUE(recoloured);
  }
  // Nothing right of x 191 on the bird's rows but the logo, and nothing
  // below the logo's last row 171.
  EXPECT_EQ(LitPixels({192, 160, 1, 16}), 0);
  EXPECT_EQ(LitPixels({193, 172, 63, 4}), 0);
  EXPECT_EQ(LitPixels({254, 145, 2, 27}), 0);
}

// Each heading flaps through three different poses, and every moving
// creature kind changes picture between its frames.
TEST(SpriteSheet, AnimationFramesDiffer) {
  for (int32_t heading = 0; heading < 4; ++heading) {
    const int32_t f = 3 * heading;
    SCOPED_TRACE(testing::Message() << "bird heading " << heading);
    EXPECT_NE(Cell({16 * f, 0, 16, 16}), Cell({16 * (f + 1), 0, 16, 16}));
    EXPECT_NE(Cell({16 * (f + 1), 0, 16, 16}), Cell({16 * (f + 2), 0, 16, 16}));
    EXPECT_NE(Cell({16 * f, 0, 16, 16}), Cell({16 * (f + 2), 0, 16, 16}));
  }
  // First frame and frame count of each animated creature kind; the sparkle
  // 1..5 must grow.
  const int32_t groups[][2] = {{1, 5},  {6, 2},  {8, 2},  {10, 2}, {12, 2}, {14, 2}, {16, 2},
                               {18, 3}, {21, 3}, {24, 2}, {26, 2}, {28, 2}, {30, 2}};
  for (const auto& group : groups) {
    for (int32_t i = 1; i < group[1]; ++i) {
      const int32_t a = group[0] + i - 1, b = group[0] + i;
      SCOPED_TRACE(testing::Message() << "creature frames " << a << " and " << b);
      EXPECT_NE(Cell({(a % 16) * 16, (a / 16 + 2) * 16, 16, 16}),
                Cell({(b % 16) * 16, (b / 16 + 2) * 16, 16, 16}));
    }
  }
  for (int32_t f = 1; f < 5; ++f) {
    EXPECT_LT(LitPixels({16 * f, 32, 16, 16}), LitPixels({16 * (f + 1), 32, 16, 16}));
  }
}

TEST(SpriteSheet, PopupsAreDistinctWithTheirDigitsInTheTopSixRows) {
  std::vector<std::vector<uint16_t>> seen;
  for (int32_t v = 1; v <= 32; ++v) {
    SCOPED_TRACE(testing::Message() << "popup of value " << v);
    const Rect cell = {(v - 1) * 8, 72, 8, 8};
    EXPECT_GT(LitPixels({cell.x, cell.y, 8, 6}), 8);
    EXPECT_EQ(LitPixels({cell.x, cell.y + 6, 8, 2}), 0);
    const std::vector<uint16_t> picture = Cell(cell);
    for (const auto& other : seen) EXPECT_NE(picture, other);
    seen.push_back(picture);
  }
}

// TintRect turns every lit pixel of a text to the tint, so glyphs may hold
// nothing but white and the key; the space is empty and every other
// printable character shows.
TEST(SpriteSheet, FontIsWhiteAndEveryPrintableCharacterShows) {
  for (int32_t code = 32; code <= 126; ++code) {
    SCOPED_TRACE(testing::Message() << "glyph " << code);
    Rect cell = GlyphCell(code);
    // The logo covers the columns of the '~' cell from x 193 on.
    if (code == 126) cell.w = Logo.x - cell.x;
    const int32_t lit = LitPixels(cell);
    if (code == 32) {
      EXPECT_EQ(lit, 0);
    } else {
      EXPECT_GT(lit, 0);
    }
    for (uint16_t p : Cell(cell)) {
      if (p != 0) {
        ASSERT_EQ(p, 0xFFFF);
      }
    }
  }
}

// The logo lies over the cells of 126 and 127 alone (the font test above
// keeps it out of every other glyph cell); no glyph pixel reaches into it,
// as the logo itself uses no white.
TEST(SpriteSheet, NoGlyphReachesIntoTheLogo) {
  int32_t white = 0;
  for (uint16_t p : Cell(Logo)) white += p == 0xFFFF;
  EXPECT_EQ(white, 0);
}
