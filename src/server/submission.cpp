/*
 * Turns a request's body and claimed score into a checked submission. The tests run in order:
 * size, claimed score, replay format, ticket, length of play. The first that fails fills the
 * refusal and ends the check, and the caller's submission is written only after the last has
 * passed.
 */
#include "server/submission.h"

#include "settings/settings.h"

namespace {

// The fixed false lets a caller refuse and return in one statement.
bool Refuse(Refusal* refusal, int status, std::string reason) {
  *refusal = Refusal{status, std::move(reason)};
  return false;
}

// A whole number of points, 0 to 10 digits.
bool ParseScore(const std::string& text, int64_t* score) {
  // Ten digits reach at most 9999999999, so the sum below cannot overflow.
  if (text.empty() || text.size() > 10) return false;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *score = value;
  return true;
}

}  // namespace

int64_t StartingPlayMs(const ReplayData& replay) {
  SaveRecordLayout settings = {};
  DecodeSaveRecord(replay.start.settings, settings);
  // 1000 frames at wait 10 give 1000 x 2 x 10 = 20000 ms.
  return static_cast<int64_t>(replay.frames) * 2 * settings.wait;
}

bool ParseSubmission(const std::string& body, const std::string& claimed, Submission* submission, Refusal* refusal) {
  if (body.size() > SubmissionMostBytes) return Refuse(refusal, 413, "the replay is larger than 1 MB");
  Submission parsed;
  if (!claimed.empty()) {
    int64_t score = 0;
    if (!ParseScore(claimed, &score)) return Refuse(refusal, 422, "score must be a whole number of points");
    parsed.claimedScore = score;
  }
  char error[256] = "";
  if (!ParseReplay(std::vector<uint8_t>(body.begin(), body.end()), &parsed.replay, error, sizeof error)) {
    return Refuse(refusal, 422, std::string("the replay is refused: ") + error);
  }
  if (!parsed.replay.start.ranked) {
    return Refuse(refusal, 422, "the replay names no ticket: record the run with --ticket ID:K");
  }
  // This counts the starting wait for every frame; JudgeRun tests the length again with the waits
  // the run really had.
  if (StartingPlayMs(parsed.replay) > SubmissionMostPlayMs) {
    return Refuse(refusal, 413, "the run is longer than 2 hours of play");
  }
  parsed.ticketId = ReplayTicketIdText(parsed.replay.start.ticket);
  parsed.ticketDraws = parsed.replay.start.ticket.draws;
  *submission = std::move(parsed);
  return true;
}
