/*
 * Keeps players, tickets and runs in PostgreSQL over one libpq connection per store object. Run
 * sends a statement with its values as parameters and gives back a Result that frees itself, or
 * throws StoreUnavailable. Methods that need several statements open a transaction and call Abort
 * before rethrowing a failure. ClaimRun returns with its transaction still open, and FinishRun on
 * the same object writes the verdict and commits. In between, no method that begins or ends a
 * transaction may run on that object, since its COMMIT or ROLLBACK would release the claimed row.
 */
#include "server/postgres_store.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "server/schema.h"

namespace {

// Values of one statement, sent as text (or as raw bytes where asked).
struct Parameter {
  // Without a value the parameter goes out as SQL NULL.
  std::optional<std::string> text;
  bool bytes = false;
};

Parameter Value(int64_t number) {
  return Parameter{std::to_string(number), false};
}
Parameter Value(const std::string& text) {
  return Parameter{text, false};
}
Parameter Value(const std::optional<int64_t>& number) {
  return number ? Value(*number) : Parameter{};
}
Parameter Bytes(const std::vector<uint8_t>& bytes) {
  return Parameter{std::string(bytes.begin(), bytes.end()), true};
}

// A result, cleared when it goes out of scope.
class Result {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  // The source gives up its pointer, or both destructors would clear one PGresult; PQclear accepts
  // null.
  Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  int Rows() const { return PQntuples(result_); }
  bool Null(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
  std::string Text(int row, int column) const { return PQgetvalue(result_, row, column); }
  // NULL reads as 0; MaybeInt is for columns such as claimed_score, where no value and 0 must stay
  // apart.
  int64_t Int(int row, int column) const { return Null(row, column) ? 0 : std::strtoll(PQgetvalue(result_, row, column), nullptr, 10); }
  std::optional<int64_t> MaybeInt(int row, int column) const {
    if (Null(row, column)) return std::nullopt;
    return Int(row, column);
  }
  // Results arrive as text, so a bytea column is in escaped form. PQunescapeBytea decodes it into
  // a buffer of its own, which is copied and then freed with PQfreemem.
  std::vector<uint8_t> Bytes(int row, int column) const {
    size_t length = 0;
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row, column)), &length);
    if (!bytes) return {};
    std::vector<uint8_t> copy(bytes, bytes + length);
    PQfreemem(bytes);
    return copy;
  }

 private:
  PGresult* result_;
};

// Any name other than the two verdicts counts as queued.
RunState StateOf(const std::string& name) {
  if (name == "accepted") return RunAccepted;
  if (name == "refused") return RunRefused;
  return RunQueued;
}

constexpr const char* UniqueViolation = "23505";
// Taken while the tables are migrated, so that servers starting together
// migrate one after the other.
constexpr const char* MigrationLock = "SELECT pg_advisory_xact_lock(7240125)";

class PostgresStore : public ScoreStore {
 public:
  PostgresStore(const std::string& connection, StoreDurability durability) {
    connection_ = PQconnectdb(connection.c_str());
    if (PQstatus(connection_) != CONNECTION_OK) {
      // The message lives in the connection, so it is copied before PQfinish frees it. A
      // destructor does not run when its constructor throws, hence the PQfinish here.
      const std::string why = PQerrorMessage(connection_);
      PQfinish(connection_);
      connection_ = nullptr;
      throw StoreUnavailable("postgresql: " + why);
    }
    Run("SET client_min_messages = warning");
    // Commits then return before the log reaches the disk. The end of this process loses nothing,
    // but a crash of the database server may undo the latest commits; a verdict undone that way
    // leaves its run queued.
    if (durability == SurvivesProcessEnd) Run("SET synchronous_commit = off");
    // Who is who in pg_stat_activity: the server, or a worker by its process.
    const std::string name =
        durability == SurvivesProcessEnd ? "tavoni-scores worker " + std::to_string(getpid()) : "tavoni-scores";
    // SET takes no parameters, so the name goes through set_config; false keeps it for the session
    // and not just for one transaction.
    Run("SELECT set_config('application_name', $1, false)", {Value(name)});
  }
  ~PostgresStore() override { PQfinish(connection_); }

