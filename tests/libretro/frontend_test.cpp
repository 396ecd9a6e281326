// The core as a frontend loads and drives it: what it declares, the picture
// and sound of every run, the pad, the pointer and the mouse, "Quit" and the
// settings file, reset, and save states.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "frontend.h"
#include "test_folder.h"

namespace {

constexpr uint8_t TitleState = 0;
constexpr uint8_t PlayingState = 1;
constexpr uint8_t MenuState = 12;

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The samples run k (from 1) owes: 11025 / 60 a run, the fraction carried.
size_t OwedInRun(size_t k) {
  return k * 11025 / 60 - (k - 1) * 11025 / 60;
}

CoreInput Pad(unsigned id) {
  CoreInput input;
  input.joypad[id] = true;
  return input;
}

CoreInput RawPointer(int16_t x, int16_t y) {
  CoreInput input;
  input.pointerPressed = true;
  input.pointerX = x;
  input.pointerY = y;
  return input;
}

CoreInput PointerTouch(int32_t x, int32_t y) {
  return RawPointer(PointerAt(x, 240), PointerAt(y, 320));
}

TEST(LibretroCore, ShowsTheFrontendItsEntryPointsAndNothingElse) {
  TestFolder folder;
  TestFrontend frontend(folder.path);
  EXPECT_NE(dlsym(frontend.library, "retro_run"), nullptr);
  // The game's own variables and functions stay inside the core.
  for (const char* name : {"RandomState", "GameState", "SaveRecord", "_Z13MainLoopFrame9FrameWait", "_Z7NewGamev"}) {
    EXPECT_EQ(dlsym(frontend.library, name), nullptr) << name;
  }
}

// RetroArch's run-ahead can run a second copy of the core beside the first:
// each has a sound library of its own.
TEST(LibretroCore, TwoCopiesOfTheCoreRunSideBySide) {
  TestFolder folder;
  const std::string copy = folder.path + "/second_libretro.so";
  ASSERT_EQ(std::system(("cp '" TAVONI_LIBRETRO_CORE "' '" + copy + "'").c_str()), 0);
  TestFrontend first(folder.path);
  ASSERT_TRUE(first.Load(nullptr));
  first.RunFor(10);
  TestFrontend second(folder.path, copy.c_str());
  ASSERT_TRUE(second.Load(nullptr));
  second.RunFor(10);
  second.RunFor(3, Pad(RETRO_DEVICE_ID_JOYPAD_B));
  EXPECT_EQ(second.GameState(), PlayingState);
  EXPECT_EQ(first.GameState(), TitleState);
  EXPECT_EQ(second.runsWithPicture, 13u);
}

// A core lives in the frontend's process: it brings no sound or window
// system of its own, only the C and C++ runtimes and zlib (and, in a
// sanitized build, the sanitizers' runtimes).
TEST(LibretroCore, NeedsOnlyTheRuntimesAndZlib) {
  FILE* pipe = popen("ldd '" TAVONI_LIBRETRO_CORE "'", "r");
  ASSERT_NE(pipe, nullptr);
  const std::set<std::string> allowed = {"linux-vdso.so.1", "libc.so.6",   "libm.so.6",    "libstdc++.so.6",
                                         "libgcc_s.so.1",   "libz.so.1",   "libdl.so.2",   "libpthread.so.0",
                                         "libasan.so.8",    "libubsan.so.1", "ld-linux-x86-64.so.2"};
  char line[1024];
  int libraries = 0;
  while (std::fgets(line, sizeof line, pipe)) {
    std::string name = std::string(line).substr(std::string(line).find_first_not_of(" \t"));
    name = name.substr(0, name.find_first_of(" \t\n"));
    name = name.substr(name.rfind('/') + 1);
    EXPECT_EQ(allowed.count(name), 1u) << "the core needs " << name;
    ++libraries;
  }
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_GE(libraries, 3) << "ldd listed the C library at least";
}

TEST(LibretroCore, DeclaresItsPictureTimingSoundAndControls) {
  TestFolder folder;
  TestFrontend frontend(folder.path);
  EXPECT_EQ(frontend.apiVersion(), static_cast<unsigned>(RETRO_API_VERSION));
  EXPECT_TRUE(frontend.supportsNoGame);
  retro_system_info system = {};
  frontend.getSystemInfo(&system);
  EXPECT_STREQ(system.valid_extensions, "tvr");
  retro_system_av_info av = {};
  frontend.getAvInfo(&av);
  EXPECT_EQ(av.geometry.base_width, 240u);
  EXPECT_EQ(av.geometry.base_height, 320u);
  EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 0.75f);
  EXPECT_DOUBLE_EQ(av.timing.fps, 60.0);
  EXPECT_DOUBLE_EQ(av.timing.sample_rate, 11025.0);

