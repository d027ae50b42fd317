// Lets one request per (user, idempotency key) run at a time, so a retry that races the
// original waits for its outcome instead of acting a second time.
#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace veltra::server {

class IdempotencyGate {
 public:
  class Pass {
   public:
    Pass(IdempotencyGate& gate, std::pair<std::string, std::string> slot)
        : gate_(&gate), slot_(std::move(slot)) {}
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    ~Pass() { gate_->leave(slot_); }

   private:
    IdempotencyGate* gate_;
    std::pair<std::string, std::string> slot_;
  };

  /** Blocks while another request holds the same user and key. */
  Pass enter(const std::string& user_id, const std::string& key) {
    std::pair<std::string, std::string> slot{user_id, key};
    std::unique_lock lock(mutex_);
    released_.wait(lock, [&] { return !busy_.contains(slot); });
    busy_.insert(slot);
    return Pass(*this, std::move(slot));
  }

 private:
  void leave(const std::pair<std::string, std::string>& slot) {
    {
      std::lock_guard lock(mutex_);
      busy_.erase(slot);
    }
    released_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable released_;
  std::set<std::pair<std::string, std::string>> busy_;
};

}  // namespace veltra::server
