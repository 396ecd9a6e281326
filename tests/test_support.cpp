/*
 * Runs the game on the virtual host for the tests, either frame by frame or as a whole WinMain
 * session. For the first, the fixture builds a fresh device over one static back buffer, and a
 * test posts input that a drain then delivers. For the second, a script callback posts the steps
 * due at each present count and closes the window once the limit is reached. Both ways work on
 * process-wide state, so each begins by starting the virtual process again, and a session removes
 * its script and its data folder variable before it returns.
 */
#include "app/temporary_folder.h"
#include "app/virtual_process.h"
#include "app/win_main.h"
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/game_reset.h"
#include "game/main_loop.h"
#include "gfx/blitter.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "system/gx.h"
#include "system/system.h"

namespace {
uint16_t TestBackBuffer[BackBufferPixels];
}

void StartFreshDevice() {
  StartVirtualProcess(DisplayColor);
  UseBufferAndDisplay(TestBackBuffer);
  RegisterWindowClass(nullptr);
  CreateMainWindow(nullptr, SW_SHOW);
  // Defaults, as a first start without a settings file gives them.
  std::snprintf(SettingsPath, sizeof SettingsPath, "%s", "/nonexistent/tavoni.sav");
  LoadSettings();
  SettingsPath[0] = 0;
}

void Frame() {
  MainLoopFrame(WithoutFrameWait);
}

void Drain() {
  PresentAndPump();
}

void Touch(int32_t x, int32_t y) {
  VirtualPenMove(x, y);
  VirtualPenDown(x, y);
  Drain();
}

void Lift() {
  VirtualPenUp();
  Drain();
}

std::string MakeTempFolder() {
  return MakeTemporaryFolder("test");
}

std::vector<uint8_t> SettingsFileBytes(uint8_t wait, int16_t highScore, int8_t spare) {
  SaveRecordLayout record = {};
  ApplyDefaultSettings(record);
  record.wait = wait;
  record.highScore = highScore;
  record.spare = spare;
  // Computed after the three fields are set, so that it matches the record as it is encoded.
  record.checksum = SaveRecordChecksum(record);
  std::vector<uint8_t> bytes(SaveRecordBytes);
  EncodeSaveRecord(record, bytes.data());
  return bytes;
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void DeviceTest::SetUp() {
  StartFreshDevice();
  folder_ = MakeTempFolder();
  ASSERT_FALSE(folder_.empty());
}

void DeviceTest::TearDown() {
  GXCloseDisplay();
  std::error_code ignored;
  // TearDown also runs when the assertion in SetUp failed, and then there is no folder to remove.
  // The error code overload reports a failed removal instead of throwing.
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

namespace {

struct SessionScript {
  const std::vector<ScriptStep>* steps;
  uint32_t maxPresents;
  const SessionHooks* hooks;
};

void RunScriptSteps(uint32_t presents, void* context) {
  const SessionScript& script = *static_cast<const SessionScript*>(context);
  // The steps are posted before the observer looks, and closing comes last, so the final present
  // still gets both.
  ApplyScriptSteps(*script.steps, presents);
  if (script.hooks->observe) script.hooks->observe(presents, script.hooks->context);
  if (presents >= script.maxPresents) VirtualCloseWindow();
}

}  // namespace

void ApplyScriptSteps(const std::vector<ScriptStep>& steps, uint32_t presents) {
  for (const ScriptStep& step : steps) {
    // Matched by equality: steps for one count run in list order, and a step whose count is never
    // reached is dropped.
    if (step.atPresent != presents) continue;
    switch (step.what) {
      case ScriptStep::KeyDown: VirtualKey(static_cast<uint32_t>(step.a), true); break;
      case ScriptStep::KeyUp: VirtualKey(static_cast<uint32_t>(step.a), false); break;
      case ScriptStep::PenDown: VirtualPenDown(step.a, step.b); break;
      case ScriptStep::PenMove: VirtualPenMove(step.a, step.b); break;
      case ScriptStep::PenUp: VirtualPenUp(); break;
      case ScriptStep::CloseWindow: VirtualCloseWindow(); break;
    }
  }
}

void SetVariable(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value ? value : "");
#else
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
#endif
}

int RunSession(const std::string& dataHome, const std::vector<ScriptStep>& steps, uint32_t maxPresents,
               uint32_t* presents, const SessionHooks& hooks) {
  StartVirtualProcess(hooks.display);
  SetVariable("XDG_DATA_HOME", dataHome.c_str());
  if (hooks.prepare) hooks.prepare();
  SessionScript script = {&steps, maxPresents, &hooks};
  SetVirtualScript(RunScriptSteps, &script);
  const int status = WinMain(nullptr, nullptr, nullptr, SW_SHOW);
  // The callback holds a pointer to the local `script`, so it is taken out before this function
  // returns.
  SetVirtualScript(nullptr, nullptr);
  SetVariable("XDG_DATA_HOME", nullptr);
  SelectDisplayKind(DisplayColor);
  if (presents) *presents = VirtualPresents();
  BackBuffer = nullptr;
  return status;
}
