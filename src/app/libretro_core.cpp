// tavoni as a libretro core: the entry points a libretro frontend calls.
// The frontend calls retro_run 60 times a second; the runs are one of the
// frame account's clocks, a sixtieth of a second each, and a run runs the
// game frames the account finds due through the main loop's step, so the
// game keeps its own speed while the frontend pauses, fast-forwards or
// slows down by calling runs less or more often. Each run hands the
// frontend a copy of the display memory as the picture (or, where the
// frontend allows, word that it is the last one again) and exactly a
// sixtieth of a second of sound. The settings record is offered as the
// frontend's save memory, so that the frontend keeps it on its own
// schedule.
#include <libretro.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/game_input.h"
#include "app/input_journal.h"
#include "app/libretro_options.h"
#include "app/save_state.h"
#include "app/session_runner.h"
#include "app/virtual_process.h"
#include "app/win_main.h"
#include "game/main_loop.h"
#include "game/screens.h"
#include "gfx/blitter.h"
#include "hosts/libretro/libretro_audio.h"
#include "hosts/libretro/libretro_host.h"
#include "hosts/libretro/libretro_input.h"
#include "input/host_input.h"
#include "platform/frame_account.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "sound/sound.h"
#include "system/gx.h"
#include "system/report.h"
#include "system/screen.h"
#include "system/system.h"

