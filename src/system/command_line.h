// The program's command line as UTF-8, whatever the system's code page
// (Linux: argv as it came; Windows: the wide command line, converted).
// Plain types only (command_line_posix.cpp, command_line_windows.cpp).
#pragma once

#include <string>
#include <vector>

std::vector<std::string> ProgramArguments(int argc, char** argv);

// A windowed program started from a terminal writes its lines there (its
// messages, --help): Windows gives such a program no standard streams of
// its own. Streams it was given (redirected) are kept. Linux: nothing to do.
void UseStartingTerminal();
