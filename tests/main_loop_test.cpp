#include <gtest/gtest.h>

#include "game/bird.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/new_game.h"
#include "game/overlays.h"
#include "game/random.h"
#include "game/screens.h"
#include "gfx/blitter.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "system/system.h"
#include "test_support.h"

namespace {

class MainLoopTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ShowTitleScreen();
  }

  // From the title into a run with button A, released again afterwards.
  void StartRun() {
    VirtualKey(VK_APP1, true);
    Frame();
    VirtualKey(VK_APP1, false);
    ASSERT_EQ(GameState, Playing);
  }

  // Ends the run at the next death check.
  void Die() {
    Power = 0;
    Frame();
    ASSERT_EQ(GameState, GameOver);
  }
};

}  // namespace

TEST_F(MainLoopTest, ButtonHeldThroughTheDeathKeepsGameOverUntilPressedAgain) {
  StartRun();
  VirtualKey(VK_APP2, true);  // held from before the death on
  Die();
  for (int i = 0; i < 5; ++i) {
    Frame();
    EXPECT_EQ(GameState, GameOver);
  }
  VirtualKey(VK_APP2, false);
  Frame();  // all four released: the latch clears, nothing pressed
  EXPECT_EQ(GameState, GameOver);
  EXPECT_EQ(ButtonLatch, 0);
  VirtualKey(VK_APP3, true);
  Frame();
  EXPECT_EQ(GameState, Title);
  EXPECT_EQ(ButtonLatch, 1);
  // Still held on the title: no new run until a fresh press.
  Frame();
  Frame();
  EXPECT_EQ(GameState, Title);
  VirtualKey(VK_APP3, false);
  Frame();
  VirtualKey(VK_APP1, true);
  Frame();
  EXPECT_EQ(GameState, Playing);
}

TEST_F(MainLoopTest, StylusHeldThroughTheDeathLeavesGameOverInTheNextFrame) {
  StartRun();
  Frame();  // the latch of NewGame clears once A is up
  Touch(100, 200);
  Frame();
  ASSERT_EQ(StylusTap, 1);
  Die();
  Frame();
  EXPECT_EQ(GameState, Title);
  EXPECT_EQ(StylusTap, 0);
  // The same touch, still held, does not start the next run.
  Frame();
  Frame();
  EXPECT_EQ(GameState, Title);
}

TEST_F(MainLoopTest, TheStylusNeverClearsTheButtonLatch) {
  StartRun();
  VirtualKey(VK_APP4, true);
  Die();
  Touch(100, 200);
  Frame();
  Lift();
  Touch(120, 220);
  Frame();
  EXPECT_EQ(GameState, GameOver);
  EXPECT_EQ(ButtonLatch, 1);
}

TEST_F(MainLoopTest, OnlyATouchStartingInTheCornerTogglesTheMenu) {
  struct Case {
    int32_t downX, downY, moveX, moveY;
    bool toggles;
  };
  const Case cases[] = {
      {225, 305, 225, 305, true},
      {239, 319, 239, 319, true},
      {224, 310, 224, 310, false},   // one pixel left of the corner
      {230, 304, 230, 304, false},   // one pixel above it
      {230, 310, 100, 100, true},    // starts in the corner, slides out
      {100, 100, 230, 310, false},   // slides into the corner
  };
  for (const Case& c : cases) {
    StartFreshDevice();
    ShowTitleScreen();
    StartRun();
    Frame();
    Touch(c.downX, c.downY);
    VirtualPenMove(c.moveX, c.moveY);
    Frame();
    EXPECT_EQ(GameState, c.toggles ? Menu : Playing) << c.downX << "," << c.downY;
    EXPECT_EQ(StylusTap, c.toggles ? 0 : 1) << c.downX << "," << c.downY;
  }
}

TEST_F(MainLoopTest, ReleasedLastsExactlyOneFrame) {
  StartRun();
  Touch(50, 60);
  Frame();
  EXPECT_EQ(StylusPhase, Held);
  EXPECT_EQ(StylusX, 50);
  VirtualPenMove(70, 80);
  Drain();
  Frame();
  EXPECT_EQ(StylusX, 70);  // follows the pen while held
  EXPECT_EQ(StylusY, 80);
  Lift();
  Frame();
  EXPECT_EQ(StylusPhase, Released);
  EXPECT_EQ(StylusTap, 0);
  Frame();
  EXPECT_EQ(StylusPhase, Idle);
}

