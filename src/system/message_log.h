// The program's messages kept for later, for a player who never saw the
// terminal (a game started from the desktop's menu): every report goes to
// tavoni.log in a folder of the user's, one dated line each. When the log
// has grown past MessageLogTurnsOverAt bytes it becomes tavoni.log.1 (the
// one before goes) and a new log begins, so the last few hundred messages
// are kept. The log never holds up or fails the program: a folder that
// cannot be made or written, or a file of another kind at the log's name,
// quietly keeps nothing.
#pragma once

#include <cstdint>

constexpr int64_t MessageLogTurnsOverAt = 32 * 1024;
// What every log begins with; a file of that name that begins otherwise is
// not the game's, and is left as it is.
constexpr const char MessageLogFirstLine[] = "# tavoni's messages, the latest last";

// Keeps messages in folder/tavoni.log from now on (nullptr or "": nowhere).
// The folder is made when it is missing.
void StartMessageLog(const char* folder);
void StopMessageLog();
// The log's path; "" when none is kept.
const char* MessageLogPath();

// Adds one line: the local date and time, then text (line breaks in it
// become spaces).
void LogMessage(const char* text);
