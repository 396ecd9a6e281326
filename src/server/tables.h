// The tables, kept in memory and built again from the store at most once
// per `maxAgeMs` (and only when asked for), so that reading them costs a
// lookup, not a query: all time and this week (from Monday 00:00 UTC),
// every player's best accepted run with its rank.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/store.h"

enum TableKind { TableAllTime, TableWeek };
constexpr size_t TableTopRows = 100;

struct Ranking {
  std::vector<BestRun> rows;  // best first
  std::vector<int64_t> ranks;  // rows of equal score share a rank
  std::unordered_map<int64_t, size_t> rowOfPlayer;
  std::string topJson;  // the first TableTopRows rows as the API sends them
  int64_t builtAt = 0;
};

// Monday 00:00 UTC of the week that holds the time.
int64_t WeekStart(int64_t nowMs);
// "2027-01-02T05:06:07Z"
std::string UtcText(int64_t ms);
const char* TableName(TableKind kind);

// One row of a table as the API sends it.
std::string RowJson(const BestRun& row, int64_t rank);

class TableCache {
 public:
  explicit TableCache(int64_t maxAgeMs) : maxAgeMs_(maxAgeMs) {}
  // The table as it stood at most maxAgeMs ago; queries the store when
  // older. Throws StoreUnavailable as the store does.
  std::shared_ptr<const Ranking> Get(TableKind kind, ScoreStore& store, int64_t nowMs);

 private:
  int64_t maxAgeMs_;
  std::mutex mutex_[2];
  std::shared_ptr<const Ranking> tables_[2];
};
