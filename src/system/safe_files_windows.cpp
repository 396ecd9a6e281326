// The careful file calls' Windows side, over the machine's own file calls:
// opening a regular file, and where a file kept as a link is written back.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "system/native_files.h"
#include "system/safe_files.h"
#include "system/safe_files_platform.h"

intptr_t OpenRegularFile(const char* path, bool followLinks, char* why, size_t whyCap) {
  const NativeFileKind kind = followLinks ? NativeKindOf(path) : NativeKindOfName(path);
  if (kind == NativeNothing) {
    SayWhy(why, whyCap, std::strerror(errno));
    return -1;
  }
  if (kind != NativeRegular) {
    SayWhy(why, whyCap, kind == NativeFolder ? "it is a folder" : kind == NativeLink ? "it is a link" : "it is not a regular file");
    errno = EINVAL;
    return -1;
  }
  const intptr_t file = NativeOpen(path, true, false, false);
  if (file < 0) SayWhy(why, whyCap, std::strerror(errno));
  return file;
}

// Links are seldom made on Windows, and whose they are is not told as on
// Linux: one is never written through.
bool ResolveWritablePath(const char* path, std::string* target, char* why, size_t whyCap) {
  *target = path;
  if (NativeKindOfName(path) != NativeLink) return true;
  SayWhy(why, whyCap, "it is a link, which is not written through on Windows");
  return false;
}
