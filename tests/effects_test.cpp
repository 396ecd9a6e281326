// Shots, debris fragments and score popups.
#include <gtest/gtest.h>

#include <cstring>

#include "game/bird.h"
#include "game/effects.h"
#include "game/items.h"
#include "picture_checks.h"
#include "test_support.h"

namespace {

class EffectsTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    PlayerX = 112;
    PlayerY = 152;
    Power = 3;
    HurtCooldown = 0;
    MutekiTimer = 0;
  }

  int CountShots() const {
    int n = 0;
    for (int i = 0; i < ShotSlots; ++i) n += ShotTable.Active[i] ? 1 : 0;
    return n;
  }

  int CountPopups() const {
    int n = 0;
    for (int i = 0; i < PopupSlots; ++i) n += PopupTable.Life[i] ? 1 : 0;
    return n;
  }
};

}  // namespace

TEST_F(EffectsTest, ShotsAimAtWhereTheBirdIs) {
  struct Case {
    int32_t fromX, fromY, birdX, birdY, dx, dy;
  };
  const Case cases[] = {
      {112, 152, 112, 152, 4, 0},    // from the bird's own position: right
      {100, 100, 140, 110, 4, 1},    // 10 x 4 div 40
      {100, 100, 60, 70, -4, -3},    // 30 x 4 div 40, both toward the bird
      {100, 100, 100, 140, 0, 4},    // straight down
      {100, 100, 100, 60, 0, -4},    // straight up
      {100, 100, 70, 70, -4, -4},    // a diagonal takes the second branch
      {100, 100, 102, 100, 4, 2},    // a zero y distance counts as 1
      {100, 100, 95, 160, 0, 4},     // 5 x 4 div 60 truncates to 0
  };
  for (const Case& c : cases) {
    StartFreshDevice();
    PlayerX = c.birdX;
    PlayerY = c.birdY;
    SpawnShot(c.fromX, c.fromY);
    ASSERT_EQ(ShotTable.Active[0], 1);
    EXPECT_EQ(ShotTable.DX[0], c.dx) << c.fromX << "," << c.fromY << " at " << c.birdX << "," << c.birdY;
    EXPECT_EQ(ShotTable.DY[0], c.dy) << c.fromX << "," << c.fromY << " at " << c.birdX << "," << c.birdY;
    EXPECT_EQ(ShotTable.X[0], c.fromX);
    EXPECT_EQ(ShotTable.Y[0], c.fromY);
  }
}

TEST_F(EffectsTest, AShotKeepsItsCourseAndSixteenFillTheTable) {
  PlayerX = 200;
  PlayerY = 152;
  SpawnShot(40, 152);
  PlayerX = 20;  // the bird moves on; the shot does not follow
  UpdateShots();
  UpdateShots();
  EXPECT_EQ(ShotTable.X[0], 48);
  EXPECT_EQ(ShotTable.DX[0], 4);

  for (int i = 1; i < 20; ++i) SpawnShot(40, 40);
  EXPECT_EQ(CountShots(), ShotSlots);
  ShotTable.Active[5] = 0;
  SpawnShot(60, 70);  // takes the first free slot
  EXPECT_EQ(ShotTable.Active[5], 1);
  EXPECT_EQ(ShotTable.X[5], 60);
}

TEST_F(EffectsTest, AShotHitsWhenItsCentreLiesInsideTheBird) {
  struct Case {
    int32_t shotX, shotY;  // the position after this frame's step
    bool hits;
  };
  // Bird at (112, 152): the centre (x + 2, y + 2) must lie strictly between
  // 112 and 127, and between 152 and 167.
  const Case cases[] = {
      {111, 151, true},   // centre (113, 153)
      {110, 152, false},  // centre x 112, on the edge
      {124, 164, true},   // centre (126, 166)
      {125, 152, false},  // centre x 127
      {115, 165, false},  // centre y 167
  };
  for (const Case& c : cases) {
    StartFreshDevice();
    PlayerX = 112;
    PlayerY = 152;
    Power = 3;
    ShotTable.Active[0] = 1;
    ShotTable.X[0] = c.shotX;
    ShotTable.Y[0] = c.shotY - 4;
    ShotTable.DX[0] = 0;
    ShotTable.DY[0] = 4;
    UpdateShots();
    EXPECT_EQ(ShotTable.Active[0], c.hits ? 0 : 1) << c.shotX << "," << c.shotY;
    EXPECT_EQ(Power, c.hits ? 2 : 3) << c.shotX << "," << c.shotY;
    EXPECT_EQ(HurtCooldown, c.hits ? 12 : 0) << c.shotX << "," << c.shotY;
  }
}

