// Cross-origin access for the desktop app's own origin and the local development interface.
#pragma once

#include <httplib.h>

#include <string>
#include <vector>

namespace veltra::server {

class CorsPolicy {
 public:
  explicit CorsPolicy(std::vector<std::string> origins) : origins_(std::move(origins)) {}

  /**
   * Adds the CORS headers for an allowed Origin and answers preflight requests.
   * Returns true when the request has been answered.
   */
  bool apply(const httplib::Request& request, httplib::Response& response) const;

 private:
  bool allows(const std::string& origin) const;

  std::vector<std::string> origins_;
};

}  // namespace veltra::server
