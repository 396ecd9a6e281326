// The careful file calls over POSIX.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/safe_files.h"

namespace {

void Say(char* why, size_t whyCap, const char* reason) {
  if (why && whyCap) std::snprintf(why, whyCap, "%s", reason);
}

// Opens path for reading without waiting on a pipe, and only when it is a
// regular file; -1 with the reason said otherwise (errno ENOENT when
// nothing is there).
int OpenRegular(const char* path, int extraFlags, char* why, size_t whyCap) {
  // Looked at before it is opened: opening a device can do things of its
  // own. What is opened is looked at again, in case it was swapped between.
  struct stat before;
  const int looked = (extraFlags & O_NOFOLLOW) ? ::lstat(path, &before) : ::stat(path, &before);
  if (looked == 0 && !S_ISREG(before.st_mode)) {
    Say(why, whyCap,
        S_ISDIR(before.st_mode)   ? "it is a folder"
        : S_ISLNK(before.st_mode) ? "it is a link"
                                  : "it is not a regular file");
    errno = EINVAL;
    return -1;
  }
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extraFlags);
  if (fd < 0) {
    const int reason = errno;
    Say(why, whyCap, reason == ELOOP && (extraFlags & O_NOFOLLOW) ? "it is a link" : std::strerror(reason));
    errno = reason;
    return -1;
  }
  struct stat info = {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const bool folder = S_ISDIR(info.st_mode);
    ::close(fd);
    Say(why, whyCap, folder ? "it is a folder" : "it is not a regular file");
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace

WholeFileResult ReadWholeFile(const char* path, size_t most, std::string* bytes, char* why, size_t whyCap) {
  bytes->clear();
  const int fd = OpenRegular(path, 0, why, whyCap);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? WholeFileMissing : WholeFileRefused;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) {
      Say(why, whyCap, std::strerror(errno));
      ::close(fd);
      bytes->clear();
      return WholeFileRefused;
    }
    if (n == 0) break;
    if (bytes->size() + static_cast<size_t>(n) > most) {
      char reason[96];
      std::snprintf(reason, sizeof reason, "it is larger than %zu bytes", most);
      Say(why, whyCap, reason);
      ::close(fd);
      bytes->clear();
      return WholeFileTooLarge;
    }
    bytes->append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return WholeFileRead;
}

bool ResolveWritablePath(const char* path, std::string* target, char* why, size_t whyCap) {
  struct stat info;
  *target = path;
  if (::lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) return true;
  char resolved[PATH_MAX];
  struct stat pointed;
  if (!::realpath(path, resolved) || ::stat(resolved, &pointed) != 0) {
    Say(why, whyCap, "it is a link to nothing that is there");
    return false;
  }
  if (!S_ISREG(pointed.st_mode) || pointed.st_uid != ::geteuid()) {
    Say(why, whyCap, "it is a link, and not to a regular file of this user");
    return false;
  }
  *target = resolved;
  return true;
}

HANDLE OpenLogForAppend(const char* path, const char* firstLine, char* why, size_t whyCap) {
  const size_t lineLength = std::strlen(firstLine);
  int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) {
    const ssize_t n = ::write(fd, firstLine, lineLength);
    const ssize_t end = n == static_cast<ssize_t>(lineLength) ? ::write(fd, "\n", 1) : -1;
    if (end != 1) {
      Say(why, whyCap, std::strerror(errno ? errno : EIO));
      ::close(fd);
      ::unlink(path);
      return INVALID_HANDLE_VALUE;
    }
    return static_cast<HANDLE>(fd);
  }
  if (errno != EEXIST) {
    Say(why, whyCap, std::strerror(errno));
    return INVALID_HANDLE_VALUE;
  }
  // There already: only a log of this kind, and no link, is added to.
  const int reader = OpenRegular(path, O_NOFOLLOW, why, whyCap);
  if (reader < 0) return INVALID_HANDLE_VALUE;
  std::string head(lineLength + 1, '\0');
  const ssize_t got = ::pread(reader, &head[0], head.size(), 0);
  ::close(reader);
  if (got != static_cast<ssize_t>(head.size()) || head.compare(0, lineLength, firstLine) != 0 ||
      head[lineLength] != '\n') {
    Say(why, whyCap, "it is there and is not such a log, so it is left as it is");
    return INVALID_HANDLE_VALUE;
  }
  fd = ::open(path, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Say(why, whyCap, std::strerror(errno));
    return INVALID_HANDLE_VALUE;
  }
  return static_cast<HANDLE>(fd);
}
