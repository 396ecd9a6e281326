// The tests of the Windows build under wine: the programs scripts/windows.sh
// made, and the one wine prefix they share (tests/windows/wine_prefix.sh),
// with the profile's application data in a folder whose name is not ASCII.
#pragma once

#include <string>

#include "process_support.h"

// The text without the line ends at its end (wine's lines end in CRLF).
std::string Trimmed(std::string text);

// Whether the Windows build's programs are made (in TAVONI_WINDOWS_BUILD).
bool WindowsProgramsMade();

enum WinePrefixState { WinePrefixReady, WinePrefixUnusable, WinePrefixFailed };
// Makes the prefix once; *appData gets the Linux path of the profile's
// application data. Unusable: wine cannot start here (said holds why, as
// the reason to skip); Failed: anything else (said holds the output).
WinePrefixState PrepareWinePrefix(const std::string& workFolder, std::string* appData, std::string* said);

// What a program under wine runs with, beside base: the prefix, wine's
// debug output off, UTF-8.
ChildEnvironment WineEnvironment(ChildEnvironment base);
