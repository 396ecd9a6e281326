// The tests of the Windows build under wine: the programs scripts/windows.sh
// made, and the one wine prefix they share (tests/windows/wine_prefix.sh),
// with the profile's application data in a folder whose name is not ASCII.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "process_support.h"

// The text without the line ends at its end (wine's lines end in CRLF).
std::string Trimmed(std::string text);

// In a test's set-up: skips the test, with the reason, where the Windows
// build is not made or wine cannot start here, and fails it where the prefix
// cannot be made; else makes the prefix once and sets *appData to the Linux
// path of the profile's application data.
void UseWinePrefix(const std::string& workFolder, std::string* appData);

// What a program under wine runs with, beside base: the prefix, wine's
// debug output off, UTF-8.
ChildEnvironment WineEnvironment(ChildEnvironment base);
