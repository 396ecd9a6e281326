#include "app/ranked_window.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/input_journal.h"
#include "app/player_files.h"
#include "app/scores_client.h"
#include "app/session_turns.h"
#include "game/main_loop.h"
#include "hosts/sdl/controls_card.h"
#include "system/native_files.h"
#include "system/report.h"
#include "system/safe_files.h"

namespace {

constexpr int RequestTimeoutMs = 5000;
constexpr int VerdictWaitMs = 30000;
constexpr int VerdictPollMs = 300;
constexpr size_t NoteWidth = 18;
// The longest the end of the program waits for the thread.
constexpr int EndWaitMs = 15000;

struct RankedWindowState {
  std::mutex lock;
  std::condition_variable wake;
  std::thread worker;
  bool running = false;
  bool finished = false;  // the thread has ended its work
  std::atomic<bool> stop{false};
  std::string server;
  std::string name;
  std::string folder;
  // The ticket, once the thread has it; asked again at every run's end,
  // for the next session.
  bool ticketWanted = false;
  bool ticketDone = false;
  bool haveTicket = false;
  ReplayTicket ticket = {};
  std::string ticketWhy;
  // The session.
  bool ranked = false;
  bool notRankedShown = false;
  bool handedOver = false;
  SessionTurns turns = {};
  bool nextDue = false;  // back on the title after a run: a new session begins
  bool runWaiting = false;
  std::vector<uint8_t> run;
  // What is to be shown, when fresh.
  bool noteFresh = false;
  std::vector<std::string> note;
};

RankedWindowState Ranked;

// Words folded into lines of the overlay's width, at most `most` lines.
std::vector<std::string> Folded(const std::string& text, size_t most) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size() && lines.size() < most) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at).substr(0, NoteWidth);
    at = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > NoteWidth) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty() && lines.size() < most) lines.push_back(line);
  return lines;
}

void Post(const std::vector<std::string>& lines) {
  std::lock_guard<std::mutex> hold(Ranked.lock);
  Ranked.note = lines;
  Ranked.noteFresh = true;
}

void PostWithReason(const std::string& head, const std::string& why) {
  std::vector<std::string> lines = {head};
  for (const std::string& line : Folded(why, MostNoteLines - 1)) lines.push_back(line);
  Post(lines);
}

bool ReadRun(const std::string& path, std::vector<uint8_t>* bytes) {
  std::string text;
  char why[256];
  if (ReadWholeFile(path.c_str(), 1u << 20, &text, why, sizeof why) != WholeFileRead) return false;
  bytes->assign(text.begin(), text.end());
  return true;
}

// The runs an earlier session could not send: each is sent once more, and
// kept when the server is still out of reach.
void SendPendingRuns(const std::string& key) {
  const std::vector<PendingRun> runs = PendingRuns(Ranked.folder, std::time(nullptr));
  if (runs.empty()) return;
  // The key is known to the server before its runs are.
  const ScoresCall named = RegisterPlayer(Ranked.server, key, Ranked.name, RequestTimeoutMs);
  if (named.outcome != ScoresDone) {
    ReportFailure("the runs kept from earlier sessions wait: %s", named.why.c_str());
    return;
  }
  for (const PendingRun& pending : runs) {
    if (Ranked.stop) return;
    std::vector<uint8_t> bytes;
    if (!ReadRun(pending.path, &bytes)) {
      NativeDelete(pending.path.c_str());
      continue;
    }
    int64_t id = 0;
    const ScoresCall call = SubmitRun(Ranked.server, key, bytes, RequestTimeoutMs, &id);
    if (call.outcome == ScoresUnreachable) return;
    if (call.outcome == ScoresDone) {
      ReportFailure("note: a ranked run kept from an earlier session was sent again (run %lld)",
                    static_cast<long long>(id));
    } else {
      ReportFailure("note: a ranked run kept from an earlier session was refused: %s", call.why.c_str());
    }
    NativeDelete(pending.path.c_str());
  }
}

void KeepForLater(const std::vector<uint8_t>& bytes, const std::string& why) {
  std::string problem;
  if (KeepPendingRun(Ranked.folder, bytes, std::time(nullptr), &problem)) {
    ReportFailure("the ranked run was not sent (%s); it is kept and sent at the next start", why.c_str());
    PostWithReason("Not sent yet", "kept, sent at the next start");
  } else {
    ReportFailure("the ranked run was not sent (%s) and cannot be kept: %s", why.c_str(), problem.c_str());
    PostWithReason("Not sent", why);
  }
}

