/*
 * Serves the score API over HTTP: hands out tickets, registers players, queues runs and answers
 * with runs, replays and rankings, errors being JSON objects with an "error" text. InstallApi
 * binds the routes to one shared ApiState, and Guarded turns what a route throws into a 503 or
 * 500. The routes that write pass the address limit first, then, where a key is needed, the key
 * check and the key's own limit, and only then read the body and borrow a store from the pool. A
 * posted run is merely queued; its verdict is read later through the run's URL. Rankings come from
 * the table cache.
 */
#include "server/api.h"

#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "server/players.h"
#include "server/server_random.h"
#include "server/store_pool.h"
#include "server/submission.h"
#include "server/tables.h"
#include "server/verifier.h"

using nlohmann::json;

// The state shared by all routes. httplib runs handlers on several threads, so the pool, the cache
// and both limiters are used by requests at the same time.
struct ApiState {
  explicit ApiState(const ApiSettings& s)
      : settings(s), pool(s.db), tables(s.tableMaxAgeMs), byAddress(s.addressRule), byKey(s.keyRule) {}
  ApiSettings settings;
  StorePool pool;
  TableCache tables;
  RateLimiter byAddress;
  RateLimiter byKey;
};

namespace {

using Request = httplib::Request;
using Response = httplib::Response;

// Sets no-store, so callers that want caching must fill the response themselves, as GetTable does.
// dump throws on text that is not valid UTF-8; inside a route that ends as Guarded's 500.
void Answer(Response& response, int status, const json& body) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_content(body.dump(), "application/json");
}

// The body written here is also what tells the server's error handler that the request already has
// its answer.
void Error(Response& response, int status, const std::string& why) {
  Answer(response, status, json{{"error", why}});
}

// The address that requests are counted under. With forwardedFor set it is the last entry of the
// chain, the one the nearest proxy appends: "a, b" gives "b". A missing header or an empty last
// entry falls back to the connection's own address.
std::string ClientAddress(const ApiState& api, const Request& request) {
  if (api.settings.forwardedFor && request.has_header("X-Forwarded-For")) {
    const std::string chain = request.get_header_value("X-Forwarded-For");
    const size_t comma = chain.rfind(',');
    std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
    while (!last.empty() && last.front() == ' ') last.erase(0, 1);
    if (!last.empty()) return last;
  }
  return request.remote_addr;
}

// False (the request answered 429) when the address's bucket is empty.
bool AddressAllowed(ApiState& api, const Request& request, Response& response) {
  // Take returns 0 when the request may pass, otherwise the seconds to wait, which go unchanged
  // into Retry-After.
  const int64_t wait = api.byAddress.Take(ClientAddress(api, request), NowMs());
  if (wait == 0) return true;
  response.set_header("Retry-After", std::to_string(wait));
  Error(response, 429, "too many requests from this address; try again in " + std::to_string(wait) + " s");
  return false;
}

// Counts by the key's hash, so requests with one key share a bucket whatever address they come
// from. Call it only with a hash that KeyOf found good; false means the 429 is already written.
bool KeyAllowed(ApiState& api, const std::string& keyHash, Response& response) {
  const int64_t wait = api.byKey.Take(keyHash, NowMs());
  if (wait == 0) return true;
  response.set_header("Retry-After", std::to_string(wait));
  Error(response, 429, "too many requests with this key; try again in " + std::to_string(wait) + " s");
  return false;
}

// The key's hash, or "" with the request answered 401.
std::string KeyOf(const Request& request, Response& response) {
  const std::string hash = PlayerKeyHash(request.get_header_value("Authorization"));
  if (hash.empty()) Error(response, 401, "send the player's key as Authorization: Bearer <64 hexadecimal digits>");
  return hash;
}

// Every route: a database that is away answers 503, and the next request
// tries a new connection.
httplib::Server::Handler Guarded(ApiState& api, void (*route)(ApiState&, const Request&, Response&)) {
  // The handler holds api by reference, so the state must live as long as the server can call it.
  // The 503 case stands before the general catch, which would otherwise take any StoreUnavailable
  // derived from std::exception.
  return [&api, route](const Request& request, Response& response) {
    try {
      route(api, request, response);
    } catch (const StoreUnavailable&) {
      response.set_header("Retry-After", "5");
      Error(response, 503, "the database is not available; try again shortly");
    } catch (const std::exception&) {
      Error(response, 500, "the server failed to answer");
    }
  };
}

// ---- Tickets ----------------------------------------------------------------

