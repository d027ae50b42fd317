// The seam where Google sign-in plugs in: code exchange at the token endpoint and RS256 ID-token
// verification against Google's keys (google/google_oauth.hpp; tests may put another in its place).
#pragma once

#include <string>

#include "core/outcome.hpp"
#include "veltra/result.hpp"

namespace veltra::server {

struct GoogleIdentity {
  std::string subject;  // Google's stable account id ("sub")
  std::string email;
  bool email_verified = false;
  std::string name;
  std::string picture_url;
};

class GoogleSignIn {
 public:
  virtual ~GoogleSignIn() = default;
  /** Exchanges an authorization code (with its PKCE verifier) for a verified identity. */
  virtual Result<GoogleIdentity> exchange(const std::string& code,
                                          const std::string& code_verifier) = 0;

  /**
   * The same exchange with the kind of failure kept: Fault::unavailable means Google could not
   * be reached or failed (the route answers 502), anything else is a refusal (401).
   */
  virtual Outcome<GoogleIdentity> sign_in(const std::string& code,
                                          const std::string& code_verifier) {
    auto identity = exchange(code, code_verifier);
    if (!identity) return problem(Fault::unauthorized, identity.error());
    return std::move(identity).value();
  }
};

}  // namespace veltra::server
