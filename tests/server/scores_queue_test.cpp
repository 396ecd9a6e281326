// The queue of runs: several servers on one PostgreSQL split the work and
// verify each run once; a server killed with kill -9 while runs arrive
// loses none it answered 202 for; a database that goes away gives 503 and
// the server carries on once it is back.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <set>
#include <thread>

#include "postgres_cluster.h"
#include "scores_support.h"
#include "test_support.h"

namespace {

const std::vector<std::string> Unlimited = {"--key-rate", "100000:100000", "--address-rate", "100000:100000"};

std::vector<std::string> With(std::vector<std::string> options, const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

// Short ranked runs, one per ticket, verified quickly (most end before any
// "Game Over" and are refused; the rest count).
std::vector<std::vector<uint8_t>> ShortRuns(const std::vector<std::string>& tickets, const std::string& folder) {
  std::vector<std::vector<uint8_t>> runs;
  for (size_t i = 0; i < tickets.size(); ++i) runs.push_back(RecordRankedRun(tickets[i], i, 120, folder));
  return runs;
}

bool NeedPostgres(std::string* db, const char* name) {
  std::string why;
  if (!StartPostgres(&why)) {
    std::cerr << why << "\n";
    return false;
  }
  *db = NewPostgresDatabase(name);
  return true;
}

TEST(ScoresQueue, TwoServersOnOnePostgresVerify200RunsEachExactlyOnce) {
  std::string db;
  if (!NeedPostgres(&db, "queue")) GTEST_SKIP() << "PostgreSQL does not start";
  const std::string folder = MakeTempFolder();
  const std::string one = folder + "/one";
  const std::string two = folder + "/two";
  std::filesystem::create_directories(one);
  std::filesystem::create_directories(two);
  ScoresServer first;
  ScoresServer second;
  std::string why;
  ASSERT_TRUE(first.Start(db, With(Unlimited, {"--workers", "2"}), one, &why)) << why;
  ASSERT_TRUE(second.Start(db, With(Unlimited, {"--workers", "2"}), two, &why)) << why;
  const std::string key = NewPlayer(first.port(), "Ann");

  constexpr int Runs = 200;
  std::vector<std::string> tickets;
  for (int i = 0; i < Runs; ++i) tickets.push_back(TakeTicket(i % 2 ? second.port() : first.port()));
  const std::vector<std::vector<uint8_t>> runs = ShortRuns(tickets, folder);
  std::vector<int64_t> ids;
  for (int i = 0; i < Runs; ++i) {
    const Reply reply = Request(i % 2 ? first.port() : second.port(), "POST", "/api/runs", key, AsString(runs[i]));
    ASSERT_EQ(reply.status, 202) << reply.raw;
    ids.push_back(reply.body["id"]);
  }
  for (const int64_t id : ids) AwaitVerdict(first.port(), id);
  std::string once;
  ASSERT_TRUE(RunSql(db, "SELECT count(*) FROM runs WHERE verifications = 1 AND state IN ('accepted', 'refused')", &once));
  EXPECT_EQ(once, std::to_string(Runs));
  std::string many;
  ASSERT_TRUE(RunSql(db, "SELECT count(*) FROM runs WHERE verifications <> 1 OR attempts <> 1", &many));
  EXPECT_EQ(many, "0");
  // Both servers' workers took part.
  std::string distinct;
  ASSERT_TRUE(RunSql(db, "SELECT count(DISTINCT split_part(verified_by, '/', 1)) FROM runs", &distinct));
  EXPECT_EQ(distinct, "2");
  EXPECT_EQ(first.Stop(), 0) << first.errors();
  EXPECT_EQ(second.Stop(), 0) << second.errors();
}

class KillDuringSubmissions : public ::testing::TestWithParam<const char*> {};

TEST_P(KillDuringSubmissions, NoRunAnswered202IsLostAndEachIsVerifiedOnceAfterTheRestart) {
  const std::string folder = MakeTempFolder();
  std::string db = folder + "/scores.sqlite";
  if (std::string(GetParam()) == "postgresql" && !NeedPostgres(&db, "killed")) GTEST_SKIP() << "no PostgreSQL";
  ScoresServer server;
  std::string why;
  const std::vector<std::string> options = With(Unlimited, {"--workers", "2"});
  ASSERT_TRUE(server.Start(db, options, folder, &why)) << why;
  const std::string key = NewPlayer(server.port(), "Ann");
  constexpr int Runs = 80;
  std::vector<std::string> tickets;
  for (int i = 0; i < Runs; ++i) tickets.push_back(TakeTicket(server.port()));
  const std::vector<std::vector<uint8_t>> runs = ShortRuns(tickets, folder);

  // Runs arrive from four clients at once; the server dies under them.
  std::atomic<int> next{0};
  std::atomic<int> answered{0};
  std::mutex mutex;
  std::vector<int64_t> accepted;
  const int port = server.port();
  const auto client = [&] {
    for (int i; (i = next++) < Runs;) {
      const Reply reply = Request(port, "POST", "/api/runs", key, AsString(runs[i]));
      if (reply.status != 202) continue;
      std::lock_guard<std::mutex> lock(mutex);
      accepted.push_back(reply.body["id"]);
      ++answered;
    }
  };
  std::vector<std::thread> clients;
  for (int i = 0; i < 4; ++i) clients.emplace_back(client);
  while (answered < Runs / 3) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  server.Kill();
  for (std::thread& c : clients) c.join();
  ASSERT_LT(accepted.size(), static_cast<size_t>(Runs)) << "the server was killed after every run had arrived";

  ASSERT_TRUE(server.Start(db, options, folder, &why)) << why;
  for (const int64_t id : accepted) AwaitVerdict(server.port(), id);
  std::string stored;
  ASSERT_TRUE(RunSql(db, "SELECT count(*) FROM runs", &stored));
  EXPECT_GE(std::stoul(stored), accepted.size());
  // A run stored as the server died, before its answer went out, is
  // verified too; then every run has one verdict.
  std::string waiting = "?";
  for (int i = 0; i < 600 && waiting != "0"; ++i) {
    waiting.clear();
    ASSERT_TRUE(RunSql(db, "SELECT count(*) FROM runs WHERE verifications = 0", &waiting));
    if (waiting != "0") std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(waiting, "0");
  std::string twice;
  ASSERT_TRUE(RunSql(db, "SELECT count(*) FROM runs WHERE verifications > 1", &twice));
  EXPECT_EQ(twice, "0");
}

INSTANTIATE_TEST_SUITE_P(BothStores, KillDuringSubmissions, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

// A worker whose process ends while it plays a run gives the run back to
// the queue; a run that has ended three workers is refused, so that a
// replay that crashed the game would not take every worker down for ever.
class WorkerEnds : public ::testing::TestWithParam<const char*> {};

TEST_P(WorkerEnds, ItsRunIsVerifiedAgainAndARunThatEndsThreeIsRefused) {
  const std::string folder = MakeTempFolder();
  std::string why;
  const std::string db = TestDatabase(GetParam(), folder, "ends", &why);
  if (db.empty()) GTEST_SKIP() << why;
  ScoresServer server;
  ASSERT_TRUE(server.Start(db, With(Unlimited, {"--workers", "1"}), folder, &why)) << why;
  const std::string key = NewPlayer(server.port(), "Ann");
  const std::string ticket = TakeTicket(server.port());
  // Long enough to be caught while it plays.
  const Reply submitted =
      Request(server.port(), "POST", "/api/runs", key, AsString(RecordRankedRun(ticket, 1, 60000, folder)));
  ASSERT_EQ(submitted.status, 202) << submitted.raw;
  const std::string id = std::to_string(submitted.body["id"].get<int64_t>());
  const bool postgres = db.find('=') != std::string::npos;
  // Being played by the worker: SQLite marks the run and counts its
  // claims; in PostgreSQL the worker's connection holds it in a
  // transaction, and the row is locked.
  const auto beingPlayed = [&](int claims, pid_t worker) {
    std::string value;
    if (postgres) {
      RunSql(db, "SELECT count(*) FROM pg_stat_activity WHERE state = 'idle in transaction' AND application_name = "
                 "'tavoni-scores worker " + std::to_string(worker) + "'", &value);
      return value == "1";
    }
    RunSql(db, "SELECT count(*) FROM runs WHERE id = " + id + " AND state = 'verifying' AND attempts = " +
                   std::to_string(claims), &value);
    return value == "1";
  };
  pid_t killed = -1;
  for (int ended = 1; ended <= 3; ++ended) {
    // A new worker, and the run in its hands (the lock of the last one
    // can outlive it for a moment).
    pid_t worker = -1;
    for (int i = 0; i < 600 && worker < 0; ++i) {
      const std::vector<pid_t> workers = server.Workers();
      if (workers.size() == 1 && workers[0] != killed && beingPlayed(ended, workers[0])) worker = workers[0];
      if (worker < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(worker, 0) << "the run was not taken again after " << ended - 1 << " ended workers";
    // Well into the run (it takes seconds to play), and named in the
    // worker's file.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(worker, SIGKILL);
    killed = worker;
  }
  const json verdict = AwaitVerdict(server.port(), submitted.body["id"]);
  EXPECT_EQ(verdict["status"], "refused");
  EXPECT_NE(verdict.value("reason", "").find("three times"), std::string::npos) << verdict.dump() << server.errors();
  std::string once;
  ASSERT_TRUE(RunSql(db, "SELECT verifications FROM runs WHERE id = " + id, &once));
  EXPECT_EQ(once, "1");
}

INSTANTIATE_TEST_SUITE_P(BothStores, WorkerEnds, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

TEST(ScoresQueue, ADatabaseThatGoesAwayGives503AndTheServerCarriesOnWhenItIsBack) {
  std::string db;
  if (!NeedPostgres(&db, "outage")) GTEST_SKIP() << "PostgreSQL does not start";
  const std::string folder = MakeTempFolder();
  ScoresServer server;
  std::string why;
  ASSERT_TRUE(server.Start(db, With(Unlimited, {"--workers", "1"}), folder, &why)) << why;
  const std::string key = NewPlayer(server.port(), "Ann");
  const std::string ticket = TakeTicket(server.port());

  ASSERT_TRUE(StopPostgresServer());
  const Reply away = Request(server.port(), "POST", "/api/tickets");
  EXPECT_EQ(away.status, 503) << away.raw;
  EXPECT_FALSE(away.retryAfter.empty());
  EXPECT_EQ(Request(server.port(), "GET", "/api/players/me", key).status, 503);
  ASSERT_TRUE(StartPostgresServer());

  // Connections that broke are dropped one by one; new ones work.
  Reply back;
  for (int i = 0; i < 100 && back.status != 201; ++i) back = Request(server.port(), "POST", "/api/tickets");
  EXPECT_EQ(back.status, 201) << back.raw;
  const Reply submitted =
      Request(server.port(), "POST", "/api/runs", key, AsString(RecordRankedRun(ticket, 1, 120, folder)));
  ASSERT_EQ(submitted.status, 202) << submitted.raw;
  EXPECT_NE(AwaitVerdict(server.port(), submitted.body["id"]).value("verified", ""), "");
}

}  // namespace