  ASSERT_TRUE(frontend.Load(nullptr));
  EXPECT_EQ(frontend.pixelFormat, RETRO_PIXEL_FORMAT_RGB565);
  // Every control is named.
  const std::pair<unsigned, unsigned> controls[] = {
      {RETRO_DEVICE_JOYPAD, RETRO_DEVICE_ID_JOYPAD_LEFT}, {RETRO_DEVICE_JOYPAD, RETRO_DEVICE_ID_JOYPAD_RIGHT},
      {RETRO_DEVICE_JOYPAD, RETRO_DEVICE_ID_JOYPAD_UP},   {RETRO_DEVICE_JOYPAD, RETRO_DEVICE_ID_JOYPAD_DOWN},
      {RETRO_DEVICE_JOYPAD, RETRO_DEVICE_ID_JOYPAD_B},    {RETRO_DEVICE_JOYPAD, RETRO_DEVICE_ID_JOYPAD_A},
      {RETRO_DEVICE_JOYPAD, RETRO_DEVICE_ID_JOYPAD_Y},    {RETRO_DEVICE_JOYPAD, RETRO_DEVICE_ID_JOYPAD_X},
      {RETRO_DEVICE_JOYPAD, RETRO_DEVICE_ID_JOYPAD_START}, {RETRO_DEVICE_ANALOG, RETRO_DEVICE_ID_ANALOG_X},
      {RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_PRESSED}, {RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_LEFT},
  };
  for (const auto& [device, id] : controls) {
    bool named = false;
    for (const retro_input_descriptor& d : frontend.descriptors) named |= d.device == device && d.id == id;
    EXPECT_TRUE(named) << "device " << device << " id " << id;
  }

  // Every run sends a picture and exactly its sixtieth of a second of
  // sound: 11025 / 60 samples, the fraction carried over.
  const size_t runs = 180;
  frontend.RunFor(runs);
  EXPECT_EQ(frontend.width, 240u);
  EXPECT_EQ(frontend.height, 320u);
  EXPECT_EQ(frontend.pitch, 480u);
  EXPECT_EQ(frontend.runsWithPicture, runs);
  ASSERT_EQ(frontend.audioFramesPerRun.size(), runs);
  size_t total = 0;
  for (size_t k = 1; k <= runs; ++k) {
    EXPECT_EQ(frontend.audioFramesPerRun[k - 1], OwedInRun(k)) << "run " << k;
    total += frontend.audioFramesPerRun[k - 1];
  }
  EXPECT_EQ(total, 3u * 11025u);
  // The title screen is drawn: the picture is not all black.
  EXPECT_NE(std::set<uint16_t>(frontend.picture.begin(), frontend.picture.end()).size(), 1u);
}

struct StartCase {
  const char* name;
  uint32_t keyA;  // the settings file's codes of buttons A and B (0: no file)
  uint32_t keyB;
  unsigned padButton;
};

class LibretroStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(LibretroStart, AnActionButtonStartsARunThroughTheSettingsKeyCodes) {
  const StartCase& c = GetParam();
  TestFolder folder;
  if (c.keyA) WriteFile(folder.path + "/tavoni.sav", SettingsFile(c.keyA, c.keyB));
  TestFrontend frontend(folder.path);
  ASSERT_TRUE(frontend.Load(nullptr));
  // Left and Right do not start a run.
  frontend.RunFor(20, Pad(RETRO_DEVICE_ID_JOYPAD_LEFT));
  frontend.RunFor(20, Pad(RETRO_DEVICE_ID_JOYPAD_RIGHT));
  frontend.RunFor(10);
  EXPECT_EQ(frontend.GameState(), TitleState);
  frontend.RunFor(3, Pad(c.padButton));
  EXPECT_EQ(frontend.GameState(), PlayingState);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, LibretroStart,
    ::testing::Values(StartCase{"BIsButtonA", 0, 0, RETRO_DEVICE_ID_JOYPAD_B},
                      StartCase{"XIsButtonD", 0, 0, RETRO_DEVICE_ID_JOYPAD_X},
                      StartCase{"OtherCodesInTheSettings", 0x41, 0x42, RETRO_DEVICE_ID_JOYPAD_B},
                      StartCase{"OtherCodesButtonB", 0x41, 0x42, RETRO_DEVICE_ID_JOYPAD_A}),
    [](const ::testing::TestParamInfo<StartCase>& p) { return std::string(p.param.name); });

