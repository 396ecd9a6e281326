/*
 * Keeps the player's key file and the replays in pending/, and settles the player's name. The key
 * is read and checked when its file is there, and made from random bytes only when the file is
 * missing. A pending run carries its time in its file name alone, so listing, ageing and trimming
 * all work from names. KeepPendingRun ends with the trimming that PendingRuns does.
 */
#include "app/player_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/atomic_write.h"
#include "system/native_files.h"
#include "system/safe_files.h"
#include "system/system.h"

namespace {

constexpr char HexDigits[] = "0123456789abcdef";

std::string PendingFolder(const std::string& folder) {
  return folder + "/pending";
}

// "run-TIME-N.tvr": the time it was kept.
bool PendingTime(const char* name, time_t* kept) {
  long long seconds = 0;
  unsigned sequence = 0;
  char tail[8] = "";
  // Other names in the folder fail the count or the tail: "run-1700000000-0.tvr" gives 1700000000,
  // while "tvrx" at the end is passed over. The width 7 leaves room in tail for the closing zero.
  if (std::sscanf(name, "run-%lld-%u.%7s", &seconds, &sequence, tail) != 3 || std::strcmp(tail, "tvr") != 0) return false;
  *kept = static_cast<time_t>(seconds);
  return true;
}

std::vector<PendingRun> ListPending(const std::string& folder) {
  std::vector<PendingRun> runs;
  std::vector<std::string> names;
  // A folder that cannot be listed counts as holding no runs, not as an error.
  if (!NativeFolderNames(PendingFolder(folder).c_str(), &names)) return runs;
  for (const std::string& name : names) {
    PendingRun run;
    if (!PendingTime(name.c_str(), &run.kept)) continue;
    run.path = PendingFolder(folder) + "/" + name;
    runs.push_back(run);
  }
  // PendingRuns judges a run by its place in this order, so the oldest must come first.
  std::sort(runs.begin(), runs.end(), [](const PendingRun& a, const PendingRun& b) {
    return a.kept != b.kept ? a.kept < b.kept : a.path < b.path;
  });
  return runs;
}

}  // namespace

std::string PlayerName(const char* configured) {
  if (configured && configured[0]) return configured;
  // The login name: USER on Linux, USERNAME on Windows.
  const char* user = std::getenv("USER");
  if (!user || !user[0]) user = std::getenv("USERNAME");
  std::string name;
  // The limit of 16 counts the characters kept, not those read: "Ann Lee!" becomes "AnnLee". A
  // configured name is neither filtered nor cut.
  for (const char* c = user ? user : ""; *c && name.size() < 16; ++c) {
    const bool fits = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                      *c == '-' || *c == '_' || *c == '.';
    if (fits) name += *c;
  }
  return name.empty() ? "player" : name;
}

bool LoadOrMakePlayerKey(const std::string& folder, std::string* key, std::string* why) {
  const std::string path = folder + "/player.key";
  std::string text;
  char reason[512] = "";
  switch (ReadWholeFile(path.c_str(), 4096, &text, reason, sizeof reason)) {
    case WholeFileRead: {
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      const bool good = text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
      if (!good) return *why = path + " is damaged (it is left as it is; move it away to make a new key)", false;
      *key = text;
      return true;
    }
    // Only a missing file leads on to a new key. Any other failure to read returns below, so the
    // write further down does not replace a key that is there.
    case WholeFileMissing:
      break;
    default:
      return *why = "cannot read " + path + ": " + reason, false;
  }
  uint8_t bytes[32];
  if (!NativeRandomBytes(bytes, sizeof bytes)) return *why = "no random numbers for a new key", false;
  std::string made;
  for (uint8_t b : bytes) {
    made += HexDigits[b >> 4];
    made += HexDigits[b & 15];
  }
  const std::string line = made + "\n";
  // The key is handed out only once it is on disk; otherwise the player would go by a key the next
  // start cannot find.
  if (!WriteFileAtomically(path.c_str(), line.data(), line.size(), 0600, AtomicMakeFolders, reason, sizeof reason)) {
    return *why = "cannot write " + path + ": " + reason, false;
  }
  *key = made;
  return true;
}

bool KeepPendingRun(const std::string& folder, const std::vector<uint8_t>& replay, time_t now, std::string* why) {
  std::string path;
  // Runs kept in the same second take the next free number: N is 0, then 1.
  for (unsigned n = 0;; ++n) {
    path = PendingFolder(folder) + "/run-" + std::to_string(static_cast<long long>(now)) + "-" + std::to_string(n) + ".tvr";
    if (NativeKindOfName(path.c_str()) == NativeNothing) break;
  }
  char reason[512] = "";
  if (!WriteFileAtomically(path.c_str(), replay.data(), replay.size(), 0600, AtomicMakeFolders, reason, sizeof reason)) {
    return *why = "cannot write " + path + ": " + reason, false;
  }
  // Called for its trimming; the list it returns is not needed here.
  PendingRuns(folder, now);
  return true;
}

std::vector<PendingRun> PendingRuns(const std::string& folder, time_t now) {
  std::vector<PendingRun> runs = ListPending(folder);
  std::vector<PendingRun> kept;
  for (size_t i = 0; i < runs.size(); ++i) {
    const bool stale = now - runs[i].kept > PendingRunLifetime;
    // With 12 runs, i = 0 and i = 1 have 12 and 11 runs from themselves to the end, so both go and
    // the newest ten stay.
    const bool beyond = runs.size() - i > MostPendingRuns;
    if (stale || beyond) {
      NativeDelete(runs[i].path.c_str());
    } else {
      kept.push_back(runs[i]);
    }
  }
  return kept;
}
