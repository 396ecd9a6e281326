// The game modules' variable lists: NewGame starts a run with every run
// variable at its value, and no variable of the game is missing from the
// lists (the reset between sessions and NewGame go by them).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/random_input.h"
#include "app/save_state.h"
#include "game/bird.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/game_reset.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/new_game.h"
#include "game/overlays.h"
#include "game/random.h"
#include "game/screens.h"
#include "gfx/blitter.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "sound/sound.h"
#include "system/system.h"
#include "test_support.h"

namespace {

// The run variables and the values a run starts with.
struct RunValue {
  const char* name;
  const void* address;
  size_t bytes;
  int32_t value;
};

#define RUN_VALUE(variable, value) RunValue{#variable, &(variable), sizeof(variable), (value)}
const RunValue StartOfRun[] = {
    RUN_VALUE(RushTimer, 0),     RUN_VALUE(BonusTimer, 0),     RUN_VALUE(SpeedBonus, 0),
    RUN_VALUE(ShakeTimer, 0),    RUN_VALUE(PendingFlyers, 0),  RUN_VALUE(StarFlickerTimer, 0),
    RUN_VALUE(PlayerFrame, 0),   RUN_VALUE(GatherActive, 0),   RUN_VALUE(PendingLinks, 8),
    RUN_VALUE(PlayerX, 112),     RUN_VALUE(PlayerY, 152),      RUN_VALUE(PlayerDX, 0),
    RUN_VALUE(PlayerDY, 0),      RUN_VALUE(PlayerDir, 1),      RUN_VALUE(ButtonLatch, 1),
    RUN_VALUE(MessageTimer, 0),  RUN_VALUE(LinkPicture, 0),    RUN_VALUE(Level, 6),
    RUN_VALUE(WaveTimer, 0),     RUN_VALUE(HurtCooldown, 20),  RUN_VALUE(MutekiTimer, 0),
    RUN_VALUE(PlayerDead, 0),    RUN_VALUE(NoLinkFrames, 0),
};
#undef RUN_VALUE

int32_t ValueAt(const void* address, size_t bytes) {
  if (bytes == 1) return *static_cast<const int8_t*>(address);
  if (bytes == 2) return *static_cast<const int16_t*>(address);
  int32_t value = 0;
  std::memcpy(&value, address, sizeof value);
  return value;
}

// Every variable of every module's list, by name.
std::map<std::string, GameVariable> ListedVariables() {
  std::map<std::string, GameVariable> listed;
  for (int module = 0; module < GameModuleCount; ++module) {
    const GameVariableList list = GameModuleVariables(module);
    for (int i = 0; i < list.count; ++i) listed[list.variables[i].name] = list.variables[i];
  }
  return listed;
}

}  // namespace

TEST(GameVariables, NewGameStartsEveryRunVariableAtItsValue) {
  StartFreshDevice();
  ShowTitleScreen();
  // Every byte of every listed variable dirty, as a long earlier run and
  // anything added to the lists later would leave them.
  for (const auto& [name, variable] : ListedVariables()) std::memset(variable.address, 0x5A, variable.bytes);
  const int32_t kept = ValueAt(&Score, sizeof Score);
  RandomState = 12345;
  uint32_t expectedState = RandomState;
  auto next = [&expectedState](int32_t n) {
    expectedState = expectedState * 214013u + 2531011u;
    return static_cast<int32_t>((expectedState >> 16) & 0x7FFF) % n;
  };

  NewGame();

  for (const RunValue& run : StartOfRun) EXPECT_EQ(ValueAt(run.address, run.bytes), run.value) << run.name;
  EXPECT_EQ(GameState, Playing);
  for (int i = 0; i < StarCount; ++i) {
    const int32_t x = next(235);
    const int32_t y = next(315);
    EXPECT_EQ(StarField.X[i], x) << i;
    EXPECT_EQ(StarField.Y[i], y) << i;
  }
  for (int i = 0; i < ItemSlots; ++i) EXPECT_EQ(ItemTable.Kind[i], 0) << i;
  for (int i = 0; i < DebrisSlots; ++i) EXPECT_EQ(DebrisTable.Life[i], 0) << i;
  for (int i = 0; i < PopupSlots; ++i) EXPECT_EQ(PopupTable.Life[i], 0) << i;
  for (int i = 0; i < ShotSlots; ++i) EXPECT_EQ(ShotTable.Active[i], 0) << i;
  for (int i = 0; i < 2; ++i) EXPECT_EQ(CreatureTable.Kind[i], Obstacle) << i;
  for (int i = 2; i < CreatureSlots; ++i) EXPECT_EQ(CreatureTable.Kind[i], 0) << i;
  // Left as the title screen and the last run left them.
  EXPECT_EQ(Score, kept);
  EXPECT_EQ(Power, kept);
  EXPECT_EQ(PlayerAnim, kept);
  EXPECT_EQ(TurnRightLatch, 0x5A);
  EXPECT_EQ(TurnLeftLatch, 0x5A);
  EXPECT_EQ(LinkCount, kept);
}