  void Migrate() override {
    Run("BEGIN");
    try {
      // The lock lasts until COMMIT or ROLLBACK, so a server that waited here then reads the
      // version the first one left.
      Run(MigrationLock);
      Run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
      Result version = Run("SELECT version FROM schema_version");
      int64_t applied = 0;
      if (version.Rows() == 0) {
        Run("INSERT INTO schema_version (version) VALUES (0)");
      } else {
        applied = version.Int(0, 0);
      }
      // The stored version is the number of migrations applied, and so the index of the next: with
      // version 3 and 5 migrations, indices 3 and 4 run and 5 is stored. It all commits together,
      // so a failed statement leaves the old tables and the old version.
      for (size_t i = static_cast<size_t>(applied); i < MigrationCount(); ++i) {
        for (const std::string& statement : MigrationStatements(i, PostgresDialect)) Run(statement.c_str());
      }
      Run("UPDATE schema_version SET version = $1", {Value(static_cast<int64_t>(MigrationCount()))});
      Run("COMMIT");
    } catch (...) {
      Abort();
      throw;
    }
  }

  int SchemaVersion() override {
    Result version = Run("SELECT version FROM schema_version");
    return version.Rows() ? static_cast<int>(version.Int(0, 0)) : 0;
  }

  std::optional<PlayerRecord> FindPlayer(const std::string& keyHash) override {
    Result player = Run("SELECT id, name FROM players WHERE key_hash = $1", {Value(keyHash)});
    if (player.Rows() == 0) return std::nullopt;
    return PlayerRecord{player.Int(0, 0), player.Text(0, 1)};
  }

  PutPlayerOutcome PutPlayer(const std::string& keyHash, const std::string& name, const std::string& nameKey,
                             int64_t now, PlayerRecord* player) override {
    Run("BEGIN");
    try {
      // Finding the caller's own row is no conflict: a player may change "Bob" to "bob", which has
      // the same name_key.
      Result holder = Run("SELECT key_hash FROM players WHERE name_key = $1", {Value(nameKey)});
      if (holder.Rows() && holder.Text(0, 0) != keyHash) {
        Run("ROLLBACK");
        return PlayerNameTaken;
      }
      // Locks the player's row, so that two renames with one key are decided in turn.
      Result existing = Run("SELECT id, name FROM players WHERE key_hash = $1 FOR UPDATE", {Value(keyHash)});
      PutPlayerOutcome outcome = PlayerCreated;
      if (existing.Rows() && existing.Text(0, 1) == name) {
        *player = PlayerRecord{existing.Int(0, 0), name};
        outcome = PlayerUnchanged;
      } else if (existing.Rows()) {
        // Another connection may take the name after the check above, and the unique rule then
        // fails this statement. PostgreSQL refuses further work in a transaction after an error,
        // so Abort ends it before the answer is given.
        if (!RunUnique("UPDATE players SET name = $1, name_key = $2 WHERE id = $3",
                       {Value(name), Value(nameKey), Value(existing.Int(0, 0))})) {
          Abort();
          return PlayerNameTaken;
        }
        *player = PlayerRecord{existing.Int(0, 0), name};
        outcome = PlayerRenamed;
      } else {
        std::optional<Result> inserted = RunUniqueResult(
            "INSERT INTO players (key_hash, name, name_key, created_at) VALUES ($1, $2, $3, $4) RETURNING id",
            {Value(keyHash), Value(name), Value(nameKey), Value(now)});
        if (!inserted) {
          Abort();
          return PlayerNameTaken;
        }
        *player = PlayerRecord{inserted->Int(0, 0), name};
      }
      Run("COMMIT");
      return outcome;
    } catch (...) {
      Abort();
      throw;
    }
  }

