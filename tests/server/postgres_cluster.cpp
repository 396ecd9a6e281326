/*
 * Runs one PostgreSQL server for the whole test program, with initdb and pg_ctl as child
 * processes, and sends it SQL over libpq. TheCluster holds what is known of the server:
 * StartPostgres fills it, starting and stopping keep its running flag, and a global test
 * environment stops the server and deletes the folder at the end. StartPostgres has to come first,
 * because the folder it makes is the host in the connection strings and the place of the data and
 * the log.
 */
#include "postgres_cluster.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>

#include "app/temporary_folder.h"
#include "process_support.h"

namespace {

struct Cluster {
  bool started = false;
  bool running = false;
  std::string folder;  // the socket's folder, holding data/ and the log
};

Cluster TheCluster;
int Databases = 0;

// As the postgres user when run as root, else as the user running the tests.
std::vector<std::string> AsOwner(std::vector<std::string> argv) {
  if (geteuid() != 0) return argv;
  // The -- ends runuser's own options, so -D and the rest reach the PostgreSQL tool.
  argv.insert(argv.begin(), {"runuser", "-u", "postgres", "--"});
  return argv;
}

bool Run(const std::vector<std::string>& argv, std::string* why) {
  std::string output;
  const int status = RunCommand(AsOwner(argv), {}, TheCluster.folder, 120000, &output);
  if (status == 0) return true;
  *why = argv[0] + " failed (status " + std::to_string(status) + "): " + ReadText(TheCluster.folder + "/log") +
         ReadText(TheCluster.folder + "/stderr.txt");
  return false;
}

std::string Tool(const char* name) {
  return std::string(TAVONI_POSTGRES_BIN) + "/" + name;
}

bool PgCtl(const char* action, std::string* why) {
  // -w makes pg_ctl wait, up to 60 seconds, until the server is ready or down, so callers can go
  // on at once. fsync=off gives up crash safety for speed, which throwaway data allows.
  return Run({Tool("pg_ctl"), "-D", TheCluster.folder + "/data", "-l", TheCluster.folder + "/log", "-w", "-t", "60",
              "-o", "-k " + TheCluster.folder + " -c listen_addresses= -c fsync=off -c max_connections=200", action},
             why);
}

std::string AdminConnection() {
  return "host=" + TheCluster.folder + " dbname=postgres user=postgres";
}

class StopAtTheEnd : public ::testing::Environment {
 public:
  void TearDown() override {
    if (!TheCluster.started) return;
    std::string why;
    if (TheCluster.running) PgCtl("stop", &why);
    std::error_code ignored;
    std::filesystem::remove_all(TheCluster.folder, ignored);
    TheCluster = Cluster{};
  }
};

// Registered while globals are set up, before the tests run; Google Test owns the object and
// deletes it.
const ::testing::Environment* const Registered = ::testing::AddGlobalTestEnvironment(new StopAtTheEnd);

}  // namespace

bool StartPostgres(std::string* why) {
  if (TheCluster.running) return true;
  // After StopPostgresServer the data is still there, and initdb refuses a folder that is not
  // empty, so just the server is started.
  if (TheCluster.started) return StartPostgresServer();
  if (!std::filesystem::exists(Tool("initdb"))) {
    *why = "PostgreSQL's initdb is not installed (package postgresql)";
    return false;
  }
  // Short, under /tmp: the socket's path has a limit of about 100 bytes.
  TheCluster.folder = MakeTemporaryFolder("pg", "/tmp");
  if (TheCluster.folder.empty()) {
    *why = "no temporary folder";
    return false;
  }
  if (geteuid() == 0) {
    const passwd* owner = getpwnam("postgres");
    if (!owner || chown(TheCluster.folder.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
      *why = "the postgres user cannot own " + TheCluster.folder;
      return false;
    }
  }
  TheCluster.started = true;
  if (!Run({Tool("initdb"), "-D", TheCluster.folder + "/data", "-A", "trust", "-U", "postgres", "--no-sync"}, why)) {
    return false;
  }
  return StartPostgresServer() || (*why = "pg_ctl start failed: " + ReadText(TheCluster.folder + "/log"), false);
}

bool StartPostgresServer() {
  std::string why;
  TheCluster.running = PgCtl("start", &why);
  return TheCluster.running;
}

bool StopPostgresServer() {
  std::string why;
  const bool stopped = PgCtl("stop", &why);
  if (stopped) TheCluster.running = false;
  return stopped;
}

bool RunPostgresSql(const std::string& connection, const std::string& sql, std::string* firstValue) {
  PGconn* db = PQconnectdb(connection.c_str());
  bool ok = PQstatus(db) == CONNECTION_OK;
  if (ok) {
    PGresult* result = PQexec(db, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (ok && firstValue && PQntuples(result) > 0) *firstValue = PQgetvalue(result, 0, 0);
    if (!ok) ADD_FAILURE() << sql << ": " << PQresultErrorMessage(result);
    PQclear(result);
  } else {
    // A failed PQconnectdb still gives a handle, which holds the message and needs PQfinish.
    ADD_FAILURE() << PQerrorMessage(db);
  }
  PQfinish(db);
  return ok;
}

std::string NewPostgresDatabase(const std::string& name) {
  // The name goes unquoted into the SQL, where PostgreSQL folds it to lower case, but dbname is
  // taken as written: pass a plain lower-case name. Two calls with api_test give api_test_1 and
  // api_test_2.
  const std::string unique = name + "_" + std::to_string(++Databases);
  RunPostgresSql(AdminConnection(), "CREATE DATABASE " + unique);
  return "host=" + TheCluster.folder + " dbname=" + unique + " user=postgres";
}
