// The Windows build under wine, in a virtual X server, driven as a person
// (or Windows itself) would drive it: the window and its picture, a key, the
// close box, a second start, the end of the session, the settings file
// held open by another program, a folder in its place, and Ctrl+C in the
// console. All of it in a profile whose name is not ASCII. Label "windows";
// skipped, with the reason, where wine cannot start.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "desktop_support.h"
#include "process_support.h"
#include "settings/settings.h"
#include "test_support.h"
#include "wine_support.h"

namespace {

std::vector<uint8_t> SettingsFileWith(uint8_t soundOn) {
  SaveRecordLayout record = {};
  ApplyDefaultSettings(record);
  record.soundOn = soundOn;
  record.checksum = SaveRecordChecksum(record);
  std::vector<uint8_t> bytes(SaveRecordBytes);
  EncodeSaveRecord(record, bytes.data());
  return bytes;
}

class WineDesktopTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    programs_ = TAVONI_WINDOWS_BUILD;
    UseWinePrefix(folder_, &appData_);
    if (IsSkipped() || HasFatalFailure()) return;
    // What an earlier test left.
    std::filesystem::remove_all(appData_ + "/tavoni");
    settings_ = appData_ + "/tavoni/tavoni.sav";
  }

  void TearDown() override {
    DesktopTest::TearDown();
    // No program of the prefix outlives the test: the next one starts as
    // the first copy.
    if (!appData_.empty()) RunCommand({"wineserver", "-k"}, WineEnvironment(), folder_, 20000, nullptr);
  }

  ChildEnvironment WineEnvironment() const { return ::WineEnvironment(Environment()); }

  ChildProcess& StartWine(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"wine", programs_ + "/src/app/" + program};
    argv.insert(argv.end(), args.begin(), args.end());
    games_.push_back(StartProcess(argv, WineEnvironment(), folder_));
    return games_.back();
  }

  // The hand inside wine (tests/windows/wine_hand.c); its exit status.
  int Hand(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"wine", programs_ + "/tests/windows/wine-hand.exe"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv, WineEnvironment(), folder_, 30000, nullptr);
  }

  Placement StartWindow(const char* program = "tavoni.exe") {
    StartWine(program, {"--scale", "1"});
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_TRUE(FindGameWindow(&x, &y, &width, &height)) << ReadText(games_.back().stderrPath);
    EXPECT_EQ(width, 240);
    EXPECT_EQ(height, 320);
    return Placement{x, y, 1};
  }

  // Ends the game through its close box; its exit status.
  int CloseAndWait() {
    EXPECT_EQ(Hand({"close", "tavoni"}), 0) << "no window to close";
    int status = -1;
    EXPECT_TRUE(WaitForExit(games_.front(), 20000, &status)) << "the game did not end when its window was closed";
    return status;
  }

  // The game's window is on the screen (not minimised or hidden).
  bool IsViewable() {
    return Tool({"xwininfo", "-id", window_}).find("Map State: IsViewable") != std::string::npos;
  }

  // The names in the program's folder, the settings' temporary files
  // included.
  std::vector<std::string> FilesOfTheProgram() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(appData_ + "/tavoni")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string programs_;
  std::string appData_;
  std::string settings_;
};

TEST_F(WineDesktopTest, TheWindowShowsTheTitleTakesAKeyAndClosingItSavesTheSettingsWhole) {
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  const Picture playing = HeadlessRunStarted(folder_ + "/headless");
  std::filesystem::create_directories(appData_ + "/tavoni");
  WriteBytes(settings_, DefaultSettingsFile());

  const Placement at = StartWindow();
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "wine-title"), 0);
  Tool({"xdotool", "mousemove", "--sync", std::to_string(at.x + 100), std::to_string(at.y + 100)});
  PressKey("z");
  EXPECT_EQ(WaitForPicture(at, playing, ScoreLineStart, "wine-run"), 0);

  // The file goes while the game runs: only the save at the close can put
  // it back.
  std::filesystem::remove(settings_);
  EXPECT_EQ(CloseAndWait(), 0) << ReadText(games_.front().stderrPath);
  EXPECT_EQ(ReadBytes(settings_), DefaultSettingsFile());
  // The window's configuration beside it, and no temporary file left.
  EXPECT_EQ(FilesOfTheProgram(), (std::vector<std::string>{"tavoni.conf", "tavoni.sav"}));
  // The window's place is written back there; the --scale of this start is
  // not (an option of the command line is for that start alone).
  const std::string config = ReadText(appData_ + "/tavoni/tavoni.conf");
  EXPECT_NE(config.find("\nx = "), std::string::npos) << config;
  EXPECT_EQ(config.find("scale = 1"), std::string::npos) << config;
}

TEST_F(WineDesktopTest, ASecondStartBringsTheFirstForwardAndSaysSo) {
  StartWindowManager();
  StartWindow();
  // The running copy's window is put away, minimised.
  Tool({"xdotool", "windowminimize", "--sync", window_});
  ASSERT_FALSE(IsViewable()) << "the window could not be minimised";

  ChildProcess& second = StartWine("tavoni.exe", {"--scale", "2"});
  int status = -1;
  ASSERT_TRUE(WaitForExit(second, 30000, &status)) << "the second start did not end";
  EXPECT_EQ(status, 0);
  // A console's line ends, as Windows writes them.
  EXPECT_EQ(ReadText(second.stderrPath), "tavoni is already running; its window was brought to the front\r\n");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!IsViewable() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(IsViewable()) << "the running copy's window was not shown again";
  EXPECT_EQ(GameWindows().size(), 1u);
  EXPECT_EQ(kill(games_.front().pid, 0), 0) << "the running copy ended";
}

