// Whole sessions whose settings cannot be written at exit: the folder is
// read-only or the disk is full. The game must still end normally, and the
// file from before the session must be there, whole and unchanged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "system/system.h"
#include "test_support.h"

namespace {

// Opens the menu, raises the frame delay by one ("++" of the Wait row) and
// chooses "Quit": the record in memory differs from the file, so the save
// at exit has something to lose.
std::vector<ScriptStep> RaiseTheDelayAndQuit() {
  return {
      {3, ScriptStep::PenDown, 230, 310},
      {4, ScriptStep::PenUp, 0, 0},
      {5, ScriptStep::PenMove, MenuWaitRaiseStylusX, MenuStylusY(MenuWaitRow)},
      {5, ScriptStep::PenDown, MenuWaitRaiseStylusX, MenuStylusY(MenuWaitRow)},
      {6, ScriptStep::PenUp, 0, 0},
      {7, ScriptStep::PenMove, MenuStylusX, MenuStylusY(MenuQuitRow)},
      {7, ScriptStep::PenDown, MenuStylusX, MenuStylusY(MenuQuitRow)},
      {8, ScriptStep::PenUp, 0, 0},
  };
}

constexpr uint32_t MostPresents = 200;

std::vector<uint8_t> OldFile() {
  SaveRecordLayout record = {};
  ApplyDefaultSettings(record);
  record.wait = 20;
  record.highScore = 1234;
  record.reserved7 = 0x77;
  record.checksum = SaveRecordChecksum(record);
  std::vector<uint8_t> bytes(SaveRecordBytes);
  EncodeSaveRecord(record, bytes.data());
  return bytes;
}

void NoFault() {}
void CreateFails() { FileFaults.failCreateForWrite = 1; }
void DiskFullAtOnce() { FileFaults.writeBudget = 0; }
void DiskFullMidFile() { FileFaults.writeBudget = 20; }
void DiskFullAtLastByte() { FileFaults.writeBudget = 43; }
void FlushFails() { FileFaults.failFlush = 1; }
void RenameFails() { FileFaults.failMove = 1; }
void ReadFails() { FileFaults.failRead = 1; }

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

class FaultSettingsTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    settingsFolder_ = folder_ + "/tavoni";
    ASSERT_EQ(mkdir(settingsFolder_.c_str(), 0755), 0);
  }

  void TearDown() override {
    if (mounted_) umount2(settingsFolder_.c_str(), MNT_DETACH);
    chmod(settingsFolder_.c_str(), 0755);
    DeviceTest::TearDown();
  }

  std::string SettingsFile() const { return settingsFolder_ + "/tavoni.sav"; }

  // Runs the session over the old file; true when it ended normally, by
  // "Quit" and with status 0.
  bool SessionEndsNormally(void (*prepare)()) {
    uint32_t presents = 0;
    const int status = RunSession(folder_, RaiseTheDelayAndQuit(), MostPresents, &presents, SessionHooks{prepare});
    return status == 0 && presents < MostPresents;
  }

  // Mounts a small tmpfs on the settings folder (as root, where the
  // machine lets us); false where it cannot be done.
  bool MountSmallDisk() {
    mounted_ = mount("tmpfs", settingsFolder_.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
    return mounted_;
  }

  std::string settingsFolder_;
  bool mounted_ = false;
};

}  // namespace

