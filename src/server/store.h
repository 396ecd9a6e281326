// The scores server's data, behind one small interface with two stores:
// SQLite (one file, the default) and PostgreSQL (shared by several server
// processes). Both keep the same tables, made by the same migrations
// (schema.h). Every statement takes its values as bound parameters.
//
// Times are milliseconds since 1970 by the server's clock. A store that
// cannot reach its database throws StoreUnavailable; the caller answers 503
// and tries again with a new connection next time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct StoreUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct PlayerRecord {
  int64_t id = 0;
  std::string name;
};

struct TicketRecord {
  std::string id;  // 32 hexadecimal digits
  uint32_t draws = 0;
  int64_t issuedAt = 0;
  int64_t expiresAt = 0;
};

// What a verification found.
struct RunVerdict {
  bool accepted = false;
  std::string reason;  // why it was refused
  int64_t score = 0;   // points, at the first "Game Over"
  int64_t frames = 0;
  int64_t gameOverFrame = 0;  // the frame that first showed "Game Over"
  int64_t wait = 0;      // the frame delay the run started with
  int64_t playMs = 0;    // the least time its frames take to play
  std::string build;     // the build that verified it
};

enum RunState { RunQueued, RunVerifying, RunAccepted, RunRefused };
const char* RunStateName(RunState state);

struct RunRecord {
  int64_t id = 0;
  int64_t playerId = 0;
  std::string playerName;
  std::string ticketId;
  int64_t ticketIssuedAt = 0;
  int64_t submittedAt = 0;
  std::optional<int64_t> claimedScore;
  RunState state = RunQueued;
  RunVerdict verdict;  // when accepted or refused
  int64_t verifiedAt = 0;
  std::string verifiedBy;
  int64_t attempts = 0;  // how often a worker took it
  std::vector<uint8_t> replay;  // only when asked for
};

// A run that a worker has taken from the queue and must finish.
struct ClaimedRun {
  int64_t id = 0;
  std::string token;  // proves the claim when finishing
  std::vector<uint8_t> replay;
  int64_t ticketIssuedAt = 0;
  int64_t submittedAt = 0;
  std::string ticketId;
  uint32_t ticketDraws = 0;
  std::optional<int64_t> claimedScore;
};

struct NewRun {
  int64_t playerId = 0;
  std::string ticketId;
  std::vector<uint8_t> replay;
  uint32_t ticketDraws = 0;  // as the replay names it
  std::optional<int64_t> claimedScore;
  int64_t submittedAt = 0;
};

enum SubmitOutcome { Submitted, TicketUnknown, TicketUsed, TicketExpired, TicketDrawsDiffer };

enum PutPlayerOutcome { PlayerCreated, PlayerRenamed, PlayerUnchanged, PlayerNameTaken };

// One line of a table: a player's best accepted run.
struct BestRun {
  int64_t runId = 0;
  int64_t playerId = 0;
  std::string name;
  int64_t score = 0;
  int64_t submittedAt = 0;
};

class ScoreStore {
 public:
  virtual ~ScoreStore() = default;

  // Brings the tables up to the newest migration; safe when several
  // servers start at once.
  virtual void Migrate() = 0;
  virtual int SchemaVersion() = 0;

  virtual std::optional<PlayerRecord> FindPlayer(const std::string& keyHash) = 0;
  // Registers the key's player with the name, or renames it. nameKey is the
  // name as compared for uniqueness (case folded).
  virtual PutPlayerOutcome PutPlayer(const std::string& keyHash, const std::string& name, const std::string& nameKey,
                                     int64_t now, PlayerRecord* player) = 0;

  virtual void AddTicket(const TicketRecord& ticket) = 0;
  virtual std::optional<TicketRecord> FindTicket(const std::string& id) = 0;

  // Stores the run and uses its ticket up, in one transaction; the run is
  // queued for verification. On Submitted, *id is the run's id.
  virtual SubmitOutcome SubmitRun(const NewRun& run, int64_t* id) = 0;
  virtual std::optional<RunRecord> FindRun(int64_t id, bool withReplay) = 0;

  // Takes the oldest queued run for the worker, or none. The claim is the
  // worker's alone until it finishes it, or its process ends (PostgreSQL
  // holds the row locked; SQLite marks it, and RequeueUnfinished gives it
  // back when the server starts again).
  virtual std::optional<ClaimedRun> ClaimRun(const std::string& worker, int64_t now) = 0;
  // Records the verdict of a claimed run; false when the claim is no longer
  // the worker's (nothing is written then).
  virtual bool FinishRun(const ClaimedRun& run, const RunVerdict& verdict, const std::string& worker, int64_t now) = 0;
  // Runs that were taken and never finished go back to the queue (SQLite:
  // at the start of the one server that uses the file). Returns how many.
  virtual int RequeueUnfinished() = 0;
  // A run whose worker's process ended while it played it: queued again
  // (PostgreSQL needs nothing for that), or, when `refusal` is not empty,
  // refused with it. Nothing happens when the run has a verdict by then.
  virtual void GiveBackRun(int64_t id, const std::string& refusal, int64_t now) = 0;
  // The runs a worker whose process ended had taken and not finished
  // (SQLite; PostgreSQL's go back by themselves).
  virtual std::vector<int64_t> RunsTakenBy(const std::string& worker) = 0;
  virtual int64_t QueuedRuns() = 0;

  // Every player's best accepted run submitted at or after `since`, best
  // first (ties: the earlier run first).
  virtual std::vector<BestRun> Bests(int64_t since) = 0;
};

// The first row of each player in rows ordered best first.
std::vector<BestRun> KeepBestPerPlayer(std::vector<BestRun> ordered);

// How much a connection's commits must survive. Runs answered 202 must
// survive the machine losing power; a worker's claims and verdicts need
// only survive its process (one lost with the power is verified again).
enum StoreDurability { SurvivesPowerLoss, SurvivesProcessEnd };

// Opens the store a --db value names: "postgresql://..." or a libpq
// connection string ("host=... dbname=...") for PostgreSQL, anything else
// is a SQLite file. Throws StoreUnavailable when it cannot be opened.
std::unique_ptr<ScoreStore> OpenStore(const std::string& db, StoreDurability durability = SurvivesPowerLoss);
bool IsPostgresAddress(const std::string& db);