void PostTicket(ApiState& api, const Request& request, Response& response) {
  // No key is asked for here, so the address limit is the only one on tickets.
  if (!AddressAllowed(api, request, response)) return;
  TicketRecord ticket;
  ticket.id = RandomHex(ReplayTicketIdBytes);
  ticket.draws = RandomUpTo(ReplayMostTicketDraws);
  ticket.issuedAt = NowMs();
  ticket.expiresAt = ticket.issuedAt + api.settings.ticketLifetimeMs;
  // Stored before it is answered: if the store throws, the client gets an error and never holds a
  // ticket that was not recorded.
  api.pool.Use([&](ScoreStore& store) { store.AddTicket(ticket); });
  Answer(response, 201,
         json{{"id", ticket.id},
              {"k", ticket.draws},
              {"ticket", ticket.id + ":" + std::to_string(ticket.draws)},
              {"issued", UtcText(ticket.issuedAt)},
              {"expires", UtcText(ticket.expiresAt)}});
}

// ---- Players ----------------------------------------------------------------

void PutPlayer(ApiState& api, const Request& request, Response& response) {
  if (!AddressAllowed(api, request, response)) return;
  const std::string keyHash = KeyOf(request, response);
  if (keyHash.empty() || !KeyAllowed(api, keyHash, response)) return;
  // With exceptions turned off, malformed JSON comes back as a discarded value and is answered
  // 422; a throw would reach Guarded and become a 500.
  const json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("name") || !body["name"].is_string()) {
    return Error(response, 422, "send {\"name\": \"...\"}");
  }
  const std::string name = body["name"].get<std::string>();
  const std::string problem = NameProblem(name);
  if (!problem.empty()) return Error(response, 422, problem);
  PlayerRecord player;
  // Only a starting value; the store's answer replaces it inside the callback. The player record
  // is read only after the taken case has returned.
  PutPlayerOutcome outcome = PlayerUnchanged;
  api.pool.Use([&](ScoreStore& store) { outcome = store.PutPlayer(keyHash, name, NameKey(name), NowMs(), &player); });
  if (outcome == PlayerNameTaken) return Error(response, 409, "the name " + name + " is taken");
  Answer(response, outcome == PlayerCreated ? 201 : 200, json{{"id", player.id}, {"name", player.name}});
}

// The table, from the cache; the store is asked only when it is too old.
std::shared_ptr<const Ranking> TableOf(ApiState& api, TableKind kind) {
  return api.tables.Get(
      kind,
      [&api](int64_t since) {
        std::vector<BestRun> rows;
        api.pool.Use([&](ScoreStore& store) { rows = store.Bests(since); });
        return rows;
      },
      NowMs());
}

// A player's place in one table, or a JSON null without a row there. With around above 0 it adds
// the rows up to that many places above and below, the player's own included.
json StandingOf(ApiState& api, TableKind kind, int64_t playerId, size_t around) {
  // Holding the pointer keeps one ranking alive for the whole function, so rowOfPlayer, rows and
  // ranks agree even if the cache moves on to a newer table.
  const std::shared_ptr<const Ranking> table = TableOf(api, kind);
  const auto found = table->rowOfPlayer.find(playerId);
  if (found == table->rowOfPlayer.end()) return nullptr;
  const size_t row = found->second;
  json standing = {{"rank", table->ranks[row]}, {"of", table->rows.size()},
                   {"best", RowJson(table->rows[row], table->ranks[row])}};
  if (around) {
    json entries = json::array();
    // Both ends are clipped to the table, and the comparison keeps the unsigned subtraction from
    // wrapping. With around 5, row 2 gives rows 0 to 7 and row 10 gives rows 5 to 15, if the table
    // is that long.
    const size_t first = row > around ? row - around : 0;
    const size_t last = std::min(table->rows.size(), row + around + 1);
    for (size_t i = first; i < last; ++i) entries.push_back(RowJson(table->rows[i], table->ranks[i]));
    standing["entries"] = entries;
  }
  return standing;
}

// An empty result means the response already carries its 401 or 404, so callers just return.
std::optional<PlayerRecord> KnownPlayer(ApiState& api, const Request& request, Response& response) {
  const std::string keyHash = KeyOf(request, response);
  if (keyHash.empty()) return std::nullopt;
  std::optional<PlayerRecord> player;
  api.pool.Use([&](ScoreStore& store) { player = store.FindPlayer(keyHash); });
  if (!player) Error(response, 404, "no player has this key; register with PUT /api/players/me");
  return player;
}

