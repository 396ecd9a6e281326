// The program's entry: reads the command line, chooses the host and hands
// over to WinMain.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gx.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_host.h"
#include "platform/shell.h"

namespace {

// The exit status for a wrong command line; a host that fails to start gives 1, and a game that
// ran gives WinMain's status.
constexpr int UsageError = 2;

void PrintUsage(FILE* out) {
  std::fputs(
      "Usage: tavoni [OPTION]...\n"
      "Steer a bird that never stops flying; chain links, ram creatures, survive.\n"
      "\n"
      "  --scale N        show the game N times its size, 1 to 16\n"
      "                   (default: as large as fits the screen)\n"
      "  --fullscreen     start in fullscreen (F11 or Alt+Enter switch)\n"
      "  --display KIND   show the game as one of the handheld's displays would:\n"
      "                   color (default), color512, landscape, gray4, gray2 or\n"
      "                   mono8 (a depth the game cannot draw on: stays black)\n"
      "  --help           show this help and exit\n"
      "  --version        show the version and exit\n"
      "\n"
      "Keys: Right and Left turn the bird; Z X C V are the buttons A to D;\n"
      "the mouse or a touch is the stylus; Escape, or the icon in the lower\n"
      "right corner, opens the menu. Gamepads: D-pad or left stick, A B X Y,\n"
      "Start for the menu. Only one copy runs at a time: starting another\n"
      "brings the running one to the front.\n",
      out);
}

bool ParseScale(const char* text, int* scale) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // strtol stops at the first character it cannot use, so "3x" leaves the x at end and is refused.
  // An empty text leaves nothing over and needs its own test. A number too large for a long comes
  // back as the largest or smallest long and fails the range check.
  if (!text[0] || *end || value < 1 || value > 16) return false;
  *scale = static_cast<int>(value);
  return true;
}

// The value of "--name value" or "--name=value"; nullptr when arg is not
// this option. A missing value gives "".
const char* OptionValue(const char* name, int argc, char** argv, int* i) {
  const size_t length = std::strlen(name);
  const char* arg = argv[*i];
  if (std::strncmp(arg, name, length) != 0) return nullptr;
  // In this form the value sits in the same argument, so *i stays where it is.
  if (arg[length] == '=') return arg + length + 1;
  // A longer word that merely begins with the name, such as "--scales", is not this option.
  if (arg[length] != 0) return nullptr;
  // The next argument is the value whatever it looks like, and *i moves onto it so that main's
  // loop does not take it for an option. With "--scale 3" at positions 1 and 2, i becomes 2 and
  // the loop goes on at 3.
  return *i + 1 < argc ? argv[++*i] : "";
}

// Hands back the exit status, so that main can report the mistake and leave in one statement.
int BadUsage(const char* what, const char* value) {
  std::fprintf(stderr, "tavoni: %s '%s'\n", what, value);
  std::fputs("Try 'tavoni --help' for more.\n", stderr);
  return UsageError;
}

}  // namespace

int main(int argc, char** argv) {
  SdlHostOptions options = {0, false};
  DisplayKind display = DisplayColor;
  // Arguments act in order: a repeated option overrides the earlier one, and --help or --version
  // leaves at once, before later arguments are checked.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = nullptr;
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      PrintUsage(stdout);
      return 0;
    } else if (std::strcmp(arg, "--version") == 0) {
      std::printf("tavoni %s\n", TAVONI_VERSION);
      return 0;
    } else if (std::strcmp(arg, "--fullscreen") == 0) {
      options.fullscreen = true;
    } else if ((value = OptionValue("--scale", argc, argv, &i))) {
      if (!ParseScale(value, &options.scale)) return BadUsage("--scale takes a whole number from 1 to 16, not", value);
    } else if ((value = OptionValue("--display", argc, argv, &i))) {
      const int kind = DisplayKindFromName(value);
      if (kind < 0) return BadUsage("--display takes color, color512, landscape, gray4, gray2 or mono8, not", value);
      display = static_cast<DisplayKind>(kind);
    } else {
      return BadUsage("unknown option", arg);
    }
  }

  // Only one copy runs: a later start finds this one through a lock and a
  // socket in a folder of the user's own.
  char error[256];
  if (!EnableInstanceLookup(WindowClassName, nullptr, error, sizeof error)) {
    std::fprintf(stderr, "tavoni: %s; not checking for a copy that runs already\n", error);
  }
  SelectDisplayKind(display);
  if (!StartSdlHost(options, error, sizeof error)) {
    std::fprintf(stderr, "tavoni: %s\n", error);
    return 1;
  }
  StartSdlAudio();
  const int status = WinMain(nullptr, nullptr, nullptr, SW_SHOW);
  // The audio stops before the host, because StopSdlHost ends with SDL_Quit, which shuts down all
  // of SDL.
  StopSdlAudio();
  StopSdlHost();
  DisableInstanceLookup();
  return status;
}
