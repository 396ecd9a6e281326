// Save states as a frontend hands them to the libretro core, through
// retro_unserialize. The starting points are real states, taken at the
// start from a session of the core itself (the title, a run under way, a
// crowded field later on, the menu); an input picks one and overwrites
// pieces of its fields and its settings record, and the state is sealed
// with a fitting checksum, so that every input reaches the checks of the
// values. A refused state must change nothing; a loaded one must play on
// for a second and a half of frontend time, and the starting state must
// load again afterwards.
#include <libretro.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/save_state.h"
#include "fuzz_support.h"

namespace {

std::string SaveFolder;
bool HoldB = false;
bool HoldRight = false;
bool Ended = false;  // the core asked to be closed ("Quit" in the menu)
std::vector<std::vector<uint8_t>> Starts;
std::vector<uint8_t> Scratch;
std::vector<uint8_t> After;

bool Environment(unsigned command, void* data) {
  switch (command) {
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
      return *static_cast<const retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_RGB565;
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
      *static_cast<const char**>(data) = SaveFolder.c_str();
      return true;
    case RETRO_ENVIRONMENT_SHUTDOWN:
      Ended = true;
      return true;
    default:
      return false;
  }
}

void Video(const void*, unsigned, unsigned, size_t) {}
size_t AudioBatch(const int16_t*, size_t frames) { return frames; }
void AudioSample(int16_t, int16_t) {}
void InputPoll() {}

int16_t InputState(unsigned port, unsigned device, unsigned, unsigned id) {
  if (port != 0 || device != RETRO_DEVICE_JOYPAD) return 0;
  if (id == RETRO_DEVICE_ID_JOYPAD_B) return HoldB ? 1 : 0;
  if (id == RETRO_DEVICE_ID_JOYPAD_RIGHT) return HoldRight ? 1 : 0;
  return 0;
}

std::vector<uint8_t> Serialize() {
  std::vector<uint8_t> state(retro_serialize_size());
  if (!retro_serialize(state.data(), state.size())) FuzzFailure("a running core cannot be saved", 0);
  return state;
}

void Seal(std::vector<uint8_t>& state) {
  const uint32_t crc = static_cast<uint32_t>(crc32(0, state.data(), static_cast<uInt>(state.size() - 4)));
  for (int i = 0; i < 4; ++i) state[state.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

// Runs with the bird turning now and then; B starts a run from the title.
void RunFor(int runs, int from) {
  for (int r = from; r < from + runs; ++r) {
    HoldB = r % 400 < 3;
    HoldRight = r % 37 == 0;
    retro_run();
  }
  HoldB = HoldRight = false;
}

// The fields and the settings record: everything after the header and
// before the BackBuffer.
size_t FieldsEnd() {
  const SaveStateFieldPlace last = SaveStateField(SaveStateFieldCount() - 1);
  return last.offset + static_cast<size_t>(last.elementBytes) * last.count + 44;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SaveFolder = MakeFuzzFolder();
  retro_set_environment(Environment);
  retro_set_video_refresh(Video);
  retro_set_audio_sample(AudioSample);
  retro_set_audio_sample_batch(AudioBatch);
  retro_set_input_poll(InputPoll);
  retro_set_input_state(InputState);
  retro_init();
  if (!retro_load_game(nullptr)) FuzzFailure("the core does not start", 0);
  int run = 0;
  for (const int until : {30, 300, 1500, 4000}) {
    RunFor(until - run, run);
    run = until;
    Starts.push_back(Serialize());
  }
  // The menu, opened over the run.
  retro_unserialize(Starts[2].data(), Starts[2].size());
  RunFor(1, 0);
  Starts.push_back(Serialize());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::vector<uint8_t>& start = Starts[data[0] % Starts.size()];
  if (!retro_unserialize(start.data(), start.size())) FuzzFailure("a real state is refused", data[0]);
  Scratch = start;
  // Pieces of 4 bytes, each at a place the 2 bytes before it choose.
  const size_t first = 12;
  const size_t span = FieldsEnd() - first;
  for (size_t at = 1; at + 6 <= size; at += 6) {
    const size_t place = first + (data[at] | static_cast<size_t>(data[at + 1]) << 8) % span;
    for (size_t b = 0; b < 4 && place + b < first + span; ++b) Scratch[place + b] = data[at + 2 + b];
  }
  Seal(Scratch);
  const std::vector<uint8_t> before = Serialize();
  if (retro_unserialize(Scratch.data(), Scratch.size())) {
    RunFor(90, 0);
    // A state may hold a stylus on "Quit": the game ends, and the frontend
    // starts it again.
    if (Ended) {
      retro_unload_game();
      if (!retro_load_game(nullptr)) FuzzFailure("the core does not start again", 0);
      Ended = false;
    }
  } else {
    After = Serialize();
    if (After != before) FuzzFailure("a refused state changed the game", 0);
  }
  if (!retro_unserialize(start.data(), start.size())) FuzzFailure("a real state is refused after another", data[0]);
  return 0;
}