void GetPlayer(ApiState& api, const Request& request, Response& response) {
  const std::optional<PlayerRecord> player = KnownPlayer(api, request, response);
  if (!player) return;
  json body = {{"id", player->id}, {"name", player->name}};
  // A table without a run of this player stays in the body as null, so both fields are present in
  // a successful answer.
  body["allTime"] = StandingOf(api, TableAllTime, player->id, 0);
  body["week"] = StandingOf(api, TableWeek, player->id, 0);
  Answer(response, 200, body);
}

void AroundMe(ApiState& api, TableKind kind, const Request& request, Response& response) {
  const std::optional<PlayerRecord> player = KnownPlayer(api, request, response);
  if (!player) return;
  json standing = StandingOf(api, kind, player->id, 5);
  if (standing.is_null()) return Error(response, 404, "the player has no accepted run in this table");
  // Must follow the null check: indexing a null JSON value by name would turn it into an object
  // and hide the missing standing.
  standing["table"] = TableName(kind);
  Answer(response, 200, standing);
}

// ---- Runs -------------------------------------------------------------------

void PostRun(ApiState& api, const Request& request, Response& response) {
  if (!AddressAllowed(api, request, response)) return;
  const std::string keyHash = KeyOf(request, response);
  if (keyHash.empty() || !KeyAllowed(api, keyHash, response)) return;
  // Taken before parsing, so that time spent there or waiting for a store does not shift the
  // recorded submission time.
  const int64_t now = NowMs();
  Submission submission;
  Refusal refusal;
  if (!ParseSubmission(request.body, request.get_param_value("score"), &submission, &refusal)) {
    return Error(response, refusal.status, refusal.reason);
  }
  std::optional<PlayerRecord> player;
  // If the player is not found, the callback leaves early with this value still Submitted and id
  // still 0, so the player check has to come before the switch.
  SubmitOutcome outcome = Submitted;
  int64_t id = 0;
  api.pool.Use([&](ScoreStore& store) {
    player = store.FindPlayer(keyHash);
    if (!player) return;
    NewRun run;
    run.playerId = player->id;
    run.ticketId = submission.ticketId;
    run.ticketDraws = submission.ticketDraws;
    // The bytes are moved out, so submission.replay must not be read for them after this.
    run.replay = std::move(submission.replay.bytes);
    run.claimedScore = submission.claimedScore;
    run.submittedAt = now;
    outcome = store.SubmitRun(run, &id);
  });
  if (!player) return Error(response, 404, "no player has this key; register with PUT /api/players/me");
  // An outcome without a case here would drop out of the switch and be answered 202 as if queued.
  switch (outcome) {
    case TicketUnknown:
      return Error(response, 409, "the run's ticket is unknown here");
    case TicketUsed:
      return Error(response, 409, "the run's ticket has been used");
    case TicketDrawsDiffer:
      return Error(response, 409, "the replay's K is not its ticket's");
    case TicketExpired:
      return Error(response, 410, "the run's ticket has expired");
    case Submitted:
      break;
  }
  const std::string url = "/api/runs/" + std::to_string(id);
  response.set_header("Location", url);
  Answer(response, 202, json{{"id", id}, {"status", "queued"}, {"url", url}});
}

// The run's id in the path, or 0.
int64_t RunIdOf(const Request& request) {
  const std::string text = request.matches[1];
  // Eighteen digits always fit a signed 64-bit integer, while nineteen may not and would make
  // stoll throw. Callers take 0 as no run and skip the store.
  if (text.empty() || text.size() > 18) return 0;
  return std::stoll(text);
}

json RunJson(const RunRecord& run) {
  json body = {{"id", run.id},
               {"player", run.playerName},
               {"status", RunStateName(run.state)},
               {"submitted", UtcText(run.submittedAt)},
               {"ticket", run.ticketId},
               {"replay", "/api/runs/" + std::to_string(run.id) + "/replay"}};
  if (run.claimedScore) body["claimedScore"] = *run.claimedScore;
  // The verdict's fields are sent only once there is one; a run in another state lacks them, and
  // the reason appears for refused runs alone.
  if (run.state == RunAccepted || run.state == RunRefused) {
    body["verified"] = UtcText(run.verifiedAt);
    body["score"] = run.verdict.score;
    body["frames"] = run.verdict.frames;
    body["gameOverFrame"] = run.verdict.gameOverFrame;
    body["wait"] = run.verdict.wait;
    body["playMs"] = run.verdict.playMs;
    body["build"] = run.verdict.build;
    if (run.state == RunRefused) body["reason"] = run.verdict.reason;
  }
  return body;
}

