// The scores server under load, run by hand (docs/scores.md has the
// figures). Every figure is set against a baseline measured in the same
// run: the headless runner's frames per second on one core.
//
//   verification  runs verified per second by 1, 2, 4 and 8 workers, for
//                 the reference replays and a 30-minute run, and the
//                 frames per second per worker as a ratio to the baseline
//   tables        GET of the top 100 by 200 clients at once: requests per
//                 second, p50 and p99 latency
//   submissions   POST /api/runs answered 202 per second while every
//                 worker is busy
//
//   tavoni_scores_bench [--postgres "host=FOLDER user=postgres"] [--seconds N]
// Without --postgres only SQLite is measured; with it, each measurement
// makes a database of its own in that server (bench/scores_bench.sh
// starts one).
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/launch_options.h"
#include "app/replay_format.h"
#include "app/session_runner.h"
#include "app/temporary_folder.h"
#include "hosts/virtual/virtual_host.h"
#include "server/store.h"

#include <libpq-fe.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  FILE* in = std::fopen(path.c_str(), "rb");
  std::vector<uint8_t> bytes;
  if (!in) return bytes;
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(in);
  return bytes;
}

void Reseal(std::vector<uint8_t>& bytes) {
  const uint32_t crc = Crc32(0, bytes.data(), bytes.size() - 4);
  for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

// A replay as a ranked one with the ticket: a version 1 file gets the
// ticket's place (its K 0 plays the same game); a ranked one its new
// ticket (another K plays another game, still a valid one).
std::vector<uint8_t> WithTicket(std::vector<uint8_t> replay, const std::string& id, uint32_t draws) {
  if (replay[8] == 1) {
    replay.insert(replay.begin() + ReplayHeaderBytes, ReplayRankedHeaderBytes - ReplayHeaderBytes, 0);
    replay[8] = 2;
  }
  ReplayTicket ticket = {};
  ParseReplayTicketId(id.c_str(), &ticket);
  std::memcpy(replay.data() + ReplayHeaderBytes, ticket.id, ReplayTicketIdBytes);
  for (int i = 0; i < 4; ++i) replay[ReplayHeaderBytes + ReplayTicketIdBytes + i] = static_cast<uint8_t>(draws >> (8 * i));
  Reseal(replay);
  return replay;
}

uint32_t FramesOf(const std::vector<uint8_t>& replay) {
  ReplayData data;
  char error[256];
  return ParseReplay(replay, &data, error, sizeof error) ? data.frames : 0;
}

// ---- The baseline -----------------------------------------------------------

// The headless runner's frames per second over the replay, on this core.
double HeadlessFramesPerSecond(const std::vector<uint8_t>& replay, const std::string& folder) {
  const std::string path = folder + "/baseline.tvr";
  FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(replay.data(), 1, replay.size(), out);
  std::fclose(out);
  LaunchOptions options;
  options.headless = true;
  options.replayPath = path;
  uint64_t frames = 0;
  const Clock::time_point start = Clock::now();
  while (SecondsSince(start) < 1.0) {
    RunHeadless(options);
    frames += VirtualPresents();
  }
  return static_cast<double>(frames) / SecondsSince(start);
}

// The same with `copies` processes side by side, each on a core of its
// own if the machine has them free: the frames per second of all of them,
// the measure against which `copies` workers are set.
double ParallelHeadlessFramesPerSecond(const std::vector<uint8_t>& replay, const std::string& folder, int copies) {
  std::vector<std::pair<pid_t, int>> children;
  for (int i = 0; i < copies; ++i) {
    int result[2];
    if (pipe(result) != 0) return 0;
    const pid_t pid = fork();
    if (pid == 0) {
      close(result[0]);
      const std::string own = folder + "/copy" + std::to_string(i);
      std::filesystem::create_directories(own);
      const double fps = HeadlessFramesPerSecond(replay, own);
      (void)!write(result[1], &fps, sizeof fps);
      _exit(0);
    }
    close(result[1]);
    children.emplace_back(pid, result[0]);
  }
  double total = 0;
  for (const auto& child : children) {
    double fps = 0;
    if (read(child.second, &fps, sizeof fps) == sizeof fps) total += fps;
    close(child.second);
    waitpid(child.first, nullptr, 0);
  }
  return total;
}

// ---- A server ---------------------------------------------------------------

struct Server {
  pid_t pid = -1;
  int port = 0;
};

Server StartServer(const std::string& db, std::vector<std::string> options) {
  std::vector<std::string> words = {TAVONI_SCORES_BINARY, "--db", db, "--listen", "127.0.0.1:0"};
  words.insert(words.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  Server server;
  posix_spawn(&server.pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  const size_t at = line.find("127.0.0.1:");
  server.port = at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 10);
  return server;
}

void StopServer(Server& server) {
  if (server.pid <= 0) return;
  kill(server.pid, SIGTERM);
  int status = 0;
  waitpid(server.pid, &status, 0);
  server.pid = -1;
}

// ---- Stores with runs in them -----------------------------------------------

struct Fixture {
  std::string db;
  int64_t player = 0;
  int tickets = 0;
};

std::string TicketId(int n) {
  char id[33];
  std::snprintf(id, sizeof id, "%032x", n);
  return id;
}

// A new ticket, issued long ago and valid for long, and the run on it.
int64_t QueueRun(ScoreStore& store, Fixture& fixture, const std::vector<uint8_t>& replay) {
  const std::string id = TicketId(++fixture.tickets);
  store.AddTicket(TicketRecord{id, 0, 0, INT64_C(1) << 50});
  NewRun run;
  run.playerId = fixture.player;
  run.ticketId = id;
  run.replay = WithTicket(replay, id, 0);
  run.submittedAt = 1000000;
  int64_t runId = 0;
  store.SubmitRun(run, &runId);
  return runId;
}

std::unique_ptr<ScoreStore> FreshStore(const std::string& db, Fixture* fixture) {
  std::unique_ptr<ScoreStore> store = OpenStore(db);
  store->Migrate();
  fixture->db = db;
  PlayerRecord player;
  store->PutPlayer("bench", "bench", "bench", 0, &player);
  fixture->player = player.id;
  return store;
}

// A new database in the PostgreSQL of the connection string (which names
// no database), as a connection string.
std::string NewPostgresDatabase(const std::string& server, int n) {
  const std::string name = "tavoni_bench_" + std::to_string(getpid()) + "_" + std::to_string(n);
  PGconn* admin = PQconnectdb((server + " dbname=postgres").c_str());
  PQclear(PQexec(admin, ("CREATE DATABASE " + name).c_str()));
  PQfinish(admin);
  return server + " dbname=" + name;
}

// ---- Measurements -----------------------------------------------------------

void Verification(const std::function<std::string()>& database, const char* store, const char* what, const std::vector<uint8_t>& replay,
                  int copiesPerWorker, double baseline, const std::string& folder) {
  for (const int workers : {1, 2, 4, 8}) {
    // The machine as it is now: as many headless runners side by side.
    const double sideBySide = ParallelHeadlessFramesPerSecond(replay, folder, workers);
    const std::string db = database();
    Fixture fixture;
    std::unique_ptr<ScoreStore> s = FreshStore(db, &fixture);
    const int runs = copiesPerWorker * workers;
    for (int i = 0; i < runs; ++i) QueueRun(*s, fixture, replay);
    // From the moment the server listens (its workers are started then).
    Server server = StartServer(db, {"--workers", std::to_string(workers)});
    const Clock::time_point start = Clock::now();
    while (s->QueuedRuns() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double seconds = SecondsSince(start);
    StopServer(server);
    const double framesPerSecond = static_cast<double>(FramesOf(replay)) * runs / seconds;
    std::printf("verification  %-10s %-12s workers %d: %7.1f runs/s, %8.0f frames/s, %.2f of the one-core baseline per worker,"
                " %.2f of %d headless runners side by side\n",
                store, what, workers, runs / seconds, framesPerSecond, framesPerSecond / workers / baseline,
                framesPerSecond / sideBySide, workers);
  }
}

struct Latencies {
  std::vector<double> ms;
  uint64_t requests = 0;
  double seconds = 0;
};

void Report(const char* what, const char* store, Latencies& l) {
  std::sort(l.ms.begin(), l.ms.end());
  const auto at = [&](double q) { return l.ms.empty() ? 0.0 : l.ms[static_cast<size_t>(q * (l.ms.size() - 1))]; };
  std::printf("%-13s %-10s %8.0f requests/s, p50 %.2f ms, p99 %.2f ms (%llu requests)\n", what, store,
              l.requests / l.seconds, at(0.5), at(0.99), static_cast<unsigned long long>(l.requests));
}

// `clients` threads, each with its own connection, doing request() for the
// seconds; request returns whether the answer was the one wanted.
Latencies Load(int clients, double seconds, int port, const std::function<bool(httplib::Client&, int, int)>& request) {
  std::vector<std::thread> threads;
  std::mutex mutex;
  Latencies all;
  std::atomic<bool> failed{false};
  const Clock::time_point start = Clock::now();
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      std::vector<double> mine;
      for (int i = 0; SecondsSince(start) < seconds; ++i) {
        const Clock::time_point sent = Clock::now();
        if (!request(client, c, i)) failed = true;
        mine.push_back(SecondsSince(sent) * 1000);
      }
      std::lock_guard<std::mutex> lock(mutex);
      all.ms.insert(all.ms.end(), mine.begin(), mine.end());
    });
  }
  for (std::thread& t : threads) t.join();
  all.seconds = SecondsSince(start);
  all.requests = all.ms.size();
  if (failed) std::printf("  (some requests were not answered as expected)\n");
  return all;
}

