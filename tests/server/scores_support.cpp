/*
 * Drives a real scores server for the tests and makes the replays they send to it. ScoresServer
 * runs the binary as a child process and learns its port from its output, and the request helpers
 * then reach it by that port alone. Ranked runs are recorded and replayed inside the test process
 * by the headless runner, through files in the test's folder. A test usually starts a server,
 * registers a player, takes a ticket, records a run with it, posts the run and polls for the
 * verdict. RunSql goes past the server to the same database.
 */
#include "scores_support.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/input_journal.h"
#include "app/launch_options.h"
#include "app/replay_format.h"
#include "app/session_runner.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "postgres_cluster.h"
#include "server/server_random.h"
#include "test_support.h"

namespace {

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SeeGameOver(uint32_t, void* context) {
  GameOverSeen& seen = *static_cast<GameOverSeen*>(context);
  // Frame 0 doubles as "not seen yet", so later calls leave the first sighting alone.
  if (seen.frame == 0 && GameState == GameOver) {
    // A frame still open counts as well: 41 journalled frames and an open one give 42.
    seen.frame = JournalFrames() + (JournalFrameOpen() ? 1 : 0);
    seen.score = static_cast<int64_t>(Score) * 10;
  }
}

std::string WriteReplay(const std::vector<uint8_t>& replay, const std::string& folder) {
  const std::string path = folder + "/check.tvr";
  WriteBytes(path, replay);
  return path;
}

}  // namespace

bool ScoresServer::Start(const std::string& db, const std::vector<std::string>& options, const std::string& folder,
                         std::string* why) {
  std::vector<std::string> argv = {TAVONI_SCORES_BINARY, "--db", db, "--listen", "127.0.0.1:0"};
  argv.insert(argv.end(), options.begin(), options.end());
  child_ = StartProcess(argv, {}, folder);
  // Only the sleeps are counted, so the real wait can exceed 30 seconds.
  for (int waited = 0; waited < 30000; waited += 20) {
    const std::string out = ReadText(child_.stdoutPath);
    const size_t at = out.find("listening on http://127.0.0.1:");
    // The prefix is 30 characters long, so at + 30 is the port's first digit. The slash after the
    // port shows that all its digits have been written; without that check a half-written line
    // could give 80 for 8080.
    if (at != std::string::npos && out.find('/', at + 30) != std::string::npos) {
      port_ = std::atoi(out.c_str() + at + 30);
      return true;
    }
    int status = 0;
    // A wait of 0 ms only looks whether the process has ended, so a server that fails at once is
    // reported without sitting out the 30 seconds.
    if (WaitForExit(child_, 0, &status)) {
      *why = "tavoni-scores ended with status " + std::to_string(status) + ": " + ReadText(child_.stderrPath);
      child_.pid = -1;
      return false;
    }
    Sleep(20);
  }
  *why = "tavoni-scores did not start listening: " + ReadText(child_.stderrPath);
  Kill();
  return false;
}

int ScoresServer::Stop() {
  // With no process there is nothing to stop, which lets the destructor run after an explicit Stop
  // or Kill.
  if (child_.pid <= 0) return -1;
  kill(child_.pid, SIGTERM);
  int status = -1;
  if (!WaitForExit(child_, 30000, &status)) StopProcess(child_, 0);
  child_.pid = -1;
  return status;
}

void ScoresServer::Kill() {
  // This guard matters for the negated pid below: 0 would stay 0, and kill(0, ...) signals the
  // caller's own group, the test included.
  if (child_.pid <= 0) return;
  // The server and its workers at once: its process group.
  kill(-child_.pid, SIGKILL);
  int status = 0;
  // Waits for the end before returning, as tests start the server again on the same database
  // straight away.
  WaitForExit(child_, 10000, &status);
  child_.pid = -1;
}

