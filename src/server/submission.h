// What POST /api/runs carries, read and checked before anything is stored:
// the body is the replay file itself, the query's score=N the score the
// client claims (optional, in points). Every refusal comes with the status
// the request is answered with and the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/replay_format.h"

constexpr size_t SubmissionMostBytes = 1u << 20;
// The longest run the tables take: two hours of play.
constexpr int64_t SubmissionMostPlayMs = 2 * 60 * 60 * 1000;

struct Submission {
  ReplayData replay;
  std::string ticketId;  // 32 hexadecimal digits
  uint32_t ticketDraws = 0;
  std::optional<int64_t> claimedScore;
};

struct Refusal {
  int status = 0;  // the HTTP status to answer with
  std::string reason;
};

// body: the request's body; claimed: the score parameter ("" when absent).
bool ParseSubmission(const std::string& body, const std::string& claimed, Submission* submission, Refusal* refusal);

// The least time the frames of a replay take at the frame delay it starts
// with (each frame waits 2 x wait ms after its present).
int64_t StartingPlayMs(const ReplayData& replay);
