// The player's gamecontrollerdb.txt as the window reads it: what SDL takes
// of it, and what is said of a file or lines it cannot use, once, never
// stopping the game.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "hosts/sdl/sdl_pad_mappings.h"
#include "test_support.h"

namespace {

class SdlPadMappingsTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << "SDL has no gamepad support here";
    started_ = true;
  }
  void TearDown() override {
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    StartSdlPadMappings("");
    DeviceTest::TearDown();
  }

  // Reads path as the window does on opening; gives how many mappings
  // came and what was said.
  static std::string Read(const std::string& path, int* added) {
    ::testing::internal::CaptureStderr();
    *added = ReadSdlPadMappings();
    return ::testing::internal::GetCapturedStderr();
  }

  void Write(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  }

  bool started_ = false;
};

// Two pads of made-up GUIDs, for this system and for another.
const std::string Ours = "03000000aaaa0000bbbb000001000000,Made Up Pad,a:b0,b:b1,start:b6,platform:Linux,";
const std::string Theirs = "03000000cccc0000dddd000001000000,Made Up Pad,a:b0,b:b1,platform:Mac OS X,";

}  // namespace

TEST_F(SdlPadMappingsTest, GoodLinesAreAddedAndOnlyTheFirstReadSaysWhatWasIgnored) {
  const std::string path = folder_ + "/gamecontrollerdb.txt";
  std::string text = "# from the community database\r\n\r\n" + Ours + "\r\n" + Theirs + "\n";
  for (int i = 0; i < 7; ++i) text += "junk " + std::to_string(i) + "\n";
  Write(path, text);
  StartSdlPadMappings(path);
  int added = -1;
  const std::string said = Read(path, &added);
  EXPECT_EQ(added, 1);
  SDL_JoystickGUID guid = SDL_JoystickGetGUIDFromString("03000000aaaa0000bbbb000001000000");
  char* mapping = SDL_GameControllerMappingForGUID(guid);
  ASSERT_NE(mapping, nullptr) << "the pad's line was not added";
  EXPECT_NE(std::string(mapping).find("Made Up Pad"), std::string::npos);
  SDL_free(mapping);
  EXPECT_EQ(SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString("03000000cccc0000dddd000001000000")),
            nullptr)
      << "another system's line was added";
  // Five of the seven bad lines by number, then how many more.
  for (int line = 5; line <= 9; ++line) {
    EXPECT_NE(said.find("gamecontrollerdb.txt:" + std::to_string(line) + ": "), std::string::npos) << said;
  }
  EXPECT_EQ(said.find("gamecontrollerdb.txt:10:"), std::string::npos) << said;
  EXPECT_NE(said.find("gamecontrollerdb.txt: 2 more lines are ignored"), std::string::npos) << said;
  // The window opened again (another display): the same file, unsaid.
  EXPECT_EQ(Read(path, &added), "");
  EXPECT_EQ(added, 1);
}

TEST_F(SdlPadMappingsTest, AFileThatCannotBeReadIsSaidOnceAndChangesNothing) {
  struct Case {
    const char* what;
    std::string path;
    const char* says;  // "": nothing
  };
  const std::string folder = folder_ + "/a folder";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string pipe = folder_ + "/a pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string large = folder_ + "/large";
  Write(large, std::string((4u << 20) + 1, '#'));
  const std::vector<Case> cases = {
      {"none", folder_ + "/none.txt", ""},
      {"a folder", folder, "it is a folder; the pads keep SDL's own mappings"},
      {"a pipe", pipe, "it is not a regular file; the pads keep SDL's own mappings"},
      {"too large", large, "it is larger than 4194304 bytes; the pads keep SDL's own mappings"},
  };
  for (const Case& c : cases) {
    StartSdlPadMappings(c.path);
    int added = -1;
    const std::string said = Read(c.path, &added);
    EXPECT_EQ(added, 0) << c.what;
    if (c.says[0]) {
      EXPECT_EQ(said, "tavoni: cannot read " + c.path + ": " + c.says + "\n") << c.what;
    } else {
      EXPECT_EQ(said, "") << c.what;
    }
    EXPECT_EQ(Read(c.path, &added), "") << c.what << ": said twice";
  }
}
