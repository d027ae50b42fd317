// Routes on top of httplib: authentication, JSON bodies, idempotent replays and the
// {"data"}/{"error"} envelope are handled here once, so handlers only translate.
#pragma once

#include <httplib.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "core/outcome.hpp"
#include "http/services.hpp"

namespace veltra::server {

/** A successful answer before it is wrapped in the envelope. */
struct Reply {
  int status = 200;
  nlohmann::json data;
};
using Answer = Outcome<Reply>;

/** One request as a handler sees it. */
struct Call {
  const httplib::Request& request;
  Id user_id;           // set on routes that require a signed-in user
  nlohmann::json body;  // the parsed body on routes that take one; null otherwise
  std::string bearer;   // the access token, when one was sent

  std::string param(std::size_t index) const { return request.matches[index].str(); }
};

enum class Access { open, signed_in };
enum class Body { none, json };

using Handler = std::function<Answer(Call&)>;

class Router {
 public:
  Router(httplib::Server& http, Services& services) : http_(http), services_(services) {}

  void get(const std::string& pattern, Access access, Handler handler);
  void post(const std::string& pattern, Access access, Body body, Handler handler);
  void put(const std::string& pattern, Access access, Body body, Handler handler);
  void patch(const std::string& pattern, Access access, Body body, Handler handler);
  void del(const std::string& pattern, Access access, Handler handler);

  Services& services() { return services_; }

 private:
  struct Route {
    Access access;
    Body body;
    Handler handler;
  };

  // The handlers outlive the Router (it only installs them), so they hold Services, not `this`.
  httplib::Server::Handler wrap(Route route);
  static void dispatch(Services& services, const Route& route, const httplib::Request& request,
                       httplib::Response& response);
  static Answer run(const Route& route, Call& call);

  httplib::Server& http_;
  Services& services_;
};

/** The answer of a storage call: its value as `data` with `status`, or its problem. */
template <typename T>
Answer answer(Outcome<T> outcome, int status = 200) {
  if (!outcome) return outcome.failure();
  if constexpr (std::is_same_v<T, Nothing>) {
    return Reply{status, nullptr};
  } else {
    return Reply{status, nlohmann::json(std::move(outcome).value())};
  }
}

int status_of(Fault fault);
void write_error(httplib::Response& response, int status, const std::string& message);
void write_data(httplib::Response& response, int status, const nlohmann::json& data);

}  // namespace veltra::server
