// One copy at a time, across real processes; and the program's command line
// as a person meets it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "desktop_support.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/shell.h"
#include "process_support.h"
#include "system/system.h"
#include "test_support.h"

namespace {

class InstanceTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    runtime_ = folder_ + "/runtime";
    ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
  }
  void TearDown() override {
    DisableInstanceLookup();
    DeviceTest::TearDown();
  }

  bool Enable() {
    char error[256] = "";
    const bool enabled = EnableInstanceLookup(WindowClassName, (runtime_ + "/tavoni").c_str(), error, sizeof error);
    error_ = error;
    return enabled;
  }

  // Starts over as the program does: the lookup finds no other copy, which
  // takes the lock, then the window is made.
  bool BecomeTheRunningCopy() {
    ResetSystem();
    ResetPlatformState();
    if (!Enable() || FindWindow(WindowClassName, nullptr) != nullptr) return false;
    return RegisterWindowClass(nullptr) && CreateMainWindow(nullptr, SW_SHOW);
  }

  // The real program, started as a person would, with this test's folders.
  ChildProcess StartGame(const std::vector<std::string>& args, bool withDisplay) {
    std::vector<std::string> argv = {TAVONI_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildEnvironment env;
    env.set = {"XDG_RUNTIME_DIR=" + runtime_, "XDG_DATA_HOME=" + folder_ + "/data",
               "XDG_STATE_HOME=" + folder_ + "/state"};
    AddLeakCheck(&env);
    if (!withDisplay) env.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    return StartProcess(argv, env, folder_);
  }

  // Waits for the child as the running copy does its work: draining its
  // events (and so answering later starts) many times a second.
  bool ServeUntilExit(ChildProcess& child, int* status) {
    for (int i = 0; i < 1000; ++i) {
      PresentAndPump();
      if (WaitForExit(child, 20, status)) return true;
    }
    return false;
  }

  std::string runtime_;
  std::string error_;
};

}  // namespace

TEST_F(InstanceTest, ASecondProcessAsksTheRunningOneToShowItselfAndEnds) {
  // This process is the running copy, its window hidden.
  ASSERT_TRUE(BecomeTheRunningCopy()) << error_;
  ShowWindow(PlatformState.window, SW_HIDE);

  // The real program started again: no display is there to open, so it would
  // fail if it tried; it must not even get that far.
  ChildProcess second = StartGame({}, false);
  int status = -1;
  ASSERT_TRUE(ServeUntilExit(second, &status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadText(second.stderrPath), "tavoni is already running; its window was brought to the front\n");
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/data/tavoni/tavoni.sav"));

  // The request is served at the next drain: the window is shown and raised.
  PresentAndPump();
  EXPECT_TRUE(IsWindowVisible(PlatformState.window));
  EXPECT_EQ(VirtualRaises(), 1u);
}

TEST_F(InstanceTest, ASecondStartToACopyThatDoesNotAnswerSaysSoWithinALimit) {
  // This process is the running copy, and it drains no events while the
  // second start runs: as a stopped (kill -STOP) or hung copy. Once with
  // its queue of requests full, where a blocking send would wait for ever.
  for (const bool queueFull : {false, true}) {
    ASSERT_TRUE(BecomeTheRunningCopy()) << error_;
    ShowWindow(PlatformState.window, SW_HIDE);
    if (queueFull) {
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s/tavoni/instance.sock", runtime_.c_str());
      const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
      ASSERT_GE(fd, 0);
      int queued = 0;
      while (queued < 10000 && sendto(fd, "show", 4, 0, reinterpret_cast<sockaddr*>(&address), sizeof address) == 4) {
        ++queued;
      }
      EXPECT_EQ(errno, EAGAIN) << "the queue did not fill";
      close(fd);
    }
    ChildProcess second = StartGame({}, false);
    int status = -1;
    ASSERT_TRUE(WaitForExit(second, 20000, &status)) << "the second start hangs (queue full: " << queueFull << ")";
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadText(second.stderrPath), "tavoni is already running but does not answer\n") << queueFull;
    DisableInstanceLookup();
  }
}

