// The title screen and the menu: what they reset, and the menu's
// hit-testing.
#include <gtest/gtest.h>

#include "game/bird.h"
#include "game/creatures.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/random.h"
#include "game/screens.h"
#include "gfx/blitter.h"
#include "gfx/text.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "sound/sound.h"
#include "system/system.h"
#include "test_support.h"

#include <cstdio>
#include <vector>

namespace {

uint32_t StateAfterDraws(uint32_t state, int draws) {
  const uint32_t saved = RandomState;
  RandomState = state;
  for (int i = 0; i < draws; ++i) RandomNext();
  const uint32_t result = RandomState;
  RandomState = saved;
  return result;
}

// The pixels of text rows r0..r1 (13 pixels each) of the BackBuffer.
std::vector<uint16_t> TextRows(int32_t r0, int32_t r1) {
  const uint16_t* first = BackBuffer + (13 * r0 + 2) * ScreenWidth;
  return std::vector<uint16_t>(first, first + 13 * (r1 - r0 + 1) * ScreenWidth);
}

bool AllBlack(const std::vector<uint16_t>& pixels) {
  for (uint16_t p : pixels) {
    if (p) return false;
  }
  return true;
}

// Text row `row` as it looks with only `text` drawn at `column`.
std::vector<uint16_t> TextAlone(int32_t column, int32_t row, const char* text) {
  FillRectBlack(BackBuffer, 0, 0, ScreenWidth, ScreenHeight);
  DrawSheetText(column, row, text);
  return TextRows(row, row);
}

class ScreensTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ShowTitleScreen();
  }

  // Starts a run with button A and opens the menu with a touch on the icon,
  // lifted where it began.
  void OpenMenuFromRun() {
    VirtualKey(VK_APP1, true);
    Frame();
    VirtualKey(VK_APP1, false);
    Frame();
    ASSERT_EQ(GameState, Playing);
    Touch(230, 310);
    Frame();
    ASSERT_EQ(GameState, Menu);
    Lift();
    Frame();
    ASSERT_EQ(GameState, Menu);
  }

  // A tap in the menu; returns after the frame that sees it lift.
  void Tap(int32_t x, int32_t y) {
    Touch(x, y);
    Frame();
    Lift();
    Frame();
  }
};

}  // namespace

TEST_F(ScreensTest, TheTitleStepResetsTheRunAndDrawsOneRandomValue) {
  GameState = GameOver;
  Score = 77;
  Power = 0;
  const uint32_t before = RandomState;
  ShowTitleScreen();
  EXPECT_EQ(GameState, Title);
  EXPECT_EQ(Score, 0);
  EXPECT_EQ(Power, 3);
  EXPECT_EQ(RandomState, StateAfterDraws(before, 1));
}

TEST_F(ScreensTest, TheMenuReactsOnlyInsideItsBandAndRows) {
  enum Effect { Nothing, Reset, SoundSwitched, Closed, Quits };
  struct Case {
    int32_t x, y;
    uint8_t wait;
    Effect effect;
    uint8_t wantWait;
  };
  const Case cases[] = {
      {65, 32, 19, Nothing, 19},   // "Reset", left of the band
      {66, 32, 19, Reset, 19},
      {168, 32, 19, Reset, 19},
      {169, 32, 19, Nothing, 19},  // right of the band
      {100, 27, 19, Nothing, 19},  // row 1
      {100, 28, 19, Reset, 19},    // row 2 begins
      {100, 45, 19, SoundSwitched, 19},
      {116, 58, 19, Nothing, 18},  // "--Wa" lowers
      {117, 58, 19, Nothing, 20},  // the rest raises
      {66, 58, 1, Nothing, 1},
      {168, 58, 30, Nothing, 30},
      {116, 58, 0, Nothing, 255},  // an edited file's value wraps round
      {117, 58, 255, Nothing, 0},
      {117, 58, 31, Nothing, 32},  // only exactly 30 stops it
      {116, 58, 31, Nothing, 30},
      {100, 70, 19, Quits, 19},
      {100, 80, 19, Nothing, 19},   // row 6, empty
      {100, 118, 19, Nothing, 19},  // row 8
      {100, 119, 19, Closed, 19},   // row 9: the close area
      {100, 300, 19, Closed, 19},
  };
  for (const Case& c : cases) {
    StartFreshDevice();
    ShowTitleScreen();
    OpenMenuFromRun();
    SaveRecord.wait = c.wait;
    Score = 12;
    Tap(c.x, c.y);
    const uint8_t wantState = c.effect == Reset ? Title : c.effect == Closed ? Playing : c.effect == Quits ? Quit : Menu;
    EXPECT_EQ(GameState, wantState) << c.x << "," << c.y;
    EXPECT_EQ(SaveRecord.soundOn, c.effect == SoundSwitched ? 0 : 1) << c.x << "," << c.y;
    EXPECT_EQ(SaveRecord.wait, c.wantWait) << c.x << "," << c.y;
    EXPECT_EQ(Score, c.effect == Reset ? 0 : 12) << c.x << "," << c.y;
    EXPECT_EQ(StylusTap, 0);
  }
}

TEST_F(ScreensTest, TheSoundEntrySwitchesBothWaysUnlessSoundIsUnavailable) {
  OpenMenuFromRun();
  Tap(100, 45);
  EXPECT_EQ(SaveRecord.soundOn, 0);
  Tap(100, 45);
  EXPECT_EQ(SaveRecord.soundOn, 1);
  SoundUnavailable = 1;
  SaveRecord.soundOn = 0;
  Tap(100, 45);
  EXPECT_EQ(SaveRecord.soundOn, 0);
  EXPECT_EQ(GameState, Menu);
}

