// The server's outgoing HTTP(S) calls to Google, with time limits and failures as values.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/outcome.hpp"
#include "veltra/result.hpp"

namespace veltra::server::google {

/** How a failure to reach Google (or an answer that makes no sense) is reported. */
constexpr Fault kGoogleUnreachable = Fault::unavailable;

struct WebAnswer {
  int status = 0;
  std::string body;
};

/**
 * Accepts https URLs, and plain http only to a loopback host: credentials and codes must never
 * travel in the clear over a network.
 */
Status check_endpoint_url(const std::string& url);

/** POSTs an application/x-www-form-urlencoded body; a transport failure is kGoogleUnreachable. */
Outcome<WebAnswer> post_form(const std::string& url,
                             const std::vector<std::pair<std::string, std::string>>& fields);

/** GETs `url`; a transport failure is kGoogleUnreachable. */
Outcome<WebAnswer> get(const std::string& url);

}  // namespace veltra::server::google
