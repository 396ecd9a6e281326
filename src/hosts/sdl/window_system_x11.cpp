// The desktop host's window system on Linux: SDL over X11 (or Wayland).
// A lost X server is sdl_display_loss.cpp's.
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/window_system.h"

namespace {

// Long enough for a slow driver's start, short enough not to be taken for
// a hang.
constexpr int ProbeWaitMs = 5000;

// The probing process: opens what the window would open, says 'G' (the
// GPU draws) or 'S' (the processor does, or nothing opened) and ends
// without running anything of the program's own ending.
[[noreturn]] void Probe(int out, bool (*drawsInSoftware)(SDL_Renderer*)) {
  char verdict = 'S';
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (renderer && !drawsInSoftware(renderer)) verdict = 'G';
  }
  const ssize_t written = write(out, &verdict, 1);
  _exit(written == 1 ? 0 : 1);
}

}  // namespace

void SetSdlSessionEndHandler(SdlDisplayLostHandler) {
  // The session's end comes as SIGTERM or SIGHUP.
}

void WatchSessionEnd(SDL_Window*) {}

const char* PreferredRenderDriver() {
  return nullptr;
}

bool RendererAdapterIsSoftware(SDL_Renderer*) {
  return false;
}

bool HasRenderNode(const char* folder) {
  DIR* dir = opendir(folder);
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

bool MayHaveGpu() {
  return HasRenderNode("/dev/dri");
}

bool AcceleratedRendererDrawsInSoftware(bool (*drawsInSoftware)(SDL_Renderer*)) {
  int answer[2];
  // Where no process can be started, or this one's display is open already
  // (the probe would share its connection), the renderer is asked here, as
  // the window opens.
  if (SDL_WasInit(SDL_INIT_VIDEO) || pipe(answer) != 0) return false;
  const pid_t probe = fork();
  if (probe < 0) {
    close(answer[0]);
    close(answer[1]);
    return false;
  }
  if (probe == 0) {
    close(answer[0]);
    Probe(answer[1], drawsInSoftware);
  }
  close(answer[1]);
  char verdict = 0;
  pollfd waiting = {answer[0], POLLIN, 0};
  if (poll(&waiting, 1, ProbeWaitMs) <= 0 || read(answer[0], &verdict, 1) != 1) kill(probe, SIGKILL);
  close(answer[0]);
  while (waitpid(probe, nullptr, 0) < 0 && errno == EINTR) {
  }
  return verdict != 'G';
}
