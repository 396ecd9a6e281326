// The desktop host's configuration file on disk: which files it reads,
// which it leaves alone, and how it is written back (never through a link
// it did not choose, its mode and its other lines kept, two copies at once).
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "hosts/sdl/host_config.h"
#include "hosts/sdl/screen_fit.h"
#include "hosts/sdl/window_memory.h"
#include "process_support.h"
#include "test_support.h"

namespace {

// User and group id for the cases that run as root: files are given to it, and a child process
// takes it on. It has to differ from root's.
constexpr uid_t Nobody = 65534;

// What lstat tells of one name. The default values stand for a name that does not exist, so two
// looks at a missing file are equal and a case can check that nothing was created there.
struct FileLook {
  bool there = false;
  mode_t mode = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::string target;  // of a link
};

// Uses lstat, so a link is described as itself and not as the file it leads to. Nothing is opened,
// so looking at a pipe cannot block.
FileLook Look(const std::string& path) {
  FileLook look;
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return look;
  look.there = true;
  look.mode = info.st_mode;
  look.inode = info.st_ino;
  look.size = info.st_size;
  if (S_ISLNK(info.st_mode)) {
    char target[4096];
    // readlink writes no terminating zero, so the text is taken by the returned length.
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n > 0) look.target.assign(target, static_cast<size_t>(n));
  }
  return look;
}

// The inode is part of the comparison because a new file renamed over the old one can have the
// same mode and size. The contents themselves are not compared.
bool Same(const FileLook& a, const FileLook& b) {
  return a.there == b.there && a.mode == b.mode && a.inode == b.inode && a.size == b.size && a.target == b.target;
}


void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// ReadHostConfig with its report, never waiting for ever: a reader stuck on
// a pipe is freed by opening the pipe's other end, and the case fails.
bool ReadWithin(const std::string& path, HostConfig* config, std::string* said) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* report = open_memstream(&buffer, &size);
  // The read runs on its own thread so that the wait below can run out. The lambda holds
  // references to this function's locals, so get() must return before they go.
  std::future<bool> read = std::async(std::launch::async, [&] { return ReadHostConfig(path, config, report); });
  bool result = false;
  if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "reading " << path << " waits";
    // A write-only open with O_NONBLOCK fails at once when no reader has the pipe open, so this
    // cannot get stuck too. Opening and closing it gives a blocked reader its end of file.
    const int freeing = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (freeing >= 0) close(freeing);
  }
  result = read.get();
  // The memory stream settles buffer and size only when it is flushed or closed, so it is closed
  // before the text is copied. The buffer then belongs to the caller and is freed here.
  std::fclose(report);
  said->assign(buffer, size);
  free(buffer);
  return result;
}

// The first field is the width, which the link case looks for in the written file as "width =
// 600".
const HostConfigWindow AWindow = {600, 700, 10, 20, 0, 70};

class HostConfigFileTest : public DeviceTest {};

}  // namespace

