// Private folders for the files of one run: a test's files, the soak's and
// the fuzz targets' settings.
#pragma once

#include <string>

// A new empty folder "tavoni-<name>-XXXXXX" under `under`, or under $TMPDIR
// (/tmp when unset) when `under` is null or empty. Empty when none could be
// made; errno says why.
std::string MakeTemporaryFolder(const char* name, const char* under = nullptr);
