#include "hosts/sdl/window_memory.h"

#include <cstdio>

#include "hosts/sdl/screen_fit.h"
#include "system/audio_driver.h"
#include "system/report.h"

namespace {

struct WindowMemory {
  uint8_t known;
  uint8_t fullscreen;   // as the window was last seen
  uint8_t maximised;    // the same, out of fullscreen
  // The command line chose the size or fullscreen for this start.
  uint8_t sizeOption;
  uint8_t fullscreenOption;
  WindowRect windowed;  // the last place and size out of fullscreen
  char problem[4400];   // why the last write-back failed ("": it did not)
};

WindowMemory Memory = {};

bool IsFullscreen(SDL_Window* window) {
  return (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

// The usable area of the screen that holds the point, else of the first.
WindowRect UsableAround(int32_t x, int32_t y) {
  const int screens = SDL_GetNumVideoDisplays();
  SDL_Rect usable = {0, 0, 0, 0};
  for (int i = 0; i < screens; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    const SDL_Point point = {x, y};
    if (SDL_PointInRect(&point, &bounds) && SDL_GetDisplayUsableBounds(i, &usable) == 0) {
      return WindowRect{usable.x, usable.y, usable.w, usable.h};
    }
  }
  // Reached when no screen holds the point, as when the saved one was unplugged. If this fails
  // too, the all-zero area tells KeepOnScreen to leave the window as it is.
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return WindowRect{0, 0, 0, 0};
  return WindowRect{usable.x, usable.y, usable.w, usable.h};
}

}  // namespace

WindowRect KeepOnScreen(const WindowRect& window, const WindowRect& usable) {
  WindowRect kept = window;
  if (usable.width <= 0 || usable.height <= 0) return kept;
  if (kept.width > usable.width) kept.width = usable.width;
  if (kept.height > usable.height) kept.height = usable.height;
  // The minimum comes after the shrinking and wins over it: on a usable height of 300 the window
  // is still 320 high.
  if (kept.width < 240) kept.width = 240;
  if (kept.height < 320) kept.height = 320;
  // Right and bottom come before left and top, so a window larger than the area keeps its top left
  // corner in view. In an area 1920 wide from x 0, a window 480 wide at x 1800 moves to 1440.
  if (kept.x + kept.width > usable.x + usable.width) kept.x = usable.x + usable.width - kept.width;
  if (kept.y + kept.height > usable.y + usable.height) kept.y = usable.y + usable.height - kept.height;
  if (kept.x < usable.x) kept.x = usable.x;
  if (kept.y < usable.y) kept.y = usable.y;
  return kept;
}

WindowPlan PlanWindow(const HostConfig& config, int scaleOption, bool fullscreenOption) {
  WindowPlan plan = {{0, 0, 0, 0}, fullscreenOption || config.fullscreen != 0, config.maximised != 0};
  const WindowRect usable =
      config.havePosition ? UsableAround(config.x + 120, config.y + 160) : UsableAround(0, 0);
  if (scaleOption > 0) {
    // A scale asked for is kept to the largest that fits the screen.
    const int32_t fits = usable.width > 0 ? LargestWindowScale(usable.width, usable.height) : scaleOption;
    const int32_t scale = scaleOption < fits ? scaleOption : fits;
    plan.rect.width = 240 * scale;
    plan.rect.height = 320 * scale;
  } else if (config.width > 0 && config.height > 0) {
    plan.rect.width = config.width;
    plan.rect.height = config.height;
  } else {
    const int32_t scale = config.scale > 0 ? config.scale
                          : usable.width > 0 ? LargestWindowScale(usable.width, usable.height)
                                             : 2;
    plan.rect.width = 240 * scale;
    plan.rect.height = 320 * scale;
  }
  if (config.havePosition) {
    plan.rect.x = config.x;
    plan.rect.y = config.y;
    plan.rect = KeepOnScreen(plan.rect, usable);
  } else {
    // Only the size is kept to the screen; the desktop centres it.
    const WindowRect sized = KeepOnScreen(WindowRect{usable.x, usable.y, plan.rect.width, plan.rect.height}, usable);
    plan.rect.width = sized.width;
    plan.rect.height = sized.height;
    plan.rect.x = static_cast<int32_t>(SDL_WINDOWPOS_CENTERED);
    plan.rect.y = static_cast<int32_t>(SDL_WINDOWPOS_CENTERED);
  }
  // Until the window reports its own, the planned place stands (a window
  // that opens in fullscreen reports none).
  Memory.known = 1;
  Memory.fullscreen = plan.fullscreen ? 1 : 0;
  Memory.maximised = plan.maximised ? 1 : 0;
  Memory.sizeOption = scaleOption > 0 ? 1 : 0;
  Memory.fullscreenOption = fullscreenOption ? 1 : 0;
  Memory.windowed = plan.rect;
  if (!config.havePosition) {
    Memory.windowed.x = usable.x + (usable.width - plan.rect.width) / 2;
    Memory.windowed.y = usable.y + (usable.height - plan.rect.height) / 2;
  }
  return plan;
}

void NoteWindowPlace(SDL_Window* window) {
  if (!window) return;
  Memory.fullscreen = IsFullscreen(window) ? 1 : 0;
  if (Memory.fullscreen) return;
  const Uint32 flags = SDL_GetWindowFlags(window);
  if (flags & SDL_WINDOW_MINIMIZED) return;
  // A maximised window keeps the place and size it is restored to.
  Memory.maximised = (flags & SDL_WINDOW_MAXIMIZED) ? 1 : 0;
  if (Memory.maximised) return;
  // SDL reports where the inside is, but places a window by its frame's
  // corner: the frame's corner is kept, so that the window opens where it
  // was left instead of a border's width further on each time.
  WindowRect rect;
  SDL_GetWindowPosition(window, &rect.x, &rect.y);
  SDL_GetWindowSize(window, &rect.width, &rect.height);
  int top = 0;
  int left = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) == 0) {
    rect.x -= left;
    rect.y -= top;
  }
  Memory.windowed = rect;
  Memory.known = 1;
}

bool WriteWindowMemory(const HostConfig& config, const std::string& path) {
  Memory.problem[0] = 0;
  if (path.empty() || !Memory.known || config.leaveFileAlone) return true;
  const HostConfigWindow state = {Memory.windowed.width, Memory.windowed.height, Memory.windowed.x,
                                  Memory.windowed.y, Memory.fullscreen, AudioVolume(),
                                  Memory.sizeOption, Memory.fullscreenOption, Memory.maximised};
  std::string error;
  if (WriteHostConfig(path, state, &error)) return true;
  std::snprintf(Memory.problem, sizeof Memory.problem, "%s", error.c_str());
  ReportFailure("%s", Memory.problem);
  return false;
}

void RememberWindow(SDL_Window* window, const HostConfig& config, const std::string& path) {
  if (!window) return;
  NoteWindowPlace(window);
  WriteWindowMemory(config, path);
}

const char* WindowMemoryProblem() {
  return Memory.problem;
}
