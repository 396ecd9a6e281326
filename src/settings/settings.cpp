#include "settings/settings.h"

#include <cstdio>
#include <cstring>

#include "system/little_endian.h"
#include "system/system.h"

SaveRecordLayout SaveRecord = {};
char SettingsPath[4096] = {};

namespace {

// Creates every missing folder above path's last component.
void CreateParentFolders(const char* path) {
  char folder[sizeof SettingsPath];
  std::snprintf(folder, sizeof folder, "%s", path);
  for (char* p = folder + 1; *p; ++p) {
    if (*p != '/') continue;
    *p = 0;
    CreateDirectory(folder);
    *p = '/';
  }
}

}  // namespace

void ResetSettings() {
  std::memset(&SaveRecord, 0, sizeof SaveRecord);
  std::memset(SettingsPath, 0, sizeof SettingsPath);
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

void LoadSettings() {
  // A path chosen beforehand (a test, or the command line) stands; otherwise
  // the file lives in the program's data folder.
  if (SettingsPath[0] == 0) {
    char folder[sizeof SettingsPath - 16];
    if (GetDataFolder(folder, sizeof folder) != 0) {
      std::snprintf(SettingsPath, sizeof SettingsPath, "%s/tavoni.sav", folder);
    }
  }

  bool valid = false;
  const HANDLE file = SettingsPath[0] ? CreateFile(SettingsPath, GENERIC_READ, OPEN_EXISTING) : INVALID_HANDLE_VALUE;
  if (file != INVALID_HANDLE_VALUE) {
    // The bytes a short file does not supply keep what the record held.
    uint8_t bytes[SaveRecordBytes];
    EncodeSaveRecord(SaveRecord, bytes);
    DWORD read = 0;
    ReadFile(file, bytes, SaveRecordBytes, &read);
    CloseHandle(file);
    DecodeSaveRecord(bytes, SaveRecord);
    // A file shorter than the record is not one the game wrote: an empty one
    // would otherwise pass the checksum with every key code 0.
    valid = read == SaveRecordBytes &&
            static_cast<uint16_t>(SaveRecord.checksum) == static_cast<uint16_t>(SaveRecordChecksum(SaveRecord));
  }
  if (!valid) ApplyDefaultSettings(SaveRecord);
}

bool SaveSettings() {
  SaveRecord.checksum = SaveRecordChecksum(SaveRecord);
  if (SettingsPath[0] == 0) return false;

  uint8_t bytes[SaveRecordBytes];
  EncodeSaveRecord(SaveRecord, bytes);

  char temporary[sizeof SettingsPath + 8];
  std::snprintf(temporary, sizeof temporary, "%s.tmp", SettingsPath);
  CreateParentFolders(SettingsPath);
  const HANDLE file = CreateFile(temporary, GENERIC_WRITE, CREATE_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return false;

  DWORD written = 0;
  const bool complete = WriteFile(file, bytes, SaveRecordBytes, &written) && written == SaveRecordBytes &&
                        FlushFileBuffers(file);
  const bool closed = CloseHandle(file);
  // Only a whole, flushed file replaces the old one.
  if (complete && closed && MoveFileEx(temporary, SettingsPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  DeleteFile(temporary);
  return false;
}