struct TouchCase {
  const char* name;
  CoreInput touch;  // held for one run, then let go
  uint8_t state;    // the game's state after it
};

CoreInput MouseClick(int16_t dx, int16_t dy) {
  CoreInput input;
  input.mouseLeft = true;
  input.mouseDX = dx;  // from the middle of the picture (120, 160)
  input.mouseDY = dy;
  return input;
}

class LibretroTouch : public ::testing::TestWithParam<TouchCase> {};

TEST_P(LibretroTouch, TheStylusTapsWhereThePointerIs) {
  TestFolder folder;
  TestFrontend frontend(folder.path);
  ASSERT_TRUE(frontend.Load(nullptr));
  frontend.RunFor(10);
  // One run: shorter than a game frame, and still seen.
  frontend.Run(GetParam().touch);
  frontend.RunFor(10);
  EXPECT_EQ(frontend.GameState(), GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(
    Touches, LibretroTouch,
    ::testing::Values(TouchCase{"PointerOnTheMenuIcon", PointerTouch(232, 312), MenuState},
                      TouchCase{"PointerOnTheCornersEdge", PointerTouch(225, 305), MenuState},
                      TouchCase{"PointerBesideTheCorner", PointerTouch(224, 312), PlayingState},
                      TouchCase{"PointerAtTheFarCorner", RawPointer(0x7FFF, 0x7FFF), MenuState},
                      TouchCase{"PointerAtTheNearCorner", RawPointer(-0x8000, -0x8000), PlayingState},
                      TouchCase{"MouseOnTheMenuIcon", MouseClick(112, 152), MenuState},
                      TouchCase{"MouseMovedFarIsClamped", MouseClick(1000, 1000), MenuState},
                      TouchCase{"StartTapsTheMenuIcon", Pad(RETRO_DEVICE_ID_JOYPAD_START), MenuState},
                      TouchCase{"PointerTapElsewhereStartsARun", PointerTouch(120, 160), PlayingState}),
    [](const ::testing::TestParamInfo<TouchCase>& p) { return std::string(p.param.name); });

TEST(LibretroCore, QuitAsksTheFrontendToCloseAndWritesTheSettingsToTheSaveFolder) {
  TestFolder folder;
  const std::string file = folder.path + "/tavoni.sav";
  TestFrontend frontend(folder.path);
  ASSERT_TRUE(frontend.Load(nullptr));
  frontend.RunFor(10);
  frontend.Run(Pad(RETRO_DEVICE_ID_JOYPAD_START));
  frontend.RunFor(10);
  ASSERT_EQ(frontend.GameState(), MenuState);
  EXPECT_TRUE(ReadFile(file).empty()) << "written only when the game ends";
  // "Quit" is menu row 5: y = 13 x 5 + 2, plus half a row.
  frontend.Run(PointerTouch(117, 73));
  for (int i = 0; i < 10 && !frontend.shutdownRequested; ++i) frontend.Run();
  EXPECT_TRUE(frontend.shutdownRequested);
  const std::vector<uint8_t> saved = ReadFile(file);
  ASSERT_EQ(saved.size(), 44u);
  EXPECT_EQ(saved, SettingsFile(0xC1, 0xC2));
  // The frontend may run on until it closes the core: the last picture
  // stays and the sound keeps its pace.
  const size_t pictures = frontend.runsWithPicture;
  frontend.RunFor(3);
  EXPECT_EQ(frontend.runsWithPicture, pictures);
  EXPECT_EQ(frontend.audioFramesPerRun.back(), OwedInRun(frontend.audioFramesPerRun.size()));
}

// The menu by pad, as the window's keys work it: Start opens it, the
// D-pad puts the stylus on an entry and moves it, a face button lifts it
// and the entry acts; Up from no entry wraps to "Quit".
TEST(LibretroCore, ThePadWorksTheMenu) {
  TestFolder folder;
  const std::string file = folder.path + "/tavoni.sav";
  TestFrontend frontend(folder.path);
  ASSERT_TRUE(frontend.Load(nullptr));
  frontend.RunFor(10);
  // Each press held for three runs and let go for three, so that every
  // touch it makes is seen by a game frame.
  const auto press = [&frontend](unsigned id) {
    frontend.RunFor(3, Pad(id));
    frontend.RunFor(3);
  };
  press(RETRO_DEVICE_ID_JOYPAD_START);
  ASSERT_EQ(frontend.GameState(), MenuState);
  // Down three times: "--Wait++"; Right: its raising half; B: one longer.
  press(RETRO_DEVICE_ID_JOYPAD_DOWN);
  press(RETRO_DEVICE_ID_JOYPAD_DOWN);
  press(RETRO_DEVICE_ID_JOYPAD_DOWN);
  press(RETRO_DEVICE_ID_JOYPAD_RIGHT);
  press(RETRO_DEVICE_ID_JOYPAD_B);
  EXPECT_EQ(frontend.GameState(), MenuState) << "the menu's pad buttons started nothing";
  // X, another face button, taps the same place again: two longer.
  press(RETRO_DEVICE_ID_JOYPAD_X);
  // Start closes the menu and opens it again; Up then wraps to "Quit".
  press(RETRO_DEVICE_ID_JOYPAD_START);
  EXPECT_EQ(frontend.GameState(), TitleState);
  press(RETRO_DEVICE_ID_JOYPAD_START);
  ASSERT_EQ(frontend.GameState(), MenuState);
  press(RETRO_DEVICE_ID_JOYPAD_UP);
  press(RETRO_DEVICE_ID_JOYPAD_A);
  for (int i = 0; i < 10 && !frontend.shutdownRequested; ++i) frontend.Run();
  EXPECT_TRUE(frontend.shutdownRequested) << "\"Quit\" chosen by the pad";
  const std::vector<uint8_t> saved = ReadFile(file);
  ASSERT_EQ(saved.size(), 44u);
  std::vector<uint8_t> expected = SettingsFile(0xC1, 0xC2);
  expected[0] = 21;  // the wait, and the checksum with it
  expected[4] = 21;
  EXPECT_EQ(saved, expected);
}

TEST(LibretroCore, ResetShowsTheTitleScreen) {
  TestFolder folder;
  TestFrontend frontend(folder.path);
  ASSERT_TRUE(frontend.Load(nullptr));
  frontend.RunFor(10);
  const uint64_t title = frontend.PictureHash();
  frontend.RunFor(3, Pad(RETRO_DEVICE_ID_JOYPAD_B));
  frontend.RunFor(30);
  ASSERT_EQ(frontend.GameState(), PlayingState);
  frontend.reset();
  EXPECT_EQ(frontend.GameState(), TitleState);
  frontend.Run();
  EXPECT_EQ(frontend.PictureHash(), title);
}

// The input of run r of the session below: a start, then turns.
CoreInput Scripted(int run) {
  if (run >= 5 && run < 8) return Pad(RETRO_DEVICE_ID_JOYPAD_B);
  if (run % 37 == 0) return Pad(RETRO_DEVICE_ID_JOYPAD_RIGHT);
  if (run % 53 == 0) {
    CoreInput stick;
    stick.stickX = -0x7FFF;
    return stick;
  }
  return CoreInput{};
}

std::vector<uint64_t> RunScripted(TestFrontend& frontend, int from, int runs) {
  std::vector<uint64_t> hashes;
  for (int r = from; r < from + runs; ++r) {
    frontend.Run(Scripted(r));
    hashes.push_back(frontend.PictureHash());
  }
  return hashes;
}

TEST(LibretroCore, ASaveStateLoadedPlaysTheSameFramesAgain) {
  TestFolder folder;
  TestFrontend frontend(folder.path);
  ASSERT_TRUE(frontend.Load(nullptr));
  const size_t size = frontend.StateSize();
  const int n = 200;
  const int m = 300;
  RunScripted(frontend, 0, n);
  ASSERT_EQ(frontend.GameState(), PlayingState);
  const std::vector<uint8_t> state = frontend.Serialize();
  ASSERT_EQ(state.size(), size);
  const std::vector<uint64_t> first = RunScripted(frontend, n, m);
  // The run went on: its pictures changed from frame to frame.
  EXPECT_GT(std::set<uint64_t>(first.begin(), first.end()).size(), static_cast<size_t>(m) / 3);
  EXPECT_EQ(frontend.StateSize(), size) << "the size of a state never changes";

  ASSERT_TRUE(frontend.Unserialize(state));
  EXPECT_EQ(frontend.Serialize(), state);
  const std::vector<uint64_t> second = RunScripted(frontend, n, m);
  EXPECT_EQ(first, second);
}

const std::string Replay = std::string(TAVONI_TEST_DATA) + "/replays/great-chain.tvr";

TEST(LibretroCore, AReplayAsContentPlaysToItsEndWithItsSoundsAndLeavesTheSaveFolderAlone) {
  TestFolder folder;
  TestFrontend frontend(folder.path);
  ASSERT_TRUE(frontend.Load(Replay.c_str()));
  // 732 game frames of 38 ms: 1670 runs of 1/60 s.
  int runs = 0;
  while (!frontend.shutdownRequested && runs < 2000) {
    // The pad does nothing while a replay plays.
    frontend.Run(Pad(runs % 2 ? RETRO_DEVICE_ID_JOYPAD_LEFT : RETRO_DEVICE_ID_JOYPAD_START));
    ++runs;
  }
  EXPECT_TRUE(frontend.shutdownRequested);
  EXPECT_EQ(runs, 732 * 2280 / 1000 + 1);
  size_t sounding = 0;
  for (int16_t sample : frontend.audio) sounding += sample != 0;
  EXPECT_GT(sounding, 1000u) << "the run's effects are heard";
  EXPECT_TRUE(ReadFile(folder.path + "/tavoni.sav").empty());
  EXPECT_TRUE(frontend.SaveRam().empty()) << "a replay offers no save memory";
}

// The long reference replay pins the hash of every frame's picture as the
// desktop game's headless runner presents it; the core shows the same
// picture in every run, the one of the frame its account has reached.
TEST(LibretroCore, AReplayShowsTheDesktopsPictureOfEveryFrame) {
  const std::string longRun = std::string(TAVONI_TEST_DATA) + "/replays/long-run.tvr";
  std::map<uint32_t, uint64_t> pinned;
  std::ifstream in(std::string(TAVONI_TEST_DATA) + "/replays/long-run.hashes");
  uint32_t frame = 0;
  std::string hash;
  while (in >> frame >> hash) pinned[frame] = std::stoull(hash, nullptr, 16);
  ASSERT_GT(pinned.size(), 1000u);
  const std::vector<uint8_t> replay = ReadFile(longRun);
  ASSERT_GT(replay.size(), 12u);
  const uint32_t cost = 120u * replay[12];  // 2 x wait ms, in sixtieths of a ms

  TestFolder folder;
  TestFrontend frontend(folder.path);
  ASSERT_TRUE(frontend.Load(longRun.c_str()));
  uint32_t checked = 0;
  uint32_t differing = 0;
  for (uint32_t run = 1; !frontend.shutdownRequested && run < 100000; ++run) {
    frontend.Run();
    const uint32_t frames = run * 1000 / cost;
    if (frames == 0 || frontend.shutdownRequested) continue;
    ++checked;
    if (frontend.PictureHash() != pinned.at(frames) && differing++ < 5) {
      ADD_FAILURE() << "run " << run << " shows another picture than frame " << frames;
    }
  }
  EXPECT_TRUE(frontend.shutdownRequested);
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(checked, 2 * static_cast<uint32_t>(pinned.size()));
}

TEST(LibretroCore, ResetStartsAReplayOver) {
  TestFolder folder;
  TestFrontend frontend(folder.path);
  ASSERT_TRUE(frontend.Load(Replay.c_str()));
  std::vector<uint64_t> first;
  for (int i = 0; i < 300; ++i) {
    frontend.Run();
    first.push_back(frontend.PictureHash());
  }
  frontend.reset();
  for (int i = 0; i < 300; ++i) {
    frontend.Run();
    EXPECT_EQ(frontend.PictureHash(), first[i]) << "run " << i + 1;
  }
}

TEST(LibretroCore, ASaveStateInAReplayGoesOnFromItsFrame) {
  TestFolder folder;
  TestFrontend frontend(folder.path);
  ASSERT_TRUE(frontend.Load(Replay.c_str()));
  frontend.RunFor(400);
  const std::vector<uint8_t> state = frontend.Serialize();
  std::vector<uint64_t> first;
  for (int i = 0; i < 300; ++i) {
    frontend.Run();
    first.push_back(frontend.PictureHash());
  }
  ASSERT_TRUE(frontend.Unserialize(state));
  for (int i = 0; i < 300; ++i) {
    frontend.Run();
    EXPECT_EQ(frontend.PictureHash(), first[i]) << "run " << 400 + i;
  }
  // Back again from further on (hundreds of frames past it), and on again
  // to a state from there.
  frontend.RunFor(700);
  const std::vector<uint8_t> later = frontend.Serialize();
  frontend.Run();
  const uint64_t afterLater = frontend.PictureHash();
  ASSERT_TRUE(frontend.Unserialize(state));
  frontend.Run();
  EXPECT_EQ(frontend.PictureHash(), first[0]);
  ASSERT_TRUE(frontend.Unserialize(later));
  frontend.Run();
  EXPECT_EQ(frontend.PictureHash(), afterLater);
}

// A replay's settings are its own: a state of its title, loaded after the
// run has set a new high score, shows the title as it was (the old high
// score), not the one the replay reached later.
TEST(LibretroCore, AStateOfAReplayLoadedAfterItsNewHighScoreGoesOnAsItWas) {
  TestFolder folder;
  TestFrontend frontend(folder.path);
  ASSERT_TRUE(frontend.Load(Replay.c_str()));
  frontend.RunFor(30);
  const std::vector<uint8_t> title = frontend.Serialize();
  std::vector<uint64_t> first;
  for (int i = 0; i < 20; ++i) {
    frontend.Run();
    first.push_back(frontend.PictureHash());
  }
  // "Game Over" with the new high score comes at frame 700 of 732, about
  // 1,600 runs in; the replay ends some 70 runs later.
  frontend.RunFor(1620 - 50);
  ASSERT_TRUE(frontend.Unserialize(title));
  for (int i = 0; i < 20; ++i) {
    frontend.Run();
    EXPECT_EQ(frontend.PictureHash(), first[i]) << "run " << 31 + i;
  }
}

// Single-instance run-ahead, as RetroArch does it: every frontend frame runs
// the core once unheard, saves, runs it once more heard and loads the state
// saved. What is heard is the sound of the next run of a plain session,
// sample for sample: a loaded state plays on what was playing.
TEST(LibretroCore, RunAheadSoundsSampleForSampleAsAPlainSession) {
  constexpr int Runs = 900;
  std::vector<int16_t> plain;
  std::vector<size_t> plainPerRun;
  {
    TestFolder folder;
    TestFrontend frontend(folder.path);
    ASSERT_TRUE(frontend.Load(Replay.c_str()));
    frontend.RunFor(Runs + 1);
    plain = frontend.audio;
    plainPerRun = frontend.audioFramesPerRun;
  }
  TestFolder folder;
  TestFrontend frontend(folder.path);
  ASSERT_TRUE(frontend.Load(Replay.c_str()));
  std::vector<int16_t> heard;
  for (int run = 0; run < Runs; ++run) {
    frontend.Run();
    const std::vector<uint8_t> state = frontend.Serialize();
    const size_t before = frontend.audio.size();
    frontend.Run();
    heard.insert(heard.end(), frontend.audio.begin() + static_cast<std::ptrdiff_t>(before), frontend.audio.end());
    ASSERT_TRUE(frontend.Unserialize(state)) << "run " << run;
  }
  const std::vector<int16_t> expected(plain.begin() + static_cast<std::ptrdiff_t>(2 * plainPerRun[0]), plain.end());
  ASSERT_EQ(heard.size(), expected.size());
  size_t sounding = 0;
  size_t differing = 0;
  for (size_t i = 0; i < heard.size(); ++i) {
    sounding += expected[i] != 0;
    differing += heard[i] != expected[i];
  }
  EXPECT_GT(sounding, 20000u) << "the replay's effects are heard";
  EXPECT_EQ(differing, 0u);
}

TEST(LibretroCore, AStateOfAnotherVersionOrSizeIsRefusedAndChangesNothing) {
  TestFolder folder;
  TestFrontend frontend(folder.path);
  ASSERT_TRUE(frontend.Load(nullptr));
  RunScripted(frontend, 0, 100);
  const std::vector<uint8_t> good = frontend.Serialize();
  RunScripted(frontend, 100, 50);
  const std::vector<uint8_t> now = frontend.Serialize();
  ASSERT_NE(good, now);

  std::vector<std::vector<uint8_t>> bad;
  std::vector<uint8_t> version = good;
  version[4] ^= 1;  // the version, after the 4-byte magic
  bad.push_back(version);
  bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 1));
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  bad.push_back(longer);
  std::vector<uint8_t> damaged = good;
  damaged[good.size() / 2] ^= 0x10;
  bad.push_back(damaged);
  std::vector<uint8_t> magic = good;
  magic[0] = 'X';
  bad.push_back(magic);
  for (size_t i = 0; i < bad.size(); ++i) {
    EXPECT_FALSE(frontend.Unserialize(bad[i])) << "case " << i;
    EXPECT_EQ(frontend.Serialize(), now) << "case " << i;
  }
  EXPECT_TRUE(frontend.Unserialize(good));
}

