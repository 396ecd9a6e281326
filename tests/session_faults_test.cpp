// The real program's files when things go wrong around it: a settings file
// that cannot be written at exit or read at start, links planted at the
// names of its temporary files, a headless run that must leave the player's
// settings alone, a run ended by a signal or killed outright.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/launch_options.h"
#include "app/replay_format.h"
#include "app/session_runner.h"
#include "process_support.h"
#include "settings/settings.h"
#include "test_support.h"

namespace {

// Finds the first place where the name stands quoted and followed by a colon and one space, then
// reads the digits after it: "frame": 57 gives 57. A missing name gives -1, so a state file that
// was not written cannot pass for a count of 0.
int64_t JsonNumber(const std::string& json, const char* name) {
  const std::string key = std::string("\"") + name + "\": ";
  const size_t at = json.find(key);
  return at == std::string::npos ? -1 : std::strtoll(json.c_str() + at + key.size(), nullptr, 10);
}

// Bare names, subfolders included; the iterator leaves out "." and "..". A folder that does not
// exist makes it throw, which fails the test.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// Counts line ends, not lines begun: "ab\ncd" gives 1. The tests poll a file that a running child
// is still writing, and a line written halfway must not count as a frame.
size_t LineCount(const std::string& text) {
  size_t lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

// Gives each test a data folder of its own, and two ways to run the program: Start and Run launch
// the real binary as a child, while tests that call RunHeadless directly stay in this process and
// see the variable set in SetUp.
class SessionFaultsTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // The folder is only named here, not made, so that a test can tell whether the program created
    // it.
    data_ = folder_ + "/data";
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
  }
  void TearDown() override {
    // Detaching works even if something still holds a file open on the mount. It comes before the
    // base class's teardown, so that folder_ has no disks mounted in it by then.
    for (const std::string& mount : mounts_) umount2(mount.c_str(), MNT_DETACH);
    unsetenv("XDG_DATA_HOME");
    DeviceTest::TearDown();
  }

  // Children get the same data folder as this process. The two display variables are taken out so
  // that a child cannot find the desktop of the machine running the tests. TMPDIR is only named; a
  // test that looks into it has to make the folder first.
  ChildEnvironment Environment() const {
    ChildEnvironment env;
    env.set = {"XDG_DATA_HOME=" + data_, "TMPDIR=" + folder_ + "/tmp"};
    env.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    return env;
  }

  // The binary comes first in argv, the caller's arguments after it. The child is still running on
  // return, so the caller has to wait for it or stop it.
  ChildProcess Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {TAVONI_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return StartProcess(argv, Environment(), folder_);
  }

  // Runs the program to its end; -1 when it did not end within the time.
  int Run(const std::vector<std::string>& args, std::string* said, int timeoutMs = 60000) {
    ChildProcess child = Start(args);
    int status = -1;
    if (!WaitForExit(child, timeoutMs, &status)) {
      // A child that hangs is stopped, not left behind for the next test. An exit status lies
      // between 0 and 255, so the -1 set here matches no status a test expects.
      StopProcess(child, 1000);
      status = -1;
    }
    *said = ReadText(child.stderrPath);
    return status;
  }

  // A small tmpfs of its own at path (as root, where the machine lets us).
  bool Mount(const std::string& path, const char* options) {
    // The result is not looked at, since mounting on a folder that is missing fails just below.
    // Only mounts that succeeded are remembered, so TearDown detaches nothing else.
    mkdir(path.c_str(), 0755);
    if (mount("tmpfs", path.c_str(), "tmpfs", 0, options) != 0) return false;
    mounts_.push_back(path);
    return true;
  }

  std::string data_;
  std::vector<std::string> mounts_;
};

// Fills the disk under folder until it refuses: with the bytes of one file,
// or with empty files until no inode is left.
void FillUp(const std::string& folder, bool inodes) {
  // The loop ends only when the disk refuses, so this must be called on a small mount, never on
  // the test's ordinary folder. The flush after each block hands the bytes to the system at once;
  // otherwise a refusal could stay hidden in the stream's buffer.
  if (!inodes) {
    FILE* out = std::fopen((folder + "/filler").c_str(), "wb");
    if (!out) return;
    const std::vector<char> block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), out) == block.size() && std::fflush(out) == 0) {
    }
    std::fclose(out);
    return;
  }
  // An empty file takes an inode but no data block, so the inodes run out while there is still
  // space. 1000 is just an upper bound: the mount made with nr_inodes=8 refuses long before.
  for (int i = 0; i < 1000; ++i) {
    FILE* out = std::fopen((folder + "/filler" + std::to_string(i)).c_str(), "wb");
    if (!out) return;
    std::fclose(out);
  }
}

// The mask can only be read by setting another, so it is zero for a moment and then put back. It
// belongs to the whole process: no other thread may create files meanwhile.
unsigned CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

