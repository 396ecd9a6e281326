// The player's files for the scores server, in the program's data folder
// ($XDG_DATA_HOME/tavoni): the key that proves who the player is
// (player.key, private to the user), and the ranked runs whose submission
// failed for the network, kept in pending/ to be sent again at the next
// start (the last ten, none older than seven days).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

constexpr size_t MostPendingRuns = 10;
constexpr time_t PendingRunLifetime = 7 * 24 * 3600;

// The program's data folder; "" when it cannot be told.
std::string PlayerDataFolder();

// The name the player goes by on the server: the configured one, else the
// login name with what a name cannot hold left out, else "player".
std::string PlayerName(const char* configured);

// Reads folder/player.key, or makes a new random key and writes it there
// (mode 0600, through the atomic write) when there is none. False, with
// why, when it can be neither read nor made; a damaged key file is left as
// it is (it may be the only copy of the player's name on the server).
bool LoadOrMakePlayerKey(const std::string& folder, std::string* key, std::string* why);

// Keeps a run whose submission failed, as folder/pending/run-TIME-N.tvr,
// then trims the folder to the newest MostPendingRuns.
bool KeepPendingRun(const std::string& folder, const std::vector<uint8_t>& replay, time_t now, std::string* why);

struct PendingRun {
  std::string path;
  time_t kept = 0;
};
// The kept runs, oldest first; those older than PendingRunLifetime and
// those beyond the newest MostPendingRuns are removed first.
std::vector<PendingRun> PendingRuns(const std::string& folder, time_t now);