TEST(GameVariables, TheListsGiveARunValueToTheRunVariablesAlone) {
  std::set<std::string> runVariables;
  for (const RunValue& run : StartOfRun) runVariables.insert(run.name);
  std::set<std::string> withRunValue;
  for (const auto& [name, variable] : ListedVariables()) {
    if (variable.runValue != KeptByNewGame) withRunValue.insert(name);
  }
  EXPECT_EQ(withRunValue, runVariables);
}

// The game library's own symbol table names every variable a game source
// defines: each must be in a module's list, or a session would inherit it
// from the one before.
TEST(GameVariables, EveryVariableOfTheGameIsInAModulesList) {
  std::set<std::string> gameObjects;
  for (const auto& entry : std::filesystem::directory_iterator(TAVONI_GAME_SOURCES)) {
    if (entry.path().extension() == ".cpp") gameObjects.insert(entry.path().filename().string() + ".o");
  }
  ASSERT_GT(gameObjects.size(), 6u);

  const std::string command = std::string("nm --defined-only -C '") + TAVONI_CORE_LIBRARY + "'";
  FILE* symbols = popen(command.c_str(), "r");
  ASSERT_NE(symbols, nullptr);
  const std::map<std::string, GameVariable> listed = ListedVariables();
  std::string object;
  int seen = 0;
  char line[1024];
  while (std::fgets(line, sizeof line, symbols)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty() && text.back() == ':') {
      object = text.substr(0, text.size() - 1);
      continue;
    }
    if (!gameObjects.count(object)) continue;
    // "address type name": the writable data of the program is B, D or G.
    const size_t first = text.find(' ');
    if (first == std::string::npos || first + 3 > text.size()) continue;
    const char type = text[first + 1];
    const std::string name = text.substr(first + 3);
    if (type != 'B' && type != 'D' && type != 'G') continue;
    if (name.rfind("__", 0) == 0) continue;  // the sanitizers' own
    // The generator has its own reset, to its start state 1.
    if (name == "RandomState") continue;
    ++seen;
    EXPECT_EQ(listed.count(name), 1u) << name << " of " << object << " is in no module's variable list";
  }
  EXPECT_EQ(pclose(symbols), 0) << command;
  // Every listed variable was found, so the symbols were read right.
  EXPECT_EQ(seen, static_cast<int>(listed.size()));
}

// A save state of the libretro core holds the game by a list of its own;
// every variable of the modules' lists must be in it, a table as its arrays.
TEST(GameVariables, ASaveStateHoldsEveryVariableOfTheGame) {
  std::set<std::string> held;
  for (size_t i = 0; i < SaveStateFieldCount(); ++i) held.insert(SaveStateFieldName(i));
  for (const auto& [name, variable] : ListedVariables()) {
    const auto array = held.lower_bound(name + ".");
    const bool asArrays = array != held.end() && array->rfind(name + ".", 0) == 0;
    EXPECT_TRUE(held.count(name) == 1 || asArrays) << name << " is not in a save state";
  }
}