TEST_F(InstanceTest, ASecondStartTouchesNoneOfTheRunningCopysFiles) {
  ASSERT_TRUE(BecomeTheRunningCopy()) << error_;
  // What the running copy has written so far.
  const std::string hashes = folder_ + "/run.hashes";
  const std::string state = folder_ + "/run.json";
  WriteBytes(hashes, {'1', ' ', '0', '\n'});
  WriteBytes(state, {'{', '}', '\n'});
  const std::vector<std::string> before = {"run.hashes", "run.json"};

  ChildProcess second = StartGame({"--record", folder_ + "/run.tvr", "--hashes", hashes, "--state", state}, false);
  int status = -1;
  ASSERT_TRUE(ServeUntilExit(second, &status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadText(second.stderrPath), "tavoni is already running; its window was brought to the front\n");
  EXPECT_EQ(ReadText(hashes), "1 0\n");
  EXPECT_EQ(ReadText(state), "{}\n");
  // No file was made beside them (a recording's temporary file, say).
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    const std::string name = entry.path().filename();
    if (name.find(".tvr") != std::string::npos) names.push_back(name);
  }
  EXPECT_EQ(names, std::vector<std::string>{});
}

TEST_F(InstanceTest, TheLockLivesInTheRuntimeFolderElseInTheUsersCache) {
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved;
  for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"}) {
    const char* value = std::getenv(name);
    saved.push_back({name, value ? value : "", value != nullptr});
  }
  WriteBytes(folder_ + "/plain", {1});
  struct Case {
    const char* what;
    std::string runtime;  // "": not set
    std::string cache;
    std::string home;
    std::string folder;   // where the lock goes; "" when the rule is given up
  };
  const std::vector<Case> cases = {
      {"the runtime folder", runtime_, folder_ + "/cache", folder_ + "/home", runtime_ + "/tavoni"},
      {"no runtime folder: the cache folder", "", folder_ + "/cache", folder_ + "/home", folder_ + "/cache/tavoni"},
      {"a relative cache folder: the home's", "", "relative", folder_ + "/home", folder_ + "/home/.cache/tavoni"},
      {"a runtime folder others may enter", folder_ + "/open", folder_ + "/cache2", folder_ + "/home",
       folder_ + "/cache2/tavoni"},
      {"nowhere usable", "", folder_ + "/plain/cache", folder_ + "/plain", ""},
  };
  ASSERT_EQ(mkdir((folder_ + "/open").c_str(), 0755), 0);
  ASSERT_EQ(chmod((folder_ + "/open").c_str(), 0755), 0);
  for (const Case& c : cases) {
    DisableInstanceLookup();
    ResetSystem();
    if (!c.runtime.empty()) {
      setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    setenv("XDG_CACHE_HOME", c.cache.c_str(), 1);
    setenv("HOME", c.home.c_str(), 1);
    char error[256] = "";
    const bool enabled = EnableInstanceLookup(WindowClassName, nullptr, error, sizeof error);
    if (c.folder.empty()) {
      EXPECT_FALSE(enabled) << c.what;
      EXPECT_NE(std::string(error).find(folder_ + "/plain"), std::string::npos) << c.what << ": " << error;
      continue;
    }
    ASSERT_TRUE(enabled) << c.what << ": " << error;
    EXPECT_EQ(FindWindow(WindowClassName, nullptr), nullptr) << c.what;
    struct stat info;
    ASSERT_EQ(lstat((c.folder + "/instance.lock").c_str(), &info), 0) << c.what;
    ASSERT_EQ(lstat(c.folder.c_str(), &info), 0) << c.what;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what;
  }
  for (const Saved& s : saved) {
    if (s.set) {
      setenv(s.name, s.value.c_str(), 1);
    } else {
      unsetenv(s.name);
    }
  }
}

TEST_F(InstanceTest, TheLockIsHeldForTheLifeOfTheProcessThatTookIt) {
  // A child process takes the lock and waits for a request; this one is
  // then the second start.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    int requests = 0;
    if (BecomeTheRunningCopy()) {
      const char one = 1;
      if (write(ready[1], &one, 1) != 1) _exit(99);
      for (int i = 0; i < 1000 && requests == 0; ++i) {
        PumpHostEvents();
        requests = static_cast<int>(VirtualRaises());
        usleep(5000);
      }
    }
    _exit(requests == 1 ? 0 : 1);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);

  // Here there is no window: the one found lives in the child.
  ResetSystem();
  ASSERT_TRUE(Enable()) << error_;
  HWND other = FindWindow(WindowClassName, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(ShowWindow(other, SW_SHOW), 1);
  int raw = 0;
  ASSERT_EQ(waitpid(child, &raw, 0), child);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);

  // With that process gone, the lock is free again.
  DisableInstanceLookup();
  ASSERT_TRUE(Enable()) << error_;
  EXPECT_EQ(FindWindow(WindowClassName, nullptr), nullptr);
}

