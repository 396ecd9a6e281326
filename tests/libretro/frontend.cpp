/*
 * Loads a libretro core as a shared library and plays the frontend for it, so that tests can drive
 * it run by run and look at what it sent back. The constructor resolves the core's entry points,
 * hands it the callbacks and initialises it; then come Load, any number of runs, and Unload. Run
 * stores the input before it enters the core, and the callbacks answer from that and record
 * pictures, sound, log lines and options in the same object. The callbacks carry no user pointer,
 * so they find that object through Active, which allows one live frontend at a time.
 */
#include "frontend.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// The core's callbacks are plain functions: they reach the one frontend
// that is loaded through this.
TestFrontend* Active = nullptr;

// The level is dropped, and a line longer than 2047 characters is cut by vsnprintf.
void Log(retro_log_level, const char* format, ...) {
  char line[2048];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  Active->log.emplace_back(line);
}

// Returning false tells the core that a command is not supported, and so does every command not
// listed here.
bool Environment(unsigned command, void* data) {
  TestFrontend& f = *Active;
  switch (command) {
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
      f.supportsNoGame = *static_cast<const bool*>(data);
      return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
      f.pixelFormat = *static_cast<const int*>(data);
      return true;
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS: {
      f.descriptors.clear();
      f.descriptorNames.clear();
      // The array ends at the entry with a null description. The texts are also copied into
      // strings, since the descriptors themselves only point at the core's memory.
      for (auto* d = static_cast<const retro_input_descriptor*>(data); d->description; ++d) {
        f.descriptors.push_back(*d);
        f.descriptorNames.emplace_back(d->description);
      }
      return true;
    }
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
      if (f.saveFolder.empty()) return false;
      *static_cast<const char**>(data) = f.saveFolder.c_str();
      return true;
    case RETRO_ENVIRONMENT_SHUTDOWN:
      f.shutdownRequested = true;
      return true;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      static_cast<retro_log_callback*>(data)->log = Log;
      return true;
    case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION:
      *static_cast<unsigned*>(data) = f.optionsVersion;
      return true;
    case RETRO_ENVIRONMENT_SET_VARIABLES:
      // "Description; first|second|...", the first the default.
      for (const auto* v = static_cast<const retro_variable*>(data); v->key; ++v) {
        std::string list = v->value;
        // For "Speed; slow|fast" this leaves "slow|fast".
        list = list.substr(list.find("; ") + 2);
        std::vector<std::string>& values = f.optionValues[v->key];
        values.clear();
        // With "a|b", at goes 0, 2, 4 and the values are "a" and "b". The <= lets an empty list
        // still give one empty value, so front() below has something to return.
        for (size_t at = 0; at <= list.size();) {
          const size_t bar = std::min(list.find('|', at), list.size());
          values.push_back(list.substr(at, bar - at));
          at = bar + 1;
        }
        // A value already present is kept, so declaring the options again does not undo SetOption.
        if (!f.options.count(v->key)) f.options[v->key] = values.front();
      }
      return true;
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2: {
      // Refused below version 2, in agreement with the version reported above; the core then has
      // SET_VARIABLES to fall back on.
      if (f.optionsVersion < 2) return false;
      const auto* options = static_cast<const retro_core_options_v2*>(data);
      for (const retro_core_option_v2_definition* d = options->definitions; d->key; ++d) {
        if (!f.options.count(d->key)) f.options[d->key] = d->default_value ? d->default_value : "";
        std::vector<std::string>& values = f.optionValues[d->key];
        values.clear();
        for (const retro_core_option_value* v = d->values; v->value; ++v) values.emplace_back(v->value);
      }
      return true;
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
      auto* variable = static_cast<retro_variable*>(data);
      const auto found = f.options.find(variable->key ? variable->key : "");
      if (found == f.options.end()) return false;
      // The core gets a pointer into the stored string, which holds only until that option is
      // changed.
      variable->value = found->second.c_str();
      return true;
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
      *static_cast<bool*>(data) = f.optionsChanged;
      // Reading the flag clears it, so each change is reported once.
      f.optionsChanged = false;
      return true;
    case RETRO_ENVIRONMENT_GET_CAN_DUPE:
      *static_cast<bool*>(data) = f.canDupe;
      return true;
    default:
      return false;
  }
}

// A null picture still updates the size and pitch but leaves the stored pixels as they were.
// Otherwise the rows are packed without their padding, while pictureData keeps the core's own
// pointer for comparison.
void Video(const void* data, unsigned width, unsigned height, size_t pitch) {
  TestFrontend& f = *Active;
  f.width = width;
  f.height = height;
  f.pitch = pitch;
  if (!data) {  // the last picture again
    ++f.duplicates;
    return;
  }
  ++f.runsWithPicture;
  f.pictureData = data;
  f.picture.resize(static_cast<size_t>(width) * height);
  for (unsigned y = 0; y < height; ++y) {
    // The pitch counts bytes and the target index counts 16-bit pixels: with width 320 and pitch
    // 1024, row 2 goes from byte 2048 to pixel 640.
    std::memcpy(&f.picture[static_cast<size_t>(y) * width], static_cast<const uint8_t*>(data) + y * pitch, width * 2);
  }
}

void AudioSample(int16_t, int16_t) {
  throw std::logic_error("the core sends its sound in batches");
}

// A frame is a left and a right sample, hence 2 * count values. The count is added to the entry
// that Run pushed, so sound may arrive only once a run has begun.
size_t AudioBatch(const int16_t* frames, size_t count) {
  TestFrontend& f = *Active;
  f.audio.insert(f.audio.end(), frames, frames + 2 * count);
  f.audioFramesPerRun.back() += count;
  return count;
}

// Nothing to fetch: Run has already set the input for the whole run.
void InputPoll() {}

int16_t InputState(unsigned port, unsigned device, unsigned index, unsigned id) {
  const CoreInput& in = Active->input;
  if (port != 0) return 0;
  switch (device) {
    case RETRO_DEVICE_JOYPAD:
      // The bound keeps larger ids, such as the one asking for all buttons as a mask, from reading
      // past the array.
      return id < 16 && in.joypad[id] ? 1 : 0;
    case RETRO_DEVICE_ANALOG:
      return index == RETRO_DEVICE_INDEX_ANALOG_LEFT && id == RETRO_DEVICE_ID_ANALOG_X ? in.stickX : 0;
    case RETRO_DEVICE_POINTER:
      if (id == RETRO_DEVICE_ID_POINTER_PRESSED) return in.pointerPressed ? 1 : 0;
      if (id == RETRO_DEVICE_ID_POINTER_X) return in.pointerX;
      if (id == RETRO_DEVICE_ID_POINTER_Y) return in.pointerY;
      return 0;
    case RETRO_DEVICE_MOUSE:
      if (id == RETRO_DEVICE_ID_MOUSE_LEFT) return in.mouseLeft ? 1 : 0;
      if (id == RETRO_DEVICE_ID_MOUSE_X) return in.mouseDX;
      if (id == RETRO_DEVICE_ID_MOUSE_Y) return in.mouseDY;
      return 0;
    default:
      return 0;
  }
}

// F is deduced from the member passed in, so the symbol takes the signature declared there.
template <typename F>
void Resolve(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  if (!function) throw std::runtime_error(std::string("the core has no ") + name);
}

}  // namespace