int16_t HighScoreOf(const std::vector<uint8_t>& record) {
  return record.size() == 44 ? static_cast<int16_t>(record[2] | record[3] << 8) : -1;
}

// The frontend keeps the record as its save file: it reads it from the save
// memory when it likes, and writes it there when it loads the file.
TEST(LibretroCore, TheSettingsAreTheFrontendsSaveMemoryAndAnOlderStateKeepsTheHighScore) {
  TestFolder folder;
  TestFrontend frontend(folder.path);
  ASSERT_TRUE(frontend.Load(nullptr));
  RunScripted(frontend, 0, 100);
  const std::vector<uint8_t> older = frontend.Serialize();
  EXPECT_EQ(frontend.SaveRam(), SettingsFile(0xC1, 0xC2)) << "the defaults, checksum and all";

  // The frontend loads the player's save: 150 points.
  frontend.LoadSaveRam(SettingsFile(0xC1, 0xC2, 15));
  frontend.Run();
  EXPECT_EQ(HighScoreOf(frontend.SaveRam()), 15);
  ASSERT_TRUE(frontend.Unserialize(older));
  frontend.Run();
  EXPECT_EQ(HighScoreOf(frontend.SaveRam()), 15) << "the older state's high score of 0 does not count";
  // Bytes that are no record of the game change nothing.
  std::vector<uint8_t> junk = SettingsFile(0x41, 0x42, 15);
  junk[4] ^= 1;
  frontend.LoadSaveRam(junk);
  frontend.Run();
  EXPECT_EQ(frontend.SaveRam(), SettingsFile(0xC1, 0xC2, 15));
  frontend.Unload();
  EXPECT_EQ(ReadFile(folder.path + "/tavoni.sav"), SettingsFile(0xC1, 0xC2, 15));
}

