/*
 * Keeps the database schema as numbered lists of SQL templates and turns one list at a time into
 * statements a store can execute. The caller compares its applied number with MigrationCount, then
 * asks MigrationStatements for each index from there upwards. Statements run in list order: runs
 * refers to players and tickets, and the indexes need runs.
 */
#include "server/schema.h"

namespace {

// Migrations are only ever appended: a database keeps the number it has
// applied, and a new build applies the ones after it.
const std::vector<std::vector<const char*>> Migrations = {
    {
        "CREATE TABLE players ("
        " id {id},"
        " key_hash TEXT NOT NULL UNIQUE,"
        " name TEXT NOT NULL,"
        " name_key TEXT NOT NULL UNIQUE,"
        " created_at BIGINT NOT NULL)",

        "CREATE TABLE tickets ("
        " id TEXT PRIMARY KEY,"
        " draws INTEGER NOT NULL,"
        " issued_at BIGINT NOT NULL,"
        " expires_at BIGINT NOT NULL)",

        // A ticket serves one run: the run's ticket is unique.
        "CREATE TABLE runs ("
        " id {id},"
        " player_id BIGINT NOT NULL REFERENCES players(id),"
        " ticket_id TEXT NOT NULL UNIQUE REFERENCES tickets(id),"
        " replay {blob} NOT NULL,"
        " claimed_score BIGINT,"
        " submitted_at BIGINT NOT NULL,"
        " state TEXT NOT NULL,"
        " claim_token TEXT,"
        " attempts INTEGER NOT NULL DEFAULT 0,"
        " verifications INTEGER NOT NULL DEFAULT 0,"
        " reason TEXT,"
        " score BIGINT,"
        " frames BIGINT,"
        " game_over_frame BIGINT,"
        " wait INTEGER,"
        " play_ms BIGINT,"
        " build TEXT,"
        " verified_at BIGINT,"
        " verified_by TEXT)",

        "CREATE INDEX runs_by_state ON runs (state, id)",
        "CREATE INDEX runs_by_score ON runs (state, score DESC, verified_at)",
    },
};

// Replaces each occurrence of name. The value must not contain name itself: the search resumes
// where the value was put in, so it would be found again without end.
std::string Substitute(std::string text, const std::string& name, const char* value) {
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
    text.replace(at, name.size(), value);
  }
  return text;
}

}  // namespace

size_t MigrationCount() {
  return Migrations.size();
}

// An index at or past MigrationCount() throws std::out_of_range. With SqliteDialect, " id {id},"
// becomes " id INTEGER PRIMARY KEY AUTOINCREMENT,"; statements without placeholders come back
// unchanged.
std::vector<std::string> MigrationStatements(size_t index, const SchemaDialect& dialect) {
  std::vector<std::string> statements;
  for (const char* statement : Migrations.at(index)) {
    statements.push_back(Substitute(Substitute(statement, "{id}", dialect.id), "{blob}", dialect.blob));
  }
  return statements;
}