namespace {

constexpr unsigned PictureWidth = ScreenWidth;
constexpr unsigned PictureHeight = ScreenHeight;
constexpr unsigned SampleRate = 11025;
// A run's frontend time in the frame account's units.
constexpr uint32_t RunTime = 1000 * FrameTimePerMs / RunsPerSecond;
static_assert(RunTime * RunsPerSecond == 1000 * FrameTimePerMs, "a run's time is exact");

struct CoreState {
  retro_environment_t environment = nullptr;
  retro_video_refresh_t video = nullptr;
  retro_audio_sample_batch_t audioBatch = nullptr;
  retro_input_poll_t inputPoll = nullptr;
  retro_input_state_t inputState = nullptr;
  retro_log_printf_t log = nullptr;
  bool canDupe = false;   // the frontend takes a repeated picture as null
  bool sentPicture = false;
  bool loaded = false;   // a game is loaded (with or without content)
  bool running = false;  // its main loop has not ended
  bool replay = false;   // the content is a replay, played by the journal
  std::string replayPath;
  LibretroOptionValues options = {-1, -1, -1};  // as last read
};

CoreState Core;
int16_t AudioFrames[2 * LibretroAudioCapacity];
// The picture handed over: the display memory as the run left it, so that
// a state loaded after the run (run-ahead) does not change it.
uint16_t Picture[PictureWidth * PictureHeight];
// This run's picture, before it is known to be new.
uint16_t Candidate[PictureWidth * PictureHeight];
// The picture a person sees on a display of another kind, as 0x00RRGGBB.
uint32_t Seen[PictureWidth * PictureHeight];
// The frontend's save memory: the settings record's 44 bytes, and what the
// core last put there (other bytes there are the frontend's, loaded from
// its save file).
uint8_t SaveRam[SaveRecordBytes];
uint8_t SaveRamOffered[SaveRecordBytes];

void Log(retro_log_level level, const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (Core.log) Core.log(level, "%s\n", text);
  else ReportFailure("%s", text);
}

// Reports of the program (a replay that will not load) go to the
// frontend's log as well as the terminal.
void LogFailure(const char* why) {
  if (Core.log) Core.log(RETRO_LOG_ERROR, "tavoni: %s\n", why);
}

// The settings record as the save memory holds it, checksum and all.
void OfferSaveRam() {
  SaveRecordLayout record = SaveRecord;
  record.checksum = SaveRecordChecksum(record);
  EncodeSaveRecord(record, SaveRam);
  std::memcpy(SaveRamOffered, SaveRam, sizeof SaveRam);
}

// The frontend has written its save file into the save memory: a record
// the game wrote becomes the settings, the larger high score kept; other
// bytes are put back as the settings are.
void TakeFrontendSaveRam() {
  if (std::memcmp(SaveRam, SaveRamOffered, sizeof SaveRam) == 0) return;
  if (SaveRecordImageValid(SaveRam)) {
    const int16_t highScore = SaveRecord.highScore;
    DecodeSaveRecord(SaveRam, SaveRecord);
    if (highScore > SaveRecord.highScore) SaveRecord.highScore = highScore;
  } else {
    Log(RETRO_LOG_WARN, "the frontend's save memory holds no settings of this game; they are kept as they were");
  }
  OfferSaveRam();
}

// The settings file lives in the frontend's save folder; without one, where
// the desktop game keeps it.
void PlaceSettingsFile() {
  const char* folder = nullptr;
  if (Core.environment && Core.environment(RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY, &folder) && folder && folder[0]) {
    std::snprintf(SettingsPath, sizeof SettingsPath, "%s/tavoni.sav", folder);
  }
}

// The options the frontend holds: the display at once; the frame delay
// and the sound switch only when the player has changed them in the
// frontend (the settings file's stand otherwise), and never in a replay,
// which plays with its own.
void ApplyOptions() {
  const LibretroOptionValues now = ReadLibretroOptions(Core.environment);
  if (now.display >= 0 && now.display != CurrentDisplayMemory().kind) {
    ChangeDisplay(static_cast<DisplayKind>(now.display));
    PresentFrame();
  }
  if (!Core.replay) {
    if (now.wait >= 1 && now.wait != Core.options.wait) SaveRecord.wait = static_cast<uint8_t>(now.wait);
    if (now.soundOn >= 0 && now.soundOn != Core.options.soundOn && !SoundUnavailable) {
      SaveRecord.soundOn = static_cast<uint8_t>(now.soundOn);
    }
  }
  Core.options = now;
}

bool StartGame(const char* replayPath) {
  Core.options = ReadLibretroOptions(Core.environment);
  const int display = Core.options.display;
  StartFreshProcess(UseLibretroHost, display >= 0 ? static_cast<DisplayKind>(display) : DisplayColor);
  FrontendLoop = FrontendLoopRecord{};
  Core.replay = replayPath != nullptr;
  Core.replayPath = replayPath ? replayPath : "";
  if (Core.replay) {
    // The session runner plays it: the recorded settings in memory, the
    // journal answering the game's reads.
    LaunchOptions options;
    options.replayPath = replayPath;
    if (BeginSession(options) != 0) return false;
    FrontendLoop.playingReplay = 1;
  } else {
    PlaceSettingsFile();
  }
  // A replay is watched: the pad touches nothing of it. The core has no
  // card to show and no volume of its own.
  StartInput(InputSetup{GameInputView, !Core.replay, false, false}, InputRequests{nullptr, nullptr},
             SettingsButtonCode);
  int status = 0;
  if (!StartWinMain(nullptr, SW_SHOW, &status)) {
    if (Core.replay) EndSession(status ? status : 1);
    return false;
  }
  StartMainLoop();
  Core.loaded = true;
  Core.running = true;
  Core.sentPicture = false;
  OfferSaveRam();
  return true;
}

// The way the desktop ends: the settings written, the sound released, the
// screen given back.
void EndGame() {
  if (Core.running) {
    EndMainLoop();
    // A save that failed loses the high score: the frontend's log says so.
    if (SettingsWriteProblem[0]) Log(RETRO_LOG_ERROR, "%s", SettingsWriteProblem);
    EndWinMain();
    if (Core.replay) EndSession(0);
    BackBuffer = nullptr;
  }
  Core.running = false;
}

void SendAudio() {
  // The carry is below a sample (a loaded state is held to that too), so
  // a run never sends more than its share and the buffer holds it.
  FrontendLoop.audioCarry = FrontendLoop.audioCarry % RunsPerSecond + SampleRate;
  uint32_t samples = FrontendLoop.audioCarry / RunsPerSecond;
  if (samples > LibretroAudioCapacity) samples = LibretroAudioCapacity;
  FrontendLoop.audioCarry %= RunsPerSecond;
  uint32_t frames = 0;
  if (Core.running) {
    OweLibretroAudio(samples);
    UpdateSound();
    frames = TakeLibretroAudio(AudioFrames, LibretroAudioCapacity);
  }
  // Silence for what was not mixed (the game has ended, or the library
  // could not mix), so the frontend's sound keeps its pace.
  for (uint32_t i = frames; i < samples; ++i) AudioFrames[2 * i] = AudioFrames[2 * i + 1] = 0;
  if (Core.audioBatch) Core.audioBatch(AudioFrames, samples);
}

// The picture of this run: the colour display's memory is the BackBuffer's
// RGB565 rows, 480 bytes apart; other kinds are shown as a person sees
// them, in RGB565.
void TakePicture(const DisplayMemoryView& display, uint16_t* picture) {
  if (display.kind == DisplayColor) {
    std::memcpy(picture, display.base, sizeof Picture);
    return;
  }
  DecodeDisplay(display, Seen);
  for (size_t i = 0; i < PictureWidth * PictureHeight; ++i) {
    const uint32_t rgb = Seen[i];
    picture[i] = static_cast<uint16_t>((rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F));
  }
}

void SendPicture() {
  if (!Core.video) return;
  const DisplayMemoryView display = CurrentDisplayMemory();
  if (!Core.running || !display.base) {
    Core.video(nullptr, PictureWidth, PictureHeight, PictureWidth * 2);
    return;
  }
  TakePicture(display, Candidate);
  if (Core.canDupe && Core.sentPicture && std::memcmp(Candidate, Picture, sizeof Picture) == 0) {
    Core.video(nullptr, PictureWidth, PictureHeight, PictureWidth * 2);
    return;
  }
  std::memcpy(Picture, Candidate, sizeof Picture);
  Core.sentPicture = true;
  Core.video(Picture, PictureWidth, PictureHeight, PictureWidth * 2);
}

// A state fits the session when both play a replay or neither does; a
// replay then goes on from the state's frame.
bool AcceptState(const FrontendLoopRecord& loop) {
  if (loop.playingReplay != (Core.replay ? 1 : 0)) return false;
  return !Core.replay || SeekPlayback(loop.journalFrames);
}

}  // namespace

