// Input that a careless or hostile file can carry: settings whose key codes
// no key has, replays with pen positions far off the screen or with more
// frames than anyone plays. Each must end the run, or be refused, quickly.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/launch_options.h"
#include "app/replay_format.h"
#include "app/session_runner.h"
#include "game/main_loop.h"
#include "game/screens.h"
#include "hosts/virtual/virtual_host.h"
#include "process_support.h"
#include "settings/settings.h"
#include "system/little_endian.h"
#include "test_support.h"

namespace {

int64_t JsonNumber(const std::string& json, const char* name) {
  const std::string key = std::string("\"") + name + "\": ";
  const size_t at = json.find(key);
  return at == std::string::npos ? -1 : std::strtoll(json.c_str() + at + key.size(), nullptr, 10);
}

// The replay the writer makes of these frames, in memory.
std::vector<uint8_t> ReplayBytes(const std::vector<ReplayFrame>& frames) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  ReplayWriter writer(out);
  ReplayStart start = {};
  const std::vector<uint8_t> settings = SettingsFileBytes(DefaultWait, 0);
  std::memcpy(start.settings, settings.data(), ReplaySettingsBytes);
  writer.WriteHeader(start);
  for (const ReplayFrame& frame : frames) writer.WriteFrame(frame);
  writer.Finish();
  std::fclose(out);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// A replay of one idle frame followed by runs of it, `frames` in all, with
// the frame count and checksum that make it whole.
std::vector<uint8_t> LongIdleReplay(uint32_t frames) {
  std::vector<uint8_t> bytes = ReplayBytes({ReplayFrame{}});
  bytes.resize(bytes.size() - ReplayTrailerBytes);
  for (uint32_t left = frames - 1; left > 0;) {
    const uint32_t run = left > 128 ? 128 : left;
    bytes.push_back(static_cast<uint8_t>(run - 1));
    left -= run;
  }
  uint8_t trailer[ReplayTrailerBytes];
  PutLittle32(trailer, frames);
  bytes.insert(bytes.end(), trailer, trailer + 4);
  PutLittle32(trailer + 4, Crc32(0, bytes.data(), bytes.size()));
  bytes.insert(bytes.end(), trailer + 4, trailer + 8);
  return bytes;
}

// Ends a headless run that would otherwise never end, so that the test
// reports the fault instead of hanging.
void SafetyNet(uint32_t presents, void*) {
  if (presents >= 2000) VirtualCloseWindow();
}

class HostileInputTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    DeviceTest::TearDown();
  }
};

}  // namespace

TEST_F(HostileInputTest, KeyCodesNoKeyHasStillLetTheFramesRun) {
  // The checksum does not cover the key codes: such a file is taken as it
  // stands, and every query of those codes must still count.
  SaveRecordLayout record = {};
  ApplyDefaultSettings(record);
  // Not one of the eight is a code the key query can answer.
  record.keyUp = 0x100;
  record.keyRight = 0xFFFFFFFF;
  record.keyDown = 0x80000000;
  record.keyLeft = 0x7FFFFFFF;
  record.keyA = 0x1C1;
  record.keyB = 0x12345;
  record.keyC = 0xFFFF;
  record.keyD = 0x10000;
  record.checksum = SaveRecordChecksum(record);
  std::vector<uint8_t> bytes(SaveRecordBytes);
  EncodeSaveRecord(record, bytes.data());
  WriteBytes(folder_ + "/odd-keys.sav", bytes);

  LaunchOptions options;
  options.headless = true;
  options.frames = 40;
  options.settingsPath = folder_ + "/odd-keys.sav";
  options.statePath = folder_ + "/state.json";
  options.recordPath = folder_ + "/odd-keys.tvr";
  ASSERT_EQ(RunHeadless(options, SafetyNet, nullptr), 0);
  EXPECT_EQ(JsonNumber(ReadText(options.statePath), "frame"), 40);

  // The recording plays back to the same end.
  LaunchOptions playback;
  playback.headless = true;
  playback.replayPath = options.recordPath;
  playback.statePath = folder_ + "/replayed.json";
  ASSERT_EQ(RunHeadless(playback, SafetyNet, nullptr), 0);
  EXPECT_EQ(ReadText(playback.statePath), ReadText(options.statePath));
}

TEST(HostileReplay, PenPositionsBeyondSixteenBitsAreRefusedAsDamaged) {
  struct Case {
    int32_t x;
    int32_t y;
    bool accepted;
  };
  const Case cases[] = {
      // What the 16-bit halves of a window message can carry, read signed
      // or unsigned, and beyond.
      {-32768, 65535, true}, {65535, -32768, true}, {0, INT32_MIN, false}, {INT32_MAX, 0, false},
      {-32769, 0, false},    {0, 65536, false},     {INT32_MIN + 1, 5, false},
  };
  for (const Case& c : cases) {
    for (const bool moved : {false, true}) {
      ReplayFrame frame = {};
      frame.keyQueries = 8;
      frame.pen.isDown = 1;
      if (moved) {
        frame.pen.moveX = c.x;
        frame.pen.moveY = c.y;
      } else {
        frame.pen.downX = c.x;
        frame.pen.downY = c.y;
      }
      ReplayData replay;
      char error[160] = "";
      const bool parsed = ParseReplay(ReplayBytes({ReplayFrame{}, frame}), &replay, error, sizeof error);
      EXPECT_EQ(parsed, c.accepted) << c.x << "," << c.y << " moved " << moved;
      if (!c.accepted) {
        EXPECT_EQ(std::string(error).rfind("damaged", 0), 0u) << error;
      }
    }
  }
}

TEST(HostileReplay, AFrameCountPastTheBoundIsRefusedAsDamaged) {
  struct Case {
    uint32_t frames;
    bool accepted;
  };
  for (const Case c : {Case{ReplayMostFrames, true}, Case{ReplayMostFrames + 1, false}}) {
    ReplayData replay;
    char error[160] = "";
    EXPECT_EQ(ParseReplay(LongIdleReplay(c.frames), &replay, error, sizeof error), c.accepted) << c.frames;
    if (!c.accepted) {
      EXPECT_NE(std::string(error).find("damaged"), std::string::npos) << error;
    }
  }
  // A claim of four billion frames is refused at once, before its records
  // are read.
  std::vector<uint8_t> bytes = ReplayBytes({ReplayFrame{}});
  PutLittle32(bytes.data() + bytes.size() - 8, 0xFFFFFFFFu);
  PutLittle32(bytes.data() + bytes.size() - 4, Crc32(0, bytes.data(), bytes.size() - 4));
  ReplayData replay;
  char error[160] = "";
  EXPECT_FALSE(ParseReplay(bytes, &replay, error, sizeof error));
  EXPECT_NE(std::string(error).find("4294967295 frames"), std::string::npos) << error;
}

TEST_F(HostileInputTest, TheMenuTakesAnyPenPositionWithoutOverflow) {
  for (const int32_t y : {INT32_MIN, INT32_MIN + 1, -32768, INT32_MAX}) {
    GameState = Menu;
    MenuReturnState = Title;
    StylusPhase = Released;
    StylusTap = 1;
    StylusX = 100;
    StylusY = y;
    MenuStep();
    // Far above the rows it does nothing; far below it leaves the menu.
    EXPECT_EQ(GameState, y > 0 ? Title : Menu) << y;
  }
}
