// Measures the windowed game as a player's machine without a GPU runs it: in
// a virtual X server of its own (Mesa's software OpenGL behind it), the
// processor time and the wake-ups of the title, a run and the menu at each
// window size and in fullscreen, beside a baseline program of our own
// (tavoni-present-baseline: a plain SDL2 program that uploads, scales and
// presents a picture at the game's pace) in the same run; the time to the
// first picture and the memory resident then, with each renderer choice and
// without a sound device; the time from the window's close to the end of the
// process; and, from the game's audio trace, how long a started effect takes
// to reach the audio device.
// docs/performance.md says how to run it and what it found.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Options {
  std::string game = "build/src/app/tavoni";
  std::string baseline = "build/tools/tavoni-present-baseline";
  std::string screen = "1280x1024";  // the virtual server's size
  std::string replay = "tests/data/replays/great-chain.tvr";
  std::string only;         // one part: cpu, start, exit, latency or underruns
  double seconds = 20;      // of each processor-time run
  int runs = 3;             // of each measurement; the median is reported
  double latencyMinutes = 10;
  double secondsPerWait = 6;  // of each underrun run
  bool keep = false;  // keep the traces and logs
  std::string views = "title,play,menu,baseline";
  int firstScale = 1;
  int lastScale = 3;
  int firstWait = 1;
  int lastWait = 30;
  std::vector<std::string> gameArgs;  // passed to every start
  std::string gameLog = "/dev/null";  // where the games' output goes
};

Options Opt;
std::string Folder;
std::string DisplayName;
Display* X = nullptr;
pid_t Server = 0;
volatile pid_t Running = 0;  // the game being measured

// Stopped from outside: the game and the server go too.
void OnStop(int) {
  if (Running > 0) kill(Running, SIGKILL);
  if (Server > 0) kill(Server, SIGTERM);
  _exit(1);
}

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