TEST_F(WineDesktopTest, SettingsAreSavedWhileAnotherProgramHoldsTheOldFileOpen) {
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  std::filesystem::create_directories(appData_ + "/tavoni");
  WriteBytes(settings_, DefaultSettingsFile());
  const Placement at = StartWindow();
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "wine-title-held"), 0);
  // Another program reads the file and keeps it open, letting others read
  // and write it but not rename over it, as most programs open files.
  std::vector<std::string> argv = {"wine", programs_ + "/tests/windows/wine-hand.exe", "hold", settings_, "60"};
  games_.push_back(StartProcess(argv, WineEnvironment(), folder_));
  const ChildProcess& holder = games_.back();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ReadText(holder.stdoutPath).find("holding") == std::string::npos && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(ReadText(holder.stdoutPath).find("holding"), std::string::npos) << "the file was not opened elsewhere";

  // M switches the sound off, with the menu's switch, which is saved.
  Tool({"xdotool", "mousemove", "--sync", std::to_string(at.x + 100), std::to_string(at.y + 100)});
  PressKey("m");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(CloseAndWait(), 0) << ReadText(games_.front().stderrPath);
  EXPECT_EQ(ReadBytes(settings_), SettingsFileWith(0)) << ReadText(games_.front().stderrPath);
  EXPECT_EQ(FilesOfTheProgram(), (std::vector<std::string>{"tavoni.conf", "tavoni.sav"}));
}

TEST_F(WineDesktopTest, F2ListsTheBestRunsAndReturnWatchesOneInAWindowOfItsOwnUntilEscape) {
  StartWindowManager();
  ASSERT_TRUE(RecordHeadless(folder_ + "/run.tvr", 400, 0));
  std::filesystem::create_directories(appData_ + "/tavoni/best");
  WriteBytes(settings_, DefaultSettingsFile());
  WriteBytes(appData_ + "/tavoni/best/run-500-1798790400.tvr", ReadBytes(folder_ + "/run.tvr"));

  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  const Placement at = StartWindow();
  const std::string player = window_;
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "wine-best-title"), 0);
  Tool({"xdotool", "windowactivate", "--sync", player});
  Tool({"xdotool", "mousemove", "--sync", std::to_string(at.x + 100), std::to_string(at.y + 100)});
  PressKey("F2");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  PressKey("Return");
  std::vector<std::string> windows;
  for (int i = 0; i < 200 && windows.size() != 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    windows = GameWindows();
  }
  ASSERT_EQ(windows.size(), 2u) << "no window to watch the run in: " << ReadText(games_.front().stderrPath);
  const std::string watcher = windows[0] == player ? windows[1] : windows[0];
  Tool({"xdotool", "windowactivate", "--sync", watcher});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  PressKey("Escape");
  for (int i = 0; i < 200 && windows.size() != 1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    windows = GameWindows();
  }
  ASSERT_EQ(windows.size(), 1u) << "Escape did not close the watching window";
  EXPECT_EQ(windows[0], player);
}

TEST_F(WineDesktopTest, TheEndOfTheSessionSavesTheSettings) {
  std::filesystem::create_directories(appData_ + "/tavoni");
  WriteBytes(settings_, DefaultSettingsFile());
  StartWindow();
  std::filesystem::remove(settings_);
  EXPECT_EQ(Hand({"end-session", "tavoni"}), 0);
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.front(), 20000, &status)) << "the game did not end with the session";
  EXPECT_EQ(status, 0) << ReadText(games_.front().stderrPath);
  EXPECT_EQ(ReadBytes(settings_), DefaultSettingsFile());
}

TEST_F(WineDesktopTest, AFolderInTheSettingsPlaceStaysAndTheConsoleProgramSaysWhy) {
  std::filesystem::create_directories(settings_);
  StartWindow("tavoni-cli.exe");
  EXPECT_EQ(CloseAndWait(), 1);
  EXPECT_TRUE(std::filesystem::is_directory(settings_));
  const std::string said = ReadText(games_.front().stderrPath);
  EXPECT_NE(said.find("tavoni.sav"), std::string::npos) << said;
  EXPECT_NE(said.find("it is a folder"), std::string::npos) << said;
}

TEST_F(WineDesktopTest, CtrlCEndsAHeadlessRunWithItsStateWritten) {
  const std::string state = folder_ + "/end.json";
  ChildProcess& run = StartWine("tavoni-cli.exe", {"--headless", "--random-input", "5", "--frames", "100000000",
                                                   "--state", state});
  // Under way: wine has started the program and its frames run.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  int status = -1;
  ASSERT_FALSE(WaitForExit(run, 10, &status)) << "the run ended by itself: " << ReadText(run.stderrPath);
  // A terminal's Ctrl+C reaches wine as SIGINT, and the program as the
  // console's Ctrl+C.
  kill(run.pid, SIGINT);
  ASSERT_TRUE(WaitForExit(run, 20000, &status)) << "Ctrl+C did not end the run";
  EXPECT_EQ(status, 0) << ReadText(run.stderrPath);
  EXPECT_NE(ReadText(state).find("\"frame\""), std::string::npos) << ReadText(state);
}

}  // namespace
