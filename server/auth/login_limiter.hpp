// Counts failed sign-ins per e-mail so that password guessing runs into a wall.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace veltra::server {

class LoginLimiter {
 public:
  static constexpr int kMaxFailures = 5;
  static constexpr std::int64_t kWindowMs = 15 * 60 * 1000;

  /** True while `key` has had kMaxFailures failures within the current window. */
  bool blocked(const std::string& key, std::int64_t now);
  void record_failure(const std::string& key, std::int64_t now);
  void clear(const std::string& key);

 private:
  struct Window {
    std::int64_t started_at = 0;
    int failures = 0;
  };

  void forget_stale(std::int64_t now);

  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
};

}  // namespace veltra::server
