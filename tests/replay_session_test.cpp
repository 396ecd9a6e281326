// Whole sessions recorded and played back headless: the reference runs end
// where they ended when they were made, a replay gives the same frames every
// time and the same frames as the session it was recorded from, and a
// replay that is damaged or does not fit this build is refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/launch_options.h"
#include "app/replay_format.h"
#include "app/session_runner.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "gfx/blitter.h"
#include "process_support.h"
#include "settings/settings.h"
#include "test_support.h"

namespace {

const std::string References = std::string(TAVONI_TEST_DATA) + "/replays/";

// What a session went through, seen at every message drain.
struct Watch {
  int32_t longestChain = 0;
  bool sawGameOver = false;
  bool sawMenu = false;
  int32_t highScoreAtStart = -1;
  bool sawShot = false;
  bool sawBigPopup = false;  // a popup of 100 points or more
  bool caughtFlyer = false;
  int8_t flyerBefore[ItemSlots] = {};
};

void WatchFrame(uint32_t, void* context) {
  Watch& watch = *static_cast<Watch*>(context);
  if (watch.highScoreAtStart < 0) watch.highScoreAtStart = SaveRecord.highScore;
  if (LinkCount > watch.longestChain) watch.longestChain = LinkCount;
  watch.sawGameOver = watch.sawGameOver || GameState == GameOver;
  watch.sawMenu = watch.sawMenu || GameState == Menu;
  for (int i = 0; i < ShotSlots; ++i) watch.sawShot |= ShotTable.Active[i] != 0;
  for (int i = 0; i < PopupSlots; ++i) watch.sawBigPopup |= PopupTable.Life[i] != 0 && PopupTable.Value[i] >= 10;
  // A flyer's slot emptied before it left the screen: the bird caught it.
  for (int i = 0; i < ItemSlots; ++i) {
    if (watch.flyerBefore[i] && ItemTable.Kind[i] == NoItem) watch.caughtFlyer = true;
    watch.flyerBefore[i] = ItemTable.Kind[i] == Flyer && ItemTable.X[i] < ScreenWidth - 3 ? 1 : 0;
  }
}

int64_t JsonNumber(const std::string& json, const char* name) {
  const std::string key = std::string("\"") + name + "\": ";
  const size_t at = json.find(key);
  return at == std::string::npos ? -1 : std::strtoll(json.c_str() + at + key.size(), nullptr, 10);
}

std::string JsonText(const std::string& json, const char* name) {
  const std::string key = std::string("\"") + name + "\": \"";
  const size_t at = json.find(key);
  if (at == std::string::npos) return "";
  const size_t start = at + key.size();
  return json.substr(start, json.find('"', start) - start);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

class ReplaySessionTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // Nothing here may reach the settings of the person running the tests.
    data_ = folder_ + "/data";
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    DeviceTest::TearDown();
  }

  LaunchOptions Replay(const std::string& path) const {
    LaunchOptions options;
    options.headless = true;
    options.replayPath = path;
    return options;
  }

  std::string data_;
};

// A replay of the given frame records, made with the recorder's writer.
void WriteReplay(const std::string& path, const ReplayStart& start, const std::vector<ReplayFrame>& frames) {
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ReplayWriter writer(out);
  writer.WriteHeader(start);
  for (const ReplayFrame& frame : frames) writer.WriteFrame(frame);
  EXPECT_TRUE(writer.Finish());
  std::fclose(out);
}

ReplayStart DefaultStart() {
  const std::vector<uint8_t> settings = SettingsFileBytes(DefaultWait, 0);
  ReplayStart start = {};
  std::memcpy(start.settings, settings.data(), ReplaySettingsBytes);
  return start;
}

}  // namespace

TEST_F(ReplaySessionTest, TheChaseRunReachesGreatThenGameOverWithANewHighScore) {
  LaunchOptions options = Replay(References + "great-chain.tvr");
  options.statePath = folder_ + "/state.json";
  options.settingsPath = folder_ + "/end.sav";
  Watch watch;
  ASSERT_EQ(RunHeadless(options, WatchFrame, &watch), 0);

  EXPECT_EQ(watch.longestChain, 20);
  EXPECT_TRUE(watch.sawGameOver);
  const std::string state = ReadText(options.statePath);
  EXPECT_EQ(JsonNumber(state, "GameState"), GameOver);
  EXPECT_GT(JsonNumber(state, "highScore"), watch.highScoreAtStart);
  EXPECT_EQ(JsonNumber(state, "highScore"), JsonNumber(state, "Score"));
  EXPECT_EQ(state, ReadText(References + "great-chain.state.json"));
  EXPECT_EQ(ReadBytes(options.settingsPath), ReadBytes(References + "great-chain.end.sav"));
}

