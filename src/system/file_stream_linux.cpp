/*
 * Passes names and descriptors to the C library as they are.
 */
#include "system/file_stream.h"

#include <stdio.h>

FILE* OpenFileStream(const char* path, const char* mode) {
  return std::fopen(path, mode);
}

FILE* StreamOfFile(intptr_t file, const char* mode) {
  return fdopen(static_cast<int>(file), mode);
}
