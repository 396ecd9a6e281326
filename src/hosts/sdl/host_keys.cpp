#include "hosts/sdl/host_keys.h"

#include <SDL.h>

#include "hosts/sdl/controls_card.h"
#include "hosts/sdl/sdl_input.h"
#include "system/audio_driver.h"

namespace {

struct HostKeysState {
  SdlHostKeysSetup setup;
  // The menu row the keys last put the stylus on (-1: none yet in this
  // menu), and the half of the Wait row.
  int32_t row;
  uint8_t raise;
};

HostKeysState Keys = {{nullptr, false, false, false, nullptr, false}, -1, 0};

SdlGameView View() {
  return Keys.setup.view ? Keys.setup.view() : SdlViewTitle;
}

int32_t RowX(int32_t row) {
  if (row != MenuWaitRow) return MenuRowX;
  return Keys.raise ? MenuWaitRaiseX : MenuWaitLowerX;
}

// Puts the held stylus on the row, or moves it there.
void HoldOnRow(int32_t row) {
  if (IsSdlPenHeldByKeys()) {
    SdlKeysPenMove(RowX(row), MenuStylusY(row));
  } else if (!SdlKeysPenDown(RowX(row), MenuStylusY(row))) {
    return;  // the pen is busy: the key is lost, as a slipped finger's
  }
  Keys.row = row;
}

// Lifts the held stylus: a tap where it is. With none held, taps the row
// the keys were last on again (Return, Return lowers the delay twice).
void TapRow() {
  if (IsSdlPenHeldByKeys()) {
    SdlKeysPenLift();
  } else if (Keys.row >= 0) {
    const SdlPenStep tap[] = {{SdlPenDown, RowX(Keys.row), MenuStylusY(Keys.row)}, {SdlPenUp, -1, -1}};
    PlaySdlPenScript(tap, 2);
  }
}

// Takes the keys' stylus off the menu without acting (lifted beside the
// rows), then touches the menu icon.
void CloseMenuByIcon() {
  if (IsSdlPenHeldByKeys()) {
    SdlKeysPenMove(0, MenuStylusY(Keys.row));
    SdlKeysPenLift();
  }
  TapSdlMenuIcon();
}

// The menu opened as a tap on its icon would; in the menu, P closes it.
void Pause(bool toggle) {
  if (View() == SdlViewMenu) {
    if (toggle) CloseMenuByIcon();
    return;
  }
  TapSdlMenuIcon();
}

// The menu's own sound switch: outside the menu, the menu is opened by its
// icon, the switch touched and the menu closed again by its icon.
void SwitchSound() {
  if (View() == SdlViewMenu) {
    if (IsSdlPenHeldByKeys()) return;
    const SdlPenStep tap[] = {{SdlPenDown, MenuRowX, MenuStylusY(MenuSoundRow)}, {SdlPenUp, -1, -1}};
    PlaySdlPenScript(tap, 2);
    return;
  }
  const SdlPenStep steps[] = {
      {SdlPenDown, MenuIconTapX, MenuIconTapY}, {SdlPenMove, MenuRowX, MenuStylusY(MenuSoundRow)},
      {SdlPenUp, -1, -1},
      {SdlPenDown, MenuIconTapX, MenuIconTapY}, {SdlPenUp, -1, -1},
  };
  PlaySdlPenScript(steps, 5);
}

void StepVolume(int step) {
  const int32_t now = static_cast<int32_t>(AudioVolume());
  int32_t next = now + step;
  if (next < 0) next = 0;
  if (next > 100) next = 100;
  SetAudioVolume(static_cast<uint32_t>(next));
  ShowVolumeNote(static_cast<uint32_t>(next), SDL_GetTicks());
}

enum MenuMove { MoveNone, MoveUp, MoveDown, MoveLeft, MoveRight, MoveTap };

// Up, Down, Left and Right by the arrows or the keys bound to them; a tap by
// Return, Space or the action buttons' keys.
MenuMove MenuMoveOfKey(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_UP: return MoveUp;
    case SDL_SCANCODE_DOWN: return MoveDown;
    case SDL_SCANCODE_LEFT: return MoveLeft;
    case SDL_SCANCODE_RIGHT: return MoveRight;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_SPACE: return MoveTap;
    default: break;
  }
  if (IsSdlKeyBound(key.sym, SdlButtonUp)) return MoveUp;
  if (IsSdlKeyBound(key.sym, SdlButtonDown)) return MoveDown;
  if (IsSdlKeyBound(key.sym, SdlButtonLeft)) return MoveLeft;
  if (IsSdlKeyBound(key.sym, SdlButtonRight)) return MoveRight;
  for (int button = SdlButtonA; button <= SdlButtonD; ++button) {
    if (IsSdlKeyBound(key.sym, button)) return MoveTap;
  }
  return MoveNone;
}

