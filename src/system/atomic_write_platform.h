// What the atomic write needs of the operating system beyond the file
// calls of system.h. Not for the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "system/system.h"

enum ExistingFileKind {
  ExistingNothing,   // no file of that name
  ExistingRegular,   // a regular file, or a link (which is replaced, not followed)
  ExistingFolder,
  ExistingOther,     // a pipe, a device, a socket
  ExistingUnknown,   // cannot be told (the reason in errno)
};
// What is at path, not following a link; the mode bits of a regular file.
ExistingFileKind LookAtExistingFile(const char* path, uint32_t* mode);
// Gives the open file these mode bits, whatever the umask.
bool SetOpenFileMode(HANDLE file, uint32_t mode);
// Makes the missing folders above path's last component. False, with the
// reason in why, when one cannot be made or is not a folder.
bool MakeFoldersAbove(const char* path, char* why, size_t whyCap);
// The open file as a stdio stream, which owns it from then on.
FILE* StreamOverHandle(HANDLE file);
