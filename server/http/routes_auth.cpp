// Sign-up, sign-in, token refresh, sign-out and the signed-in user.
#include "auth/passwords.hpp"
#include "http/routes.hpp"
#include "model/json_input.hpp"
#include "model/json_output.hpp"
#include "storage/accounts.hpp"

namespace veltra::server {
namespace {

using nlohmann::json;

// Opens a session for the user and returns both tokens with the user's JSON. status lets sign-up
// answer 201 while the other sign-ins answer 200.
Answer signed_in(Services& services, const storage::User& user, int status) {
  auto pair = storage::open_session(services.db, user.id, services.lifetimes, services.now());
  if (!pair) return pair.failure();
  return Reply{status, json{{"accessToken", pair->access_token},
                            {"refreshToken", pair->refresh_token},
                            {"user", user_json(user)}}};
}

Answer signup(Services& services, Call& call) {
  auto input = parse_signup(call.body);
  if (!input) return input.failure();
  auto hash = hash_password(input->password);
  // A hashing failure is reported as unavailable, which status_of turns into 503.
  if (!hash) return problem(Fault::unavailable, hash.error());
  auto user = storage::create_user(services.db, {input->name, input->email, *hash}, services.now());
  if (!user) return user.failure();
  return signed_in(services, *user, 201);
}

Answer login(Services& services, Call& call) {
  auto input = parse_login(call.body);
  if (!input) return input.failure();
  std::string key = storage::email_key(services.db, input->email);
  // The limiter is checked before any lookup, so a blocked address is refused even when the
  // password is right.
  if (services.login_limiter.blocked(key, services.now())) {
    return problem(Fault::too_many,
                   "Too many failed sign-in attempts for this email. Try again in a few minutes.");
  }
  auto credentials = storage::find_credentials(services.db, input->email);
  if (!credentials) return credentials.failure();
  bool matches = false;
  // An unknown address and a wrong password both record a failure and get the same message, so the
  // reply does not tell which case it was.
  if (*credentials) {
    matches = verify_password((*credentials)->password_hash, input->password);
  } else {
    burn_password_check(input->password);
  }
  if (!matches) {
    services.login_limiter.record_failure(key, services.now());
    return problem(Fault::unauthorized, "Incorrect email or password.");
  }
  // Success clears the failure count kept under this address key.
  services.login_limiter.clear(key);
  return signed_in(services, (*credentials)->user, 200);
}

Answer refresh(Services& services, Call& call) {
  auto token = parse_refresh(call.body);
  if (!token) return token.failure();
  auto pair =
      storage::rotate_refresh_token(services.db, *token, services.lifetimes, services.now());
  if (!pair) return pair.failure();
  // Only the new token pair is returned; unlike sign-in, no user object comes with it.
  return Reply{200,
               json{{"accessToken", pair->access_token}, {"refreshToken", pair->refresh_token}}};
}

Answer logout(Services& services, Call& call) {
  auto token = parse_logout(call.body);
  if (!token) return token.failure();
  // The route is open, so call.bearer may be empty; it is passed to close_sessions together with
  // the refresh token.
  return answer(storage::close_sessions(services.db, *token, call.bearer));
}

Answer me(Services& services, Call& call) {
  auto user = storage::find_user(services.db, call.user_id);
  if (!user) return user.failure();
  // A token can still be valid after its account is gone, and that case answers 401.
  if (!*user) return problem(Fault::unauthorized, "This account no longer exists.");
  return Reply{200, user_json(**user)};
}

Answer google_desktop(Services& services, Call& call) {
  auto input = parse_google_code(call.body);
  if (!input) return input.failure();
  auto identity = services.google->sign_in(input->code, input->code_verifier);
  if (!identity) {
    const auto& failure = identity.failure();
    // Unavailability at the provider becomes 502, and every other sign-in failure becomes 401.
    if (failure.fault == Fault::unavailable) {
      return problem(Fault::bad_gateway, failure.message);
    }
    return problem(Fault::unauthorized, failure.message);
  }
  auto user = storage::google_user(services.db, *identity, services.now());
  if (!user) return user.failure();
  return signed_in(services, *user, 200);
}

}  // namespace

void add_auth_routes(Router& router) {
  auto& s = router.services();
  // Every auth route except /me is open, so the router never stores these answers for replay. The
  // lambdas hold Services by reference, so Services must outlive the server.
  router.post("/api/auth/signup", Access::open, Body::json,
              [&s](Call& call) { return signup(s, call); });
  router.post("/api/auth/login", Access::open, Body::json,
              [&s](Call& call) { return login(s, call); });
  router.post("/api/auth/refresh", Access::open, Body::json,
              [&s](Call& call) { return refresh(s, call); });
  router.post("/api/auth/logout", Access::open, Body::json,
              [&s](Call& call) { return logout(s, call); });
  router.get("/api/auth/me", Access::signed_in, [&s](Call& call) { return me(s, call); });
  router.post("/api/auth/google/desktop", Access::open, Body::json,
              [&s](Call& call) { return google_desktop(s, call); });
}

}  // namespace veltra::server
