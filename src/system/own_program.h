// Another copy of this very program, started with arguments of its own
// (a window beside this one), and whether it still runs. Plain types; one
// implementation for Linux (own_program_posix.cpp) and one for Windows
// (own_program_windows.cpp), chosen by the build. Arguments are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What names a started copy; NoOwnCopy: none.
using OwnCopy = intptr_t;
constexpr OwnCopy NoOwnCopy = -1;

// Starts the program again with args (args[0] is the program's name as it
// will see it); NoOwnCopy when it could not be started.
OwnCopy StartOwnCopy(const std::vector<std::string>& args);

// Whether the copy still runs. A copy that has ended is let go of, and
// reads as NoOwnCopy from then on: *copy is set so.
bool OwnCopyRuns(OwnCopy* copy);
