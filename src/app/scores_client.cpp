/*
 * Each call here is one HTTP request made through Send, whose JSON answer is checked field by
 * field before its values are handed to the caller. Send splits the server's address, puts its
 * prefix before the API path and sets ScoresDone only for a 2xx status with a JSON body. The calls
 * return early on any other outcome, and turn a body of the wrong shape into ScoresUnreachable
 * through Malformed. Nothing is kept between calls, so the address and the key are passed in each
 * time.
 */
#include "app/scores_client.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/scores_http.h"

using nlohmann::json;

namespace {

// Far above any answer of the API (a table of 100 entries is some 15 KiB).
constexpr size_t LargestAnswer = 256u << 10;

struct Address {
  std::string hostPort;  // "http://host:port" or "https://host:port"
  std::string prefix;    // "" or "/something", without a trailing slash
};

bool SplitAddress(const std::string& address, Address* out, std::string* why) {
  const bool secure = address.rfind("https://", 0) == 0;
  const std::string scheme = secure ? "https://" : "http://";
  if (address.rfind(scheme, 0) != 0) {
    return *why = "the scores server's address must start with http:// or https://", false;
  }
  if (secure && !HttpsSpoken()) {
    return *why = "this build speaks http:// only: use an http:// server on a network you trust, or a local TLS proxy",
           false;
  }
  const size_t slash = address.find('/', scheme.size());
  const std::string host = address.substr(scheme.size(), slash == std::string::npos ? std::string::npos : slash - scheme.size());
  if (host.empty() || host.find_first_of(" \t@?#") != std::string::npos) {
    return *why = "the scores server's address has no usable host", false;
  }
  out->hostPort = scheme + host;
  out->prefix = slash == std::string::npos ? "" : address.substr(slash);
  while (!out->prefix.empty() && out->prefix.back() == '/') out->prefix.pop_back();
  if (out->prefix.find_first_of(" \t?#") != std::string::npos) return *why = "the scores server's address has a bad path", false;
  return true;
}

struct Exchange {
  ScoresCall call;
  json body;
};

std::string ShortText(const std::string& text) {
  std::string shown;
  for (char c : text.substr(0, 160)) shown += (c >= ' ' && c < 0x7F) ? c : '?';
  return shown;
}

// One request; the answer's body parsed as JSON when it is one.
Exchange Send(const std::string& server, const std::string& method, const std::string& path, const std::string& key,
              const std::string& body, const std::string& type, int timeoutMs) {
  Exchange result;
  Address address;
  if (!SplitAddress(server, &address, &result.call.why)) {
    result.call.outcome = ScoresRefused;
    return result;
  }
  const HttpAnswer answer = SendHttp(address.hostPort, method, address.prefix + path, key, body, type, timeoutMs,
                                     LargestAnswer);
  if (!answer.usable) {
    result.call.outcome = ScoresRefused;
    result.call.why = answer.why;
    return result;
  }
  // The outcome stays at its default, ScoresUnreachable, here and for a body that is not JSON;
  // only the reason is filled in.
  if (!answer.answered) {
    result.call.why = answer.why;
    return result;
  }
  result.call.status = answer.status;
  // With false as the last argument a syntax error gives a discarded value instead of an
  // exception. This is tested before the status, so a 404 with an HTML page counts as unreachable,
  // not refused.
  result.body = json::parse(answer.body, nullptr, false);
  if (result.body.is_discarded()) {
    result.call.why = "the scores server's answer is not JSON (status " + std::to_string(answer.status) + ")";
    return result;
  }
  if (answer.status >= 200 && answer.status < 300) {
    result.call.outcome = ScoresDone;
    return result;
  }
  const json* said = result.body.is_object() && result.body.contains("error") ? &result.body["error"] : nullptr;
  result.call.why = said && said->is_string() ? ShortText(said->get<std::string>())
                                               : "the scores server answered " + std::to_string(answer.status);
  // A busy, limited or failing server may do it later; any other no is
  // the server's last word on this request.
  const bool later = answer.status == 429 || answer.status >= 500;
  result.call.outcome = later ? ScoresUnreachable : ScoresRefused;
  return result;
}

// A field of an object, of the type asked for; false when it is missing
// or of another type.
bool Whole(const json& object, const char* name, int64_t low, int64_t high, int64_t* out) {
  // A number written as 5.0 is a float to the parser and is turned down. *out is written only once
  // the value has passed, with low and high both allowed.
  if (!object.is_object() || !object.contains(name) || !object[name].is_number_integer()) return false;
  const int64_t value = object[name].get<int64_t>();
  if (value < low || value > high) return false;
  *out = value;
  return true;
}

bool Text(const json& object, const char* name, size_t longest, std::string* out) {
  if (!object.is_object() || !object.contains(name) || !object[name].is_string()) return false;
  const std::string value = object[name].get<std::string>();
  if (value.size() > longest) return false;
  *out = value;
  return true;
}

// For an exchange that succeeded as HTTP but whose body lacks what the call needs. The HTTP status
// is kept; the outcome changes from done to unreachable.
ScoresCall Malformed(const Exchange& exchange, const char* what) {
  ScoresCall call = exchange.call;
  call.outcome = ScoresUnreachable;
  call.why = std::string("the scores server's answer makes no sense: ") + what;
  return call;
}

// Upper bounds for checking answers: MostPoints for scores, MostRuns for run ids, ranks and the
// number of ranked players.
constexpr int64_t MostPoints = int64_t{1} << 40;
constexpr int64_t MostRuns = int64_t{1} << 50;

}  // namespace

