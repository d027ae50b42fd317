// The Google settings of veltra-server: flags, VELTRA_SERVER_GOOGLE_* variables and their checks.
#include <gtest/gtest.h>

#include <map>

#include "app/options.hpp"

namespace veltra::server {
namespace {

// Feeds parse_command_line an environment lookup over a map, returning nullptr for absent names
// the way getenv does. The returned pointers stay valid because the map outlives the call.
Result<CommandLine> parse(const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env = {}) {
  return parse_command_line(args, [&](const char* name) -> const char* {
    auto found = env.find(name);
    return found == env.end() ? nullptr : found->second.c_str();
  });
}

// With no flags and no variables, the settings point at Google's public endpoints with no client
// secret.
TEST(GoogleOptions, DefaultToGooglesEndpointsAndTheDesktopClient) {
  auto parsed = parse({});
  ASSERT_TRUE(parsed) << parsed.error();
  const auto& google = parsed->options.google_config;
  EXPECT_EQ(google.client_id, "veltra-desktop");
  EXPECT_EQ(google.client_secret, "");
  EXPECT_EQ(google.token_url, "https://oauth2.googleapis.com/token");
  EXPECT_EQ(google.jwks_url, "https://www.googleapis.com/oauth2/v3/certs");
  EXPECT_EQ(google.redirect_uri, "http://127.0.0.1:49152");
}

// The flag beats the variable for the client id, and variables fill the settings that have no
// flag. Both "--flag value" and "--flag=value" are read.
TEST(GoogleOptions, TakeFlagsOverTheEnvironment) {
  auto parsed = parse({"--google-client-id", "flag-id", "--google-token-url=http://127.0.0.1:9/t"},
                      {{"VELTRA_SERVER_GOOGLE_CLIENT_ID", "env-id"},
                       {"VELTRA_SERVER_GOOGLE_CLIENT_SECRET", "env-secret"},
                       {"VELTRA_SERVER_GOOGLE_JWKS_URL", "https://keys.example/certs"}});
  ASSERT_TRUE(parsed) << parsed.error();
  const auto& google = parsed->options.google_config;
  EXPECT_EQ(google.client_id, "flag-id");
  EXPECT_EQ(google.client_secret, "env-secret");
  EXPECT_EQ(google.token_url, "http://127.0.0.1:9/t");
  EXPECT_EQ(google.jwks_url, "https://keys.example/certs");
}

// Plain http to a non-loopback host, another scheme, a missing scheme and a missing host all fail
// with the https message. Plain http to localhost or [::1] is allowed.
TEST(GoogleOptions, RefuseEndpointsThatWouldSendCodesInTheClear) {
  for (const std::string url : {"http://oauth2.example.com/token", "ftp://127.0.0.1/token",
                                "oauth2.googleapis.com/token", "https://"}) {
    SCOPED_TRACE(url);
    auto parsed = parse({"--google-token-url", url});
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().find("must be an https URL"), std::string::npos) << parsed.error();
  }
  for (const std::string url : {"http://localhost:8080/certs", "http://[::1]:8080/certs"}) {
    SCOPED_TRACE(url);
    EXPECT_TRUE(parse({"--google-jwks-url", url}));
  }
}

// The error comes from the unknown flag, and it must not echo any part of the secret given beside
// it.
TEST(GoogleOptions, NeverRepeatTheSecretInAnError) {
  auto parsed = parse({"--google-client-secret=hunter2-secret", "--bogus"});
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().find("hunter2"), std::string::npos) << parsed.error();
}

}  // namespace
}  // namespace veltra::server
