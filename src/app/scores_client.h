// The scores server as the game's clients speak to it: tickets, the
// player's name, submitted runs, their verdicts and the tables, over HTTP,
// or HTTPS where the build speaks it. Every call waits at most its timeout
// and is meant for a thread of its own (never the game's). The server's answers are checked as any
// outside input: at most 256 KiB, JSON of the expected shape, every field
// of the expected type and range; anything else is "no usable answer".
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/replay_format.h"

// What became of a call.
enum ScoresOutcome : uint8_t {
  ScoresDone,         // the server did what was asked
  ScoresRefused,      // the server said no, for good (why says what it said)
  ScoresUnreachable,  // no answer, a busy or failing server, or an answer that makes no sense: try again later
};

struct ScoresCall {
  ScoresOutcome outcome = ScoresUnreachable;
  int status = 0;   // the HTTP status; 0 without an answer
  std::string why;  // what went wrong, in words
};

// An address of the form http://HOST[:PORT][/PREFIX], or https:// where
// the build speaks TLS. False, with why, for anything else.
bool CheckScoresAddress(const std::string& address, std::string* why);

// The player's key: 64 lower-case hexadecimal digits.
bool IsPlayerKey(const std::string& key);

ScoresCall TakeTicket(const std::string& server, int timeoutMs, ReplayTicket* ticket);
// Registers the key with the name, or renames it (the same name again is
// fine).
ScoresCall RegisterPlayer(const std::string& server, const std::string& key, const std::string& name, int timeoutMs);
// POST /api/runs: *run gets the run's id when it was taken.
ScoresCall SubmitRun(const std::string& server, const std::string& key, const std::vector<uint8_t>& replay,
                     int timeoutMs, int64_t* run);

struct RunVerdict {
  std::string status;  // "queued" (or being verified), "accepted" or "refused"
  int64_t score = 0;   // when accepted, in points
  std::string reason;  // when refused
};
ScoresCall ReadVerdict(const std::string& server, int64_t run, int timeoutMs, RunVerdict* verdict);
// Polls the verdict every pollMs until it is no longer "queued", or
// waitMs have passed (then ScoresUnreachable), or *stop turns true.
ScoresCall AwaitVerdict(const std::string& server, int64_t run, int waitMs, int pollMs, const std::atomic<bool>* stop,
                        RunVerdict* verdict);

// The player's place in this week's table (rank 0: no run there yet).
struct Standing {
  int64_t rank = 0;
  int64_t of = 0;
};
ScoresCall ReadWeekStanding(const std::string& server, const std::string& key, int timeoutMs, Standing* standing);

struct TableRow {
  int64_t rank = 0;
  std::string name;
  int64_t score = 0;
  std::string date;
  int64_t run = 0;
};
// "all-time" or "week".
ScoresCall ReadTable(const std::string& server, const std::string& table, int timeoutMs, std::vector<TableRow>* rows);

// "3,410".
std::string GroupedNumber(int64_t number);