  void AddTicket(const TicketRecord& ticket) override {
    Run("INSERT INTO tickets (id, draws, issued_at, expires_at) VALUES ($1, $2, $3, $4)",
        {Value(ticket.id), Value(static_cast<int64_t>(ticket.draws)), Value(ticket.issuedAt), Value(ticket.expiresAt)});
  }

  std::optional<TicketRecord> FindTicket(const std::string& id) override {
    Result ticket = Run("SELECT id, draws, issued_at, expires_at FROM tickets WHERE id = $1", {Value(id)});
    if (ticket.Rows() == 0) return std::nullopt;
    return TicketRecord{ticket.Text(0, 0), static_cast<uint32_t>(ticket.Int(0, 1)), ticket.Int(0, 2), ticket.Int(0, 3)};
  }

  SubmitOutcome SubmitRun(const NewRun& run, int64_t* id) override {
    Run("BEGIN");
    try {
      // The ticket's row is locked: two submissions with one ticket are
      // decided one after the other.
      Result ticket = Run("SELECT draws, expires_at FROM tickets WHERE id = $1 FOR UPDATE", {Value(run.ticketId)});
      // The order of the checks decides the answer: a used ticket is reported as used even after
      // it has expired. The expiry time itself is already too late: with expires_at 5000, a run
      // submitted at 4999 goes in and one at 5000 does not.
      SubmitOutcome outcome = Submitted;
      if (ticket.Rows() == 0) {
        outcome = TicketUnknown;
      } else if (static_cast<uint32_t>(ticket.Int(0, 0)) != run.ticketDraws) {
        outcome = TicketDrawsDiffer;
      } else if (Run("SELECT 1 FROM runs WHERE ticket_id = $1", {Value(run.ticketId)}).Rows()) {
        outcome = TicketUsed;
      } else if (run.submittedAt >= ticket.Int(0, 1)) {
        outcome = TicketExpired;
      }
      if (outcome != Submitted) {
        Run("ROLLBACK");
        return outcome;
      }
      Result inserted = Run(
          "INSERT INTO runs (player_id, ticket_id, replay, claimed_score, submitted_at, state)"
          " VALUES ($1, $2, $3, $4, $5, 'queued') RETURNING id",
          {Value(run.playerId), Value(run.ticketId), Bytes(run.replay), Value(run.claimedScore), Value(run.submittedAt)});
      *id = inserted.Int(0, 0);
      Run("COMMIT");
      return Submitted;
    } catch (...) {
      Abort();
      throw;
    }
  }

  std::optional<RunRecord> FindRun(int64_t id, bool withReplay) override {
    // With $2 false the CASE yields NULL, so the replay's bytes are not sent. Both joins are
    // inner, so a run is found only with its player and its ticket.
    Result row = Run(
        "SELECT r.id, r.player_id, p.name, r.ticket_id, t.issued_at, r.submitted_at, r.claimed_score,"
        " r.state, r.reason, r.score, r.frames, r.wait, r.play_ms, r.build, r.verified_at,"
        " r.verified_by, r.attempts, r.game_over_frame, CASE WHEN $2 THEN r.replay END"
        " FROM runs r JOIN players p ON p.id = r.player_id JOIN tickets t ON t.id = r.ticket_id"
        " WHERE r.id = $1",
        {Value(id), Value(std::string(withReplay ? "true" : "false"))});
    if (row.Rows() == 0) return std::nullopt;
    RunRecord run;
    run.id = row.Int(0, 0);
    run.playerId = row.Int(0, 1);
    run.playerName = row.Text(0, 2);
    run.ticketId = row.Text(0, 3);
    run.ticketIssuedAt = row.Int(0, 4);
    run.submittedAt = row.Int(0, 5);
    run.claimedScore = row.MaybeInt(0, 6);
    run.state = StateOf(row.Text(0, 7));
    // This is false for a queued run too; state tells queued from refused.
    run.verdict.accepted = run.state == RunAccepted;
    run.verdict.reason = row.Text(0, 8);
    run.verdict.score = row.Int(0, 9);
    run.verdict.frames = row.Int(0, 10);
    run.verdict.wait = row.Int(0, 11);
    run.verdict.playMs = row.Int(0, 12);
    run.verdict.build = row.Text(0, 13);
    run.verifiedAt = row.Int(0, 14);
    run.verifiedBy = row.Text(0, 15);
    run.attempts = row.Int(0, 16);
    run.verdict.gameOverFrame = row.Int(0, 17);
    if (withReplay) run.replay = row.Bytes(0, 18);
    return run;
  }

