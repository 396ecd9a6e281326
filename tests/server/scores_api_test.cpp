// The scores server as a client meets it, over real HTTP, with SQLite and
// with PostgreSQL: a ranked run recorded by the headless runner is accepted
// with the score the game gives it; every way of cheating the rules name is
// refused with its reason.
#include <chrono>
#include <gtest/gtest.h>

#include "app/replay_format.h"
#include "postgres_cluster.h"
#include "scores_support.h"
#include "test_support.h"

namespace {

constexpr int64_t HourMs = 60 * 60 * 1000;

class ScoresApiTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    std::string why;
    db_ = TestDatabase(GetParam(), folder_, "api_test", &why);
    if (db_.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(server_.Start(db_, {"--workers", "2", "--key-rate", "100:100", "--address-rate", "100:100"}, folder_, &why))
        << why;
    port_ = server_.port();
  }

  // The ticket looks issued `ms` earlier, as if the run had been played
  // since (its expiry stays where it was).
  void Backdate(const std::string& ticket, int64_t ms) {
    ASSERT_TRUE(RunSql(db_, "UPDATE tickets SET issued_at = issued_at - " + std::to_string(ms) + " WHERE id = '" +
                                ticket.substr(0, 32) + "'"));
  }

  Reply Submit(const std::string& key, const std::vector<uint8_t>& replay, const std::string& query = "") {
    return Request(port_, "POST", "/api/runs" + query, key, AsString(replay));
  }

  std::string folder_;
  std::string db_;
  ScoresServer server_;
  int port_ = 0;
};

TEST_P(ScoresApiTest, ARankedRunIsAcceptedWithTheScoreTheGameGivesItAndShowsInTheTables) {
  const std::string key = NewPlayer(port_, "Ann");
  const std::string ticket = TakeTicket(port_);
  const std::vector<uint8_t> replay = RecordFinishedRun(ticket, 1, folder_);
  const GameOverSeen seen = FirstGameOver(replay, folder_);
  ASSERT_GT(seen.frame, 0u);
  // The headless runner's own state, frame by frame, says the same.
  const json atGameOver = HeadlessState(replay, seen.frame, folder_);
  EXPECT_EQ(atGameOver["GameState"], 2);
  EXPECT_EQ(atGameOver["Score"].get<int64_t>() * 10, seen.score);
  EXPECT_NE(HeadlessState(replay, seen.frame - 1, folder_)["GameState"], 2);

  Backdate(ticket, HourMs / 2);
  const Reply submitted = Submit(key, replay, "?score=" + std::to_string(seen.score));
  ASSERT_EQ(submitted.status, 202) << submitted.raw;
  const int64_t id = submitted.body["id"];
  const json verdict = AwaitVerdict(port_, id);
  ASSERT_EQ(verdict["status"], "accepted") << verdict.dump();
  EXPECT_EQ(verdict["score"], seen.score);
  EXPECT_EQ(verdict["gameOverFrame"], seen.frame);
  EXPECT_EQ(verdict["player"], "Ann");
  const ReplayData parsed = [&] {
    ReplayData data;
    char error[256];
    EXPECT_TRUE(ParseReplay(replay, &data, error, sizeof error));
    return data;
  }();
  EXPECT_EQ(verdict["frames"], parsed.frames);
  EXPECT_EQ(verdict["wait"], 19);

  // The table, the player's standing and the replay behind the link.
  const Reply table = Request(port_, "GET", "/api/tables/all-time");
  ASSERT_EQ(table.status, 200);
  ASSERT_EQ(table.body["entries"].size(), 1u) << table.raw;
  const json& row = table.body["entries"][0];
  EXPECT_EQ(row["rank"], 1);
  EXPECT_EQ(row["name"], "Ann");
  EXPECT_EQ(row["score"], seen.score);
  EXPECT_EQ(row["run"], id);
  EXPECT_EQ(Request(port_, "GET", row["replay"]).raw, AsString(replay));
  EXPECT_EQ(Request(port_, "GET", "/api/tables/week").body["entries"].size(), 1u);
  const Reply me = Request(port_, "GET", "/api/players/me", key);
  EXPECT_EQ(me.body["allTime"]["rank"], 1) << me.raw;
  EXPECT_EQ(me.body["allTime"]["best"]["score"], seen.score);
}

