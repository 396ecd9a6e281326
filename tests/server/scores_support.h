// The scores server as its clients meet it: a real tavoni-scores process
// on 127.0.0.1, spoken to over real HTTP, with a SQLite file or a database
// of the tests' PostgreSQL; and ranked runs recorded by the headless runner.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/types.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/replay_format.h"
#include "process_support.h"
#include "replay_bytes.h"

using nlohmann::json;

class ScoresServer {
 public:
  ScoresServer() = default;
  ScoresServer(const ScoresServer&) = delete;
  ScoresServer& operator=(const ScoresServer&) = delete;
  ~ScoresServer() { Stop(); }

  // Starts tavoni-scores --db db on a free port, with the extra options,
  // and waits until it listens. False (with its output in why) when not.
  bool Start(const std::string& db, const std::vector<std::string>& options, const std::string& folder,
             std::string* why);
  // SIGTERM and the wait for its end; its exit status.
  int Stop();
  // kill -9 of the server and its workers, as a crash of the machine
  // would end them.
  void Kill();
  int port() const { return port_; }
  pid_t pid() const { return child_.pid; }
  // The server's worker processes.
  std::vector<pid_t> Workers() const;
  bool running() const { return child_.pid > 0; }
  std::string errors() const;

 private:
  ChildProcess child_;
  int port_ = 0;
};

// A tavoni-scores on a SQLite file of a fresh folder, for the tests of
// tavoni --submit and --scores: the runs are recorded headless, far faster
// than they play, so the least time is waived, and a table is read fresh
// every time.
class ScoresCommandFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  // The program (argv's head) with args to its end: what it printed, then
  // what it said on stderr; its exit status.
  int RunProgram(std::vector<std::string> program, const std::vector<std::string>& args, const ChildEnvironment& env,
                 std::string* output);

  std::string folder_;
  std::string address_;
  ScoresServer server_;
};

struct Reply {
  int status = 0;  // 0: no answer
  json body;
  std::string raw;
  std::string retryAfter;
};

// One request; body and type for POST and PUT.
Reply Request(int port, const std::string& method, const std::string& path, const std::string& key = "",
              const std::string& body = "", const std::string& type = "application/octet-stream");

// A new random player key (64 hexadecimal digits), registered as name.
std::string NewPlayer(int port, const std::string& name);
std::string RandomKey();

// "ID:K" of a new ticket.
std::string TakeTicket(int port);

// A ranked session recorded by the headless runner: the random player of
// that random seed for the frames, with the ticket ("ID:K").
std::vector<uint8_t> RecordRankedRun(const std::string& ticket, uint64_t seed, uint32_t frames,
                                     const std::string& folder);

// Where a replay first shows "Game Over" (frame 0: never), and the score
// shown then, in points.
struct GameOverSeen {
  uint32_t frame = 0;
  int64_t score = 0;
};
GameOverSeen FirstGameOver(const std::vector<uint8_t>& replay, const std::string& folder);
// The headless runner's state after the replay's first `frames` frames.
json HeadlessState(const std::vector<uint8_t>& replay, uint32_t frames, const std::string& folder);

// A ranked run that reaches "Game Over", recorded with the ticket: the
// first seed from `seed` on whose run does.
std::vector<uint8_t> RecordFinishedRun(const std::string& ticket, uint64_t seed, const std::string& folder);

// Polls GET /api/runs/ID until its verdict is in (or timeoutMs passed).
json AwaitVerdict(int port, int64_t id, int timeoutMs = 60000);

// SQL on the server's database, a SQLite file or a connection string: the
// tests move a ticket's times to make a run look older or later.
bool RunSql(const std::string& db, const std::string& sql, std::string* firstValue = nullptr);

// The database of a test: a SQLite file in the folder, or ("postgresql")
// a new database of the tests' PostgreSQL. "" with why when there is none.
std::string TestDatabase(const std::string& kind, const std::string& folder, const std::string& name,
                         std::string* why);

// The replay with Right and Left swapped in every frame, written again as
// a whole file with a good checksum: what a cheater's editor makes.
std::vector<uint8_t> WithTurnsSwapped(const std::vector<uint8_t>& replay);

std::string AsString(const std::vector<uint8_t>& bytes);
