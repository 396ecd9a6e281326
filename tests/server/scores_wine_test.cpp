// The Windows build's scores client under wine, against a real tavoni-scores
// on 127.0.0.1 with a SQLite file: tavoni.exe --submit sends a ranked run
// recorded by the native program and prints the verdict, --scores prints
// the table, and a server that is gone is said. The player's key is made in
// the wine profile's application data, whose name is not ASCII. Label
// "windows"; skipped, with the reason, where the Windows build is not made
// or wine cannot start.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/scores_client.h"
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

  server_.Stop();
  EXPECT_EQ(Tavoni({"--scores", address_}, &output), 1) << output;
  EXPECT_NE(output.find("no answer"), std::string::npos) << output;
}

}  // namespace
