/*
 * Turns the command line into a LaunchOptions record and an action: run, show help, show the
 * version, or refuse with a reason. ParseLaunchOptions walks the arguments once, left to right;
 * OptionValue recognises an option that takes a value, in either spelling, and moves the loop's
 * index past a separate value. Each value is checked as it is read and the first bad one ends the
 * parse. Only when all arguments are read does CheckCombination judge which options go together,
 * so their order on the line does not matter there. The usage text repeats names and limits from
 * the parser and has to be changed along with it.
 */
#include "app/launch_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Reads a decimal number from low to high, both included. The value is written only on success, so
// a caller's variable keeps what it had after a refusal.
bool ParseWhole(const char* text, uint64_t low, uint64_t high, uint64_t* value) {
  // strtoull would take a sign or leading space by itself, and would turn -1 into
  // 18446744073709551615. Empty text has to be refused here too, since it would otherwise pass as
  // 0.
  if (!text[0] || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so a stale ERANGE would
  // refuse a good number.
  errno = 0;
  const unsigned long long parsed = std::strtoull(text, &end, 10);
  // A character left over refuses 12x. The ERANGE test matters when high is UINT64_MAX: an
  // overflowing number comes back as that very maximum and would pass the range check.
  if (*end || errno == ERANGE || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

// The value of "--name value" or "--name=value"; nullptr when arg is not
// this option. A missing value gives "", and so does another option in the
// value's place ("--record --fullscreen"): a file of that name is far more
// likely a slip than meant.
const char* OptionValue(const char* name, int argc, char** argv, int* i) {
  const size_t length = std::strlen(name);
  const char* arg = argv[*i];
  // A match of the beginning is not enough: after it must come an equals sign or the end of the
  // argument, so --replays is not taken for --replay and ends up as an unknown option.
  if (std::strncmp(arg, name, length) != 0) return nullptr;
  if (arg[length] == '=') return arg + length + 1;
  if (arg[length] != 0) return nullptr;
  // The index stays where it is, so a following option is not swallowed. A value that does begin
  // with two dashes can still be given in the other spelling, as in --record=--odd, which returns
  // above without this test.
  if (*i + 1 >= argc || std::strncmp(argv[*i + 1], "--", 2) == 0) return "";
  // Moves the caller's index onto the value, and the loop's own increment then steps past it.
  return argv[++*i];
}

// The option's name as the command line gave it: "--scale" of "--scale=2".
std::string OptionName(const char* arg) {
  // Cut at the first equals sign, so one inside the value, as in --config=a=b, stays out of the
  // name.
  const char* equals = std::strchr(arg, '=');
  return equals ? std::string(arg, static_cast<size_t>(equals - arg)) : std::string(arg);
}

LaunchAction Bad(std::string* error, const std::string& why) {
  *error = why;
  // Returned here so that a caller can set the reason and leave in one statement.
  return LaunchBadUsage;
}

LaunchAction BadValue(std::string* error, const char* what, const char* value) {
  return Bad(error, std::string(what) + " '" + value + "'");
}

// FRAME:FILE.png
bool ParseScreenshot(const char* text, ScreenshotRequest* request) {
  // The first colon divides the two, so the path may hold more of them: 5:C:/shot.png is frame 5
  // and the path C:/shot.png. An empty path is refused.
  const char* colon = std::strchr(text, ':');
  if (!colon || colon[1] == 0) return false;
  const std::string frame(text, static_cast<size_t>(colon - text));
  uint64_t value = 0;
  // Frames count from 1, so 0:a.png is refused, and so is :a.png, whose number is empty. The upper
  // limit makes the narrowing below lossless.
  if (!ParseWhole(frame.c_str(), 1, UINT32_MAX, &value)) return false;
  request->frame = static_cast<uint32_t>(value);
  request->path = colon + 1;
  return true;
}

// Options that only make sense together.
LaunchAction CheckCombination(const LaunchOptions& o, std::string* error) {
  const bool replay = !o.replayPath.empty();
  // This pair of checks makes --submit and --server depend on each other: either one alone is
  // refused, each with a message naming what it lacks.
  if (!o.submitPath.empty() && o.serverAddress.empty()) return Bad(error, "--submit needs --server URL");
  if (o.submitPath.empty() && !o.serverAddress.empty()) return Bad(error, "--server is for --submit FILE");
  if (!o.submitPath.empty() && !o.scoresAddress.empty()) return Bad(error, "--submit and --scores cannot be used together");
  if (replay && !o.recordPath.empty()) return Bad(error, "--record and --replay cannot be used together");
  if (o.ranked && o.recordPath.empty()) return Bad(error, "--ticket needs --record FILE: a ranked session is recorded");
  if (o.watch && !replay) return Bad(error, "--watch needs --replay FILE");
  if (replay && o.randomInput) return Bad(error, "--replay and --random-input cannot be used together");
  if (o.headless) {
    // Zero stands for not given, which works because the parser accepts only 1 to 16.
    if (o.scale) return Bad(error, "--scale is for the window; --headless has none");
    if (o.fullscreen) return Bad(error, "--fullscreen is for the window; --headless has none");
    // Compared with the default, so --renderer auto given outright passes with --headless as if it
    // were absent.
    if (o.renderer != RendererAuto) return Bad(error, "--renderer is for the window; --headless has none");
    if (!o.configPath.empty()) return Bad(error, "--config is for the window; --headless reads none");
    // Without a window to close, the run needs an end: a frame count or the length of a replay.
    // Zero again means that --frames was not given.
    if (!replay && o.frames == 0) return Bad(error, "--headless needs --frames N, or --replay FILE");
  } else {
    if (o.randomInput) return Bad(error, "--random-input needs --headless");
    if (o.frames) return Bad(error, "--frames needs --headless");
  }
  return LaunchRun;
}

}  // namespace

// Fills options as it goes, so after a refusal they may be partly set and only the reason in error
// is of use. Fields whose option is absent keep the values the caller passed in.
LaunchAction ParseLaunchOptions(int argc, char** argv, LaunchOptions* options, std::string* error) {
  LaunchOptions& o = *options;
  std::vector<std::string> seen;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Stays nullptr while an argument is being tried against the options below. A missing value is
    // an empty string, not nullptr, so it still enters its option's branch and gets that option's
    // own message.
    const char* value = nullptr;
    uint64_t number = 0;
    // Every option but --screenshot counts once: a second one would
    // silently win over the first.
    const std::string name = OptionName(arg);
    // Names are compared without their values, so --scale=2 followed by --scale 3 is refused.
    // Separate values do not come by here, as OptionValue has stepped over them.
    if (name.rfind("--", 0) == 0 && name != "--screenshot") {
      for (const std::string& earlier : seen) {
        if (earlier == name) return Bad(error, name + " is given more than once");
      }
      seen.push_back(name);
    }
    // Answers at once: what follows is not read and combinations are not checked, but a mistake
    // that stands earlier on the line is reported instead.
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      return LaunchHelp;
    } else if (std::strcmp(arg, "--version") == 0) {
      return LaunchVersion;
    } else if (std::strcmp(arg, "--fullscreen") == 0) {
      // Options without a value are matched whole, so --fullscreen=1 does not come here and is
      // refused as unknown.
      o.fullscreen = true;
    } else if (std::strcmp(arg, "--watch") == 0) {
      o.watch = true;
    } else if (std::strcmp(arg, "--headless") == 0) {
      o.headless = true;
    } else if ((value = OptionValue("--scale", argc, argv, &i))) {
      // An empty value fails the number check, so a missing one needs no test of its own here.
      if (!ParseWhole(value, 1, 16, &number)) return BadValue(error, "--scale takes a whole number from 1 to 16, not", value);
      o.scale = static_cast<int>(number);
    } else if ((value = OptionValue("--display", argc, argv, &i))) {
      const int kind = DisplayKindFromName(value);
      // A negative kind means that the name is not known; it must be caught before the cast to
      // DisplayKind.
      if (kind < 0) {
        return BadValue(error, "--display takes color, color512, landscape, gray4, gray2 or mono8, not", value);
      }
      o.display = static_cast<DisplayKind>(kind);
    } else if ((value = OptionValue("--renderer", argc, argv, &i))) {
      if (std::strcmp(value, "auto") == 0) {
        o.renderer = RendererAuto;
      } else if (std::strcmp(value, "software") == 0) {
        o.renderer = RendererSoftware;
      } else if (std::strcmp(value, "gpu") == 0) {
        o.renderer = RendererGpu;
      } else {
        // An empty value lands here as well, so --renderer with nothing after it is refused rather
        // than read as auto.
        return BadValue(error, "--renderer takes auto, software or gpu, not", value);
      }
    } else if ((value = OptionValue("--config", argc, argv, &i))) {
      if (!value[0]) return Bad(error, "--config needs a file");
      o.configPath = value;
    } else if ((value = OptionValue("--record", argc, argv, &i))) {
      if (!value[0]) return Bad(error, "--record needs a file");
      o.recordPath = value;
    } else if ((value = OptionValue("--replay", argc, argv, &i))) {
      if (!value[0]) return Bad(error, "--replay needs a file");
      o.replayPath = value;
    } else if ((value = OptionValue("--ticket", argc, argv, &i))) {
      if (!ParseReplayTicket(value, &o.ticket)) {
        return BadValue(error, "--ticket takes ID:K, the ticket's 32 hexadecimal digits and K from 0 to 1048576, not",
                        value);
      }
      // Set only once the ticket has been read in full; CheckCombination then insists on a
      // recording.
      o.ranked = true;
    } else if ((value = OptionValue("--submit", argc, argv, &i))) {
      if (!value[0]) return Bad(error, "--submit needs a file");
      o.submitPath = value;
    } else if ((value = OptionValue("--server", argc, argv, &i))) {
      if (!value[0]) return Bad(error, "--server needs the scores server's address");
      o.serverAddress = value;
    } else if ((value = OptionValue("--scores", argc, argv, &i))) {
      if (!value[0]) return Bad(error, "--scores needs the scores server's address");
      o.scoresAddress = value;
    } else if ((value = OptionValue("--random-input", argc, argv, &i))) {
      // The seed may be any 64-bit number, 0 included.
      if (!ParseWhole(value, 0, UINT64_MAX, &number)) {
        return BadValue(error, "--random-input takes a whole number as its seed, not", value);
      }
      // A flag of its own is needed because seed 0 is valid and cannot stand for not given, as 0
      // does for --frames and --scale.
      o.randomInput = true;
      o.randomSeed = number;
    } else if ((value = OptionValue("--frames", argc, argv, &i))) {
      // Starting at 1 keeps 0 free to mean not given, and the upper limit is the largest value the
      // cast below can hold.
      if (!ParseWhole(value, 1, UINT32_MAX, &number)) {
        return BadValue(error, "--frames takes a whole number from 1 to 4294967295, not", value);
      }
      o.frames = static_cast<uint32_t>(number);
    } else if ((value = OptionValue("--settings", argc, argv, &i))) {
      if (!value[0]) return Bad(error, "--settings needs a file");
      // A path of exactly 4000 characters is still taken; 4001 are refused.
      if (std::strlen(value) > 4000) return Bad(error, "--settings: the path is too long");
      o.settingsPath = value;
    } else if ((value = OptionValue("--state", argc, argv, &i))) {
      if (!value[0]) return Bad(error, "--state needs a file");
      o.statePath = value;
    } else if ((value = OptionValue("--hashes", argc, argv, &i))) {
      if (!value[0]) return Bad(error, "--hashes needs a file");
      o.hashesPath = value;
    } else if ((value = OptionValue("--screenshot", argc, argv, &i))) {
      ScreenshotRequest request;
      if (!ParseScreenshot(value, &request)) {
        return BadValue(error, "--screenshot takes FRAME:FILE.png with FRAME from 1, not", value);
      }
      // Appended, because this option may be repeated; the requests stay in the order given, not
      // sorted by frame.
      o.screenshots.push_back(request);
    } else {
      // Stray words without dashes come here as well, since no argument is taken by position. The
      // message quotes the whole argument, with any value after an equals sign.
      return BadValue(error, "unknown option", arg);
    }
  }
  // Left to the end because an option may come before the one it needs: --server URL --submit FILE
  // is as good as the other way round.
  return CheckCombination(o, error);
}

