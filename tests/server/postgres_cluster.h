// A PostgreSQL of the tests' own: initdb into a temporary folder owned by
// the postgres user (PostgreSQL refuses to run as root), listening only on a
// Unix socket in that folder, started on first use and stopped when the
// test program ends.
#pragma once

#include <string>

// The cluster, started if it is not running. False, with why, when
// PostgreSQL is not installed or does not start.
bool StartPostgres(std::string* why);
// A new empty database in it, as a libpq connection string.
std::string NewPostgresDatabase(const std::string& name);
// Stops the server and starts it again (its data kept), as an outage.
bool StopPostgresServer();
bool StartPostgresServer();
// Runs SQL on a database given as a connection string; false on failure.
bool RunPostgresSql(const std::string& connection, const std::string& sql, std::string* firstValue = nullptr);
