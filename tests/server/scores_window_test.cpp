// Ranked sessions in the window, end to end: the real program in a
// virtual X server, a real tavoni-scores on 127.0.0.1 with a SQLite file,
// keys pressed as a person presses them.
#include <dirent.h>

#include "app/best_runs.h"
#include "desktop_support.h"
#include "scores_support.h"

namespace {

// The blue band behind the notes, as the screen shows it.
constexpr uint32_t NoteBlue = 0x0000E7;
// A pixel at each end of the notes' first row, in BackBuffer pixels.
constexpr int32_t NoteY = 13 * 10 + 3;

size_t PendingFiles(const std::string& folder) {
  size_t count = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

class RankedWindowTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    WriteDefaultSettings();
    mkdir((config_ + "/tavoni").c_str(), 0700);
  }

  bool StartServer() {
    std::string why;
    // The window plays in real time; the margin is the server's default.
    const bool started = server_.Start(folder_ + "/scores.sqlite", {"--workers", "1"}, folder_, &why);
    EXPECT_TRUE(started) << why;
    return started;
  }

  void Configure(int port) {
    const std::string text = "scores-server = http://127.0.0.1:" + std::to_string(port) +
                             "\nranked = yes\nplayer-name = Window Player\n";
    WriteBytes(config_ + "/tavoni/tavoni.conf", std::vector<uint8_t>(text.begin(), text.end()));
  }