TEST_F(EffectsTest, AShotLeavingTheFieldCanStillHitInThatFrame) {
  // From x 234 the step of 4 leaves the field (238 > 236); the bird sits
  // half off the right edge where the shot's centre lands.
  PlayerX = 230;
  PlayerY = 95;
  ShotTable.Active[0] = 1;
  ShotTable.X[0] = 234;
  ShotTable.Y[0] = 100;
  ShotTable.DX[0] = 4;
  ShotTable.DY[0] = 0;
  UpdateShots();
  EXPECT_EQ(ShotTable.Active[0], 0);
  EXPECT_EQ(Power, 2);
  EXPECT_EQ(HurtCooldown, 12);

  // The same shot with the bird elsewhere is simply gone, and its old
  // position is kept since it was not drawn.
  StartFreshDevice();
  PlayerX = 20;
  PlayerY = 200;
  Power = 3;
  ShotTable.Active[0] = 1;
  ShotTable.X[0] = 234;
  ShotTable.Y[0] = 100;
  ShotTable.DX[0] = 4;
  UpdateShots();
  EXPECT_EQ(ShotTable.Active[0], 0);
  EXPECT_EQ(ShotTable.X[0], 234);
  EXPECT_EQ(Power, 3);
}

TEST_F(EffectsTest, WhatAShotDoesDependsOnTheBirdsState) {
  struct Case {
    int32_t power, hurt, muteki;
    uint8_t dead;
    int32_t power2, hurt2, score2;
    int8_t active2;
    int popups;
  };
  const Case cases[] = {
      {3, 0, 0, 0, 2, 12, 0, 0, 0},    // hurt
      {0, 0, 0, 0, 0, 12, 0, 0, 0},    // power stays at 0
      {3, 5, 0, 0, 3, 5, 0, 1, 0},     // passes through while cooling down
      {3, 5, 9, 0, 3, 5, 0, 1, 0},     // even when invincible
      {3, 0, 9, 0, 3, 0, 1, 0, 1},     // invincible: a point and a popup
      {3, 0, 0, 1, 3, 0, 0, 1, 0},     // nothing hits a dead bird
  };
  for (const Case& c : cases) {
    StartFreshDevice();
    PlayerX = 112;
    PlayerY = 152;
    Power = c.power;
    HurtCooldown = c.hurt;
    MutekiTimer = c.muteki;
    PlayerDead = c.dead;
    ShotTable.Active[0] = 1;
    ShotTable.X[0] = 110;
    ShotTable.Y[0] = 152;
    ShotTable.DX[0] = 4;
    ShotTable.DY[0] = 0;
    UpdateShots();
    EXPECT_EQ(Power, c.power2);
    EXPECT_EQ(HurtCooldown, c.hurt2);
    EXPECT_EQ(Score, c.score2);
    EXPECT_EQ(ShotTable.Active[0], c.active2);
    EXPECT_EQ(CountPopups(), c.popups);
    if (c.popups) {
      EXPECT_EQ(PopupTable.X[0], 114 + 4);  // at the shot
      EXPECT_EQ(PopupTable.Y[0], 152 + 4);
      EXPECT_EQ(PopupTable.Value[0], 1);
    }
  }
}

