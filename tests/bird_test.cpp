// The bird: turning, movement, wrap-around and its blinking.
#include <gtest/gtest.h>

#include "game/bird.h"
#include "game/creatures.h"
#include "game/main_loop.h"
#include "game/new_game.h"
#include "game/random.h"
#include "game/screens.h"
#include "gfx/blitter.h"
#include "gfx/sprite_sheet.h"
#include "random_states.h"
#include "test_support.h"

namespace {

// Drives the bird's update and drawing one call at a time and checks the globals and back buffer
// they leave. Each test begins with a new game whose creature table has been emptied, so obstacles
// counted later come from the moves under test. The tests then set the position, heading or timers
// they depend on and go through Move, or call DrawPlayer directly. Headings run clockwise from 0:
// up, right, down, left.
class BirdTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ShowTitleScreen();
    NewGame();
    EmptyCreatures();
  }

  static void EmptyCreatures() {
    for (int i = 0; i < CreatureSlots; ++i) CreatureTable.Kind[i] = 0;
  }

  static int Obstacles() {
    int n = 0;
    for (int i = 0; i < CreatureSlots; ++i) n += CreatureTable.Kind[i] == Obstacle;
    return n;
  }

  // Whether the 16 x 16 sheet cell at (sx, sy) shows at (x, y): every one
  // of its non-key pixels is there. Sets `blank` when the cell is empty.
  static bool CellShows(int32_t x, int32_t y, int32_t sx, int32_t sy, bool* blank) {
    // A cell made only of key pixels leaves this true, so a caller must look at blank as well
    // before trusting a match.
    bool all = true;
    *blank = true;
    for (int32_t j = 0; j < 16; ++j) {
      for (int32_t i = 0; i < 16; ++i) {
        const uint16_t pixel = SpriteSheet[2 + (sy + j) * SheetWidth + sx + i];
        if (pixel == 0) continue;
        *blank = false;
        all = all && BackBuffer[(y + j) * ScreenWidth + x + i] == pixel;
      }
    }
    return all;
  }

  // One MovePlayer with the given keys held.
  static void Move(bool right, bool left) {
    // Both keys are written on every call, so a key held in the last frame counts as released
    // unless it is passed again.
    KeyPressed[KeyRight] = right ? 1 : 0;
    KeyPressed[KeyLeft] = left ? 1 : 0;
    MovePlayer();
  }
};

}  // namespace

TEST_F(BirdTest, APressTurnsOnceHoweverLongItIsHeld) {
  PlayerDir = DirRight;
  Move(true, false);
  EXPECT_EQ(PlayerDir, DirDown);
  for (int i = 0; i < 5; ++i) Move(true, false);
  EXPECT_EQ(PlayerDir, DirDown);
  Move(false, false);
  Move(true, false);
  EXPECT_EQ(PlayerDir, DirLeft);
  Move(false, false);
  Move(true, false);
  EXPECT_EQ(PlayerDir, DirUp);  // 3 + 1 comes round to 0
  Move(false, false);
  Move(true, false);
  EXPECT_EQ(PlayerDir, DirRight);

  // Right is let go in the same frame as left goes down; left still counts as a new press.
  Move(false, true);
  EXPECT_EQ(PlayerDir, DirUp);
  Move(false, true);
  EXPECT_EQ(PlayerDir, DirUp);
  Move(false, false);
  Move(false, true);
  EXPECT_EQ(PlayerDir, DirLeft);  // 0 - 1 becomes 3
}

// With both held from the start, the first frame takes the right turn, 0 to 1, and the second the
// left turn, 1 to 0. The three frames after that change nothing, since neither key has been
// released.
TEST_F(BirdTest, RightAndLeftTogetherTurnClockwiseThenBack) {
  PlayerDir = DirUp;
  Move(true, true);
  EXPECT_EQ(PlayerDir, DirRight);
  Move(true, true);
  EXPECT_EQ(PlayerDir, DirUp);
  for (int i = 0; i < 3; ++i) Move(true, true);
  EXPECT_EQ(PlayerDir, DirUp);
}

// The bird moves on its old heading before the turn counts: the first call takes x from 100 to
// 104, and only the second, now heading down, takes y from 100 to 104.
TEST_F(BirdTest, ATurnShowsInTheMovementOfTheNextFrame) {
  PlayerX = 100;
  PlayerY = 100;
  PlayerDir = DirRight;
  Move(true, false);
  EXPECT_EQ(PlayerX, 104);
  EXPECT_EQ(PlayerY, 100);
  EXPECT_EQ(PlayerDX, 4);
  EXPECT_LE(PlayerFrame, 2);  // still a right-flying frame
  Move(true, false);
  EXPECT_EQ(PlayerX, 104);
  EXPECT_EQ(PlayerY, 104);
  EXPECT_GE(PlayerFrame, 3);
  EXPECT_LE(PlayerFrame, 5);
}

