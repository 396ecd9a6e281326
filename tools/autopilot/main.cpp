// tavoni-autopilot: plays the game headless to make the reference replays
// of the test suite, recording through the game's own recorder.
//
//   chase: starts a run, then reads the game's state after every frame and
//          turns the bird (Right and Left, as a player would) toward the
//          nearest link item, the creatures it can ram while invincible, and
//          away from what would hurt it; it lets the run go on to "Game
//          Over". A try keeps its replay only when its chain reached the
//          links asked for and the score beat the high score it began with;
//          otherwise the next try starts its run one title frame later, which
//          gives the run other random numbers.
//   long:  as chase, but the bird goes on chasing links after the chain
//          until creatures have fired shots, the bird has caught a flyer
//          and a popup of three digits (100 points or more) has shown; a
//          try is kept only when all three happened.
//   menu:  a fixed tour of the menu: the sound switch, the frame delay, a
//          run left through "Reset", another through "Quit".
//
// The game's code is not changed for it: the autopilot is only another
// source of key presses and taps for the virtual device.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/input_journal.h"
#include "app/launch_options.h"
#include "app/session_runner.h"
#include "game/bird.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "gfx/blitter.h"
#include "hosts/virtual/virtual_host.h"
#include "platform/menu_icon.h"
#include "settings/settings.h"
#include "steering.h"
#include "system/atomic_write.h"
#include "system/system.h"