TEST_P(ScoresApiTest, ACheatedRunIsRefusedWithItsReason) {
  const std::string key = NewPlayer(port_, "Bob");
  struct Case {
    const char* what;
    int status;          // the submission's answer
    const char* reason;  // in the answer's error, or the verdict's reason
  };
  const auto check = [&](const Case& c, const Reply& reply) {
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.raw;
    std::string reason = reply.body.value("error", "");
    if (reply.status == 202) {
      const json verdict = AwaitVerdict(port_, reply.body["id"]);
      EXPECT_EQ(verdict["status"], "refused") << c.what << ": " << verdict.dump();
      reason = verdict.value("reason", "");
    }
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
  };

  // A finished run whose score is known, on a ticket that is old enough.
  const auto finished = [&](std::string* ticket, GameOverSeen* seen, uint64_t seed) {
    *ticket = TakeTicket(port_);
    std::vector<uint8_t> replay = RecordFinishedRun(*ticket, seed, folder_);
    *seen = FirstGameOver(replay, folder_);
    Backdate(*ticket, HourMs / 2);
    return replay;
  };
  std::string ticket;
  GameOverSeen seen;

  const std::vector<uint8_t> claimed = finished(&ticket, &seen, 2);
  check({"a claimed score that differs", 202, "claimed score"},
        Submit(key, claimed, "?score=" + std::to_string(seen.score + 10)));
  check({"its ticket used again", 409, "has been used"}, Submit(key, claimed));

  // Edited after recording: a byte changed, or the turns swapped in a
  // file written again whole with a good checksum. The second plays
  // another game, and is judged by that game, not by the score claimed.
  const std::vector<uint8_t> original = finished(&ticket, &seen, 3);
  std::vector<uint8_t> changed = original;
  changed[ReplayRankedHeaderBytes + 3] ^= 0x01;
  check({"edited, checksum left", 422, "checksum"}, Submit(key, changed));
  const std::vector<uint8_t> edited = WithTurnsSwapped(original);
  ASSERT_NE(edited, original);
  const GameOverSeen editedSeen = FirstGameOver(edited, folder_);
  const Reply editedReply = Submit(key, edited, "?score=" + std::to_string(seen.score));
  ASSERT_EQ(editedReply.status, 202) << editedReply.raw;
  const json editedVerdict = AwaitVerdict(port_, editedReply.body["id"]);
  EXPECT_EQ(editedVerdict["score"], editedSeen.score);
  const bool editedCounts = editedSeen.frame && editedSeen.score == seen.score;
  EXPECT_EQ(editedVerdict["status"], editedCounts ? "accepted" : "refused") << editedVerdict.dump();

  // Sent sooner than its frames can be played after the ticket. Recording
  // the run can take a while on a busy machine: the ticket is moved on by
  // that long, so the run reaches the server as if straight after it.
  const auto asked = std::chrono::steady_clock::now();
  const std::string quick = TakeTicket(port_);
  const std::vector<uint8_t> quickRun = RecordFinishedRun(quick, 4, folder_);
  const auto recording = std::chrono::steady_clock::now() - asked;
  ASSERT_TRUE(RunSql(db_, "UPDATE tickets SET issued_at = issued_at + " +
                              std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(recording).count()) +
                              " WHERE id = '" + quick.substr(0, 32) + "'"));
  check({"faster than it can be played", 202, "take at least"}, Submit(key, quickRun));

  const std::string late = TakeTicket(port_);
  const std::vector<uint8_t> lateRun = RecordFinishedRun(late, 5, folder_);
  ASSERT_TRUE(RunSql(db_, "UPDATE tickets SET expires_at = issued_at + 1 WHERE id = '" + late.substr(0, 32) + "'"));
  check({"an expired ticket", 410, "expired"}, Submit(key, lateRun));

  check({"a ticket never issued", 409, "unknown"},
        Submit(key, RecordRankedRun(std::string(32, 'a') + ":" + late.substr(33), 5, 300, folder_)));
  const std::string other = TakeTicket(port_);
  const uint32_t k = static_cast<uint32_t>(std::stoul(other.substr(33)));
  const uint32_t otherK = k == ReplayMostTicketDraws ? k - 1 : k + 1;
  check({"a K that is not the ticket's", 409, "K"},
        Submit(key, RecordRankedRun(other.substr(0, 33) + std::to_string(otherK), 5, 300, folder_)));

  const std::string early = TakeTicket(port_);
  Backdate(early, HourMs / 2);
  check({"never at Game Over", 202, "never reaches"}, Submit(key, RecordRankedRun(early, 6, 100, folder_)));
  // Only an edited run that played the game it claimed can count.
  EXPECT_EQ(Request(port_, "GET", "/api/tables/all-time").body["entries"].size(), editedCounts ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(BothStores, ScoresApiTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

}  // namespace
