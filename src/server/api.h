// The JSON API under /api/ (docs/scores.md lists it with examples):
//   POST /api/tickets             a ticket for one ranked run
//   PUT  /api/players/me          register the key's player, or rename it
//   GET  /api/players/me          the player, its best runs and ranks
//   POST /api/runs                submit a replay (202: stored and queued)
//   GET  /api/runs/ID             the run and its verdict
//   GET  /api/runs/ID/replay      the replay file
//   GET  /api/tables/all-time, /api/tables/week        the top 100
//   GET  /api/tables/all-time/around-me, .../week/around-me   the ranks
//                                 around the key's player
//   GET  /api/status              the build, the schema, the queue
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/rate_limit.h"

namespace httplib {
class Server;
}

struct ApiSettings {
  std::string db;
  RateRule addressRule{5, 60};
  RateRule keyRule{2, 30};
  int64_t ticketLifetimeMs = 3 * 60 * 60 * 1000;
  int64_t tableMaxAgeMs = 1000;
  bool forwardedFor = false;  // the client's address is X-Forwarded-For's last
};

// What the routes share: the store's connections, the tables, the buckets.
struct ApiState;

// Puts the API's routes on the server; the state they share lives as long
// as the caller keeps it.
std::shared_ptr<ApiState> InstallApi(httplib::Server& server, const ApiSettings& settings);

int64_t NowMs();
