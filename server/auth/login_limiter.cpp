/*
 * Keeps a window per key under one mutex; the window opens at the key's first failure. Five
 * failures within fifteen minutes block the key until that window expires. An expired window is
 * dropped when it is read, and all stale windows are dropped once the map holds more than 10000
 * keys.
 */
#include "auth/login_limiter.hpp"

namespace veltra::server {

bool LoginLimiter::blocked(const std::string& key, std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(key);
  if (found == windows_.end()) return false;
  if (now - found->second.started_at >= kWindowMs) {
    windows_.erase(found);
    return false;
  }
  return found->second.failures >= kMaxFailures;
}

void LoginLimiter::record_failure(const std::string& key, std::int64_t now) {
  std::lock_guard lock(mutex_);
  if (windows_.size() > 10000) forget_stale(now);
  auto& window = windows_[key];
  if (window.failures == 0 || now - window.started_at >= kWindowMs) window = Window{now, 0};
  ++window.failures;
}

void LoginLimiter::clear(const std::string& key) {
  std::lock_guard lock(mutex_);
  windows_.erase(key);
}

void LoginLimiter::forget_stale(std::int64_t now) {
  std::erase_if(windows_,
                [&](const auto& entry) { return now - entry.second.started_at >= kWindowMs; });
}

}  // namespace veltra::server