void GetRun(ApiState& api, const Request& request, Response& response) {
  const int64_t id = RunIdOf(request);
  std::optional<RunRecord> run;
  if (id) api.pool.Use([&](ScoreStore& store) { run = store.FindRun(id, false); });
  if (!run) return Error(response, 404, "no such run");
  Answer(response, 200, RunJson(*run));
}

void GetReplay(ApiState& api, const Request& request, Response& response) {
  const int64_t id = RunIdOf(request);
  std::optional<RunRecord> run;
  // The flag asks for the replay's bytes too; GetRun passes false because it does not send them.
  if (id) api.pool.Use([&](ScoreStore& store) { run = store.FindRun(id, true); });
  if (!run) return Error(response, 404, "no such run");
  // The name is built from the parsed number, not the path's text, so "007" gives run-7.tvr.
  response.set_header("Content-Disposition", "attachment; filename=\"run-" + std::to_string(id) + ".tvr\"");
  response.set_content(std::string(run->replay.begin(), run->replay.end()), "application/octet-stream");
}

// ---- Tables -----------------------------------------------------------------

void GetTable(ApiState& api, TableKind kind, Response& response) {
  const std::shared_ptr<const Ranking> table = TableOf(api, kind);
  // Bypasses Answer, which would forbid caching and serialize anew; the ranking already carries
  // its finished JSON text.
  response.set_header("Cache-Control", "max-age=1");
  response.set_content(table->topJson, "application/json");
}

void GetStatus(ApiState& api, const Request&, Response& response) {
  json body = {{"build", VerifierBuild()}};
  // The status needs the database as well, so while that is away this route answers 503 and not a
  // partial body.
  api.pool.Use([&](ScoreStore& store) {
    body["schema"] = store.SchemaVersion();
    body["unverified"] = store.QueuedRuns();
  });
  Answer(response, 200, body);
}

}  // namespace

// Wall-clock milliseconds, used for stored times, the limiters and the table cache alike; it can
// jump when the system clock is set.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The caller must keep the returned pointer until the server has stopped, because the handlers
// hold only a reference to the state.
std::shared_ptr<ApiState> InstallApi(httplib::Server& server, const ApiSettings& settings) {
  auto api = std::make_shared<ApiState>(settings);
  ApiState& a = *api;
  server.Post("/api/tickets", Guarded(a, PostTicket));
  server.Put("/api/players/me", Guarded(a, PutPlayer));
  server.Get("/api/players/me", Guarded(a, GetPlayer));
  server.Post("/api/runs", Guarded(a, PostRun));
  // httplib matches the pattern against the whole path, so this route does not also take the
  // replay path below.
  server.Get(R"(/api/runs/(\d+))", Guarded(a, GetRun));
  server.Get(R"(/api/runs/(\d+)/replay)", Guarded(a, GetReplay));
  server.Get("/api/tables/all-time", Guarded(a, [](ApiState& s, const Request&, Response& r) { GetTable(s, TableAllTime, r); }));
  server.Get("/api/tables/week", Guarded(a, [](ApiState& s, const Request&, Response& r) { GetTable(s, TableWeek, r); }));
  server.Get("/api/tables/all-time/around-me",
             Guarded(a, [](ApiState& s, const Request& q, Response& r) { AroundMe(s, TableAllTime, q, r); }));
  server.Get("/api/tables/week/around-me",
             Guarded(a, [](ApiState& s, const Request& q, Response& r) { AroundMe(s, TableWeek, q, r); }));
  server.Get("/api/status", Guarded(a, GetStatus));
  // Anything else under /api/ is not there; the rest is the site.
  server.set_error_handler([](const Request& request, Response& response) {
    // httplib calls this for the routes' own error statuses too; without this check their messages
    // would be overwritten.
    if (!response.body.empty()) return;
    if (response.status == 413) return Error(response, 413, "the request is larger than 1 MB");
    if (request.path.rfind("/api/", 0) != 0) return;
    if (response.status == 404) return Error(response, 404, "no such resource");
    if (response.status == 400) return Error(response, 400, "a malformed request (a POST needs a Content-Length)");
    Error(response, response.status, "the request cannot be answered");
  });
  // httplib refuses larger bodies with 413 before a route sees them, and the error handler above
  // supplies the text.
  server.set_payload_max_length(SubmissionMostBytes);
  return api;
}
