// Where veltra-server meets Google: its OAuth client and the two endpoints it calls.
#pragma once

#include <string>
#include <vector>

namespace veltra::server::google {

struct GoogleConfig {
  std::string client_id = "veltra-desktop";
  std::string client_secret;  // empty: none is sent (a desktop client may have none)
  std::string token_url = "https://oauth2.googleapis.com/token";
  std::string jwks_url = "https://www.googleapis.com/oauth2/v3/certs";
  // The address of the desktop app's loopback listener, which Google redirected the code to.
  std::string redirect_uri = "http://127.0.0.1:49152";
  std::vector<std::string> issuers = {"https://accounts.google.com", "accounts.google.com"};
};

}  // namespace veltra::server::google