// The two large files carry the same binding, one after the comments and one before the long line.
// The right key must still be SDLK_RIGHT in both, so neither the start nor the end of a refused
// file may take effect.
TEST_F(HostConfigFileTest, AConfigurationTheGameCannotUseIsSaidOnceGivesTheDefaultsAndIsLeftAlone) {
  const std::string binding = "right = D\n";
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* why;
  } cases[] = {
      {"a pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "it is not a regular file"},
      {"a folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }, "it is a folder"},
      {"2.2 MB of comments, a binding at the end",
       [&](const std::string& p) { WriteText(p, std::string(2200000, '#') + "\n" + binding); },
       "it is larger than 1048576 bytes"},
      {"a 10 MB line", [&](const std::string& p) { WriteText(p, binding + "x = " + std::string(10000000, '1') + "\n"); },
       "it is larger than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    const std::string path = folder_ + "/" + c.what + ".conf";
    c.make(path);
    const FileLook before = Look(path);
    HostConfig config = DefaultHostConfig();
    std::string said;
    EXPECT_FALSE(ReadWithin(path, &config, &said)) << c.what;
    EXPECT_EQ(said, "tavoni: cannot read " + path + ": " + c.why + "; using the defaults, and the file is left as it is\n")
        << c.what;
    // This flag carries the refusal from the read to the write at the end: WriteWindowMemory must
    // then report success without touching the file.
    EXPECT_EQ(config.leaveFileAlone, 1) << c.what;
    EXPECT_EQ(config.bindings.keys[InputButtonRight][0], SDLK_RIGHT) << c.what;
    // At the end: nothing written, nothing said again.
    PlanWindow(config, 1, false);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(WriteWindowMemory(config, path)) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    EXPECT_TRUE(Same(Look(path), before)) << c.what;
  }
}

TEST_F(HostConfigFileTest, AnUnreadableConfigurationIsLeftAsItIs) {
  // Root reads every file: the case runs as another user where this one is
  // root, in a child process.
  const std::string folder = folder_ + "/own";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string path = folder + "/tavoni.conf";
  WriteText(path, "right = D\nvolume = 40\n");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  const bool root = geteuid() == 0;
  if (root) {
    // The other user must be able to pass through the test's folder to reach its own. That inner
    // folder is handed over as well, so the child could write there, and an unchanged file is not
    // just the folder refusing.
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    ASSERT_EQ(chown(folder.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(chown(path.c_str(), Nobody, Nobody), 0);
  }
  const FileLook before = Look(path);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, since after setuid the process no longer has the right to do it.
    // The child leaves by _exit so that it neither runs the remaining tests nor flushes output
    // buffers copied from the parent.
    if (root && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(10);
    HostConfig config = DefaultHostConfig();
    FILE* quiet = std::fopen("/dev/null", "w");
    if (ReadHostConfig(path, &config, quiet)) _exit(11);
    if (config.volume != 100 || !config.leaveFileAlone) _exit(12);
    PlanWindow(config, 1, false);
    if (!WriteWindowMemory(config, path)) _exit(13);
    _exit(0);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no other user; 11: read; 12: not the defaults; 13: a write failed";
  EXPECT_TRUE(Same(Look(path), before));
}

TEST_F(HostConfigFileTest, TheWriteBackNeverGoesThroughALinkItDidNotChoose) {
  const std::string path = folder_ + "/tavoni.conf";
  const std::string decoy = folder_ + "/decoy.txt";
  const std::string elsewhere = folder_ + "/dotfiles-tavoni.conf";
  const std::string pipe = folder_ + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::function<void()> plant;
    bool written;          // the configuration is written (where path leads)
    std::string leftAlone; // a file that must stay as it is
  };
  // The expected result depends on where the link leads: a regular file of the same user is
  // written through it, while a missing target, a pipe or another user's file is refused.
  std::vector<Case> cases = {
      {"a link at the old temporary name", [&] { symlink(decoy.c_str(), (path + ".tmp").c_str()); }, true, decoy},
      {"a dangling link", [&] { symlink((folder_ + "/nothing").c_str(), path.c_str()); }, false, folder_ + "/nothing"},
      {"a link to a pipe", [&] { symlink(pipe.c_str(), path.c_str()); }, false, pipe},
      {"a link to a regular file of the player's (a dotfile manager)",
       [&] {
         WriteText(elsewhere, "# kept elsewhere\n");
         symlink(elsewhere.c_str(), path.c_str());
       },
       true, decoy},
  };
  // Only root can give a file to another user.
  if (geteuid() == 0) {
    cases.push_back({"a link to a file of another user",
                     [&] {
                       WriteText(elsewhere, "# not mine\n");
                       ASSERT_EQ(chown(elsewhere.c_str(), Nobody, Nobody), 0);
                       symlink(elsewhere.c_str(), path.c_str());
                     },
                     false, elsewhere});
  }
  for (const auto& c : cases) {
    // Clears what the previous case planted; names that do not exist are simply skipped. unlink
    // removes a link and not its target, and the pipe is left out because it is made once for all
    // cases.
    for (const std::string& p : {path, path + ".tmp", decoy, elsewhere, folder_ + "/nothing"}) unlink(p.c_str());
    WriteText(decoy, "the decoy\n");
    c.plant();
    const FileLook pathBefore = Look(path);
    const FileLook aloneBefore = Look(c.leftAlone);
    std::string error;
    EXPECT_EQ(WriteHostConfig(path, AWindow, &error), c.written) << c.what << ": " << error;
    EXPECT_TRUE(Same(Look(c.leftAlone), aloneBefore)) << c.what;
    if (!c.written) {
      // rfind with position 0 finds the text only at the very start, so this checks the message's
      // beginning and leaves the reason after it open.
      EXPECT_EQ(error.rfind(path + " is not written back: ", 0), 0u) << c.what << ": " << error;
      EXPECT_TRUE(Same(Look(path), pathBefore)) << c.what;
      continue;
    }
    // Written where the player's link leads, the link itself kept.
    const std::string target = S_ISLNK(pathBefore.mode) ? elsewhere : path;
    EXPECT_TRUE(S_ISREG(Look(target).mode)) << c.what;
    EXPECT_NE(ReadText(target).find("width = 600\n"), std::string::npos) << c.what;
    // An equal look includes the link's inode and target, so a write that replaced the link with a
    // regular file would fail here.
    if (S_ISLNK(pathBefore.mode)) {
      EXPECT_TRUE(Same(Look(path), pathBefore)) << c.what;
    }
    EXPECT_EQ(ReadText(decoy), "the decoy\n") << c.what;
  }
}

TEST_F(HostConfigFileTest, TheWriteBackKeepsTheFilesModeAndTellsAFailure) {
  const std::string path = folder_ + "/tavoni.conf";
  for (const mode_t mode : {0644, 0640, 0600}) {
    WriteText(path, "right = D\n");
    // The mode is set explicitly because the one a new file gets depends on the process's umask.
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    std::string error;
    ASSERT_TRUE(WriteHostConfig(path, AWindow, &error)) << error;
    EXPECT_EQ(Look(path).mode & 07777, mode);
    EXPECT_EQ(ReadText(path).rfind("right = D\n", 0), 0u);
  }
  // A file where its folder should be: not written, and said.
  const std::string plain = folder_ + "/plain";
  // A regular file used as a folder makes the system refuse the path with "Not a directory", which
  // holds for root too, unlike a refusal by permissions.
  WriteText(plain, "x");
  HostConfig config = DefaultHostConfig();
  PlanWindow(config, 1, false);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteWindowMemory(config, plain + "/tavoni.conf"));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, std::string("tavoni: ") + WindowMemoryProblem() + "\n");
  EXPECT_NE(said.find("cannot write " + plain + "/tavoni.conf: " + plain + ": Not a directory"), std::string::npos)
      << said;
}

TEST_F(HostConfigFileTest, TwoCopiesWritingBackAtOnceNeverCollide) {
  const std::string path = folder_ + "/tavoni.conf";
  WriteText(path, "# mine\nright = D\n");
  // Each thread counts into its own variable, read only after join, so the counters need no lock.
  // The widths 600 and 601 tell whose write came last.
  auto writer = [&](int32_t width, int* failures) {
    for (int i = 0; i < 60; ++i) {
      std::string error;
      if (!WriteHostConfig(path, HostConfigWindow{width, 700, 0, 0, 0, 50}, &error)) ++*failures;
    }
  };
  int failuresA = 0;
  int failuresB = 0;
  std::thread a(writer, 600, &failuresA);
  std::thread b(writer, 601, &failuresB);
  a.join();
  b.join();
  EXPECT_EQ(failuresA + failuresB, 0);
  // The file is one of the two whole texts, and nothing else is left.
  const std::string text = ReadText(path);
  // After 120 writes the text must equal one single update of the original, so a write replaces
  // the window lines already there and does not add them again.
  EXPECT_TRUE(text == UpdatedHostConfigText("# mine\nright = D\n", HostConfigWindow{600, 700, 0, 0, 0, 50}) ||
              text == UpdatedHostConfigText("# mine\nright = D\n", HostConfigWindow{601, 700, 0, 0, 0, 50}))
      << text;
  // Counts everything in the folder but the configuration, so a temporary file left by either
  // writer shows.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) entries += entry.path() != path ? 1 : 0;
  EXPECT_EQ(entries, 0);
}

TEST(WindowPlan, TheWindowNeverOpensLargerThanTheScreen) {
  // SDL's dummy video driver has one screen of 1024 x 768.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  // On the full 1024 x 768 the height decides: 320 x 2 = 640 fits and 320 x 3 = 960 does not, so
  // the scale cannot exceed 2, a window of 480 x 640.
  const int32_t fits = LargestWindowScale(usable.w, usable.h);
  // Larger than the screen both ways. The stored size is cut to the usable width and height
  // separately, without keeping the picture's proportions, and a scale option of 0 lets it count.
  HostConfig sized = DefaultHostConfig();
  sized.width = 5000;
  sized.height = 6000;
  HostConfig placed = sized;
  placed.havePosition = 1;
  const struct {
    const char* what;
    HostConfig config;
    int scaleOption;
    int32_t width;
    int32_t height;
  } cases[] = {
      {"--scale 16", DefaultHostConfig(), 16, 240 * fits, 320 * fits},
      {"--scale 1", DefaultHostConfig(), 1, 240, 320},
      {"a stored size", sized, 0, usable.w, usable.h},
      {"a stored size and place", placed, 0, usable.w, usable.h},
  };
  for (const auto& c : cases) {
    const WindowPlan plan = PlanWindow(c.config, c.scaleOption, false);
    EXPECT_EQ(plan.rect.width, c.width) << c.what;
    EXPECT_EQ(plan.rect.height, c.height) << c.what;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
