// The careful file calls' POSIX side: opening a regular file, and where a
// file kept as a link is written back.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/safe_files.h"
#include "system/safe_files_platform.h"

intptr_t OpenRegularFile(const char* path, bool followLinks, char* why, size_t whyCap) {
  const int extraFlags = followLinks ? 0 : O_NOFOLLOW;
  // Looked at before it is opened: opening a device can do things of its
  // own. What is opened is looked at again, in case it was swapped between.
  struct stat before;
  const int looked = followLinks ? ::stat(path, &before) : ::lstat(path, &before);
  if (looked == 0 && !S_ISREG(before.st_mode)) {
    SayWhy(why, whyCap,
           S_ISDIR(before.st_mode)   ? "it is a folder"
           : S_ISLNK(before.st_mode) ? "it is a link"
                                     : "it is not a regular file");
    errno = EINVAL;
    return -1;
  }
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extraFlags);
  if (fd < 0) {
    const int reason = errno;
    SayWhy(why, whyCap, reason == ELOOP && !followLinks ? "it is a link" : std::strerror(reason));
    errno = reason;
    return -1;
  }
  struct stat info = {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const bool folder = S_ISDIR(info.st_mode);
    ::close(fd);
    SayWhy(why, whyCap, folder ? "it is a folder" : "it is not a regular file");
    errno = EINVAL;
    return -1;
  }
  return fd;
}

bool ResolveWritablePath(const char* path, std::string* target, char* why, size_t whyCap) {
  struct stat info;
  *target = path;
  if (::lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) return true;
  char resolved[PATH_MAX];
  struct stat pointed;
  if (!::realpath(path, resolved) || ::stat(resolved, &pointed) != 0) {
    SayWhy(why, whyCap, "it is a link to nothing that is there");
    return false;
  }
  if (!S_ISREG(pointed.st_mode) || pointed.st_uid != ::geteuid()) {
    SayWhy(why, whyCap, "it is a link, and not to a regular file of this user");
    return false;
  }
  *target = resolved;
  return true;
}
