// Token buckets, one per key or address: each holds up to `burst` tokens,
// refilled at `perSecond`; a request takes one, and a request that finds
// none is answered 429 with the seconds until the next token.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

struct RateRule {
  double perSecond = 1;
  double burst = 30;
};

// Reads "RATE:BURST" ("2:30": two a second, thirty at once).
bool ParseRateRule(const std::string& text, RateRule* rule);

class RateLimiter {
 public:
  explicit RateLimiter(RateRule rule) : rule_(rule) {}
  // 0 when the request may go on, else the whole seconds to wait.
  int64_t Take(const std::string& who, int64_t nowMs);

 private:
  struct Bucket {
    double tokens;
    int64_t at;
  };
  void ForgetFullBuckets(int64_t nowMs);

  RateRule rule_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};