// The long run meets what the short one does not: creatures that shoot,
// flyers, popups of three digits. Every frame's picture is pinned.
TEST_F(ReplaySessionTest, TheLongRunMeetsShootersFlyersAndBigPopupsFrameForFrame) {
  LaunchOptions options = Replay(References + "long-run.tvr");
  options.statePath = folder_ + "/state.json";
  options.settingsPath = folder_ + "/end.sav";
  options.hashesPath = folder_ + "/hashes";
  Watch watch;
  ASSERT_EQ(RunHeadless(options, WatchFrame, &watch), 0);

  EXPECT_TRUE(watch.sawShot);
  EXPECT_TRUE(watch.caughtFlyer);
  EXPECT_TRUE(watch.sawBigPopup);
  EXPECT_TRUE(watch.sawGameOver);
  EXPECT_EQ(ReadText(options.statePath), ReadText(References + "long-run.state.json"));
  EXPECT_EQ(ReadBytes(options.settingsPath), ReadBytes(References + "long-run.end.sav"));
  const std::vector<std::string> got = Lines(ReadText(options.hashesPath));
  const std::vector<std::string> want = Lines(ReadText(References + "long-run.hashes"));
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "the first frame that differs";
}

TEST_F(ReplaySessionTest, TheMenuTourEndsThroughQuitWithItsSettingsWritten) {
  LaunchOptions options = Replay(References + "menu-tour.tvr");
  options.statePath = folder_ + "/state.json";
  options.settingsPath = folder_ + "/end.sav";
  Watch watch;
  ASSERT_EQ(RunHeadless(options, WatchFrame, &watch), 0);

  EXPECT_TRUE(watch.sawMenu);
  const std::string state = ReadText(options.statePath);
  EXPECT_EQ(JsonNumber(state, "GameState"), Quit);
  EXPECT_EQ(state, ReadText(References + "menu-tour.state.json"));
  const std::vector<uint8_t> saved = ReadBytes(options.settingsPath);
  ASSERT_EQ(saved.size(), SaveRecordBytes);
  SaveRecordLayout record = {};
  DecodeSaveRecord(saved.data(), record);
  EXPECT_EQ(record.wait, 20);
  EXPECT_EQ(record.soundOn, 0);
  EXPECT_EQ(saved, ReadBytes(References + "menu-tour.end.sav"));
}

TEST_F(ReplaySessionTest, AReplayGivesTheSameFrameHashesEveryTime) {
  std::string hashes[2];
  for (int run = 0; run < 2; ++run) {
    LaunchOptions options = Replay(References + "great-chain.tvr");
    options.hashesPath = folder_ + "/hashes" + std::to_string(run);
    ASSERT_EQ(RunHeadless(options), 0);
    hashes[run] = ReadText(options.hashesPath);
  }
  const std::vector<std::string> lines = Lines(hashes[0]);
  ASSERT_EQ(lines.size(), static_cast<size_t>(JsonNumber(ReadText(References + "great-chain.state.json"), "frame")));
  EXPECT_EQ(lines.front().substr(0, 2), "1 ");
  EXPECT_EQ(hashes[0], hashes[1]);
  // The pictures do change along the run.
  EXPECT_NE(lines[100].substr(lines[100].find(' ')), lines[600].substr(lines[600].find(' ')));
}

