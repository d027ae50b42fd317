// Where the server reads the time, so tests can move it forward instead of sleeping.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace veltra::server {

/** Milliseconds since the Unix epoch. */
using Clock = std::function<std::int64_t()>;

inline std::int64_t system_now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace veltra::server
