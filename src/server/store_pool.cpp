/*
 * Lends each caller a store of its own, an idle one if there is one.
 */
#include "server/store_pool.h"

void StorePool::Use(const std::function<void(ScoreStore&)>& use) {
  std::unique_ptr<ScoreStore> store;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!idle_.empty()) {
      store = std::move(idle_.back());
      idle_.pop_back();
    }
  }
  // Opened outside the lock, so a slow connection holds up no other thread.
  if (!store) store = OpenStore(db_);
  use(*store);  // a connection that threw is dropped with `store`
  std::lock_guard<std::mutex> lock(mutex_);
  idle_.push_back(std::move(store));
}