void Tables(const std::string& db, const char* store, double seconds, const std::vector<uint8_t>& replay) {
  Fixture fixture;
  std::unique_ptr<ScoreStore> s = FreshStore(db, &fixture);
  // 300 players with an accepted run each.
  for (int p = 0; p < 300; ++p) {
    PlayerRecord player;
    s->PutPlayer("p" + std::to_string(p), "Player " + std::to_string(p), "player " + std::to_string(p), 0, &player);
    fixture.player = player.id;
    QueueRun(*s, fixture, replay);
    const std::optional<ClaimedRun> run = s->ClaimRun("bench", 0);
    RunVerdict verdict;
    verdict.accepted = true;
    verdict.score = (p * 7919) % 5000 * 10;
    s->FinishRun(*run, verdict, "bench", 2000000);
  }
  Server server = StartServer(db, {"--workers", "1", "--threads", "256"});
  Latencies l = Load(200, seconds, server.port, [](httplib::Client& client, int, int) {
    const httplib::Result result = client.Get("/api/tables/all-time");
    return result && result->status == 200;
  });
  StopServer(server);
  Report("tables", store, l);
}

void Submissions(const std::string& db, const char* store, double seconds, const std::vector<uint8_t>& busy,
                 const std::vector<uint8_t>& small) {
  Fixture fixture;
  std::unique_ptr<ScoreStore> s = FreshStore(db, &fixture);
  const int workers = static_cast<int>(std::thread::hardware_concurrency());
  // Long runs keep every worker busy for the whole measurement.
  for (int i = 0; i < workers * 4; ++i) QueueRun(*s, fixture, busy);
  constexpr int Clients = 16;
  constexpr int PerClient = 4000;
  std::vector<std::vector<std::string>> bodies(Clients);
  for (int c = 0; c < Clients; ++c) {
    for (int i = 0; i < PerClient; ++i) {
      const std::string id = TicketId(1000000 + c * PerClient + i);
      s->AddTicket(TicketRecord{id, 0, 0, INT64_C(1) << 50});
      const std::vector<uint8_t> replay = WithTicket(small, id, 0);
      bodies[c].emplace_back(replay.begin(), replay.end());
    }
  }
  const std::string key = "Bearer " + std::string(64, '1');
  Server server = StartServer(db, {"--workers", std::to_string(workers), "--threads", "64", "--key-rate",
                                   "1000000:1000000", "--address-rate", "1000000:1000000"});
  // The player of the key.
  httplib::Client setup("127.0.0.1", server.port);
  setup.Put("/api/players/me", httplib::Headers{{"Authorization", key}}, R"({"name": "Submitter"})", "application/json");
  Latencies l = Load(Clients, seconds, server.port, [&](httplib::Client& client, int c, int i) {
    if (i >= PerClient) return true;
    const httplib::Result result =
        client.Post("/api/runs", httplib::Headers{{"Authorization", key}}, bodies[c][i], "application/octet-stream");
    return result && result->status == 202;
  });
  const int64_t left = s->QueuedRuns();
  StopServer(server);
  Report("submissions", store, l);
  std::printf("  (%lld runs still queued at the end: the workers were busy throughout)\n", static_cast<long long>(left));
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string postgres;
  double seconds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--postgres") == 0) postgres = argv[i + 1];
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
  }
  const std::string folder = MakeTemporaryFolder("scores-bench");
  const std::string replays = TAVONI_REPLAYS;
  const std::vector<uint8_t> greatChain = ReadFile(replays + "/great-chain.tvr");
  const std::vector<uint8_t> longRun = ReadFile(replays + "/long-run.tvr");
  // Thirty minutes of the restless player at the default frame delay.
  LaunchOptions record;
  record.headless = true;
  record.randomInput = true;
  record.randomSeed = 1;
  record.frames = 30 * 60 * 1000 / 38;
  record.recordPath = folder + "/thirty-minutes.tvr";
  record.ranked = true;
  RunHeadless(record);
  const std::vector<uint8_t> thirty = ReadFile(record.recordPath);

  // Each replay's baseline is the headless runner playing it again and
  // again, its start-up included, as a worker plays it.
  const double baseLong = HeadlessFramesPerSecond(longRun, folder);
  const double baseChain = HeadlessFramesPerSecond(greatChain, folder);
  const double baseThirty = HeadlessFramesPerSecond(WithTicket(thirty, TicketId(1), 0), folder);
  std::printf("baseline      the headless runner on one core: %.0f frames/s (long-run), %.0f (great-chain), %.0f (30 minutes)\n",
              baseLong, baseChain, baseThirty);

  struct Store {
    const char* name;
    std::string db;
  };
  std::vector<Store> stores = {{"sqlite", ""}};
  if (!postgres.empty()) stores.push_back({"postgresql", postgres});
  int n = 0;
  for (const Store& store : stores) {
    const auto database = [&]() -> std::string {
      ++n;
      return store.db.empty() ? folder + "/bench" + std::to_string(n) + ".sqlite" : NewPostgresDatabase(store.db, n);
    };
    const auto verify = [&](const char* what, const std::vector<uint8_t>& replay, int copies, double baseline) {
      Verification(database, store.name, what, replay, copies, baseline, folder);
    };
    verify("long-run", longRun, 40, baseLong);
    verify("great-chain", greatChain, 200, baseChain);
    verify("30 minutes", thirty, 4, baseThirty);
    Tables(database(), store.name, seconds, greatChain);
    Submissions(database(), store.name, seconds, thirty, greatChain);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
