/*
 * Stores players, tickets and runs in a SQLite file over one connection per store object. Methods
 * that check before they write do both inside BEGIN IMMEDIATE, so no other connection can write in
 * between. A run starts as queued, ClaimRun makes it verifying under a fresh token, and FinishRun
 * settles it as accepted or refused if the token still matches; RequeueUnfinished and GiveBackRun
 * take it back from a worker that is gone. Migrate has to have made the tables before the other
 * methods can prepare their SQL. Database errors leave as StoreUnavailable, while broken
 * constraints are left to the calling method to interpret.
 */
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <cstring>

#include "server/schema.h"
#include "server/server_random.h"

namespace {

// One prepared statement, finalized when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // When preparing fails SQLite leaves statement_ null, so nothing needs finalizing even though
    // the destructor does not run after a throwing constructor.
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) Fail();
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1, as in ?1, while the columns read below count from 0. Returning the
  // statement lets the binds be chained into Step.
  Statement& Bind(int index, int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  Statement& Bind(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary string can be bound, as
    // FinishRun does with the state.
    sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int index, const std::optional<int64_t>& value) {
    if (value) return Bind(index, *value);
    sqlite3_bind_null(statement_, index);
    return *this;
  }
  Statement& BindBytes(int index, const std::vector<uint8_t>& bytes) {
    sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True while there is a row; throws on failure.
  bool Step() {
    // A broken constraint returns false just as the end of the rows does, so an insert that can
    // collide has to ask ConstraintFailed afterwards. Other errors throw.
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    lastError_ = result;
    if (result == SQLITE_CONSTRAINT) return false;
    Fail();
    return false;
  }
  bool ConstraintFailed() const { return lastError_ == SQLITE_CONSTRAINT; }
  int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
  bool Null(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  // Int reads NULL as 0. This keeps the two apart, so a missing claimed score is not taken for a
  // claim of 0.
  std::optional<int64_t> MaybeInt(int column) const {
    if (Null(column)) return std::nullopt;
    return Int(column);
  }
  std::string Text(int column) const {
    // The text is fetched before its length because the fetch may convert the value, and the
    // length must be that of the converted text. NULL becomes an empty string.
    const unsigned char* text = sqlite3_column_text(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement_, column))
                : std::string();
  }
  std::vector<uint8_t> Bytes(int column) const {
    const uint8_t* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
    return bytes ? std::vector<uint8_t>(bytes, bytes + sqlite3_column_bytes(statement_, column)) : std::vector<uint8_t>();
  }

 private:
  // sqlite3_errmsg describes the latest call on the connection, so this must come directly after
  // the call that failed.
  [[noreturn]] void Fail() { throw StoreUnavailable(std::string("sqlite: ") + sqlite3_errmsg(db_)); }

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  int lastError_ = SQLITE_OK;
};

// Text other than the three names, "queued" included, counts as queued.
RunState StateOf(const std::string& name) {
  if (name == "accepted") return RunAccepted;
  if (name == "refused") return RunRefused;
  if (name == "verifying") return RunVerifying;
  return RunQueued;
}

class SqliteStore : public ScoreStore {
 public:
  SqliteStore(const std::string& path, StoreDurability durability) {
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use one
    // store object at the same time.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // SQLite can hand out a handle even when opening fails. It carries the message, so it is
      // read first and closed afterwards; a null handle means there was no memory for one.
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw StoreUnavailable("sqlite: cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db_, 10000);
    Execute("PRAGMA journal_mode=WAL");
    // WAL mode stays whole after a crash either way; FULL also keeps the
    // last commits through a power cut.
    Execute(durability == SurvivesPowerLoss ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    // SQLite enforces REFERENCES only on connections that ask for it, so this belongs to each
    // opening, not to the migration.
    Execute("PRAGMA foreign_keys=ON");
  }
  ~SqliteStore() override { sqlite3_close(db_); }

  void Migrate() override {
    // Takes the write lock before the version is read. Of two processes migrating together, the
    // second waits, then reads the number the first one stored and repeats nothing.
    Execute("BEGIN IMMEDIATE");
    try {
      Execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
      int64_t applied = 0;
      {
        Statement select(db_, "SELECT version FROM schema_version");
        if (select.Step()) {
          applied = select.Int(0);
        } else {
          Execute("INSERT INTO schema_version (version) VALUES (0)");
        }
      }
      // The stored number is also the index of the next migration. With one migration, a new file
      // starts at 0, runs index 0 and stores 1; the next start begins at 1 and runs none.
      for (size_t i = static_cast<size_t>(applied); i < MigrationCount(); ++i) {
        for (const std::string& statement : MigrationStatements(i, SqliteDialect)) Execute(statement.c_str());
      }
      Statement update(db_, "UPDATE schema_version SET version = ?1");
      update.Bind(1, static_cast<int64_t>(MigrationCount())).Step();
      Execute("COMMIT");
    } catch (...) {
      // Called directly rather than through Execute, whose exception would replace the one being
      // passed on. The same holds for the other rollbacks.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  // Gives 0 only for an empty table; before Migrate has made schema_version, preparing the query
  // throws.
  int SchemaVersion() override {
    Statement select(db_, "SELECT version FROM schema_version");
    return select.Step() ? static_cast<int>(select.Int(0)) : 0;
  }

  std::optional<PlayerRecord> FindPlayer(const std::string& keyHash) override {
    Statement select(db_, "SELECT id, name FROM players WHERE key_hash = ?1");
    select.Bind(1, keyHash);
    if (!select.Step()) return std::nullopt;
    return PlayerRecord{select.Int(0), select.Text(1)};
  }

  PutPlayerOutcome PutPlayer(const std::string& keyHash, const std::string& name, const std::string& nameKey,
                             int64_t now, PlayerRecord* player) override {
    Execute("BEGIN IMMEDIATE");
    try {
      const PutPlayerOutcome outcome = PutPlayerLocked(keyHash, name, nameKey, now, player);
      // PlayerUnchanged commits too, though nothing was written. Either way the transaction ends
      // here, so the connection is free for the next BEGIN.
      Execute(outcome == PlayerNameTaken ? "ROLLBACK" : "COMMIT");
      return outcome;
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  void AddTicket(const TicketRecord& ticket) override {
    Statement insert(db_, "INSERT INTO tickets (id, draws, issued_at, expires_at) VALUES (?1, ?2, ?3, ?4)");
    insert.Bind(1, ticket.id).Bind(2, ticket.draws).Bind(3, ticket.issuedAt).Bind(4, ticket.expiresAt).Step();
    // Step does not throw for a repeated id, so without this check the caller would hand out a
    // ticket that was never stored.
    if (insert.ConstraintFailed()) throw StoreUnavailable("sqlite: a ticket id came twice");
  }

  std::optional<TicketRecord> FindTicket(const std::string& id) override {
    Statement select(db_, "SELECT id, draws, issued_at, expires_at FROM tickets WHERE id = ?1");
    select.Bind(1, id);
    if (!select.Step()) return std::nullopt;
    return TicketRecord{select.Text(0), static_cast<uint32_t>(select.Int(1)), select.Int(2), select.Int(3)};
  }

  // Sets *id only when the outcome is Submitted; the other outcomes roll back and leave it alone.
  SubmitOutcome SubmitRun(const NewRun& run, int64_t* id) override {
    Execute("BEGIN IMMEDIATE");
    try {
      const SubmitOutcome outcome = SubmitLocked(run, id);
      Execute(outcome == Submitted ? "COMMIT" : "ROLLBACK");
      return outcome;
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  std::optional<RunRecord> FindRun(int64_t id, bool withReplay) override {
    // Without an ELSE the CASE yields NULL, so the replay's bytes are returned only when asked
    // for. Both joins need a match, which the foreign keys on runs provide.
    Statement select(db_,
                     "SELECT r.id, r.player_id, p.name, r.ticket_id, t.issued_at, r.submitted_at, r.claimed_score,"
                     " r.state, r.reason, r.score, r.frames, r.wait, r.play_ms, r.build, r.verified_at,"
                     " r.verified_by, r.attempts, r.game_over_frame, CASE WHEN ?2 THEN r.replay END"
                     " FROM runs r JOIN players p ON p.id = r.player_id JOIN tickets t ON t.id = r.ticket_id"
                     " WHERE r.id = ?1");
    select.Bind(1, id).Bind(2, withReplay ? 1 : 0);
    if (!select.Step()) return std::nullopt;
    RunRecord run;
    run.id = select.Int(0);
    run.playerId = select.Int(1);
    run.playerName = select.Text(2);
    run.ticketId = select.Text(3);
    run.ticketIssuedAt = select.Int(4);
    run.submittedAt = select.Int(5);
    run.claimedScore = select.MaybeInt(6);
    run.state = StateOf(select.Text(7));
    // Before a verdict the columns below are NULL and read as 0 or empty text, so the state tells
    // whether a score of 0 is real.
    run.verdict.accepted = run.state == RunAccepted;
    run.verdict.reason = select.Text(8);
    run.verdict.score = select.Int(9);
    run.verdict.frames = select.Int(10);
    run.verdict.wait = select.Int(11);
    run.verdict.playMs = select.Int(12);
    run.verdict.build = select.Text(13);
    run.verifiedAt = select.Int(14);
    run.verifiedBy = select.Text(15);
    run.attempts = select.Int(16);
    run.verdict.gameOverFrame = select.Int(17);
    if (withReplay) run.replay = select.Bytes(18);
    return run;
  }

  std::optional<ClaimedRun> ClaimRun(const std::string& worker, int64_t) override {
    // One writer at a time: the oldest queued run is marked as this
    // worker's in the same statement that finds it.
    const std::string token = RandomHex(16);
    // With run 4 verifying and runs 5 and 7 queued, this takes 5. Attempts are counted at the
    // claim, so a run whose worker dies has still used one. The worker's name goes into
    // verified_by at once, which is how RunsTakenBy finds it.
    Statement claim(db_,
                    "UPDATE runs SET state = 'verifying', claim_token = ?1, attempts = attempts + 1,"
                    " verified_by = ?2"
                    " WHERE id = (SELECT id FROM runs WHERE state = 'queued' ORDER BY id LIMIT 1)"
                    " RETURNING id, replay, submitted_at, ticket_id, claimed_score");
    claim.Bind(1, token).Bind(2, worker);
    if (!claim.Step()) return std::nullopt;
    ClaimedRun run;
    run.id = claim.Int(0);
    run.token = token;
    run.replay = claim.Bytes(1);
    run.submittedAt = claim.Int(2);
    run.ticketId = claim.Text(3);
    run.claimedScore = claim.MaybeInt(4);
    // The claim is committed when its statement finishes, so it is stepped to the end before the
    // ticket is looked up. The row's values were copied out above, since they do not outlast the
    // next step.
    while (claim.Step()) {
    }
    const std::optional<TicketRecord> ticket = FindTicket(run.ticketId);
    if (ticket) {
      run.ticketIssuedAt = ticket->issuedAt;
      run.ticketDraws = ticket->draws;
    }
    return run;
  }

  // Returns false when the claim is no longer the worker's. If a run claimed with token A was
  // requeued and claimed again with token B, a late result carrying A matches no row and changes
  // nothing. A second call with the same token fails likewise, as the first one cleared it.
  bool FinishRun(const ClaimedRun& run, const RunVerdict& verdict, const std::string& worker, int64_t now) override {
    Statement finish(db_,
                     "UPDATE runs SET state = ?1, reason = ?2, score = ?3, frames = ?4, wait = ?5, play_ms = ?6,"
                     " build = ?7, verified_at = ?8, verified_by = ?9, game_over_frame = ?12, claim_token = NULL,"
                     " verifications = verifications + 1"
                     " WHERE id = ?10 AND claim_token = ?11 AND state = 'verifying'");
    finish.Bind(1, std::string(verdict.accepted ? "accepted" : "refused"))
        .Bind(2, verdict.reason)
        .Bind(3, verdict.score)
        .Bind(4, verdict.frames)
        .Bind(5, verdict.wait)
        .Bind(6, verdict.playMs)
        .Bind(7, verdict.build)
        .Bind(8, now)
        .Bind(9, worker)
        .Bind(10, run.id)
        .Bind(11, run.token)
        .Bind(12, verdict.gameOverFrame);
    finish.Step();
    return sqlite3_changes(db_) == 1;
  }

  // Takes back every verifying run, whoever holds it, so it is for a moment when no worker is busy
  // on this file. Clearing the tokens voids any result that still arrives; attempts keep their
  // count.
  int RequeueUnfinished() override {
    Execute("UPDATE runs SET state = 'queued', claim_token = NULL WHERE state = 'verifying'");
    return sqlite3_changes(db_);
  }

  // An empty refusal queues the run again, otherwise it becomes the stored reason. Runs that
  // already have a verdict are left as they are in both cases.
  void GiveBackRun(int64_t id, const std::string& refusal, int64_t now) override {
    if (refusal.empty()) {
      Statement requeue(db_, "UPDATE runs SET state = 'queued', claim_token = NULL WHERE id = ?1 AND state = 'verifying'");
      requeue.Bind(1, id).Step();
      return;
    }
    // A run that is queued again by now is refused as well, so no further worker can claim it.
    Statement refuse(db_,
                     "UPDATE runs SET state = 'refused', reason = ?2, verified_at = ?3, verified_by = 'server',"
                     " claim_token = NULL, verifications = verifications + 1"
                     " WHERE id = ?1 AND state IN ('queued', 'verifying')");
    refuse.Bind(1, id).Bind(2, refusal).Bind(3, now).Step();
  }

  std::vector<int64_t> RunsTakenBy(const std::string& worker) override {
    // The state has to be tested too, because finished and requeued runs keep the name in
    // verified_by.
    Statement select(db_, "SELECT id FROM runs WHERE state = 'verifying' AND verified_by = ?1");
    select.Bind(1, worker);
    std::vector<int64_t> ids;
    while (select.Step()) ids.push_back(select.Int(0));
    return ids;
  }

  // Runs being verified count as well: the number is of runs still without a verdict. count(*)
  // yields a row even for an empty table, so the step needs no check.
  int64_t QueuedRuns() override {
    Statement count(db_, "SELECT count(*) FROM runs WHERE state IN ('queued', 'verifying')");
    count.Step();
    return count.Int(0);
  }

  // A run submitted exactly at since is included. Equal scores are ordered by earlier submission,
  // then by lower id: 900 at time 50, 900 at 40 and 1000 at 60 come out as 1000, 900 at 40, 900 at
  // 50. KeepBestPerPlayer receives the rows in that order.
  std::vector<BestRun> Bests(int64_t since) override {
    Statement select(db_,
                     "SELECT r.id, r.player_id, p.name, r.score, r.submitted_at"
                     " FROM runs r JOIN players p ON p.id = r.player_id"
                     " WHERE r.state = 'accepted' AND r.submitted_at >= ?1"
                     " ORDER BY r.score DESC, r.submitted_at, r.id");
    select.Bind(1, since);
    std::vector<BestRun> rows;
    while (select.Step()) rows.push_back(BestRun{select.Int(0), select.Int(1), select.Text(2), select.Int(3), select.Int(4)});
    return KeepBestPerPlayer(std::move(rows));
  }

 private:
  void Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      // The message is copied before it is freed, as the exception needs it afterwards.
      const std::string why = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw StoreUnavailable("sqlite: " + why);
    }
  }

  // Must run inside the caller's transaction: the answers of the two lookups have to hold until
  // the write. *player is left alone when the name is taken.
  PutPlayerOutcome PutPlayerLocked(const std::string& keyHash, const std::string& name, const std::string& nameKey,
                                   int64_t now, PlayerRecord* player) {
    std::optional<PlayerRecord> existing = FindPlayer(keyHash);
    {
      Statement holder(db_, "SELECT key_hash FROM players WHERE name_key = ?1");
      holder.Bind(1, nameKey);
      // Comparing key hashes lets a player move to another spelling with the same name_key; only a
      // different holder blocks the name.
      if (holder.Step() && holder.Text(0) != keyHash) return PlayerNameTaken;
    }
    if (existing && existing->name == name) {
      *player = *existing;
      return PlayerUnchanged;
    }
    if (existing) {
      Statement rename(db_, "UPDATE players SET name = ?1, name_key = ?2 WHERE id = ?3");
      rename.Bind(1, name).Bind(2, nameKey).Bind(3, existing->id).Step();
      *player = PlayerRecord{existing->id, name};
      return PlayerRenamed;
    }
    Statement insert(db_, "INSERT INTO players (key_hash, name, name_key, created_at) VALUES (?1, ?2, ?3, ?4)");
    insert.Bind(1, keyHash).Bind(2, name).Bind(3, nameKey).Bind(4, now).Step();
    if (insert.ConstraintFailed()) return PlayerNameTaken;
    *player = PlayerRecord{sqlite3_last_insert_rowid(db_), name};
    return PlayerCreated;
  }

  // Must run inside SubmitRun's transaction. The order of the checks decides the answer: a ticket
  // both used and expired is reported as TicketUsed.
  SubmitOutcome SubmitLocked(const NewRun& run, int64_t* id) {
    const std::optional<TicketRecord> ticket = FindTicket(run.ticketId);
    if (!ticket) return TicketUnknown;
    if (ticket->draws != run.ticketDraws) return TicketDrawsDiffer;
    {
      Statement used(db_, "SELECT 1 FROM runs WHERE ticket_id = ?1");
      used.Bind(1, run.ticketId);
      if (used.Step()) return TicketUsed;
    }
    // The moment of expiry is already too late: with expiresAt 5000, a run submitted at 4999
    // passes and one at 5000 does not.
    if (run.submittedAt >= ticket->expiresAt) return TicketExpired;
    Statement insert(db_,
                     "INSERT INTO runs (player_id, ticket_id, replay, claimed_score, submitted_at, state)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, 'queued')");
    insert.Bind(1, run.playerId).Bind(2, run.ticketId).BindBytes(3, run.replay).Bind(4, run.claimedScore)
        .Bind(5, run.submittedAt);
    insert.Step();
    if (insert.ConstraintFailed()) return TicketUsed;
    *id = sqlite3_last_insert_rowid(db_);
    return Submitted;
  }

  sqlite3* db_ = nullptr;
};

}  // namespace

// Throws StoreUnavailable when the file cannot be opened, so the result is not null. A missing
// file is created without tables; those come with Migrate.
std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path, StoreDurability durability) {
  return std::make_unique<SqliteStore>(path, durability);
}
