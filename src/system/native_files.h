// The machine's own file calls beneath the stand-in's file calls, in plain
// types so that the Windows side can include the real system's headers: one
// implementation for Linux (native_files_posix.cpp) and one for Windows
// (native_files_windows.cpp), chosen by the build. Paths are UTF-8; a call
// that fails returns -1 or false and leaves the reason in errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// What a path is (a link is followed).
enum NativeFileKind {
  NativeNothing,   // cannot be told; errno says why (ENOENT: nothing there)
  NativeRegular,
  NativeFolder,
  NativeOther,     // a pipe, a device, a socket
  NativeLink,      // (NativeKindOfName only) a link, not followed
};
NativeFileKind NativeKindOf(const char* path);
// The same for the name itself: a link is not followed.
NativeFileKind NativeKindOfName(const char* path);

// Opens an existing file, or with createAlways creates or empties one;
// always in binary.
intptr_t NativeOpen(const char* path, bool read, bool write, bool createAlways);
// Creates a file that must not exist yet, following no link; permissions
// are mode bits where the system has them.
intptr_t NativeCreateNew(const char* path, uint32_t permissions);
// One transfer of up to count bytes: what was moved, 0 at the end of the
// file, -1 on failure.
// Opens an existing file for writing at its end.
intptr_t NativeOpenForAppend(const char* path);
int64_t NativeRead(intptr_t file, void* buffer, uint32_t count);
int64_t NativeWrite(intptr_t file, const void* buffer, uint32_t count);
bool NativeFlush(intptr_t file);
bool NativeClose(intptr_t file);
// The open file as a stdio stream for writing in binary, which owns it
// from then on.
FILE* NativeStreamOver(intptr_t file);
// Renames from to to, replacing what is there when replace is set; with
// writeThrough the new name is on the disk before it returns.
bool NativeRename(const char* from, const char* to, bool replace, bool writeThrough);
bool NativeDelete(const char* path);
// Creates one folder; true also when a folder is there already.
bool NativeMakeFolder(const char* path);
// A number that differs from process to process and call to call, to make
// names no one has used.
uint64_t NativeUniqueSeed();
// Fills bytes with the system's random numbers, fit for a secret key
// (Linux: getrandom; Windows: RtlGenRandom). False when there are none.
bool NativeRandomBytes(uint8_t* bytes, size_t count);
// The names in a folder (not "." or ".."), in no order; false, with the
// reason in errno, when it cannot be read.
bool NativeFolderNames(const char* path, std::vector<std::string>* names);

// The user's folders for the program's data and configuration, without the
// program's own name: "" when they cannot be told or do not fit cap bytes.
// Linux: $XDG_DATA_HOME (~/.local/share) and $XDG_CONFIG_HOME (~/.config);
// Windows: the roaming application data folder (%APPDATA%) for both.
bool NativeDataHome(char* out, size_t cap);
bool NativeConfigHome(char* out, size_t cap);
