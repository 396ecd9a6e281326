#include "game/items.h"

ItemTableArrays ItemTable = {};
int32_t Score = 0;
int32_t LinkCount = 0;
int8_t PendingLinks = 0;
int8_t NoLinkFrames = 0;
int32_t LinkPicture = 0;
int8_t GatherActive = 0;
int8_t PendingFlyers = 0;
int32_t RushTimer = 0;
int8_t BonusTimer = 0;
uint8_t LinkSeen = 0;

void SpawnItems() {}
void UpdateItems() {}
void CheckLinkWave() {}
void RunBonus() {}
void AnnounceLink() {}
