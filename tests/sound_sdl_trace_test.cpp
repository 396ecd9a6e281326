// The SDL host's audio trace (TAVONI_AUDIO_TRACE): written to a new file or
// added to a trace, never over anything else, and every failure said.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/sdl/sdl_audio.h"
#include "process_support.h"
#include "test_support.h"

namespace {

class SoundSdlTraceTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    unsetenv("TAVONI_AUDIO_TRACE");
    unsetenv("SDL_AUDIODRIVER");
    DeviceTest::TearDown();
  }
  // One run of the sound with the trace asked for at path; what it said.
  std::string TraceOnce(const std::string& path) {
    setenv("TAVONI_AUDIO_TRACE", path.c_str(), 1);
    StartSdlAudio();
    testing::internal::CaptureStderr();
    StopSdlAudio();
    return testing::internal::GetCapturedStderr();
  }
};


}  // namespace

TEST_F(SoundSdlTraceTest, ATraceIsMadeNewOrAddedToAndNothingElseIsTouched) {
  const std::string trace = folder_ + "/trace.txt";
  EXPECT_EQ(TraceOnce(trace), "");
  const std::string first = ReadText(trace);
  ASSERT_EQ(first.rfind("# tavoni audio trace", 0), 0u) << first;
  EXPECT_EQ(TraceOnce(trace), "");
  EXPECT_EQ(ReadText(trace).rfind(first, 0), 0u) << "a second run adds to the trace";

  const std::string settings = folder_ + "/tavoni.sav";
  const std::vector<uint8_t> record(44, 7);
  const std::string pipe = folder_ + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string link = folder_ + "/link";
  ASSERT_EQ(symlink(settings.c_str(), link.c_str()), 0);
  const std::string traceLink = folder_ + "/trace-link";
  ASSERT_EQ(symlink(trace.c_str(), traceLink.c_str()), 0);
  // Longer than a trace's first line, so that only its words tell it apart.
  const std::string notes = folder_ + "/notes.txt";
  const std::string noteText(200, 'n');
  WriteBytes(notes, std::vector<uint8_t>(noteText.begin(), noteText.end()));
  const struct {
    const char* what;
    std::string path;
    const char* why;
  } cases[] = {
      {"the settings file", settings, "it is there and is not such a log, so it is left as it is"},
      {"a longer file of another kind", notes, "it is there and is not such a log, so it is left as it is"},
      {"a link to the settings file", link, "it is a link"},
      {"a link to a trace", traceLink, "it is a link"},
      {"a pipe", pipe, "it is not a regular file"},
      {"a missing folder", folder_ + "/none/trace.txt", "No such file or directory"},
  };
  for (const auto& c : cases) {
    WriteBytes(settings, record);
    const std::string before = ReadText(trace);
    EXPECT_EQ(TraceOnce(c.path), "tavoni: the audio trace was not written to " + c.path + ": " + c.why + "\n")
        << c.what;
    EXPECT_EQ(ReadBytes(settings), record) << c.what;
    EXPECT_EQ(ReadText(notes), noteText) << c.what;
    EXPECT_EQ(ReadText(trace), before) << c.what;
  }
}
