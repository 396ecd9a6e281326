#include "game/chain.h"

#include <cstdio>

#include "game/bird.h"
#include "game/effects.h"
#include "game/items.h"
#include "game/overlays.h"
#include "sound/sound.h"

namespace {

// How long "Good" and "Great" pay their bonus and make the stars flicker.
constexpr int8_t GoodBonusFrames = 30;
constexpr int8_t GreatBonusFrames = 60;

}  // namespace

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
  if (n == GoodChain) {
    ShowMessage("Good");
    PendingLinks += 2;
    BonusTimer = GoodBonusFrames;
    StarFlickerTimer = GoodBonusFrames;
    PlayEffect(SoundGoodSting);
    return;
  }
  if (n == LongestChain) {
    ShowMessage("Great");
    BonusTimer = GreatBonusFrames;
    StarFlickerTimer = GreatBonusFrames;
    PlayEffect(SoundGreatFanfare);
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