TEST_F(ScreensTest, TheRowUnderTheStylusWhenItLiftsDecides) {
  OpenMenuFromRun();
  Touch(100, 70);  // on "Quit"
  Frame();
  VirtualPenMove(100, 32);  // slid up to "Reset"
  Drain();
  Frame();
  EXPECT_EQ(GameState, Menu);  // nothing happens while it is held
  Lift();
  Frame();
  EXPECT_EQ(GameState, Title);
}

TEST_F(ScreensTest, TheTouchThatOpenedTheMenuActsWhereItLifts) {
  // Lifted in the corner, it lies outside the band.
  OpenMenuFromRun();
  EXPECT_EQ(SaveRecord.wait, 19);
  EXPECT_EQ(GameState, Menu);

  // Slid onto "Quit" before lifting, it quits like any other touch.
  StartFreshDevice();
  ShowTitleScreen();
  VirtualKey(VK_APP1, true);
  Frame();
  VirtualKey(VK_APP1, false);
  Touch(230, 310);
  Frame();
  ASSERT_EQ(GameState, Menu);
  VirtualPenMove(100, 70);
  Drain();
  Frame();
  Lift();
  Frame();
  EXPECT_EQ(GameState, Quit);
}

TEST_F(ScreensTest, ResetAbandonsTheRunAndShowsTheTitleInTheSameFrame) {
  OpenMenuFromRun();
  Score = 250;
  Power = 1;
  SaveRecord.highScore = 42;
  const int32_t creatures = CreatureTable.Kind[0] + CreatureTable.Kind[1];
  Touch(100, 32);
  Frame();
  Lift();
  const uint32_t before = RandomState;
  Frame();
  EXPECT_EQ(GameState, Title);
  EXPECT_EQ(RandomState, StateAfterDraws(before, 1));  // the title step ran
  EXPECT_EQ(Score, 0);
  EXPECT_EQ(Power, 3);
  EXPECT_EQ(SaveRecord.highScore, 42);
  EXPECT_EQ(MenuReturnState, Playing);
  EXPECT_EQ(CreatureTable.Kind[0] + CreatureTable.Kind[1], creatures);  // left until the next run
  // A run starts only with a fresh press or tap.
  Frame();
  Frame();
  EXPECT_EQ(GameState, Title);
}

TEST_F(ScreensTest, TheHighScoreLineMovesLeftAt100AndAt10000) {
  struct Case {
    int16_t highScore;
    const char* text;
    int32_t column;
  };
  const Case cases[] = {
      {0, "HS-00", 6}, {99, "HS-990", 6}, {100, "HS-1000", 5}, {9999, "HS-99990", 5}, {10000, "HS-100000", 4},
  };
  for (const Case& c : cases) {
    const std::vector<uint16_t> expected = TextAlone(c.column, 0, c.text);
    ASSERT_FALSE(AllBlack(expected)) << "the sprite sheet has no font";
    SaveRecord.highScore = c.highScore;
    ShowTitleScreen();
    EXPECT_EQ(TextRows(0, 0), expected) << c.text;
  }
}

TEST_F(ScreensTest, TheHeldStylusTurnsItsRowPinkInsideTheBandOnly) {
  const std::vector<uint16_t> reset = TextAlone(5, 2, "Reset");
  ASSERT_FALSE(AllBlack(reset)) << "the sprite sheet has no font";
  std::vector<uint16_t> pink = reset;
  for (uint16_t& p : pink) p = p ? HighlightPink : 0;
  const std::vector<uint16_t> sound = TextAlone(5, 3, "Sound:on");

  OpenMenuFromRun();
  Touch(66, 30);
  Frame();
  EXPECT_EQ(TextRows(2, 2), pink);
  EXPECT_EQ(TextRows(3, 3), sound);  // the next row keeps its colours
  VirtualPenMove(100, 43);  // follows the stylus down one row
  Drain();
  Frame();
  EXPECT_EQ(TextRows(2, 2), reset);
  EXPECT_NE(TextRows(3, 3), sound);
  VirtualPenMove(65, 30);  // out of the band
  Drain();
  Frame();
  EXPECT_EQ(TextRows(2, 2), reset);
  EXPECT_EQ(TextRows(3, 3), sound);
  Lift();
  Frame();
  EXPECT_EQ(GameState, Menu);
}

TEST_F(ScreensTest, EachEntryTurnsPinkAloneUnderTheHeldStylus) {
  char wait[16];
  std::snprintf(wait, sizeof wait, "--Wait++ %2d", SaveRecord.wait);
  struct Entry {
    int32_t row;
    const char* text;
  };
  const Entry entries[] = {{2, "Reset"}, {3, "Sound:on"}, {4, wait}, {5, "Quit"}};
  std::vector<std::vector<uint16_t>> plain;
  for (const Entry& e : entries) {
    plain.push_back(TextAlone(5, e.row, e.text));
    ASSERT_FALSE(AllBlack(plain.back())) << "the sprite sheet has no font";
  }

  OpenMenuFromRun();
  for (size_t held = 0; held < 4; ++held) {
    Touch(100, MenuStylusY(entries[held].row));
    Frame();
    for (size_t i = 0; i < 4; ++i) {
      std::vector<uint16_t> want = plain[i];
      if (i == held) {
        for (uint16_t& p : want) p = p ? HighlightPink : 0;
      }
      EXPECT_EQ(TextRows(entries[i].row, entries[i].row), want) << "held on " << entries[held].text << ", row of "
                                                                << entries[i].text;
    }
    // Slid off to the right of the band before lifting, so nothing acts.
    VirtualPenMove(200, MenuStylusY(entries[held].row));
    Drain();
    Frame();
    Lift();
    Frame();
    ASSERT_EQ(GameState, Menu);
  }
}