// Multi-byte values are stored low byte first. A high score of 300 gives bytes 2 and 3 as 0x2C,
// 0x01, and the checksum 319 gives bytes 4 and 5 as 0x3F, 0x01. The sum wraps to 16 bits.
std::vector<uint8_t> SettingsFile(uint32_t keyA, uint32_t keyB, int16_t highScore) {
  std::vector<uint8_t> bytes(44, 0);
  bytes[0] = 19;  // wait
  bytes[2] = static_cast<uint8_t>(highScore);
  bytes[3] = static_cast<uint8_t>(highScore >> 8);
  const uint16_t checksum = static_cast<uint16_t>(19 + highScore);  // wait + spare + highScore
  bytes[4] = static_cast<uint8_t>(checksum);
  bytes[5] = static_cast<uint8_t>(checksum >> 8);
  const uint32_t keys[8] = {0x26, 0x27, 0x28, 0x25, keyA, keyB, 0xC3, 0xC4};
  for (int k = 0; k < 8; ++k) {
    // keyA and keyB are entries 4 and 5, so they start at bytes 24 and 28.
    for (int i = 0; i < 4; ++i) bytes[8 + 4 * k + i] = static_cast<uint8_t>(keys[k] >> (8 * i));
  }
  bytes[40] = 1;  // sound on
  return bytes;
}

// Maps the centre of a pixel to the pointer range of -0x7FFF to 0x7FFF. With size 320, pixel 0
// gives 65535 / 640 - 32767 = -32665 and pixel 319 gives 32665. The product fits 32 bits for
// pixels up to 16383.
int16_t PointerAt(int32_t pixel, int32_t size) {
  return static_cast<int16_t>((2 * pixel + 1) * 0xFFFF / (2 * size) - 0x7FFF);
}