TEST_F(SessionFaultsTest, ASaveThatFailsAtExitNamesTheFileAndTheReasonAndEndsWithStatus1) {
  const std::vector<uint8_t> old = SettingsFileBytes(20, 1234);
  struct Case {
    const char* what;
    std::string path;
    const char* reason;
    bool keepsOldFile;  // an old file is in place and must stay as it was
  };
  // Three cases need no privileges and are present on any machine; up to three more join them
  // where tmpfs can be mounted.
  std::vector<Case> cases;
  const std::string folderInPlace = folder_ + "/in-place.sav";
  ASSERT_EQ(mkdir(folderInPlace.c_str(), 0755), 0);
  cases.push_back({"a folder in the file's place", folderInPlace, "it is a folder", false});
  // The name is 304 bytes long with its ending, above the 255 that Linux file systems commonly
  // allow for one name.
  cases.push_back({"an over-long name", folder_ + "/" + std::string(300, 'n') + ".sav", "File name too long", false});
  WriteBytes(folder_ + "/plain", {1, 2, 3});
  cases.push_back({"a file where a folder should be", folder_ + "/plain/tavoni.sav", "Not a directory", false});
  // Real disks that refuse, where this machine lets the test make them.
  if (Mount(folder_ + "/ro", "size=64k,mode=0755")) {
    WriteBytes(folder_ + "/ro/tavoni.sav", old);
    // The old file has to be written before this remount, which keeps the contents but refuses
    // writes from then on.
    ASSERT_EQ(mount("tmpfs", (folder_ + "/ro").c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
    cases.push_back({"a read-only disk", folder_ + "/ro/tavoni.sav", "Read-only file system", true});
  }
  if (Mount(folder_ + "/full", "size=16k,mode=0755")) {
    WriteBytes(folder_ + "/full/tavoni.sav", old);
    // Filled only after the old file is in place, or there would be no room for that file itself.
    FillUp(folder_ + "/full", false);
    cases.push_back({"a full disk", folder_ + "/full/tavoni.sav", "No space left on device", true});
  }
  if (Mount(folder_ + "/inodes", "size=1m,nr_inodes=8,mode=0755")) {
    WriteBytes(folder_ + "/inodes/tavoni.sav", old);
    FillUp(folder_ + "/inodes", true);
    cases.push_back({"no inodes left", folder_ + "/inodes/tavoni.sav", "No space left on device", true});
  }
  for (const Case& c : cases) {
    // Everything before the last slash is the folder. It is listed before the run so that a
    // leftover temporary file shows up as a difference afterwards.
    const std::vector<std::string> before =
        c.keepsOldFile ? FilesIn(c.path.substr(0, c.path.rfind('/'))) : std::vector<std::string>{};
    std::string said;
    EXPECT_EQ(Run({"--headless", "--frames", "3", "--settings", c.path}, &said), 1) << c.what;
    const std::string told = "the settings were not saved to " + c.path + ": ";
    EXPECT_NE(said.find(told), std::string::npos) << c.what << ": " << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << c.what << ": " << said;
    if (c.keepsOldFile) {
      EXPECT_EQ(ReadBytes(c.path), old) << c.what;
      // Nothing half-written is left beside it.
      EXPECT_EQ(FilesIn(c.path.substr(0, c.path.rfind('/'))), before) << c.what;
    }
  }
  // Without the mounts the test still passes, so the note is the only sign that less was checked.
  if (mounts_.empty()) std::printf("note: no tmpfs could be mounted here; the disk cases were left out\n");
}

// Status 1 comes with two messages, one for the read and one for the save: the refused read does
// not stop the run, which goes on to its end and then cannot save either. Should the program wait
// on the pipe, the time limit turns that into a failure.
TEST_F(SessionFaultsTest, ASettingsPathThatIsAPipeIsNotReadAndLeftAsItIs) {
  const std::string pipe = folder_ + "/pipe.sav";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  std::string said;
  // Opened for reading, a pipe with no writer waits for ever.
  EXPECT_EQ(Run({"--headless", "--frames", "3", "--settings", pipe}, &said, 30000), 1) << said;
  EXPECT_NE(said.find("cannot read the settings in " + pipe + ": it is not a regular file"), std::string::npos)
      << said;
  EXPECT_NE(said.find("the settings were not saved to " + pipe), std::string::npos) << said;
  struct stat info;
  // The file type is asked for because a save that renamed a new file over the pipe would leave a
  // regular file here.
  ASSERT_EQ(lstat(pipe.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(SessionFaultsTest, AHeadlessRunWithoutSettingsNeitherReadsNorWritesThePlayersFile) {
  const std::string players = data_ + "/tavoni/tavoni.sav";
  for (const bool present : {true, false}) {
    // The second round must start without the folder that the first one made, or the check for its
    // absence would mean nothing.
    std::filesystem::remove_all(data_);
    if (present) {
      std::filesystem::create_directories(data_ + "/tavoni");
      // The high score is 500 so that a run that read this file would report 500 in its state
      // instead of the default 0.
      WriteBytes(players, SettingsFileBytes(7, 500));
    }
    LaunchOptions options;
    options.headless = true;
    options.frames = 30;
    options.statePath = folder_ + "/state.json";
    ASSERT_EQ(RunHeadless(options), 0) << present;
    // It started from the defaults, not from the player's high score.
    EXPECT_EQ(JsonNumber(ReadText(options.statePath), "highScore"), 0) << present;
    if (present) {
      EXPECT_EQ(ReadBytes(players), SettingsFileBytes(7, 500));
    } else {
      EXPECT_FALSE(std::filesystem::exists(data_)) << "the run made the player's data folder";
    }
  }
}

// The link stands at the output's name plus ".tmp" and points to the victim. Simply opening that
// name for writing would overwrite the victim, and renaming the link into place would leave a link
// as the output; the checks below cover both.
TEST_F(SessionFaultsTest, NoFileIsWrittenThroughALinkPlantedAtATemporaryName) {
  const std::string victim = folder_ + "/victim";
  const std::vector<uint8_t> kept = {'k', 'e', 'e', 'p'};
  struct Case {
    const char* what;
    std::string output;  // the file the run writes, beside which the link is planted
    LaunchOptions options;
  };
  LaunchOptions record;
  record.headless = true;
  record.frames = 5;
  record.recordPath = folder_ + "/run.tvr";
  // Copies the options but clears the recording, so that each case writes just the one file under
  // test.
  LaunchOptions save = record;
  save.recordPath.clear();
  save.settingsPath = folder_ + "/run.sav";
  for (const Case& c : {Case{"the recording", record.recordPath, record}, Case{"the settings", save.settingsPath, save}}) {
    WriteBytes(victim, kept);
    // Removes a link itself, not the file it points to, and does not mind when nothing is there.
    // symlink would fail on a name already taken.
    std::filesystem::remove(c.output + ".tmp");
    ASSERT_EQ(symlink(victim.c_str(), (c.output + ".tmp").c_str()), 0);
    ASSERT_EQ(RunHeadless(c.options), 0) << c.what;
    EXPECT_EQ(ReadBytes(victim), kept) << c.what;
    struct stat info;
    ASSERT_EQ(lstat(c.output.c_str(), &info), 0) << c.what;
    EXPECT_TRUE(S_ISREG(info.st_mode)) << c.what;
    // A recording is private to its owner whatever the umask. The settings follow the umask: 022
    // gives 0644, 077 gives 0600.
    EXPECT_EQ(info.st_mode & 0777, c.output == record.recordPath ? 0600u : 0644u & ~CurrentUmask()) << c.what;
  }
  // The recording is whole: it plays back.
  LaunchOptions playback;
  playback.headless = true;
  playback.replayPath = record.recordPath;
  EXPECT_EQ(RunHeadless(playback), 0);
}

TEST_F(SessionFaultsTest, AStopSignalEndsAHeadlessRunWithWhatItWasAskedToWrite) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string name = std::to_string(signal);
    const std::string state = folder_ + "/" + name + ".json";
    const std::string recording = folder_ + "/" + name + ".tvr";
    const std::string hashes = folder_ + "/" + name + ".hashes";
    // Four billion frames still fit in 32 bits and cannot be reached within the test's time
    // limits, so only the signal ends this run.
    ChildProcess child = Start({"--headless", "--random-input", "7", "--frames", "4000000000", "--state", state,
                                "--record", recording, "--hashes", hashes});
    // Under way: frames are being counted.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Fifty hash lines show that the run is past its start before the signal is sent. Reaching the
    // deadline is no failure here; the check for at least 50 frames below reports it.
    while (LineCount(ReadText(hashes)) < 50 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child.pid, signal);
    int status = -1;
    ASSERT_TRUE(WaitForExit(child, 30000, &status)) << name;
    EXPECT_EQ(status, 0) << name << ": " << ReadText(child.stderrPath);
    // The frame under way was finished and every output written for it.
    const int64_t frames = JsonNumber(ReadText(state), "frame");
    EXPECT_GE(frames, 50) << name;
    // One hash line belongs to each frame, so equal numbers show that neither output stopped ahead
    // of the other.
    EXPECT_EQ(static_cast<int64_t>(LineCount(ReadText(hashes))), frames) << name;
    LaunchOptions playback;
    playback.headless = true;
    playback.replayPath = recording;
    playback.statePath = folder_ + "/replayed.json";
    // The recording has no outside reference to compare with. Playing it back and reaching the
    // same state text shows that it holds the input up to the last frame.
    EXPECT_EQ(RunHeadless(playback), 0) << name;
    EXPECT_EQ(ReadText(playback.statePath), ReadText(state)) << name;
  }
}

TEST_F(SessionFaultsTest, AKilledReplayLeavesNothingInTheTemporaryFolder) {
  // A replay long enough to be killed in the middle: idle frames of eight
  // key queries each.
  const std::string path = folder_ + "/long.tvr";
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ReplayWriter writer(out);
  ReplayStart start = {};
  const std::vector<uint8_t> settings = SettingsFileBytes(DefaultWait, 0);
  // Copies from the start of a whole settings image, so ReplaySettingsBytes must not exceed that
  // image's size.
  std::memcpy(start.settings, settings.data(), ReplaySettingsBytes);
  writer.WriteHeader(start);
  ReplayFrame idle = {};
  idle.keyQueries = 8;
  for (int i = 0; i < 2000000; ++i) writer.WriteFrame(idle);
  // Finishing comes after the last frame and before the stream is closed; the child opens the file
  // only after both.
  ASSERT_TRUE(writer.Finish());
  std::fclose(out);

  const std::string temporary = folder_ + "/tmp";
  // Environment names this folder as TMPDIR. It starts empty, so anything found in it at the end
  // came from the child.
  ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
  const std::string hashes = folder_ + "/long.hashes";
  ChildProcess child = Start({"--headless", "--replay", path, "--hashes", hashes});
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (LineCount(ReadText(hashes)) < 10 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // SIGKILL cannot be caught, so no cleanup at exit gets to run. The folder must hold no names at
  // the very moment of the kill.
  kill(child.pid, SIGKILL);
  int status = -1;
  ASSERT_TRUE(WaitForExit(child, 10000, &status));
  // A death by signal is reported as 128 plus its number, here 137. A replay that finished early
  // would give another status and prove nothing.
  EXPECT_EQ(status, 128 + SIGKILL) << "the replay ended before it was killed";
  EXPECT_EQ(FilesIn(temporary), std::vector<std::string>{});
}

TEST_F(SessionFaultsTest, AScreenshotThatCannotBeWrittenSaysWhy) {
  LaunchOptions options;
  options.headless = true;
  options.frames = 3;
  // Frame 2 lies within the three frames run, so the write is really attempted.
  options.screenshots = {{2, folder_ + "/no/such/folder/2.png"}};
  ::testing::internal::CaptureStderr();
  const int status = RunHeadless(options);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(said.find("cannot write " + options.screenshots[0].path + ": No such file or directory"),
            std::string::npos)
      << said;
}

TEST_F(SessionFaultsTest, NoFileOfTheCommandLineIsAPipeWaitedOnOrALinkWrittenThrough) {
  const std::string replay = std::string(TAVONI_TEST_DATA) + "/replays/great-chain.tvr";
  const std::string victim = folder_ + "/victim";
  const std::vector<uint8_t> kept = {'k', 'e', 'e', 'p'};
  const struct {
    const char* what;
    const char* option;
    bool pipe;  // a pipe at the name, else a link to the victim
    int status;
    const char* says;
  } cases[] = {
      {"a replay that is a pipe", "--replay", true, 2, "cannot open it: it is not a regular file"},
      {"a state file that is a pipe", "--state", true, 1, "it is not a regular file"},
      {"a hashes file that is a pipe", "--hashes", true, 1, "it is not a regular file"},
      {"a state file that is a link", "--state", false, 0, ""},
      {"a hashes file that is a link", "--hashes", false, 0, ""},
      {"a screenshot that is a link", "--screenshot", false, 0, ""},
  };
  for (const auto& c : cases) {
    const std::string path = folder_ + "/out";
    // Takes away the last case's pipe, link or new file without touching the victim, since a link
    // is removed and not followed.
    std::filesystem::remove(path);
    WriteBytes(victim, kept);
    if (c.pipe) {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else {
      ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    }
    std::vector<std::string> args = {"--headless", "--frames", "3"};
    // The other cases play a stored replay; in the replay case the pipe itself stands in that
    // place.
    if (std::string(c.option) != "--replay") args.insert(args.end(), {"--replay", replay});
    // A screenshot option carries its frame before the path, as in "2:" followed by the file name.
    args.insert(args.end(), {c.option, std::string(c.option) == "--screenshot" ? "2:" + path : path});
    std::string said;
    EXPECT_EQ(Run(args, &said, 30000), c.status) << c.what << ": " << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
    struct stat info;
    ASSERT_EQ(lstat(path.c_str(), &info), 0) << c.what;
    // A pipe is left as it is; a link is replaced by the new file.
    EXPECT_TRUE(c.pipe ? S_ISFIFO(info.st_mode) : S_ISREG(info.st_mode)) << c.what;
    EXPECT_EQ(ReadBytes(victim), kept) << c.what;
  }
}
