// A small libretro frontend for the tests: loads the core with dlopen,
// answers its environment calls, feeds it scripted input and keeps what it
// hands back (the picture, the sound, a shutdown request).
#pragma once

#include <libretro.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CoreInput {
  bool joypad[16] = {};
  int16_t stickX = 0;
  bool pointerPressed = false;
  int16_t pointerX = 0;
  int16_t pointerY = 0;
  bool mouseLeft = false;
  int16_t mouseDX = 0;  // this run's motion
  int16_t mouseDY = 0;
};

struct TestFrontend {
  // Loads the core (the one built, or a copy of it) and calls retro_init;
  // saveFolder is what GET_SAVE_DIRECTORY answers ("" : not answered). The
  // callbacks go to the frontend made last.
  // optionsVersion: the core options interface the frontend knows.
  explicit TestFrontend(const std::string& saveFolder, const char* corePath = TAVONI_LIBRETRO_CORE,
                        unsigned optionsVersion = 2);
  ~TestFrontend();
  TestFrontend(const TestFrontend&) = delete;
  TestFrontend& operator=(const TestFrontend&) = delete;

  bool Load(const char* contentPath);  // nullptr: no content
  void Unload();
  // One retro_run with this input (its mouse motion is used once).
  void Run(const CoreInput& input = CoreInput{});
  void RunFor(int runs, const CoreInput& input = CoreInput{});

  std::vector<uint8_t> Serialize();
  bool Unserialize(const std::vector<uint8_t>& state);
  size_t StateSize();
  // GameState as the state holds it: the first field after the 12-byte
  // header.
  uint8_t GameState();

  // A hash of the last picture: FNV-1a over its pixels, low byte first, as
  // the desktop game writes its frame hashes (--hashes).
  uint64_t PictureHash() const;

  void* library = nullptr;
  // What the core said and sent.
  bool supportsNoGame = false;
  bool canDupe = false;  // what GET_CAN_DUPE answers
  size_t duplicates = 0;  // runs that sent the last picture again (null)
  std::vector<std::string> log;  // what the core wrote to the log interface
  // The core's options: their values (the defaults it declared, unless set
  // with SetOption) and the values each may take.
  std::map<std::string, std::string> options;
  std::map<std::string, std::vector<std::string>> optionValues;
  bool optionsChanged = false;
  unsigned optionsVersion = 2;  // 1: a frontend that knows only SET_VARIABLES
  // The player chooses another value in the frontend's menu.
  void SetOption(const std::string& key, const std::string& value);
  bool shutdownRequested = false;
  int pixelFormat = -1;
  std::vector<retro_input_descriptor> descriptors;
  std::vector<std::string> descriptorNames;
  unsigned width = 0;
  unsigned height = 0;
  size_t pitch = 0;
  std::vector<uint16_t> picture;  // 240 x 320 RGB565 of the last run that sent one
  const void* pictureData = nullptr;  // where the core said that picture is
  size_t runsWithPicture = 0;
  std::vector<size_t> audioFramesPerRun;
  std::vector<int16_t> audio;  // all the stereo frames sent
  CoreInput input;
  std::string saveFolder;

  // The core's functions.
  void (*init)() = nullptr;
  void (*deinit)() = nullptr;
  void (*setEnvironment)(retro_environment_t) = nullptr;
  void (*setVideo)(retro_video_refresh_t) = nullptr;
  void (*setAudioSample)(retro_audio_sample_t) = nullptr;
  void (*setAudioBatch)(retro_audio_sample_batch_t) = nullptr;
  void (*setInputPoll)(retro_input_poll_t) = nullptr;
  void (*setInputState)(retro_input_state_t) = nullptr;
  void (*getSystemInfo)(retro_system_info*) = nullptr;
  void (*getAvInfo)(retro_system_av_info*) = nullptr;
  bool (*loadGame)(const retro_game_info*) = nullptr;
  void (*unloadGame)() = nullptr;
  void (*run)() = nullptr;
  void (*reset)() = nullptr;
  size_t (*serializeSize)() = nullptr;
  bool (*serialize)(void*, size_t) = nullptr;
  bool (*unserialize)(const void*, size_t) = nullptr;
  unsigned (*apiVersion)() = nullptr;
  void* (*memoryData)(unsigned) = nullptr;
  size_t (*memorySize)(unsigned) = nullptr;

  // The save memory as the frontend sees it (empty when there is none).
  std::vector<uint8_t> SaveRam();
  // Writes bytes into it, as a frontend that loads its save file does.
  void LoadSaveRam(const std::vector<uint8_t>& bytes);

 private:
  bool loaded_ = false;
  size_t audioThisRun_ = 0;
};

// The pointer coordinate (-0x7FFF..0x7FFF) of the middle of pixel p of a
// picture size pixels across.
int16_t PointerAt(int32_t pixel, int32_t size);

// The settings file (and save memory) of the game: the defaults, with the
// action buttons' codes and the high score (in tens of points) given.
std::vector<uint8_t> SettingsFile(uint32_t keyA, uint32_t keyB, int16_t highScore = 0);
