// The server's rules as plain functions: how a verification judges what a
// run showed, the token buckets, the week's start, the key's hash.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/players.h"
#include "server/rate_limit.h"
#include "server/tables.h"
#include "server/verifier.h"

namespace {

// Each row below changes one thing in a run that passes, so a refusal can only come from that
// change. The expected text is a fragment searched for in the verdict's reason.
TEST(ServerRules, AVerificationJudgesTheRunByWhatItPlayedAndByTheClock) {
  ClaimedRun run;
  run.ticketId = std::string(32, 'a');
  run.ticketDraws = 9;
  run.ticketIssuedAt = 100000;
  // Sixty seconds between issue and submission, plus the margin of 1000 ms set below, let a run
  // last up to 61000 ms. That is why 61000 is accepted and 61001 refused.
  run.submittedAt = 100000 + 60000;  // a minute later
  PlayedRun good;
  good.played = true;
  good.ranked = true;
  ParseReplayTicketId(run.ticketId.c_str(), &good.ticket);
  good.ticket.draws = 9;
  good.reachedGameOver = true;
  good.score = 530;
  good.playMs = 60000;
  VerifyRules rules;
  rules.marginMs = 1000;

  struct Case {
    const char* what;
    PlayedRun played;
    std::optional<int64_t> claimed;
    const char* refusal;  // nullptr: accepted
  };
  // The change is made to a copy, so `good` stays as it is for the rows that follow.
  const auto with = [&](auto change) {
    PlayedRun p = good;
    change(p);
    return p;
  };
  const std::vector<Case> cases = {
      {"as played", good, std::nullopt, nullptr},
      {"the score claimed", good, 530, nullptr},
      {"another score claimed", good, 540, "claimed score 540"},
      {"just within the margin", with([](PlayedRun& p) { p.playMs = 61000; }), std::nullopt, nullptr},
      {"a millisecond too soon", with([](PlayedRun& p) { p.playMs = 61001; }), std::nullopt, "take at least 61.0 s"},
      {"no Game Over", with([](PlayedRun& p) { p.reachedGameOver = false; }), std::nullopt, "never reaches"},
      {"another ticket", with([](PlayedRun& p) { p.ticket.id[0] = 0; }), std::nullopt, "ticket"},
      {"other draws", with([](PlayedRun& p) { p.ticket.draws = 8; }), std::nullopt, "ticket"},
      {"no ticket", with([](PlayedRun& p) { p.ranked = false; }), std::nullopt, "ticket"},
      {"refused in play", with([](PlayedRun& p) { p.played = false; p.refusal = "made by a build that plays differently"; }),
       std::nullopt, "plays differently"},
      {"over two hours", with([](PlayedRun& p) { p.playMs = 2 * 3600 * 1000 + 1; }), std::nullopt, "2 hours"},
  };
  for (const Case& c : cases) {
    run.claimedScore = c.claimed;
    // Two hours and a millisecond of play would already fail against the one-minute clock, so the
    // submission moves to three hours after the issue and only the length limit can refuse it.
    // `run` is shared and not set back, so this row has to stay last.
    if (std::string(c.what) == "over two hours") run.submittedAt = run.ticketIssuedAt + 3 * 3600 * 1000;
    const RunVerdict verdict = JudgeRun(run, c.played, rules);
    EXPECT_EQ(verdict.accepted, c.refusal == nullptr) << c.what << ": " << verdict.reason;
    if (c.refusal) {
      EXPECT_NE(verdict.reason.find(c.refusal), std::string::npos) << c.what << ": " << verdict.reason;
    }
    // The score is the one played, in refused verdicts too: the row that claims 540 still reports
    // 530.
    EXPECT_EQ(verdict.score, c.played.score) << c.what;
  }
}

// "2:3" gives two tokens a second and holds at most three. Take returns 0 when it hands out a
// token. The times are passed in, so nothing here waits.
TEST(ServerRules, ABucketGivesItsBurstThenOneTokenPerIntervalPerCaller) {
  RateRule rule;
  ASSERT_TRUE(ParseRateRule("2:3", &rule));
  RateLimiter limiter(rule);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.Take("a", 1000), 0) << i;
  EXPECT_EQ(limiter.Take("a", 1000), 1);
  EXPECT_EQ(limiter.Take("b", 1000), 0);  // another caller has its own
  EXPECT_EQ(limiter.Take("a", 1400), 1);  // 0.8 of a token
  // The refused call at 1400 must not cost the 0.8 already gathered: 500 ms at two a second make
  // exactly one token, counted from 1000.
  EXPECT_EQ(limiter.Take("a", 1500), 0);  // the whole token came at 1500
  EXPECT_EQ(limiter.Take("a", 1500), 1);
  // 98.5 seconds would bring 197 tokens, but the bucket stops at three, so the fourth call is
  // refused.
  EXPECT_EQ(limiter.Take("a", 100000), 0);  // refilled, never past the burst
  EXPECT_EQ(limiter.Take("a", 100000), 0);
  EXPECT_EQ(limiter.Take("a", 100000), 0);
  EXPECT_EQ(limiter.Take("a", 100000), 1);
  for (const char* bad : {"", "2", ":3", "2:", "0:3", "2:0", "x:3", "2:3:4", "-1:3"}) {
    EXPECT_FALSE(ParseRateRule(bad, &rule)) << bad;
  }
}

