/*
 * Limits how often each caller may make requests. Take refills a caller's bucket from the time
 * passed since its last call, so no timer is needed; one mutex guards the whole map.
 */
#include "server/rate_limit.h"

#include <cmath>
#include <cstdlib>

namespace {

// Buckets kept before the full ones are forgotten.
constexpr size_t MostBuckets = 100000;

}  // namespace

bool ParseRateRule(const std::string& text, RateRule* rule) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  char* end = nullptr;
  const std::string rate = text.substr(0, colon);
  const std::string burst = text.substr(colon + 1);
  const double perSecond = std::strtod(rate.c_str(), &end);
  // The negated comparison refuses NaN as well, and *end refuses trailing characters, as in
  // "2x:30".
  if (rate.empty() || *end || !(perSecond > 0) || perSecond > 1e9) return false;
  const double most = std::strtod(burst.c_str(), &end);
  if (burst.empty() || *end || !(most >= 1) || most > 1e9) return false;
  *rule = RateRule{perSecond, most};
  return true;
}

int64_t RateLimiter::Take(const std::string& who, int64_t nowMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A full bucket equals the one try_emplace would make anew, so forgetting it changes no answer.
  if (buckets_.size() >= MostBuckets) ForgetFullBuckets(nowMs);
  auto found = buckets_.try_emplace(who, Bucket{rule_.burst, nowMs}).first;
  Bucket& bucket = found->second;
  const double refill = static_cast<double>(nowMs - bucket.at) / 1000.0 * rule_.perSecond;
  bucket.tokens = std::min(rule_.burst, bucket.tokens + std::max(0.0, refill));
  bucket.at = nowMs;
  if (bucket.tokens >= 1) {
    bucket.tokens -= 1;
    return 0;
  }
  // Rounded up: 0.2 tokens at 0.5 a second lack 0.8, which takes 1.6 seconds, so the answer is 2.
  return static_cast<int64_t>(std::ceil((1 - bucket.tokens) / rule_.perSecond));
}

void RateLimiter::ForgetFullBuckets(int64_t nowMs) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    const double refill = static_cast<double>(nowMs - it->second.at) / 1000.0 * rule_.perSecond;
    if (it->second.tokens + refill >= rule_.burst) {
      it = buckets_.erase(it);
    } else {
      ++it;
    }
  }
}
