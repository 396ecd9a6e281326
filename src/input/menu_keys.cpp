#include "input/menu_keys.h"

#include "input/key_holds.h"
#include "input/stylus_feed.h"
#include "platform/menu_icon.h"
#include "platform/menu_layout.h"
#include "system/audio_driver.h"
#include "system/system.h"

namespace {

struct MenuKeysState {
  InputSetup setup;
  InputRequests requests;
  uint8_t card;
  // The menu row the keys last put the stylus on (-1: none yet in this
  // menu), and the half of the Wait row.
  int32_t row;
  uint8_t raise;
};

MenuKeysState Keys = {{nullptr, false, false, false}, {nullptr, nullptr}, 0, -1, 0};

InputView View() {
  return Keys.setup.view ? Keys.setup.view() : InputViewTitle;
}

void SetCard(bool shown) {
  // Only a host that can show the card has one.
  if (!Keys.requests.showCard || (Keys.card != 0) == shown) return;
  Keys.card = shown ? 1 : 0;
  Keys.requests.showCard(shown);
}

int32_t RowX(int32_t row) {
  if (row != MenuWaitRow) return MenuStylusX;
  return Keys.raise ? MenuWaitRaiseStylusX : MenuWaitLowerStylusX;
}

// Puts the held stylus on the row, or moves it there.
void HoldOnRow(int32_t row) {
  if (IsStylusHeldBy(StylusKeys)) {
    KeysStylusMove(RowX(row), MenuStylusY(row));
  } else if (!KeysStylusDown(RowX(row), MenuStylusY(row))) {
    return;  // the pen is busy: the key is lost, as a slipped finger's
  }
  Keys.row = row;
}

// Lifts the held stylus: a tap where it is. With none held, taps the row
// the keys were last on again (Return, Return lowers the delay twice).
void TapRow() {
  if (IsStylusHeldBy(StylusKeys)) {
    KeysStylusLift();
  } else if (Keys.row >= 0) {
    const StylusStep tap[] = {{StylusStepDown, RowX(Keys.row), MenuStylusY(Keys.row)}, {StylusStepUp, -1, -1}};
    PlayStylusScript(tap, 2);
  }
}

// Takes the keys' stylus off the menu without acting (lifted beside the
// rows), then touches the menu icon.
void CloseMenuByIcon() {
  if (IsStylusHeldBy(StylusKeys)) {
    KeysStylusMove(0, MenuStylusY(Keys.row));
    KeysStylusLift();
  }
  TapMenuIconByInput();
}

// The menu opened as a tap on its icon would; in the menu, P closes it.
void Pause(bool toggle) {
  if (View() == InputViewMenu) {
    if (toggle) CloseMenuByIcon();
    return;
  }
  TapMenuIconByInput();
}

// The menu's own sound switch: outside the menu, the menu is opened by its
// icon, the switch touched and the menu closed again by its icon.
void SwitchSound() {
  if (View() == InputViewMenu) {
    if (IsStylusHeldBy(StylusKeys)) return;
    const StylusStep tap[] = {{StylusStepDown, MenuStylusX, MenuStylusY(MenuSoundRow)}, {StylusStepUp, -1, -1}};
    PlayStylusScript(tap, 2);
    return;
  }
  const StylusStep steps[] = {
      {StylusStepDown, MenuIconTapX, MenuIconTapY}, {StylusStepMove, MenuStylusX, MenuStylusY(MenuSoundRow)},
      {StylusStepUp, -1, -1},
      {StylusStepDown, MenuIconTapX, MenuIconTapY}, {StylusStepUp, -1, -1},
  };
  PlayStylusScript(steps, 5);
}

void StepVolume(int32_t step) {
  int32_t next = static_cast<int32_t>(AudioVolume()) + step;
  if (next < 0) next = 0;
  if (next > 100) next = 100;
  if (Keys.requests.setVolume) Keys.requests.setVolume(static_cast<uint32_t>(next));
}

enum MenuMove { MoveNone, MoveUp, MoveDown, MoveLeft, MoveRight, MoveTap };

// Up, Down, Left and Right by the arrows or the keys bound to them; a tap by
// Return, Space or the action buttons' keys.
MenuMove MenuMoveOfKey(uint32_t vk, uint32_t buttons) {
  switch (vk) {
    case VK_UP: return MoveUp;
    case VK_DOWN: return MoveDown;
    case VK_LEFT: return MoveLeft;
    case VK_RIGHT: return MoveRight;
    case VK_RETURN:
    case VK_SPACE: return MoveTap;
    default: break;
  }
  if (buttons & InputButtonBit(InputButtonUp)) return MoveUp;
  if (buttons & InputButtonBit(InputButtonDown)) return MoveDown;
  if (buttons & InputButtonBit(InputButtonLeft)) return MoveLeft;
  if (buttons & InputButtonBit(InputButtonRight)) return MoveRight;
  if (buttons & InputActionButtons) return MoveTap;
  return MoveNone;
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

// A new menu starts with no row chosen.
void ForgetRowOutsideTheMenu() {
  if (View() != InputViewMenu && !IsStylusHeldBy(StylusKeys)) {
    Keys.row = -1;
    Keys.raise = 0;
  }
}

}  // namespace

void StartMenuKeys(const InputSetup& setup, const InputRequests& requests) {
  Keys = MenuKeysState{setup, requests, 0, -1, 0};
  if (requests.showCard) requests.showCard(false);
  SetCard(setup.showCard && setup.live);
}

bool MenuKeysTakeKey(uint32_t vk, uint32_t buttons) {
  ForgetRowOutsideTheMenu();
  // The card goes with any key, and the key does nothing else.
  if (Keys.card) {
    SetCard(false);
    return true;
  }
  switch (vk) {
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
      StepVolume(-static_cast<int32_t>(VolumeStep));
      return false;
    case VK_OEM_PLUS:
    case VK_ADD:
      StepVolume(static_cast<int32_t>(VolumeStep));
      return false;
    default:
      break;
  }
  if (!Keys.setup.live) return false;
  switch (vk) {
    case VK_F1:
      if (View() == InputViewTitle) SetCard(true);
      return false;
    case 'P':
    case VK_PAUSE:
      Pause(true);
      return false;
    case 'M':
      SwitchSound();
      return false;
    case VK_ESCAPE:
      // With the keys' stylus on a row, it comes off first.
      if (View() == InputViewMenu && IsStylusHeldBy(StylusKeys)) {
        CloseMenuByIcon();
        return true;
      }
      return false;
    default:
      break;
  }
  if (View() != InputViewMenu) return false;
  const MenuMove move = MenuMoveOfKey(vk, buttons);
  if (move == MoveNone) return false;
  MoveInMenu(move);
  return true;
}

bool MenuKeysTakePadButton(MenuPadButton button, bool down) {
  ForgetRowOutsideTheMenu();
  if (Keys.card) {
    if (down) SetCard(false);
    return down;
  }
  if (!Keys.setup.live || !down || View() != InputViewMenu) return false;
  switch (button) {
    case MenuPadStart: CloseMenuByIcon(); return true;
    case MenuPadUp: MoveInMenu(MoveUp); return true;
    case MenuPadDown: MoveInMenu(MoveDown); return true;
    case MenuPadLeft: MoveInMenu(MoveLeft); return true;
    case MenuPadRight: MoveInMenu(MoveRight); return true;
    case MenuPadFace: MoveInMenu(MoveTap); return true;
  }
  return false;
}

bool MenuKeysTakePointer() {
  ForgetRowOutsideTheMenu();
  if (!Keys.card) return false;
  SetCard(false);
  return true;
}

void MenuKeysFocusLost() {
  if (!Keys.setup.live || !Keys.setup.pauseOnFocusLoss) return;
  if (View() == InputViewRun) Pause(false);
}
