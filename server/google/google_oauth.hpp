// Google sign-in for the desktop app: the authorization code and PKCE verifier are exchanged at
// Google's token endpoint and the ID token that comes back is verified against Google's keys.
#pragma once

#include "auth/google_sign_in.hpp"
#include "core/clock.hpp"
#include "google/google_config.hpp"
#include "google/key_set.hpp"

namespace veltra::server::google {

class GoogleOAuth final : public GoogleSignIn {
 public:
  GoogleOAuth(GoogleConfig config, Clock clock);

  Outcome<GoogleIdentity> sign_in(const std::string& code,
                                  const std::string& code_verifier) override;

  Result<GoogleIdentity> exchange(const std::string& code,
                                  const std::string& code_verifier) override;

 private:
  Outcome<std::string> id_token_for(const std::string& code, const std::string& code_verifier);

  GoogleConfig config_;
  Clock clock_;
  KeyCache keys_;
};

}  // namespace veltra::server::google