void Submit(const std::string& key, const std::vector<uint8_t>& bytes) {
  ScoresCall call = RegisterPlayer(Ranked.server, key, Ranked.name, RequestTimeoutMs);
  if (call.outcome == ScoresUnreachable) return KeepForLater(bytes, call.why);
  if (call.outcome == ScoresRefused) {
    ReportFailure("the scores server refused the name '%s': %s", Ranked.name.c_str(), call.why.c_str());
    return PostWithReason("Name refused", call.why);
  }
  int64_t id = 0;
  call = SubmitRun(Ranked.server, key, bytes, RequestTimeoutMs, &id);
  if (call.outcome == ScoresUnreachable) return KeepForLater(bytes, call.why);
  if (call.outcome == ScoresRefused) {
    ReportFailure("the scores server refused the run: %s", call.why.c_str());
    return PostWithReason("Not counted", call.why);
  }
  Post({"Verifying..."});
  RunVerdict verdict;
  call = AwaitVerdict(Ranked.server, id, VerdictWaitMs, VerdictPollMs, &Ranked.stop, &verdict);
  if (call.outcome != ScoresDone) {
    ReportFailure("run %lld was sent; its verdict is not in yet: %s", static_cast<long long>(id), call.why.c_str());
    return Post({"Sent", "verdict later"});
  }
  if (verdict.status == "refused") {
    ReportFailure("the scores server did not count the run: %s", verdict.reason.c_str());
    return PostWithReason("Not counted", verdict.reason);
  }
  const std::string score = "Score " + GroupedNumber(verdict.score);
  Standing standing;
  call = ReadWeekStanding(Ranked.server, key, RequestTimeoutMs, &standing);
  if (call.outcome == ScoresDone && standing.rank > 0) {
    const std::string rank = "#" + GroupedNumber(standing.rank) + " of " + GroupedNumber(standing.of);
    std::fprintf(stderr, "tavoni: ranked run accepted: %s, %s this week\n", score.c_str(), rank.c_str());
    return Post({score, rank, "this week"});
  }
  std::fprintf(stderr, "tavoni: ranked run accepted: %s\n", score.c_str());
  Post({score, "counted"});
}

void WorkUntilDone(bool wantTicket);

void Work(bool wantTicket) {
  WorkUntilDone(wantTicket);
  std::lock_guard<std::mutex> hold(Ranked.lock);
  Ranked.finished = true;
  Ranked.wake.notify_all();
}

void TakeNextTicket() {
  ReplayTicket ticket = {};
  const ScoresCall call = TakeTicket(Ranked.server, RequestTimeoutMs, &ticket);
  std::lock_guard<std::mutex> hold(Ranked.lock);
  Ranked.ticketDone = true;
  Ranked.haveTicket = call.outcome == ScoresDone;
  Ranked.ticket = ticket;
  Ranked.ticketWhy = call.why;
  Ranked.wake.notify_all();
}

void WorkUntilDone(bool wantTicket) {
  if (wantTicket) TakeNextTicket();
  std::string key;
  std::string why;
  if (!LoadOrMakePlayerKey(Ranked.folder, &key, &why)) {
    ReportFailure("no ranked runs: %s", why.c_str());
    std::unique_lock<std::mutex> hold(Ranked.lock);
    Ranked.ranked = false;
    return;
  }
  SendPendingRuns(key);
  for (;;) {
    std::vector<uint8_t> bytes;
    bool ticketWanted = false;
    {
      std::unique_lock<std::mutex> hold(Ranked.lock);
      Ranked.wake.wait(hold, [] { return Ranked.stop || Ranked.runWaiting || Ranked.ticketWanted; });
      if (!Ranked.runWaiting && !Ranked.ticketWanted) return;
      bytes.swap(Ranked.run);
      Ranked.runWaiting = false;
      ticketWanted = Ranked.ticketWanted && !Ranked.stop;
      Ranked.ticketWanted = false;
    }
    // The next session's ticket first: it is wanted on the title, a few
    // seconds away, and the verdict may take longer.
    if (ticketWanted) TakeNextTicket();
    if (!bytes.empty()) Submit(key, bytes);
  }
}

