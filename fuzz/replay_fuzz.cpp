// Arbitrary bytes as a replay file: the parser takes what is whole and
// refuses the rest with a reason; what it takes is played headless from the
// first frame, as `tavoni --headless --replay` plays it, with a bound on the
// frames. After every frame the game's state must be one the game can be
// in, and the run must end with status 0 (played) or 2 (refused on the way:
// a replay that does not fit this build).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/launch_options.h"
#include "app/replay_format.h"
#include "app/session_runner.h"
#include "fuzz_support.h"
#include "game_invariants.h"
#include "settings/settings.h"

namespace {

std::string ReplayFile;
std::string StateFile;

// A replay is played for at most this many frames, so that one input never
// takes long.
constexpr uint32_t MostFrames = 5000;

struct PlayWatch {
  uint32_t drains;
};

void CheckEveryFrame(uint32_t presents, void* context) {
  PlayWatch& watch = *static_cast<PlayWatch*>(context);
  ++watch.drains;
  long value = 0;
  const char* fault = GameStateFault(&value);
  if (fault) FuzzFailure(fault, value);
  // The frames are counted from the replay: a run that does not end by
  // itself is a fault (the start-up's few drains aside).
  FUZZ_CHECK(presents <= MostFrames + 64, presents);
}

void WriteWholeFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* out = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(out != nullptr, 0);
  FUZZ_CHECK(std::fwrite(data, 1, size, out) == size, size);
  std::fclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string folder = MakeFuzzFolder();
  ReplayFile = folder + "/input.tvr";
  StateFile = folder + "/state.json";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The bytes as they are, which the checksum stops almost always; then the
  // same bytes sealed with the checksum they need, so that what lies
  // behind it (the frame records, the game) is reached.
  std::vector<uint8_t> bytes(data, data + size);
  ReplayData replay;
  char error[256] = "";
  if (!ParseReplay(bytes, &replay, error, sizeof error)) {
    // Refused, always with a reason.
    FUZZ_CHECK(error[0] != 0, 0);
    if (size < ReplayHeaderBytes + ReplayTrailerBytes) return 0;
    const uint32_t crc = Crc32(0, bytes.data(), size - 4);
    for (int i = 0; i < 4; ++i) bytes[size - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    error[0] = 0;
    if (!ParseReplay(bytes, &replay, error, sizeof error)) {
      FUZZ_CHECK(error[0] != 0, 0);
      return 0;
    }
  }
  FUZZ_CHECK(replay.frames <= ReplayMostFrames, replay.frames);
  // Every frame of a replay that parses can be walked.
  ReplayReader reader(replay);
  ReplayFrame frame;
  uint32_t walked = 0;
  while (walked < MostFrames && reader.Next(&frame)) ++walked;
  FUZZ_CHECK(walked == (replay.frames < MostFrames ? replay.frames : MostFrames), walked);

  // The game starts from the recorded settings when they check out.
  SaveRecordLayout start = {};
  DecodeSaveRecord(replay.start.settings, start);
  const bool whole = static_cast<uint16_t>(start.checksum) == static_cast<uint16_t>(SaveRecordChecksum(start));
  SetStartingFrameDelay(whole ? start.wait : DefaultWait);

  WriteWholeFile(ReplayFile, bytes.data(), bytes.size());
  unlink(StateFile.c_str());
  LaunchOptions options;
  options.headless = true;
  options.replayPath = ReplayFile;
  options.statePath = StateFile;
  if (replay.frames > MostFrames) options.frames = MostFrames;
  PlayWatch watch = {0};
  const int status = RunHeadless(options, CheckEveryFrame, &watch);
  FUZZ_CHECK(status == 0 || status == 2, status);
  // Played to its end: the state of the last frame is written.
  if (status == 0) FUZZ_CHECK(access(StateFile.c_str(), F_OK) == 0, 0);
  return 0;
}
