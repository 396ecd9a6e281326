// The program's entry: reads the command line, chooses the host and hands
// over to WinMain.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl_audio.h"
#include "platform/sdl_host.h"
#include "platform/shell.h"

namespace {

void PrintUsage(FILE* out) {
  std::fputs(
      "Usage: tavoni [OPTION]...\n"
      "Steer a bird that never stops flying; chain links, ram creatures, survive.\n"
      "\n"
      "  --scale N      show the game N times its size (default: as large as fits)\n"
      "  --fullscreen   start in fullscreen\n"
      "  --help         show this help and exit\n"
      "  --version      show the version and exit\n"
      "\n"
      "Keys: arrows turn the bird (Right and Left), Z X C V are the buttons A to D,\n"
      "the mouse is the stylus; the icon in the lower right corner opens the menu.\n",
      out);
}

bool ParseScale(const char* text, int* scale) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (!text[0] || *end || value < 1 || value > 16) return false;
  *scale = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  SdlHostOptions options = {0, false};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0) {
      PrintUsage(stdout);
      return 0;
    } else if (std::strcmp(arg, "--version") == 0) {
      std::printf("tavoni %s\n", TAVONI_VERSION);
      return 0;
    } else if (std::strcmp(arg, "--fullscreen") == 0) {
      options.fullscreen = true;
    } else if (std::strcmp(arg, "--scale") == 0 && i + 1 < argc) {
      if (!ParseScale(argv[++i], &options.scale)) {
        std::fprintf(stderr, "tavoni: --scale takes a whole number from 1 to 16\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "tavoni: unknown option '%s'\n", arg);
      PrintUsage(stderr);
      return 2;
    }
  }

  char error[256];
  if (!StartSdlHost(options, error, sizeof error)) {
    std::fprintf(stderr, "tavoni: %s\n", error);
    return 1;
  }
  StartSdlAudio();
  const int status = WinMain(nullptr, nullptr, nullptr, SW_SHOW);
  StopSdlAudio();
  StopSdlHost();
  return status;
}
