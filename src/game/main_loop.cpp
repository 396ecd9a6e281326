#include "game/main_loop.h"

#include "game/bird.h"
#include "game/chain.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/game_variables.h"
#include "game/items.h"
#include "game/new_game.h"
#include "game/overlays.h"
#include "game/score_line.h"
#include "game/screens.h"
#include "gfx/blitter.h"
#include "gfx/sprite_sheet.h"
#include "gfx/text.h"
#include "platform/frame_account.h"
#include "platform/menu_icon.h"
#include "platform/shell.h"
#include "settings/settings.h"
#include "sound/sound.h"
#include "system/system.h"

uint8_t GameState = Title;
uint8_t StylusPhase = Idle;
uint8_t StylusTap = 0;
int32_t StylusX = 0;
int32_t StylusY = 0;
uint8_t MenuReturnState = Title;
uint8_t ButtonLatch = 0;
uint8_t AnyButton = 0;
uint8_t KeyPressed[KeyCount] = {};

namespace {

// A run starts with the buttons latched, so that the press that started it
// must be let go first. NewGame sets GameState itself, as its last step.
const GameVariable MainLoopVariableList[] = {
    GAME_VARIABLE(GameState, KeptByNewGame),
    GAME_VARIABLE(StylusPhase, KeptByNewGame),
    GAME_VARIABLE(StylusTap, KeptByNewGame),
    GAME_VARIABLE(StylusX, KeptByNewGame),
    GAME_VARIABLE(StylusY, KeptByNewGame),
    GAME_VARIABLE(MenuReturnState, KeptByNewGame),
    GAME_VARIABLE(ButtonLatch, 1),
    GAME_VARIABLE(AnyButton, KeptByNewGame),
    GAME_VARIABLE(KeyPressed, KeptByNewGame),
};

}  // namespace

GameVariableList MainLoopVariables() { return ListOf(MainLoopVariableList); }

// Title and Idle are 0.
void ResetMainLoopState() { ResetVariables(MainLoopVariables()); }

namespace {

void PollKeys() {
  const uint32_t codes[KeyCount] = {
      SaveRecord.keyA, SaveRecord.keyB, SaveRecord.keyC, SaveRecord.keyD,
      SaveRecord.keyUp, SaveRecord.keyRight, SaveRecord.keyDown, SaveRecord.keyLeft,
  };
  for (int i = 0; i < KeyCount; ++i) {
    // Pressed: down now (bit 15) or pressed since the last query (bit 0).
    KeyPressed[i] = GetAsyncKeyState(static_cast<int>(codes[i])) != 0 ? 1 : 0;
  }
  AnyButton = KeyPressed[KeyA] | KeyPressed[KeyB] | KeyPressed[KeyC] | KeyPressed[KeyD];
}

// Idle -> Pressed -> Held within the frame that first sees a touch; Released
// lasts one frame. Only the touch-down point decides a menu-corner touch.
void TrackStylus() {
  if (StylusPhase == Released) StylusPhase = Idle;
  if (StylusPhase == Held) {
    StylusX = GetPenX();
    StylusY = GetPenY();
    if (IsPenDown() == 0) {
      StylusTap = 0;
      StylusPhase = Released;
    }
  }
  if (StylusPhase == Idle && IsPenDown() == 1) StylusPhase = Pressed;
  if (StylusPhase == Pressed) {
    StylusPhase = Held;
    const int32_t x = GetPenDownX();
    const int32_t y = GetPenDownY();
    if (InMenuCorner(x, y)) {
      if (GameState == Menu) {
        GameState = MenuReturnState;
      } else {
        MenuReturnState = GameState;
        GameState = Menu;
      }
    } else {
      StylusTap = 1;
      StylusX = x;
      StylusY = y;
    }
  }
}

// The window's clock of the frame account: the frame timer, started at the
// end of the present, so that a frame lasts its work plus 2 x wait ms. The
// host's sleep ends as the tick count reaches what it was asked for, so
// that a frame's wait is one sleep; a sleep that ends early is slept again.
void WaitForFrameTime() {
  StartFrameTimer();
  const uint32_t frameTime = FrameTimeOf(SaveRecord.wait);
  FrameAccount account = {0};
  uint32_t frames = 0;
  int32_t counted = 0;
  for (;;) {
    const int32_t elapsed = GetFrameTimerElapsed();
    AddFrameTime(account, FrameTimeOfMs(static_cast<int64_t>(elapsed) - counted), frameTime);
    if (elapsed > counted) counted = elapsed;
    if (TakeDueFrame(account, frameTime, &frames)) return;
    const uint32_t ms = MsBeforeDueFrame(account, frameTime);
    Sleep(ms);
  }
}

}  // namespace

void DrawMenuIcon() {
  BlitRect(BackBuffer, MenuIconX, MenuIconY, MenuIconSize, MenuIconSize, SpriteSheet, MenuIconSheetX, MenuIconSheetY, 1);
}

void RunFrame() {
  SoundAllowance = 4;
  PollKeys();
  TrackStylus();
  if (ButtonLatch && !AnyButton) ButtonLatch = 0;

  switch (GameState) {
    case Title:
      ShowTitleScreen();
      if ((AnyButton || StylusTap) && !ButtonLatch) NewGame();
      return;
    case Menu:
      MenuStep();
      return;
    case GameOver:
      if ((AnyButton || StylusTap) && !ButtonLatch) {
        StylusTap = 0;
        ButtonLatch = 1;
        ShowTitleScreen();
        return;
      }
      break;
    default:
      break;
  }
  PlayFrame();
}

void PlayFrame() {
  FillRectBlack(BackBuffer, 0, ScoreLineHeight, ScreenWidth, ScreenHeight - ScoreLineHeight);
  if (RushTimer) --RushTimer;
  if (StarFlickerTimer) --StarFlickerTimer;
  UpdateStars();
  if (!PlayerDead) {
    MovePlayer();
    RunCreatureSchedule();
  }
  UpdateCreatures();
  SpawnItems();
  UpdateItems();
  CheckLinkWave();
  RunBonus();
  if (!PlayerDead) DrawPlayer();
  UpdateShots();
  UpdateDebris();
  UpdatePopups();
  DrawMutekiBar();
  if (ShakeTimer) --ShakeTimer;
  CheckDeath();
  if (GameState == GameOver) DrawGameOver();
  DrawMessage();
  DrawScoreLine();
}

void StartMainLoop() {
  BackBuffer = GetBackBuffer();
  StartSound();
  LoadSettings();
  LoadSoundBank();
  ShowTitleScreen();
}

bool MainLoopFrame(FrameWait wait) {
  RunFrame();
  DrawMenuIcon();
  PresentAndPump();
  // Mixed before the wait, not after it: the effects this frame started
  // reach the output a whole frame delay sooner.
  UpdateSound();
  // The last frame is not waited out: the game ends at once.
  if (IsQuitRequested()) GameState = Quit;
  if (wait == WithFrameWait && GameState != Quit) WaitForFrameTime();
  return GameState != Quit;
}

void EndMainLoop() {
  SaveSettings();
  StopSound();
}

void MainLoop() {
  StartMainLoop();
  // The title screen has set GameState to Title: the first frame always runs.
  while (MainLoopFrame(WithFrameWait)) {
  }
  EndMainLoop();
}
