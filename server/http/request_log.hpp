// One line per request: method, path, status and milliseconds. Never headers, query strings
// or bodies, which is where tokens, passwords and e-mail addresses travel.
#pragma once

#include <httplib.h>

#include <mutex>
#include <ostream>

namespace veltra::server {

class RequestLog {
 public:
  /** `out` may be null: nothing is written. */
  explicit RequestLog(std::ostream* out) : out_(out) {}

  /** Call before routing: stamps the request's start on the response. */
  void start(httplib::Response& response) const;
  /** Call once the response is final: writes the line and removes the stamp. */
  void finish(const httplib::Request& request, httplib::Response& response);

 private:
  std::ostream* out_;
  std::mutex mutex_;
};

}  // namespace veltra::server