namespace {

constexpr uint32_t ButtonA = 0xC1;

// The frame the game has just drawn, counted from 1, at the message drain
// that follows it.
uint32_t FrameJustDrawn() {
  return JournalFrames() + (JournalFrameOpen() ? 1 : 0);
}

// ---- chase ----------------------------------------------------------------------

struct ChasePilot {
  uint32_t startFrame;      // the title frame after which button A is pressed
  int32_t wantedChain;
  uint32_t gameOverFrames;  // "Game Over" stays this long before the window closes
  bool buttonDown = false;
  SteerAction held = SteerStraight;
  int32_t longestChain = 0;
  uint32_t chainAt = 0;     // the frame the chain reached its length
  int32_t scoreAtGameOver = -1;
  uint32_t gameOverAt = 0;
  uint32_t frames = 0;
  bool keepChasing = false;  // long: links all the way, never the creatures
  // What a long run has to show.
  bool sawShot = false;
  bool caughtFlyer = false;
  bool sawBigPopup = false;
  int8_t flyerBefore[ItemSlots] = {};  // where flyers were after the last frame
};

// A long run chases links until it has shown what it has to show.
bool StillChasing(const ChasePilot& pilot) {
  return pilot.keepChasing && !(pilot.sawShot && pilot.caughtFlyer && pilot.sawBigPopup);
}

// Notes the shots, the flyers caught (a flyer's slot emptied before it
// left the screen) and the popups of 100 points or more.
void WatchField(ChasePilot& pilot) {
  for (int i = 0; i < ShotSlots; ++i) pilot.sawShot |= ShotTable.Active[i] != 0;
  for (int i = 0; i < PopupSlots; ++i) pilot.sawBigPopup |= PopupTable.Life[i] != 0 && PopupTable.Value[i] >= 10;
  for (int i = 0; i < ItemSlots; ++i) {
    if (pilot.flyerBefore[i] && ItemTable.Kind[i] == NoItem) pilot.caughtFlyer = true;
    pilot.flyerBefore[i] = ItemTable.Kind[i] == Flyer && ItemTable.X[i] < ScreenWidth - 3 ? 1 : 0;
  }
}

void HoldTurnKeys(ChasePilot& pilot, SteerAction action) {
  if (action == pilot.held) return;
  if (pilot.held == SteerRight) VirtualKey(VK_RIGHT, false);
  if (pilot.held == SteerLeft) VirtualKey(VK_LEFT, false);
  if (action == SteerRight) VirtualKey(VK_RIGHT, true);
  if (action == SteerLeft) VirtualKey(VK_LEFT, true);
  pilot.held = action;
}

void Chase(uint32_t, void* context) {
  ChasePilot& pilot = *static_cast<ChasePilot*>(context);
  const uint32_t now = FrameJustDrawn();
  pilot.frames = now;
  if (pilot.buttonDown) {
    VirtualKey(ButtonA, false);
    pilot.buttonDown = false;
  }
  if (LinkCount > pilot.longestChain) {
    pilot.longestChain = LinkCount;
    if (LinkCount >= pilot.wantedChain && pilot.chainAt == 0) pilot.chainAt = now;
  }
  switch (GameState) {
    case Title:
      if (now == pilot.startFrame) {
        VirtualKey(ButtonA, true);
        pilot.buttonDown = true;
      }
      break;
    case Playing:
      // A turn needs the key released for a frame before it turns again;
      // the search knows that and says when to hold, press or let go.
      // Once the chain is long enough the bird goes for the creatures, so
      // that the run ends soon and the replay stays short.
      WatchField(pilot);
      HoldTurnKeys(pilot, ChooseSteering(pilot.chainAt && !StillChasing(pilot) ? SteerForCreatures : SteerForLinks)
                              .action);
      break;
    case GameOver:
      HoldTurnKeys(pilot, SteerStraight);
      if (pilot.gameOverAt == 0) {
        pilot.gameOverAt = now;
        pilot.scoreAtGameOver = Score;
      }
      // A run that fell short is not worth watching to its end.
      if (pilot.longestChain < pilot.wantedChain || now >= pilot.gameOverAt + pilot.gameOverFrames) {
        VirtualCloseWindow();
      }
      break;
    default:
      break;
  }
}

// ---- menu -----------------------------------------------------------------------

struct TourStep {
  uint32_t frame;  // delivered at the drain after this frame
  enum { Down, Up, Key, KeyUp } what;
  int32_t x;  // pen position, or the key
  int32_t y;
};

// Menu rows: the text cell row r spans y 13r + 2 to 13r + 14, and a tap
// counts between x 66 and 168.
const TourStep MenuTour[] = {
    {20, TourStep::Down, MenuIconTapX, MenuIconTapY}, {22, TourStep::Up, 0, 0},  // the corner: the menu opens
    {40, TourStep::Down, 100, 47},   {43, TourStep::Up, 0, 0},         // "Sound:on" -> off
    {60, TourStep::Down, 150, 60},   {63, TourStep::Up, 0, 0},         // "--Wait++": ++ (20)
    {75, TourStep::Down, 150, 60},   {78, TourStep::Up, 0, 0},         // ++ (21)
    {90, TourStep::Down, 80, 60},    {93, TourStep::Up, 0, 0},         // -- (20)
    {110, TourStep::Down, 120, 200}, {113, TourStep::Up, 0, 0},        // below the rows: closes, back to the title
    {130, TourStep::Key, ButtonA, 0}, {132, TourStep::KeyUp, ButtonA, 0},  // a run starts
    {150, TourStep::Key, VK_RIGHT, 0}, {152, TourStep::KeyUp, VK_RIGHT, 0},
    {175, TourStep::Key, VK_RIGHT, 0}, {177, TourStep::KeyUp, VK_RIGHT, 0},
    {200, TourStep::Key, VK_LEFT, 0}, {204, TourStep::KeyUp, VK_LEFT, 0},
    {230, TourStep::Down, MenuIconTapX, MenuIconTapY}, {232, TourStep::Up, 0, 0},  // the menu over the run
    {250, TourStep::Down, 100, 34},  {253, TourStep::Up, 0, 0},        // "Reset": back to the title
    {270, TourStep::Down, 120, 160}, {273, TourStep::Up, 0, 0},        // a tap starts another run
    {300, TourStep::Key, VK_LEFT, 0}, {302, TourStep::KeyUp, VK_LEFT, 0},
    {340, TourStep::Down, MenuIconTapX, MenuIconTapY}, {342, TourStep::Up, 0, 0},  // the menu
    {360, TourStep::Down, 100, 73},  {363, TourStep::Up, 0, 0},        // "Quit"
};

void Tour(uint32_t, void* context) {
  const uint32_t now = FrameJustDrawn();
  *static_cast<uint32_t*>(context) = now;
  for (const TourStep& step : MenuTour) {
    if (step.frame != now) continue;
    switch (step.what) {
      case TourStep::Down:
        VirtualPenMove(step.x, step.y);
        VirtualPenDown(step.x, step.y);
        break;
      case TourStep::Up: VirtualPenUp(); break;
      case TourStep::Key: VirtualKey(static_cast<uint32_t>(step.x), true); break;
      case TourStep::KeyUp: VirtualKey(static_cast<uint32_t>(step.x), false); break;
    }
  }
}

// ---- Running ----------------------------------------------------------------------

std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return bytes;
  uint8_t chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(in);
  return bytes;
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  char why[512];
  return WriteFileAtomically(path.c_str(), bytes.data(), bytes.size(), 0644, 0, why, sizeof why);
}

struct ToolOptions {
  std::string mode;
  std::string recordPath;
  std::string statePath;
  std::string settingsPath;  // the settings the session starts from (default: none, the defaults)
  uint32_t firstStart = 30;
  uint32_t tries = 200;
  int32_t links = 20;
  uint32_t mostFrames = 30000;
};

