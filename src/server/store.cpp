/*
 * Picks the store by the form of its address, and holds two helpers that need no database: the
 * names of run states and the cut of ordered rows to one per player.
 */
#include "server/store.h"

#include <unordered_set>

#include "server/postgres_store.h"
#include "server/sqlite_store.h"

const char* RunStateName(RunState state) {
  switch (state) {
    case RunQueued:
      return "queued";
    case RunVerifying:
      return "verifying";
    case RunAccepted:
      return "accepted";
    case RunRefused:
      return "refused";
  }
  return "queued";
}

std::vector<BestRun> KeepBestPerPlayer(std::vector<BestRun> ordered) {
  std::unordered_set<int64_t> seen;
  std::vector<BestRun> best;
  for (BestRun& row : ordered) {
    // insert reports false for a player already seen: rows of players 7, 9, 7 leave the first two.
    if (seen.insert(row.playerId).second) best.push_back(std::move(row));
  }
  return best;
}

bool IsPostgresAddress(const std::string& db) {
  // rfind at position 0 looks only at the start, so these are prefix tests.
  return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0 || db.find('=') != std::string::npos;
}

std::unique_ptr<ScoreStore> OpenStore(const std::string& db, StoreDurability durability) {
  if (IsPostgresAddress(db)) return OpenPostgresStore(db, durability);
  return OpenSqliteStore(db, durability);
}
