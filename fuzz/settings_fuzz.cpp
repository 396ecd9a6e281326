// Arbitrary bytes as the settings file: LoadSettings takes a file that is
// whole and checks out, and gives the defaults for anything else; whatever
// it loaded, SaveSettings writes a file that loads back to the same record.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "game/game_reset.h"
#include "settings/settings.h"
#include "system/system.h"

namespace {

std::string FilePath;

void WriteWholeFile(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  FUZZ_CHECK(fd >= 0, fd);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    FUZZ_CHECK(n > 0, n);
    done += static_cast<size_t>(n);
  }
  close(fd);
}

void LoadFrom(const std::string& path) {
  ResetGameState();
  std::snprintf(SettingsPath, sizeof SettingsPath, "%s", path.c_str());
  LoadSettings();
}

void CheckDefaults() {
  FUZZ_CHECK(SaveRecord.wait == DefaultWait, SaveRecord.wait);
  FUZZ_CHECK(SaveRecord.highScore == 0, SaveRecord.highScore);
  FUZZ_CHECK(SaveRecord.spare == 0, SaveRecord.spare);
  FUZZ_CHECK(SaveRecord.soundOn == 1, SaveRecord.soundOn);
  const uint32_t keys[] = {SaveRecord.keyUp, SaveRecord.keyRight, SaveRecord.keyDown, SaveRecord.keyLeft,
                           SaveRecord.keyA,  SaveRecord.keyB,     SaveRecord.keyC,    SaveRecord.keyD};
  const uint32_t defaults[] = {DefaultKeyUp, DefaultKeyRight, DefaultKeyDown, DefaultKeyLeft,
                               DefaultKeyA,  DefaultKeyB,     DefaultKeyC,    DefaultKeyD};
  for (int i = 0; i < 8; ++i) FUZZ_CHECK(keys[i] == defaults[i], keys[i]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FilePath = MakeFuzzFolder() + "/tavoni.sav";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetSystem();
  WriteWholeFile(FilePath, data, size);
  LoadFrom(FilePath);

  // The file's own verdict, worked out here from its bytes.
  // The sum is written out: wait (byte 0, unsigned) + spare (byte 6,
  // signed) + highScore (bytes 2-3, signed), low 16 bits, against the
  // checksum in bytes 4-5.
  bool whole = false;
  if (size >= SaveRecordBytes) {
    const int32_t highScore = static_cast<int16_t>(data[2] | data[3] << 8);
    const int32_t sum = data[0] + static_cast<int8_t>(data[6]) + highScore;
    whole = static_cast<uint16_t>(sum) == static_cast<uint16_t>(data[4] | data[5] << 8);
  }
  if (whole) {
    uint8_t loaded[SaveRecordBytes];
    EncodeSaveRecord(SaveRecord, loaded);
    FUZZ_CHECK(std::memcmp(loaded, data, SaveRecordBytes) == 0, size);
  } else {
    CheckDefaults();
  }

  // Saved and loaded again, the record is the same, whole and checked.
  uint8_t before[SaveRecordBytes];
  FUZZ_CHECK(SaveSettings(), 0);
  EncodeSaveRecord(SaveRecord, before);
  LoadFrom(FilePath);
  uint8_t after[SaveRecordBytes];
  EncodeSaveRecord(SaveRecord, after);
  FUZZ_CHECK(std::memcmp(before, after, SaveRecordBytes) == 0, 0);
  const int32_t sum = SaveRecord.wait + SaveRecord.spare + SaveRecord.highScore;
  FUZZ_CHECK(static_cast<uint16_t>(SaveRecord.checksum) == static_cast<uint16_t>(sum), SaveRecord.checksum);
  return 0;
}
