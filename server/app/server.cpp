/*
 * Builds one server from Options. create opens the database, seeds the demo workspace when asked,
 * and installs the handlers and routes. The caller then binds, calls run on a thread of its own,
 * and may call wait_until_running and stop from another thread. Failures from a route, from
 * httplib itself or from an exception all answer through write_error.
 */
#include "app/server.hpp"

#include <thread>

#include "google/google_oauth.hpp"
#include "http/json_body.hpp"
#include "http/routes.hpp"

namespace veltra::server {
namespace {

// 1048576 bytes, matching the 1 MiB named in the 413 text.
constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

const char* default_error_text(int status) {
  switch (status) {
    case 400:
      return "The request is malformed.";
    case 404:
      return "There is no such endpoint.";
    case 405:
      return "This endpoint does not accept that method.";
    case 413:
      return "The request body is larger than 1 MiB.";
    case 414:
      return "The request address is too long.";
    default:
      // Any other status gets a generic text, chosen by whether it is a server-side failure (500
      // and above).
      return status >= 500 ? "The server failed to answer; try again." : "The request failed.";
  }
}

}  // namespace

std::string listening_line(const std::string& host, int port) {
  bool ipv6 = host.find(':') != std::string::npos;
  return "veltra-server listening on http://" + (ipv6 ? "[" + host + "]" : host) + ":" +
         std::to_string(port);
}

Result<std::unique_ptr<Server>> Server::create(Options options) {
  auto db = storage::Database::open(options.db_path);
  if (!db) return fail(db.error());
  std::unique_ptr<Server> server(new Server(std::move(options), std::move(*db)));
  // Seeding runs before routes are installed, and a seeding failure fails create as a whole.
  if (server->options_.seed_demo) {
    auto demo = seed_demo_workspace(*server->db_, server->options_.clock());
    if (!demo) return fail("Cannot seed the demo workspace: " + demo.error());
    server->demo_account_ = *demo;
  }
  server->install_routes();
  return server;
}

// Members initialise in declaration order, so options_ and db_ are ready when services_ reads
// them; the parameter has been moved from, so only the members are read. Token lifetimes go from
// seconds to milliseconds (900 becomes 900000), and a supplied sign-in object is used instead of
// one built from google_config.
Server::Server(Options options, std::unique_ptr<storage::Database> db)
    : options_(std::move(options)),
      db_(std::move(db)),
      services_{*db_,
                options_.clock,
                {options_.access_ttl_seconds * 1000, options_.refresh_ttl_seconds * 1000},
                options_.google
                    ? options_.google
                    : std::make_shared<google::GoogleOAuth>(options_.google_config, options_.clock),
                {},
                {}},
      cors_(options_.cors_origins),
      request_log_(options_.request_log) {}

void Server::install_routes() {
  http_.set_payload_max_length(kMaxBodyBytes);
  http_.set_default_headers({{"Cache-Control", "no-store"}});
  http_.set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        request_log_.start(response);
        // When the CORS policy reports the request fully answered, routing is skipped.
        if (cors_.apply(request, response)) return httplib::Server::HandlerResponse::Handled;
        // Checked before httplib reads the body, which is what this guards against.
        if (auto framing = check_body_framing(request); !framing) {
          write_error(response, status_of(framing.failure().fault), framing.failure().message);
          // The unread body still lies ahead on this connection, so the client must not send
          // another request after it.
          response.set_header("Connection", "close");
          return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
      });
  // Every failure httplib produces by itself (unknown route, oversized body) still answers in
  // our envelope.
  http_.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& response) {
        // A body that is already present means a route wrote its own answer, and that answer is
        // kept.
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        write_error(response, response.status, default_error_text(response.status));
        return httplib::Server::HandlerResponse::Handled;
      }));
  http_.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        // The exception itself is dropped, so a route that throws answers with the same text as
        // any other server failure.
        write_error(response, 500, "The server failed to answer; try again.");
      });
  http_.set_post_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        request_log_.finish(request, response);
      });

  Router router(http_, services_);
  router.get("/api/health", Access::open, [](Call&) -> Answer {
    return Reply{200, nlohmann::json{{"status", "ok"}}};
  });
  add_auth_routes(router);
  add_tag_routes(router);
  add_task_routes(router);
  add_goal_routes(router);
  add_habit_routes(router);
  add_search_routes(router);
}

Result<int> Server::bind() {
  int port = options_.port;
  if (port == 0) {
    // bind_to_any_port answers with the port it chose, or with 0 or less on failure.
    port = http_.bind_to_any_port(options_.host);
    if (port <= 0) return fail("Cannot listen on " + options_.host + " (any port).");
  } else if (!http_.bind_to_port(options_.host, port)) {
    return fail("Cannot listen on " + options_.host + ":" + std::to_string(port) +
                "; is another server using it?");
  }
  return port;
}

void Server::run() {
  http_.listen_after_bind();
  // This is set once listening ends, even when it ended by failing, so wait_until_running cannot
  // wait forever.
  finished_ = true;
}

void Server::wait_until_running() const {
  while (!http_.is_running() && !finished_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void Server::stop() {
  // Waiting first means stop reaches a listener that is already accepting; it returns at once if
  // run has already finished.
  wait_until_running();
  http_.stop();
}

}  // namespace veltra::server