// Byte for byte: every variable a state holds comes back from it exactly as
// it was saved. The game is played to a busy field (a state holds only
// what the game can reach), the state saved, every byte of every variable
// changed, the state loaded: a variable the state leaves out, or holds in
// another's place, keeps the changed bytes.
TEST(GameVariables, ASaveStateBringsBackEveryByteOfEveryVariable) {
  StartFreshDevice();
  KeepSettingsInMemory(nullptr);
  StartMainLoop();
  // A restless random player, kept alive, fills the tables.
  RandomInputState player;
  StartRandomInput(player, 20270102u);
  for (int frame = 0; frame < 1500; ++frame) {
    StepRandomInput(player);
    Frame();
    if (GameState == Playing) Power = 3;
  }
  ASSERT_EQ(GameState, Playing);
  struct Area {
    std::string name;
    void* address;
    size_t bytes;
  };
  std::vector<Area> areas;
  for (const auto& [name, variable] : ListedVariables()) areas.push_back({name, variable.address, variable.bytes});
  // What a state holds besides the game's lists, field by field where a
  // record has padding.
  areas.push_back({"SoundAllowance", &SoundAllowance, sizeof SoundAllowance});
  areas.push_back({"pen.downX", &PlatformState.pen.downX, sizeof PlatformState.pen.downX});
  areas.push_back({"pen.downY", &PlatformState.pen.downY, sizeof PlatformState.pen.downY});
  areas.push_back({"pen.moveX", &PlatformState.pen.moveX, sizeof PlatformState.pen.moveX});
  areas.push_back({"pen.moveY", &PlatformState.pen.moveY, sizeof PlatformState.pen.moveY});
  areas.push_back({"pen.isDown", &PlatformState.pen.isDown, sizeof PlatformState.pen.isDown});
  areas.push_back({"the keys down", KeyDownStates(), 256});
  areas.push_back({"the keys' press latches", KeyLatchStates(), 256});
  areas.push_back({"FrontendLoop.owed", &FrontendLoop.owed, sizeof FrontendLoop.owed});
  areas.push_back({"FrontendLoop.runs", &FrontendLoop.runs, sizeof FrontendLoop.runs});
  areas.push_back({"FrontendLoop.audioCarry", &FrontendLoop.audioCarry, sizeof FrontendLoop.audioCarry});
  areas.push_back({"FrontendLoop.journalFrames", &FrontendLoop.journalFrames, sizeof FrontendLoop.journalFrames});
  areas.push_back({"FrontendLoop.playingReplay", &FrontendLoop.playingReplay, sizeof FrontendLoop.playingReplay});
  areas.push_back({"the BackBuffer", BackBuffer, BackBufferPixels * sizeof BackBuffer[0]});

  std::vector<std::vector<uint8_t>> saved;
  for (const Area& area : areas) {
    const uint8_t* bytes = static_cast<const uint8_t*>(area.address);
    saved.emplace_back(bytes, bytes + area.bytes);
  }

  std::vector<uint8_t> state(SaveStateSize());
  ASSERT_TRUE(WriteSaveState(state.data(), state.size()));
  for (const Area& area : areas) {
    uint8_t* bytes = static_cast<uint8_t*>(area.address);
    for (size_t i = 0; i < area.bytes; ++i) bytes[i] = static_cast<uint8_t>(~bytes[i]);
  }

  ASSERT_TRUE(ReadSaveState(state.data(), state.size()));
  for (size_t i = 0; i < areas.size(); ++i) {
    EXPECT_EQ(std::memcmp(areas[i].address, saved[i].data(), areas[i].bytes), 0) << areas[i].name << " is not held byte for byte";
  }
  EndMainLoop();
  StartFreshDevice();
}
