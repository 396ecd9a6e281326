// What the careful file calls need of the operating system beyond the
// machine's file calls (native_files.h). Not for the program.
#pragma once

#include <cstddef>
#include <cstdint>

// Puts the reason into why, when there is room for one.
void SayWhy(char* why, size_t whyCap, const char* reason);

// Opens path for reading only when it is a regular file (a link followed
// when followLinks), without waiting on a pipe; -1 with the reason said
// otherwise (errno ENOENT when nothing is there). The file is read and
// closed with NativeRead and NativeClose.
intptr_t OpenRegularFile(const char* path, bool followLinks, char* why, size_t whyCap);
