// What a player who starts the game from the desktop's menu learns of a
// failure, in the real program: every message is kept in the log of the
// state folder, and what stops the game from starting is shown in a message
// box where there is a display, and only said where there is none.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "desktop_support.h"
#include "process_support.h"
#include "test_support.h"

namespace {

class DesktopMessagesTest : public DesktopTest {
 protected:
  std::string LogPath() const { return folder_ + "/state/tavoni/tavoni.log"; }

  // The ids of the windows titled tavoni in UTF-8 alone, as SDL titles its
  // message boxes (xdotool finds only the other kind of title).
  std::vector<std::string> Boxes() {
    std::vector<std::string> ids;
    const std::string tree = Tool({"xwininfo", "-root", "-tree"});
    size_t at = 0;
    while ((at = tree.find(" \"tavoni\": ", at)) != std::string::npos) {
      const size_t start = tree.rfind("0x", at);
      if (start != std::string::npos) ids.push_back(tree.substr(start, at - start));
      ++at;
    }
    return ids;
  }

  std::vector<std::string> WaitForBox() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    std::vector<std::string> ids = Boxes();
    while (ids.empty() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ids = Boxes();
    }
    return ids;
  }

  std::string NotATvr() {
    const std::string path = folder_ + "/text.tvr";
    WriteBytes(path, {'h', 'e', 'l', 'l', 'o', '\n'});
    return path;
  }
};

}  // namespace

TEST_F(DesktopMessagesTest, AStartThatFailsWithADisplayShowsWhyInAMessageBoxAndKeepsItInTheLog) {
  StartWindowManager();
  const std::string replay = NotATvr();
  ChildProcess& game = StartGame({"--replay", replay});
  // The box waits for the player.
  const std::vector<std::string> boxes = WaitForBox();
  ASSERT_EQ(boxes.size(), 1u) << "no message box: " << ReadText(game.stderrPath);
  int status = -1;
  EXPECT_FALSE(WaitForExit(game, 500, &status)) << "the program did not wait for the box to be closed";
  Tool({"xdotool", "key", "--window", boxes[0], "Return"});
  ASSERT_TRUE(WaitForExit(game, 10000, &status)) << "Return did not close the box";
  EXPECT_EQ(status, 2);
  const std::string said = ReadText(game.stderrPath);
  EXPECT_NE(said.find("text.tvr: not a tavoni replay"), std::string::npos) << said;
  const std::string log = ReadText(LogPath());
  EXPECT_EQ(log.rfind("# tavoni's messages", 0), 0u) << log;
  EXPECT_NE(log.find("text.tvr: not a tavoni replay"), std::string::npos) << log;
}

TEST_F(DesktopMessagesTest, WithoutADisplayAFailedStartIsSaidAndLoggedAndShowsNoBox) {
  const std::string replay = NotATvr();
  ChildEnvironment env = GameEnvironment();
  env.set.erase(std::remove_if(env.set.begin(), env.set.end(),
                               [](const std::string& entry) { return entry.rfind("DISPLAY=", 0) == 0; }),
                env.set.end());
  env.unset.push_back("DISPLAY");
  ChildProcess game = StartProcess({TAVONI_BINARY, "--replay", replay}, env, folder_);
  int status = -1;
  ASSERT_TRUE(WaitForExit(game, 15000, &status)) << "the program waits without a display";
  EXPECT_EQ(status, 2) << ReadText(game.stderrPath);
  EXPECT_NE(ReadText(game.stderrPath).find("text.tvr: not a tavoni replay"), std::string::npos);
  EXPECT_NE(ReadText(LogPath()).find("text.tvr: not a tavoni replay"), std::string::npos);
  // The window's other messages are kept too: a line of tavoni.conf the
  // game cannot use, said as the window opens.
  mkdir((config_ + "/tavoni").c_str(), 0700);
  WriteBytes(config_ + "/tavoni/tavoni.conf", {'b', 'r', 'o', 'k', 'e', 'n', '\n'});
  WriteDefaultSettings();
  StartAndFind({"--scale", "1"}, 1);
  kill(games_.back().pid, SIGTERM);
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status));
  EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);
  const std::string log = ReadText(LogPath());
  EXPECT_NE(log.find("tavoni.conf:1: not a \"name = value\" line; the line is ignored"), std::string::npos) << log;
}
