// The sprite sheet read as a player reads the field: harm has a colour of
// its own, the bird is set apart from everything else and stays apart from
// its invincible self on the grey displays, the invincible bird is the
// lightest thing among what it flies through (in the sheet and in frames of
// the long reference run), pickups wear a glint that no creature has, every
// picture keeps its shape on the 2-bit display, popups read digit by digit,
// and the background lies behind what the bird meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/launch_options.h"
#include "app/session_runner.h"
#include "game/bird.h"
#include "game/creatures.h"
#include "game/items.h"
#include "gfx/blitter.h"
#include "gfx/sprite_sheet.h"
#include "test_support.h"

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

// CIE lightness L* (0 black .. 100 white) of the colour as a display shows
// it, from its sRGB channels.
double LightnessOf(uint16_t p) {
  const Rgb c = Widen(p);
  auto linear = [](int32_t v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  const double y = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  return y > 216.0 / 24389 ? 116 * std::cbrt(y) - 16 : y * 24389.0 / 27;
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
Rect ItemCell(int32_t kind) { return {16 * (kind - 1), 16, 16, 16}; }
Rect LinkCell(int32_t v) { return {16 * v, 176, 16, 16}; }
constexpr Rect Bone = {0, 16, 16, 16};
constexpr int32_t HazardKind = 10;

std::vector<Rect> ItemCells() {
  std::vector<Rect> cells = {ItemCell(1)};
  for (int32_t k = 3; k <= 15; ++k) cells.push_back(ItemCell(k));
  return cells;
}

std::vector<Rect> LinkCells() {
  std::vector<Rect> cells;
  for (int32_t v = 0; v < 16; ++v) cells.push_back(LinkCell(v));
  return cells;
}

// Everything the bird can take: the items of kinds 1 and 3..15 and the
// sixteen link pictures.
std::vector<Rect> PickupCells() {
  std::vector<Rect> cells = ItemCells();
  for (const Rect& r : LinkCells()) cells.push_back(r);
  return cells;
}

// The frames of the creatures that are there (not the obstacle, not the
// sparkle of one appearing).
std::vector<Rect> LiveCreatureCells() {
  std::vector<Rect> cells;
  for (int32_t f = 6; f < 32; ++f) cells.push_back(CreatureCell(f));
  return cells;
}

std::vector<Rect> InvincibleBirdCells() {
  std::vector<Rect> cells;
  for (int32_t pose = 0; pose < 12; ++pose) cells.push_back(BirdCell(pose, true));
  return cells;
}

// The mean lightness of the lit pixels of some cells, every pixel counted
// once.
double MeanLightness(const std::vector<Rect>& cells) {
  double sum = 0;
  int32_t lit = 0;
  for (const Rect& r : cells) {
    for (int32_t y = r.y; y < r.y + r.h; ++y) {
      for (int32_t x = r.x; x < r.x + r.w; ++x) {
        if (Pixel(x, y) == 0) continue;
        sum += LightnessOf(Pixel(x, y));
        ++lit;
      }
    }
  }
  return lit ? sum / lit : 0;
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
// yellow one in value, pixel by pixel: on average at least two of the 16
// grey levels, and a level of the 2-bit display's four in at least a third
// of its pixels (the yellow bird's light rim round a darker body against the
// invincible bird's dark rim round a lighter one).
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
        gray4 += std::abs(Gray4(a) - Gray4(b));
        gray2 += Gray2(a) != Gray2(b);
      }
    }
    ASSERT_GT(lit, 0);
    EXPECT_GE(gray4, 2 * lit) << "mean 16-level difference " << double(gray4) / lit;
    EXPECT_GE(3 * gray2, lit) << "share of pixels on another 4-level grey " << double(gray2) / lit;
  }
}

// While invincible the bird rams what it meets, and the eye must find it
// first: its mean lightness lies above that of the items, of the link
// pictures, of the live creatures and of the bone, which a long run leaves
// by the hundred and which is kept dim, between L* 55 and 60.
TEST(SpriteSheetLegibility, InvincibleBirdIsLighterThanWhatItFliesAmong) {
  const double bird = MeanLightness(InvincibleBirdCells());
  const struct {
    const char* what;
    double lightness;
  } others[] = {
      {"the items", MeanLightness(ItemCells())},
      {"the link pictures", MeanLightness(LinkCells())},
      {"the live creatures", MeanLightness(LiveCreatureCells())},
      {"the bone", MeanLightness({Bone})},
  };
  for (const auto& other : others) EXPECT_GT(bird, other.lightness) << other.what;
  const double bone = MeanLightness({Bone});
  EXPECT_GE(bone, 55.0);
  EXPECT_LE(bone, 60.0);
  // The brightest creature stays darker than the invincible bird, and the
  // creatures as a whole darker than the pickups: harm recedes, help stands out.
  for (const Rect& cell : LiveCreatureCells()) {
    EXPECT_LT(MeanLightness({cell}), bird) << "creature cell at (" << cell.x << "," << cell.y << ")";
  }
  EXPECT_LT(MeanLightness(LiveCreatureCells()), MeanLightness(PickupCells()));
}

