// The sprite sheet read as a player reads the field: harm has a colour of
// its own, the bird is set apart from everything else and stays apart from
// its invincible self on the grey displays, and the background lies behind
// what the bird meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "gfx/sprite_sheet.h"

namespace {

uint16_t Pixel(int32_t x, int32_t y) { return SpriteSheet[2 + y * SheetWidth + x]; }

struct Rect {
  int32_t x, y, w, h;
};

// The stored colour widened back to 8 bits a channel, as a display shows it.
struct Rgb {
  int32_t r, g, b;
};

Rgb Widen(uint16_t p) {
  const int32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

int32_t Distance(uint16_t a, uint16_t b) {
  const Rgb x = Widen(a), y = Widen(b);
  return std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b);
}

int32_t Brightness(uint16_t p) {
  const Rgb c = Widen(p);
  return c.r + c.g + c.b;
}

// The grey levels the handheld's grey displays show for a pixel: 16 levels
// from the sum of the raw fields, 4 levels from the top two bits of red.
int32_t Gray4(uint16_t p) { return ((p >> 11) + ((p >> 5) & 63) + (p & 31)) >> 3; }
int32_t Gray2(uint16_t p) { return p >> 14; }

std::set<uint16_t> Colours(const Rect& r) {
  std::set<uint16_t> colours;
  for (int32_t y = r.y; y < r.y + r.h; ++y) {
    for (int32_t x = r.x; x < r.x + r.w; ++x) {
      if (Pixel(x, y) != 0) colours.insert(Pixel(x, y));
    }
  }
  return colours;
}

uint16_t Brightest(const Rect& r) {
  uint16_t best = 0;
  for (uint16_t p : Colours(r)) {
    if (Brightness(p) > Brightness(best)) best = p;
  }
  return best;
}

Rect BirdCell(int32_t pose, bool invincible) { return {16 * pose, invincible ? 160 : 0, 16, 16}; }
Rect CreatureCell(int32_t f) { return {(f % 16) * 16, (f / 16 + 2) * 16, 16, 16}; }

// Everything the bird can take: the items of kinds 1 and 3..15 and the
// sixteen link pictures.
std::vector<Rect> PickupCells() {
  std::vector<Rect> cells;
  cells.push_back({0, 16, 16, 16});
  for (int32_t k = 3; k <= 15; ++k) cells.push_back({16 * (k - 1), 16, 16, 16});
  for (int32_t v = 0; v < 16; ++v) cells.push_back({16 * v, 176, 16, 16});
  return cells;
}

constexpr Rect EnemyShot = {240, 0, 4, 4};

bool Lit(const Rect& cell, int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < cell.w && y < cell.h && Pixel(cell.x + x, cell.y + y) != 0;
}

// The lit pixels of a cell on the edge of its silhouette.
std::vector<uint16_t> EdgePixels(const Rect& cell) {
  std::vector<uint16_t> edge;
  for (int32_t y = 0; y < cell.h; ++y) {
    for (int32_t x = 0; x < cell.w; ++x) {
      if (!Lit(cell, x, y)) continue;
      if (!Lit(cell, x - 1, y) || !Lit(cell, x + 1, y) || !Lit(cell, x, y - 1) || !Lit(cell, x, y + 1)) {
        edge.push_back(Pixel(cell.x + x, cell.y + y));
      }
    }
  }
  return edge;
}

}  // namespace

// Late in a run the field fills with pickups; a shot among them must not
// share their colours. It is one solid colour, and every pixel of every
// pickup lies at least 60 summed 8-bit steps of red, green and blue from it.
TEST(SpriteSheetLegibility, EnemyShotHasAColourNoPickupComesNear) {
  const std::set<uint16_t> shot = Colours(EnemyShot);
  ASSERT_EQ(shot.size(), 1u) << "the shot is a solid square";
  const uint16_t harm = *shot.begin();
  int32_t nearest = 1 << 30;
  for (const Rect& cell : PickupCells()) {
    for (uint16_t p : Colours(cell)) {
      SCOPED_TRACE(testing::Message() << "pickup cell at (" << cell.x << "," << cell.y << "), colour 0x"
                                      << std::hex << p);
      EXPECT_GE(Distance(p, harm), 60);
      nearest = std::min(nearest, Distance(p, harm));
    }
  }
  RecordProperty("nearestPickupColour", nearest);
}

// The grey displays lose hue, so the invincible bird must differ from the
// yellow one in value: on average at least two of the 16 grey levels darker
// or lighter, and half a level of the 2-bit display's four.
TEST(SpriteSheetLegibility, InvincibleBirdDiffersInValueOnTheGreyDisplays) {
  for (int32_t pose = 0; pose < 12; ++pose) {
    SCOPED_TRACE(testing::Message() << "pose " << pose);
    const Rect normal = BirdCell(pose, false), invincible = BirdCell(pose, true);
    int32_t lit = 0, gray4 = 0, gray2 = 0;
    for (int32_t y = 0; y < 16; ++y) {
      for (int32_t x = 0; x < 16; ++x) {
        const uint16_t a = Pixel(normal.x + x, normal.y + y), b = Pixel(invincible.x + x, invincible.y + y);
        if (a == 0) continue;
        ++lit;
        gray4 += Gray4(a) - Gray4(b);
        gray2 += Gray2(a) - Gray2(b);
      }
    }
    ASSERT_GT(lit, 0);
    EXPECT_GE(std::abs(gray4), 2 * lit) << "mean 16-level difference " << double(gray4) / lit;
    EXPECT_GE(2 * std::abs(gray2), lit) << "mean 4-level difference " << double(gray2) / lit;
  }
}

