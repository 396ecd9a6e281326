// The real program in a virtual X server, driven as a person would drive it:
// its window is looked at in screenshots and compared with the frames that
// the game draws headless for the same input.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include <string>
#include <vector>

#include "desktop_support.h"
#include "process_support.h"
#include "test_support.h"

// Xlib itself, for what no command-line tool sends: the messages of a drag.
#include <X11/Xlib.h>

TEST_F(DesktopTest, TitleThenMenuThenQuitWritesTheSettings) {
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  const Picture menu = Headless(folder_ + "/headless", DisplayColor,
                                {{3, ScriptStep::PenDown, CornerX, CornerY}, {4, ScriptStep::PenUp, 0, 0}}, 6);

  // The default size is the largest whole factor that fits: 2 on 1024 x 768.
  // At the first start of all the controls card lies over the title, and a
  // click takes it away without starting a run.
  const Placement at = StartAndFind({}, 2);
  EXPECT_EQ(WaitForPicture(at, title, Region{0, 0, 240, 60}, "title-above-the-card"), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_GT(Mismatches(Shoot(), at, title, Region{0, 80, 240, 150}), 1000) << "no controls card";
  Tap(at, 120, 160);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "title"), 0);

  Tap(at, CornerX, CornerY);
  EXPECT_EQ(WaitForPicture(at, menu, WholePicture, "menu"), 0);

  Tap(at, QuitX, QuitY);
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status)) << "the game did not end after Quit";
  EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);
  EXPECT_EQ(ReadBytes(data_ + "/tavoni/tavoni.sav"), DefaultSettingsFile());
}

TEST_F(DesktopTest, AKeyStartsARunAndEscapeOpensTheMenu) {
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  const Picture playing = HeadlessRunStarted(folder_ + "/headless");
  const Picture menu = Headless(folder_ + "/headless", DisplayColor,
                                {{3, ScriptStep::PenDown, CornerX, CornerY}, {4, ScriptStep::PenUp, 0, 0}}, 6);

  WriteDefaultSettings();
  const Placement at = StartAndFind({"--scale", "1"}, 1);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "title"), 0);

  // The keyboard goes to the window under the pointer.
  Tool({"xdotool", "mousemove", "--sync", std::to_string(at.x + 100), std::to_string(at.y + 100)});
  PressKey("z");
  EXPECT_EQ(WaitForPicture(at, playing, ScoreLineStart, "run"), 0);
  EXPECT_GT(Mismatches(Shoot(), at, title, WholePicture), 0);

  PressKey("Escape");
  EXPECT_EQ(WaitForPicture(at, menu, WholePicture, "menu-by-escape"), 0);

  // Asked to end by the system: the game ends as "Quit" does.
  kill(games_.back().pid, SIGTERM);
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(data_ + "/tavoni/tavoni.sav").size(), 44u);
}

TEST_F(DesktopTest, ASecondStartHandsOverToTheRunningCopyAndEnds) {
  StartAndFind({"--scale", "1"}, 1);
  const pid_t firstPid = games_.back().pid;

  StartGame({"--scale", "3"});
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 15000, &status)) << "the second start did not end";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadText(games_.back().stderrPath), "tavoni is already running; its window was brought to the front\n");
  EXPECT_EQ(GameWindows().size(), 1u);
  EXPECT_EQ(kill(firstPid, 0), 0) << "the running copy ended";
}

TEST_F(DesktopTest, TheWindowKeepsThePictureSharpAndCentredAndShowsGreyDisplaysInGrey) {
  const Picture title = Headless(folder_ + "/headless", DisplayGray2, {}, 3);
  const Picture menu = Headless(folder_ + "/headless", DisplayGray2,
                                {{3, ScriptStep::PenDown, CornerX, CornerY}, {4, ScriptStep::PenUp, 0, 0}}, 6);
  WriteDefaultSettings();
  const Placement at = StartAndFind({"--scale", "1", "--display", "gray2"}, 1);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "grey"), 0);

  // Made larger, the window shows the largest whole multiple that fits, in
  // the middle, with black bars around it.
  Tool({"xdotool", "windowsize", "--sync", window_, "700", "740"});
  Tool({"xdotool", "windowmove", "--sync", window_, "100", "10"});
  const Placement larger = {100 + (700 - 480) / 2, 10 + (740 - 640) / 2, 2};
  EXPECT_EQ(WaitForPicture(larger, title, WholePicture, "resized"), 0);

  // Touches find their pixels through the new scale and bars.
  Tap(larger, CornerX, CornerY);
  EXPECT_EQ(WaitForPicture(larger, menu, WholePicture, "resized-menu"), 0);
  Tap(larger, QuitX, QuitY);
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status)) << "the game did not end after Quit";
  EXPECT_EQ(status, 0);
}

