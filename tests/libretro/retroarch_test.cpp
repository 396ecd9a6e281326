// Debian's RetroArch, headless with null drivers, plays a reference replay
// through the core: its screenshot after K frontend frames is the picture
// the desktop game's headless runner presents in the game frame that K
// sixtieths of a second make at the replay's frame delay; and with
// run-ahead, which loads a state after every frame, its recording sounds
// as much as without.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "frontend.h"
#include "test_folder.h"

namespace {

const std::string Replay = std::string(TAVONI_TEST_DATA) + "/replays/great-chain.tvr";

// A picture as RGB565 would hold it: each channel cut to its 5 or 6 bits,
// so that any way of widening RGB565 to 8 bits compares equal.
bool ReadPicture(const std::string& path, unsigned* width, unsigned* height, std::vector<uint16_t>* pixels) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  *width = image.width;
  *height = image.height;
  pixels->resize(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < pixels->size(); ++i) {
    (*pixels)[i] = static_cast<uint16_t>((rgb[3 * i] >> 3) << 11 | (rgb[3 * i + 1] >> 2) << 5 | rgb[3 * i + 2] >> 3);
  }
  return true;
}

int Shell(const std::string& command) {
  return std::system(command.c_str());
}

// The frame delay the replay was recorded with: the first byte of the
// settings record that follows its 12-byte header.
uint32_t ReplayWait() {
  std::ifstream in(Replay, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  return bytes.size() > 12 ? bytes[12] : 0;
}

bool Installed(const std::string& program) {
  return !program.empty() && program.find("NOTFOUND") == std::string::npos;
}

// Runs RetroArch on the content (the replay unless told; "" for none) for
// the given frontend frames with the core, in the folder, with further
// settings and arguments.
void PlayInRetroArch(const TestFolder& folder, uint32_t runs, const std::string& settings,
                     const std::string& arguments, const std::string& content = Replay) {
  const std::string config = folder.path + "/retroarch.cfg";
  {
    std::ofstream out(config);
    for (const char* driver : {"video", "audio", "input", "input_joypad", "menu", "camera", "location", "midi",
                               "wifi", "bluetooth"}) {
      out << driver << "_driver = \"null\"\n";
    }
    for (const char* folderSetting : {"savefile", "savestate", "screenshot", "system", "playlist", "cache",
                                      "core_assets", "thumbnails", "log"}) {
      out << folderSetting << "_directory = \"" << folder.path << "\"\n";
    }
    // The core's folder holds the core and its info file, as the installed
    // folders do.
    const std::string core = TAVONI_LIBRETRO_CORE;
    const std::string coreFolder = core.substr(0, core.rfind('/'));
    out << "libretro_directory = \"" << coreFolder << "\"\n"
        << "libretro_info_path = \"" << coreFolder << "\"\n"
        << "config_save_on_exit = \"false\"\n"
        << "video_vsync = \"false\"\n"
        << "rewind_enable = \"false\"\n"
        << "savestate_auto_load = \"false\"\n"
        << "savestate_auto_save = \"false\"\n"
        << "history_list_enable = \"false\"\n"
        << settings;
  }
  std::string environment = "DBUS_FATAL_WARNINGS=0 HOME='" + folder.path + "' XDG_CONFIG_HOME='" + folder.path + "'";
  if (std::string(TAVONI_SANITIZER_PRELOAD).size()) {
    environment += " LD_PRELOAD='" + std::string(TAVONI_SANITIZER_PRELOAD) + "' ASAN_OPTIONS=detect_leaks=0";
  }
  const std::string retroarch = environment + " timeout 120 '" + RETROARCH_PROGRAM + "' --config='" + config +
                                "' -L '" + TAVONI_LIBRETRO_CORE + "' " + (content.empty() ? "" : "'" + content + "'") +
                                " --max-frames=" +
                                std::to_string(runs) + " " + arguments + " >'" + folder.path + "/retroarch.log' 2>&1";
  ASSERT_EQ(Shell(retroarch), 0) << retroarch;
}

class RetroArchPlaysAReplay : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RetroArchPlaysAReplay, ItsScreenshotIsTheDesktopsPictureOfTheSameMoment) {
  if (!Installed(RETROARCH_PROGRAM)) GTEST_SKIP() << "RetroArch is not installed (scripts/setup.sh installs it)";
  const uint32_t runs = GetParam();
  const uint32_t wait = ReplayWait();
  ASSERT_GE(wait, 1u);
  // Each run adds 1/60 s to the account, each game frame takes 2 x wait ms:
  // after K runs, floor(K x 1000 / 60 / (2 x wait)) frames have run.
  const uint32_t frame = runs * 1000 / (120 * wait);