TEST_F(MainLoopTest, MenuOpenedFromTitleOrGameOverReturnsThere) {
  // From the title: the corner touch starts no run.
  Touch(230, 310);
  Frame();
  ASSERT_EQ(GameState, Menu);
  Lift();
  Frame();
  Touch(230, 310);
  Frame();
  EXPECT_EQ(GameState, Title);
  Lift();
  Frame();
  EXPECT_EQ(GameState, Title);

  StartRun();
  Frame();
  Die();
  Touch(230, 310);
  Frame();
  ASSERT_EQ(GameState, Menu);
  EXPECT_EQ(MenuReturnState, GameOver);
  Lift();
  Frame();
  Touch(230, 310);
  Frame();
  EXPECT_EQ(GameState, GameOver);
}

TEST_F(MainLoopTest, MenuFreezesTheRun) {
  StartRun();
  for (int i = 0; i < 30; ++i) Frame();
  Touch(230, 310);
  Frame();
  ASSERT_EQ(GameState, Menu);
  const int32_t waveTimer = WaveTimer;
  const int32_t x = PlayerX;
  const uint32_t random = RandomState;
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(WaveTimer, waveTimer);
  EXPECT_EQ(PlayerX, x);
  EXPECT_EQ(RandomState, random);
}

TEST_F(MainLoopTest, UpAndDownChangeNothing) {
  StartRun();
  Frame();
  const int32_t dir = PlayerDir;
  VirtualKey(VK_UP, true);
  VirtualKey(VK_DOWN, true);
  Frame();
  EXPECT_EQ(AnyButton, 0);
  EXPECT_EQ(PlayerDir, dir);
  EXPECT_EQ(GameState, Playing);
}

TEST_F(MainLoopTest, EveryFrameShowsTheMenuIconAndAPlayFrameEndsWithTheScoreBand) {
  StartRun();
  Frame();
  // The score band is blue where no glyph lies; the play field below is black.
  EXPECT_EQ(BackBuffer[240 * 0 + 0], 0x001C);
  EXPECT_EQ(BackBuffer[240 * 15 + 239], 0x001C);
  EXPECT_EQ(BackBuffer[240 * 16 + 0], 0);
}

TEST(AsyncKeyState, APressBetweenTwoQueriesIsNotLost) {
  StartFreshDevice();
  EXPECT_EQ(GetAsyncKeyState(VK_RIGHT), 0);
  VirtualKey(VK_RIGHT, true);
  VirtualKey(VK_RIGHT, false);
  EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_RIGHT)), 0x0001);
  EXPECT_EQ(GetAsyncKeyState(VK_RIGHT), 0);  // counted once

  VirtualKey(VK_RIGHT, true);
  EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_RIGHT)), 0x8001);
  EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_RIGHT)), 0x8000);  // held, no new press
  // A key-down of a key that is held (a repeat) is no new press either.
  VirtualKey(VK_RIGHT, true);
  EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_RIGHT)), 0x8000);
  // Each key keeps its own "pressed since" bit.
  VirtualKey(VK_LEFT, true);
  VirtualKey(VK_LEFT, false);
  EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_RIGHT)), 0x8000);
  EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_LEFT)), 0x0001);
  EXPECT_EQ(GetAsyncKeyState(0x1C1), 0);
  EXPECT_EQ(GetAsyncKeyState(-1), 0);
}

TEST_F(MainLoopTest, CustomKeyCodesAreTheOnesPolled) {
  SaveRecord.keyA = 'Q';
  SaveRecord.keyRight = 'L';
  VirtualKey(VK_APP1, true);  // the default code no longer counts
  Frame();
  EXPECT_EQ(GameState, Title);
  VirtualKey(VK_APP1, false);
  VirtualKey('Q', true);
  Frame();
  EXPECT_EQ(GameState, Playing);
  VirtualKey('L', true);
  Frame();
  EXPECT_EQ(KeyPressed[KeyRight], 1);
}
