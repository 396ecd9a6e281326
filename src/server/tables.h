// The tables, kept in memory and built again from the store at most once
// per `maxAgeMs` (and only when asked for), so that reading them costs a
// lookup, not a query: all time and this week (from Monday 00:00 UTC),
// every player's best accepted run with its rank.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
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
nlohmann::json RowJson(const BestRun& row, int64_t rank);

// Reads every player's best run since a time (ScoreStore::Bests).
using BestsQuery = std::function<std::vector<BestRun>(int64_t since)>;

class TableCache {
 public:
  explicit TableCache(int64_t maxAgeMs) : maxAgeMs_(maxAgeMs) {}
  // The table as it stood at most maxAgeMs ago. When it is older, one
  // caller queries the store for it while the others take the table as it
  // was; only the first caller of all waits. Throws StoreUnavailable as
  // the query does.
  std::shared_ptr<const Ranking> Get(TableKind kind, const BestsQuery& query, int64_t nowMs);

 private:
  struct Slot {
    std::shared_ptr<const Ranking> table;
    bool building = false;
  };
  int64_t maxAgeMs_;
  std::mutex mutex_;
  std::condition_variable built_;
  Slot slots_[2];
};
