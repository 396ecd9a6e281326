// The file calls, with the faults that tests can ask for, over the machine's
// own (native_files.h).
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "system/native_files.h"
#include "system/system.h"
#include "system/system_internal.h"

FileFaultPlan FileFaults = {0, -1, 0, 0, 0};

void ResetFileFaults() {
  FileFaults = FileFaultPlan{0, -1, 0, 0, 0};
}

DWORD GetFileAttributes(const char* path) {
  switch (NativeKindOf(path)) {
    case NativeRegular: return FILE_ATTRIBUTE_NORMAL;
    case NativeFolder: return FILE_ATTRIBUTE_DIRECTORY;
    case NativeOther: return FILE_ATTRIBUTE_DEVICE;
    default: return INVALID_FILE_ATTRIBUTES;
  }
}

HANDLE CreateFile(const char* path, DWORD access, DWORD creation) {
  const bool writing = (access & GENERIC_WRITE) != 0;
  if (writing && FileFaults.failCreateForWrite) {
    errno = EACCES;
    return INVALID_HANDLE_VALUE;
  }
  // Access without GENERIC_WRITE opens for reading, even when GENERIC_READ is not given.
  const intptr_t file = NativeOpen(path, !writing || (access & GENERIC_READ), writing, creation == CREATE_ALWAYS);
  return file < 0 ? INVALID_HANDLE_VALUE : static_cast<HANDLE>(file);
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read) {
  if (FileFaults.failRead) {
    if (read) *read = 0;
    errno = EIO;
    return 0;
  }
  DWORD done = 0;
  bool ok = true;
  // A native read may give fewer bytes than asked, so it repeats until count is reached. The end
  // of the file is a success with a smaller *read; an error gives 0, yet *read still tells what
  // came before it.
  while (done < count) {
    const int64_t n = NativeRead(file, static_cast<char*>(buffer) + done, count - done);
    if (n < 0) ok = false;
    if (n <= 0) break;
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  return ok ? 1 : 0;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written) {
  DWORD allowed = count;
  bool full = false;
  // With a budget of 10 and a count of 16, 10 bytes are written, the budget drops to 0, *written
  // is 10 and the call fails with ENOSPC. A count equal to the budget still succeeds.
  if (FileFaults.writeBudget >= 0 && FileFaults.writeBudget < count) {
    allowed = static_cast<DWORD>(FileFaults.writeBudget);
    full = true;
  }
  DWORD done = 0;
  bool ok = true;
  while (done < allowed) {
    const int64_t n = NativeWrite(file, static_cast<const char*>(buffer) + done, allowed - done);
    // A write of 0 bytes counts as a failure too, or the loop could spin forever.
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<DWORD>(n);
  }
  if (FileFaults.writeBudget >= 0) FileFaults.writeBudget -= done;
  if (written) *written = done;
  // Set only when the native writes went through, so that a real error keeps its own errno.
  if (full && ok) errno = ENOSPC;
  return ok && !full ? 1 : 0;
}

BOOL FlushFileBuffers(HANDLE file) {
  if (FileFaults.failFlush) {
    errno = EIO;
    return 0;
  }
  return NativeFlush(file) ? 1 : 0;
}

BOOL CloseHandle(HANDLE file) {
  return NativeClose(file) ? 1 : 0;
}

BOOL MoveFileEx(const char* from, const char* to, DWORD flags) {
  if (FileFaults.failMove) {
    errno = EIO;
    return 0;
  }
  return NativeRename(from, to, (flags & MOVEFILE_REPLACE_EXISTING) != 0, (flags & MOVEFILE_WRITE_THROUGH) != 0) ? 1
                                                                                                                 : 0;
}

HANDLE CreateTemporaryFile(const char* path, DWORD permissions, char* temporaryPath, DWORD cap) {
  if (FileFaults.failCreateForWrite) {
    errno = EACCES;
    return INVALID_HANDLE_VALUE;
  }
  static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  uint64_t seed = NativeUniqueSeed() ^ reinterpret_cast<uintptr_t>(temporaryPath);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[7];
    for (int i = 0; i < 6; ++i) {
      // The seed runs on from one attempt to the next, so a retry tries another name. The letter
      // comes from the upper bits, because the low bits of such a generator repeat after a short
      // period.
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      suffix[i] = Letters[(seed >> 33) % (sizeof Letters - 1)];
    }
    suffix[6] = 0;
    const int n = std::snprintf(temporaryPath, cap, "%s.%s", path, suffix);
    // snprintf gives the full length without the terminator, so n equal to cap is already cut
    // short; a cut name must not be created.
    if (n <= 0 || static_cast<DWORD>(n) >= cap) {
      errno = ENAMETOOLONG;
      return INVALID_HANDLE_VALUE;
    }
    const intptr_t file = NativeCreateNew(temporaryPath, permissions);
    if (file >= 0) return static_cast<HANDLE>(file);
    // Only a name already taken is worth another try; for other errors the loop ends with errno as
    // the native call left it.
    if (errno != EEXIST) break;
  }
  temporaryPath[0] = 0;
  return INVALID_HANDLE_VALUE;
}

BOOL DeleteFile(const char* path) {
  return NativeDelete(path) ? 1 : 0;
}

BOOL CreateDirectory(const char* path) {
  return NativeMakeFolder(path) ? 1 : 0;
}

namespace {

// Reads home only when found is true. For home "/data" the result is 12 characters long, so cap
// must be at least 13. After a 0, out may hold a cut path: go by the length returned.
DWORD ProgramFolder(bool found, const char* home, char* out, DWORD cap) {
  if (!found) return 0;
  const int n = std::snprintf(out, cap, "%s%ctavoni", home, PathSeparator);
  if (n <= 0 || static_cast<DWORD>(n) >= cap) return 0;
  return static_cast<DWORD>(n);
}

}  // namespace

DWORD GetDataFolder(char* out, DWORD cap) {
  char home[4096];
  // The native call fills home while the arguments are evaluated, before ProgramFolder's body
  // reads it.
  return ProgramFolder(NativeDataHome(home, sizeof home), home, out, cap);
}

DWORD GetConfigFolder(char* out, DWORD cap) {
  char home[4096];
  return ProgramFolder(NativeConfigHome(home, sizeof home), home, out, cap);
}

DWORD GetStateFolder(char* out, DWORD cap) {
  char home[4096];
  return ProgramFolder(NativeStateHome(home, sizeof home), home, out, cap);
}

DWORD GetPicturesFolder(char* out, DWORD cap) {
  char home[4096];
  return ProgramFolder(NativePicturesHome(home, sizeof home), home, out, cap);
}
