// The atomic write's POSIX side.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "system/atomic_write_platform.h"

ExistingFileKind LookAtExistingFile(const char* path, uint32_t* mode) {
  struct stat info;
  // lstat describes a link itself where stat would describe its target, so the S_ISLNK test below
  // depends on it. With an error other than ENOENT, errno is left for the caller to read.
  if (::lstat(path, &info) != 0) return errno == ENOENT ? ExistingNothing : ExistingUnknown;
  if (S_ISDIR(info.st_mode)) return ExistingFolder;
  // *mode is written only on this path; with every other result it keeps what the caller put
  // there.
  if (S_ISREG(info.st_mode)) {
    *mode = static_cast<uint32_t>(info.st_mode & 07777);
    return ExistingRegular;
  }
  // A link is replaced by the new file, never written through; a file of
  // another kind is left alone.
  if (S_ISLNK(info.st_mode)) return ExistingNothing;
  return ExistingOther;
}

bool SetOpenFileMode(HANDLE file, uint32_t mode) {
  return ::fchmod(static_cast<int>(file), static_cast<mode_t>(mode)) == 0;
}

bool MakeFoldersAbove(const char* path, char* why, size_t whyCap) {
  char folder[4096];
  if (std::snprintf(folder, sizeof folder, "%s", path) >= static_cast<int>(sizeof folder)) {
    std::snprintf(why, whyCap, "%s", std::strerror(ENAMETOOLONG));
    return false;
  }
  // Cuts the copy at each slash in turn: "/a/b/c" makes "/a", then "/a/b", and c is never made.
  // Starting at the second character keeps a leading slash from yielding an empty name.
  for (char* p = folder + 1; *p; ++p) {
    if (*p != '/') continue;
    *p = 0;
    struct stat info;
    if (::mkdir(folder, 0700) != 0 && errno != EEXIST) {
      std::snprintf(why, whyCap, "cannot make the folder %s: %s", folder, std::strerror(errno));
      return false;
    }
    // mkdir also reports EEXIST for a plain file, so the kind is checked here; stat follows links,
    // so a link to a folder passes.
    if (::stat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) {
      std::snprintf(why, whyCap, "%s: %s", folder, std::strerror(ENOTDIR));
      return false;
    }
    *p = '/';
  }
  return true;
}

FILE* StreamOverHandle(HANDLE file) {
  return ::fdopen(static_cast<int>(file), "wb");
}
