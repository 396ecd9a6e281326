// Arbitrary input, frame by frame, to the whole game from the title on:
// WinMain over the virtual host, with keys, pen downs, moves and releases,
// touches of the menu corner and taps on the menu's rows. After every frame
// the game's state must be one the game can be in; when the input ends the
// window is closed and the game must end normally, leaving a whole settings
// file behind. The first byte chooses the display; with its top bit set the
// next 44 bytes are the settings file the game starts from (key codes no
// key has included), so that the frames must run whatever the file holds.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/virtual_process.h"
#include "app/win_main.h"
#include "fuzz_support.h"
#include "game/game_reset.h"
#include "game/main_loop.h"
#include "game_invariants.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/menu_icon.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "system/gx.h"
#include "system/system.h"

namespace {

std::string DataHome;
std::string SettingsFile;

// A run of the game is cut short after this many frames, so that one input
// never takes long.
constexpr uint32_t MostFrames = 20000;

const uint32_t Keys[8] = {VK_RIGHT, VK_LEFT, VK_UP, VK_DOWN, VK_APP1, VK_APP2, VK_APP3, VK_APP4};

struct InputCursor {
  const uint8_t* data;
  size_t size;
  size_t at;
  uint32_t idleFrames;  // frames still to pass without new input
  uint8_t releasePen;   // a tap: the pen goes up in the next frame
  uint8_t closed;
};

uint8_t NextByte(InputCursor& input) {
  return input.at < input.size ? input.data[input.at++] : 0;
}

void CheckInvariants() {
  long value = 0;
  const char* fault = GameStateFault(&value);
  if (fault) FuzzFailure(fault, value);
}

void PenAt(bool down, uint8_t op, InputCursor& input) {
  const int32_t x = NextByte(input) % ScreenWidth;
  const int32_t y = (NextByte(input) + 256 * ((op >> 3) & 1)) % ScreenHeight;
  VirtualPenMove(x, y);
  if (down) VirtualPenDown(x, y);
}

void Tap(int32_t x, int32_t y, InputCursor& input) {
  VirtualPenMove(x, y);
  VirtualPenDown(x, y);
  input.releasePen = 1;
}

// One frame's input. The low three bits of a byte say what happens, the
// others (and for the pen the next two bytes) say where or which.
void DeliverInput(InputCursor& input) {
  if (input.releasePen) {
    VirtualPenUp();
    input.releasePen = 0;
  }
  if (input.idleFrames > 0) {
    --input.idleFrames;
    return;
  }
  const uint8_t op = NextByte(input);
  switch (op & 7) {
    case 0: input.idleFrames = op >> 3; break;  // up to 31 more frames as they are
    case 1: VirtualKey(Keys[(op >> 3) & 7], true); break;
    case 2: VirtualKey(Keys[(op >> 3) & 7], false); break;
    case 3: PenAt(true, op, input); break;
    case 4: PenAt(false, op, input); break;
    case 5: VirtualPenUp(); break;
    case 6: Tap(MenuCornerX + (op >> 3) % 15, MenuCornerY + (op >> 3) % 15, input); break;  // the menu corner
    case 7: {
      // A menu row: 0 to 11, left or right of the middle of the band.
      const int32_t row = (op >> 3) % 12;
      Tap((op & 0x80) ? 150 : 80, 13 * row + 8, input);
      break;
    }
  }
}

void Step(uint32_t presents, void* context) {
  InputCursor& input = *static_cast<InputCursor*>(context);
  // Called in the message drain after each present: the frame just shown
  // is complete.
  CheckInvariants();
  if (input.closed) return;
  if (input.at >= input.size && input.idleFrames == 0) {
    VirtualCloseWindow();
    input.closed = 1;
    return;
  }
  if (presents >= MostFrames) {
    VirtualCloseWindow();
    input.closed = 1;
    return;
  }
  DeliverInput(input);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DataHome = MakeFuzzFolder();
  SettingsFile = DataHome + "/tavoni/tavoni.sav";
  setenv("XDG_DATA_HOME", DataHome.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every input starts from a first start: no settings file, or the one the
  // input holds.
  unlink(SettingsFile.c_str());
  size_t inputStart = size > 0 ? 1 : 0;
  SaveRecordLayout loaded = {};
  ApplyDefaultSettings(loaded);
  if (size > SaveRecordBytes && (data[0] & 0x80)) {
    mkdir((DataHome + "/tavoni").c_str(), 0755);
    FILE* out = std::fopen(SettingsFile.c_str(), "wb");
    FUZZ_CHECK(out != nullptr, 0);
    FUZZ_CHECK(std::fwrite(data + 1, 1, SaveRecordBytes, out) == SaveRecordBytes, 0);
    std::fclose(out);
    SaveRecordLayout record = {};
    DecodeSaveRecord(data + 1, record);
    if (static_cast<uint16_t>(record.checksum) == static_cast<uint16_t>(SaveRecordChecksum(record))) loaded = record;
    inputStart = 1 + SaveRecordBytes;
  }
  SetStartingFrameDelay(loaded.wait);
  // The first byte chooses the display, so that every present path runs.
  const uint8_t display = size > 0 ? data[0] : 0;
  StartVirtualProcess(static_cast<DisplayKind>(display % DisplayKindCount));
  InputCursor input = {data, size, inputStart, 0, 0, 0};
  SetVirtualScript(Step, &input);
  const int status = WinMain(nullptr, nullptr, nullptr, SW_SHOW);
  SetVirtualScript(nullptr, nullptr);

  FUZZ_CHECK(status == 0, status);
  FUZZ_CHECK(GameState == Quit, GameState);
  // The game ended as it does after "Quit": the settings were written whole.
  ResetGameState();
  std::snprintf(SettingsPath, sizeof SettingsPath, "%s", SettingsFile.c_str());
  HANDLE file = CreateFile(SettingsPath, GENERIC_READ, OPEN_EXISTING);
  FUZZ_CHECK(file != INVALID_HANDLE_VALUE, 0);
  uint8_t bytes[SaveRecordBytes + 1];
  DWORD read = 0;
  ReadFile(file, bytes, sizeof bytes, &read);
  CloseHandle(file);
  FUZZ_CHECK(read == SaveRecordBytes, read);
  SaveRecordLayout saved;
  DecodeSaveRecord(bytes, saved);
  FUZZ_CHECK(static_cast<uint16_t>(saved.checksum) == static_cast<uint16_t>(SaveRecordChecksum(saved)), saved.checksum);
  // The menu keeps a delay that starts in 1..30 there; the key codes are
  // never changed.
  const bool loadedInRange = loaded.wait >= 1 && loaded.wait <= 30;
  FUZZ_CHECK(!loadedInRange || (saved.wait >= 1 && saved.wait <= 30), saved.wait);
  const uint32_t savedKeys[8] = {saved.keyUp, saved.keyRight, saved.keyDown, saved.keyLeft,
                                 saved.keyA,  saved.keyB,     saved.keyC,    saved.keyD};
  const uint32_t loadedKeys[8] = {loaded.keyUp, loaded.keyRight, loaded.keyDown, loaded.keyLeft,
                                  loaded.keyA,  loaded.keyB,     loaded.keyC,    loaded.keyD};
  for (int i = 0; i < 8; ++i) FUZZ_CHECK(savedKeys[i] == loadedKeys[i], savedKeys[i]);
  return 0;
}