  std::optional<ClaimedRun> ClaimRun(const std::string& worker, int64_t) override {
    // The transaction stays open while the worker verifies: the row is
    // locked, other workers skip it, and should this process end, the lock
    // goes with its connection and the run is queued as it was.
    Run("BEGIN");
    try {
      // Takes the lowest id among the queued runs that no other connection has locked. OF r locks
      // the run's row alone and leaves the ticket's row unlocked.
      Result row = Run(
          "SELECT r.id, r.replay, r.submitted_at, r.ticket_id, r.claimed_score, t.issued_at, t.draws"
          " FROM runs r JOIN tickets t ON t.id = r.ticket_id"
          " WHERE r.state = 'queued' ORDER BY r.id LIMIT 1 FOR UPDATE OF r SKIP LOCKED");
      if (row.Rows() == 0) {
        Run("ROLLBACK");
        return std::nullopt;
      }
      ClaimedRun run;
      run.id = row.Int(0, 0);
      // The claim rests on the row lock and claimed_, so the token is a constant that FinishRun
      // does not read.
      run.token = "locked";
      run.replay = row.Bytes(0, 1);
      run.submittedAt = row.Int(0, 2);
      run.ticketId = row.Text(0, 3);
      run.claimedScore = row.MaybeInt(0, 4);
      run.ticketIssuedAt = row.Int(0, 5);
      run.ticketDraws = static_cast<uint32_t>(row.Int(0, 6));
      // This belongs to the open transaction, so the new count is committed together with the
      // verdict.
      Run("UPDATE runs SET attempts = attempts + 1 WHERE id = $1", {Value(run.id)});
      claimed_ = run.id;
      return run;
    } catch (...) {
      Abort();
      throw;
    }
  }

  bool FinishRun(const ClaimedRun& run, const RunVerdict& verdict, const std::string& worker, int64_t now) override {
    // Only the connection that holds the row may give its verdict. Abort resets claimed_, so a
    // claim lost to a rollback is turned away too.
    if (claimed_ != run.id) return false;
    claimed_ = 0;
    try {
      // The values follow the parameter numbers, not their places in the SQL: run.id is $10 and
      // gameOverFrame $11. RETURNING gives a row only if the run was still queued, and that
      // becomes the return value.
      Result finished = Run(
          "UPDATE runs SET state = $1, reason = $2, score = $3, frames = $4, wait = $5, play_ms = $6,"
          " build = $7, verified_at = $8, verified_by = $9, game_over_frame = $11,"
          " verifications = verifications + 1"
          " WHERE id = $10 AND state = 'queued' RETURNING id",
          {Value(std::string(verdict.accepted ? "accepted" : "refused")), Value(verdict.reason), Value(verdict.score),
           Value(verdict.frames), Value(verdict.wait), Value(verdict.playMs), Value(verdict.build), Value(now),
           Value(worker), Value(run.id), Value(verdict.gameOverFrame)});
      Run("COMMIT");
      return finished.Rows() == 1;
    } catch (...) {
      Abort();
      throw;
    }
  }

  // A claim is an uncommitted transaction, so one that was cut off leaves nothing in the tables to
  // requeue.
  int RequeueUnfinished() override { return 0; }

  // A claim writes no worker's name to the tables, so there is nothing to look up.
  std::vector<int64_t> RunsTakenBy(const std::string&) override { return {}; }