// With the lock held, before a session begins: the ticket the thread has
// taken goes with it (a ticket ranks one session only), or the session is
// not ranked, and says why.
bool TakeTicketFor(LaunchOptions* options) {
  Ranked.ranked = Ranked.haveTicket;
  if (Ranked.haveTicket) {
    options->ranked = true;
    options->ticket = Ranked.ticket;
    Ranked.haveTicket = false;
    return true;
  }
  const std::string why = Ranked.ticketDone ? Ranked.ticketWhy : "the scores server did not answer in time";
  ReportFailure("this session is not ranked: %s", why.c_str());
  return false;
}

}  // namespace

void BeginRankedWindow(const HostConfig& config, LaunchOptions* options) {
  // A replay is watched, not played.
  if (!options->replayPath.empty()) return;
  options->recordInMemory = true;
  if (!config.scoresServer[0] || !config.ranked) return;
  Ranked.server = config.scoresServer;
  Ranked.name = PlayerName(config.playerName);
  Ranked.folder = PlayerDataFolder();
  if (Ranked.folder.empty()) {
    ReportFailure("no ranked runs: the data folder cannot be told (set HOME or XDG_DATA_HOME)");
    return;
  }
  // A ticket given on the command line is the session's own.
  const bool wantTicket = !options->ranked;
  Ranked.stop = false;
  Ranked.running = true;
  Ranked.worker = std::thread(Work, wantTicket);
  if (!wantTicket) {
    Ranked.ranked = true;
    return;
  }
  std::unique_lock<std::mutex> hold(Ranked.lock);
  Ranked.wake.wait_for(hold, std::chrono::milliseconds(TicketWaitMs), [] { return Ranked.ticketDone; });
  if (TakeTicketFor(options)) return;
  // Only this session's ticket is lost: the thread stays for the runs kept
  // from earlier sessions.
  Ranked.ticketDone = true;
}

void RankedWindowFrame(uint32_t frames) {
  if (!Ranked.running) return;
  std::unique_lock<std::mutex> hold(Ranked.lock, std::try_to_lock);
  if (!hold.owns_lock()) return;
  if (!Ranked.ranked && !Ranked.notRankedShown && frames >= 1) {
    Ranked.notRankedShown = true;
    const char* lines[] = {"Not ranked:", "no scores server"};
    ShowNote(lines, 2, SDL_GetTicks(), ScoresNoteMs);
  }
  const SessionTurnStep step = StepSessionTurns(&Ranked.turns);
  if (step == TurnRunEnded) {
    if (Ranked.ranked && !Ranked.handedOver) {
      Ranked.handedOver = true;
      Ranked.run = JournalRecordingSoFar();
      Ranked.runWaiting = !Ranked.run.empty();
    }
    // The session ends with its run; the next one is ranked too.
    Ranked.ticketWanted = !Ranked.finished;
    Ranked.ticketDone = false;
    Ranked.haveTicket = false;
    Ranked.wake.notify_all();
  }
  if (step == TurnNextSession && !Ranked.finished) Ranked.nextDue = true;
  if (Ranked.noteFresh) {
    Ranked.noteFresh = false;
    const char* lines[MostNoteLines];
    int count = 0;
    for (const std::string& line : Ranked.note) {
      if (count < MostNoteLines) lines[count++] = line.c_str();
    }
    ShowNote(lines, count, SDL_GetTicks(), ScoresNoteMs);
  }
}

bool RankedSessionDue() {
  if (!Ranked.running) return false;
  std::lock_guard<std::mutex> hold(Ranked.lock);
  return Ranked.nextDue;
}

void BeginNextRankedSession(LaunchOptions* options) {
  options->ranked = false;
  options->ticket = {};
  if (!Ranked.running) return;
  std::lock_guard<std::mutex> hold(Ranked.lock);
  Ranked.nextDue = false;
  Ranked.turns = {};
  Ranked.handedOver = false;
  Ranked.notRankedShown = false;
  TakeTicketFor(options);
}

void EndRankedWindow() {
  if (!Ranked.running) return;
  {
    std::lock_guard<std::mutex> hold(Ranked.lock);
    Ranked.stop = true;
    Ranked.wake.notify_all();
  }
  // Each request has its timeout; a server that keeps the thread longer
  // than that does not keep the program: it ends without it.
  bool finished = false;
  {
    std::unique_lock<std::mutex> hold(Ranked.lock);
    finished = Ranked.wake.wait_for(hold, std::chrono::milliseconds(EndWaitMs), [] { return Ranked.finished; });
  }
  if (finished) {
    Ranked.worker.join();
  } else {
    ReportFailure("the scores server is still being waited for; ending without its answer");
    Ranked.worker.detach();
  }
  Ranked.running = false;
}