TEST_F(DesktopTest, AWindowShownAgainGetsItsPictureBackThoughTheFrameIsUnchanged) {
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  WriteDefaultSettings();
  const Placement at = StartAndFind({"--scale", "1"}, 1);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "title"), 0);

  // Hidden and shown again, the window has lost its pixels (the virtual
  // server keeps none), while the title's frames stay the same: only the
  // repaint of the expose brings the picture back.
  Tool({"xdotool", "windowunmap", "--sync", window_});
  Tool({"xdotool", "windowmap", "--sync", window_});
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "shown-again"), 0);
}

// The settings file's identity: a save puts a new file in its place.
ino_t FileIdentity(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(DesktopTest, AClosedTerminalEndsTheGameAsQuitDoes) {
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  WriteDefaultSettings();
  const ino_t before = FileIdentity(data_ + "/tavoni/tavoni.sav");
  const Placement at = StartAndFind({"--scale", "1"}, 1);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "hangup-title"), 0);
  kill(games_.back().pid, SIGHUP);
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status)) << "the game did not end on SIGHUP";
  EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);
  EXPECT_EQ(ReadBytes(data_ + "/tavoni/tavoni.sav"), DefaultSettingsFile());
  EXPECT_NE(FileIdentity(data_ + "/tavoni/tavoni.sav"), before) << "the settings were not saved";
}

TEST_F(DesktopTest, LosingTheDisplaySavesTheSettingsAndEndsWithAMessage) {
  const Picture title = Headless(folder_ + "/headless", DisplayColor, {}, 3);
  WriteDefaultSettings();
  const ino_t before = FileIdentity(data_ + "/tavoni/tavoni.sav");
  const Placement at = StartAndFind({"--scale", "1"}, 1);
  EXPECT_EQ(WaitForPicture(at, title, WholePicture, "lost-title"), 0);
  // The X server goes away under the running game.
  StopProcess(server_, 3000);
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 15000, &status)) << "the game did not end without its display";
  const std::string said = ReadText(games_.back().stderrPath);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("tavoni: the connection to the display was lost"), std::string::npos) << said;
  EXPECT_EQ(ReadBytes(data_ + "/tavoni/tavoni.sav"), DefaultSettingsFile());
  EXPECT_NE(FileIdentity(data_ + "/tavoni/tavoni.sav"), before) << "the settings were not saved";
  // The window's configuration is written with them (the size came from
  // the command line, and stays unwritten).
  const std::string config = ReadText(config_ + "/tavoni/tavoni.conf");
  EXPECT_NE(config.find("\nx = "), std::string::npos) << config;
  EXPECT_EQ(config.find("\nscale = "), std::string::npos) << config;
  EXPECT_NE(config.find("volume = 100\n"), std::string::npos) << config;
}

namespace {

// Sends the game's window a drag's "position" message naming source as the
// window dragged from, as a file manager does while a file is dragged over.
void SendDragPosition(Display* x, Window game, Window source) {
  XEvent message = {};
  message.xclient.type = ClientMessage;
  message.xclient.window = game;
  message.xclient.format = 32;
  message.xclient.message_type = XInternAtom(x, "XdndPosition", False);
  message.xclient.data.l[0] = static_cast<long>(source);
  XSendEvent(x, game, False, NoEventMask, &message);
  XFlush(x);
}

// Waits for the game's answer to a drag message, sent to source.
bool AnswerCame(Display* x, Window source) {
  const Atom status = XInternAtom(x, "XdndStatus", False);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    XEvent event;
    if (XCheckTypedWindowEvent(x, source, ClientMessage, &event) && event.xclient.message_type == status) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace

// Another program's window can close while the game is answering it: the
// error the X server answers with does not end the game.
TEST_F(DesktopTest, AWindowGoneBeforeTheGameAnswersItDoesNotEndTheGame) {
  StartAndFind({"--scale", "1"}, 1);
  Display* x = XOpenDisplay(display_.c_str());
  ASSERT_NE(x, nullptr);
  const Window game = std::stoul(window_);
  const Window root = DefaultRootWindow(x);
  const Window source = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
  const Window gone = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(x, gone);
  XSync(x, False);
  // The game answers the message from the window gone first; once it has
  // answered the next, the server's error is on its way back; once it has
  // answered the one after, it has read that error and lived on.
  SendDragPosition(x, game, gone);
  SendDragPosition(x, game, source);
  EXPECT_TRUE(AnswerCame(x, source)) << ReadText(games_.back().stderrPath);
  SendDragPosition(x, game, source);
  EXPECT_TRUE(AnswerCame(x, source)) << ReadText(games_.back().stderrPath);
  XCloseDisplay(x);
  kill(games_.back().pid, SIGHUP);
  int status = -1;
  ASSERT_TRUE(WaitForExit(games_.back(), 10000, &status)) << "the game did not end on SIGHUP";
  EXPECT_EQ(status, 0) << ReadText(games_.back().stderrPath);
}
