// The tables of the scores server and the migrations that make them, the
// same for SQLite and PostgreSQL: each migration is a list of statements in
// which {id} stands for the store's auto-numbered key and {blob} for its
// type of raw bytes. The store records how many have been applied in
// schema_version and applies the rest in one transaction.
#pragma once

#include <string>
#include <vector>

struct SchemaDialect {
  const char* id;    // an auto-numbered 64-bit primary key
  const char* blob;  // raw bytes
};

constexpr SchemaDialect SqliteDialect = {"INTEGER PRIMARY KEY AUTOINCREMENT", "BLOB"};
constexpr SchemaDialect PostgresDialect = {"BIGSERIAL PRIMARY KEY", "BYTEA"};

// The statements of migration `index` (0 first) in the dialect.
std::vector<std::string> MigrationStatements(size_t index, const SchemaDialect& dialect);
size_t MigrationCount();
