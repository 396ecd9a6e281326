// Connections to the store for the threads that answer requests: each
// request borrows one, and a connection that failed is dropped, so that
// the next request opens a new one (the server recovers by itself when the
// database comes back).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store.h"

class StorePool {
 public:
  explicit StorePool(std::string db) : db_(std::move(db)) {}
  // Runs use with a connection; StoreUnavailable from it (or from opening
  // one) goes to the caller, and that connection is not used again.
  void Use(const std::function<void(ScoreStore&)>& use);

 private:
  std::string db_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<ScoreStore>> idle_;
};