int Usage() {
  std::fputs(
      "Usage: tavoni-autopilot chase|long|menu --record FILE [--settings START.sav] [--state FILE]\n"
      "       [--first-start N] [--tries K] [--links L] [--most-frames N]\n"
      "chase: a run that chases links to a chain of L (default 20) and plays on to \"Game Over\";\n"
      "       the run starts after title frame N (default 30), one frame later on each new try.\n"
      "long:  as chase, chasing links to the end; kept when shots, a caught flyer and a popup of\n"
      "       three digits were seen.\n"
      "menu:  a fixed tour of the menu that ends with \"Quit\".\n"
      "The settings file is copied, never written.\n",
      stderr);
  return 2;
}

bool ParseTool(int argc, char** argv, ToolOptions* o) {
  if (argc < 2) return false;
  o->mode = argv[1];
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--record") {
      o->recordPath = value;
    } else if (name == "--state") {
      o->statePath = value;
    } else if (name == "--settings") {
      o->settingsPath = value;
    } else if (name == "--first-start") {
      o->firstStart = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
    } else if (name == "--tries") {
      o->tries = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
    } else if (name == "--links") {
      o->links = static_cast<int32_t>(std::strtol(value, nullptr, 10));
    } else if (name == "--most-frames") {
      o->mostFrames = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
    } else {
      return false;
    }
  }
  return (argc % 2) == 0 && (o->mode == "chase" || o->mode == "long" || o->mode == "menu") && !o->recordPath.empty();
}

// One session: the start settings copied into a scratch file, the recording
// into FILE.try. Returns the runner's exit status.
int RunOnce(const ToolOptions& tool, const std::vector<uint8_t>& startSettings, VirtualScript player,
            void* context) {
  const std::string scratch = tool.recordPath + ".settings";
  LaunchOptions options;
  options.headless = true;
  options.recordPath = tool.recordPath + ".try";
  options.settingsPath = scratch;
  options.statePath = tool.statePath;
  options.frames = tool.mostFrames;
  if (startSettings.empty()) {
    std::remove(scratch.c_str());
  } else if (!WriteWhole(scratch, startSettings)) {
    std::fprintf(stderr, "tavoni-autopilot: cannot write %s\n", scratch.c_str());
    return 1;
  }
  const int status = RunHeadless(options, player, context);
  std::remove(scratch.c_str());
  return status;
}

bool Keep(const ToolOptions& tool) {
  return std::rename((tool.recordPath + ".try").c_str(), tool.recordPath.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  ToolOptions tool;
  if (!ParseTool(argc, argv, &tool)) return Usage();
  std::vector<uint8_t> startSettings;
  if (!tool.settingsPath.empty()) {
    startSettings = ReadWhole(tool.settingsPath);
    if (startSettings.size() != SaveRecordBytes) {
      std::fprintf(stderr, "tavoni-autopilot: %s is not a 44-byte settings file\n", tool.settingsPath.c_str());
      return 2;
    }
  }

  if (tool.mode == "menu") {
    uint32_t frames = 0;
    const int status = RunOnce(tool, startSettings, Tour, &frames);
    if (status != 0 || GameState != Quit || !Keep(tool)) {
      std::fprintf(stderr, "tavoni-autopilot: the menu tour did not end with \"Quit\"\n");
      return 1;
    }
    std::printf("menu tour: %u frames, wait %d, sound %s\n", frames, SaveRecord.wait,
                SaveRecord.soundOn ? "on" : "off");
    return 0;
  }

  const int32_t highBefore = startSettings.empty() ? 0 : static_cast<int16_t>(startSettings[2] | startSettings[3] << 8);
  for (uint32_t attempt = 0; attempt < tool.tries; ++attempt) {
    ChasePilot pilot = {tool.firstStart + attempt, tool.links, 50};
    pilot.keepChasing = tool.mode == "long";
    const int status = RunOnce(tool, startSettings, Chase, &pilot);
    const bool shown = !pilot.keepChasing || (pilot.sawShot && pilot.caughtFlyer && pilot.sawBigPopup);
    const bool good = status == 0 && pilot.gameOverAt != 0 && pilot.longestChain >= tool.links &&
                      pilot.scoreAtGameOver > highBefore && SaveRecord.highScore == pilot.scoreAtGameOver && shown;
    std::printf("start after frame %u: %u frames, chain of %d at frame %u, game over at %u, score %d%s%s%s%s\n",
                pilot.startFrame, pilot.frames, pilot.longestChain, pilot.chainAt, pilot.gameOverAt,
                pilot.scoreAtGameOver, pilot.sawShot ? ", shots" : "", pilot.caughtFlyer ? ", a flyer caught" : "",
                pilot.sawBigPopup ? ", a popup of 100 or more" : "", good ? " - kept" : "");
    std::fflush(stdout);
    if (good) return Keep(tool) ? 0 : 1;
    std::remove((tool.recordPath + ".try").c_str());
  }
  std::fprintf(stderr, "tavoni-autopilot: no try reached a chain of %d\n", tool.links);
  return 1;
}
