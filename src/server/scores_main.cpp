// tavoni-scores: the scores server. It serves the JSON API under /api/ and
// the web page from one address, keeps its data in SQLite or PostgreSQL,
// and verifies every submitted run in worker processes by playing it again.
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "app/temporary_folder.h"
#include "server/api.h"
#include "server/store.h"
#include "server/workers.h"

namespace {

constexpr int ListenQueue = 1024;

struct ServerOptions {
  ApiSettings api;
  std::string site;
  std::string host = "127.0.0.1";
  int port = 8080;
  int workers = 0;  // 0: one per processor
  int threads = 32;
  bool worker = false;
  WorkerSettings workerSettings;
};

void PrintUsage(FILE* out) {
  std::fputs(
      "Usage: tavoni-scores --db DB [OPTION]...\n"
      "The scores server of tavoni: tickets, verified runs, players and tables\n"
      "under /api/, and the web page from --site, on one address.\n"
      "\n"
      "  --db DB              a SQLite file (made when missing), or PostgreSQL:\n"
      "                       postgresql://USER@HOST/NAME or a libpq connection\n"
      "                       string (\"host=... dbname=...\")\n"
      "  --site FOLDER        serve the web page from FOLDER (build-web/site)\n"
      "  --listen HOST:PORT   where to listen (default 127.0.0.1:8080; port 0:\n"
      "                       any free one, said on the first line of output)\n"
      "  --workers N          verification workers, each a process (default:\n"
      "                       one per processor)\n"
      "  --threads N          threads answering requests (default 32)\n"
      "  --address-rate R:B   requests that change something, per address: R a\n"
      "                       second, B at once (default 5:60)\n"
      "  --key-rate R:B       the same per player key (default 2:30)\n"
      "  --ticket-lifetime S  seconds a ticket can be used (default 10800)\n"
      "  --time-margin-ms MS  how much sooner than its frames take a run may\n"
      "                       arrive after its ticket (default 1000)\n"
      "  --table-cache-ms MS  how old a table may be when read (default 1000)\n"
      "  --forwarded-for      behind a reverse proxy: the client's address is\n"
      "                       the last of X-Forwarded-For\n"
      "  --help, --version\n"
      "\n"
      "SIGINT and SIGTERM stop it: the runs under way are verified first.\n"
      "Exit status: 0 when stopped, 1 when the store or the address cannot be\n"
      "used, 2 for a wrong option.\n",
      out);
}

bool WholeNumber(const char* text, long long low, long long high, long long* value) {
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text, &end, 10);
  if (!text[0] || *end || errno || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

// 0 to go on, 1 for --help or --version (said), 2 for a wrong option (said).
int ParseOptions(int argc, char** argv, ServerOptions* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const auto bad = [&](const std::string& why) {
      std::fprintf(stderr, "tavoni-scores: %s\n", why.c_str());
      return 2;
    };
    long long number = 0;
    const char* v = nullptr;
    if (arg == "--help") {
      PrintUsage(stdout);
      return 1;
    } else if (arg == "--version") {
      std::printf("tavoni-scores %s\n", TAVONI_VERSION);
      return 1;
    } else if (arg == "--worker") {
      o->worker = true;
    } else if (arg == "--forwarded-for") {
      o->api.forwardedFor = true;
    } else if (arg == "--db") {
      if (!(v = value()) || !v[0]) return bad("--db needs a file or a PostgreSQL address");
      o->api.db = v;
    } else if (arg == "--site") {
      if (!(v = value()) || !v[0]) return bad("--site needs a folder");
      o->site = v;
    } else if (arg == "--worker-run-file") {
      if (!(v = value())) return bad("--worker-run-file needs a file");
      o->workerSettings.runFile = v;
    } else if (arg == "--worker-name") {
      if (!(v = value())) return bad("--worker-name needs a name");
      o->workerSettings.name = v;
    } else if (arg == "--listen") {
      const std::string address = (v = value()) ? v : "";
      const size_t colon = address.rfind(':');
      if (colon == std::string::npos || colon == 0 || !WholeNumber(address.c_str() + colon + 1, 0, 65535, &number)) {
        return bad("--listen takes HOST:PORT, not '" + address + "'");
      }
      o->host = address.substr(0, colon);
      o->port = static_cast<int>(number);
    } else if (arg == "--workers") {
      if (!(v = value()) || !WholeNumber(v, 1, 256, &number)) return bad("--workers takes 1 to 256");
      o->workers = static_cast<int>(number);
    } else if (arg == "--threads") {
      if (!(v = value()) || !WholeNumber(v, 1, 1024, &number)) return bad("--threads takes 1 to 1024");
      o->threads = static_cast<int>(number);
    } else if (arg == "--address-rate" || arg == "--key-rate") {
      RateRule rule;
      if (!(v = value()) || !ParseRateRule(v, &rule)) return bad(arg + " takes RATE:BURST, such as 5:60");
      (arg == "--key-rate" ? o->api.keyRule : o->api.addressRule) = rule;
    } else if (arg == "--ticket-lifetime") {
      if (!(v = value()) || !WholeNumber(v, 1, 366LL * 86400, &number)) return bad("--ticket-lifetime takes seconds");
      o->api.ticketLifetimeMs = number * 1000;
    } else if (arg == "--time-margin-ms") {
      if (!(v = value()) || !WholeNumber(v, 0, 3600000, &number)) return bad("--time-margin-ms takes 0 to 3600000");
      o->workerSettings.rules.marginMs = number;
    } else if (arg == "--table-cache-ms") {
      if (!(v = value()) || !WholeNumber(v, 0, 3600000, &number)) return bad("--table-cache-ms takes 0 to 3600000");
      o->api.tableMaxAgeMs = number;
    } else {
      return bad("unknown option '" + arg + "' (see --help)");
    }
  }
  if (o->api.db.empty()) return (std::fprintf(stderr, "tavoni-scores: --db DB is needed (see --help)\n"), 2);
  o->workerSettings.db = o->api.db;
  return 0;
}

// A SQLite file is served by one server: its workers' unfinished claims
// can then be given back at the start. The lock goes with the process.
bool LockSqliteFile(const std::string& path) {
  const int fd = open((path + ".server-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "tavoni-scores: cannot open %s.server-lock: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    std::fprintf(stderr, "tavoni-scores: another tavoni-scores serves %s\n", path.c_str());
    return false;
  }
  return true;  // held open until the process ends
}

// The run a worker was playing when its process ended: queued again, and
// refused once it has ended MostEndedWorkers of them (a replay that
// crashes the game would otherwise take every worker down, again and
// again).
constexpr int MostEndedWorkers = 3;

void GiveBack(int64_t run, int endedWorkers, ScoreStore& store) {
  const bool refuse = endedWorkers >= MostEndedWorkers;
  std::fprintf(stderr, "tavoni-scores: run %lld was being verified; %s\n", static_cast<long long>(run),
               refuse ? "it is refused" : "it is queued again");
  store.GiveBackRun(run, refuse ? "its verification ended the worker's process three times" : "", NowMs());
}

// Every run the ended worker held: the one its file names, and those the
// store has as its (a worker can end between taking a run and naming it).
void GiveBackRunsOf(const std::string& db, const std::string& worker, int64_t named, std::map<int64_t, int>* ended) {
  try {
    std::unique_ptr<ScoreStore> store = OpenStore(db);
    std::vector<int64_t> runs = store->RunsTakenBy(worker);
    if (named && std::find(runs.begin(), runs.end(), named) == runs.end()) runs.push_back(named);
    for (const int64_t run : runs) GiveBack(run, ++(*ended)[run], *store);
  } catch (const StoreUnavailable& failure) {
    std::fprintf(stderr, "tavoni-scores: %s\n", failure.what());
  }
}

int Serve(ServerOptions& o) {
  const bool postgres = IsPostgresAddress(o.api.db);
  if (!postgres && !LockSqliteFile(o.api.db)) return 1;
  try {
    std::unique_ptr<ScoreStore> store = OpenStore(o.api.db);
    store->Migrate();
    const int requeued = store->RequeueUnfinished();
    if (requeued) std::fprintf(stderr, "tavoni-scores: %d unfinished runs queued again\n", requeued);
  } catch (const StoreUnavailable& failure) {
    std::fprintf(stderr, "tavoni-scores: %s\n", failure.what());
    return 1;
  }

  // The signals are taken by one thread of their own; every other thread,
  // and the workers until they set up their own, hold them.
  const sigset_t stops = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  httplib::Server server;
  const int threads = o.threads;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  const std::shared_ptr<ApiState> api = InstallApi(server, o.api);
  if (!o.site.empty() && !server.set_mount_point("/", o.site)) {
    std::fprintf(stderr, "tavoni-scores: --site %s is not a folder\n", o.site.c_str());
    return 1;
  }
  // The library listens with a queue of 5 connections, which drops the
  // connections of a crowd arriving at once: the queue is made longer on
  // the socket it made.
  int listening = -1;
  server.set_socket_options([&listening](int socket) {
    httplib::default_socket_options(socket);
    listening = socket;
  });
  server.set_keep_alive_max_count(1000);
  // Answers go out at once, not after the client's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  const int port = o.port == 0 ? server.bind_to_any_port(o.host) : (server.bind_to_port(o.host, o.port) ? o.port : -1);
  if (port < 0) {
    std::fprintf(stderr, "tavoni-scores: cannot listen on %s:%d\n", o.host.c_str(), o.port);
    return 1;
  }
  if (listening >= 0) listen(listening, ListenQueue);

  const int workers = o.workers ? o.workers : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::mutex runningMutex;
  std::map<pid_t, int> running;  // worker process -> its number
  // Each worker says in a file of its own which run it plays: a run that
  // ends its worker is given back, and refused the third time.
  const std::string runFolder = MakeTemporaryFolder("scores");
  const auto runFile = [&runFolder](int number) {
    return runFolder.empty() ? std::string() : runFolder + "/worker-" + std::to_string(number);
  };
  std::map<int64_t, int> endedWorkers;  // run -> workers it ended
  // "host:server-pid/number": a worker started again keeps its name.
  const auto workerName = [](int number) {
    std::string name = std::to_string(getpid()) + "/" + std::to_string(number);
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0) name = std::string(host) + ":" + name;
    return name;
  };
  const auto spawn = [&](int number) {
    WorkerSettings settings = o.workerSettings;
    settings.runFile = runFile(number);
    settings.name = workerName(number);
    std::lock_guard<std::mutex> lock(runningMutex);
    const pid_t pid = SpawnWorker(WorkerArguments(settings));
    if (pid > 0) running[pid] = number;
    return pid > 0;
  };
  for (int i = 0; i < workers; ++i) {
    if (!spawn(i)) {
      std::fprintf(stderr, "tavoni-scores: cannot start a worker: %s\n", std::strerror(errno));
      return 1;
    }
  }

  std::atomic<bool> stopping{false};
  std::thread listener([&] { server.listen_after_bind(); });
  std::thread signals([&] {
    int signal = 0;
    sigwait(&stops, &signal);
    stopping = true;
    server.stop();
    std::lock_guard<std::mutex> lock(runningMutex);
    for (const auto& worker : running) kill(worker.first, SIGTERM);
  });
  std::printf("tavoni-scores: listening on http://%s:%d/ with %d workers\n", o.host.c_str(), port, workers);
  std::fflush(stdout);

  // A worker that ends while the server runs is started again; once it
  // stops, the workers finish their runs and end.
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(-1, &status, 0);
    if (ended < 0 && errno == EINTR) continue;
    if (ended < 0) {
      if (stopping) break;
      sleep(1);  // none running: every start failed
    }
    int number = -1;
    {
      std::lock_guard<std::mutex> lock(runningMutex);
      const auto found = running.find(ended);
      if (found != running.end()) {
        number = found->second;
        running.erase(found);
      }
      if (stopping && running.empty()) break;
    }
    if (number < 0 || stopping) continue;
    std::fprintf(stderr, "tavoni-scores: worker %d ended (status %d); starting it again\n", number, status);
    const int64_t named = runFolder.empty() ? 0 : TakeWorkerRun(runFile(number));
    GiveBackRunsOf(o.api.db, workerName(number), named, &endedWorkers);
    sleep(1);
    if (!stopping) spawn(number);
  }
  listener.join();
  signals.join();
  std::error_code ignored;
  std::filesystem::remove_all(runFolder, ignored);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ServerOptions options;
  const int parsed = ParseOptions(argc, argv, &options);
  if (parsed == 1) return 0;
  if (parsed == 2) return 2;
  if (options.worker) return WorkerMain(options.workerSettings);
  return Serve(options);
}
