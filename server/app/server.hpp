// One running veltra-server: the database, the routes and the HTTP listener.
#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>
#include <optional>

#include "app/options.hpp"
#include "http/cors.hpp"
#include "http/request_log.hpp"
#include "http/services.hpp"
#include "seed/demo_workspace.hpp"
#include "storage/database.hpp"
#include "veltra/result.hpp"

namespace veltra::server {

class Server {
 public:
  /** Opens and migrates the database, seeds it when asked, and sets up the routes. */
  static Result<std::unique_ptr<Server>> create(Options options);

  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  /** Binds the listening socket; answers the port bound (useful when port 0 was asked for). */
  Result<int> bind();
  /** Serves until stop() is called. */
  void run();
  /** Returns once run() is accepting connections (or has given up). */
  void wait_until_running() const;
  /** Stops accepting, finishes open requests and makes run() return. Safe from any thread. */
  void stop();

  /** The demo account, when --seed demo was given. */
  const std::optional<DemoAccount>& demo_account() const { return demo_account_; }
  const Options& options() const { return options_; }

 private:
  Server(Options options, std::unique_ptr<storage::Database> db);
  void install_routes();

  Options options_;
  std::unique_ptr<storage::Database> db_;
  Services services_;
  CorsPolicy cors_;
  RequestLog request_log_;
  httplib::Server http_;
  std::optional<DemoAccount> demo_account_;
  std::atomic<bool> finished_{false};
};

/** The line printed first once bound, which scripts read to find the server. */
std::string listening_line(const std::string& host, int port);

}  // namespace veltra::server
