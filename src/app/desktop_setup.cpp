#include "app/desktop_setup.h"

#include "app/best_runs_menu.h"
#include "app/replay_watch.h"

#include <cstdio>
#include <string>

#include "app/game_input.h"
#include "app/input_journal.h"
#include "gfx/text.h"
#include "settings/settings.h"
#include "system/system.h"

namespace {

bool GameSoundOn() {
  return SaveRecord.soundOn != 0;
}

void PaintText(uint16_t* image, int32_t x, int32_t y, const char* text) {
  DrawSheetTextAt(image, x, y, text);
}

// The first start of all: no settings file has been written yet.
bool IsFirstStart(const LaunchOptions& options) {
  std::string path = options.settingsPath;
  if (path.empty()) {
    char folder[4000];
    if (GetDataFolder(folder, sizeof folder) == 0) return false;
    path = std::string(folder) + PathSeparator + "tavoni.sav";
  }
  return GetFileAttributes(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace

SdlHostOptions DesktopHostOptions(const LaunchOptions& options) {
  SdlHostOptions host;
  host.scale = options.scale;
  host.fullscreen = options.fullscreen;
  host.renderer = options.renderer == RendererSoftware ? SdlRendererSoftware
                  : options.renderer == RendererGpu    ? SdlRendererGpu
                                                       : SdlRendererAuto;
  host.configPath = options.configPath.empty() ? DefaultHostConfigPath() : options.configPath;
  if (!host.configPath.empty()) ReadHostConfig(host.configPath, &host.config, stderr);
  // A replay is watched, not played: the host touches nothing of the game,
  // the watch keys work it, and what the watcher does to the window is not
  // written back.
  const bool live = options.replayPath.empty();
  if (!live) {
    host.configPath.clear();
    host.lastingLine = "REPLAY";
    host.heldLine = "Replay over";
    // A best run watched from the list goes back to the list at its end.
    if (!options.watch) host.holdAtClose = JournalPlaybackDone;
  }
  host.input = InputSetup{GameInputView, live, host.config.pauseOnFocusLoss != 0, live && IsFirstStart(options),
                          live ? BestRunsKey : ReplayWatchKey};
  host.buttonCode = SettingsButtonCode;
  host.painter = PaintText;
  host.soundOn = GameSoundOn;
  return host;
}