TEST_F(EffectsTest, DebrisBurstsUpwardFromAroundTheCorner) {
  SpawnDebris(50, 80, 16, 32);
  for (int i = 0; i < 8; ++i) {
    EXPECT_GE(DebrisTable.Life[i], 12);
    EXPECT_LE(DebrisTable.Life[i], 15);
    EXPECT_EQ(DebrisTable.X[i], 52);
    EXPECT_EQ(DebrisTable.Y[i], 82);
    EXPECT_GE(DebrisTable.DX[i], -4);
    EXPECT_LE(DebrisTable.DX[i], 4);
    EXPECT_GE(DebrisTable.DY[i], -9);
    EXPECT_LE(DebrisTable.DY[i], -5);
    EXPECT_GE(DebrisTable.SheetX[i], 16);
    EXPECT_LE(DebrisTable.SheetX[i], 23);
    EXPECT_GE(DebrisTable.SheetY[i], 32);
    EXPECT_LE(DebrisTable.SheetY[i], 39);
  }
  EXPECT_EQ(DebrisTable.Life[8], 0);

  // With three slots free, three fragments are made; the others are skipped.
  for (int i = 0; i < DebrisSlots; ++i) DebrisTable.Life[i] = 5;
  DebrisTable.Life[3] = DebrisTable.Life[40] = DebrisTable.Life[63] = 0;
  SpawnDebris(100, 100, 0, 0);
  EXPECT_GE(DebrisTable.Life[3], 12);
  EXPECT_GE(DebrisTable.Life[40], 12);
  EXPECT_GE(DebrisTable.Life[63], 12);
}

TEST_F(EffectsTest, AFragmentFallsBackSpringsUpAtSevenAndDiesAtTheEdge) {
  DebrisTable.Life[0] = 15;
  DebrisTable.X[0] = 100;
  DebrisTable.Y[0] = 100;
  DebrisTable.DX[0] = 1;
  DebrisTable.DY[0] = 5;
  const int32_t dys[] = {6, 7, -4, -3};
  int32_t y = 100;
  int32_t dy = 5;
  for (int32_t expected : dys) {
    y += dy;
    UpdateDebris();
    EXPECT_EQ(DebrisTable.DY[0], expected);
    EXPECT_EQ(DebrisTable.Y[0], y);
    dy = expected;
  }
  EXPECT_EQ(DebrisTable.Life[0], 11);
  EXPECT_EQ(DebrisTable.X[0], 104);

  // Out at the top of the play field (y below 16) and at the sides.
  struct Case {
    int32_t x, y, dx, dy;
    bool survives;
  };
  const Case cases[] = {
      {100, 20, 0, -4, true},    // 16
      {100, 20, 0, -5, false},   // 15
      {234, 100, 2, 0, true},    // 236
      {234, 100, 3, 0, false},   // 237
      {2, 100, -2, 0, true},     // 0
      {2, 100, -3, 0, false},    // -1
      {100, 310, 0, 6, true},    // 316
      {100, 310, 0, 7, false},   // 317
  };
  for (const Case& c : cases) {
    StartFreshDevice();
    DebrisTable.Life[0] = 12;
    DebrisTable.X[0] = c.x;
    DebrisTable.Y[0] = c.y;
    DebrisTable.DX[0] = c.dx;
    DebrisTable.DY[0] = c.dy;
    UpdateDebris();
    EXPECT_EQ(DebrisTable.Life[0], c.survives ? 11 : 0) << c.x << "," << c.y;
  }

  // Life runs out after as many frames as it had.
  StartFreshDevice();
  DebrisTable.Life[0] = 3;
  DebrisTable.X[0] = 100;
  DebrisTable.Y[0] = 100;
  for (int i = 0; i < 3; ++i) UpdateDebris();
  EXPECT_EQ(DebrisTable.Life[0], 0);
}

