#include "game/game_reset.h"

#include <cstring>

#include "game/bird.h"
#include "game/creatures.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/main_loop.h"
#include "game/overlays.h"
#include "game/random.h"
#include "settings/settings.h"
#include "sound/sound.h"

void ResetGameState() {
  ResetMainLoopState();
  ResetBirdState();
  RandomState = 1;

  std::memset(&CreatureTable, 0, sizeof CreatureTable);
  SpotX = SpotY = 0;
  Level = WaveTimer = 0;

  std::memset(&ItemTable, 0, sizeof ItemTable);
  Score = LinkCount = 0;
  PendingLinks = NoLinkFrames = 0;
  LinkPicture = 0;
  GatherActive = PendingFlyers = 0;
  RushTimer = 0;
  BonusTimer = 0;
  LinkSeen = 0;

  std::memset(&ShotTable, 0, sizeof ShotTable);
  std::memset(&DebrisTable, 0, sizeof DebrisTable);
  std::memset(&PopupTable, 0, sizeof PopupTable);

  std::memset(&StarField, 0, sizeof StarField);
  StarFlickerTimer = 0;
  std::memset(MessageText, 0, sizeof MessageText);
  MessageTimer = 0;

  SoundAllowance = 0;
  SoundUnavailable = 0;

  std::memset(&SaveRecord, 0, sizeof SaveRecord);
  ResetSettingsStore();
}