extern "C" {

RETRO_API unsigned retro_api_version(void) {
  return RETRO_API_VERSION;
}

RETRO_API void retro_set_environment(retro_environment_t environment) {
  Core.environment = environment;
  bool noGame = true;
  environment(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noGame);
  retro_log_callback logging = {};
  if (environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &logging)) Core.log = logging.log;
  SetFailureListener(Core.log ? LogFailure : nullptr);
  DeclareLibretroOptions(environment);
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t video) { Core.video = video; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t batch) { Core.audioBatch = batch; }
RETRO_API void retro_set_input_poll(retro_input_poll_t poll) { Core.inputPoll = poll; }
RETRO_API void retro_set_input_state(retro_input_state_t state) { Core.inputState = state; }

RETRO_API void retro_init(void) {}

RETRO_API void retro_deinit(void) {
  EndGame();
  Core.loaded = false;
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
  std::memset(info, 0, sizeof *info);
  info->library_name = "tavoni";
  info->library_version = TAVONI_VERSION;
  info->valid_extensions = "tvr";
  // The replay is read from its file by the session runner.
  info->need_fullpath = true;
  info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  std::memset(info, 0, sizeof *info);
  info->geometry.base_width = PictureWidth;
  info->geometry.base_height = PictureHeight;
  info->geometry.max_width = PictureWidth;
  info->geometry.max_height = PictureHeight;
  info->geometry.aspect_ratio = 3.0f / 4.0f;
  info->timing.fps = RunsPerSecond;
  info->timing.sample_rate = SampleRate;
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API void retro_reset(void) {
  if (!Core.running) return;
  if (Core.replay) {
    // A replay starts over from its first frame.
    const std::string path = Core.replayPath;
    EndGame();
    if (!StartGame(path.c_str())) Log(RETRO_LOG_ERROR, "the replay %s could not be started again", path.c_str());
    return;
  }
  // As the menu's "Reset": the run is abandoned for the title screen.
  StylusTap = 0;
  ShowTitleScreen();
  DrawMenuIcon();
  PresentFrame();
}

RETRO_API void retro_run(void) {
  if (Core.inputPoll) Core.inputPoll();
  bool optionsChanged = false;
  if (Core.running && Core.environment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &optionsChanged) && optionsChanged) {
    ApplyOptions();
  }
  if (Core.running && !Core.replay) TakeFrontendSaveRam();
  if (Core.running && !Core.replay) ReadLibretroInput(Core.inputState);
  ++FrontendLoop.runs;
  SetLibretroClock(static_cast<uint32_t>(static_cast<uint64_t>(FrontendLoop.runs) * 1000 / RunsPerSecond));
  // The account is the state's: a loaded state goes on with its time owed.
  FrameAccount account = {FrontendLoop.owed};
  AddFrameTime(account, RunTime, FrameTimeOf(SaveRecord.wait));
  uint32_t frames = 0;
  bool ended = false;
  // The frame delay can change in the menu, between two frames.
  while (Core.running && !ended && TakeDueFrame(account, FrameTimeOf(SaveRecord.wait), &frames)) {
    ended = !MainLoopFrame(WithoutFrameWait);
    FrontendLoop.journalFrames = JournalFrames();
  }
  EndFrameCall(account, FrameTimeOf(SaveRecord.wait));
  FrontendLoop.owed = account.owed;
  SendPicture();
  SendAudio();
  if (Core.running && !Core.replay) OfferSaveRam();
  if (ended) {
    // "Quit" in the menu, or the end of the replay: the game ends as on the
    // desktop, and the frontend is asked to close the core.
    EndGame();
    if (Core.environment) Core.environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
  }
}