// A state made by another player (other key codes, sound off) or with a
// record of junk leaves this player's keys and sound switch alone.
TEST(LibretroCore, AnotherPlayersStateKeepsThisPlayersKeysAndSound) {
  TestFolder theirs;
  std::vector<uint8_t> file = SettingsFile(0x41, 0x42);
  file[40] = 0;  // sound off
  WriteFile(theirs.path + "/tavoni.sav", file);
  std::vector<uint8_t> state;
  {
    TestFrontend other(theirs.path);
    ASSERT_TRUE(other.Load(nullptr));
    other.RunFor(50);
    state = other.Serialize();
  }
  TestFolder mine;
  TestFrontend frontend(mine.path);
  ASSERT_TRUE(frontend.Load(nullptr));
  frontend.RunFor(10);
  ASSERT_TRUE(frontend.Unserialize(state));
  frontend.RunFor(10);
  EXPECT_EQ(frontend.SaveRam(), SettingsFile(0xC1, 0xC2));
  frontend.RunFor(3, Pad(RETRO_DEVICE_ID_JOYPAD_B));
  EXPECT_EQ(frontend.GameState(), PlayingState) << "B still sends this player's code for button A";
  frontend.Unload();
  EXPECT_EQ(ReadFile(mine.path + "/tavoni.sav"), SettingsFile(0xC1, 0xC2));
}

