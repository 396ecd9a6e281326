// The message log: every report kept as a dated line, the log turned over
// into tavoni.log.1 once it has grown, and a log that cannot be kept never
// holding up, failing or speaking up in the program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "process_support.h"
#include "system/message_log.h"
#include "system/report.h"
#include "test_support.h"

namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The number of a "message N ..." line, -1 for any other.
long NumberOf(const std::string& line) {
  const size_t at = line.find("message ");
  return at == std::string::npos ? -1 : std::stol(line.substr(at + 8));
}

// "2027-01-02 08:15:00 message ...".
bool IsDated(const std::string& line) {
  const char* pattern = "dddd-dd-dd dd:dd:dd message ";
  for (size_t i = 0; pattern[i]; ++i) {
    if (i >= line.size()) return false;
    if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != pattern[i]) return false;
  }
  return true;
}

int64_t SizeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

class MessageLogTest : public DeviceTest {
 protected:
  void TearDown() override {
    StopMessageLog();
    DeviceTest::TearDown();
  }

  // Reports why with the log kept in folder: what the terminal was told.
  static std::string Report(const std::string& folder, const char* why) {
    StartMessageLog(folder.c_str());
    ::testing::internal::CaptureStderr();
    ReportFailure("%s", why);
    return ::testing::internal::GetCapturedStderr();
  }
};

}  // namespace

TEST_F(MessageLogTest, ReportsAreKeptAsDatedLinesAndTheLogTurnsOverIntoAnOlderOne) {
  const std::string folder = folder_ + "/state/tavoni";
  StartMessageLog(folder.c_str());
  EXPECT_EQ(std::string(MessageLogPath()), folder + "/tavoni.log");
  // Far more than the log keeps: about 36 KiB.
  const std::string padding(60, '.');
  constexpr long Messages = 1200;
  for (long i = 0; i < Messages; ++i) {
    ::testing::internal::CaptureStderr();
    ReportFailure("message %ld %s\nsecond line", i, padding.c_str());
    ::testing::internal::GetCapturedStderr();
  }
  const std::string log = ReadText(folder + "/tavoni.log");
  const std::string older = ReadText(folder + "/tavoni.log.1");
  ASSERT_FALSE(log.empty()) << "the folder was not made, or nothing was kept";
  ASSERT_FALSE(older.empty()) << "the log was not turned over";
  EXPECT_EQ(SizeOf(folder + "/tavoni.log.2"), -1);
  EXPECT_LT(SizeOf(folder + "/tavoni.log"), MessageLogTurnsOverAt);
  EXPECT_GE(SizeOf(folder + "/tavoni.log.1"), MessageLogTurnsOverAt);
  EXPECT_LT(SizeOf(folder + "/tavoni.log.1"), MessageLogTurnsOverAt + 200);

  // Each begins as the game's log; the two together hold the latest
  // messages in order, one dated line each, the last one last.
  const std::vector<std::string> now = LinesOf(log);
  const std::vector<std::string> before = LinesOf(older);
  ASSERT_GT(now.size(), 1u);
  ASSERT_GT(before.size(), 300u) << "the older log keeps a few hundred lines";
  EXPECT_EQ(now[0], MessageLogFirstLine);
  EXPECT_EQ(before[0], MessageLogFirstLine);
  std::vector<std::string> all(before.begin() + 1, before.end());
  all.insert(all.end(), now.begin() + 1, now.end());
  for (size_t i = 0; i < all.size(); ++i) {
    ASSERT_TRUE(IsDated(all[i])) << all[i];
    EXPECT_EQ(all[i].substr(all[i].size() - 72), padding + " second line") << all[i];
    if (i > 0) {
      ASSERT_EQ(NumberOf(all[i]), NumberOf(all[i - 1]) + 1) << "a message is missing or out of order";
    }
  }
  EXPECT_EQ(NumberOf(all.back()), Messages - 1);
  EXPECT_GT(NumberOf(all.front()), 0) << "the first messages are let go";
  EXPECT_STREQ(LastReportedFailure(), ("message " + std::to_string(Messages - 1) + " " + padding + "\nsecond line").c_str());
}

TEST_F(MessageLogTest, ALogThatCannotBeKeptSaysNothingAndHoldsNothingUp) {
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> make;
    bool needsPermissions;  // a root process writes anywhere
    std::string leftAs;     // what the log's name holds after the report
  };
  const std::string foreign = "# someone else's notes\nkeep me\n";
  const std::vector<Case> cases = {
      {"a file where the folder goes", [](const std::string& folder) { WriteBytes(folder, {'x'}); }, false, ""},
      {"a pipe at the log's name",
       [](const std::string& folder) {
         mkdir(folder.c_str(), 0700);
         ASSERT_EQ(mkfifo((folder + "/tavoni.log").c_str(), 0600), 0);
       },
       false, ""},
      {"another program's file at the log's name",
       [&](const std::string& folder) {
         mkdir(folder.c_str(), 0700);
         WriteBytes(folder + "/tavoni.log", std::vector<uint8_t>(foreign.begin(), foreign.end()));
       },
       false, foreign},
      {"a folder that cannot be written",
       [](const std::string& folder) {
         mkdir(folder.c_str(), 0500);
       },
       true, ""},
  };
  for (const Case& c : cases) {
    if (c.needsPermissions && geteuid() == 0) {
      std::printf("[ note ] not tried as root: %s\n", c.what);
      continue;
    }
    const std::string folder = MakeTempFolder() + "/tavoni";
    c.make(folder);
    // Run aside, so that a log that waits on the pipe fails the test
    // instead of hanging it.
    auto said = std::make_shared<std::promise<std::string>>();
    std::future<std::string> told = said->get_future();
    std::thread([said, folder] { said->set_value(Report(folder, "the frobnicator is gone")); }).detach();
    ASSERT_EQ(told.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.what << ": the report hangs";
    EXPECT_EQ(told.get(), "tavoni: the frobnicator is gone\n") << c.what;
    EXPECT_STREQ(LastReportedFailure(), "the frobnicator is gone") << c.what;
    if (!c.leftAs.empty()) {
      EXPECT_EQ(ReadText(folder + "/tavoni.log"), c.leftAs) << c.what;
    }
  }
}
