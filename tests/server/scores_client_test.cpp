// The game's side of the scores server: the player's files, the client's
// checks of what a server answers, and tavoni --submit and --scores against
// a real tavoni-scores.
#include <gtest/gtest.h>
#include <httplib.h>
#include <dirent.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/player_files.h"
#include "app/scores_client.h"
#include "scores_support.h"
#include "test_support.h"

namespace {

void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Names that start with a dot are left out, which drops "." and ".." but hidden files too. A
// folder that cannot be opened counts as 0, so a 0 alone does not prove that the folder is there.
size_t FilesIn(const std::string& folder) {
  size_t count = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

TEST(PlayerFilesTest, TheKeyIsMadeOnceAndPrivateAndADamagedOneIsLeftAlone) {
  const std::string folder = MakeTempFolder();
  std::string key;
  std::string why;
  ASSERT_TRUE(LoadOrMakePlayerKey(folder + "/tavoni", &key, &why)) << why;
  EXPECT_TRUE(IsPlayerKey(key)) << key;
  struct stat info = {};
  ASSERT_EQ(stat((folder + "/tavoni/player.key").c_str(), &info), 0);
  // The mask drops the file type bits of st_mode; what is left has to be read and write for the
  // owner and nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::string again;
  ASSERT_TRUE(LoadOrMakePlayerKey(folder + "/tavoni", &again, &why)) << why;
  EXPECT_EQ(again, key);

  // The damaged text has to survive the failed call: a fresh key written over it would make the
  // player a stranger to the server, with no way back to the old one.
  WriteText(folder + "/tavoni/player.key", "not a key\n");
  EXPECT_FALSE(LoadOrMakePlayerKey(folder + "/tavoni", &again, &why));
  EXPECT_NE(why.find("damaged"), std::string::npos) << why;
  EXPECT_EQ(ReadText(folder + "/tavoni/player.key"), "not a key\n");
}

TEST(PlayerFilesTest, PendingRunsKeepTheNewestTenAndNoneOlderThanAWeek) {
  const std::string folder = MakeTempFolder();
  const time_t now = 1800000000;
  std::string why;
  // Twelve runs a minute apart, the first of them over a week old.
  for (int i = 0; i < 12; ++i) {
    // Run 0 is ten seconds past the lifetime; runs 1 to 11 lie between 3540 and 2940 seconds
    // before now. That leaves eleven young runs for ten places, so run 1 has to go as well, for
    // its rank and not its age.
    const time_t kept = i == 0 ? now - PendingRunLifetime - 10 : now - 3600 + 60 * i;
    // The run's content is its own number as a single byte, which lets the loop below tell which
    // runs stayed and in what order.
    ASSERT_TRUE(KeepPendingRun(folder, {static_cast<uint8_t>(i)}, kept, &why)) << why;
  }
  const std::vector<PendingRun> runs = PendingRuns(folder, now);
  ASSERT_EQ(runs.size(), MostPendingRuns);
  EXPECT_EQ(FilesIn(folder + "/pending"), MostPendingRuns);
  for (size_t i = 0; i < runs.size(); ++i) {
    // Oldest first: runs 2 to 11 stay.
    EXPECT_EQ(ReadText(runs[i].path), std::string(1, static_cast<char>(i + 2)));
  }
  // A week on, every one of them is gone.
  EXPECT_TRUE(PendingRuns(folder, now + PendingRunLifetime + 1).empty());
  // Ten files were there before the last PendingRuns call and nothing else touched the folder, so
  // listing the runs is also what deletes the stale ones.
  EXPECT_EQ(FilesIn(folder + "/pending"), 0u);
}

// A server that answers every request with what the case says.
class FakeServer {
 public:
  FakeServer() {
    server_.set_read_timeout(2, 0);
    // The handler reads status_ and body_ at each request, not when it is registered, so a later
    // Answer changes what the same running server says.
    auto answer = [this](const httplib::Request&, httplib::Response& response) {
      response.status = status_;
      response.set_content(body_, "application/json");
    };
    server_.Get(".*", answer);
    server_.Post(".*", answer);
    server_.Put(".*", answer);
    // The port is bound before the thread starts, so port_ is set and address() is usable as soon
    // as the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~FakeServer() {
    // stop makes listen_after_bind return, which lets the join end. The join is needed: destroying
    // a std::thread that is still joinable ends the program.
    server_.stop();
    thread_.join();
  }
  // The server's thread reads these two fields without a lock, so call this between requests,
  // never during one. The test below does so, as its client calls block until they have an
  // outcome.
  void Answer(int status, const std::string& body) {
    status_ = status;
    body_ = body;
  }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  int status_ = 200;
  std::string body_;
};

TEST(ScoresClientTest, AnswersOfTheWrongShapeSizeOrStatusAreNoAnswer) {
  FakeServer fake;
  enum Call { Ticket, Table, Verdict, Submit };
  struct Case {
    const char* what;
    Call call;
    int status;
    std::string body;
    ScoresOutcome outcome;
    const char* why;
  };
  const std::string goodTicket = R"({"ticket":"0123456789abcdef0123456789abcdef:17"})";
  // The outcomes follow a rule: 409 and 422 are the server's judgement of the run and give
  // ScoresRefused, while 429, 503 and answers that do not parse give ScoresUnreachable. The
  // server's own error text is passed on where there is one; the empty object at 422 has none, so
  // the status stands in for it. The large answer is a valid JSON string of 307202 bytes, two
  // quotes around 300 times 1024 letters, so its size is the one thing wrong with it.
  const Case cases[] = {
      {"a good ticket", Ticket, 201, goodTicket, ScoresDone, ""},
      {"a ticket that is a number", Ticket, 201, R"({"ticket":5})", ScoresUnreachable, "makes no sense"},
      {"a ticket of the wrong form", Ticket, 201, R"({"ticket":"12:3"})", ScoresUnreachable, "makes no sense"},
      {"no JSON", Ticket, 201, "<html>hello</html>", ScoresUnreachable, "not JSON"},
      {"an answer too large", Ticket, 201, "\"" + std::string(300 << 10, 'x') + "\"", ScoresUnreachable, "too large"},
      {"a server that fails", Ticket, 503, R"({"error":"the database cannot be reached"})", ScoresUnreachable,
       "the database cannot be reached"},
      {"too many requests", Submit, 429, R"({"error":"slow down"})", ScoresUnreachable, "slow down"},
      {"a refusal", Submit, 409, R"({"error":"the run's ticket has been used"})", ScoresRefused, "has been used"},
      {"a refusal with no reason", Submit, 422, "{}", ScoresRefused, "answered 422"},
      {"a run id that is text", Submit, 202, R"({"id":"7"})", ScoresUnreachable, "makes no sense"},
      {"a good table", Table, 200, R"({"entries":[{"rank":1,"name":"Ann","score":50,"date":"d","run":3}]})",
       ScoresDone, ""},
      {"a name that is no text", Table, 200, R"({"entries":[{"rank":1,"name":7,"score":50,"date":"d","run":3}]})",
       ScoresUnreachable, "wrong shape"},
      {"a negative score", Table, 200, R"({"entries":[{"rank":1,"name":"A","score":-5,"date":"d","run":3}]})",
       ScoresUnreachable, "wrong shape"},
      {"entries that are no list", Table, 200, R"({"entries":{}})", ScoresUnreachable, "no entries"},
      {"an unknown status", Verdict, 200, R"({"status":"maybe"})", ScoresUnreachable, "unknown status"},
      {"a run being verified", Verdict, 200, R"({"status":"verifying"})", ScoresDone, ""},
      {"an accepted run without a score", Verdict, 200, R"({"status":"accepted"})", ScoresUnreachable, "no score"},
      {"a refused run without a reason", Verdict, 200, R"({"status":"refused"})", ScoresUnreachable, "no reason"},
  };
  for (const Case& c : cases) {
    fake.Answer(c.status, c.body);
    // The results are made anew for each case, so a value left by an earlier good answer cannot
    // make a later check pass.
    ScoresCall call;
    ReplayTicket ticket = {};
    std::vector<TableRow> rows;
    RunVerdict verdict;
    int64_t run = 0;
    switch (c.call) {
      case Ticket: call = TakeTicket(fake.address(), 3000, &ticket); break;
      case Table: call = ReadTable(fake.address(), "all-time", 3000, &rows); break;
      case Verdict: call = ReadVerdict(fake.address(), 1, 3000, &verdict); break;
      // The three bytes are no replay, which does not matter here: the fake server never looks at
      // what it is sent.
      case Submit: call = SubmitRun(fake.address(), std::string(64, 'a'), {1, 2, 3}, 3000, &run); break;
    }
    EXPECT_EQ(call.outcome, c.outcome) << c.what << ": " << call.why;
    // An empty why is found at position 0 of whatever text there is, so the good cases pass here
    // without a condition.
    EXPECT_NE(call.why.find(c.why), std::string::npos) << c.what << ": " << call.why;
    if (c.outcome == ScoresDone && c.call == Ticket) {
      EXPECT_EQ(ticket.draws, 17u) << c.what;
    }
    if (c.outcome == ScoresDone && c.call == Verdict) {
      // The one good verdict in the table says "verifying", and the client reports it as "queued":
      // a caller sees the same word for both while there is no result yet.
      EXPECT_EQ(verdict.status, "queued") << c.what;
    }
    if (c.outcome == ScoresDone && c.call == Table) {
      // An ASSERT, because rows[0] below must not be read when the table came back empty.
      ASSERT_EQ(rows.size(), 1u) << c.what;
      EXPECT_EQ(rows[0].name, "Ann");
    }
  }
}

TEST(ScoresClientTest, AServerThatDripsItsAnswerIsCutOffAtTheTimeout) {
  httplib::Server server;
  // Written by the test and read by the server's thread, hence atomic.
  std::atomic<bool> done{false};
  server.Get(".*", [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("application/json", [&](size_t, httplib::DataSink& sink) {
      // A byte every 100 ms, each within the read timeout, for ever.
      if (done) return false;
      // Each pause is short, so a limit on the wait for the next byte would never strike; the call
      // ends in time only if the client limits the whole answer.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      sink.write(" ", 1);
      return true;
    });
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  std::vector<TableRow> rows;
  // Without the cut the call would never end (the drip goes on for ever).
  const ScoresCall call = ReadTable("http://127.0.0.1:" + std::to_string(port), "all-time", 1000, &rows);
  // Order matters: once done is set the provider returns false and its worker can finish, then
  // stop ends the listening and the join returns. The handlers hold references to locals of this
  // test, so the thread has to be gone before they are.
  done = true;
  server.stop();
  serving.join();
  EXPECT_EQ(call.outcome, ScoresUnreachable) << call.why;
  EXPECT_NE(call.why.find("too slow"), std::string::npos) << call.why;
}

TEST(ScoresClientTest, AServerThatIsNotThereIsUnreachableAndABadAddressIsRefused) {
  ReplayTicket ticket = {};
  // A port nothing listens on: bound and closed again.
  int port = 0;
  {
    httplib::Server probe;
    port = probe.bind_to_any_port("127.0.0.1");
  }
  const ScoresCall dead = TakeTicket("http://127.0.0.1:" + std::to_string(port), 2000, &ticket);
  EXPECT_EQ(dead.outcome, ScoresUnreachable) << dead.why;
  EXPECT_NE(dead.why.find("no answer"), std::string::npos) << dead.why;
  // These fail by their form: no host after the scheme, a scheme other than http or https, a
  // space, a query. That is why the outcome is ScoresRefused here and not the ScoresUnreachable of
  // the dead port above.
  for (const char* address : {"https://", "ftp://x", "http://", "http:///api", "http://a b", "https://a?b"}) {
    const ScoresCall bad = TakeTicket(address, 2000, &ticket);
    EXPECT_EQ(bad.outcome, ScoresRefused) << address << ": " << bad.why;
  }
}

// ---- tavoni --submit and --scores ------------------------------------------

class ScoresCommandTest : public ScoresCommandFixture {
 protected:
  // Gives the program's exit code. The two XDG folders keep its key and settings inside the test's
  // folder, away from those of whoever runs the tests, and USER supplies the player name that the
  // output is searched for.
  int Tavoni(const std::vector<std::string>& args, std::string* output) {
    ChildEnvironment env;
    env.set = {"XDG_DATA_HOME=" + folder_ + "/data", "XDG_CONFIG_HOME=" + folder_ + "/config", "USER=cli-player"};
    return RunProgram({TAVONI_BINARY}, args, env, output);
  }
};

TEST_F(ScoresCommandTest, SubmitPrintsTheServersVerdictAndScoresPrintsTheTable) {
  const std::vector<uint8_t> replay = RecordFinishedRun(TakeTicket(server_.port()), 1, folder_);
  const GameOverSeen seen = FirstGameOver(replay, folder_);
  ASSERT_GT(seen.frame, 0u);
  WriteBytes(folder_ + "/run.tvr", replay);

  std::string output;
  // Exit codes in these tests: 0 when the run is accepted, 1 when the server refuses it or does
  // not answer, 2 when the file itself cannot be submitted.
  EXPECT_EQ(Tavoni({"--submit", folder_ + "/run.tvr", "--server", address_}, &output), 0) << output;
  EXPECT_NE(output.find("accepted: " + GroupedNumber(seen.score) + " points as cli-player"), std::string::npos)
      << output;
  EXPECT_NE(output.find("#1 of 1 this week"), std::string::npos) << output;
  EXPECT_EQ(ReadText(folder_ + "/data/tavoni/player.key").size(), 65u);

  // The same run again: its ticket is used.
  EXPECT_EQ(Tavoni({"--submit", folder_ + "/run.tvr", "--server", address_}, &output), 1) << output;
  EXPECT_NE(output.find("refused: "), std::string::npos) << output;
  EXPECT_NE(output.find("used"), std::string::npos) << output;

  // The refused second try must not disturb the table: the first run still stands there with its
  // score.
  EXPECT_EQ(Tavoni({"--scores", address_}, &output), 0) << output;
  EXPECT_NE(output.find("1  cli-player"), std::string::npos) << output;
  EXPECT_NE(output.find(GroupedNumber(seen.score)), std::string::npos) << output;
}

TEST_F(ScoresCommandTest, WhatCannotBeSubmittedIsSaid) {
  // A session recorded without a ticket, a damaged file, a server that is gone.
  std::string output;
  // Recorded without a ticket, the file is a sound replay but not a ranked one, so the submission
  // ends with 2 although the server is running.
  ASSERT_EQ(Tavoni({"--headless", "--frames", "50", "--record", folder_ + "/plain.tvr"}, &output), 0) << output;
  EXPECT_EQ(Tavoni({"--submit", folder_ + "/plain.tvr", "--server", address_}, &output), 2);
  EXPECT_NE(output.find("no ranked run"), std::string::npos) << output;

  WriteText(folder_ + "/broken.tvr", "TVRP but not really");
  EXPECT_EQ(Tavoni({"--submit", folder_ + "/broken.tvr", "--server", address_}, &output), 2) << output;

  const std::vector<uint8_t> replay = RecordRankedRun(TakeTicket(server_.port()), 2, 100, folder_);
  WriteBytes(folder_ + "/run.tvr", replay);
  // Stopped only now, since the ticket in the replay had to come from the running server. The file
  // is fine this time, so the code is 1 and not 2.
  server_.Stop();
  EXPECT_EQ(Tavoni({"--submit", folder_ + "/run.tvr", "--server", address_}, &output), 1) << output;
  EXPECT_NE(output.find("no answer"), std::string::npos) << output;
  EXPECT_EQ(Tavoni({"--scores", address_}, &output), 1) << output;
}

}  // namespace