// The picture handed over stays as the run left it: run-ahead loads a state
// after the run, before the frontend shows (or takes a screenshot of) it.
TEST(LibretroCore, APictureHandedOverIsNotChangedByAStateLoadedAfterTheRun) {
  TestFolder folder;
  TestFrontend frontend(folder.path);
  ASSERT_TRUE(frontend.Load(nullptr));
  RunScripted(frontend, 0, 150);
  const std::vector<uint8_t> earlier = frontend.Serialize();
  RunScripted(frontend, 150, 100);
  const std::vector<uint16_t> shown = frontend.picture;
  const auto* data = static_cast<const uint16_t*>(frontend.pictureData);
  ASSERT_TRUE(frontend.Unserialize(earlier));
  ASSERT_NE(data, nullptr);
  size_t changed = 0;
  for (size_t i = 0; i < shown.size(); ++i) changed += data[i] != shown[i];
  EXPECT_EQ(changed, 0u);
}

// Where the frontend allows it, a run whose picture is the last one again
// says so instead of sending it; what the frontend shows is the same.
TEST(LibretroCore, ARepeatedPictureIsSentAsADuplicateWhereTheFrontendTakesThem) {
  std::vector<uint64_t> shown[2];
  size_t duplicates[2] = {};
  for (int dupe = 0; dupe < 2; ++dupe) {
    TestFolder folder;
    TestFrontend frontend(folder.path);
    frontend.canDupe = dupe == 1;
    ASSERT_TRUE(frontend.Load(nullptr));
    for (int run = 0; run < 400; ++run) {
      frontend.Run(Scripted(run));
      shown[dupe].push_back(frontend.PictureHash());
    }
    duplicates[dupe] = frontend.duplicates;
    EXPECT_EQ(frontend.runsWithPicture + frontend.duplicates, 400u);
  }
  EXPECT_EQ(duplicates[0], 0u);
  // Most runs make no game frame at the default delay (26 in 60).
  EXPECT_GT(duplicates[1], 150u);
  EXPECT_EQ(shown[0], shown[1]);
}

