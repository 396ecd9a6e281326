// The careful file calls that need nothing of the platform beyond the
// machine's file calls and the opening of a regular file.
#include "system/safe_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "system/native_files.h"
#include "system/safe_files_platform.h"

void SayWhy(char* why, size_t whyCap, const char* reason) {
  if (why && whyCap) std::snprintf(why, whyCap, "%s", reason);
}

WholeFileResult ReadWholeFile(const char* path, size_t most, std::string* bytes, char* why, size_t whyCap) {
  bytes->clear();
  const intptr_t file = OpenRegularFile(path, true, why, whyCap);
  // ENOTDIR means that a part of the path is not a folder, so nothing can be there under that
  // name: missing, not refused.
  if (file < 0) return errno == ENOENT || errno == ENOTDIR ? WholeFileMissing : WholeFileRefused;
  char buffer[65536];
  for (;;) {
    const int64_t n = NativeRead(file, buffer, sizeof buffer);
    // The POSIX side opens the file with O_NONBLOCK, so a read may answer that nothing is ready
    // yet; it is tried again.
    if (n < 0 && errno == EAGAIN) continue;
    if (n < 0) {
      SayWhy(why, whyCap, std::strerror(errno));
      NativeClose(file);
      bytes->clear();
      return WholeFileRefused;
    }
    if (n == 0) break;
    // Checked before the piece is added, so bytes never grows beyond most. With most 10, a file of
    // 10 bytes is read and one of 11 is too large.
    if (bytes->size() + static_cast<size_t>(n) > most) {
      char reason[96];
      std::snprintf(reason, sizeof reason, "it is larger than %zu bytes", most);
      SayWhy(why, whyCap, reason);
      NativeClose(file);
      bytes->clear();
      return WholeFileTooLarge;
    }
    bytes->append(buffer, static_cast<size_t>(n));
  }
  NativeClose(file);
  return WholeFileRead;
}

HANDLE OpenLogForAppend(const char* path, const char* firstLine, char* why, size_t whyCap) {
  const size_t lineLength = std::strlen(firstLine);
  intptr_t file = NativeCreateNew(path, 0644);
  if (file >= 0) {
    // A short write fails without setting errno. Cleared here, it stays 0 in that case and the
    // reason becomes EIO instead of some older error.
    errno = 0;
    const bool whole = NativeWrite(file, firstLine, static_cast<uint32_t>(lineLength)) ==
                           static_cast<int64_t>(lineLength) &&
                       NativeWrite(file, "\n", 1) == 1;
    if (!whole) {
      SayWhy(why, whyCap, std::strerror(errno ? errno : EIO));
      NativeClose(file);
      // A log with half a first line would be turned away on the next run, so it is removed. It is
      // closed first because on Windows NativeCreateNew shares the file with nobody.
      NativeDelete(path);
      return INVALID_HANDLE_VALUE;
    }
    return static_cast<HANDLE>(file);
  }
  if (errno != EEXIST) {
    SayWhy(why, whyCap, std::strerror(errno));
    return INVALID_HANDLE_VALUE;
  }
  // There already: only a log of this kind, and no link, is added to.
  const intptr_t reader = OpenRegularFile(path, false, why, whyCap);
  if (reader < 0) return INVALID_HANDLE_VALUE;
  // One byte more than firstLine, for the newline after it: for "log 1" six bytes are read, so a
  // file that begins with "log 10" does not match.
  std::string head(lineLength + 1, '\0');
  size_t got = 0;
  while (got < head.size()) {
    const int64_t n = NativeRead(reader, &head[got], static_cast<uint32_t>(head.size() - got));
    // The end of the file or a failed read leaves got short, and the check below then refuses the
    // file.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  NativeClose(reader);
  if (got != head.size() || head.compare(0, lineLength, firstLine) != 0 || head[lineLength] != '\n') {
    SayWhy(why, whyCap, "it is there and is not such a log, so it is left as it is");
    return INVALID_HANDLE_VALUE;
  }
  file = NativeOpenForAppend(path);
  if (file < 0) {
    SayWhy(why, whyCap, std::strerror(errno));
    return INVALID_HANDLE_VALUE;
  }
  return static_cast<HANDLE>(file);
}