// The 2-bit display shows only the top two bits of red: every creature frame
// and every pickup keeps at least half of its lit pixels off black there.
TEST(SpriteSheetLegibility, EveryCreatureAndPickupKeepsHalfItsPixelsOnTheTwoBitDisplay) {
  std::vector<Rect> cells = PickupCells();
  for (int32_t f = 0; f < 32; ++f) cells.push_back(CreatureCell(f));
  for (const Rect& cell : cells) {
    int32_t lit = 0, shown = 0;
    for (int32_t y = cell.y; y < cell.y + cell.h; ++y) {
      for (int32_t x = cell.x; x < cell.x + cell.w; ++x) {
        if (Pixel(x, y) == 0) continue;
        ++lit;
        shown += Gray2(Pixel(x, y)) > 0;
      }
    }
    ASSERT_GT(lit, 0);
    EXPECT_GE(2 * shown, lit) << "cell at (" << cell.x << "," << cell.y << "): " << shown << " of " << lit;
  }
}

// Help and harm by look: one colour is worn by every pickup (the hazard
// excepted, which hurts) in one or two pixels, a glint, and by no creature,
// not the hazard and not the bird.
TEST(SpriteSheetLegibility, EveryPickupWearsAGlintNoCreatureHas) {
  std::vector<Rect> helps;
  for (const Rect& r : PickupCells()) {
    if (r.y != ItemCell(HazardKind).y || r.x != ItemCell(HazardKind).x) helps.push_back(r);
  }
  std::set<uint16_t> shared = Colours(helps.front());
  for (const Rect& r : helps) {
    std::set<uint16_t> kept;
    for (uint16_t p : Colours(r)) {
      if (shared.count(p)) kept.insert(p);
    }
    shared = kept;
  }
  std::vector<Rect> others = {ItemCell(HazardKind)};
  for (int32_t f = 0; f < 32; ++f) others.push_back(CreatureCell(f));
  for (int32_t pose = 0; pose < 12; ++pose) {
    others.push_back(BirdCell(pose, false));
    others.push_back(BirdCell(pose, true));
  }
  for (const Rect& r : others) {
    for (uint16_t p : Colours(r)) shared.erase(p);
  }
  ASSERT_FALSE(shared.empty()) << "no colour is worn by every pickup and by nothing else";
  bool somePickupHasASmallGlint = false;
  for (uint16_t glint : shared) {
    bool small = true;
    for (const Rect& r : helps) {
      int32_t count = 0;
      for (int32_t y = r.y; y < r.y + r.h; ++y) {
        for (int32_t x = r.x; x < r.x + r.w; ++x) count += Pixel(x, y) == glint;
      }
      small = small && count <= 2;
    }
    somePickupHasASmallGlint = somePickupHasASmallGlint || small;
  }
  EXPECT_TRUE(somePickupHasASmallGlint) << "the shared colour is a glint of one or two pixels in every pickup";
}

// The obstacle hurts: a solid thing of middle lightness (L* 45 to 55), not
// faint brackets as dim as the stars.
TEST(SpriteSheetLegibility, ObstacleIsASolidThingOfMiddleLightness) {
  const Rect obstacle = CreatureCell(0);
  int32_t lit = 0;
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) lit += Lit(obstacle, x, y);
  }
  EXPECT_GE(2 * lit, 16 * 16) << "lit pixels " << lit << " of the cell's 256";
  EXPECT_GE(MeanLightness({obstacle}), 45.0);
  EXPECT_LE(MeanLightness({obstacle}), 55.0);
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