TEST_F(ReplaySessionTest, ARecordedSessionPlaysBackToTheSameFramesAndEnd) {
  // A restless player, from settings of its own; the session records itself.
  const std::string settings = folder_ + "/own.sav";
  SaveRecordLayout record = {};
  DecodeSaveRecord(DefaultStart().settings, record);
  record.wait = 4;
  record.highScore = 7;
  record.checksum = SaveRecordChecksum(record);
  std::vector<uint8_t> bytes(SaveRecordBytes);
  EncodeSaveRecord(record, bytes.data());
  WriteBytes(settings, bytes);

  LaunchOptions recording;
  recording.headless = true;
  recording.randomInput = true;
  recording.randomSeed = 7;
  recording.frames = 3000;
  recording.recordPath = folder_ + "/session.tvr";
  recording.settingsPath = settings;
  recording.statePath = folder_ + "/recorded.json";
  recording.hashesPath = folder_ + "/recorded.hashes";
  ASSERT_EQ(RunHeadless(recording), 0);
  ASSERT_TRUE(Exists(recording.recordPath));
  // No temporary file is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    EXPECT_NE(entry.path().filename().string().rfind("session.tvr.", 0), 0u) << entry.path();
  }

  LaunchOptions playback = Replay(recording.recordPath);
  playback.statePath = folder_ + "/replayed.json";
  playback.hashesPath = folder_ + "/replayed.hashes";
  ASSERT_EQ(RunHeadless(playback), 0);
  EXPECT_EQ(JsonNumber(ReadText(playback.statePath), "frame"), 3000);
  EXPECT_EQ(ReadText(playback.statePath), ReadText(recording.statePath));
  EXPECT_EQ(ReadText(playback.hashesPath), ReadText(recording.hashesPath));
  // The replay started from the recorded settings and kept to a file of its
  // own: the data folder was never written.
  EXPECT_GE(JsonNumber(ReadText(playback.statePath), "highScore"), 7);
  EXPECT_FALSE(Exists(data_ + "/tavoni/tavoni.sav"));
}

// A ticket's K draws put the game's random numbers elsewhere, so the same
// input plays another game; its replay names the ticket and plays back to
// that game.
TEST_F(ReplaySessionTest, ARankedSessionStartsItsRandomNumbersKDrawsOnAndPlaysBackSo) {
  const auto record = [&](const char* name, const char* ticket) {
    LaunchOptions options;
    options.headless = true;
    options.randomInput = true;
    options.randomSeed = 3;
    options.frames = 2500;
    options.recordPath = folder_ + "/" + name + ".tvr";
    options.statePath = folder_ + "/" + name + ".json";
    if (ticket) {
      options.ranked = true;
      EXPECT_TRUE(ParseReplayTicket(ticket, &options.ticket));
    }
    EXPECT_EQ(RunHeadless(options), 0);
    return options;
  };
  const LaunchOptions plain = record("plain", nullptr);
  const LaunchOptions ranked = record("ranked", "0123456789abcdef0123456789abcdef:777");
  const LaunchOptions noDraws = record("zero", "0123456789abcdef0123456789abcdef:0");
  EXPECT_NE(JsonText(ReadText(ranked.statePath), "frameHash"), JsonText(ReadText(plain.statePath), "frameHash"));
  EXPECT_EQ(ReadText(noDraws.statePath), ReadText(plain.statePath));

  ReplayData replay;
  char error[256] = "";
  ASSERT_TRUE(ReadReplayFile(ranked.recordPath.c_str(), &replay, error, sizeof error)) << error;
  EXPECT_TRUE(replay.start.ranked);
  EXPECT_EQ(replay.start.ticket.draws, 777u);
  LaunchOptions playback = Replay(ranked.recordPath);
  playback.statePath = folder_ + "/played.json";
  ASSERT_EQ(RunHeadless(playback), 0);
  EXPECT_EQ(ReadText(playback.statePath), ReadText(ranked.statePath));
}

TEST_F(ReplaySessionTest, AReplayCutShortAtAFrameShowsThatFrame) {
  LaunchOptions whole = Replay(References + "great-chain.tvr");
  whole.hashesPath = folder_ + "/whole.hashes";
  ASSERT_EQ(RunHeadless(whole), 0);
  const std::vector<std::string> lines = Lines(ReadText(whole.hashesPath));
  ASSERT_GE(lines.size(), 600u);

  LaunchOptions part = Replay(References + "great-chain.tvr");
  part.frames = 600;
  part.statePath = folder_ + "/part.json";
  part.screenshots = {{600, folder_ + "/600.png"}, {2, folder_ + "/2.png"}};
  ASSERT_EQ(RunHeadless(part), 0);
  const std::string state = ReadText(part.statePath);
  EXPECT_EQ(JsonNumber(state, "frame"), 600);
  EXPECT_EQ(lines[599], "600 " + JsonText(state, "frameHash"));
  for (const ScreenshotRequest& shot : part.screenshots) {
    const std::vector<uint8_t> png = ReadBytes(shot.path);
    ASSERT_GT(png.size(), 24u) << shot.path;
    EXPECT_EQ(std::vector<uint8_t>(png.begin() + 1, png.begin() + 4), (std::vector<uint8_t>{'P', 'N', 'G'}));
  }
  EXPECT_NE(ReadBytes(folder_ + "/600.png"), ReadBytes(folder_ + "/2.png"));

  // A picture of a frame the session never reaches is an error.
  LaunchOptions beyond = Replay(References + "menu-tour.tvr");
  beyond.screenshots = {{100000, folder_ + "/never.png"}};
  EXPECT_EQ(RunHeadless(beyond), 1);
  EXPECT_FALSE(Exists(folder_ + "/never.png"));
}

