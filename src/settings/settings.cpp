#include "settings/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "system/atomic_write.h"
#include "system/little_endian.h"
#include "system/safe_files.h"
#include "system/system.h"

SaveRecordLayout SaveRecord = {};
char SettingsPath[4096] = {};
uint8_t SettingsInMemory = 0;
char SettingsReadProblem[4400] = {};
char SettingsWriteProblem[4400] = {};
char SettingsDamageNotice[9000] = {};

namespace {

uint8_t SettingsStartBytes[SaveRecordBytes] = {};
uint8_t HaveStartBytes = 0;
// The file could not be read at start-up: it is not written at exit.
uint8_t FileLeftAlone = 0;

}  // namespace

void ResetSettings() {
  std::memset(&SaveRecord, 0, sizeof SaveRecord);
  std::memset(SettingsPath, 0, sizeof SettingsPath);
  SettingsInMemory = 0;
  std::memset(SettingsStartBytes, 0, sizeof SettingsStartBytes);
  HaveStartBytes = 0;
  FileLeftAlone = 0;
  SettingsReadProblem[0] = 0;
  SettingsWriteProblem[0] = 0;
  SettingsDamageNotice[0] = 0;
}

void ApplyDefaultSettings(SaveRecordLayout& record) {
  record.wait = DefaultWait;
  record.highScore = 0;
  record.spare = 0;
  record.soundOn = 1;
  record.keyUp = DefaultKeyUp;
  record.keyRight = DefaultKeyRight;
  record.keyDown = DefaultKeyDown;
  record.keyLeft = DefaultKeyLeft;
  record.keyA = DefaultKeyA;
  record.keyB = DefaultKeyB;
  record.keyC = DefaultKeyC;
  record.keyD = DefaultKeyD;
}

int16_t SaveRecordChecksum(const SaveRecordLayout& record) {
  const int32_t sum = static_cast<int32_t>(record.wait) + record.spare + record.highScore;
  return static_cast<int16_t>(static_cast<uint16_t>(sum));
}

void EncodeSaveRecord(const SaveRecordLayout& record, uint8_t bytes[SaveRecordBytes]) {
  bytes[0] = record.wait;
  bytes[1] = record.reserved1;
  PutLittle16(bytes + 2, static_cast<uint16_t>(record.highScore));
  PutLittle16(bytes + 4, static_cast<uint16_t>(record.checksum));
  bytes[6] = static_cast<uint8_t>(record.spare);
  bytes[7] = record.reserved7;
  PutLittle32(bytes + 8, record.keyUp);
  PutLittle32(bytes + 12, record.keyRight);
  PutLittle32(bytes + 16, record.keyDown);
  PutLittle32(bytes + 20, record.keyLeft);
  PutLittle32(bytes + 24, record.keyA);
  PutLittle32(bytes + 28, record.keyB);
  PutLittle32(bytes + 32, record.keyC);
  PutLittle32(bytes + 36, record.keyD);
  bytes[40] = record.soundOn;
  std::memcpy(bytes + 41, record.reserved41, 3);
}

void DecodeSaveRecord(const uint8_t bytes[SaveRecordBytes], SaveRecordLayout& record) {
  record.wait = bytes[0];
  record.reserved1 = bytes[1];
  record.highScore = static_cast<int16_t>(GetLittle16(bytes + 2));
  record.checksum = static_cast<int16_t>(GetLittle16(bytes + 4));
  record.spare = static_cast<int8_t>(bytes[6]);
  record.reserved7 = bytes[7];
  record.keyUp = GetLittle32(bytes + 8);
  record.keyRight = GetLittle32(bytes + 12);
  record.keyDown = GetLittle32(bytes + 16);
  record.keyLeft = GetLittle32(bytes + 20);
  record.keyA = GetLittle32(bytes + 24);
  record.keyB = GetLittle32(bytes + 28);
  record.keyC = GetLittle32(bytes + 32);
  record.keyD = GetLittle32(bytes + 36);
  record.soundOn = bytes[40];
  std::memcpy(record.reserved41, bytes + 41, 3);
}

bool SaveRecordImageValid(const uint8_t bytes[SaveRecordBytes]) {
  SaveRecordLayout record;
  DecodeSaveRecord(bytes, record);
  return static_cast<uint16_t>(record.checksum) == static_cast<uint16_t>(SaveRecordChecksum(record));
}

void KeepSettingsInMemory(const uint8_t* bytes) {
  SettingsInMemory = 1;
  HaveStartBytes = bytes ? 1 : 0;
  if (bytes) std::memcpy(SettingsStartBytes, bytes, SaveRecordBytes);
}