bool CheckScoresAddress(const std::string& address, std::string* why) {
  Address split;
  return SplitAddress(address, &split, why);
}

bool IsPlayerKey(const std::string& key) {
  return key.size() == 64 && key.find_first_not_of("0123456789abcdef") == std::string::npos;
}

ScoresCall TakeTicket(const std::string& server, int timeoutMs, ReplayTicket* ticket) {
  const Exchange exchange = Send(server, "POST", "/api/tickets", "", "", "text/plain", timeoutMs);
  if (exchange.call.outcome != ScoresDone) return exchange.call;
  std::string text;
  if (!Text(exchange.body, "ticket", 64, &text) || !ParseReplayTicket(text.c_str(), ticket)) {
    return Malformed(exchange, "no ticket");
  }
  return exchange.call;
}

ScoresCall RegisterPlayer(const std::string& server, const std::string& key, const std::string& name, int timeoutMs) {
  const json body = {{"name", name}};
  const Exchange exchange = Send(server, "PUT", "/api/players/me", key, body.dump(), "application/json", timeoutMs);
  if (exchange.call.outcome != ScoresDone) return exchange.call;
  // The returned name only shows that the answer has the expected shape; it is not compared with
  // the name sent.
  std::string said;
  if (!Text(exchange.body, "name", 64, &said)) return Malformed(exchange, "no name");
  return exchange.call;
}

ScoresCall SubmitRun(const std::string& server, const std::string& key, const std::vector<uint8_t>& replay,
                     int timeoutMs, int64_t* run) {
  // Built from the iterator range, so zero bytes within the replay are kept.
  const std::string body(replay.begin(), replay.end());
  const Exchange exchange = Send(server, "POST", "/api/runs", key, body, "application/octet-stream", timeoutMs);
  if (exchange.call.outcome != ScoresDone) return exchange.call;
  if (!Whole(exchange.body, "id", 1, MostRuns, run)) return Malformed(exchange, "no run id");
  return exchange.call;
}

