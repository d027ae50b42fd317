/*
 * Signs a desktop user in with Google in two steps: sign_in first trades the authorization code
 * and PKCE verifier for an ID token at the token endpoint, then verifies that token with keys from
 * a KeyCache that downloads Google's key set through fetch_key_set. The cache and the clock are
 * shared by every sign-in made on this object. exchange wraps sign_in for callers that want only a
 * message.
 */
#include "google/google_oauth.hpp"

#include <nlohmann/json.hpp>

#include "google/id_token.hpp"
#include "google/web_client.hpp"

namespace veltra::server::google {
namespace {

// Any answer other than 200 is reported as kGoogleUnreachable, not as unauthorized, since no token
// has been judged yet.
Outcome<std::string> fetch_key_set(const std::string& url) {
  auto answer = get(url);
  if (!answer) return answer.failure();
  if (answer->status != 200) {
    return problem(kGoogleUnreachable, "Google's key set could not be fetched (status " +
                                           std::to_string(answer->status) + ").");
  }
  return std::move(answer->body);
}

}  // namespace

// keys_ reads config_.jwks_url and clock_ while it is built, which works because both members are
// declared before keys_ and so are already set; the URL is copied into the fetch lambda.
GoogleOAuth::GoogleOAuth(GoogleConfig config, Clock clock)
    : config_(std::move(config)),
      clock_(std::move(clock)),
      keys_([url = config_.jwks_url] { return fetch_key_set(url); }, clock_) {}

Outcome<std::string> GoogleOAuth::id_token_for(const std::string& code,
                                               const std::string& code_verifier) {
  std::vector<std::pair<std::string, std::string>> fields = {
      {"grant_type", "authorization_code"},   {"code", code},
      {"code_verifier", code_verifier},       {"client_id", config_.client_id},
      {"redirect_uri", config_.redirect_uri},
  };
  if (!config_.client_secret.empty()) fields.emplace_back("client_secret", config_.client_secret);

  auto answer = post_form(config_.token_url, fields);
  if (!answer) return answer.failure();
  auto body = nlohmann::json::parse(answer->body, nullptr, false);
  // The body is parsed before the status is checked, without exceptions, so a non-JSON body
  // becomes a discarded value and the 4xx branch can still look for "error". Server errors become
  // kGoogleUnreachable and other refusals become unauthorized.
  if (answer->status >= 500) {
    return problem(kGoogleUnreachable, "Google's token service failed (status " +
                                           std::to_string(answer->status) + "). Try again later.");
  }
  if (answer->status != 200) {
    // Google names the reason in "error" (invalid_grant for a used, expired or foreign code).
    std::string reason = body.is_object() && body.contains("error") && body["error"].is_string()
                             ? body["error"].get<std::string>()
                             : "status " + std::to_string(answer->status);
    return problem(Fault::unauthorized,
                   "Google did not accept the sign-in code (" + reason + "). Sign in again.");
  }
  if (!body.is_object() || !body.contains("id_token") || !body["id_token"].is_string()) {
    return problem(kGoogleUnreachable, "Google's token service answered without an ID token.");
  }
  return body["id_token"].get<std::string>();
}

Outcome<GoogleIdentity> GoogleOAuth::sign_in(const std::string& code,
                                             const std::string& code_verifier) {
  auto token = id_token_for(code, code_verifier);
  if (!token) return token.failure();
  IdTokenRules rules{config_.client_id, config_.issuers};
  return verify_id_token(
      *token, rules, [this](const std::string& kid) { return keys_.key(kid); }, clock_());
}

Result<GoogleIdentity> GoogleOAuth::exchange(const std::string& code,
                                             const std::string& code_verifier) {
  auto identity = sign_in(code, code_verifier);
  if (!identity) return fail(identity.failure().message);
  return std::move(*identity);
}

}  // namespace veltra::server::google
