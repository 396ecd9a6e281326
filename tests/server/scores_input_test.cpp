// Bad input gets a clear answer and changes nothing: every request the
// server refuses, with its status and its reason, over real HTTP.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/replay_format.h"
#include "scores_support.h"
#include "test_support.h"

namespace {

// A ranked replay of `frames` frames in which nothing is pressed, started
// at the frame delay `wait`.
std::vector<uint8_t> IdleRankedReplay(const std::string& ticket, uint32_t frames, uint8_t wait) {
  ReplayStart start = {};
  const std::vector<uint8_t> settings = SettingsFileBytes(wait, 0);
  std::memcpy(start.settings, settings.data(), ReplaySettingsBytes);
  start.ranked = true;
  // EXPECT and not ASSERT: Google Test's ASSERT macros return without a value, so they do not
  // compile in a function that returns one.
  EXPECT_TRUE(ParseReplayTicket(ticket.c_str(), &start.ticket));
  ReplayFrame frame = {};
  frame.keyQueries = 8;
  // The frames are encoded directly and never played, which keeps a replay of over a hundred
  // thousand frames cheap to make.
  return EncodedReplay(start, std::vector<ReplayFrame>(frames, frame));
}

class ScoresInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    db_ = folder_ + "/scores.sqlite";
  }
  // Apart from SetUp because each test needs its own options. A failed ASSERT here leaves this
  // method only; the calling test goes on, with port_ still 0.
  void Start(const std::vector<std::string>& options) {
    std::string why;
    ASSERT_TRUE(server_.Start(db_, options, folder_, &why)) << why;
    port_ = server_.port();
  }
  // Asks the database itself, so the check that nothing was stored does not rest on the server's
  // own answers.
  std::string Count(const char* table) {
    std::string count;
    RunSql(db_, std::string("SELECT count(*) FROM ") + table, &count);
    return count;
  }

  std::string folder_;
  std::string db_;
  ScoresServer server_;
  int port_ = 0;
};