  void GiveBackRun(int64_t id, const std::string& refusal, int64_t now) override {
    if (refusal.empty()) return;  // the row's lock went with the worker's connection
    // The state check keeps a verdict already given from being overwritten.
    Run("UPDATE runs SET state = 'refused', reason = $2, verified_at = $3, verified_by = 'server',"
        " verifications = verifications + 1 WHERE id = $1 AND state = 'queued'",
        {Value(id), Value(refusal), Value(now)});
  }

  int64_t QueuedRuns() override {
    Result count = Run("SELECT count(*) FROM runs WHERE state = 'queued'");
    return count.Int(0, 0);
  }

  std::vector<BestRun> Bests(int64_t since) override {
    // The bound is inclusive. Equal scores are ordered by the earlier submission, then by the
    // lower id: 500 points at time 10 come before 500 at time 20. The rows hold every matching
    // run, and KeepBestPerPlayer reduces them.
    Result rows = Run(
        "SELECT r.id, r.player_id, p.name, r.score, r.submitted_at"
        " FROM runs r JOIN players p ON p.id = r.player_id"
        " WHERE r.state = 'accepted' AND r.submitted_at >= $1"
        " ORDER BY r.score DESC, r.submitted_at, r.id",
        {Value(since)});
    std::vector<BestRun> ordered;
    for (int i = 0; i < rows.Rows(); ++i) {
      ordered.push_back(BestRun{rows.Int(i, 0), rows.Int(i, 1), rows.Text(i, 2), rows.Int(i, 3), rows.Int(i, 4)});
    }
    return KeepBestPerPlayer(std::move(ordered));
  }

 private:
  // The arrays point into parameters, which must outlive the call. libpq reads text values up to
  // their terminating zero and uses the lengths for binary ones. The final 0 asks for results as
  // text, which Result's readers rely on. The caller owns the returned result.
  PGresult* Send(const char* sql, const std::vector<Parameter>& parameters) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const Parameter& p : parameters) {
      values.push_back(p.text ? p.text->data() : nullptr);
      lengths.push_back(p.text ? static_cast<int>(p.text->size()) : 0);
      formats.push_back(p.bytes ? 1 : 0);
    }
    return PQexecParams(connection_, sql, static_cast<int>(parameters.size()), nullptr, values.data(), lengths.data(),
                        formats.data(), 0);
  }

  static bool Succeeded(PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  }

  static bool IsUniqueViolation(PGresult* result) {
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return state && std::strcmp(state, UniqueViolation) == 0;
  }

  [[noreturn]] void Fail(PGresult* result) {
    // PQexecParams returns null when it could not send the statement or ran out of memory, and the
    // reason is then in the connection. The message is copied before PQclear frees it.
    const std::string why = result ? PQresultErrorMessage(result) : PQerrorMessage(connection_);
    PQclear(result);
    throw StoreUnavailable("postgresql: " + why);
  }

  Result Run(const char* sql, const std::vector<Parameter>& parameters = {}) {
    PGresult* result = Send(sql, parameters);
    if (!Succeeded(result)) Fail(result);
    return Result(result);
  }

  // A statement that may break a unique rule: no result when it did.
  std::optional<Result> RunUniqueResult(const char* sql, const std::vector<Parameter>& parameters) {
    PGresult* result = Send(sql, parameters);
    if (Succeeded(result)) return Result(result);
    if (IsUniqueViolation(result)) {
      PQclear(result);
      return std::nullopt;
    }
    Fail(result);
  }

  bool RunUnique(const char* sql, const std::vector<Parameter>& parameters) {
    return RunUniqueResult(sql, parameters).has_value();
  }

  // Ends a failed transaction; a connection that broke stays broken, and
  // the caller's pool drops it.
  void Abort() {
    // The rollback releases the claimed row, so the claim ends with it.
    claimed_ = 0;
    PQclear(PQexec(connection_, "ROLLBACK"));
  }

  PGconn* connection_ = nullptr;
  int64_t claimed_ = 0;  // the run whose row this connection holds locked
};

}  // namespace

std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& connection, StoreDurability durability) {
  return std::make_unique<PostgresStore>(connection, durability);
}
