// Browsers may call the API only from the configured origins.
#include "test_server.hpp"

namespace veltra::server::testing {
namespace {

// Fixture with the default options, so the default origin list applies.
class Cors : public ServerTest {};

// Returns an empty string when the header is absent, so a missing header and an empty one compare
// alike.
std::string header(const Answer& answer, const std::string& name) {
  auto found = answer.headers.find(name);
  return found == answer.headers.end() ? std::string() : found->second;
}

// Each default origin gets a 204 preflight that echoes that origin back. The preflight also names
// every method and header the client sends, and these lists are checked by substring.
TEST_F(Cors, DefaultOriginsArePermittedWithTheClientsHeadersAndMethods) {
  ApiClient api = client();
  for (const char* origin :
       {"veltra://localhost", "http://localhost:1420", "http://127.0.0.1:1420"}) {
    auto preflight = api.send(
        "OPTIONS", "/api/tasks", std::nullopt,
        {{"Origin", origin},
         {"Access-Control-Request-Method", "PATCH"},
         {"Access-Control-Request-Headers", "content-type,authorization,x-idempotency-key"}});
    EXPECT_EQ(preflight.status, 204) << origin;
    EXPECT_EQ(header(preflight, "Access-Control-Allow-Origin"), origin);
    for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
      EXPECT_NE(header(preflight, "Access-Control-Allow-Methods").find(method), std::string::npos);
    }
    for (const char* name : {"Content-Type", "Authorization", "x-idempotency-key"}) {
      EXPECT_NE(header(preflight, "Access-Control-Allow-Headers").find(name), std::string::npos);
    }
    // Answers themselves carry the origin too, errors included.
    auto refused = api.send("GET", "/api/tasks", std::nullopt, {{"Origin", origin}});
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(header(refused, "Access-Control-Allow-Origin"), origin);
  }
}

// An origin outside the list gets 403 on preflight and no Allow-Origin header.
TEST_F(Cors, OtherOriginsGetNoPermission) {
  ApiClient api = client();
  auto preflight =
      api.send("OPTIONS", "/api/tasks", std::nullopt,
               {{"Origin", "https://evil.example"}, {"Access-Control-Request-Method", "POST"}});
  EXPECT_EQ(preflight.status, 403);
  EXPECT_EQ(header(preflight, "Access-Control-Allow-Origin"), "");
  // An ordinary request from that origin is still answered, just without the header, so the
  // browser keeps the answer from the page.
  auto plain = api.send("GET", "/api/health", std::nullopt, {{"Origin", "https://evil.example"}});
  EXPECT_EQ(header(plain, "Access-Control-Allow-Origin"), "");
}

class ConfiguredCors : public ServerTest {
 protected:
  // Runs before the server starts and replaces the origin list with a single entry.
  void configure(Options& options) override { options.cors_origins = {"http://127.0.0.1:5173"}; }
};

TEST_F(ConfiguredCors, ConfiguredOriginsReplaceTheDefaults) {
  ApiClient api = client();
  auto allowed =
      api.send("OPTIONS", "/api/tasks", std::nullopt, {{"Origin", "http://127.0.0.1:5173"}});
  EXPECT_EQ(header(allowed, "Access-Control-Allow-Origin"), "http://127.0.0.1:5173");
  auto dropped =
      api.send("OPTIONS", "/api/tasks", std::nullopt, {{"Origin", "veltra://localhost"}});
  EXPECT_EQ(dropped.status, 403);
}

}  // namespace
}  // namespace veltra::server::testing