TEST_F(ScoresInputTest, EveryBadRequestIsRefusedWithItsStatusAndChangesNothing) {
  // The limits are set far above the number of requests below, so that no case gets a 429 in place
  // of its own status.
  Start({"--workers", "1", "--key-rate", "1000:1000", "--address-rate", "1000:1000"});
  const std::string key = NewPlayer(port_, "Ann");
  const std::string ticket = TakeTicket(port_);
  const std::vector<uint8_t> good = RecordRankedRun(ticket, 1, 200, folder_);
  std::vector<uint8_t> damaged = good;
  // Flips one bit in the middle and leaves the checksum as it was, so the two no longer agree.
  damaged[damaged.size() / 2] ^= 0x40;
  std::vector<uint8_t> unranked = good;  // as a version 1 file: no ticket
  // Cuts out the bytes by which a ranked header is longer than a plain one, then sets the version
  // byte to match. The case below passes the result through Resealed, so that it is refused for
  // the missing ticket and not for its checksum.
  unranked.erase(unranked.begin() + ReplayHeaderBytes, unranked.begin() + ReplayRankedHeaderBytes);
  unranked[8] = 1;
  const std::string json = "application/json";

  struct Case {
    const char* what;
    std::string method;
    std::string path;
    std::string key;
    std::string body;
    std::string type;
    int status;
    const char* reason;
  };
  // Sizes sit just past their limits: the large body is 1048577 bytes, one over 1 MB, and the long
  // run has 7200000 / 60 + 1 = 120001 frames, one more than two hours at 60 ms a frame. The run id
  // of twenty nines does not fit a 64-bit integer and has to end as a plain 404. "ANN" is taken
  // because Ann was registered above, so names are compared without regard to case.
  const std::vector<Case> cases = {
      {"a body over 1 MB", "POST", "/api/runs", key, std::string((1 << 20) + 1, 'x'), "", 413, "1 MB"},
      {"a run over two hours of play", "POST", "/api/runs", key,
       AsString(IdleRankedReplay(ticket, 2 * 60 * 60 * 1000 / 60 + 1, 30)), "", 413, "2 hours"},
      {"a damaged replay", "POST", "/api/runs", key, AsString(damaged), "", 422, "checksum"},
      {"not a replay", "POST", "/api/runs", key, "hello", "", 422, "not a tavoni replay"},
      {"a replay without a ticket", "POST", "/api/runs", key, AsString(Resealed(unranked)), "", 422, "names no ticket"},
      {"a claimed score that is no number", "POST", "/api/runs?score=12a", key, AsString(good), "", 422, "whole number"},
      {"no key", "POST", "/api/runs", "", AsString(good), "", 401, "Bearer"},
      {"a short key", "POST", "/api/runs", key.substr(2), AsString(good), "", 401, "Bearer"},
      {"a key of no player", "POST", "/api/runs", RandomKey(), AsString(good), "", 404, "register"},
      {"an empty name", "PUT", "/api/players/me", RandomKey(), R"({"name": ""})", json, 422, "at least 1"},
      {"a long name", "PUT", "/api/players/me", RandomKey(), R"({"name": "seventeen letters"})", json, 422, "at most 16"},
      {"a name with a slash", "PUT", "/api/players/me", RandomKey(), R"({"name": "a/b"})", json, 422, "only letters"},
      {"a name of other letters", "PUT", "/api/players/me", RandomKey(), R"({"name": "Zoë"})", json, 422, "only letters"},
      {"a name that starts with a space", "PUT", "/api/players/me", RandomKey(), R"({"name": " Ann"})", json, 422, "space"},
      {"a quote and a tag", "PUT", "/api/players/me", RandomKey(), R"({"name": "\"<b>\u0000'--"})", json, 422, "only letters"},
      {"a name taken, in other case", "PUT", "/api/players/me", RandomKey(), R"({"name": "ANN"})", json, 409, "taken"},
      {"no name at all", "PUT", "/api/players/me", RandomKey(), R"({"nom": "Ann"})", json, 422, "name"},
      {"not JSON", "PUT", "/api/players/me", RandomKey(), "{name", json, 422, "name"},
      {"a run that is not there", "GET", "/api/runs/999999", "", "", "", 404, "no such run"},
      {"a run id too long", "GET", "/api/runs/99999999999999999999", "", "", "", 404, "no such run"},
      {"a resource that is not there", "GET", "/api/tables/month", "", "", "", 404, "no such"},
      {"a file outside the site", "GET", "/api/../../../../etc/passwd", "", "", "", 404, ""},
  };
  for (const Case& c : cases) {
    const Reply reply = Request(port_, c.method, c.path, c.key, c.body, c.type.empty() ? "application/octet-stream" : c.type);
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.raw;
    // Has to stop the test: value() throws when the JSON is not an object, as it is after a failed
    // parse.
    ASSERT_FALSE(reply.body.is_discarded()) << c.what << ": the answer is not JSON: " << reply.raw;
    EXPECT_NE(reply.body.value("error", "").find(c.reason), std::string::npos) << c.what << ": " << reply.raw;
  }
  // Nothing was stored: one player, one ticket, no run.
  EXPECT_EQ(Count("players"), "1");
  EXPECT_EQ(Count("tickets"), "1");
  EXPECT_EQ(Count("runs"), "0");
  // The same replay went out with several refused requests above. That it is accepted now shows
  // that none of them used up its ticket.
  EXPECT_EQ(Request(port_, "POST", "/api/runs", key, AsString(good)).status, 202);
}

