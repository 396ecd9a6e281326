// The system layer's atomic write: what it replaces and what it never
// touches, the modes it gives, the folders it makes, and how it fails.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "system/atomic_write.h"
#include "process_support.h"
#include "test_support.h"

namespace {

// Runs the writes inside folder_ and keeps the reason for the latest failure in why_, which the
// tests compare word for word.
class AtomicWriteTest : public DeviceTest {
 protected:
  // Directory order is unspecified, so the names are sorted to compare as whole lists; a leftover
  // temporary file would show up in them.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  bool Write(const std::string& path, const std::string& text, uint32_t flags = 0) {
    // Emptied first, so that a message from an earlier write cannot pass for this one's.
    why_[0] = 0;
    return WriteFileAtomically(path.c_str(), text.data(), text.size(), 0600, flags, why_, sizeof why_);
  }
  mode_t ModeOf(const std::string& path) const {
    struct stat info;
    // lstat reports a link itself rather than its target. A missing path gives 0, which matches no
    // file type.
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
  }
  char why_[512] = "";
};


}  // namespace

TEST_F(AtomicWriteTest, ANewFileGetsItsModeAReplacedFileKeepsItsOwnAndALinkIsReplacedNotFollowed) {
  const std::string path = folder_ + "/file";
  // Pinned so the mode checks mean something: under 022 a newly created 0664 file would come out
  // as 0644. The process shares one umask, hence the restore at the end.
  const mode_t mask = umask(022);
  ASSERT_TRUE(Write(path, "one")) << why_;
  EXPECT_EQ(ModeOf(path) & 07777, 0600u);
  EXPECT_EQ(ReadText(path), "one");
  ASSERT_EQ(chmod(path.c_str(), 0664), 0);
  ASSERT_TRUE(Write(path, "two")) << why_;
  // Kept whatever the umask would take away.
  EXPECT_EQ(ModeOf(path) & 07777, 0664u);
  EXPECT_EQ(ReadText(path), "two");

  const std::string decoy = folder_ + "/decoy";
  WriteBytes(decoy, {'d'});
  const std::string link = folder_ + "/link";
  ASSERT_EQ(symlink(decoy.c_str(), link.c_str()), 0);
  ASSERT_TRUE(Write(link, "three")) << why_;
  // The link's own name now holds a regular file, and the decoy it pointed to keeps its text.
  EXPECT_TRUE(S_ISREG(ModeOf(link)));
  EXPECT_EQ(ReadText(link), "three");
  EXPECT_EQ(ReadText(decoy), "d");
  umask(mask);
  EXPECT_EQ(Names(), (std::vector<std::string>{"decoy", "file", "link"}));
}

TEST_F(AtomicWriteTest, WhatIsNoRegularFileIsNeverReplacedAndEveryFailureLeavesTheOldFile) {
  const std::string pipe = folder_ + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string folder = folder_ + "/folder";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string old = folder_ + "/old";
  WriteBytes(old, {'o', 'l', 'd'});
  struct Case {
    const char* what;
    std::string path;
    void (*fault)();
    const char* why;
  };
  // Four cases aim a fault at the same old file. The write budget of 2 is one byte short of "new",
  // so that write cannot finish.
  const Case cases[] = {
      {"a pipe", pipe, [] {}, "it is not a regular file"},
      {"a folder", folder, [] {}, "it is a folder"},
      {"the new file cannot be made", old, [] { FileFaults.failCreateForWrite = 1; }, "Permission denied"},
      {"the disk fills", old, [] { FileFaults.writeBudget = 2; }, "No space left on device"},
      {"the flush fails", old, [] { FileFaults.failFlush = 1; }, "Input/output error"},
      {"the rename fails", old, [] { FileFaults.failMove = 1; }, "Input/output error"},
  };
  const std::vector<std::string> before = Names();
  for (const Case& c : cases) {
    // Reset before the fault is set, so each case meets only its own, and again after the write,
    // so the checks run without it.
    ResetSystem();
    c.fault();
    EXPECT_FALSE(Write(c.path, "new")) << c.what;
    ResetSystem();
    EXPECT_STREQ(why_, c.why) << c.what;
    EXPECT_EQ(Names(), before) << c.what;
  }
  // Checked once after the loop: had any of the four failed writes changed the file, its text
  // would differ here.
  EXPECT_EQ(ReadText(old), "old");
  EXPECT_TRUE(S_ISFIFO(ModeOf(pipe)));
}

TEST_F(AtomicWriteTest, MissingFoldersAreMadeOnlyWhenAskedAndAFolderThatCannotBeIsSaid) {
  const std::string deep = folder_ + "/a/b/file";
  EXPECT_FALSE(Write(deep, "x"));
  EXPECT_STREQ(why_, "No such file or directory");
  ASSERT_TRUE(Write(deep, "x", AtomicMakeFolders)) << why_;
  EXPECT_EQ(ModeOf(folder_ + "/a") & 0777, 0700u);
  EXPECT_EQ(ReadText(deep), "x");
  WriteBytes(folder_ + "/plain", {'p'});
  EXPECT_FALSE(Write(folder_ + "/plain/c/file", "x", AtomicMakeFolders));
  // The message names the component that is in the way, not the whole path asked for.
  EXPECT_EQ(std::string(why_), folder_ + "/plain: Not a directory");
}

TEST_F(AtomicWriteTest, AStreamedFileTakesItsNameOnlyWhenCommitted) {
  const std::string path = folder_ + "/streamed";
  // The abandoned round comes first: it must leave the folder empty, or the committed round would
  // not find exactly one file.
  for (const bool commit : {false, true}) {
    AtomicFile file;
    ASSERT_TRUE(BeginAtomicFile(&file, path.c_str(), 0644, 0, why_, sizeof why_)) << why_;
    FILE* out = OpenAtomicFileStream(&file);
    ASSERT_NE(out, nullptr);
    std::fputs("line\n", out);
    // The stream is still open here, and the final name must not exist yet.
    EXPECT_FALSE(std::filesystem::exists(path));
    if (commit) {
      EXPECT_TRUE(CloseStreamAndCommit(&file, out, why_, sizeof why_)) << why_;
    } else {
      // Abandoning takes no stream, so this branch closes it itself; CloseStreamAndCommit is
      // handed the stream and does both.
      std::fclose(out);
      AbandonAtomicFile(&file);
    }
    EXPECT_EQ(std::filesystem::exists(path), commit);
    EXPECT_EQ(Names().size(), commit ? 1u : 0u);
  }
  EXPECT_EQ(ReadText(path), "line\n");
}
