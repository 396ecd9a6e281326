// Reading and appending to files named by the player or the environment
// without being led astray: nothing but a regular file is ever opened (a
// pipe would wait for ever, a device would be broken by a write), and a
// link is only followed where that is asked for and safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "system/system.h"

enum WholeFileResult {
  WholeFileRead,
  WholeFileMissing,  // nothing of that name
  WholeFileRefused,  // there, but not read: the reason in why
  WholeFileTooLarge, // more than the most asked for (said in why too)
};

// Reads the file at path (a link to a regular file is followed) whole into
// bytes. A file that is not a regular file, cannot be read, or holds more
// than most bytes is refused.
WholeFileResult ReadWholeFile(const char* path, size_t most, std::string* bytes, char* why, size_t whyCap);

// Where a file is written back that the player may keep as a link (to a
// file kept elsewhere): path itself when it is no link or is missing; where
// the link points when that is a regular file this user owns. False, with
// the reason in why, for any other link.
bool ResolveWritablePath(const char* path, std::string* target, char* why, size_t whyCap);

// A log the program adds to run after run: a new file (never an existing
// name, nor a planted link), begun with firstLine, or an existing regular
// file whose first line is firstLine, open for appending. Anything else is
// left as it is: INVALID_HANDLE_VALUE, with the reason in why.
HANDLE OpenLogForAppend(const char* path, const char* firstLine, char* why, size_t whyCap);
