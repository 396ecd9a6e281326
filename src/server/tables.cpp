/*
 * Builds ranked tables from the store's rows and hands them out as shared snapshots that are not
 * changed afterwards. A build ranks the rows, indexes them by player and writes the top of the
 * table as JSON once, for all its readers. The mutex guards the slots but is released during the
 * query, while the slot's building flag keeps a second build of the same table out.
 */
#include "server/tables.h"

#include <ctime>

#include <nlohmann/json.hpp>

namespace {

constexpr int64_t DayMs = 24 * 60 * 60 * 1000;

}  // namespace

nlohmann::json RowJson(const BestRun& row, int64_t rank) {
  return {{"rank", rank},
          {"name", row.name},
          {"score", row.score},
          {"date", UtcText(row.submittedAt)},
          {"run", row.runId},
          {"replay", "/api/runs/" + std::to_string(row.runId) + "/replay"}};
}

namespace {

std::shared_ptr<const Ranking> Build(TableKind kind, const BestsQuery& query, int64_t nowMs) {
  auto ranking = std::make_shared<Ranking>();
  ranking->rows = query(kind == TableWeek ? WeekStart(nowMs) : 0);
  ranking->builtAt = nowMs;
  nlohmann::json top = nlohmann::json::array();
  for (size_t i = 0; i < ranking->rows.size(); ++i) {
    const BestRun& row = ranking->rows[i];
    const bool tie = i > 0 && row.score == ranking->rows[i - 1].score;
    // Scores 900, 700, 700, 500 get ranks 1, 2, 2, 4: a tie copies the rank above, and the next
    // row counts from its position.
    ranking->ranks.push_back(tie ? ranking->ranks[i - 1] : static_cast<int64_t>(i) + 1);
    ranking->rowOfPlayer[row.playerId] = i;
    if (i < TableTopRows) top.push_back(RowJson(row, ranking->ranks[i]));
  }
  ranking->topJson = nlohmann::json{{"table", TableName(kind)}, {"entries", top}}.dump();
  return ranking;
}

}  // namespace

// Day 10 is a Sunday: (10 + 3) % 7 = 6, so its week starts on day 4, a Monday.
int64_t WeekStart(int64_t nowMs) {
  const int64_t day = nowMs / DayMs;
  // 1 January 1970 was a Thursday: day 0 is three days after a Monday.
  return (day - (day + 3) % 7) * DayMs;
}

std::string UtcText(int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm parts = {};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

const char* TableName(TableKind kind) {
  return kind == TableWeek ? "week" : "all-time";
}

std::shared_ptr<const Ranking> TableCache::Get(TableKind kind, const BestsQuery& query, int64_t nowMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = slots_[kind];
  const auto fresh = [&] {
    // A table built later than nowMs is stale too, so a clock set back does not keep it alive.
    return slot.table && nowMs - slot.table->builtAt < maxAgeMs_ && nowMs >= slot.table->builtAt;
  };
  if (fresh()) return slot.table;
  if (slot.building) {
    if (slot.table) return slot.table;
    // There is no older table to give out. If the awaited build fails, the slot is still empty and
    // one waiter goes on to build it.
    built_.wait(lock, [&] { return !slot.building; });
    if (slot.table) return slot.table;
  }
  slot.building = true;
  lock.unlock();
  std::shared_ptr<const Ranking> table;
  try {
    table = Build(kind, query, nowMs);
  } catch (...) {
    lock.lock();
    // Cleared on failure too, or the waiters would wait for ever and the table would not be built
    // again.
    slot.building = false;
    built_.notify_all();
    throw;
  }
  lock.lock();
  slot.table = table;
  slot.building = false;
  built_.notify_all();
  return table;
}
