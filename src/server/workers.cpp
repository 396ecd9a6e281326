/*
 * Starts worker processes and runs their loop: claim a run, note its id in the run file, play and
 * judge it, record the verdict, set the note back to 0. If a worker dies while it plays, the id is
 * still in the file, where TakeWorkerRun finds it. Stop signals only set a flag that the loop
 * tests between runs. When the store is unavailable, the loop drops its connection and opens
 * another after a pause.
 */
#include "server/workers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app/temporary_folder.h"
#include "server/api.h"

extern char** environ;

namespace {

// volatile sig_atomic_t is the type a signal handler can portably write.
volatile std::sig_atomic_t WorkerStopAsked = 0;

void OnWorkerStop(int) {
  WorkerStopAsked = 1;
}

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// One claimed run: played, judged, recorded. The signals that stop a
// worker are held while the run plays, so that it is played to its end.
// The worker's run file stays open: naming a run is one write of a fixed
// width over the last (0: none), cheap enough for every run.
void SayRun(int runFile, int64_t id) {
  if (runFile < 0) return;
  char text[24];
  // Twenty columns hold any id, and the padding covers the digits of a longer one: 7 written over
  // 12345 reads as 7.
  std::snprintf(text, sizeof text, "%-20lld\n", static_cast<long long>(id));
  (void)!pwrite(runFile, text, std::strlen(text), 0);
}

void VerifyOne(ScoreStore& store, const WorkerSettings& settings, const ClaimedRun& run, const std::string& folder,
               int runFile) {
  SayRun(runFile, run.id);
  const sigset_t stops = StopSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &stops, &before);
  const PlayedRun played = PlayRun(run.replay, folder);
  // A stop signal that came during play is delivered here. It only sets the flag, so the verdict
  // is still recorded before the loop ends.
  sigprocmask(SIG_SETMASK, &before, nullptr);
  const RunVerdict verdict = JudgeRun(run, played, settings.rules);
  if (!store.FinishRun(run, verdict, settings.name, NowMs())) {
    std::fprintf(stderr, "tavoni-scores: %s: run %lld was taken back before its verdict was recorded\n",
                 settings.name.c_str(), static_cast<long long>(run.id));
  }
  SayRun(runFile, 0);
}

}  // namespace

int64_t TakeWorkerRun(const std::string& runFile) {
  FILE* in = std::fopen(runFile.c_str(), "r");
  if (!in) return 0;
  long long id = 0;
  // A file without a number counts as naming no run, like the 0 written between runs.
  if (std::fscanf(in, "%lld", &id) != 1) id = 0;
  std::fclose(in);
  // Removed once read, so that a second call does not name the same run again.
  std::remove(runFile.c_str());
  return id;
}

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

int WorkerMain(const WorkerSettings& settings) {
  struct sigaction stop = {};
  stop.sa_handler = OnWorkerStop;
  sigemptyset(&stop.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &stop, nullptr);
  const sigset_t stops = StopSignals();
  // The signal mask is inherited across exec; a stop signal left blocked would never reach the
  // handler.
  sigprocmask(SIG_UNBLOCK, &stops, nullptr);
  // The worker ends with the server that started it.
  const pid_t server = getppid();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // If the server ended before prctl took effect, no signal will come; the changed parent id shows
  // it.
  if (getppid() != server) return 0;

  const std::string folder = MakeTemporaryFolder("scores-worker");
  if (folder.empty()) {
    std::perror("tavoni-scores: worker: cannot make its folder");
    return 1;
  }
  // With no file name, or when the file cannot be opened, this is -1 and SayRun does nothing.
  const int runFile =
      settings.runFile.empty() ? -1 : open(settings.runFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::unique_ptr<ScoreStore> store;
  bool toldUnavailable = false;
  while (!WorkerStopAsked && getppid() == server) {
    try {
      if (!store) store = OpenStore(settings.db, SurvivesProcessEnd);
      // Cleared only once a store is open, so a database that stays down is reported once and not
      // at every try.
      toldUnavailable = false;
      const std::optional<ClaimedRun> run = store->ClaimRun(settings.name, NowMs());
      if (!run) {
        Pause(settings.idleMs);
        continue;
      }
      VerifyOne(*store, settings, *run, folder, runFile);
    } catch (const StoreUnavailable& failure) {
      if (!toldUnavailable) std::fprintf(stderr, "tavoni-scores: %s: %s\n", settings.name.c_str(), failure.what());
      toldUnavailable = true;
      // The next pass finds no store and opens a new one.
      store.reset();
      Pause(1000);
    }
  }
  if (runFile >= 0) close(runFile);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}

std::vector<std::string> WorkerArguments(const WorkerSettings& settings) {
  return {"--worker",
          "--db",
          settings.db,
          "--worker-name",
          settings.name,
          "--time-margin-ms",
          std::to_string(settings.rules.marginMs),
          "--worker-run-file",
          settings.runFile};
}

pid_t SpawnWorker(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {"tavoni-scores"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into words, which must stay unchanged until posix_spawn returns.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  // The worker starts with no signal blocked, whatever the calling thread has blocked.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  // /proc/self/exe is the running program itself, so neither PATH nor the current folder matters.
  const int failed = posix_spawn(&pid, "/proc/self/exe", nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return failed ? -1 : pid;
}