TEST_F(BirdTest, HeadingGivesVelocityAndWingBeatFrames) {
  struct Case {
    int32_t dir, dx, dy, firstFrame;
  };
  const Case cases[] = {
      {DirUp, 0, -1, 9}, {DirRight, 1, 0, 0}, {DirDown, 0, 1, 3}, {DirLeft, -1, 0, 6}};
  // The wing beat runs 1, 2, 0, 0 from PlayerAnim 0 (table 0, 1, 2, 0).
  const int32_t beat[8] = {1, 2, 0, 0, 1, 2, 0, 0};
  for (const Case& c : cases) {
    for (int32_t bonus : {0, 3}) {
      // Eight steps at the higher speed of 7 cover 56 pixels, so from here the bird stays within
      // 44 to 156 across and 94 to 206 down, and no wrap disturbs the sums.
      PlayerX = 100;
      PlayerY = 150;
      PlayerDir = c.dir;
      PlayerAnim = 0;
      SpeedBonus = bonus;
      for (int step = 0; step < 8; ++step) {
        Move(false, false);
        EXPECT_EQ(PlayerFrame, c.firstFrame + beat[step]) << c.dir << " step " << step;
      }
      const int32_t speed = 4 + bonus;
      EXPECT_EQ(PlayerDX, c.dx * speed) << c.dir;
      EXPECT_EQ(PlayerDY, c.dy * speed) << c.dir;
      EXPECT_EQ(PlayerX, 100 + 8 * c.dx * speed) << c.dir;
      EXPECT_EQ(PlayerY, 150 + 8 * c.dy * speed) << c.dir;
    }
  }
}

// Each limit is tried with a move that ends exactly on it and one that ends a pixel beyond. Only
// the second may wrap and leave an obstacle.
TEST_F(BirdTest, WrapsOnlyPastTheLimitsAndLeavesAnObstacle) {
  struct Case {
    int32_t dir, x, y, wantX, wantY;
    int obstacles;
  };
  const Case cases[] = {
      {DirRight, 236, 100, 240, 100, 0},  // at 240 still partly visible
      {DirRight, 237, 100, -16, 100, 1},  // 241: gone, back fully off-screen
      {DirLeft, -12, 100, -16, 100, 0},
      {DirLeft, -13, 100, 240, 100, 1},   // -17
      {DirDown, 100, 316, 100, 320, 0},
      {DirDown, 100, 317, 100, 0, 1},     // 321
      {DirUp, 100, 4, 100, 0, 0},
      {DirUp, 100, 3, 100, 320, 1},       // -1
  };
  for (const Case& c : cases) {
    EmptyCreatures();
    PlayerDir = c.dir;
    PlayerX = c.x;
    PlayerY = c.y;
    Move(false, false);
    EXPECT_EQ(PlayerX, c.wantX) << c.dir << " " << c.x << "," << c.y;
    EXPECT_EQ(PlayerY, c.wantY) << c.dir << " " << c.x << "," << c.y;
    EXPECT_EQ(Obstacles(), c.obstacles) << c.dir << " " << c.x << "," << c.y;
  }
}

// The shake is added after the move and before the limits are checked. A draw of 4 stands for +2,
// so x becomes 236 + 4 + 2 = 242, past 240, and y becomes 319 + 2 = 321, past 320.
TEST_F(BirdTest, AShakeOverBothLimitsLeavesTwoObstacles) {
  // A generator state whose next two shake draws are both +2.
  SetRandomStateWhere([] { return RandomBelow(5) == 4 && RandomBelow(5) == 4; });
  ShakeTimer = 10;
  PlayerDir = DirRight;
  PlayerX = 236;  // 240 after the move, 242 after the shake
  PlayerY = 319;  // 321 after the shake
  Move(false, false);
  EXPECT_EQ(PlayerX, -16);
  EXPECT_EQ(PlayerY, 0);
  EXPECT_EQ(Obstacles(), 2);
  EXPECT_EQ(ShakeTimer, 10);  // counted down by the play frame, not here
}

// With no free slot for an obstacle the bird must still wrap, and no creature may be overwritten
// to make room.
TEST_F(BirdTest, AWrapWithAFullTablePlacesNothing) {
  for (int i = 0; i < CreatureSlots; ++i) {
    CreatureTable.Kind[i] = SideWalker;
    CreatureTable.X[i] = 0;
    CreatureTable.Y[i] = 16;
  }
  PlayerDir = DirRight;
  PlayerX = 240;
  Move(false, false);
  EXPECT_EQ(PlayerX, -16);
  EXPECT_EQ(Obstacles(), 0);
}

// DrawPlayer itself counts HurtCooldown down, and the bird shows when the new value is even: the
// first draw leaves 19 and hides it, the second leaves 18 and shows it. From the twentieth draw on
// the value stays 0 and the bird stays visible.
TEST_F(BirdTest, BlinksInTheTwentyFramesAfterARunStartsAndShowsInvincibility) {
  ASSERT_EQ(HurtCooldown, 20);  // as the run begins
  PlayerX = 100;
  PlayerY = 100;
  PlayerFrame = 4;
  for (int frame = 0; frame < 24; ++frame) {
    // Without clearing, the bird from the last draw would still be there and a hidden frame would
    // look shown.
    FillRectBlack(BackBuffer, 0, 16, 240, 304);
    DrawPlayer();
    const int32_t left = frame < 20 ? 19 - frame : 0;
    EXPECT_EQ(HurtCooldown, left) << frame;
    bool blank = false;
    const bool shown = CellShows(100, 100, 4 * 16, 0, &blank);
    ASSERT_FALSE(blank) << "the sprite sheet has no bird";
    EXPECT_EQ(shown, left % 2 == 0) << frame;
  }
  // While invincible, the same frame from the other row.
  MutekiTimer = 1;
  FillRectBlack(BackBuffer, 0, 16, 240, 304);
  DrawPlayer();
  bool blank = false;
  EXPECT_TRUE(CellShows(100, 100, 4 * 16, 160, &blank));
  EXPECT_FALSE(blank);
  // Proves that the two rows differ, so the match above cannot come from the ordinary bird.
  EXPECT_FALSE(CellShows(100, 100, 4 * 16, 0, &blank));
}
