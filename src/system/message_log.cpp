#include "system/message_log.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "system/atomic_write_platform.h"
#include "system/native_files.h"
#include "system/safe_files.h"

namespace {

struct MessageLogState {
  char path[4096];   // "": no log
  char older[4100];  // where a full log goes
};

MessageLogState Log = {};

// "2027-01-02 08:15:00", the player's local time.
void Stamp(char* out, size_t cap) {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
#if defined(_WIN32)
  const bool known = localtime_s(&local, &now) == 0;
#else
  const bool known = localtime_r(&now, &local) != nullptr;
#endif
  if (!known || std::strftime(out, cap, "%Y-%m-%d %H:%M:%S", &local) == 0) std::snprintf(out, cap, "?");
}

}  // namespace

void StartMessageLog(const char* folder) {
  Log = MessageLogState{};
  if (!folder || !folder[0]) return;
  const int n = std::snprintf(Log.path, sizeof Log.path, "%s%ctavoni.log", folder, PathSeparator);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof Log.path) {
    Log.path[0] = 0;
    return;
  }
  std::snprintf(Log.older, sizeof Log.older, "%s.1", Log.path);
}

void StopMessageLog() {
  Log = MessageLogState{};
}

const char* MessageLogPath() {
  return Log.path;
}

void LogMessage(const char* text) {
  if (!Log.path[0] || !text) return;
  char line[1400];
  Stamp(line, 32);
  size_t used = std::strlen(line);
  line[used++] = ' ';
  for (const char* at = text; *at && used < sizeof line - 2; ++at) {
    line[used++] = *at == '\n' || *at == '\r' ? ' ' : *at;
  }
  line[used++] = '\n';
  // Opened for each line, as messages are few: another copy of the game
  // may add to the same log, and a log turned over by it is found anew.
  char why[256];
  MakeFoldersAbove(Log.path, why, sizeof why);
  const HANDLE file = OpenLogForAppend(Log.path, MessageLogFirstLine, why, sizeof why);
  if (file == INVALID_HANDLE_VALUE) return;
  const intptr_t native = static_cast<intptr_t>(file);
  NativeWrite(native, line, static_cast<uint32_t>(used));
  NativeClose(native);
  // Only a log of the game's own, just added to, is turned over.
  if (NativeSizeOf(Log.path) >= MessageLogTurnsOverAt) NativeRename(Log.path, Log.older, true, false);
}
