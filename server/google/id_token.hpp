// Verification of the ID token Google returns from the code exchange: an RS256-signed JSON Web
// Token whose issuer, audience and expiry must all hold before its identity is believed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/google_sign_in.hpp"
#include "core/outcome.hpp"
#include "google/rsa_key.hpp"

namespace veltra::server::google {

struct IdTokenRules {
  std::string client_id;             // the only audience accepted
  std::vector<std::string> issuers;  // any one of them is accepted
};

/** Finds a signing key by its key id. */
using KeyLookup = std::function<Outcome<PublicKey>(const std::string& key_id)>;

/**
 * The identity in `token` once its signature, issuer, audience and expiry check out at `now_ms`;
 * unauthorized otherwise, or the lookup's own problem when the keys cannot be had.
 */
Outcome<GoogleIdentity> verify_id_token(std::string_view token, const IdTokenRules& rules,
                                        const KeyLookup& key_for, std::int64_t now_ms);

}  // namespace veltra::server::google
