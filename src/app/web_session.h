// The page's own part in its sessions: a live session records itself in
// memory (for the player's best runs and ranked runs), ranked with the
// ticket the page took from the scores server for it, when it gave one.
#pragma once

#include "app/launch_options.h"

// Before BeginSession: a live session is recorded in memory and takes the
// ticket given since the last start (once); a replay is only watched.
void PrepareWebSession(LaunchOptions* options, bool replay);

// The session under way went back to a save state (the player's game after
// watching a replay): its recording no longer holds it from its start, so
// it gives no replay and is no longer ranked.
void WebSessionResumed();