TEST_F(FaultSettingsTest, WhenTheSaveFailsTheGameEndsNormallyAndTheOldFileStays) {
  struct Case {
    const char* name;
    void (*prepare)();
    const char* reason;
  };
  const Case faults[] = {
      {"the file cannot be created (a read-only folder)", CreateFails, "Permission denied"},
      {"the disk is full before the first byte", DiskFullAtOnce, "No space left on device"},
      {"the disk fills in the middle of the record", DiskFullMidFile, "No space left on device"},
      {"the disk fills at the last byte", DiskFullAtLastByte, "No space left on device"},
      {"the flush to disk fails", FlushFails, "Input/output error"},
      {"the rename over the old file fails", RenameFails, "Input/output error"},
  };
  const std::vector<uint8_t> old = OldFile();
  for (const Case& fault : faults) {
    WriteBytes(SettingsFile(), old);
    EXPECT_TRUE(SessionEndsNormally(fault.prepare)) << fault.name;
    EXPECT_EQ(ReadBytes(SettingsFile()), old) << fault.name;
    // Nothing half-written is left beside it.
    EXPECT_EQ(FilesIn(settingsFolder_), std::vector<std::string>{"tavoni.sav"}) << fault.name;
    // What the program tells the player names the file and the reason.
    EXPECT_EQ(std::string(SettingsWriteProblem),
              "the settings were not saved to " + SettingsFile() + ": " + fault.reason);
  }

  // The same session without a fault does replace the file: the cases
  // above really had something to lose.
  WriteBytes(SettingsFile(), old);
  EXPECT_TRUE(SessionEndsNormally(NoFault));
  const std::vector<uint8_t> saved = ReadBytes(SettingsFile());
  ASSERT_EQ(saved.size(), SaveRecordBytes);
  EXPECT_EQ(saved[0], 21);
  EXPECT_EQ(saved[7], 0x77);
}

TEST_F(FaultSettingsTest, AFileThatCannotBeReadIsNotOverwritten) {
  // Read as missing, the file would be replaced by the defaults and the
  // high score it holds lost.
  const std::vector<uint8_t> old = OldFile();
  WriteBytes(SettingsFile(), old);
  EXPECT_TRUE(SessionEndsNormally(ReadFails));
  EXPECT_EQ(ReadBytes(SettingsFile()), old);
  EXPECT_EQ(std::string(SettingsReadProblem),
            "cannot read the settings in " + SettingsFile() + ": Input/output error");
  EXPECT_NE(std::string(SettingsWriteProblem).find("it could not be read at the start"), std::string::npos);
}

TEST_F(FaultSettingsTest, AReadOnlyFolderKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root; the file faults above stand in for it";
  const std::vector<uint8_t> old = OldFile();
  WriteBytes(SettingsFile(), old);
  ASSERT_EQ(chmod(settingsFolder_.c_str(), 0555), 0);
  EXPECT_TRUE(SessionEndsNormally(NoFault));
  EXPECT_EQ(ReadBytes(SettingsFile()), old);
  EXPECT_EQ(FilesIn(settingsFolder_), std::vector<std::string>{"tavoni.sav"});
}

TEST_F(FaultSettingsTest, AFullDiskKeepsTheOldFile) {
  if (!MountSmallDisk()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root and the right to mount)";
  const std::vector<uint8_t> old = OldFile();
  WriteBytes(SettingsFile(), old);
  // Fill every last byte of the little disk.
  const int filler = open((settingsFolder_ + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(filler, 0);
  const std::vector<char> block(4096, 'x');
  while (write(filler, block.data(), block.size()) > 0) {
  }
  while (write(filler, block.data(), 1) > 0) {
  }
  ASSERT_EQ(errno, ENOSPC);
  close(filler);

  EXPECT_TRUE(SessionEndsNormally(NoFault));
  EXPECT_EQ(ReadBytes(SettingsFile()), old);
  for (const std::string& name : FilesIn(settingsFolder_)) EXPECT_NE(name.rfind("tavoni.sav.", 0), 0u) << name;
}

TEST_F(FaultSettingsTest, AReadOnlyDiskKeepsTheOldFile) {
  if (!MountSmallDisk()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root and the right to mount)";
  const std::vector<uint8_t> old = OldFile();
  WriteBytes(SettingsFile(), old);
  ASSERT_EQ(mount("tmpfs", settingsFolder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);

  EXPECT_TRUE(SessionEndsNormally(NoFault));
  EXPECT_EQ(ReadBytes(SettingsFile()), old);
  EXPECT_EQ(FilesIn(settingsFolder_), std::vector<std::string>{"tavoni.sav"});
}
