// The chain's bonus and the announcements of its length.
#include <cstdio>

#include "game/bird.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/overlays.h"
#include "sound/sound.h"

void RunBonus() {
  // One point and one popup a frame at the bird, which also keeps the chain
  // alive while the bonus runs.
  if (!BonusTimer) return;
  BonusTimer -= 1;
  Score += 1;
  SpawnPopup(PlayerX, PlayerY, 1);
}

void AnnounceLink() {
  const int32_t n = LinkCount;
  if (n == 10) {
    ShowMessage("Good");
    PendingLinks += 2;
    BonusTimer = 30;
    StarFlickerTimer = 30;
    PlayEffect(18);
    return;
  }
  if (n == 20) {
    ShowMessage("Great");
    BonusTimer = 60;
    StarFlickerTimer = 60;
    PlayEffect(17);
    return;
  }
  // The running count, kept quiet while a bonus is paying out.
  if (BonusTimer) return;
  if ((n >= 7 && n <= 9) || (n >= 13 && n <= 19)) {
    char text[sizeof MessageText];
    std::snprintf(text, sizeof text, "%d links", n);
    ShowMessage(text);
  }
}