// A three-digit popup shows three separate digit shapes in its top five
// rows, each white at its brightest: its light pixels (L* above 50, the
// dark hollows and the ink shadow left out) fall into three pieces that do
// not touch, not even at a corner.
TEST(SpriteSheetLegibility, ThreeDigitPopupsShowThreeSeparateDigits) {
  for (int32_t v = 10; v <= 32; ++v) {
    SCOPED_TRACE(testing::Message() << "popup of " << v * 10);
    const int32_t x0 = (v - 1) * 8;
    auto light = [&](int32_t x, int32_t y) {
      return x >= 0 && x < 8 && y >= 0 && y < 5 && Pixel(x0 + x, 72 + y) != 0 && LightnessOf(Pixel(x0 + x, 72 + y)) > 50;
    };
    int32_t piece[5][8] = {};
    int32_t pieces = 0;
    std::vector<uint16_t> brightest;
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < 8; ++x) {
        if (!light(x, y) || piece[y][x]) continue;
        ++pieces;
        brightest.push_back(0);
        std::vector<std::pair<int32_t, int32_t>> open = {{x, y}};
        piece[y][x] = pieces;
        while (!open.empty()) {
          const auto [px, py] = open.back();
          open.pop_back();
          if (Brightness(Pixel(x0 + px, 72 + py)) > Brightness(brightest.back())) brightest.back() = Pixel(x0 + px, 72 + py);
          for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
              if (light(px + dx, py + dy) && !piece[py + dy][px + dx]) {
                piece[py + dy][px + dx] = pieces;
                open.push_back({px + dx, py + dy});
              }
            }
          }
        }
      }
    }
    EXPECT_EQ(pieces, 3);
    for (uint16_t p : brightest) EXPECT_EQ(p, 0xFFFF) << "the digits are white";
  }
}

namespace {

// The mean lightness of what frames show where things are drawn, gathered
// while the long reference run plays: the invincible bird's cell, and the
// cells of the bones, of the other pickups and of the live creatures.
struct FieldLightness {
  double sum[4] = {};
  int64_t count[4] = {};
  double Mean(int i) const { return count[i] ? sum[i] / count[i] : 0; }
};
enum { BirdPlace, BonePlace, PickupPlace, CreaturePlace };

void AddCell(FieldLightness& field, int kind, int32_t x, int32_t y) {
  for (int32_t j = std::max(y, 0); j < std::min(y + 16, ScreenHeight); ++j) {
    for (int32_t i = std::max(x, 0); i < std::min(x + 16, ScreenWidth); ++i) {
      const uint16_t p = BackBuffer[j * ScreenWidth + i];
      if (p == 0) continue;
      field.sum[kind] += LightnessOf(p);
      ++field.count[kind];
    }
  }
}

void MeasureField(uint32_t, void* context) {
  FieldLightness& field = *static_cast<FieldLightness*>(context);
  if (PlayerDead || MutekiTimer == 0) return;
  AddCell(field, BirdPlace, PlayerX, PlayerY);
  for (int i = 0; i < ItemSlots; ++i) {
    if (ItemTable.Kind[i] == NoItem || ItemTable.Kind[i] == Hazard) continue;
    AddCell(field, ItemTable.Kind[i] == Turner ? BonePlace : PickupPlace, ItemTable.X[i], ItemTable.Y[i]);
  }
  for (int i = 0; i < CreatureSlots; ++i) {
    if (CreatureTable.Kind[i] > Appearing) AddCell(field, CreaturePlace, CreatureTable.X[i], CreatureTable.Y[i]);
  }
}

}  // namespace

using SpriteSheetLegibilityInPlay = DeviceTest;

// In the frames of the long reference run where the bird is invincible, its
// cell as drawn (popups and bones over it included) is lighter on average
// than the cells of the bones, of the other pickups and of the creatures.
TEST_F(SpriteSheetLegibilityInPlay, TheInvincibleBirdIsTheLightestThingOnTheLongRunsField) {
  setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
  LaunchOptions options;
  options.headless = true;
  options.replayPath = std::string(TAVONI_TEST_DATA) + "/replays/long-run.tvr";
  options.settingsPath = folder_ + "/end.sav";
  FieldLightness field;
  ASSERT_EQ(RunHeadless(options, MeasureField, &field), 0);
  unsetenv("XDG_DATA_HOME");
  ASSERT_GT(field.count[BirdPlace], 0) << "the run has invincible frames";
  ASSERT_GT(field.count[BonePlace], 0);
  const double bird = field.Mean(BirdPlace);
  EXPECT_GT(bird, field.Mean(BonePlace)) << "bones";
  EXPECT_GT(bird, field.Mean(PickupPlace)) << "pickups";
  EXPECT_GT(bird, field.Mean(CreaturePlace)) << "creatures";
  RecordProperty("invincibleBird", std::to_string(bird));
  RecordProperty("bones", std::to_string(field.Mean(BonePlace)));
  RecordProperty("pickups", std::to_string(field.Mean(PickupPlace)));
  RecordProperty("creatures", std::to_string(field.Mean(CreaturePlace)));
}
