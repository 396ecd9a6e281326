// The file calls over POSIX, with the faults that tests can ask for.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "system/system.h"
#include "system/system_internal.h"

// Carries out Win32-style file calls with POSIX ones. A HANDLE is the file descriptor itself,
// cast, so no table stands between the two. The calls that open for writing, read, write, flush or
// move first look at one shared fault plan and, where it asks for a failure, set errno as a real
// one would. A durable replacement takes the calls in order: CreateTemporaryFile, WriteFile,
// FlushFileBuffers, CloseHandle, then MoveFileEx with replace and write-through.
FileFaultPlan FileFaults = {0, -1, 0, 0, 0};

void ResetFileFaults() {
  FileFaults = FileFaultPlan{0, -1, 0, 0, 0};
}

DWORD GetFileAttributes(const char* path) {
  struct stat info;
  if (::stat(path, &info) != 0) return INVALID_FILE_ATTRIBUTES;
  if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return S_ISREG(info.st_mode) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_DEVICE;
}

HANDLE CreateFile(const char* path, DWORD access, DWORD creation) {
  int flags = O_CLOEXEC;
  const bool writing = (access & GENERIC_WRITE) != 0;
  if (writing && FileFaults.failCreateForWrite) {
    errno = EACCES;
    return INVALID_HANDLE_VALUE;
  }
  if (writing && (access & GENERIC_READ)) {
    flags |= O_RDWR;
  } else if (writing) {
    flags |= O_WRONLY;
  } else {
    flags |= O_RDONLY;
  }
  // CREATE_ALWAYS empties an existing file at once; with other creation values a missing file is
  // an error, since O_CREAT is left out.
  if (creation == CREATE_ALWAYS) flags |= O_CREAT | O_TRUNC;
  const int fd = ::open(path, flags, 0644);
  return fd < 0 ? INVALID_HANDLE_VALUE : static_cast<HANDLE>(fd);
}

// Repeats the read until count bytes are in, as one read may bring fewer. End of file is still
// success: with 10 bytes left and a count of 16 it returns 1 and sets *read to 10, so callers must
// compare the count.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read) {
  if (FileFaults.failRead) {
    if (read) *read = 0;
    errno = EIO;
    return 0;
  }
  DWORD done = 0;
  bool ok = true;
  while (done < count) {
    const ssize_t n = ::read(static_cast<int>(file), static_cast<char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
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
  // A negative budget means no limit. With 10 left and a count of 16, 10 bytes are written, the
  // budget drops to 0 and the call fails with ENOSPC; a count of exactly 10 succeeds.
  if (FileFaults.writeBudget >= 0 && FileFaults.writeBudget < count) {
    allowed = static_cast<DWORD>(FileFaults.writeBudget);
    full = true;
  }
  DWORD done = 0;
  bool ok = true;
  while (done < allowed) {
    const ssize_t n = ::write(static_cast<int>(file), static_cast<const char*>(buffer) + done, allowed - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<DWORD>(n);
  }
  if (FileFaults.writeBudget >= 0) FileFaults.writeBudget -= done;
  if (written) *written = done;
  if (full && ok) errno = ENOSPC;
  return ok && !full ? 1 : 0;
}

BOOL FlushFileBuffers(HANDLE file) {
  if (FileFaults.failFlush) {
    errno = EIO;
    return 0;
  }
  return ::fsync(static_cast<int>(file)) == 0 ? 1 : 0;
}

BOOL CloseHandle(HANDLE file) {
  return ::close(static_cast<int>(file)) == 0 ? 1 : 0;
}

BOOL MoveFileEx(const char* from, const char* to, DWORD flags) {
  if (FileFaults.failMove) {
    errno = EIO;
    return 0;
  }
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && ::access(to, F_OK) == 0) {
    errno = EEXIST;
    return 0;
  }
  if (::rename(from, to) != 0) return 0;
  if (flags & MOVEFILE_WRITE_THROUGH) {
    // Make the rename itself durable: flush the folder that holds the name.
    char folder[4096];
    std::snprintf(folder, sizeof folder, "%s", to);
    char* slash = std::strrchr(folder, '/');
    // For a name directly under the root, such as /a, the slash itself must stay, or the folder
    // would be an empty string.
    if (slash == folder) {
      folder[1] = 0;
    } else if (slash) {
      *slash = 0;
    } else {
      std::strcpy(folder, ".");
    }
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  return 1;
}

HANDLE CreateTemporaryFile(const char* path, DWORD permissions, char* temporaryPath, DWORD cap) {
  if (FileFaults.failCreateForWrite) {
    errno = EACCES;
    return INVALID_HANDLE_VALUE;
  }
  static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t seed = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 32) ^
                  reinterpret_cast<uintptr_t>(temporaryPath);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[7];
    for (int i = 0; i < 6; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      suffix[i] = Letters[(seed >> 33) % (sizeof Letters - 1)];
    }
    suffix[6] = 0;
    const int n = std::snprintf(temporaryPath, cap, "%s.%s", path, suffix);
    // snprintf returns the length it wanted, so n >= cap means the name was cut: the path "save"
    // takes 4 + 1 + 6 characters and a terminator, a cap of 12.
    if (n <= 0 || static_cast<DWORD>(n) >= cap) {
      errno = ENAMETOOLONG;
      return INVALID_HANDLE_VALUE;
    }
    // O_EXCL refuses a name that exists, even as a link, so a file already there is not opened;
    // only that refusal, EEXIST, leads to another name.
    const int fd = ::open(temporaryPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(permissions));
    if (fd >= 0) return static_cast<HANDLE>(fd);
    if (errno != EEXIST) break;
  }
  temporaryPath[0] = 0;
  return INVALID_HANDLE_VALUE;
}

BOOL DeleteFile(const char* path) {
  return ::unlink(path) == 0 ? 1 : 0;
}

BOOL CreateDirectory(const char* path) {
  if (::mkdir(path, 0755) == 0) return 1;
  struct stat info;
  return errno == EEXIST && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}

// Only works out the path, creating nothing; returns its length without the terminator, or 0 when
// no absolute home is known or the path does not fit.
DWORD GetDataFolder(char* out, DWORD cap) {
  // The XDG base directory rules: $XDG_DATA_HOME when it is an absolute
  // path, else $HOME/.local/share.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  int n;
  if (dataHome && dataHome[0] == '/') {
    n = std::snprintf(out, cap, "%s/tavoni", dataHome);
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const struct passwd* user = ::getpwuid(::getuid());
      home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return 0;
    n = std::snprintf(out, cap, "%s/.local/share/tavoni", home);
  }
  if (n <= 0 || static_cast<DWORD>(n) >= cap) return 0;
  return static_cast<DWORD>(n);
}