RETRO_API size_t retro_serialize_size(void) {
  return SaveStateSize();
}

RETRO_API bool retro_serialize(void* data, size_t size) {
  if (!Core.running) return false;
  return WriteSaveState(static_cast<uint8_t*>(data), size);
}

RETRO_API bool retro_unserialize(const void* data, size_t size) {
  if (!Core.running) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (const char* problem = SaveStateProblem(bytes, size)) {
    Log(RETRO_LOG_WARN, "the state was not loaded: it is not one of this game (%s)", problem);
    return false;
  }
  // A replay plays with its own settings: its state's record is taken whole.
  if (!ReadSaveState(bytes, size, AcceptState, Core.replay ? TakeTheStatesRecord : KeepThePlayersRecord)) return false;
  PlatformState.quitRequested = Core.replay && JournalPlaybackDone() ? 1 : 0;
  // The key state and the pen are brought back to what the pad and the
  // pointer hold now, and the picture of the loaded state shows at once.
  if (!Core.replay) InputStateReplaced();
  PresentFrame();
  if (!Core.replay) OfferSaveRam();
  return true;
}

RETRO_API void retro_cheat_reset(void) {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API bool retro_load_game(const retro_game_info* game) {
  if (Core.loaded) EndGame();
  Core.loaded = false;
  enum retro_pixel_format format = RETRO_PIXEL_FORMAT_RGB565;
  if (!Core.environment || !Core.environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    Log(RETRO_LOG_ERROR, "the frontend cannot show RGB565 pictures");
    return false;
  }
  Core.environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, const_cast<retro_input_descriptor*>(LibretroInputDescriptors));
  bool canDupe = false;
  Core.canDupe = Core.environment(RETRO_ENVIRONMENT_GET_CAN_DUPE, &canDupe) && canDupe;
  const char* replay = game && game->path && game->path[0] ? game->path : nullptr;
  if (!StartGame(replay)) {
    Log(RETRO_LOG_ERROR, "the game could not start%s%s", replay ? " the replay " : "", replay ? replay : "");
    return false;
  }
  return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) {
  return false;
}

RETRO_API void retro_unload_game(void) {
  EndGame();
  Core.loaded = false;
}

RETRO_API unsigned retro_get_region(void) {
  return RETRO_REGION_NTSC;
}

// The settings record, while the game (not a replay) is loaded; after
// "Quit" it holds the record as the game ended.
RETRO_API void* retro_get_memory_data(unsigned id) {
  return id == RETRO_MEMORY_SAVE_RAM && Core.loaded && !Core.replay ? SaveRam : nullptr;
}

RETRO_API size_t retro_get_memory_size(unsigned id) {
  return id == RETRO_MEMORY_SAVE_RAM && Core.loaded && !Core.replay ? sizeof SaveRam : 0;
}

}  // extern "C"