  TestFolder folder;
  const std::string shot = folder.path + "/retroarch.png";
  PlayInRetroArch(folder, runs,
                  "record_driver = \"null\"\naudio_enable = \"false\"\nrun_ahead_enabled = \"false\"\n",
                  "--max-frames-ss --max-frames-ss-path='" + shot + "'");
  if (HasFatalFailure()) return;

  const std::string native = folder.path + "/native.png";
  const std::string desktop = std::string("'") + TAVONI_BINARY + "' --headless --replay '" + Replay +
                              "' --screenshot " + std::to_string(frame) + ":'" + native + "' --frames " +
                              std::to_string(frame) + " >/dev/null 2>&1";
  ASSERT_EQ(Shell(desktop), 0) << desktop;

  unsigned width = 0, height = 0, nativeWidth = 0, nativeHeight = 0;
  std::vector<uint16_t> picture, expected;
  ASSERT_TRUE(ReadPicture(shot, &width, &height, &picture)) << "RetroArch took no screenshot";
  ASSERT_TRUE(ReadPicture(native, &nativeWidth, &nativeHeight, &expected));
  EXPECT_EQ(width, 240u);
  EXPECT_EQ(height, 320u);
  EXPECT_EQ(width, nativeWidth);
  EXPECT_EQ(height, nativeHeight);
  size_t differing = 0;
  for (size_t i = 0; i < picture.size() && i < expected.size(); ++i) differing += picture[i] != expected[i];
  EXPECT_EQ(differing, 0u) << "pixels that differ from the desktop's frame " << frame;
}

// 600 runs: frame 263 of the run; 1500 runs: frame 657, after "Great".
INSTANTIATE_TEST_SUITE_P(Moments, RetroArchPlaysAReplay, ::testing::Values(600u, 1500u));