std::vector<pid_t> ScoresServer::Workers() const {
  std::vector<pid_t> workers;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // In /proc only the names made wholly of digits are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process can end while it is looked at.
    std::string stat;
    try {
      stat = ReadText(entry.path().string() + "/stat");
    } catch (const std::exception&) {
      continue;
    }
    // pid (name) state ppid ...: the name may hold spaces, not a ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    // After the ')' come a space, the one-letter state and another space, so the parent's pid
    // starts 4 further on: "812 (a b) S 640" gives 640.
    const pid_t parent = static_cast<pid_t>(std::atoi(stat.c_str() + close + 4));
    if (parent == child_.pid) workers.push_back(static_cast<pid_t>(std::atoi(name.c_str())));
  }
  return workers;
}

std::string ScoresServer::errors() const {
  return ReadText(child_.stderrPath);
}

Reply Request(int port, const std::string& method, const std::string& path, const std::string& key,
              const std::string& body, const std::string& type) {
  // A new client for each request, so no connection is carried over from a server that has since
  // been killed or restarted.
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(30, 0);
  httplib::Headers headers;
  if (!key.empty()) headers.emplace("Authorization", "Bearer " + key);
  // Any method but GET and PUT goes out as POST; GET ignores body and type.
  httplib::Result result = method == "GET"    ? client.Get(path.c_str(), headers)
                           : method == "PUT"  ? client.Put(path.c_str(), headers, body, type.c_str())
                                              : client.Post(path.c_str(), headers, body, type.c_str());
  Reply reply;
  if (!result) return reply;
  reply.status = result->status;
  reply.raw = result->body;
  reply.retryAfter = result->get_header_value("Retry-After");
  // With exceptions off, an answer that is not JSON gives a discarded value instead of throwing;
  // raw still holds its text.
  reply.body = json::parse(result->body, nullptr, false);
  return reply;
}

std::string RandomKey() {
  return RandomHex(32);
}

std::string NewPlayer(int port, const std::string& name) {
  const std::string key = RandomKey();
  const Reply reply = Request(port, "PUT", "/api/players/me", key, json{{"name", name}}.dump(), "application/json");
  EXPECT_EQ(reply.status, 201) << reply.raw;
  return key;
}

std::string TakeTicket(int port) {
  const Reply reply = Request(port, "POST", "/api/tickets");
  EXPECT_EQ(reply.status, 201) << reply.raw;
  // The body is read only after a 201, since an error answer need not hold a ticket.
  return reply.status == 201 ? reply.body["ticket"].get<std::string>() : std::string();
}

std::vector<uint8_t> RecordRankedRun(const std::string& ticket, uint64_t seed, uint32_t frames,
                                     const std::string& folder) {
  LaunchOptions options;
  options.headless = true;
  options.randomInput = true;
  options.randomSeed = seed;
  options.frames = frames;
  // Each call writes the same file name, so the bytes are read back before the next recording in
  // that folder replaces them. Calls that run at the same time need separate folders.
  options.recordPath = folder + "/ranked.tvr";
  options.ranked = true;
  EXPECT_TRUE(ParseReplayTicket(ticket.c_str(), &options.ticket)) << ticket;
  EXPECT_EQ(RunHeadless(options), 0);
  return ReadBytes(options.recordPath);
}

GameOverSeen FirstGameOver(const std::vector<uint8_t>& replay, const std::string& folder) {
  LaunchOptions options;
  options.headless = true;
  options.replayPath = WriteReplay(replay, folder);
  GameOverSeen seen;
  EXPECT_EQ(RunHeadless(options, SeeGameOver, &seen), 0);
  return seen;
}

json HeadlessState(const std::vector<uint8_t>& replay, uint32_t frames, const std::string& folder) {
  LaunchOptions options;
  options.headless = true;
  options.replayPath = WriteReplay(replay, folder);
  options.frames = frames;
  options.statePath = folder + "/state.json";
  EXPECT_EQ(RunHeadless(options), 0);
  return json::parse(ReadText(options.statePath), nullptr, false);
}

std::vector<uint8_t> RecordFinishedRun(const std::string& ticket, uint64_t seed, const std::string& folder) {
  // Tries at most 20 seeds, 7 to 26 for a seed of 7, all with the same ticket. Each recording is
  // played once more to find its "Game Over".
  for (uint64_t s = seed; s < seed + 20; ++s) {
    std::vector<uint8_t> replay = RecordRankedRun(ticket, s, 2500, folder);
    if (FirstGameOver(replay, folder).frame) return replay;
  }
  ADD_FAILURE() << "no random player reached Game Over with " << ticket;
  return {};
}

