// Arbitrary bytes as a submission to POST /api/runs: the first byte says
// how many of the next bytes are the query's claimed score, the rest is the
// body. The parser either takes it, as a ranked replay within the limits
// with its ticket named in full, or refuses it with 413 or 422 and a
// reason; it never crashes, and what it takes parses again the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "server/submission.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t claimedLength = data[0] % 16 < size - 1 ? data[0] % 16 : size - 1;
  const std::string claimed(reinterpret_cast<const char*>(data + 1), claimedLength);
  const std::string body(reinterpret_cast<const char*>(data + 1 + claimedLength), size - 1 - claimedLength);
  Submission submission;
  Refusal refusal;
  if (!ParseSubmission(body, claimed, &submission, &refusal)) {
    FUZZ_CHECK(refusal.status == 413 || refusal.status == 422, refusal.status);
    FUZZ_CHECK(!refusal.reason.empty(), 0);
    return 0;
  }
  FUZZ_CHECK(body.size() <= SubmissionMostBytes, body.size());
  FUZZ_CHECK(submission.replay.start.ranked, 0);
  FUZZ_CHECK(submission.ticketId.size() == 32, submission.ticketId.size());
  FUZZ_CHECK(submission.ticketDraws <= ReplayMostTicketDraws, submission.ticketDraws);
  FUZZ_CHECK(StartingPlayMs(submission.replay) <= SubmissionMostPlayMs, StartingPlayMs(submission.replay));
  FUZZ_CHECK(submission.claimedScore.has_value() == !claimed.empty(), claimed.size());
  if (submission.claimedScore) FUZZ_CHECK(std::to_string(*submission.claimedScore).size() <= claimed.size(), 0);
  Submission again;
  FUZZ_CHECK(ParseSubmission(body, claimed, &again, &refusal), 0);
  FUZZ_CHECK(again.ticketId == submission.ticketId && again.replay.frames == submission.replay.frames, 0);
  return 0;
}