void Pause(double seconds) {
  timespec t = {static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
  nanosleep(&t, nullptr);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p / 100 * (v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// ---- The virtual X server ----------------------------------------------------

bool StartServer() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  Server = fork();
  if (Server == 0) {
    dup2(pipeFds[1], 3);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    // 1280 x 1024 by default: the default window is three times the game's size.
    const std::string screen = Opt.screen + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  std::string number;
  pollfd waiting = {pipeFds[0], POLLIN, 0};
  const double end = Now() + 15;
  while (number.find('\n') == std::string::npos && Now() < end) {
    if (poll(&waiting, 1, 100) <= 0) continue;
    char buffer[16];
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  if (number.find('\n') == std::string::npos) return false;
  DisplayName = ":" + number.substr(0, number.find('\n'));
  X = XOpenDisplay(DisplayName.c_str());
  // A window may go between being found and being looked at.
  if (X) XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  return X != nullptr;
}

void StopServer() {
  if (X) XCloseDisplay(X);
  if (Server > 0) {
    kill(Server, SIGTERM);
    waitpid(Server, nullptr, 0);
  }
}

// ---- The game ------------------------------------------------------------------

struct Game {
  pid_t pid = 0;
  double started = 0;
  Window window = 0;
};

// A settings file with this frame delay and the checksum (wait + high
// score), the default keys and the sound on.
void WriteSettings(const std::string& path, int wait) {
  uint8_t bytes[44] = {};
  bytes[0] = static_cast<uint8_t>(wait);
  bytes[4] = static_cast<uint8_t>(wait);
  const uint8_t keys[] = {0x26, 0x27, 0x28, 0x25, 0xC1, 0xC2, 0xC3, 0xC4};
  for (int i = 0; i < 8; ++i) bytes[8 + 4 * i] = keys[i];
  bytes[40] = 1;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes, 1, sizeof bytes, f);
  std::fclose(f);
}

// audio: the value of SDL_AUDIODRIVER, or "none" for a machine without a
// sound device (ALSA with no card to open).
Game StartGame(const std::vector<std::string>& args, const std::string& audio, const std::string& trace = "",
               const std::string& program = "") {
  Game game;
  const std::string runtime = Folder + "/runtime";
  const std::string data = Folder + "/data";
  mkdir(runtime.c_str(), 0700);
  mkdir(data.c_str(), 0700);
  // Played before: the first start's controls card does not show.
  mkdir((data + "/tavoni").c_str(), 0700);
  if (access((data + "/tavoni/tavoni.sav").c_str(), F_OK) != 0) WriteSettings(data + "/tavoni/tavoni.sav", 19);
  game.started = Now();
  game.pid = fork();
  if (game.pid == 0) {
    setenv("DISPLAY", DisplayName.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", data.c_str(), 1);  // the window's place is not the player's
    if (audio == "none") {
      setenv("SDL_AUDIODRIVER", "alsa", 1);
      setenv("ALSA_CONFIG_PATH", "/dev/null", 1);
    } else {
      setenv("SDL_AUDIODRIVER", audio.c_str(), 1);
    }
    if (!trace.empty()) setenv("TAVONI_AUDIO_TRACE", trace.c_str(), 1);
    const int log = open(Opt.gameLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(log, 1);
    dup2(log, 2);
    std::vector<std::string> all = {program.empty() ? Opt.game : program};
    if (program.empty()) all.insert(all.end(), Opt.gameArgs.begin(), Opt.gameArgs.end());
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Running = game.pid;
  return game;
}

bool Exited(Game& game, double timeout, int* status = nullptr) {
  const double end = Now() + timeout;
  for (;;) {
    int s = 0;
    if (waitpid(game.pid, &s, WNOHANG) == game.pid) {
      if (status) *status = s;
      game.pid = 0;
      Running = 0;
      return true;
    }
    if (Now() >= end) return false;
    Pause(0.001);
  }
}

// A watched replay waits on "Replay over" at its end: once the state it
// writes there is on disk, the game is asked to end as the system would.
bool ReplayEnded(Game& game, const std::string& state, double timeout) {
  const double end = Now() + timeout;
  while (Now() < end) {
    if (access(state.c_str(), F_OK) == 0) {
      kill(game.pid, SIGTERM);
      return Exited(game, 10);
    }
    if (Exited(game, 0.05)) return true;
  }
  return false;
}

void Kill(Game& game) {
  if (game.pid <= 0) return;
  kill(game.pid, SIGKILL);
  waitpid(game.pid, nullptr, 0);
  game.pid = 0;
  Running = 0;
}

bool IsGameWindow(Window w, const char* title) {
  char* name = nullptr;
  bool yes = false;
  if (XFetchName(X, w, &name) && name) {
    yes = std::strcmp(name, title) == 0;
    XFree(name);
  }
  return yes;
}

// The game's window, or the baseline's.
Window FindWindow(const char* title = "tavoni") {
  Window root = DefaultRootWindow(X);
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (!XQueryTree(X, root, &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(X, children[i], &a) && a.map_state == IsViewable && IsGameWindow(children[i], title)) {
      found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

bool WaitForWindow(Game& game, double timeout, const char* title = "tavoni") {
  const double end = Now() + timeout;
  while (Now() < end) {
    game.window = FindWindow(title);
    if (game.window) return true;
    Pause(0.002);
  }
  return false;
}

// Anything but black in the window.
bool ShowsAPicture(Window w) {
  XWindowAttributes a;
  bool lit = false;
  if (XGetWindowAttributes(X, w, &a)) {
    XImage* image = XGetImage(X, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (image) {
      for (int y = 0; y < a.height && !lit; y += 2) {
        for (int x = 0; x < a.width && !lit; ++x) lit = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
      }
      XDestroyImage(image);
    }
  }
  return lit;
}

// What a window manager sends when the player closes the window.
void CloseWindow(Window w) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = XInternAtom(X, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(X, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(X, w, False, NoEventMask, &event);
  XFlush(X);
}

// The processor time of the process, all its threads, in seconds.
double ProcessorTime(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return 0;
  char text[2048] = {};
  const size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = 0;
  const char* p = std::strrchr(text, ')');
  if (!p) return 0;
  unsigned long long utime = 0;
  unsigned long long stime = 0;
  // Fields 3 on; utime and stime are fields 14 and 15.
  std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime);
  return static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
}

// The times the process's main thread went to sleep of its own accord
// (its voluntary context switches): its sleeps, and its waits for the X
// server.
double MainThreadWaits(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return 0;
  char line[256];
  double waits = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "voluntary_ctxt_switches: %lf", &waits) == 1) break;
  }
  std::fclose(f);
  return waits;
}

// The memory resident in the process (VmRSS), in MB.
double ResidentMb(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "VmRSS: %lf kB", &kb) == 1) break;
  }
  std::fclose(f);
  return kb / 1024;
}

void Tool(const std::string& command) {
  const std::string line = "DISPLAY=" + DisplayName + " " + command + " >/dev/null 2>&1";
  if (std::system(line.c_str()) != 0) std::fprintf(stderr, "desktop_bench: '%s' failed\n", command.c_str());
}

void OpenMenu(const Game& game) {
  XWindowAttributes a;
  XGetWindowAttributes(X, game.window, &a);
  int x = 0;
  int y = 0;
  Window child;
  XTranslateCoordinates(X, game.window, DefaultRootWindow(X), a.width / 2, a.height / 2, &x, &y, &child);
  // The keys go to the window under the pointer.
  Tool("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
  Tool("xdotool keydown Escape sleep 0.12 keyup Escape");
}

// ---- The measurements ----------------------------------------------------------

// What one processor-time run found.
struct CpuFigures {
  double percent = -1;      // of one core
  double waitsPerFrame = -1;  // the main thread's, a frame at the default delay
};

constexpr double FramesPerSecond = 1000.0 / 38;

// Percent of a core over the measured stretch, after a settling second.
// scale 0: fullscreen. what: title, play, menu, or baseline (the baseline
// program, a new picture every frame).
CpuFigures CpuRun(const std::string& what, int scale) {
  std::vector<std::string> args;
  if (scale) args = {"--scale", std::to_string(scale)};
  else args = {"--fullscreen"};
  if (what == "play") args.insert(args.end(), {"--replay", Opt.replay});
  const bool baseline = what == "baseline";
  const char* title = baseline ? "tavoni-baseline" : "tavoni";
  Game game = StartGame(args, "dummy", "", baseline ? Opt.baseline : "");
  CpuFigures figures;
  if (!WaitForWindow(game, 20, title)) {
    Kill(game);
    return figures;
  }
  Pause(1);
  game.window = FindWindow(title);
  if (what == "menu") OpenMenu(game);
  Pause(1);
  const double t0 = Now();
  const double c0 = ProcessorTime(game.pid);
  const double w0 = MainThreadWaits(game.pid);
  Pause(Opt.seconds);
  const double c1 = ProcessorTime(game.pid);
  const double w1 = MainThreadWaits(game.pid);
  const double t1 = Now();
  CloseWindow(game.window);
  if (!Exited(game, 10)) Kill(game);
  figures.percent = 100 * (c1 - c0) / (t1 - t0);
  figures.waitsPerFrame = (w1 - w0) / (t1 - t0) / FramesPerSecond;
  return figures;
}

void MeasureCpu() {
  std::printf("Processor time, %% of one core, and the main thread's waits a frame (median of %d runs of %.0f s;\n"
              "screen %s; full: fullscreen; baseline: tavoni-present-baseline, a new picture every frame):\n",
              Opt.runs, Opt.seconds, Opt.screen.c_str());
  std::vector<int> scales;
  for (int scale = Opt.firstScale; scale <= Opt.lastScale; ++scale) scales.push_back(scale);
  scales.push_back(0);
  std::printf("  %-9s", "");
  for (int scale : scales) {
    if (scale) std::printf(" %12s%d", "x", scale);
    else std::printf(" %13s", "full");
  }
  std::printf("\n");
  std::vector<double> play;
  std::vector<double> base;
  for (const char* what : {"title", "play", "menu", "baseline"}) {
    if (Opt.views.find(what) == std::string::npos) continue;
    std::printf("  %-9s", what);
    for (int scale : scales) {
      std::vector<double> percents;
      std::vector<double> waits;
      for (int i = 0; i < Opt.runs; ++i) {
        const CpuFigures run = CpuRun(what, scale);
        percents.push_back(run.percent);
        waits.push_back(run.waitsPerFrame);
      }
      const double percent = Median(percents);
      if (std::strcmp(what, "play") == 0) play.push_back(percent);
      if (std::strcmp(what, "baseline") == 0) base.push_back(percent);
      std::printf(" %6.2f (%4.1f)", percent, Median(waits));
      std::fflush(stdout);
    }
    std::printf("\n");
  }
  if (play.size() == scales.size() && base.size() == scales.size()) {
    std::printf("  %-9s", "play/base");
    for (size_t i = 0; i < scales.size(); ++i) std::printf(" %13.2f", base[i] > 0 ? play[i] / base[i] : 0.0);
    std::printf("\n");
  }
}

struct StartFigures {
  double firstPicture = -1;  // s from the start to the first picture not all black
  double residentMb = 0;     // a second after it
};

StartFigures FirstPicture(const std::vector<std::string>& args, const std::string& audio, bool baseline = false) {
  const char* title = baseline ? "tavoni-baseline" : "tavoni";
  Game game = StartGame(args, audio, "", baseline ? Opt.baseline : "");
  StartFigures figures;
  const double end = Now() + 10;
  while (Now() < end) {
    // Looked for every time: SDL may make the window again for OpenGL.
    game.window = FindWindow(title);
    if (game.window && ShowsAPicture(game.window)) {
      figures.firstPicture = Now() - game.started;
      break;
    }
    Pause(0.002);
  }
  if (figures.firstPicture >= 0) {
    Pause(1);
    figures.residentMb = ResidentMb(game.pid);
  }
  if (game.window) CloseWindow(game.window);
  int status = 0;
  if (!Exited(game, 10, &status)) Kill(game);
  if (figures.firstPicture < 0) {
    std::fprintf(stderr, "desktop_bench: no picture (window %s, exit status %d)\n", game.window ? "found" : "not found",
                 status);
  }
  return figures;
}

void MeasureStart() {
  std::printf("First picture after start, s, and memory resident a second later, MB (median of %d):\n", Opt.runs);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* audio;
    bool baseline;
  };
  const Case cases[] = {
      {"--renderer auto, a sound device (dummy)", {}, "dummy", false},
      {"--renderer auto, no sound device", {}, "none", false},
      {"--renderer software, dummy", {"--renderer", "software"}, "dummy", false},
      {"--renderer gpu, dummy", {"--renderer", "gpu"}, "dummy", false},
      {"baseline program", {}, "dummy", true},
  };
  for (const Case& c : cases) {
    std::vector<double> times;
    std::vector<double> resident;
    for (int i = 0; i < Opt.runs; ++i) {
      const StartFigures run = FirstPicture(c.args, c.audio, c.baseline);
      times.push_back(run.firstPicture);
      resident.push_back(run.residentMb);
    }
    std::printf("  %-40s %.3f s %6.1f MB (runs:", c.what, Median(times), Median(resident));
    for (double r : times) std::printf(" %.3f", r);
    std::printf(")\n");
  }
}

double ExitTime(const std::string& audio, bool playing) {
  std::vector<std::string> args;
  if (playing) args = {"--replay", Opt.replay};
  Game game = StartGame(args, audio);
  if (!WaitForWindow(game, 20)) {
    Kill(game);
    return -1;
  }
  Pause(2);
  game.window = FindWindow();
  const double closed = Now();
  CloseWindow(game.window);
  if (!Exited(game, 20)) {
    Kill(game);
    return -1;
  }
  return Now() - closed;
}

void MeasureExit() {
  std::printf("Window closed to process ended, s (median of %d):\n", Opt.runs);
  for (const char* audio : {"dummy", "none"}) {
    for (bool playing : {false, true}) {
    std::vector<double> runs;
    for (int i = 0; i < Opt.runs; ++i) runs.push_back(ExitTime(audio, playing));
    std::printf("  %-28s %-6s %.3f (runs:",
                std::strcmp(audio, "none") ? "with a sound device (dummy)" : "without a sound device",
                playing ? "play" : "title", Median(runs));
    for (double r : runs) std::printf(" %.3f", r);
    std::printf(")\n");
    }
  }
}

// ---- The audio trace -------------------------------------------------------------

// The game's trace (TAVONI_AUDIO_TRACE), one event a line:
//   S time position    an effect started; its first byte is stream byte `position`
//   H time from count short   the device took bytes [from, from + count), `short`
//                             of them missing (the output ran dry)
// Times are CLOCK_MONOTONIC seconds.
struct Trace {
  std::vector<double> latencies;  // ms
  uint64_t handOvers = 0;
  uint64_t underruns = 0;
  uint64_t effects = 0;
};

void ReadTrace(const std::string& path, Trace* trace) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return;
  struct Start {
    double time;
    uint64_t position;
  };
  std::vector<Start> pending;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    double t = 0;
    unsigned long long a = 0;
    unsigned long long b = 0;
    unsigned long long c = 0;
    if (line[0] == 'S' && std::sscanf(line + 1, "%lf %llu", &t, &a) == 2) {
      pending.push_back({t, a});
      ++trace->effects;
    } else if (line[0] == 'H' && std::sscanf(line + 1, "%lf %llu %llu %llu", &t, &a, &b, &c) == 4) {
      ++trace->handOvers;
      if (c) ++trace->underruns;
      const uint64_t end = a + b - c;  // the bytes that were there
      size_t kept = 0;
      for (const Start& s : pending) {
        if (s.position < end) trace->latencies.push_back(1000 * (t - s.time));
        else pending[kept++] = s;
      }
      pending.resize(kept);
    }
  }
  std::fclose(f);
}

void MeasureLatency() {
  std::printf("Effect start to the audio device, SDL's dummy driver, %.0f min of replays at the default wait:\n",
              Opt.latencyMinutes);
  Trace all;
  const double end = Now() + Opt.latencyMinutes * 60;
  int replays = 0;
  while (Now() < end) {
    const std::string path = Folder + "/trace-" + std::to_string(replays) + ".txt";
    const std::string state = Folder + "/state-" + std::to_string(replays) + ".json";
    Game game = StartGame({"--scale", "1", "--replay", Opt.replay, "--state", state}, "dummy", path);
    if (!ReplayEnded(game, state, 600)) Kill(game);
    const uint64_t before = all.handOvers;
    ReadTrace(path, &all);
    ++replays;
    if (all.handOvers == before) {
      std::fprintf(stderr, "desktop_bench: the replay left no trace (see --game-log)\n");
      break;
    }
  }
  std::printf("  %d replays, %llu effects, %llu hand-overs\n", replays, static_cast<unsigned long long>(all.effects),
              static_cast<unsigned long long>(all.handOvers));
  std::printf("  median %.1f ms, 99th percentile %.1f ms, largest %.1f ms, underruns %llu\n",
              Median(all.latencies), Percentile(all.latencies, 99),
              all.latencies.empty() ? 0 : *std::max_element(all.latencies.begin(), all.latencies.end()),
              static_cast<unsigned long long>(all.underruns));
}

void MeasureUnderruns() {
  std::printf("Underruns at each wait (title screen, %.0f s each, SDL's dummy driver):\n", Opt.secondsPerWait);
  uint64_t total = 0;
  for (int wait = Opt.firstWait; wait <= Opt.lastWait; ++wait) {
    const std::string settings = Folder + "/wait.sav";
    WriteSettings(settings, wait);
    const std::string path = Folder + "/wait-" + std::to_string(wait) + ".txt";
    Game game = StartGame({"--scale", "1", "--settings", settings}, "dummy", path);
    const bool found = WaitForWindow(game, 20);
    if (found) {
      Pause(Opt.secondsPerWait);
      game.window = FindWindow();
      CloseWindow(game.window);
    }
    int status = 0;
    const bool exited = Exited(game, 10, &status);
    if (!exited) Kill(game);
    if (!found || !exited) std::printf("  (wait %d: window %s, %s)\n", wait, found ? "found" : "not found", exited ? "ended" : "killed");
    Trace trace;
    ReadTrace(path, &trace);
    total += trace.underruns;
    std::printf("  wait %2d: %llu of %llu hand-overs short\n", wait, static_cast<unsigned long long>(trace.underruns),
                static_cast<unsigned long long>(trace.handOvers));
    std::fflush(stdout);
  }
  std::printf("  in all: %llu\n", static_cast<unsigned long long>(total));
}

void Usage() {
  std::puts(
      "Usage: tavoni-desktop-bench [--game PATH] [--baseline PATH] [--replay FILE] [--only PART]\n"
      "                            [--screen WxH] [--seconds S]\n"
      "                            [--runs N] [--latency-minutes M] [--seconds-per-wait S]\n"
      "                            [--views title,play,menu,baseline] [--scales FROM:TO] [--waits FROM:TO]\n"
      "                            [--game-log FILE] [--keep] [-- GAME-ARGS]\n"
      "PART: cpu, start, exit, latency or underruns (default: all of them)");
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--game" && more) Opt.game = argv[++i];
    else if (a == "--baseline" && more) Opt.baseline = argv[++i];
    else if (a == "--screen" && more) Opt.screen = argv[++i];
    else if (a == "--replay" && more) Opt.replay = argv[++i];
    else if (a == "--only" && more) Opt.only = argv[++i];
    else if (a == "--seconds" && more) Opt.seconds = std::atof(argv[++i]);
    else if (a == "--runs" && more) Opt.runs = std::atoi(argv[++i]);
    else if (a == "--latency-minutes" && more) Opt.latencyMinutes = std::atof(argv[++i]);
    else if (a == "--seconds-per-wait" && more) Opt.secondsPerWait = std::atof(argv[++i]);
    else if (a == "--game-log" && more) Opt.gameLog = argv[++i];
    else if (a == "--keep") Opt.keep = true;
    else if (a == "--views" && more) Opt.views = argv[++i];
    else if (a == "--scales" && more) std::sscanf(argv[++i], "%d:%d", &Opt.firstScale, &Opt.lastScale);
    else if (a == "--waits" && more) std::sscanf(argv[++i], "%d:%d", &Opt.firstWait, &Opt.lastWait);
    else if (a == "--") {
      Opt.gameArgs.assign(argv + i + 1, argv + argc);
      break;
    } else {
      Usage();
      return a == "--help" ? 0 : 2;
    }
  }
  // The games run in folders of their own: every path is made absolute.
  char* game = realpath(Opt.game.c_str(), nullptr);
  char* replay = realpath(Opt.replay.c_str(), nullptr);
  char* baseline = realpath(Opt.baseline.c_str(), nullptr);
  if (!baseline || access(baseline, X_OK) != 0) {
    std::fprintf(stderr, "desktop_bench: no baseline program at %s (--baseline PATH)\n", Opt.baseline.c_str());
    return 2;
  }
  Opt.baseline = baseline;
  std::free(baseline);
  if (!game || access(game, X_OK) != 0) {
    std::fprintf(stderr, "desktop_bench: no game at %s (--game PATH)\n", Opt.game.c_str());
    return 2;
  }
  if (!replay) {
    std::fprintf(stderr, "desktop_bench: no replay at %s (--replay FILE)\n", Opt.replay.c_str());
    return 2;
  }
  Opt.game = game;
  Opt.replay = replay;
  std::free(game);
  std::free(replay);
  signal(SIGINT, OnStop);
  signal(SIGTERM, OnStop);
  char pattern[] = "/tmp/tavoni-desktop-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  Folder = pattern;
  if (!StartServer()) {
    std::fprintf(stderr, "desktop_bench: cannot start Xvfb\n");
    return 1;
  }
  const bool all = Opt.only.empty();
  if (all || Opt.only == "cpu") MeasureCpu();
  if (all || Opt.only == "start") MeasureStart();
  if (all || Opt.only == "exit") MeasureExit();
  if (all || Opt.only == "latency") MeasureLatency();
  if (all || Opt.only == "underruns") MeasureUnderruns();
  StopServer();
  if (Opt.keep) std::printf("The traces are in %s\n", Folder.c_str());
  else std::system(("rm -rf " + Folder).c_str());
  return 0;
}