// The samples of RetroArch's recording of the replay that are not silence:
// its sound as 16-bit samples, decoded by ffmpeg.
size_t SoundingSamples(const TestFolder& folder, bool runAhead) {
  const std::string recording = folder.path + (runAhead ? "/ahead.mkv" : "/plain.mkv");
  const std::string recordConfig = folder.path + "/record.cfg";
  std::ofstream(recordConfig) << "format = matroska\nacodec = pcm_s16le\nsample_rate = 11025\n";
  std::string settings = "record_driver = \"ffmpeg\"\naudio_enable = \"true\"\naudio_sync = \"false\"\n";
  // Single-instance run-ahead: every frontend frame runs the core twice
  // and loads the state saved between the two.
  settings += std::string("run_ahead_enabled = \"") + (runAhead ? "true" : "false") +
              "\"\nrun_ahead_frames = \"1\"\nrun_ahead_secondary_instance = \"false\"\n";
  PlayInRetroArch(folder, 1600, settings, "--record='" + recording + "' --recordconfig='" + recordConfig + "'");
  const std::string raw = recording + ".raw";
  EXPECT_EQ(Shell("ffmpeg -v error -y -i '" + recording + "' -map 0:a -f s16le -acodec pcm_s16le '" + raw + "'"), 0);
  std::ifstream in(raw, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  size_t sounding = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) sounding += bytes[i] != 0 || bytes[i + 1] != 0;
  return sounding;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// RetroArch keeps the settings record as its save file: it hands the
// player's to the core at the start and writes the core's back at the end.
TEST(RetroArchSaveFile, HoldsTheSettingsRecord) {
  if (!Installed(RETROARCH_PROGRAM)) GTEST_SKIP() << "RetroArch is not installed (scripts/setup.sh installs it)";
  TestFolder folder;
  const std::vector<uint8_t> player = SettingsFile(0x41, 0x42, 15);
  std::ofstream(folder.path + "/tavoni.srm", std::ios::binary)
      .write(reinterpret_cast<const char*>(player.data()), static_cast<std::streamsize>(player.size()));
  PlayInRetroArch(folder, 100, "record_driver = \"null\"\naudio_enable = \"false\"\nrun_ahead_enabled = \"false\"\n",
                  "", "");
  if (HasFatalFailure()) return;
  EXPECT_EQ(FileBytes(folder.path + "/tavoni.srm"), player);
  EXPECT_EQ(FileBytes(folder.path + "/tavoni.sav"), player) << "the core's own file, written at the end";
}

// RetroArch's cache of the core info files it has read: a header, then
// pieces of zlib-compressed JSON, each after its 4-byte length.
std::string ReadCoreInfoCache(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::string json;
  for (size_t at = 20; at + 4 <= bytes.size();) {
    const uint32_t length = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    at += 4;
    if (length > bytes.size() - at) break;
    std::vector<uint8_t> piece(1 << 20);
    uLongf made = piece.size();
    if (uncompress(piece.data(), &made, bytes.data() + at, length) != Z_OK) break;
    json.append(reinterpret_cast<const char*>(piece.data()), made);
    at += length;
  }
  return json;
}

// The JSON text of a field of the cache: a quoted text or a bare value.
std::string CachedField(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const size_t at = json.find(key);
  if (at == std::string::npos) return "(missing)";
  const size_t from = at + key.size();
  if (json[from] == '"') return json.substr(from + 1, json.find('"', from + 1) - from - 1);
  return json.substr(from, json.find_first_of(",}", from) - from);
}

// The info file beside the core, as RetroArch's own parser reads it.
TEST(RetroArchCoreInfo, ReadsTheInfoFilesFields) {
  if (!Installed(RETROARCH_PROGRAM)) GTEST_SKIP() << "RetroArch is not installed (scripts/setup.sh installs it)";
  TestFolder folder;
  const std::string core = TAVONI_LIBRETRO_CORE;
  const std::string info = core.substr(0, core.rfind('/')) + "/tavoni_libretro.info";
  const std::string cores = folder.path + "/cores";
  ASSERT_EQ(Shell("mkdir '" + cores + "' && cp '" + core + "' '" + info + "' '" + cores + "/'"), 0);
  const std::string config = folder.path + "/retroarch.cfg";
  {
    std::ofstream out(config);
    for (const char* driver : {"video", "audio", "input", "input_joypad", "menu", "record"}) {
      out << driver << "_driver = \"null\"\n";
    }
    out << "libretro_directory = \"" << cores << "\"\nlibretro_info_path = \"" << cores << "\"\n"
        << "core_info_cache_enable = \"true\"\nconfig_save_on_exit = \"false\"\naudio_enable = \"false\"\n"
        << "savefile_directory = \"" << folder.path << "\"\nsystem_directory = \"" << folder.path << "\"\n";
  }
  std::string environment = "HOME='" + folder.path + "' XDG_CONFIG_HOME='" + folder.path + "'";
  if (std::string(TAVONI_SANITIZER_PRELOAD).size()) {
    environment += " LD_PRELOAD='" + std::string(TAVONI_SANITIZER_PRELOAD) + "' ASAN_OPTIONS=detect_leaks=0";
  }
  ASSERT_EQ(Shell(environment + " timeout 60 '" + RETROARCH_PROGRAM + "' --config='" + config + "' -L '" + cores +
                  "/tavoni_libretro.so' --max-frames=2 >'" + folder.path + "/retroarch.log' 2>&1"),
            0);
  const std::string json = ReadCoreInfoCache(cores + "/core_info.cache");
  ASSERT_NE(json.find("tavoni_libretro"), std::string::npos) << json;
  EXPECT_EQ(CachedField(json, "licenses"), "MIT (code), CC-BY-4.0 (pictures and sounds)");
  EXPECT_EQ(CachedField(json, "display_name"), "tavoni");
  EXPECT_EQ(CachedField(json, "core_name"), "tavoni");
  EXPECT_EQ(CachedField(json, "supported_extensions"), "tvr");
  EXPECT_EQ(CachedField(json, "supports_no_game"), "true");
  EXPECT_EQ(CachedField(json, "single_purpose"), "true");
  EXPECT_EQ(CachedField(json, "savestate_support_level"), "3") << "deterministic states";
  EXPECT_EQ(CachedField(json, "display_version"), TAVONI_VERSION_TEXT);
}

TEST(RetroArchRunAhead, SoundsAsMuchAsWithoutIt) {
  if (!Installed(RETROARCH_PROGRAM)) GTEST_SKIP() << "RetroArch is not installed (scripts/setup.sh installs it)";
  if (Shell("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh installs it)";
  TestFolder folder;
  const size_t plain = SoundingSamples(folder, false);
  const size_t ahead = SoundingSamples(folder, true);
  // 1600 frontend frames of the replay hold many effects.
  ASSERT_GT(plain, 20000u);
  EXPECT_NEAR(static_cast<double>(ahead), static_cast<double>(plain), 0.02 * static_cast<double>(plain));
}

}  // namespace
