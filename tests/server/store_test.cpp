// The two stores behind one interface, each run against a real database:
// a SQLite file, and a database of the tests' own PostgreSQL. The same
// tests hold for both.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "postgres_cluster.h"
#include "scores_support.h"
#include "server/store.h"
#include "test_support.h"

namespace {

// The parameter names the kind of database. Tests reach it through the ScoreStore interface alone,
// so one body can hold both stores to the same behaviour.
class StoreTest : public ::testing::TestWithParam<const char*> {
 protected:
  // A database that cannot be had skips the test, and its body does not run, so `store_` is never
  // used while null. Migrate comes before any other call because the helpers need the tables.
  void SetUp() override {
    folder_ = MakeTempFolder();
    std::string why;
    db_ = TestDatabase(GetParam(), folder_, "store_test", &why);
    if (db_.empty()) GTEST_SKIP() << why;
    store_ = OpenStore(db_);
    store_->Migrate();
  }

  // A player and a ticket issued at `issued`, valid for an hour.
  int64_t Player(const std::string& name) {
    // The hash is derived from the name, so a test can look the player up again as "hash-Ann". A
    // second call with the same name fails the expectation.
    PlayerRecord player;
    EXPECT_EQ(store_->PutPlayer("hash-" + name, name, name, 1000, &player), PlayerCreated);
    return player.id;
  }
  std::string Ticket(int64_t issued, uint32_t draws = 5) {
    // The counter is padded with zeros to the 32 characters of a ticket id: the first is 31 zeros
    // and a 1. Ids therefore do not repeat within a test.
    const std::string number = std::to_string(++tickets_);
    const std::string id = std::string(32 - number.size(), '0') + number;
    store_->AddTicket(TicketRecord{id, draws, issued, issued + 3600000});
    return id;
  }
  int64_t Submit(int64_t player, const std::string& ticket, int64_t at) {
    NewRun run;
    run.playerId = player;
    run.ticketId = ticket;
    // Must equal the default draws of Ticket, or the store answers TicketDrawsDiffer.
    run.ticketDraws = 5;
    // The bytes 0 and 255 show up a store that treats the replay as text.
    run.replay = {1, 2, 3, 0, 255};
    run.submittedAt = at;
    int64_t id = 0;
    EXPECT_EQ(store_->SubmitRun(run, &id), Submitted);
    return id;
  }
  // Accepts whichever run the queue hands out, not a chosen one, so call it right after the Submit
  // it belongs to, with nothing else queued. The verdict is recorded at time 0.
  void Accept(int64_t score) {
    const std::optional<ClaimedRun> run = store_->ClaimRun("w", 0);
    ASSERT_TRUE(run.has_value());
    RunVerdict verdict;
    verdict.accepted = true;
    verdict.score = score;
    ASSERT_TRUE(store_->FinishRun(*run, verdict, "w", 0));
  }

  std::string folder_;
  std::string db_;
  std::unique_ptr<ScoreStore> store_;
  int tickets_ = 0;
};

TEST_P(StoreTest, MigratingAgainChangesNothingAndAnotherConnectionSeesTheSameTables) {
  const int version = store_->SchemaVersion();
  EXPECT_GE(version, 1);
  const int64_t player = Player("Ann");
  // Migrating with a player already stored shows that existing rows survive, not only that the
  // call succeeds.
  store_->Migrate();
  std::unique_ptr<ScoreStore> other = OpenStore(db_);
  other->Migrate();
  EXPECT_EQ(other->SchemaVersion(), version);
  const std::optional<PlayerRecord> found = other->FindPlayer("hash-Ann");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->id, player);
}

TEST_P(StoreTest, ANameBelongsToOnePlayerWhateverItsCase) {
  PlayerRecord ann;
  PlayerRecord bob;
  EXPECT_EQ(store_->PutPlayer("a", "Ann", "ann", 1, &ann), PlayerCreated);
  // The third argument is the form that names are compared by: "ANN" collides with "Ann" because
  // both come with "ann". The refused call must leave no player behind, as the next line checks.
  EXPECT_EQ(store_->PutPlayer("b", "ANN", "ann", 1, &bob), PlayerNameTaken);
  EXPECT_FALSE(store_->FindPlayer("b").has_value());
  EXPECT_EQ(store_->PutPlayer("b", "Bob", "bob", 1, &bob), PlayerCreated);
  EXPECT_EQ(store_->PutPlayer("a", "Ann", "ann", 1, &ann), PlayerUnchanged);
  // The compared form is still her own, so a change of case is a rename and not a clash with
  // herself.
  EXPECT_EQ(store_->PutPlayer("a", "aNN", "ann", 1, &ann), PlayerRenamed);
  EXPECT_EQ(store_->PutPlayer("a", "Bob", "bob", 1, &ann), PlayerNameTaken);
  // The refused change to "Bob" left the earlier name in place.
  EXPECT_EQ(store_->FindPlayer("a")->name, "aNN");
  // A name let go can be taken.
  EXPECT_EQ(store_->PutPlayer("a", "Cleo", "cleo", 1, &ann), PlayerRenamed);
  EXPECT_EQ(store_->PutPlayer("b", "Ann", "ann", 1, &bob), PlayerRenamed);
}

