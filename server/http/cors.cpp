/*
 * Applies CORS for a fixed list of origins: apply sets the origin headers on every request and
 * fully answers OPTIONS preflights, returning whether the caller should stop.
 */
#include "http/cors.hpp"

#include <algorithm>

#include "http/router.hpp"

namespace veltra::server {

bool CorsPolicy::allows(const std::string& origin) const {
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

bool CorsPolicy::apply(const httplib::Request& request, httplib::Response& response) const {
  std::string origin = request.get_header_value("Origin");
  bool allowed = !origin.empty() && allows(origin);
  if (allowed) {
    response.set_header("Access-Control-Allow-Origin", origin);
  }
  response.set_header("Vary", "Origin");
  // Other methods go on to their handler; a disallowed origin simply gets no Allow-Origin header.
  if (request.method != "OPTIONS") return false;

  // A preflight from an unlisted origin gets 403, while one with no Origin at all still gets the
  // 204 with the method lists.
  if (!origin.empty() && !allowed) {
    write_error(response, 403, "This origin may not call the Veltra API.");
    return true;
  }
  response.status = 204;
  response.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE");
  response.set_header("Access-Control-Allow-Headers",
                      "Content-Type, Authorization, x-idempotency-key");
  response.set_header("Access-Control-Max-Age", "600");
  response.set_header("Allow", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
  return true;
}

}  // namespace veltra::server