namespace {

// Reads the file into bytes. False, with the reason kept, when a file is
// there but cannot be read: it is then left as it is at exit, since the
// high score it holds is not known. A missing file reads nothing.
bool ReadSettingsFile(uint8_t bytes[SaveRecordBytes], DWORD* read) {
  *read = 0;
  const DWORD attributes = GetFileAttributes(SettingsPath);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Nothing there (or a name the save cannot use either: it reports
    // that).
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) return true;
    std::snprintf(SettingsReadProblem, sizeof SettingsReadProblem, "cannot read the settings in %s: %s",
                  SettingsPath, std::strerror(errno));
    return false;
  }
  // A pipe or a device is not opened at all: reading one could wait for
  // ever, and replacing one would break it.
  if (attributes != FILE_ATTRIBUTE_NORMAL) {
    std::snprintf(SettingsReadProblem, sizeof SettingsReadProblem, "cannot read the settings in %s: %s",
                  SettingsPath, attributes == FILE_ATTRIBUTE_DIRECTORY ? "it is a folder" : "it is not a regular file");
    return false;
  }
  const HANDLE file = CreateFile(SettingsPath, GENERIC_READ, OPEN_EXISTING);
  bool readable = file != INVALID_HANDLE_VALUE && ReadFile(file, bytes, SaveRecordBytes, read);
  const int why = errno;
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!readable) {
    std::snprintf(SettingsReadProblem, sizeof SettingsReadProblem, "cannot read the settings in %s: %s",
                  SettingsPath, std::strerror(why));
  }
  return readable;
}

// A damaged file may still hold a high score a person can recover: it is
// kept beside the settings, the latest one in place of an earlier one.
void KeepDamagedFile() {
  char kept[sizeof SettingsPath + 16];
  std::snprintf(kept, sizeof kept, "%s.damaged", SettingsPath);
  std::string bytes;
  char why[512];
  if (ReadWholeFile(SettingsPath, 1u << 16, &bytes, why, sizeof why) != WholeFileRead || bytes.empty()) return;
  if (WriteFileAtomically(kept, bytes.data(), bytes.size(), 0600, 0, why, sizeof why)) {
    std::snprintf(SettingsDamageNotice, sizeof SettingsDamageNotice,
                  "the settings in %s are damaged; playing with the defaults, and the damaged file is kept as %s",
                  SettingsPath, kept);
  } else {
    std::snprintf(SettingsDamageNotice, sizeof SettingsDamageNotice,
                  "the settings in %s are damaged; playing with the defaults (the damaged file could not be kept as "
                  "%s: %s)",
                  SettingsPath, kept, why);
  }
}

bool WriteFailed(const char* reason) {
  std::snprintf(SettingsWriteProblem, sizeof SettingsWriteProblem, "the settings were not saved to %s: %s",
                SettingsPath, reason);
  return false;
}

}  // namespace

void LoadSettings() {
  SettingsReadProblem[0] = 0;
  SettingsWriteProblem[0] = 0;
  SettingsDamageNotice[0] = 0;
  FileLeftAlone = 0;
  // The bytes a short file does not supply keep what the record held.
  uint8_t bytes[SaveRecordBytes];
  EncodeSaveRecord(SaveRecord, bytes);
  DWORD read = 0;
  if (SettingsInMemory) {
    if (HaveStartBytes) std::memcpy(bytes, SettingsStartBytes, SaveRecordBytes);
    read = HaveStartBytes ? SaveRecordBytes : 0;
  } else {
    // A path chosen beforehand (a test, or the command line) stands;
    // otherwise the file lives in the program's data folder.
    if (SettingsPath[0] == 0) {
      char folder[sizeof SettingsPath - 16];
      if (GetDataFolder(folder, sizeof folder) != 0) {
        std::snprintf(SettingsPath, sizeof SettingsPath, "%s%ctavoni.sav", folder, PathSeparator);
      }
    }
    if (SettingsPath[0] && !ReadSettingsFile(bytes, &read)) FileLeftAlone = 1;
  }
  DecodeSaveRecord(bytes, SaveRecord);
  // A file shorter than the record is not one the game wrote: an empty one
  // would otherwise pass the checksum with every key code 0.
  const bool valid = read == SaveRecordBytes && static_cast<uint16_t>(SaveRecord.checksum) ==
                                                   static_cast<uint16_t>(SaveRecordChecksum(SaveRecord));
  if (!valid) ApplyDefaultSettings(SaveRecord);
  if (!valid && read > 0 && !SettingsInMemory) KeepDamagedFile();
}

bool SaveSettings() {
  SaveRecord.checksum = SaveRecordChecksum(SaveRecord);
  if (SettingsInMemory) return true;
  if (SettingsPath[0] == 0) {
    std::snprintf(SettingsWriteProblem, sizeof SettingsWriteProblem,
                  "the settings were not saved: there is no folder for them (HOME is not set)");
    return false;
  }
  if (FileLeftAlone) return WriteFailed("it could not be read at the start, so it is left as it was");

  uint8_t bytes[SaveRecordBytes];
  EncodeSaveRecord(SaveRecord, bytes);

  char why[sizeof SettingsWriteProblem - sizeof SettingsPath - 64];
  if (WriteFileAtomically(SettingsPath, bytes, SaveRecordBytes, 0644, AtomicMakeFolders, why, sizeof why)) return true;
  return WriteFailed(why);
}