ScoresCall ReadVerdict(const std::string& server, int64_t run, int timeoutMs, RunVerdict* verdict) {
  const Exchange exchange = Send(server, "GET", "/api/runs/" + std::to_string(run), "", "", "", timeoutMs);
  if (exchange.call.outcome != ScoresDone) return exchange.call;
  // Filled in locally and copied out at the end, so *verdict keeps its old value when a check
  // fails.
  RunVerdict read;
  if (!Text(exchange.body, "status", 16, &read.status)) return Malformed(exchange, "no status");
  if (read.status == "accepted") {
    if (!Whole(exchange.body, "score", 0, MostPoints, &read.score)) return Malformed(exchange, "no score");
  } else if (read.status == "refused") {
    if (!Text(exchange.body, "reason", 1000, &read.reason)) return Malformed(exchange, "no reason");
    read.reason = ShortText(read.reason);
  } else if (read.status == "verifying") {
    // Being played now: still waiting, as a queued one.
    read.status = "queued";
  } else if (read.status != "queued") {
    return Malformed(exchange, "an unknown status");
  }
  *verdict = read;
  return exchange.call;
}

// Reads the verdict before looking at the clock, so even a waitMs of 0 asks once. A read that
// fails ends the wait at once with its own outcome. The stop flag is looked at only between a read
// and the sleep, so stopping can take one sleep and one more request.
ScoresCall AwaitVerdict(const std::string& server, int64_t run, int waitMs, int pollMs, const std::atomic<bool>* stop,
                        RunVerdict* verdict) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    // The poll interval also serves as the request's timeout, but never below 2000 ms: polling
    // every 300 ms still gives the server two seconds to answer.
    ScoresCall call = ReadVerdict(server, run, pollMs < 2000 ? 2000 : pollMs, verdict);
    if (call.outcome != ScoresDone) return call;
    if (verdict->status != "queued") return call;
    if (std::chrono::steady_clock::now() >= end || (stop && *stop)) {
      call.outcome = ScoresUnreachable;
      call.why = "the scores server has not verified the run yet";
      return call;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
}

ScoresCall ReadWeekStanding(const std::string& server, const std::string& key, int timeoutMs, Standing* standing) {
  const Exchange exchange = Send(server, "GET", "/api/players/me", key, "", "", timeoutMs);
  if (exchange.call.outcome != ScoresDone) return exchange.call;
  if (!exchange.body.is_object() || !exchange.body.contains("week")) return Malformed(exchange, "no week");
  const json& week = exchange.body["week"];
  Standing read;
  // A null week is a valid answer and leaves rank and of at 0. Otherwise the rank is read first,
  // as it is the lower bound for "of": rank 5 of 3 is malformed. The order of the two checks
  // matters.
  if (!week.is_null() && (!Whole(week, "rank", 1, MostRuns, &read.rank) || !Whole(week, "of", read.rank, MostRuns, &read.of))) {
    return Malformed(exchange, "no rank");
  }
  *standing = read;
  return exchange.call;
}

ScoresCall ReadTable(const std::string& server, const std::string& table, int timeoutMs, std::vector<TableRow>* rows) {
  const Exchange exchange = Send(server, "GET", "/api/tables/" + table, "", "", "", timeoutMs);
  if (exchange.call.outcome != ScoresDone) return exchange.call;
  if (!exchange.body.is_object() || !exchange.body.contains("entries") || !exchange.body["entries"].is_array()) {
    return Malformed(exchange, "no entries");
  }
  // The table is taken whole or not at all: one bad entry fails the call and leaves *rows
  // untouched.
  std::vector<TableRow> read;
  for (const json& entry : exchange.body["entries"]) {
    TableRow row;
    if (!Whole(entry, "rank", 1, MostRuns, &row.rank) || !Text(entry, "name", 64, &row.name) ||
        !Whole(entry, "score", 0, MostPoints, &row.score) || !Text(entry, "date", 64, &row.date) ||
        !Whole(entry, "run", 1, MostRuns, &row.run)) {
      return Malformed(exchange, "an entry of the wrong shape");
    }
    row.name = ShortText(row.name);
    row.date = ShortText(row.date);
    read.push_back(row);
  }
  *rows = read;
  return exchange.call;
}

std::string GroupedNumber(int64_t number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  // Works from the right, so an inserted comma does not shift the places still to come: 1234567
  // becomes 1234,567 (at 4), then 1,234,567 (at 1). Stopping at 0 keeps 100 from becoming ",100".
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return number < 0 ? "-" + digits : digits;
}
