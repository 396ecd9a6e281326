// The program's command line: the window's options, recording and replays,
// and the headless runner.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/replay_format.h"
#include "system/gx.h"

struct ScreenshotRequest {
  uint32_t frame;  // counted from 1: the picture the frame presented
  std::string path;
};

// How the window is drawn: by the GPU, or by SDL's software renderer
// (auto: the software one when OpenGL itself runs in software).
enum LaunchRenderer {
  RendererAuto,
  RendererSoftware,
  RendererGpu,
};

struct LaunchOptions {
  // The window.
  int scale = 0;  // 0: as large as fits
  bool fullscreen = false;
  DisplayKind display = DisplayColor;
  LaunchRenderer renderer = RendererAuto;
  std::string configPath;  // the window's own configuration; "": the usual place
  // The session.
  bool headless = false;
  std::string recordPath;
  std::string replayPath;
  bool watch = false;  // --watch: a replay opened from the list, closed at its end without the hold
  bool ranked = false;  // --ticket: a ranked session, recorded with its ticket
  ReplayTicket ticket = {};
  // The session is recorded in memory when no file is named (the window's
  // ranked sessions and its best runs need it).
  bool recordInMemory = false;
  bool randomInput = false;
  uint64_t randomSeed = 0;
  uint32_t frames = 0;  // 0: not given
  std::string settingsPath;
  std::string statePath;
  std::string hashesPath;
  std::vector<ScreenshotRequest> screenshots;
  // The scores server from the command line: a recorded ranked run
  // submitted (--submit FILE --server URL), or the table printed (--scores URL).
  std::string submitPath;
  std::string serverAddress;
  std::string scoresAddress;
};

enum LaunchAction {
  LaunchRun,
  LaunchHelp,
  LaunchVersion,
  LaunchBadUsage,
};

// Reads argv into options. LaunchBadUsage leaves the reason in error.
LaunchAction ParseLaunchOptions(int argc, char** argv, LaunchOptions* options, std::string* error);

void PrintUsage(FILE* out);