TEST_P(StoreTest, ATicketServesOneRunWithinItsLifeAndWithItsDraws) {
  const int64_t player = Player("Ann");
  const std::string ticket = Ticket(10000);
  NewRun run;
  run.playerId = player;
  run.replay = {9};
  run.ticketDraws = 5;
  int64_t id = 0;
  struct Case {
    const char* what;
    std::string ticket;
    uint32_t draws;
    int64_t at;
    SubmitOutcome outcome;
  };
  // The rows run in order on one ticket: the refusals before "good" must not use it up, and
  // "again" needs it used. The expiry moment itself, 3610000, already counts as expired.
  const std::vector<Case> cases = {
      {"unknown", std::string(32, 'f'), 5, 20000, TicketUnknown},
      {"other draws", ticket, 6, 20000, TicketDrawsDiffer},
      {"expired", ticket, 5, 10000 + 3600000, TicketExpired},
      {"good", ticket, 5, 20000, Submitted},
      {"again", ticket, 5, 20001, TicketUsed},
  };
  for (const Case& c : cases) {
    run.ticketId = c.ticket;
    run.ticketDraws = c.draws;
    run.submittedAt = c.at;
    EXPECT_EQ(store_->SubmitRun(run, &id), c.outcome) << c.what;
  }
  // `id` comes from the "good" row; the refused submission after it must not have changed it.
  const std::optional<RunRecord> stored = store_->FindRun(id, true);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->state, RunQueued);
  EXPECT_EQ(stored->ticketIssuedAt, 10000);
  EXPECT_EQ(stored->replay, std::vector<uint8_t>{9});
  EXPECT_EQ(store_->QueuedRuns(), 1);
}

TEST_P(StoreTest, AClaimedRunIsTheWorkersAloneAndItsVerdictIsRecordedOnce) {
  const int64_t player = Player("Ann");
  const int64_t first = Submit(player, Ticket(0), 100);
  const int64_t second = Submit(player, Ticket(0), 200);
  // Stays open to the end of the test, since on PostgreSQL a closed connection would give its run
  // back and the third worker would find one.
  std::unique_ptr<ScoreStore> otherWorker = OpenStore(db_);

  const std::optional<ClaimedRun> claimed = store_->ClaimRun("one", 0);
  ASSERT_TRUE(claimed.has_value());
  EXPECT_EQ(claimed->id, first);
  EXPECT_EQ(claimed->replay, (std::vector<uint8_t>{1, 2, 3, 0, 255}));
  EXPECT_EQ(claimed->ticketDraws, 5u);
  // Another worker gets the next run, not the one taken.
  const std::optional<ClaimedRun> next = otherWorker->ClaimRun("two", 0);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->id, second);
  EXPECT_FALSE(OpenStore(db_)->ClaimRun("three", 0).has_value());

  RunVerdict verdict;
  verdict.accepted = false;
  verdict.reason = "the run never reaches \"Game Over\"";
  verdict.frames = 77;
  EXPECT_TRUE(store_->FinishRun(*claimed, verdict, "one", 500));
  // A second verdict is turned down and changes nothing: `verifiedAt` below is still 500, not 600.
  EXPECT_FALSE(store_->FinishRun(*claimed, verdict, "one", 600));
  const std::optional<RunRecord> done = store_->FindRun(first, false);
  EXPECT_EQ(done->state, RunRefused);
  EXPECT_EQ(done->verdict.reason, verdict.reason);
  EXPECT_EQ(done->verdict.frames, 77);
  EXPECT_EQ(done->verifiedAt, 500);
  EXPECT_EQ(done->verifiedBy, "one");
  EXPECT_EQ(done->attempts, 1);
}

// A worker that ends without a verdict gives its run back: PostgreSQL when
// its connection closes, SQLite when the server starts again.
TEST_P(StoreTest, ARunWhoseWorkerEndedIsTakenAgain) {
  const int64_t id = Submit(Player("Ann"), Ticket(0), 100);
  {
    std::unique_ptr<ScoreStore> doomed = OpenStore(db_);
    // Claimed and left without a verdict; the end of the block closes this connection while
    // `store_` stays open.
    ASSERT_TRUE(doomed->ClaimRun("doomed", 0).has_value());
  }
  store_->RequeueUnfinished();
  const std::optional<ClaimedRun> again = store_->ClaimRun("heir", 0);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->id, id);
}

TEST_P(StoreTest, TheTablesHoldEachPlayersBestRunBestFirst) {
  const int64_t ann = Player("Ann");
  const int64_t bob = Player("Bob");
  const int64_t cleo = Player("Cleo");
  // Submitted in this order, accepted with these scores.
  const std::vector<std::pair<int64_t, int64_t>> runs = {{ann, 300}, {bob, 500}, {ann, 700}, {cleo, 500}, {bob, 100}};
  int64_t at = 1000;
  for (const auto& run : runs) {
    // The runs are submitted at 2000, 3000, 4000, 5000 and 6000, and each is accepted before the
    // next is queued, so Accept cannot give a score to the wrong run.
    Submit(run.first, Ticket(0), at += 1000);
    Accept(run.second);
  }
  const std::vector<BestRun> all = store_->Bests(0);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].name, "Ann");
  EXPECT_EQ(all[0].score, 700);
  // Equal scores: the earlier run first.
  EXPECT_EQ(all[1].name, "Bob");
  EXPECT_EQ(all[2].name, "Cleo");
  EXPECT_EQ(all[1].score, 500);
  // From a later time on, only the runs since count.
  const std::vector<BestRun> later = store_->Bests(4500);
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[0].name, "Cleo");
  EXPECT_EQ(later[1].name, "Bob");
  EXPECT_EQ(later[1].score, 100);
}

// The last argument ends each test's name with the store, such as "/sqlite", where GoogleTest
// would otherwise put an index.
INSTANTIATE_TEST_SUITE_P(BothStores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

}  // namespace