  // The stderr of the latest game, once it holds text (or the wait ends).
  std::string AwaitSaid(const std::string& text, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string said;
    while (std::chrono::steady_clock::now() < end) {
      said = ReadText(games_.back().stderrPath);
      if (said.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return said;
  }

  // Whether the screen shows the notes' band across the picture.
  bool NoteShown(const Placement& at) {
    const Screenshot shot = Shoot();
    if (shot.width == 0) return false;
    return shot.At(at.x + 1, at.y + NoteY) == NoteBlue && shot.At(at.x + 238, at.y + NoteY) == NoteBlue;
  }

  bool AwaitNote(const Placement& at, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (NoteShown(at)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Starts a run: the bird flies until it is caught, which takes a few
  // seconds of play.
  void StartRun() {
    for (int i = 0; i < 2; ++i) {
      Tool({"xdotool", "key", "--window", window_, "z"});
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }

  void CloseGame() {
    int status = -1;
    kill(games_.back().pid, SIGTERM);
    EXPECT_TRUE(WaitForExit(games_.back(), 20000, &status));
    EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);
  }

  std::string Pending() const { return data_ + "/tavoni/pending"; }

  ScoresServer server_;
};

TEST_F(RankedWindowTest, EveryRunOfARankedWindowIsSubmittedAtGameOverAndItsAnswerShown) {
  if (IsSkipped()) return;
  ASSERT_TRUE(StartServer());
  Configure(server_.port());
  const Placement at = StartAndFind({"--scale", "1"}, 1);
  // Ranked: no note on the title.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(NoteShown(at));
  StartRun();
  EXPECT_TRUE(AwaitNote(at, 60)) << ReadText(games_.back().stderrPath);
  const std::string said = AwaitSaid("ranked run accepted", 60);
  EXPECT_NE(said.find("ranked run accepted: Score "), std::string::npos) << said;
  EXPECT_NE(said.find("#1 of 1 this week"), std::string::npos) << said;

  // The server's own verdict: the run, played again, under the player's name.
  const Reply run = Request(server_.port(), "GET", "/api/runs/1");
  ASSERT_EQ(run.status, 200) << run.raw;
  EXPECT_EQ(run.body["status"], "accepted") << run.raw;
  EXPECT_EQ(run.body["player"], "Window Player") << run.raw;
  EXPECT_NE(said.find("Score " + std::to_string(run.body["score"].get<int64_t>())), std::string::npos) << said;
  const Reply replay = Request(server_.port(), "GET", "/api/runs/1/replay");
  ASSERT_EQ(replay.status, 200);
  EXPECT_EQ(static_cast<uint8_t>(replay.raw[8]), ReplayRankedVersion);

  // The session ended with its run: back on the title the window begins
  // the next, with a ticket of its own, and the next run is ranked too.
  Tool({"xdotool", "key", "--window", window_, "z"});
  std::this_thread::sleep_for(std::chrono::seconds(1));
  StartRun();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  std::string again;
  while (std::chrono::steady_clock::now() < end) {
    again = ReadText(games_.back().stderrPath);
    if (again.find("ranked run accepted", again.find("ranked run accepted") + 1) != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_NE(again.find("ranked run accepted", again.find("ranked run accepted") + 1), std::string::npos) << again;
  EXPECT_EQ(again.find("not ranked"), std::string::npos) << again;
  const Reply second = Request(server_.port(), "GET", "/api/runs/2");
  ASSERT_EQ(second.status, 200) << second.raw;
  EXPECT_EQ(second.body["status"], "accepted") << second.raw;
  EXPECT_EQ(second.body["player"], "Window Player") << second.raw;
  const Reply secondReplay = Request(server_.port(), "GET", "/api/runs/2/replay");
  ASSERT_EQ(secondReplay.status, 200);
  // Its own recording, from its own first frame: not the first run's again.
  EXPECT_NE(secondReplay.raw, replay.raw);
  CloseGame();
  // Both kept among the player's own best runs too, with their scores.
  const std::vector<BestRun> best = ListBestRuns(data_ + "/tavoni/best", nullptr);
  ASSERT_EQ(best.size(), 2u);
  std::vector<std::vector<uint8_t>> kept = {ReadBytes(best[0].path), ReadBytes(best[1].path)};
  const std::vector<uint8_t> firstBytes(replay.raw.begin(), replay.raw.end());
  const std::vector<uint8_t> secondBytes(secondReplay.raw.begin(), secondReplay.raw.end());
  EXPECT_TRUE((kept[0] == firstBytes && kept[1] == secondBytes) || (kept[0] == secondBytes && kept[1] == firstBytes));
  for (const BestRun& one : best) {
    EXPECT_TRUE(one.score == run.body["score"].get<int64_t>() || one.score == second.body["score"].get<int64_t>());
  }
  struct stat info = {};
  ASSERT_EQ(stat((data_ + "/tavoni/player.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RankedWindowTest, WithoutAServerTheSessionPlaysUnrankedAndSaysSo) {
  if (IsSkipped()) return;
  // A port nothing listens on.
  int port = 0;
  {
    httplib::Server probe;
    port = probe.bind_to_any_port("127.0.0.1");
  }
  Configure(port);
  const Placement at = StartAndFind({"--scale", "1"}, 1);
  EXPECT_TRUE(AwaitNote(at, 10));
  const std::string said = AwaitSaid("not ranked", 10);
  EXPECT_NE(said.find("this session is not ranked"), std::string::npos) << said;
  // The note goes, and the game plays on as ever.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (NoteShown(at) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(NoteShown(at));
  StartRun();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  CloseGame();
  EXPECT_EQ(PendingFiles(Pending()), 0u);
}

TEST_F(RankedWindowTest, ARunThatCannotBeSentIsKeptAndSentAtTheNextStart) {
  if (IsSkipped()) return;
  ASSERT_TRUE(StartServer());
  Configure(server_.port());
  StartAndFind({"--scale", "1"}, 1);
  // The ticket is taken; then the server goes before the run ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  server_.Stop();
  StartRun();
  const std::string said = AwaitSaid("it is kept", 60);
  EXPECT_NE(said.find("the ranked run was not sent"), std::string::npos) << said;
  CloseGame();
  EXPECT_EQ(PendingFiles(Pending()), 1u);

  // The server is back (at another port): the next start sends the run.
  ASSERT_TRUE(StartServer());
  Configure(server_.port());
  StartAndFind({"--scale", "1"}, 1);
  const std::string next = AwaitSaid("sent again", 30);
  EXPECT_NE(next.find("was sent again"), std::string::npos) << next;
  const Reply run = Request(server_.port(), "GET", "/api/runs/1");
  EXPECT_EQ(run.status, 200) << run.raw;
  CloseGame();
  EXPECT_EQ(PendingFiles(Pending()), 0u);
  EXPECT_EQ(AwaitVerdict(server_.port(), 1)["status"], "accepted");
}

}  // namespace