json AwaitVerdict(int port, int64_t id, int timeoutMs) {
  json last;
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    const Reply reply = Request(port, "GET", "/api/runs/" + std::to_string(id));
    last = reply.body;
    // The status is tested first because indexing a body that did not parse would throw.
    if (reply.status == 200 && (last["status"] == "accepted" || last["status"] == "refused")) return last;
    Sleep(50);
  }
  ADD_FAILURE() << "run " << id << " has no verdict after " << timeoutMs << " ms: " << last.dump();
  return last;
}

bool RunSql(const std::string& db, const std::string& sql, std::string* firstValue) {
  // An '=' marks a connection string, so the path of a SQLite file must not contain one.
  if (db.find('=') != std::string::npos) return RunPostgresSql(db, sql, firstValue);
  sqlite3* handle = nullptr;
  bool ok = sqlite3_open(db.c_str(), &handle) == SQLITE_OK;
  // The server has the same file open; wait up to 10 seconds for its lock rather than fail at
  // once.
  sqlite3_busy_timeout(handle, 10000);
  sqlite3_stmt* statement = nullptr;
  ok = ok && sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
  int step = SQLITE_DONE;
  // Steps through every row even when no value is wanted, since a statement that changes data
  // takes effect only when stepped.
  while (ok && (step = sqlite3_step(statement)) == SQLITE_ROW) {
    // The first column is stored only while the string is empty, so callers must pass an empty
    // one, and clear it before using it again.
    if (firstValue && firstValue->empty()) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      *firstValue = text ? reinterpret_cast<const char*>(text) : "";
    }
  }
  ok = ok && step == SQLITE_DONE;
  if (!ok) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(handle);
  // The statement has to go before the connection, which sqlite3_close would otherwise refuse to
  // close. Finalizing null, after a failed prepare, does nothing.
  sqlite3_finalize(statement);
  sqlite3_close(handle);
  return ok;
}

std::vector<uint8_t> WithTurnsSwapped(const std::vector<uint8_t>& replay) {
  ReplayData data;
  char error[256] = "";
  EXPECT_TRUE(ParseReplay(replay, &data, error, sizeof error)) << error;
  ReplayReader reader(data);
  ReplayFrame frame;
  std::vector<ReplayFrame> frames;
  // The game's queries: A, B, C, D, Up, Right, Down, Left.
  while (reader.Next(&frame)) {
    // By that order Right is index 5 and Left index 7. A frame with fewer than 8 queries has no
    // Left to swap and stays as it was.
    if (frame.keyQueries >= 8) std::swap(frame.keys[5], frame.keys[7]);
    frames.push_back(frame);
  }
  return EncodedReplay(data.start, frames);
}

void ScoresCommandFixture::SetUp() {
  folder_ = MakeTempFolder();
  std::string why;
  ASSERT_TRUE(server_.Start(folder_ + "/scores.sqlite",
                            {"--workers", "1", "--time-margin-ms", "3600000", "--table-cache-ms", "0"}, folder_, &why))
      << why;
  // Known only now, because the port is chosen when the server starts.
  address_ = "http://127.0.0.1:" + std::to_string(server_.port());
}

int ScoresCommandFixture::RunProgram(std::vector<std::string> program, const std::vector<std::string>& args,
                                     const ChildEnvironment& env, std::string* output) {
  program.insert(program.end(), args.begin(), args.end());
  return RunCommandWithErrors(program, env, folder_, 120000, output);
}

std::string TestDatabase(const std::string& kind, const std::string& folder, const std::string& name,
                         std::string* why) {
  if (kind != "postgresql") return folder + "/" + name + ".sqlite";
  if (!StartPostgres(why)) return "";
  return NewPostgresDatabase(name);
}

std::string AsString(const std::vector<uint8_t>& bytes) {
  // Built from the range, so zero bytes inside a replay are kept.
  return std::string(bytes.begin(), bytes.end());
}
