// The page's calls about its sessions' recordings and tickets. The page
// takes a ticket from the scores server before a session starts and gives
// it here; the session records itself in memory from its first title
// frame, with the ticket in the replay's start; at "Game Over" the page
// takes the replay so far, to keep it among the best runs and to submit
// it.
#include "app/web_session.h"

#include <emscripten.h>

#include <cstdio>
#include <vector>

#include "app/input_journal.h"
#include "app/replay_format.h"
#include "game/items.h"
#include "game/main_loop.h"

namespace {

struct WebSession {
  bool ticketGiven;      // for the next start
  ReplayTicket ticket;
  bool ranked;           // the session under way
  bool whole;            // its recording holds it from its first frame
};

WebSession Session = {};

}  // namespace

void PrepareWebSession(LaunchOptions* options, bool replay) {
  Session.ranked = false;
  Session.whole = false;
  if (replay) return;
  Session.whole = true;
  options->recordInMemory = true;
  if (!Session.ticketGiven) return;
  options->ranked = true;
  options->ticket = Session.ticket;
  Session.ranked = true;
  Session.ticketGiven = false;
}

void WebSessionResumed() {
  Session.whole = false;
  Session.ranked = false;
}

extern "C" {

// The ticket ("ID:K", as the scores server gives it) for the next start;
// "" takes back one given before. Returns whether it was taken.
EMSCRIPTEN_KEEPALIVE int tavoni_set_ticket(const char* text) {
  if (!text[0]) {
    Session.ticketGiven = false;
    return 1;
  }
  ReplayTicket ticket = {};
  if (!ParseReplayTicket(text, &ticket)) return 0;
  Session.ticket = ticket;
  Session.ticketGiven = true;
  return 1;
}

// Whether the session under way is a game recorded from its first frame
// (0 for a replay, or a game put back from a save state).
EMSCRIPTEN_KEEPALIVE int tavoni_session_whole() {
  return Session.whole ? 1 : 0;
}

// Whether the session under way records itself with a ticket.
EMSCRIPTEN_KEEPALIVE int tavoni_session_ranked() {
  return Session.ranked ? 1 : 0;
}

// The game's screen (0 the title, 1 a run, 2 "Game Over", ...) and the
// run's score in points.
EMSCRIPTEN_KEEPALIVE int tavoni_game_state() {
  return GameState;
}

EMSCRIPTEN_KEEPALIVE double tavoni_points() {
  return static_cast<double>(Score) * 10;
}

// Writes the session's replay so far to path (in the page's memory);
// returns its size, or 0 when there is none.
EMSCRIPTEN_KEEPALIVE int tavoni_write_recording(const char* path) {
  if (!Session.whole) return 0;
  const std::vector<uint8_t> bytes = JournalRecordingSoFar();
  if (bytes.empty()) return 0;
  FILE* out = std::fopen(path, "wb");
  if (!out) return 0;
  const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), out);
  const bool closed = std::fclose(out) == 0;
  return written == bytes.size() && closed ? static_cast<int>(bytes.size()) : 0;
}

}  // extern "C"