// The table is built from each player's best run: equal scores share a
// rank, the top 100 go out, and the store is asked again only once the
// table is older than its age allows.
TEST(ServerRules, ATableRanksEqualScoresAlikeAndIsBuiltAgainOnlyWhenOld) {
  std::vector<BestRun> rows;
  // Scores fall by 10 every second row, so players come in equal pairs: 900, 900, 890, 890 and so
  // on. A rank is one more than the number of better rows, which gives 1, 1, 3, 3, 5.
  for (int i = 0; i < 150; ++i) rows.push_back(BestRun{1000 + i, i, "P" + std::to_string(i), 900 - (i / 2) * 10, i});
  int queries = 0;
  int64_t askedSince = -1;
  const BestsQuery query = [&](int64_t since) {
    ++queries;
    askedSince = since;
    return rows;
  };
  TableCache cache(1000);
  const std::shared_ptr<const Ranking> table = cache.Get(TableAllTime, query, 5000);
  ASSERT_EQ(table->ranks.size(), 150u);
  EXPECT_EQ(askedSince, 0);
  const std::vector<int64_t> firstRanks(table->ranks.begin(), table->ranks.begin() + 5);
  EXPECT_EQ(firstRanks, (std::vector<int64_t>{1, 1, 3, 3, 5}));
  EXPECT_EQ(table->rowOfPlayer.at(149), 149u);
  const nlohmann::json top = nlohmann::json::parse(table->topJson);
  ASSERT_EQ(top["entries"].size(), TableTopRows);
  // Row 99 shares 410 points with row 98 and has 98 better rows above it, hence rank 99 and not
  // 100.
  EXPECT_EQ(top["entries"][99]["rank"], 99);
  EXPECT_EQ(top["entries"][99]["name"], "P99");
  EXPECT_EQ(top["entries"][99]["replay"], "/api/runs/1099/replay");

  EXPECT_EQ(cache.Get(TableAllTime, query, 5999), table);
  EXPECT_EQ(queries, 1);
  // At 5999 the table is 999 ms old and the same object comes back; at exactly 1000 ms it is built
  // again. `table` keeps the old ranking alive, so the new one cannot turn up at the same address.
  EXPECT_NE(cache.Get(TableAllTime, query, 6000), table);
  EXPECT_EQ(queries, 2);
  // The week's table is a table of its own, from Monday on.
  cache.Get(TableWeek, query, 6000);
  EXPECT_EQ(queries, 3);
  EXPECT_EQ(askedSince, WeekStart(6000));
}

TEST(ServerRules, TheWeekStartsOnMondayAtMidnightUtc) {
  struct Case {
    int64_t at;
    const char* start;
  };
  const std::vector<Case> cases = {
      {0, "1969-12-29T00:00:00Z"},                    // a Thursday
      {1798761600000, "2026-12-28T00:00:00Z"},        // Friday 1 January 2027, 00:00
      {1798761600000 + 86400000 * 3 - 1, "2026-12-28T00:00:00Z"},  // Sunday 23:59:59.999
      {1798761600000 + 86400000 * 3, "2027-01-04T00:00:00Z"},      // Monday 00:00
  };
  // Time 0 is a Thursday, so its week starts before the epoch, at a negative time: the rounding
  // must go down, not towards zero. The last two rows are one millisecond apart, on either side of
  // a Monday.
  for (const Case& c : cases) EXPECT_EQ(UtcText(WeekStart(c.at)), c.start) << c.at;
}

TEST(ServerRules, TheServerKeepsOnlyTheSha256OfAWellFormedKey) {
  const std::string key(64, '0');
  // SHA-256 of 32 zero bytes.
  EXPECT_EQ(PlayerKeyHash("Bearer " + key), "66687aadf862bd776c8fc18b8e9f8e20089714856ee233b3902a591d0d5f2925");
  // The hash is taken over the bytes that the hex digits stand for, not over the text, so upper
  // and lower case give the same player.
  EXPECT_EQ(PlayerKeyHash("Bearer " + std::string(64, 'A')), PlayerKeyHash("Bearer " + std::string(64, 'a')));
  // One digit short, one too many, a digit that is not hex and another scheme all yield an empty
  // hash. The word "Bearer" is matched by case, unlike the digits.
  for (const std::string& bad : {std::string(""), "Bearer " + key.substr(1), "Bearer " + key + "0",
                                 "Basic " + key, "Bearer " + key.substr(1) + "g", "bearer " + key}) {
    EXPECT_EQ(PlayerKeyHash(bad), "") << bad;
  }
}

}  // namespace
