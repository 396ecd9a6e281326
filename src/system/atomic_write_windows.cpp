// The atomic write's Windows side, over the machine's own file calls.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "system/atomic_write_platform.h"
#include "system/native_files.h"

ExistingFileKind LookAtExistingFile(const char* path, uint32_t* mode) {
  switch (NativeKindOfName(path)) {
    case NativeRegular:
      *mode = 0644;  // Windows keeps no mode bits
      return ExistingRegular;
    case NativeFolder: return ExistingFolder;
    case NativeOther: return ExistingOther;
    // A link is replaced by the new file, never written through.
    case NativeLink: return ExistingNothing;
    default: return errno == ENOENT || errno == ENOTDIR ? ExistingNothing : ExistingUnknown;
  }
}

bool SetOpenFileMode(HANDLE, uint32_t) {
  return true;
}

bool MakeFoldersAbove(const char* path, char* why, size_t whyCap) {
  char folder[4096];
  if (std::snprintf(folder, sizeof folder, "%s", path) >= static_cast<int>(sizeof folder)) {
    std::snprintf(why, whyCap, "%s", std::strerror(ENAMETOOLONG));
    return false;
  }
  // Past a drive's root ("C:\") or a share's name ("\\server\share\").
  char* p = folder + 1;
  if (folder[0] && folder[1] == ':') p = folder + 3;
  for (; p < folder + std::strlen(path); ++p) {
    if (*p != '/' && *p != '\\') continue;
    const char separator = *p;
    *p = 0;
    if (!NativeMakeFolder(folder)) {
      const int reason = errno;
      if (NativeKindOf(folder) == NativeRegular || NativeKindOf(folder) == NativeOther) {
        std::snprintf(why, whyCap, "%s: %s", folder, std::strerror(ENOTDIR));
      } else {
        std::snprintf(why, whyCap, "cannot make the folder %s: %s", folder, std::strerror(reason));
      }
      return false;
    }
    *p = separator;
  }
  return true;
}

FILE* StreamOverHandle(HANDLE file) {
  return NativeStreamOver(file);
}
