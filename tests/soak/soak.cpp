// The soak: one long session of the whole game (WinMain over the virtual
// host) driven by the restless random player, a million frames by default.
// After every frame the game's state must be one the game can be in; a frame
// that does not finish within a minute counts as a hang; at the end the
// window is closed and the game must end normally with a whole settings
// file. Run it in the sanitized build so that any memory fault or undefined
// behaviour ends it with a report.
//
//   tavoni_soak [frames] [seed]
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/random_input.h"
#include "app/temporary_folder.h"
#include "app/virtual_process.h"
#include "app/win_main.h"
#include "game/creatures.h"
#include "game/game_reset.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game_invariants.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "system/gx.h"
#include "system/system.h"

namespace {

constexpr unsigned HangSeconds = 60;

struct SoakState {
  uint32_t frames;  // frames to run
  RandomInputState player;
  uint8_t previousState;
  uint8_t closed;
  uint32_t runs;
  uint32_t gameOvers;
  int32_t highestLevel;
  int32_t bestScore;
  const char* fault;
  long faultValue;
  uint32_t faultFrame;
};

void OnHang(int) {
  const char message[] = "tavoni soak: a frame has not finished for a minute: the game hangs\n";
  (void)!write(2, message, sizeof message - 1);
  _exit(3);
}

void Step(uint32_t presents, void* context) {
  SoakState& soak = *static_cast<SoakState*>(context);
  // Called in the drain after each present: frame number presents - 1 is
  // complete.
  if (presents % 1000 == 0) alarm(HangSeconds);
  if (!soak.fault) {
    soak.fault = GameStateFault(&soak.faultValue);
    soak.faultFrame = presents;
  }
  if (soak.fault && !soak.closed) {
    VirtualCloseWindow();
    soak.closed = 1;
  }
  if (GameState == Playing && soak.previousState == Title) ++soak.runs;
  if (GameState == GameOver && soak.previousState == Playing) ++soak.gameOvers;
  soak.previousState = GameState;
  if (Level > soak.highestLevel) soak.highestLevel = Level;
  if (Score > soak.bestScore) soak.bestScore = Score;
  if (soak.closed) return;
  if (presents >= soak.frames) {
    VirtualCloseWindow();
    soak.closed = 1;
    return;
  }
  StepRandomInput(soak.player);
}

// Whether the settings file is 44 bytes that pass the checksum.
bool SettingsFileWhole(const std::string& path) {
  HANDLE file = CreateFile(path.c_str(), GENERIC_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return false;
  uint8_t bytes[SaveRecordBytes + 1];
  DWORD read = 0;
  ReadFile(file, bytes, sizeof bytes, &read);
  CloseHandle(file);
  if (read != SaveRecordBytes) return false;
  SaveRecordLayout record;
  DecodeSaveRecord(bytes, record);
  return static_cast<uint16_t>(record.checksum) == static_cast<uint16_t>(SaveRecordChecksum(record));
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t frames = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1000000u;
  const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20240611u;
  const std::string dataHome = MakeTemporaryFolder("soak");
  if (dataHome.empty() || frames == 0) {
    std::fprintf(stderr, "usage: tavoni_soak [frames] [seed]\n");
    return 2;
  }
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  signal(SIGALRM, OnHang);
  alarm(HangSeconds);

  static SoakState soak = {};
  soak.frames = frames;
  StartRandomInput(soak.player, seed);

  StartVirtualProcess(DisplayColor);
  SetVirtualScript(Step, &soak);
  const auto start = std::chrono::steady_clock::now();
  const int status = WinMain(nullptr, nullptr, nullptr, SW_SHOW);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  SetVirtualScript(nullptr, nullptr);
  alarm(0);

  const bool saved = SettingsFileWhole(dataHome + "/tavoni/tavoni.sav");
  std::error_code ignored;
  std::filesystem::remove_all(dataHome, ignored);

  const uint32_t shown = VirtualPresents();
  std::printf("tavoni soak: %u frames in %.1f s (%.0f frames/s), seed %llu\n", shown, seconds, shown / seconds,
              static_cast<unsigned long long>(seed));
  std::printf("tavoni soak: %u runs, %u game overs, highest level %d, best score %d0\n", soak.runs, soak.gameOvers,
              soak.highestLevel, soak.bestScore);
  if (soak.fault) {
    std::printf("tavoni soak: FAULT after frame %u: %s (value %ld)\n", soak.faultFrame, soak.fault, soak.faultValue);
    return 1;
  }
  if (status != 0 || GameState != Quit || !saved || shown < frames) {
    std::printf("tavoni soak: FAULT at the end: status %d, state %d, settings file %s, %u of %u frames\n", status,
                GameState, saved ? "whole" : "not whole", shown, frames);
    return 1;
  }
  std::printf("tavoni soak: no fault\n");
  return 0;
}
