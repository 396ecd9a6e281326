// The file calls of Linux (POSIX) beneath the stand-in's.
#include "system/native_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern const char PathSeparator = '/';

NativeFileKind NativeKindOf(const char* path) {
  // stat follows links, so a link to a folder reads as a folder, and a link to nothing fails with
  // ENOENT.
  struct stat info;
  if (::stat(path, &info) != 0) return NativeNothing;
  if (S_ISDIR(info.st_mode)) return NativeFolder;
  return S_ISREG(info.st_mode) ? NativeRegular : NativeOther;
}

NativeFileKind NativeKindOfName(const char* path) {
  struct stat info;
  if (::lstat(path, &info) != 0) return NativeNothing;
  if (S_ISLNK(info.st_mode)) return NativeLink;
  if (S_ISDIR(info.st_mode)) return NativeFolder;
  return S_ISREG(info.st_mode) ? NativeRegular : NativeOther;
}

intptr_t NativeOpen(const char* path, bool read, bool write, bool createAlways) {
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  // The 0644 below matters when O_CREAT makes the file, and the umask narrows it: under umask 077
  // the new file gets 0600. An existing file keeps its permissions and is emptied.
  if (createAlways) flags |= O_CREAT | O_TRUNC;
  return ::open(path, flags, 0644);
}

intptr_t NativeCreateNew(const char* path, uint32_t permissions) {
  // O_EXCL makes the call fail with EEXIST for a name that is taken, even by a link to nothing.
  // OpenLogForAppend relies on that errno to tell an existing log from a real failure.
  return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(permissions));
}

intptr_t NativeOpenForAppend(const char* path) {
  // O_APPEND moves to the end before each write, so two programs adding to one file do not
  // overwrite each other. O_NONBLOCK makes a pipe without a reader fail at once instead of waiting
  // for one.
  return ::open(path, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

int64_t NativeRead(intptr_t file, void* buffer, uint32_t count) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(file), buffer, count);
    // A signal that arrives before anything was moved is no failure, so the call is made again. A
    // count smaller than asked for goes back to the caller as it is.
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

int64_t NativeWrite(intptr_t file, const void* buffer, uint32_t count) {
  for (;;) {
    const ssize_t n = ::write(static_cast<int>(file), buffer, count);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

bool NativeFlush(intptr_t file) {
  return ::fsync(static_cast<int>(file)) == 0;
}

bool NativeClose(intptr_t file) {
  // Not repeated on EINTR as a read is: Linux has let go of the descriptor even then, and its
  // number may already belong to another file.
  return ::close(static_cast<int>(file)) == 0;
}

FILE* NativeStreamOver(intptr_t file) {
  return ::fdopen(static_cast<int>(file), "wb");
}

bool NativeRename(const char* from, const char* to, bool replace, bool writeThrough) {
  if (!replace && ::access(to, F_OK) == 0) {
    errno = EEXIST;
    return false;
  }
  if (::rename(from, to) != 0) return false;
  if (writeThrough) {
    // Make the rename itself durable: flush the folder that holds the name.
    char folder[4096];
    std::snprintf(folder, sizeof folder, "%s", to);
    char* slash = std::strrchr(folder, '/');
    // The folder is cut out of the new name: "/a/b" gives "/a", and "b" gives ".". For "/b" the
    // slash itself is the folder, so the cut comes after it and leaves "/".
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
  return true;
}

bool NativeDelete(const char* path) {
  return ::unlink(path) == 0;
}

bool NativeMakeFolder(const char* path) {
  if (::mkdir(path, 0755) == 0) return true;
  struct stat info;
  // errno is compared before stat can change it. A regular file of that name gives false; a link
  // to a folder counts as a folder.
  return errno == EEXIST && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

uint64_t NativeUniqueSeed() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // The process number fills the upper 32 bits and the nanoseconds, below 2^30, stay in the lower
  // ones, so two processes asking at the same instant still differ.
  return static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 32) ^
         static_cast<uint64_t>(now.tv_sec);
}

bool NativeRandomBytes(uint8_t* bytes, size_t count) {
  size_t got = 0;
  while (got < count) {
    // getrandom may hand over fewer bytes than asked for, so each round fills on from where the
    // last one stopped. After a failure the buffer may be partly filled.
    const ssize_t now = getrandom(bytes + got, count - got, 0);
    if (now < 0 && errno == EINTR) continue;
    if (now <= 0) return false;
    got += static_cast<size_t>(now);
  }
  return true;
}

bool NativeFolderNames(const char* path, std::vector<std::string>* names) {
  DIR* dir = opendir(path);
  if (!dir) return false;
  while (dirent* entry = readdir(dir)) {
    // Names are added to what the vector already holds. Each is copied at once, as the next
    // readdir may reuse the entry.
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names->push_back(entry->d_name);
  }
  closedir(dir);
  return true;
}

namespace {

// The XDG base directory rules: $variable when it is an absolute path, else
// $HOME/fallback.
bool XdgHome(const char* variable, const char* fallback, char* out, size_t cap) {
  const char* set = std::getenv(variable);
  int n;
  if (set && set[0] == '/') {
    n = std::snprintf(out, cap, "%s", set);
  } else {
    const char* home = std::getenv("HOME");
    // An unset or relative HOME is passed over for the home folder in the user database, which
    // must be absolute too.
    if (!home || home[0] != '/') {
      const struct passwd* user = ::getpwuid(::getuid());
      home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return false;
    n = std::snprintf(out, cap, "%s/%s", home, fallback);
  }
  // snprintf returns the length the whole text needs, without its final zero. With cap 10 a path
  // of 9 bytes fits, and one of 10 was cut and is refused.
  return n > 0 && static_cast<size_t>(n) < cap;
}

}  // namespace

bool NativeDataHome(char* out, size_t cap) {
  return XdgHome("XDG_DATA_HOME", ".local/share", out, cap);
}

bool NativeConfigHome(char* out, size_t cap) {
  return XdgHome("XDG_CONFIG_HOME", ".config", out, cap);
}