MenuMove MenuMoveOfPad(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return MoveUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return MoveDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return MoveLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return MoveRight;
    case SDL_CONTROLLER_BUTTON_A: return MoveTap;
    default: return MoveNone;
  }
}

void MoveInMenu(MenuMove move) {
  switch (move) {
    case MoveUp:
      HoldOnRow(Keys.row <= MenuFirstRow ? MenuLastRow : Keys.row - 1);
      break;
    case MoveDown:
      HoldOnRow(Keys.row < MenuFirstRow || Keys.row >= MenuLastRow ? MenuFirstRow : Keys.row + 1);
      break;
    case MoveLeft:
    case MoveRight:
      if (Keys.row != MenuWaitRow) break;
      Keys.raise = move == MoveRight;
      HoldOnRow(MenuWaitRow);
      break;
    case MoveTap:
      TapRow();
      break;
    case MoveNone:
      break;
  }
}

bool OnKeyDown(const SDL_Keysym& key) {
  // The card goes with any key, and the key does nothing else.
  if (IsControlsCardShown()) {
    HideControlsCard();
    return true;
  }
  switch (key.scancode) {
    case SDL_SCANCODE_MINUS:
    case SDL_SCANCODE_KP_MINUS:
      StepVolume(-static_cast<int>(VolumeStep));
      return false;
    case SDL_SCANCODE_EQUALS:
    case SDL_SCANCODE_KP_PLUS:
      StepVolume(static_cast<int>(VolumeStep));
      return false;
    default:
      break;
  }
  if (!Keys.setup.live) {
    if (Keys.setup.programKeys && Keys.setup.programKeys(key, View())) return true;
    if (key.scancode == SDL_SCANCODE_ESCAPE && Keys.setup.escapeCloses) {
      SDL_Event quit = {};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      return true;
    }
    return false;
  }
  if (Keys.setup.programKeys && Keys.setup.programKeys(key, View())) return true;
  switch (key.scancode) {
    case SDL_SCANCODE_F1:
      if (View() == SdlViewTitle) ShowControlsCard();
      return false;
    case SDL_SCANCODE_P:
    case SDL_SCANCODE_PAUSE:
      Pause(true);
      return false;
    case SDL_SCANCODE_M:
      SwitchSound();
      return false;
    case SDL_SCANCODE_ESCAPE:
      // With the keys' stylus on a row, it comes off first.
      if (View() == SdlViewMenu && IsSdlPenHeldByKeys()) {
        CloseMenuByIcon();
        return true;
      }
      return false;
    default:
      break;
  }
  if (View() != SdlViewMenu) return false;
  const MenuMove move = MenuMoveOfKey(key);
  if (move == MoveNone) return false;
  MoveInMenu(move);
  return true;
}

bool OnPadButton(uint8_t button, bool down) {
  if (IsControlsCardShown()) {
    if (down) HideControlsCard();
    return down;
  }
  if (!Keys.setup.live || !down || View() != SdlViewMenu) return false;
  if (button == SDL_CONTROLLER_BUTTON_START) {
    CloseMenuByIcon();
    return true;
  }
  const MenuMove move = MenuMoveOfPad(button);
  if (move == MoveNone) return false;
  MoveInMenu(move);
  return true;
}

bool Filter(const SDL_Event& event) {
  // A new menu starts with no row chosen.
  if (View() != SdlViewMenu && !IsSdlPenHeldByKeys()) {
    Keys.row = -1;
    Keys.raise = 0;
  }
  switch (event.type) {
    case SDL_KEYDOWN:
      return OnKeyDown(event.key.keysym);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN:
      if (!IsControlsCardShown()) return false;
      HideControlsCard();
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      return OnPadButton(event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
    default:
      return false;
  }
}

}  // namespace

void StartSdlHostKeys(const SdlHostKeysSetup& setup) {
  Keys = HostKeysState{setup, -1, 0};
  SetSdlInputFilter(Filter);
  if (setup.showCard && setup.live) {
    ShowControlsCard();
  } else {
    HideControlsCard();
  }
}

void SdlWindowLeft() {
  if (!Keys.setup.live || !Keys.setup.pauseOnFocusLoss) return;
  if (View() == SdlViewRun) Pause(false);
}
