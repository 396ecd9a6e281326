// Save states: every state the game reaches loads again, and a state with a
// value the game cannot give a field is refused before anything changes,
// however well its checksum is made.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/random_input.h"
#include "app/replay_format.h"
#include "app/save_state.h"
#include "game/bird.h"
#include "game/creatures.h"
#include "game/main_loop.h"
#include "game/overlays.h"
#include "game/screens.h"
#include "gfx/blitter.h"
#include "platform/menu_icon.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "sound/sound.h"
#include "test_support.h"

namespace {

class SaveStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartFreshDevice();
    KeepSettingsInMemory(nullptr);
    StartMainLoop();
  }
  void TearDown() override { EndMainLoop(); }

  static std::vector<uint8_t> Save() {
    std::vector<uint8_t> state(SaveStateSize());
    EXPECT_TRUE(WriteSaveState(state.data(), state.size()));
    return state;
  }
};

// A crafted state gets a checksum that fits, with the byte-by-byte CRC-32
// of the replays (the one the states use, however they compute it).
void Seal(std::vector<uint8_t>& state) {
  const uint32_t crc = Crc32(0, state.data(), state.size() - 4);
  for (int i = 0; i < 4; ++i) state[state.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

size_t FieldIndex(const std::string& name) {
  for (size_t i = 0; i < SaveStateFieldCount(); ++i) {
    if (name == SaveStateFieldName(i)) return i;
  }
  ADD_FAILURE() << "no field " << name;
  return 0;
}

void Put(std::vector<uint8_t>& state, const std::string& name, uint32_t element, int64_t value) {
  const SaveStateFieldPlace field = SaveStateField(FieldIndex(name));
  const uint32_t raw = static_cast<uint32_t>(value);
  for (uint32_t b = 0; b < field.elementBytes; ++b) {
    state[field.offset + static_cast<size_t>(element) * field.elementBytes + b] = static_cast<uint8_t>(raw >> (8 * b));
  }
}

// Plays on from the title with a restless random player, keeping the bird
// alive for long stretches (the level climbs, the tables fill) and opening
// the menu now and then (where its taps may work the menu's entries);
// calls check after every frame.
template <typename Check>
void PlayRandomly(uint64_t seed, int frames, Check check) {
  RandomInputState player;
  StartRandomInput(player, seed);
  for (int frame = 0; frame < frames; ++frame) {
    StepRandomInput(player);
    if (frame % 2500 == 100 || frame % 2500 == 160) Touch(MenuIconX + 4, MenuIconY + 4);
    if (frame % 2500 == 101 || frame % 2500 == 161) Lift();
    Frame();
    // "Quit", tapped in the menu, ends a session: no state is saved after
    // it. The player starts over on the title.
    if (GameState == Quit) ShowTitleScreen();
    if (GameState == Playing && frame % 9000 < 7000) Power = 3;
    check(frame);
  }
}

TEST_F(SaveStateTest, EveryStateTheGameReachesLoadsAndSavesTheSameAgain) {
  int checked = 0;
  int levels = 0;
  int menus = 0;
  PlayRandomly(20270102u, 40000, [&](int frame) {
    if (frame % 3) return;
    const std::vector<uint8_t> state = Save();
    const char* problem = SaveStateProblem(state.data(), state.size());
    ASSERT_EQ(problem, nullptr) << problem << " in frame " << frame;
    ++checked;
    levels = Level > levels ? Level : levels;
    menus += GameState == Menu;
    if (frame % 999 == 0) {
      ASSERT_TRUE(ReadSaveState(state.data(), state.size())) << "frame " << frame;
      ASSERT_EQ(Save(), state) << "frame " << frame;
    }
  });
  // The game went far enough to mean something.
  EXPECT_GT(levels, 30);
  EXPECT_GT(menus, 10);
  EXPECT_GT(checked, 10000);
}

// Every field, set to each value just outside its range and to the ends of
// its width where those lie outside, in its first and its last element.
TEST_F(SaveStateTest, AStateWithAnyFieldOutOfRangeIsRefusedAndChangesNothing) {
  PlayRandomly(7u, 900, [](int) {});
  ASSERT_EQ(GameState, Playing);
  const std::vector<uint8_t> good = Save();
  int cases = 0;
  for (size_t i = 0; i < SaveStateFieldCount(); ++i) {
    const SaveStateFieldPlace field = SaveStateField(i);
    const int bits = 8 * static_cast<int>(field.elementBytes);
    const int64_t least = field.isSigned ? -(int64_t{1} << (bits - 1)) : 0;
    const int64_t most = field.isSigned ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
    for (const int64_t value : {field.low - 1, field.high + 1, least, most}) {
      if (value >= field.low && value <= field.high) continue;
      if (value < least || value > most) continue;
      for (const uint32_t element : {0u, field.count - 1}) {
        std::vector<uint8_t> crafted = good;
        Put(crafted, field.name, element, value);
        Seal(crafted);
        const char* problem = SaveStateProblem(crafted.data(), crafted.size());
        ASSERT_NE(problem, nullptr) << field.name << "[" << element << "] = " << value;
        EXPECT_EQ(std::string(problem), field.name) << "[" << element << "] = " << value;
        EXPECT_FALSE(ReadSaveState(crafted.data(), crafted.size())) << field.name << " = " << value;
        ASSERT_EQ(Save(), good) << "changed by " << field.name << "[" << element << "] = " << value;
        ++cases;
      }
    }
  }
  // Every field has a range narrower than its width, or is whole (the
  // generator, the run count).
  EXPECT_GT(cases, 2 * static_cast<int>(SaveStateFieldCount()));
  // The game goes on as if nothing had been offered.
  Frame();
  ASSERT_TRUE(ReadSaveState(good.data(), good.size()));
}

// The values that, loaded, wrote and read outside the game's memory: the
// sound of a run from a huge fraction of a sample, sprites drawn from
// positions whose right edge overflows, the bird's wing beat and the
// link picture indexing past their tables, a debris piece and a popup read
// from outside the sprite sheet.
TEST_F(SaveStateTest, TheValuesThatBrokeTheGameAreRefused) {
  PlayRandomly(5u, 700, [](int) {});
  const std::vector<uint8_t> good = Save();
  struct Case {
    const char* field;
    int64_t value;
  };
  const Case cases[] = {
      {"FrontendLoop.audioCarry", 0xFFFFFFFFll}, {"FrontendLoop.audioCarry", 60},
      {"CreatureTable.X", INT32_MAX},            {"CreatureTable.Y", INT32_MIN},
      {"ItemTable.X", INT32_MAX},                {"ItemTable.Y", -1},
      {"StarField.X", INT32_MAX},                {"StarField.Y", INT32_MIN},
      {"ShotTable.X", INT32_MAX},                {"DebrisTable.SheetX", 250},
      {"DebrisTable.SheetY", -1},                {"PopupTable.Value", 0x7FFFFFF},
      {"LinkPicture", 16},                       {"LinkPicture", -1},
      {"PlayerAnim", -1},                        {"PlayerAnim", 4},
      {"PlayerX", INT32_MAX},                    {"MutekiTimer", INT32_MAX},
      {"SpeedBonus", INT32_MAX},                 {"PlayerFrame", 12},
      {"CreatureTable.Frame", -1},               {"EffectVoices.Rate", 0xFFFFFFFFll},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> crafted = good;
    Put(crafted, c.field, 0, c.value);
    Seal(crafted);
    EXPECT_FALSE(ReadSaveState(crafted.data(), crafted.size())) << c.field << " = " << c.value;
    ASSERT_EQ(Save(), good) << c.field << " = " << c.value;
  }
}

// Values each within its range that no frame of the game can leave
// together, each of which the frames after a load would trip over.
TEST_F(SaveStateTest, AStateWhoseFieldsDisagreeIsRefused) {
  PlayRandomly(11u, 600, [](int) {});
  ASSERT_EQ(GameState, Playing);
  // A creature sparkling in, in slot 5.
  CreatureTable.Kind[5] = Appearing;
  CreatureTable.Dir[5] = Swayer;
  CreatureTable.Count[5] = 3;
  const std::vector<uint8_t> good = Save();
  ASSERT_EQ(SaveStateProblem(good.data(), good.size()), nullptr);
  struct Case {
    const char* field;
    uint32_t element;
    int64_t value;
    const char* rule;  // what is broken
  };
  const Case cases[] = {
      {"GameState", 0, 5, "GameState"},            // between Playing and Menu: no state
      {"GameState", 0, 11, "GameState"},
      {"Level", 0, 0, "Level"},                     // a run under way at level 0: the schedule divides by 0
      {"Level", 0, 3, "Level"},
      {"CreatureTable.Dir", 5, Appearing, "CreatureTable.Dir"},  // would sparkle for ever
      {"CreatureTable.Dir", 5, 0, "CreatureTable.Dir"},
      {"CreatureTable.Count", 5, 9, "CreatureTable.Count"},      // past its last sparkle
      {"CreatureTable.Count", 5, -1, "CreatureTable.Count"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> crafted = good;
    Put(crafted, c.field, c.element, c.value);
    Seal(crafted);
    const char* problem = SaveStateProblem(crafted.data(), crafted.size());
    ASSERT_NE(problem, nullptr) << c.field << " = " << c.value;
    EXPECT_EQ(std::string(problem), c.rule) << c.field << " = " << c.value;
    EXPECT_FALSE(ReadSaveState(crafted.data(), crafted.size()));
    ASSERT_EQ(Save(), good) << c.field << " = " << c.value;
  }
  // A message without its end.
  std::vector<uint8_t> crafted = good;
  for (uint32_t i = 0; i < sizeof MessageText; ++i) Put(crafted, "MessageText", i, 'x');
  Seal(crafted);
  EXPECT_STREQ(SaveStateProblem(crafted.data(), crafted.size()), "MessageText");
  // Level 0 is a state's own on the title before the first run.
  ShowTitleScreen();
  Level = 0;
  const std::vector<uint8_t> title = Save();
  EXPECT_EQ(SaveStateProblem(title.data(), title.size()), nullptr);
}

// The state's settings record gives the frame delay and only a higher high
// score; the player's key codes and sound switch stay.
TEST_F(SaveStateTest, ALoadedStateKeepsTheHigherHighScoreAndThePlayersKeysAndSound) {
  SaveRecord.highScore = 40;
  SaveRecord.wait = 12;
  SaveRecord.keyA = 0x41;
  SaveRecord.soundOn = 1;
  const std::vector<uint8_t> older = Save();
  SaveRecord.highScore = 150;
  SaveRecord.wait = 25;
  SaveRecord.keyA = 0x5A;
  SaveRecord.soundOn = 0;
  ASSERT_TRUE(ReadSaveState(older.data(), older.size()));
  EXPECT_EQ(SaveRecord.highScore, 150);
  EXPECT_EQ(SaveRecord.wait, 12);
  EXPECT_EQ(SaveRecord.keyA, 0x5Au);
  EXPECT_EQ(SaveRecord.soundOn, 0);
  SaveRecord.highScore = 20;
  ASSERT_TRUE(ReadSaveState(older.data(), older.size()));
  EXPECT_EQ(SaveRecord.highScore, 40);
}

}  // namespace
