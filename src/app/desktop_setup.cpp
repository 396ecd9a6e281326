#include "app/desktop_setup.h"

#include <cstdio>
#include <string>

#include "game/main_loop.h"
#include "gfx/text.h"
#include "settings/settings.h"
#include "system/system.h"

namespace {

// The codes the game polls, as its settings record names them.
uint32_t ButtonCode(int button) {
  const uint32_t codes[SdlButtonCount] = {SaveRecord.keyUp,   SaveRecord.keyRight, SaveRecord.keyDown,
                                          SaveRecord.keyLeft, SaveRecord.keyA,     SaveRecord.keyB,
                                          SaveRecord.keyC,    SaveRecord.keyD};
  return button >= 0 && button < SdlButtonCount ? codes[button] : 0;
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
  // A replay is watched, not played: the host touches nothing of the game.
  const bool live = options.replayPath.empty();
  host.keys = SdlHostKeysSetup{DesktopGameView, live, host.config.pauseOnFocusLoss != 0, live && IsFirstStart(options)};
  host.buttonCode = ButtonCode;
  host.painter = PaintText;
  return host;
}

SdlGameView DesktopGameView() {
  switch (GameState) {
    case Playing: return SdlViewRun;
    case GameOver: return SdlViewGameOver;
    case Menu: return SdlViewMenu;
    default: return SdlViewTitle;
  }
}
