// The process killed while it saves: a child process saves the settings
// over and over, alternating between two records, and is killed with
// SIGKILL at a random moment, many times over. After every kill the file on
// disk must be one of the records whole, never a short or mixed one, and
// the next start must load it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "settings/settings.h"
#include "test_support.h"

namespace {

SaveRecordLayout RecordWithScore(int16_t highScore) {
  SaveRecordLayout record = {};
  ApplyDefaultSettings(record);
  record.wait = static_cast<uint8_t>(1 + highScore % 30);
  record.highScore = highScore;
  record.checksum = SaveRecordChecksum(record);
  return record;
}

std::vector<uint8_t> BytesOf(const SaveRecordLayout& record) {
  std::vector<uint8_t> bytes(SaveRecordBytes);
  EncodeSaveRecord(record, bytes.data());
  return bytes;
}

// The child: saves the two records in turn until it is killed.
[[noreturn]] void SaveForever(int16_t first, int16_t second) {
  for (uint32_t i = 0;; ++i) {
    SaveRecord = RecordWithScore(i % 2 ? second : first);
    SaveSettings();
  }
}

using FaultKillTest = DeviceTest;

}  // namespace

TEST_F(FaultKillTest, AKillDuringASaveLeavesTheOldOrTheNewFileWhole) {
  const std::string path = folder_ + "/tavoni.sav";
  std::snprintf(SettingsPath, sizeof SettingsPath, "%s", path.c_str());
  const int16_t start = 100;
  SaveRecord = RecordWithScore(start);
  ASSERT_TRUE(SaveSettings());

  // How long a save takes here (the flushes to disk dominate, and differ a
  // lot between machines), so that the kills fall before, during and after
  // saves wherever the test runs.
  const auto timed = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(SaveSettings());
  const auto saveMicroseconds =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - timed).count() / 5;
  const uint32_t longestDelay = static_cast<uint32_t>(500 + 4 * saveMicroseconds);

  std::mt19937 random(20240611u);
  int changes = 0;
  int16_t current = start;
  constexpr int Kills = 300;
  for (int kill = 0; kill < Kills; ++kill) {
    // Every child saves two records of its own, so that each kill can only
    // leave the file as it was or as one of those two.
    const int16_t first = static_cast<int16_t>(1000 + 2 * kill);
    const int16_t second = static_cast<int16_t>(first + 1);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveForever(first, second);
    // From at once to a few saves' worth of time.
    usleep(static_cast<useconds_t>(random() % longestDelay));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const std::vector<uint8_t> onDisk = ReadBytes(path);
    ASSERT_EQ(onDisk.size(), SaveRecordBytes) << "after kill " << kill;
    SaveRecordLayout record;
    DecodeSaveRecord(onDisk.data(), record);
    ASSERT_TRUE(record.highScore == current || record.highScore == first || record.highScore == second)
        << "after kill " << kill << ": high score " << record.highScore;
    ASSERT_EQ(onDisk, BytesOf(RecordWithScore(record.highScore))) << "after kill " << kill;
    changes += record.highScore != current;
    current = record.highScore;
  }
  // Saves did go through between the kills: they fell while the children
  // were saving, not all before their first save began.
  EXPECT_GT(changes, Kills / 10);
  RecordProperty("kills", Kills);
  RecordProperty("kills after which the file had changed", changes);

  // What a kill leaves (perhaps a stray temporary file) does not stop the
  // next start from loading the file or the next save from replacing it.
  SaveRecord = SaveRecordLayout{};
  LoadSettings();
  EXPECT_EQ(SaveRecord.highScore, current);
  SaveRecord.highScore = 7;
  EXPECT_TRUE(SaveSettings());
  SaveRecord = SaveRecordLayout{};
  LoadSettings();
  EXPECT_EQ(SaveRecord.highScore, 7);
}