// The caller chooses the stream. The limits and names listed here, such as 1 to 16 for the scale
// and the display kinds, are plain text and do not follow the checks above by themselves.
void PrintUsage(FILE* out) {
  // The adjacent literals join into one string, so each line has to carry its own newline. Written
  // with fputs, not as a format, so a percent sign added to the text would need no doubling.
  std::fputs(
      "Usage: tavoni [OPTION]...\n"
      "Steer a bird that never stops flying; chain links, ram creatures, survive.\n"
      "\n"
      "The window:\n"
      "  --scale N        show the game N times its size, 1 to 16\n"
      "                   (default: as large as fits the screen)\n"
      "  --fullscreen     start in fullscreen (F11 or Alt+Enter switch)\n"
      "  --display KIND   show the game as one of the handheld's displays would:\n"
      "                   color (default), color512, landscape, gray4, gray2 or\n"
      "                   mono8 (a depth the game cannot draw on: stays black)\n"
      "  --renderer R     draw the window with the GPU (gpu), with the processor\n"
      "                   (software), or choose (auto, the default: software\n"
      "                   where there is no GPU, or where OpenGL itself runs\n"
      "                   in software, as with Mesa's llvmpipe). SDL_RENDER_DRIVER and\n"
      "                   SDL_FRAMEBUFFER_ACCELERATION, when set, come first.\n"
      "  --config FILE    read the window's place and size, the pause, the volume\n"
      "                   and the keys from FILE, and write the window back to it\n"
      "                   (default: $XDG_CONFIG_HOME/tavoni/tavoni.conf)\n"
      "\n"
      "Recording and replays:\n"
      "  --record FILE    record the session, from its start, into FILE\n"
      "  --replay FILE    play FILE back frame for frame: Space pauses, Left and\n"
      "                   Right wind 10 s back and on, 1 to 4 play at 1x 2x 4x\n"
      "                   8x, Escape or closing the window ends it; at its end\n"
      "                   the window waits on \"Replay over\" until a key. The\n"
      "                   game's own keys and the mouse are ignored, and the\n"
      "                   player's settings file is neither read nor written.\n"
      "  --watch          with --replay: the window closes at the replay's end\n"
      "                   instead of waiting (as F2's list of best runs opens it)\n"
      "  --ticket ID:K    a ranked session, with a ticket of the scores server:\n"
      "                   the game's random numbers start K draws on, and the\n"
      "                   recording names the ticket (needs --record)\n"
      "\n"
      "Scores:\n"
      "  --submit FILE --server URL  send a recorded ranked run to the scores\n"
      "                   server at URL (http://... or https://...) and print\n"
      "                   its verdict\n"
      "  --scores URL     print the top 20 of the scores server's table\n"
      "\n"
      "Without a window:\n"
      "  --headless       run the game on a virtual device as fast as it goes;\n"
      "                   the settings start from the defaults and stay in\n"
      "                   memory (the player's file is neither read nor\n"
      "                   written) unless --settings names a file\n"
      "  --random-input SEED  a restless player: presses, releases and taps from\n"
      "                   a reproducible stream (with --headless)\n"
      "  --frames N       end after N frames (with --headless; a replay ends\n"
      "                   after its own frames)\n"
      "\n"
      "With any session:\n"
      "  --settings FILE  read and write the settings and high score in FILE\n"
      "                   instead of ~/.local/share/tavoni/tavoni.sav;\n"
      "                   with --replay, FILE starts as the recorded settings\n"
      "  --state FILE     write the state at the end as JSON (frame, game state,\n"
      "                   score, power, high score, the bird, slots in use, a\n"
      "                   hash of the picture)\n"
      "  --screenshot FRAME:FILE.png  write the picture of frame FRAME (from 1);\n"
      "                   may be given more than once (every other option\n"
      "                   only once)\n"
      "  --hashes FILE    write the picture's hash after every frame\n"
      "\n"
      "  --help           show this help and exit\n"
      "  --version        show the version and exit\n"
      "\n"
      "Keys: Right and Left turn the bird; Z X C V are the buttons A to D,\n"
      "Space and Return are A too; the mouse or a touch is the stylus;\n"
      "Escape, P or the icon in the lower right corner opens the menu, and so\n"
      "does the window losing the focus during a run. In the menu, Up and\n"
      "Down choose a row, Left and Right the half of the delay's row, Return\n"
      "or Space acts. M switches the sound, - and = change the volume, F1 on\n"
      "the title shows the controls, F2 on the title or at Game Over lists\n"
      "your ten best runs to watch, F11 or Alt+Enter switch fullscreen, F12\n"
      "saves a screenshot. Gamepads: D-pad or left stick, A B X Y, Start for\n"
      "the menu; Back and Start held together switch fullscreen. Only one\n"
      "copy runs at a time: starting another brings the running one to the\n"
      "front (replays and headless runs are not counted).\n"
      "\n"
      "Files: $XDG_CONFIG_HOME/tavoni/tavoni.conf (by default under ~/.config)\n"
      "keeps the window's place, size and fullscreen state, the volume, the\n"
      "pause on focus loss, the keys (up, right, down, left, a, b, c, d) and\n"
      "the pad's buttons (pad-up ... pad-d, pad-menu = SDL's button names:\n"
      "pad-a = A, RightShoulder), as \"name = value\" lines (scaling = fill\n"
      "shows the picture as large as fits rather than at whole multiples);\n"
      "the game writes the window and the volume back when it ends. Pads SDL\n"
      "does not know are named in $XDG_CONFIG_HOME/tavoni/gamecontrollerdb.txt,\n"
      "in the format of SDL's controller database. Messages are kept in\n"
      "$XDG_STATE_HOME/tavoni/tavoni.log (by default under ~/.local/state),\n"
      "and a start that fails shows why in a message box too. F12's\n"
      "screenshots (tavoni-DATE-TIME.png and, at the window's scale N,\n"
      "tavoni-DATE-TIME-xN.png) go to tavoni in the pictures folder of\n"
      "user-dirs.dirs, by default ~/Pictures/tavoni. The settings and\n"
      "the high score are in $XDG_DATA_HOME/tavoni/tavoni.sav (by default under\n"
      "~/.local/share).\n"
      "With scores-server = URL and ranked = yes in tavoni.conf, every session\n"
      "in the window is ranked: it takes a ticket at its start and its run is\n"
      "sent at \"Game Over\" with the key in $XDG_DATA_HOME/tavoni/player.key\n"
      "(made at the first ranked run) and player-name (default: the login).\n"
      "An https:// server's certificate must be trusted by the system's\n"
      "certificates (SSL_CERT_FILE and SSL_CERT_DIR name others) and made out\n"
      "to its host. The Windows build speaks http:// only: there, or for a\n"
      "server without TLS, use http:// on a network you trust or a local TLS\n"
      "proxy.\n"
      "\n"
      "SIGINT, SIGTERM and SIGHUP end the session as closing the window does.\n"
      "\n"
      "Exit status: 0 when the session ended normally, 1 when something could\n"
      "not be written or shown (the settings and the configuration among them:\n"
      "the message names the file and why) or a copy that runs already does\n"
      "not answer, 2 for a wrong option, an option given twice, or a replay\n"
      "that is refused (damaged, foreign, or made by a build that plays\n"
      "differently).\n",
      out);
}
