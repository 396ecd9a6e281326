// What the fuzz targets share: a private folder for files, and the check
// that stops the run with a message when an invariant does not hold.
#pragma once

#include <string>

// A new empty folder, in memory (/dev/shm) where the machine has one;
// removed when the run ends normally. Call once.
std::string MakeFuzzFolder();

// Prints what is wrong and aborts, so that libFuzzer keeps the input.
[[noreturn]] void FuzzFailure(const char* what, long value);

#define FUZZ_CHECK(condition, value)                          \
  do {                                                        \
    if (!(condition)) FuzzFailure(#condition, (long)(value)); \
  } while (0)
