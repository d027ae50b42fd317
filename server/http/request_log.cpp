#include "http/request_log.hpp"

#include <chrono>
#include <cstdio>

namespace veltra::server {
namespace {

// httplib hands the same Response to every hook of a request, but no per-request slot of our
// own, so the start time rides in a header that is removed again before the answer is sent.
constexpr const char* kStampHeader = "X-Veltra-Request-Start";

std::int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A decoded path may hold anything; keep each log entry on one printable line.
std::string printable(const std::string& path) {
  std::string out;
  for (char c : path.substr(0, 200)) {
    auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  return out;
}

}  // namespace

void RequestLog::start(httplib::Response& response) const {
  response.set_header(kStampHeader, std::to_string(steady_ns()));
}

void RequestLog::finish(const httplib::Request& request, httplib::Response& response) {
  double elapsed_ms = 0;
  auto stamp = response.headers.find(kStampHeader);
  if (stamp != response.headers.end()) {
    elapsed_ms = static_cast<double>(steady_ns() - std::stoll(stamp->second)) / 1e6;
    response.headers.erase(stamp);
  }
  if (out_ == nullptr) return;
  char line[320];
  std::snprintf(line, sizeof line, "%s %s %d %.1fms\n", request.method.c_str(),
                printable(request.path).c_str(), response.status, elapsed_ms);
  std::lock_guard lock(mutex_);
  *out_ << line << std::flush;
}

}  // namespace veltra::server