TEST_F(InstanceTest, OnlyAPrivateFolderOfTheUserIsUsed) {
  // A child process is the running copy, in a proper folder.
  const std::string target = runtime_ + "/target";
  ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
  int ready[2];
  int done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    close(done[1]);
    char error[256];
    ResetSystem();
    ResetPlatformState();
    // As the program does: the lookup finds no other copy, which takes the
    // lock, then the window is made.
    const bool running = EnableInstanceLookup(WindowClassName, target.c_str(), error, sizeof error) &&
                         FindWindow(WindowClassName, nullptr) == nullptr && RegisterWindowClass(nullptr) &&
                         CreateMainWindow(nullptr, SW_SHOW);
    const char one = running ? 1 : 0;
    if (write(ready[1], &one, 1) != 1) _exit(99);
    char byte;
    while (read(done[0], &byte, 1) > 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(done[0]);
  char running = 0;
  ASSERT_EQ(read(ready[0], &running, 1), 1);
  close(ready[0]);
  ASSERT_EQ(running, 1);
  ResetSystem();
  ResetPlatformState();

  const std::string open = runtime_ + "/open";
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(chmod(open.c_str(), 0755), 0);
  const std::string link = runtime_ + "/link";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  char error[256];
  EXPECT_FALSE(EnableInstanceLookup(WindowClassName, open.c_str(), error, sizeof error));
  EXPECT_NE(std::string(error).find(open), std::string::npos);
  EXPECT_FALSE(EnableInstanceLookup(WindowClassName, link.c_str(), error, sizeof error));
  // The link leads to the running copy's folder, but it is not followed.
  EXPECT_EQ(FindWindow(WindowClassName, nullptr), nullptr);
  if (geteuid() == 0) {
    // Someone else's folder, even with the right mode.
    const std::string foreign = runtime_ + "/foreign";
    ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(EnableInstanceLookup(WindowClassName, foreign.c_str(), error, sizeof error));
  }
  // Turned off, the lookup finds only this process's windows: not the
  // running copy's, which a proper folder finds.
  EXPECT_EQ(FindWindow(WindowClassName, nullptr), nullptr);
  EXPECT_TRUE(EnableInstanceLookup(WindowClassName, target.c_str(), error, sizeof error));
  EXPECT_NE(FindWindow(WindowClassName, nullptr), nullptr);
  close(done[1]);
  int raw = 0;
  ASSERT_EQ(waitpid(child, &raw, 0), child);
}

TEST_F(InstanceTest, CommandLine) {
  int status = -1;
  ChildProcess help = StartGame({"--help"}, false);
  ASSERT_TRUE(WaitForExit(help, 20000, &status));
  EXPECT_EQ(status, 0);
  const std::string usage = ReadText(help.stdoutPath);
  for (const char* option : {"--scale", "--fullscreen", "--display", "--help", "--version", "gray4"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }

  ChildProcess version = StartGame({"--version"}, false);
  ASSERT_TRUE(WaitForExit(version, 20000, &status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadText(version.stdoutPath).rfind("tavoni ", 0), 0u);

  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"--scale", "0"}, {"--scale=17"}, {"--display", "grey"}, {"--frobnicate"}}) {
    ChildProcess bad = StartGame(wrong, false);
    ASSERT_TRUE(WaitForExit(bad, 20000, &status));
    EXPECT_EQ(status, 2) << wrong[0];
    EXPECT_NE(ReadText(bad.stderrPath).find("tavoni: "), std::string::npos);
  }

  // Nowhere to show a window: a clear message and status 1.
  ChildProcess blind = StartGame({"--display", "gray2"}, false);
  ASSERT_TRUE(WaitForExit(blind, 20000, &status));
  EXPECT_EQ(status, 1);
  EXPECT_NE(ReadText(blind.stderrPath).find("tavoni: cannot open a display"), std::string::npos);
}

TEST_F(InstanceTest, ALockThatCannotBeHadLetsTheProgramRunAlone) {
  // The lock's name leads elsewhere: it is not followed, and the start goes
  // on as if no other copy ran.
  const std::string folder = runtime_ + "/tavoni";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(symlink((runtime_ + "/elsewhere").c_str(), (folder + "/instance.lock").c_str()), 0);
  ResetSystem();
  ASSERT_TRUE(Enable()) << error_;
  EXPECT_EQ(FindWindow(WindowClassName, nullptr), nullptr);
  EXPECT_FALSE(std::filesystem::exists(runtime_ + "/elsewhere"));
}
