// Shared set-up of the test suites: a fresh virtual device and a fresh game
// for every test, and a private folder for files.
#pragma once

#include <gtest/gtest.h>

#include "platform/menu_layout.h"
#include "system/gx.h"

#include <cstdint>
#include <string>
#include <vector>

// Puts the system layer, the shell and the game back to process start, with
// the virtual host installed, a BackBuffer, an open display, the main window
// and the default settings.
void StartFreshDevice();

// A new empty folder under the test temporary directory.
std::string MakeTempFolder();

// The 44-byte image of a valid settings file: the defaults with the given
// delay, high score and spare byte, and a matching checksum.
std::vector<uint8_t> SettingsFileBytes(uint8_t wait, int16_t highScore, int8_t spare = 0);

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string folder_;
};

// Sets a variable of this process's environment; nullptr takes it away.
// (The unit suites are built for Windows too, whose C library names these
// calls otherwise.)
void SetVariable(const char* name, const char* value);

// Driving the game a frame at a time, as the main loop does but without
// its wait.
// One pass of the main loop (MainLoopFrame without the wait): the frame,
// the menu icon, the present, the drain that delivers the input posted
// meanwhile, and the sound's mix.
void Frame();
// Delivers posted stylus messages, as the previous frame's drain would.
void Drain();
// A touch at (x, y), delivered; and lifting the stylus, delivered.
void Touch(int32_t x, int32_t y);
void Lift();

// One scripted input event of a whole session run through WinMain.
struct ScriptStep {
  enum What { KeyDown, KeyUp, PenDown, PenMove, PenUp, CloseWindow };
  uint32_t atPresent;  // delivered in the drain after this many presents
  What what;
  int32_t a;           // key code, or pen x
  int32_t b;           // pen y
};

// Delivers the steps meant for the drain after `presents` presents.
void ApplyScriptSteps(const std::vector<ScriptStep>& steps, uint32_t presents);

// What a session run may add to its scripted input.
struct SessionHooks {
  // Runs once the device is fresh and before WinMain starts (to ask for file
  // faults, or a machine without a sound device).
  void (*prepare)() = nullptr;
  // Runs at every drain after the steps, e.g. to look at the picture.
  void (*observe)(uint32_t presents, void* context) = nullptr;
  void* context = nullptr;
  DisplayKind display = DisplayColor;
};

// Runs a whole session (WinMain over the virtual host, the settings file in
// dataHome/tavoni/) with the steps as its input. The window is closed after
// maxPresents presents if the session has not ended by then. Returns
// WinMain's status; presents tells how many frames were shown.
int RunSession(const std::string& dataHome, const std::vector<ScriptStep>& steps, uint32_t maxPresents,
               uint32_t* presents = nullptr, const SessionHooks& hooks = SessionHooks());
