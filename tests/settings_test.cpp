/*
 * Checks how the 44-byte settings record is summed, encoded, loaded and saved. LoadSettings and
 * SaveSettings take no arguments: they work on the global SaveRecord and the file named by the
 * global SettingsPath, so a test sets the path first, then loads, changes fields and saves. The
 * first two tests need no file and pin down the checksum and the byte layout that the later ones
 * build on. Those cover missing, damaged and valid files, saves that fail partway through
 * FileFaults, and the choice of the data folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "system/system.h"
#include "test_support.h"

namespace {

// Points the global path at a file in the test's own folder, so that no test touches real
// settings.
class SettingsTest : public DeviceTest {
 protected:
  void SetUp() override {
    // Must come first: folder_ is read on the next line.
    DeviceTest::SetUp();
    path_ = folder_ + "/tavoni.sav";
    SetPath();
  }
  void SetPath() { std::snprintf(SettingsPath, sizeof SettingsPath, "%s", path_.c_str()); }
  // Replaces the file and then the global record; changes made to SaveRecord but not saved are
  // lost.
  void Load(const std::vector<uint8_t>& bytes) {
    WriteBytes(path_, bytes);
    LoadSettings();
  }
  std::string path_;
};

}  // namespace

TEST(SettingsChecksum, AddsTheFieldsWithTheirOwnSignedness) {
  struct Case {
    uint8_t wait;
    int8_t spare;
    int16_t highScore;
    int16_t expected;
  };
  // The sum is wait + spare + high score, wrapped to a signed 16-bit number. For the fifth row 200
  // + 100 + 32767 is 33067, and less 65536 that is -32469. For the last, 0 - 1 - 32768 is -32769,
  // which wraps up to 32767.
  const Case cases[] = {
      {19, 0, 0, 19},
      {25, 0, 1234, 1259},
      {19, 0, -1, 18},
      {255, -128, 0, 127},           // wait unsigned, spare signed
      {200, 100, 32767, -32469},     // the sum keeps only its low 16 bits
      {0, -1, -32768, 32767},
  };
  for (const Case& c : cases) {
    SaveRecordLayout record = {};
    record.wait = c.wait;
    record.spare = c.spare;
    record.highScore = c.highScore;
    // The casts make a failure print the one-byte fields as numbers; a stream would show them as
    // characters.
    EXPECT_EQ(SaveRecordChecksum(record), c.expected) << int(c.wait) << " " << int(c.spare) << " " << c.highScore;
  }
}

TEST(SettingsImage, IsLittleEndianWithEveryFieldInItsPlace) {
  SaveRecordLayout record = {};
  record.wait = 7;
  record.reserved1 = 0xA1;
  record.highScore = -2;
  // Not the true sum, which would be 7 - 2 - 3 = 2. Encoding writes the field as it stands and
  // does not work it out.
  record.checksum = 0x1234;
  record.spare = -3;
  record.reserved7 = 0xA7;
  record.keyUp = 0x01020304;
  record.keyD = 0xC4C3C2C1;
  record.soundOn = 1;
  record.reserved41[0] = 0xB1;
  record.reserved41[2] = 0xB3;
  uint8_t bytes[SaveRecordBytes];
  EncodeSaveRecord(record, bytes);
  // Each value has distinct bytes, so a swapped order or shifted field shows: -2 becomes FE FF at
  // bytes 2 and 3. The eight keys take four bytes each from byte 8, keyUp first and keyD last at
  // byte 36; the sound flag follows at 40.
  const std::vector<uint8_t> expected = {
      7, 0xA1, 0xFE, 0xFF, 0x34, 0x12, 0xFD, 0xA7,  //
      4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0xC1, 0xC2, 0xC3, 0xC4, 1, 0xB1, 0, 0xB3};
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + SaveRecordBytes), expected);

  SaveRecordLayout back = {};
  // Encoding the decoded record again shows that decoding lost no byte, the reserved ones
  // included.
  DecodeSaveRecord(bytes, back);
  uint8_t again[SaveRecordBytes];
  EncodeSaveRecord(back, again);
  EXPECT_EQ(std::vector<uint8_t>(again, again + SaveRecordBytes), expected);
}

TEST_F(SettingsTest, MissingFileGivesTheDefaults) {
  LoadSettings();
  EXPECT_EQ(SaveRecord.wait, 19);
  EXPECT_EQ(SaveRecord.highScore, 0);
  EXPECT_EQ(SaveRecord.soundOn, 1);
  EXPECT_EQ(SaveRecord.keyRight, 0x27u);
  EXPECT_EQ(SaveRecord.keyA, 0xC1u);
}

TEST_F(SettingsTest, ValidFileIsTakenAsItStands) {
  std::vector<uint8_t> bytes = SettingsFileBytes(25, -40);
  // Other key codes for Right and button A, and sound off.
  bytes[12] = 0x44;
  // Key n starts at byte 8 + 4n: Right is key 1, at byte 12, and A is key 4, at byte 24. Keys and
  // sound are outside the checksum, so the file stays valid without a new one.
  bytes[24] = 0x20;
  bytes[40] = 0;
  Load(bytes);
  EXPECT_EQ(SaveRecord.wait, 25);
  EXPECT_EQ(SaveRecord.highScore, -40);  // a negative high score passes like any other
  EXPECT_EQ(SaveRecord.keyRight, 0x44u);
  EXPECT_EQ(SaveRecord.keyA, 0x20u);
  EXPECT_EQ(SaveRecord.soundOn, 0);
}

TEST_F(SettingsTest, DamagedOrShortFilesFallBackToTheDefaults) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> changedWait = SettingsFileBytes(25, 500);
  // The stored checksum is still 525 while the fields now add up to 526.
  changedWait[0] = 26;
  std::vector<uint8_t> changedKey = SettingsFileBytes(25, 500);
  changedKey[12] = 0x44;  // not in the checksum: a valid file
  const std::vector<uint8_t> whole = SettingsFileBytes(25, 500);
  // The first 8 bytes hold each summed field and the checksum itself, so the short file's sum is
  // right and only its length gives it away.
  const Case cases[] = {
      {"byte 0 changed without the checksum", changedWait},
      {"empty file", {}},
      {"short file with a matching checksum", std::vector<uint8_t>(whole.begin(), whole.begin() + 8)},
      {"43 bytes", std::vector<uint8_t>(whole.begin(), whole.end() - 1)},
  };
  for (const Case& c : cases) {
    // Cleared so that the defaults found below come from this load and not from the round before.
    SaveRecord = SaveRecordLayout{};
    Load(c.bytes);
    EXPECT_EQ(SaveRecord.wait, 19) << c.what;
    EXPECT_EQ(SaveRecord.highScore, 0) << c.what;
    EXPECT_EQ(SaveRecord.keyRight, DefaultKeyRight) << c.what;
    EXPECT_EQ(SaveRecord.keyA, DefaultKeyA) << c.what;
    EXPECT_EQ(SaveRecord.soundOn, 1) << c.what;
    // A damaged file is kept (the latest in place of an earlier one) for
    // its high score, and said; an empty one has nothing to keep.
    const std::string kept = path_ + ".damaged";
    // The copy kept from the first case is still on disk at this point, so its absence cannot be
    // checked here, only the empty notice.
    if (c.bytes.empty()) {
      EXPECT_STREQ(SettingsDamageNotice, "") << c.what;
      continue;
    }
    EXPECT_EQ(ReadBytes(kept), c.bytes) << c.what;
    EXPECT_EQ(std::string(SettingsDamageNotice), "the settings in " + path_ +
                                                     " are damaged; playing with the defaults, and the damaged file "
                                                     "is kept as " + kept)
        << c.what;
    // The save at the end replaces the file, never the kept one.
    ASSERT_TRUE(SaveSettings()) << c.what;
    EXPECT_EQ(ReadBytes(kept), c.bytes) << c.what;
  }
  // Removes the last kept copy, so that the final check can show that loading a valid file makes
  // none.
  std::filesystem::remove(path_ + ".damaged");
  Load(changedKey);
  EXPECT_EQ(SaveRecord.wait, 25);
  EXPECT_EQ(SaveRecord.keyRight, 0x44u);
  EXPECT_STREQ(SettingsDamageNotice, "");
  EXPECT_FALSE(std::filesystem::exists(path_ + ".damaged"));
}

// tests/data/settings/golden.sav, written by hand: wait 25, high score 1234,
// checksum 1259, spare 0, the default keys, sound on.
TEST_F(SettingsTest, TheGoldenFileLoadsAndIsWrittenBackByteForByte) {
  const std::vector<uint8_t> golden = ReadBytes(std::string(TAVONI_TEST_DATA) + "/settings/golden.sav");
  ASSERT_EQ(golden.size(), 44u);
  Load(golden);
  EXPECT_EQ(SaveRecord.wait, 25);
  EXPECT_EQ(SaveRecord.highScore, 1234);
  EXPECT_EQ(SaveRecord.checksum, 1259);
  EXPECT_EQ(SaveRecord.keyUp, 0x26u);
  EXPECT_EQ(SaveRecord.keyRight, 0x27u);
  EXPECT_EQ(SaveRecord.keyDown, 0x28u);
  EXPECT_EQ(SaveRecord.keyLeft, 0x25u);
  EXPECT_EQ(SaveRecord.keyA, 0xC1u);
  EXPECT_EQ(SaveRecord.keyD, 0xC4u);
  EXPECT_EQ(SaveRecord.soundOn, 1);
  // With the file gone, the bytes read back can only come from the save.
  std::filesystem::remove(path_);
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(ReadBytes(path_), golden);

  // The same values from the defaults give the same bytes.
  ApplyDefaultSettings(SaveRecord);
  // The checksum is not set here; the match with the golden bytes shows that saving works it out,
  // 25 + 0 + 1234 = 1259.
  SaveRecord.wait = 25;
  SaveRecord.highScore = 1234;
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(ReadBytes(path_), golden);
}

TEST_F(SettingsTest, UninterpretedBytesAreWrittenBackUnchanged) {
  // The reserved bytes set below are not part of the sum, 12 - 7 + 345 = 350, so the file still
  // loads as valid.
  std::vector<uint8_t> bytes = SettingsFileBytes(12, 345, -7);
  bytes[1] = 0x5A;
  bytes[7] = 0xA5;
  bytes[41] = 1;
  bytes[42] = 2;
  bytes[43] = 3;
  Load(bytes);
  SaveRecord.highScore = 999;
  ASSERT_TRUE(SaveSettings());
  const std::vector<uint8_t> written = ReadBytes(path_);
  ASSERT_EQ(written.size(), SaveRecordBytes);
  EXPECT_EQ(written[1], 0x5A);
  EXPECT_EQ(written[7], 0xA5);
  EXPECT_EQ(written[41], 1);
  EXPECT_EQ(written[42], 2);
  EXPECT_EQ(written[43], 3);
  EXPECT_EQ(static_cast<int8_t>(written[6]), -7);
  // The checksum is brought up to date: 12 - 7 + 999.
  EXPECT_EQ(written[4] | written[5] << 8, 1004);
  // No temporary file is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) EXPECT_EQ(entry.path(), path_);
}

TEST_F(SettingsTest, FailedSaveLeavesTheOldFileWhole) {
  const std::vector<uint8_t> old = SettingsFileBytes(19, 1234);
  struct Case {
    const char* what;
    FileFaultPlan faults;
  };
  // Going by the rows, the first number refuses the folder, the second is how many bytes fit
  // before the disk is full, the third refuses the flush and the fourth the rename. For the
  // second, -1 means no limit, since 0 already means full at once.
  const Case cases[] = {
      {"folder not writable", {1, -1, 0, 0, 0}},
      {"disk full after 10 bytes", {0, 10, 0, 0, 0}},
      {"disk full at once", {0, 0, 0, 0, 0}},
      {"flush refused", {0, -1, 1, 0, 0}},
      {"rename refused", {0, -1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    // Loading comes before the faults are set, so that they strike the save alone. It also puts
    // the old file and record back for each round.
    Load(old);
    SaveRecord.highScore = 4321;
    FileFaults = c.faults;
    EXPECT_FALSE(SaveSettings()) << c.what;
    // The plan is global and would spoil the next round's load. The no-fault plan needs its -1;
    // five zeros would be a full disk.
    FileFaults = FileFaultPlan{0, -1, 0, 0, 0};
    EXPECT_EQ(ReadBytes(path_), old) << c.what;
    // Nothing half-written is left beside it.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) files += entry.path() != path_ ? 1 : 0;
    EXPECT_EQ(files, 0u) << c.what;
  }
}

TEST_F(SettingsTest, FileLivesInTheDataFolderWhichSavingCreates) {
  const char* oldHome = std::getenv("HOME");
  // Copied into a string because the pointer from getenv may no longer hold once HOME is changed.
  const std::string savedHome = oldHome ? oldHome : "";
  const std::string dataHome = folder_ + "/data";
  SetVariable("XDG_DATA_HOME", dataHome.c_str());
  // An empty path makes LoadSettings work out the location itself, which undoes what SetUp chose.
  SettingsPath[0] = 0;
  LoadSettings();
  EXPECT_EQ(std::string(SettingsPath), dataHome + "/tavoni/tavoni.sav");
  EXPECT_TRUE(SaveSettings());
  EXPECT_EQ(ReadBytes(dataHome + "/tavoni/tavoni.sav").size(), SaveRecordBytes);

  // A relative XDG_DATA_HOME is not used; the home folder's default is.
  SetVariable("XDG_DATA_HOME", "relative/path");
  SetVariable("HOME", folder_.c_str());
  char folder[512];
  ASSERT_NE(GetDataFolder(folder, sizeof folder), 0u);
  EXPECT_EQ(std::string(folder), folder_ + "/.local/share/tavoni");
  SetVariable("XDG_DATA_HOME", nullptr);
  SetVariable("HOME", savedHome.c_str());
}