// The frontend's options: the display at once, and the frame delay and
// the sound switch of the settings record when the player changes them;
// through the options of the second interface, or the first one's
// variables.
class LibretroOptions : public ::testing::TestWithParam<unsigned> {};

TEST_P(LibretroOptions, ChangeTheDisplayTheFrameDelayAndTheSoundAtOnce) {
  TestFolder folder;
  WriteFile(folder.path + "/tavoni.sav", SettingsFile(0xC1, 0xC2, 7));
  TestFrontend frontend(folder.path, TAVONI_LIBRETRO_CORE, GetParam());
  ASSERT_EQ(frontend.optionValues["tavoni_display"],
            (std::vector<std::string>{"color", "color512", "landscape", "gray4", "gray2"}));
  ASSERT_EQ(frontend.optionValues["tavoni_wait"].size(), 30u);
  EXPECT_EQ(frontend.options["tavoni_wait"], "19");
  ASSERT_EQ(frontend.optionValues["tavoni_sound"], (std::vector<std::string>{"on", "off"}));
  frontend.SetOption("tavoni_wait", "5");  // chosen before the game: the settings file's stands
  ASSERT_TRUE(frontend.Load(nullptr));
  frontend.RunFor(20);
  EXPECT_EQ(frontend.SaveRam(), SettingsFile(0xC1, 0xC2, 7));
  const std::vector<uint16_t> colour = frontend.picture;

  frontend.SetOption("tavoni_wait", "30");
  frontend.SetOption("tavoni_sound", "off");
  frontend.SetOption("tavoni_display", "gray2");
  frontend.Run();
  const std::vector<uint8_t> record = frontend.SaveRam();
  ASSERT_EQ(record.size(), 44u);
  EXPECT_EQ(record[0], 30) << "the frame delay";
  EXPECT_EQ(record[40], 0) << "the sound switch";
  // Four greys: every pixel has red, green and blue alike, and the title
  // shows more than one of them.
  std::set<uint16_t> greys;
  for (uint16_t pixel : frontend.picture) {
    const int r = pixel >> 11, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
    ASSERT_TRUE(r == b && g >> 1 == r) << std::hex << pixel;
    greys.insert(pixel);
  }
  EXPECT_GE(greys.size(), 2u);
  EXPECT_LE(greys.size(), 4u);
  // Landscape memory holds the same colours in another order: the same
  // picture.
  frontend.SetOption("tavoni_display", "landscape");
  frontend.Run();
  EXPECT_EQ(frontend.picture, colour);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, LibretroOptions, ::testing::Values(2u, 1u));