TEST_F(EffectsTest, PopupsStayWhollyInsideThePlayField) {
  struct Case {
    int32_t x, y, shownX, shownY;
  };
  const Case cases[] = {
      {100, 310, 104, 312},
      {-16, 100, 0, 104},
      {240, 0, 232, 16},
      {228, 308, 232, 312},
      {-4, 12, 0, 16},
  };
  for (const Case& c : cases) {
    StartFreshDevice();
    SpawnPopup(c.x, c.y, 3);
    EXPECT_EQ(PopupTable.X[0], c.shownX) << c.x << "," << c.y;
    EXPECT_EQ(PopupTable.Y[0], c.shownY) << c.x << "," << c.y;
    EXPECT_EQ(PopupTable.Life[0], 17);
    EXPECT_EQ(PopupTable.Value[0], 3);
  }

  // The 33rd popup is not made.
  StartFreshDevice();
  for (int i = 0; i < 33; ++i) SpawnPopup(i, 50, 1);
  EXPECT_EQ(CountPopups(), PopupSlots);
  EXPECT_EQ(PopupTable.X[31], 31 + 4);
}

TEST_F(EffectsTest, TheChainFallsToZeroSeventeenFramesAfterTheLastPopup) {
  LinkCount = 7;
  // Frame F: the popup is made and the pass runs.
  SpawnPopup(60, 60, 7);
  UpdatePopups();
  for (int frame = 1; frame <= 16; ++frame) {
    EXPECT_EQ(LinkCount, 7) << "frame F + " << frame - 1;
    UpdatePopups();
  }
  EXPECT_EQ(LinkCount, 7) << "frame F + 16";
  EXPECT_EQ(PopupTable.Life[0], 0);
  UpdatePopups();  // F + 17: no popup was alive
  EXPECT_EQ(LinkCount, 0);

  // Any popup keeps it alive, whatever made it.
  LinkCount = 4;
  for (int frame = 0; frame < 40; ++frame) {
    if (frame % 16 == 0) SpawnPopup(10, 200, 1);
    UpdatePopups();
    EXPECT_EQ(LinkCount, 4) << frame;
  }
}

TEST_F(EffectsTest, APopupShowsForSixteenFrames) {
  ASSERT_TRUE(SheetHasPicture(3 * 8, 72, 8, 8)) << "the sheet has no popup pictures";
  SpawnPopup(96, 196, 4);  // shows 40 at (100, 200)
  for (int frame = 0; frame < 17; ++frame) {
    FillRectBlack(BackBuffer, 0, 16, 240, 304);
    UpdatePopups();
    if (frame < 16) {
      EXPECT_TRUE(ShowsSheetCell(100, 200, 24, 72, 8, 8)) << frame;
    } else {
      EXPECT_TRUE(ScreenIsBlack(100, 200, 8, 8)) << frame;
    }
  }
}

// Each value has its own picture: value v (10 v points) is the v-th cell of
// the popup row.
TEST_F(EffectsTest, EveryPopupValueShowsItsOwnCell) {
  for (int32_t value = 1; value <= 32; ++value) {
    const int32_t cellX = (value - 1) * 8;
    ASSERT_TRUE(SheetHasPicture(cellX, 72, 8, 8)) << "the sheet has no popup picture for " << value;
    std::memset(PopupTable.Life, 0, sizeof PopupTable.Life);
    SpawnPopup(56, 96, value);  // shows at (60, 100)
    FillRectBlack(BackBuffer, 0, 16, 240, 304);
    UpdatePopups();
    EXPECT_TRUE(ShowsSheetCell(60, 100, cellX, 72, 8, 8)) << value;
  }
}

TEST_F(EffectsTest, AShotIsDrawnOpaqueWhereItMoved) {
  ASSERT_TRUE(SheetHasPicture(240, 0, 4, 4)) << "the sheet has no shot picture";
  PlayerX = 200;
  PlayerY = 200;
  ShotTable.Active[0] = 1;
  ShotTable.X[0] = 50;
  ShotTable.Y[0] = 60;
  ShotTable.DX[0] = 4;
  ShotTable.DY[0] = 3;
  UpdateShots();
  // Opaque: the 4 x 4 cell exactly, key colour included.
  for (int32_t j = 0; j < 4; ++j) {
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(ScreenPixel(54 + i, 63 + j), SheetPixel(240 + i, j));
  }
}