TEST_F(ReplaySessionTest, ADamagedReplayIsRefusedBeforeTheGameStarts) {
  std::vector<uint8_t> bytes = ReadBytes(References + "great-chain.tvr");
  ASSERT_GT(bytes.size(), 100u);
  bytes[90] ^= 0x04;
  WriteBytes(folder_ + "/damaged.tvr", bytes);

  LaunchOptions options = Replay(folder_ + "/damaged.tvr");
  options.statePath = folder_ + "/state.json";
  options.settingsPath = folder_ + "/end.sav";
  EXPECT_EQ(RunHeadless(options), 2);
  EXPECT_FALSE(Exists(options.statePath));
  EXPECT_FALSE(Exists(options.settingsPath));
}

TEST_F(ReplaySessionTest, AReplayThatDoesNotFitThisBuildStopsWithStatus2) {
  ReplayFrame idle = {};
  idle.keyQueries = 8;
  ReplayFrame fewer = idle;
  fewer.keyQueries = 7;
  ReplayFrame more = idle;
  more.keyQueries = 9;
  // Settings that the game does not read back: a frame delay of 5 under a
  // checksum that does not match gives the defaults instead.
  ReplayStart unreadable = DefaultStart();
  unreadable.settings[0] = 5;
  struct Case {
    const char* what;
    ReplayStart start;
    std::vector<ReplayFrame> frames;
  };
  const std::vector<Case> cases = {
      {"a frame recorded with fewer key queries", DefaultStart(), {idle, idle, fewer, idle}},
      {"a frame recorded with more key queries", DefaultStart(), {idle, more, idle}},
      {"settings not read back", unreadable, {idle, idle}},
  };
  for (const Case& c : cases) {
    const std::string path = folder_ + "/unfit.tvr";
    WriteReplay(path, c.start, c.frames);
    LaunchOptions options = Replay(path);
    options.statePath = folder_ + "/state.json";
    EXPECT_EQ(RunHeadless(options), 2) << c.what;
    EXPECT_FALSE(Exists(options.statePath)) << c.what;
  }
  // The same frames with all eight queries play to their end.
  WriteReplay(folder_ + "/fit.tvr", DefaultStart(), {idle, idle, idle});
  LaunchOptions options = Replay(folder_ + "/fit.tvr");
  options.statePath = folder_ + "/state.json";
  EXPECT_EQ(RunHeadless(options), 0);
  EXPECT_EQ(JsonNumber(ReadText(options.statePath), "frame"), 3);
}

TEST_F(ReplaySessionTest, ASessionRecordedWithoutItsSoundsKeepsTheSoundSwitchLocked) {
  // The menu tour taps "Sound" once. Recorded with the sound off, the tap
  // turns it on; recorded where the sounds could not be loaded, the switch
  // was locked, and it stays locked in the replay though the sounds load
  // here.
  for (const bool unavailable : {false, true}) {
    std::vector<uint8_t> bytes = ReadBytes(References + "menu-tour.tvr");
    ASSERT_GT(bytes.size(), ReplayHeaderBytes + ReplayTrailerBytes);
    bytes[10] = unavailable ? ReplaySoundUnavailable : 0;
    bytes[12 + 40] = 0;  // soundOn
    const uint32_t crc = Crc32(0, bytes.data(), bytes.size() - 4);
    for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    WriteBytes(folder_ + "/tour.tvr", bytes);

    LaunchOptions options = Replay(folder_ + "/tour.tvr");
    options.settingsPath = folder_ + "/end.sav";
    ASSERT_EQ(RunHeadless(options), 0) << unavailable;
    const std::vector<uint8_t> saved = ReadBytes(options.settingsPath);
    ASSERT_EQ(saved.size(), SaveRecordBytes);
    EXPECT_EQ(saved[40], unavailable ? 0 : 1) << unavailable;
  }
}