TestFrontend::TestFrontend(const std::string& folder, const char* corePath, unsigned interfaceVersion)
    : optionsVersion(interfaceVersion), saveFolder(folder) {
  library = dlopen(corePath, RTLD_NOW | RTLD_LOCAL);
  if (!library) throw std::runtime_error(std::string("cannot load the core: ") + dlerror());
  Resolve(library, "retro_init", init);
  Resolve(library, "retro_deinit", deinit);
  Resolve(library, "retro_set_environment", setEnvironment);
  Resolve(library, "retro_set_video_refresh", setVideo);
  Resolve(library, "retro_set_audio_sample", setAudioSample);
  Resolve(library, "retro_set_audio_sample_batch", setAudioBatch);
  Resolve(library, "retro_set_input_poll", setInputPoll);
  Resolve(library, "retro_set_input_state", setInputState);
  Resolve(library, "retro_get_system_info", getSystemInfo);
  Resolve(library, "retro_get_system_av_info", getAvInfo);
  Resolve(library, "retro_load_game", loadGame);
  Resolve(library, "retro_unload_game", unloadGame);
  Resolve(library, "retro_run", run);
  Resolve(library, "retro_reset", reset);
  Resolve(library, "retro_serialize_size", serializeSize);
  Resolve(library, "retro_serialize", serialize);
  Resolve(library, "retro_unserialize", unserialize);
  Resolve(library, "retro_api_version", apiVersion);
  Resolve(library, "retro_get_memory_data", memoryData);
  Resolve(library, "retro_get_memory_size", memorySize);
  // Must come before the callbacks are handed over, as the core may call Environment from within
  // setEnvironment.
  Active = this;
  // The order frontends use: the environment first, then init.
  setEnvironment(Environment);
  setVideo(Video);
  setAudioSample(AudioSample);
  setAudioBatch(AudioBatch);
  setInputPoll(InputPoll);
  setInputState(InputState);
  init();
}

// Active is cleared last, because the core may still call back while it unloads and shuts down.
TestFrontend::~TestFrontend() {
  Unload();
  deinit();
  dlclose(library);
  Active = nullptr;
}

// A null path starts the core without content, by passing no game at all. The result is remembered
// so that Unload calls the core only after a successful load.
bool TestFrontend::Load(const char* contentPath) {
  retro_game_info game = {};
  game.path = contentPath;
  loaded_ = loadGame(contentPath ? &game : nullptr);
  return loaded_;
}

void TestFrontend::Unload() {
  if (loaded_) unloadGame();
  loaded_ = false;
}

void TestFrontend::Run(const CoreInput& in) {
  input = in;
  // Opens this run's count for AudioBatch; a silent run leaves it at 0.
  audioFramesPerRun.push_back(0);
  run();
}

// The same input is given on each run, so a mouse movement in it is repeated every time.
void TestFrontend::RunFor(int runs, const CoreInput& in) {
  for (int i = 0; i < runs; ++i) Run(in);
}

size_t TestFrontend::StateSize() {
  return serializeSize();
}

std::vector<uint8_t> TestFrontend::Serialize() {
  std::vector<uint8_t> state(serializeSize());
  // An empty result means that the core refused to save its state.
  if (!serialize(state.data(), state.size())) state.clear();
  return state;
}

bool TestFrontend::Unserialize(const std::vector<uint8_t>& state) {
  return unserialize(state.data(), state.size());
}

void TestFrontend::SetOption(const std::string& key, const std::string& value) {
  options[key] = value;
  optionsChanged = true;
}

// Returns a copy, or nothing if the core offers no save memory.
std::vector<uint8_t> TestFrontend::SaveRam() {
  const auto* data = static_cast<const uint8_t*>(memoryData(RETRO_MEMORY_SAVE_RAM));
  const size_t size = memorySize(RETRO_MEMORY_SAVE_RAM);
  return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

void TestFrontend::LoadSaveRam(const std::vector<uint8_t>& bytes) {
  auto* data = static_cast<uint8_t*>(memoryData(RETRO_MEMORY_SAVE_RAM));
  // The size must match exactly, since the bytes are written straight into the core's memory.
  if (!data || memorySize(RETRO_MEMORY_SAVE_RAM) != bytes.size()) throw std::runtime_error("no save memory of that size");
  std::memcpy(data, bytes.data(), bytes.size());
}

// The value is byte 12 of the saved state, so at least 13 bytes are needed; a refused save comes
// back empty and throws too.
uint8_t TestFrontend::GameState() {
  const std::vector<uint8_t> state = Serialize();
  if (state.size() < 13) throw std::runtime_error("no state");
  return state[12];
}

// 64-bit FNV-1a over the packed pixels, low byte first, so neither the pitch nor the machine's
// byte order changes the result. The dimensions are not hashed.
uint64_t TestFrontend::PictureHash() const {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (uint16_t pixel : picture) {
    for (int i = 0; i < 2; ++i) {
      hash ^= static_cast<uint8_t>(pixel >> (8 * i));
      hash *= 0x100000001B3ull;
    }
  }
  return hash;
}
