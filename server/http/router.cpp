/*
 * Turns each registered route into an httplib handler that runs one fixed sequence. It reads the
 * bearer token, checks sign-in on signed_in routes, then replays or records an outcome when an
 * x-idempotency-key is sent. It parses a JSON body when the route takes one, calls the handler and
 * writes its Answer in the {"data"} or {"error"} envelope. Registration only captures a pointer to
 * Services and a copy of the Route, so the work happens in the static dispatch and run.
 */
#include "http/router.hpp"

#include "http/json_body.hpp"
#include "storage/idempotency.hpp"

namespace veltra::server {
namespace {

constexpr std::size_t kIdempotencyKeyMax = 128;

std::string dump(const nlohmann::json& value) {
  // Output is compact with non-ASCII kept as is. Invalid UTF-8 inside a string is replaced instead
  // of making dump throw, so writing a reply does not fail on bad text.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string bearer_token(const httplib::Request& request) {
  std::string header = request.get_header_value("Authorization");
  constexpr std::string_view kScheme = "Bearer ";
  // The scheme is matched case-insensitively and something must follow it. "Bearer " alone gives
  // an empty token, and "bearer   abc" gives "abc" because spaces after the scheme are dropped;
  // trailing spaces are kept.
  if (header.size() <= kScheme.size()) return {};
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(header[i])) !=
        std::tolower(static_cast<unsigned char>(kScheme[i]))) {
      return {};
    }
  }
  std::string token = header.substr(kScheme.size());
  auto first = token.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : token.substr(first);
}

}  // namespace

int status_of(Fault fault) {
  switch (fault) {
    case Fault::invalid:
      return 400;
    case Fault::unsupported_media_type:
      return 415;
    case Fault::length_required:
      return 411;
    case Fault::unauthorized:
      return 401;
    case Fault::not_found:
      return 404;
    case Fault::conflict:
      return 409;
    case Fault::too_many:
      return 429;
    case Fault::not_implemented:
      return 501;
    case Fault::unavailable:
      return 503;
    case Fault::bad_gateway:
      return 502;
  }
  // Reached only for a value outside the listed enumerators.
  return 503;
}

void write_error(httplib::Response& response, int status, const std::string& message) {
  response.status = status;
  response.set_content(dump(nlohmann::json{{"error", message}}), "application/json");
}

void write_data(httplib::Response& response, int status, const nlohmann::json& data) {
  response.status = status;
  response.set_content(dump(nlohmann::json{{"data", data}}), "application/json");
}

void Router::get(const std::string& pattern, Access access, Handler handler) {
  http_.Get(pattern, wrap(Route{access, Body::none, std::move(handler)}));
}

void Router::post(const std::string& pattern, Access access, Body body, Handler handler) {
  http_.Post(pattern, wrap(Route{access, body, std::move(handler)}));
}

void Router::put(const std::string& pattern, Access access, Body body, Handler handler) {
  http_.Put(pattern, wrap(Route{access, body, std::move(handler)}));
}

void Router::patch(const std::string& pattern, Access access, Body body, Handler handler) {
  http_.Patch(pattern, wrap(Route{access, body, std::move(handler)}));
}

void Router::del(const std::string& pattern, Access access, Handler handler) {
  http_.Delete(pattern, wrap(Route{access, Body::none, std::move(handler)}));
}

httplib::Server::Handler Router::wrap(Route route) {
  // The lambda keeps a pointer to Services and its own copy of the route, so it stays usable after
  // the Router that made it is gone.
  return [services = &services_, route = std::move(route)](const httplib::Request& request,
                                                           httplib::Response& response) {
    dispatch(*services, route, request, response);
  };
}

Answer Router::run(const Route& route, Call& call) {
  // The body is read only on JSON routes, and a bad body returns its failure before the handler is
  // called.
  if (route.body == Body::json) {
    auto body = read_json_body(call.request);
    if (!body) return body.failure();
    call.body = std::move(*body);
  }
  return route.handler(call);
}

void Router::dispatch(Services& services, const Route& route, const httplib::Request& request,
                      httplib::Response& response) {
  // The token is read on every route, open ones too, so an open handler such as logout can still
  // see it in call.bearer.
  Call call{request, {}, nullptr, bearer_token(request)};
  if (route.access == Access::signed_in) {
    if (call.bearer.empty()) {
      return write_error(response, 401, "Sign in to continue: the access token is missing.");
    }
    auto user = storage::user_for_access_token(services.db, call.bearer, services.now());
    if (!user)
      return write_error(response, status_of(user.failure().fault), user.failure().message);
    call.user_id = *user;
  }

  auto send = [&](const Answer& answer) {
    if (answer) {
      write_data(response, answer->status, answer->data);
    } else {
      write_error(response, status_of(answer.failure().fault), answer.failure().message);
    }
  };

  // Replays are kept per signed-in user only: answers of the open sign-in routes carry fresh
  // tokens, which must never be stored in the clear.
  std::string key = request.get_header_value("x-idempotency-key");
  // Open routes, GETs and requests without a key skip the replay store entirely and just run.
  if (route.access == Access::open || request.method == "GET" || key.empty()) {
    return send(run(route, call));
  }
  if (key.size() > kIdempotencyKeyMax) {
    return write_error(response, 400, "x-idempotency-key must be at most 128 characters.");
  }

  // pass lives until dispatch returns, so whatever the gate holds for this user and key spans the
  // lookup, the handler run and the keep below.
  auto pass = services.idempotency_gate.enter(call.user_id, key);
  auto kept = storage::find_kept_outcome(services.db, call.user_id, key, services.now());
  if (!kept) return send(kept.failure());
  if (*kept) {
    const auto& outcome = **kept;
    // A kept outcome replays only for the same method and path. The body is not compared, so a
    // different body under the same key gets the stored reply.
    if (outcome.method != request.method || outcome.path != request.path) {
      return write_error(response, 422,
                         "This x-idempotency-key was already used for a different request.");
    }
    // The stored status and body are sent exactly as kept, without being wrapped in the envelope
    // again.
    response.status = outcome.status;
    response.set_content(outcome.body, "application/json");
    return;
  }
  // Any status below 500, including 4xx refusals such as a validation error, is kept and replayed
  // for this key.
  send(run(route, call));
  if (response.status >= 500) return;  // a failure of ours is worth retrying for real
  // If keeping the outcome fails the change still stands; the client just loses replay safety
  // for this one key, which is better than reporting a failure for a change that happened.
  (void)storage::keep_outcome(services.db, call.user_id, key,
                              {request.method, request.path, response.status, response.body},
                              services.now());
}

}  // namespace veltra::server
