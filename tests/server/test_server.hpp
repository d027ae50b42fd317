// Test support: a real veltra-server running in-process on an ephemeral loopback port with a
// temporary database, and a small HTTP client that sends what the desktop interface sends.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "app/server.hpp"

namespace veltra::server::testing {

using nlohmann::json;

/** A folder under the system temp dir, removed with everything in it. */
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/** A clock the test moves by hand, so token expiry needs no sleeping. */
class ManualClock {
 public:
  Clock clock() {
    return [this] { return now_.load(); };
  }
  void advance_seconds(std::int64_t seconds) { now_ += seconds * 1000; }

 private:
  std::atomic<std::int64_t> now_{1'750'000'000'000};
};

/** The server on its own thread, stopped and joined on destruction. */
class RunningServer {
 public:
  explicit RunningServer(Options options);
  ~RunningServer();
  int port() const { return port_; }
  Server& server() { return *server_; }

 private:
  std::unique_ptr<Server> server_;
  std::thread thread_;
  int port_ = 0;
};

struct Answer {
  int status = 0;
  json body;         // parsed JSON, or null when the body is empty or not JSON
  std::string text;  // the raw body
  httplib::Headers headers;

  const json& data() const { return body.at("data"); }
  std::string error() const {
    return body.is_object() && body.contains("error") && body["error"].is_string()
               ? body["error"].get<std::string>()
               : std::string();
  }
};

/** Sends requests the way the interface does: JSON content type, bearer, idempotency key. */
class ApiClient {
 public:
  explicit ApiClient(int port);

  Answer get(const std::string& path) { return send("GET", path, std::nullopt); }
  Answer post(const std::string& path, const json& body = json::object()) {
    return send("POST", path, body.dump());
  }
  Answer put(const std::string& path, const json& body) { return send("PUT", path, body.dump()); }
  Answer patch(const std::string& path) { return send("PATCH", path, std::string("{}")); }
  Answer del(const std::string& path) { return send("DELETE", path, std::nullopt); }

  /** The raw form: any method, body and extra headers (which replace the defaults). */
  Answer send(const std::string& method, const std::string& path,
              const std::optional<std::string>& body, const httplib::Headers& extra = {});

  /** Signs up and keeps the token pair; fails the test if that does not work. */
  json sign_up(const std::string& name, const std::string& email,
               const std::string& password = "correct horse");

  std::string access_token;
  std::string refresh_token;

 private:
  httplib::Client http_;
};

/** Each test gets its own database file and server; `restart()` reopens the same file. */
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }

  void start() {
    Options options;
    options.host = "127.0.0.1";
    options.port = 0;
    options.db_path = (dir_.path() / "veltra.db").string();
    options.clock = clock_.clock();
    options.access_ttl_seconds = 60;
    options.refresh_ttl_seconds = 3600;
    configure(options);
    server_ = std::make_unique<RunningServer>(options);
  }
  void restart() {
    server_.reset();
    start();
  }
  virtual void configure(Options&) {}

  ApiClient client() { return ApiClient(server_->port()); }
  /** A client already signed up as a fresh user. */
  ApiClient user(const std::string& name = "Ada") {
    ApiClient api = client();
    api.sign_up(name, name + "@example.com");
    return api;
  }

  TempDir dir_;
  ManualClock clock_;
  std::unique_ptr<RunningServer> server_;
};

/** The record in `list` whose "id" is `id`, or null. */
json find_by_id(const json& list, const std::string& id);

}  // namespace veltra::server::testing