// A replay that cannot be played says why in the frontend's log.
TEST(LibretroCore, AReplayThatWillNotLoadSaysWhyInTheFrontendsLog) {
  TestFolder folder;
  const std::string path = folder.path + "/cut.tvr";
  std::vector<uint8_t> replay = ReadFile(Replay);
  ASSERT_GT(replay.size(), 100u);
  replay.resize(replay.size() / 2);
  WriteFile(path, replay);
  TestFrontend frontend(folder.path);
  EXPECT_FALSE(frontend.Load(path.c_str()));
  bool why = false;
  for (const std::string& line : frontend.log) why |= line.find("damaged") != std::string::npos;
  EXPECT_TRUE(why) << "the log holds " << frontend.log.size() << " lines";
}

TEST(LibretroCore, AStateOfAGameIsRefusedByAReplayAndTheOtherWayRound) {
  TestFolder folder;
  TestFrontend frontend(folder.path);
  ASSERT_TRUE(frontend.Load(nullptr));
  RunScripted(frontend, 0, 100);
  const std::vector<uint8_t> game = frontend.Serialize();
  frontend.Unload();
  ASSERT_TRUE(frontend.Load(Replay.c_str()));
  frontend.RunFor(100);
  const std::vector<uint8_t> replay = frontend.Serialize();
  EXPECT_FALSE(frontend.Unserialize(game));
  EXPECT_EQ(frontend.Serialize(), replay);
  frontend.Unload();
  ASSERT_TRUE(frontend.Load(nullptr));
  EXPECT_FALSE(frontend.Unserialize(replay));
  EXPECT_TRUE(frontend.Unserialize(game));
}

}  // namespace