TEST_F(ScoresInputTest, TooManyRequestsFromOneKeyOrOneAddressWaitTheirTurn) {
  // The number after the colon is how many requests may come at once, two for a key and five for
  // an address. The rate before it is low, so that little is regained while the test runs.
  Start({"--workers", "1", "--address-rate", "0.2:5", "--key-rate", "0.2:2"});
  const std::string key = RandomKey();
  const auto rename = [&](const char* name) {
    return Request(port_, "PUT", "/api/players/me", key, json{{"name", name}}.dump(), "application/json");
  };
  // 201 when the name makes a new player, 200 when it changes the name of one already there.
  EXPECT_EQ(rename("Ann").status, 201);
  EXPECT_EQ(rename("Anna").status, 200);
  const Reply keyLimited = rename("Annie");
  EXPECT_EQ(keyLimited.status, 429) << keyLimited.raw;
  EXPECT_NE(keyLimited.body.value("error", "").find("key"), std::string::npos) << keyLimited.raw;
  // atoi gives 0 for an empty or unreadable text, so this also fails when the Retry-After header
  // is absent.
  EXPECT_GE(std::atoi(keyLimited.retryAfter.c_str()), 1);
  // The refused rename left the name alone, and the key could still read although it had no
  // requests left: reading does not draw on its allowance.
  EXPECT_EQ(Request(port_, "GET", "/api/players/me", key).body["name"], "Anna");
  // The address has used three of its five; two more tickets, then none.
  EXPECT_EQ(Request(port_, "POST", "/api/tickets").status, 201);
  EXPECT_EQ(Request(port_, "POST", "/api/tickets").status, 201);
  const Reply addressLimited = Request(port_, "POST", "/api/tickets");
  EXPECT_EQ(addressLimited.status, 429) << addressLimited.raw;
  EXPECT_NE(addressLimited.body.value("error", "").find("address"), std::string::npos) << addressLimited.raw;
  EXPECT_GE(std::atoi(addressLimited.retryAfter.c_str()), 1);
  // Reading the tables is not limited.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(Request(port_, "GET", "/api/tables/all-time").status, 200);
}

}  // namespace

namespace {

// The page and the API come from one address; nothing outside the site's
// folder is served.
TEST_F(ScoresInputTest, TheSiteIsServedBesideTheApiAndNothingAboveIt) {
  // The site is a folder inside folder_, so secret.txt lies exactly one level above what may be
  // served.
  const std::string site = folder_ + "/site";
  std::filesystem::create_directories(site);
  WriteBytes(site + "/index.html", {'<', 'p', '>', 'h', 'i'});
  WriteBytes(folder_ + "/secret.txt", {'s'});
  Start({"--workers", "1", "--site", site});
  EXPECT_EQ(Request(port_, "GET", "/").raw, "<p>hi");
  EXPECT_EQ(Request(port_, "GET", "/index.html").raw, "<p>hi");
  // The same climb written three ways: plain, with the dots encoded as %2e, and with the slash
  // encoded as %2f. A check made before decoding would miss the last two.
  for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt"}) {
    const Reply reply = Request(port_, "GET", path);
    EXPECT_NE(reply.status, 200) << path;
    EXPECT_NE(reply.raw, "s") << path;
  }
  // Serving files from "/" must not hide the API's own paths.
  EXPECT_EQ(Request(port_, "GET", "/api/tables/all-time").status, 200);
}

// A SQLite file is served by one server, which can then take back the runs
// its own workers left unfinished; a second one is refused at its start.
TEST_F(ScoresInputTest, ASecondServerOnOneSqliteFileIsRefused) {
  Start({"--workers", "1"});
  ScoresServer second;
  std::string why;
  // The second server gets a folder of its own, so the database file is the one thing the two
  // share and the one reason for the refusal.
  const std::string own = folder_ + "/second";
  std::filesystem::create_directories(own);
  EXPECT_FALSE(second.Start(db_, {"--workers", "1"}, own, &why));
  EXPECT_NE(why.find("another tavoni-scores serves"), std::string::npos) << why;
  // The failed start must not harm the first server, which still answers.
  EXPECT_EQ(Request(port_, "GET", "/api/status").status, 200);
}

}  // namespace