// The bird wears a pale rim: the colour that runs round most of its
// silhouette in every pose, brighter than its body (its most common colour),
// and worn by no pickup and no creature.
TEST(SpriteSheetLegibility, BirdRimIsPaleAndItsOwn) {
  std::map<uint16_t, int32_t> edgeCount;
  for (int32_t pose = 0; pose < 12; ++pose) {
    for (uint16_t p : EdgePixels(BirdCell(pose, false))) ++edgeCount[p];
  }
  const uint16_t rim =
      std::max_element(edgeCount.begin(), edgeCount.end(), [](auto& a, auto& b) { return a.second < b.second; })
          ->first;
  for (int32_t pose = 0; pose < 12; ++pose) {
    SCOPED_TRACE(testing::Message() << "pose " << pose);
    const std::vector<uint16_t> edge = EdgePixels(BirdCell(pose, false));
    const auto onRim = std::count(edge.begin(), edge.end(), rim);
    EXPECT_GE(4 * onRim, 3 * static_cast<int64_t>(edge.size())) << "three quarters of the edge is rim";
    std::map<uint16_t, int32_t> count;
    const Rect cell = BirdCell(pose, false);
    for (int32_t y = 0; y < 16; ++y) {
      for (int32_t x = 0; x < 16; ++x) {
        if (Pixel(cell.x + x, cell.y + y) != 0) ++count[Pixel(cell.x + x, cell.y + y)];
      }
    }
    const uint16_t body =
        std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    EXPECT_GT(Brightness(rim), Brightness(body));
  }
  std::vector<Rect> others = PickupCells();
  for (int32_t f = 0; f < 32; ++f) others.push_back(CreatureCell(f));
  for (const Rect& cell : others) {
    SCOPED_TRACE(testing::Message() << "cell at (" << cell.x << "," << cell.y << ")");
    EXPECT_EQ(Colours(cell).count(rim), 0u);
  }
}

// The stars and the obstacles' clamps are background: no star has a white
// core, and nothing of theirs is as bright as the brightest pixel of any
// live creature (frames 6..31), so creatures and pickups draw the eye first.
TEST(SpriteSheetLegibility, StarsAndObstaclesStayDimmerThanLiveCreatures) {
  int32_t dimmestCreature = 1 << 30;
  for (int32_t f = 6; f < 32; ++f) dimmestCreature = std::min(dimmestCreature, Brightness(Brightest(CreatureCell(f))));
  std::vector<Rect> background = {CreatureCell(0)};
  for (int32_t s = 0; s < 4; ++s) background.push_back({8 * s, 64, 5, 5});
  for (const Rect& cell : background) {
    SCOPED_TRACE(testing::Message() << "cell at (" << cell.x << "," << cell.y << ")");
    EXPECT_EQ(Colours(cell).count(0xFFFF), 0u);
    EXPECT_LT(Brightness(Brightest(cell)), dimmestCreature);
  }
}

// Three-digit popups fill their eight columns, so touching digits are told
// apart by colour: the hundreds digit (columns 0-1), the tens digit (2-4)
// and the final 0 (5-7) share no colour but the ink of their shadow. A
// hundreds digit 1 takes one column, leaving column 1 as a gap.
TEST(SpriteSheetLegibility, ThreeDigitPopupsGiveEachDigitItsOwnTint) {
  for (int32_t v = 10; v <= 32; ++v) {
    SCOPED_TRACE(testing::Message() << "popup of " << v * 10);
    const int32_t x = (v - 1) * 8;
    const std::set<uint16_t> ink = Colours({x, 77, 8, 1});
    auto digit = [&](int32_t column, int32_t width) {
      std::set<uint16_t> tint;
      for (uint16_t p : Colours({x + column, 72, width, 5})) {
        if (!ink.count(p)) tint.insert(p);
      }
      return tint;
    };
    const std::set<uint16_t> hundreds = digit(0, 2), tens = digit(2, 3), zero = digit(5, 3);
    ASSERT_FALSE(hundreds.empty());
    ASSERT_FALSE(tens.empty());
    ASSERT_FALSE(zero.empty());
    for (uint16_t p : tens) {
      EXPECT_EQ(hundreds.count(p), 0u);
      EXPECT_EQ(zero.count(p), 0u);
    }
    for (uint16_t p : hundreds) EXPECT_EQ(zero.count(p), 0u);
    if (v < 20) {
      EXPECT_TRUE(Colours({x + 1, 72, 1, 6}).empty()) << "the gap after the 1";
    }
  }
}
