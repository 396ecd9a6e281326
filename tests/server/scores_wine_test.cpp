// The Windows build's scores client under wine, against a real tavoni-scores
// on 127.0.0.1 with a SQLite file: tavoni.exe --submit sends a ranked run
// recorded by the native program and prints the verdict, --scores prints
// the table, a server that is gone is said and an https:// address is
// refused; a ranked session in the window, in a virtual X server, is sent
// at "Game Over". The player's key is made in the wine profile's
// application data, whose name is not ASCII. Label "windows"; skipped,
// with the reason, where the Windows build is not made or wine cannot
// start.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/scores_client.h"
#include "desktop_support.h"
#include "scores_support.h"
#include "test_support.h"
#include "wine_support.h"

namespace {

class WineScoresTest : public ScoresCommandFixture {
 protected:
  void SetUp() override {
    ScoresCommandFixture::SetUp();
    if (HasFatalFailure()) return;
    UseWinePrefix(folder_, &appData_);
    if (IsSkipped() || HasFatalFailure()) return;
    // What an earlier test left.
    std::filesystem::remove_all(appData_ + "/tavoni");
  }

  void TearDown() override {
    if (!appData_.empty()) {
      RunCommand({"wineserver", "-k"}, Environment(), folder_, 20000, nullptr);
      std::filesystem::remove_all(appData_ + "/tavoni");
    }
  }

  // No display: the commands open no window.
  ChildEnvironment Environment() const {
    ChildEnvironment env;
    env.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    return WineEnvironment(env);
  }

  int Tavoni(const std::vector<std::string>& args, std::string* output) {
    return RunProgram({"wine", std::string(TAVONI_WINDOWS_BUILD) + "/src/app/tavoni.exe"}, args, Environment(), output);
  }

  std::string appData_;
};

TEST_F(WineScoresTest, SubmitPrintsTheVerdictAndScoresTheTable) {
  const std::vector<uint8_t> replay = RecordFinishedRun(TakeTicket(server_.port()), 1, folder_);
  const GameOverSeen seen = FirstGameOver(replay, folder_);
  ASSERT_GT(seen.frame, 0u);
  WriteBytes(folder_ + "/run.tvr", replay);

  // The name the runs go by, from the window's configuration beside the
  // settings (wine gives every program the login name of the machine).
  std::filesystem::create_directories(appData_ + "/tavoni");
  const std::string config = "player-name = wine-player\n";
  WriteBytes(appData_ + "/tavoni/tavoni.conf", std::vector<uint8_t>(config.begin(), config.end()));

  std::string output;
  EXPECT_EQ(Tavoni({"--scores", address_}, &output), 0) << output;
  EXPECT_NE(output.find("No runs yet."), std::string::npos) << output;

  // Given by its Linux path, which wine maps to a drive of its own.
  EXPECT_EQ(Tavoni({"--submit", folder_ + "/run.tvr", "--server", address_}, &output), 0) << output;
  EXPECT_NE(output.find("accepted: " + GroupedNumber(seen.score) + " points as wine-player"), std::string::npos)
      << output;
  EXPECT_NE(output.find("#1 of 1 this week"), std::string::npos) << output;
  // The key, made at the first ranked run, in the profile's folder.
  EXPECT_EQ(Trimmed(ReadText(appData_ + "/tavoni/player.key")).size(), 64u);

  EXPECT_EQ(Tavoni({"--scores", address_}, &output), 0) << output;
  EXPECT_NE(output.find("1  wine-player"), std::string::npos) << output;
  EXPECT_NE(output.find(GroupedNumber(seen.score)), std::string::npos) << output;

  // This build speaks plain HTTP: an https:// address is refused as such.
  EXPECT_EQ(Tavoni({"--scores", "https://127.0.0.1:" + std::to_string(server_.port())}, &output), 2) << output;
  EXPECT_NE(output.find("this build speaks http:// only"), std::string::npos) << output;

  server_.Stop();
  EXPECT_EQ(Tavoni({"--scores", address_}, &output), 1) << output;
  EXPECT_NE(output.find("no answer"), std::string::npos) << output;
}

class WineRankedWindowTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    UseWinePrefix(folder_, &appData_);
    if (IsSkipped() || HasFatalFailure()) return;
    std::filesystem::remove_all(appData_ + "/tavoni");
  }

  void TearDown() override {
    DesktopTest::TearDown();
    if (!appData_.empty()) {
      RunCommand({"wineserver", "-k"}, WineEnvironment(Environment()), folder_, 20000, nullptr);
      std::filesystem::remove_all(appData_ + "/tavoni");
    }
  }

  std::string appData_;
  ScoresServer server_;
};

TEST_F(WineRankedWindowTest, ARankedSessionInTheWindowIsSentAtGameOver) {
  std::string why;
  // The window plays in real time; the margin is the server's default.
  ASSERT_TRUE(server_.Start(folder_ + "/scores.sqlite", {"--workers", "1"}, folder_, &why)) << why;
  std::filesystem::create_directories(appData_ + "/tavoni");
  WriteBytes(appData_ + "/tavoni/tavoni.sav", DefaultSettingsFile());
  const std::string config = "scores-server = http://127.0.0.1:" + std::to_string(server_.port()) +
                             "\nranked = yes\nplayer-name = Wine Window\n";
  WriteBytes(appData_ + "/tavoni/tavoni.conf", std::vector<uint8_t>(config.begin(), config.end()));

  games_.push_back(StartProcess({"wine", std::string(TAVONI_WINDOWS_BUILD) + "/src/app/tavoni.exe", "--scale", "1"},
                                WineEnvironment(Environment()), folder_));
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  ASSERT_TRUE(FindGameWindow(&x, &y, &width, &height)) << ReadText(games_.back().stderrPath);
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  EXPECT_EQ(WaitForPicture(Placement{x, y, 1}, title, WholePicture, "wine-ranked-title"), 0);
  Tool({"xdotool", "mousemove", "--sync", std::to_string(x + 100), std::to_string(y + 100)});
  // A run: the bird flies until it is caught, a few seconds of play.
  PressKey("z");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  PressKey("z");

  std::string said;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (said.find("ranked run accepted") == std::string::npos && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    said = ReadText(games_.back().stderrPath);
  }
  EXPECT_NE(said.find("ranked run accepted: Score "), std::string::npos) << said;
  EXPECT_NE(said.find("#1 of 1 this week"), std::string::npos) << said;
  const Reply run = Request(server_.port(), "GET", "/api/runs/1");
  ASSERT_EQ(run.status, 200) << run.raw;
  EXPECT_EQ(run.body["status"], "accepted") << run.raw;
  EXPECT_EQ(run.body["player"], "Wine Window") << run.raw;
  EXPECT_EQ(Trimmed(ReadText(appData_ + "/tavoni/player.key")).size(), 64u);
}

}  // namespace
