/*
 * Checks a Google ID token in a fixed order: the three dot-separated parts are base64url-decoded,
 * the header must name RS256 and a key id the lookup can resolve, and the signature must verify
 * before issuer, audience and expiry are checked and the identity is read. Every rejection is
 * unauthorized, except a key lookup failure, which passes through unchanged.
 */
#include "google/id_token.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "google/base64url.hpp"

namespace veltra::server::google {
namespace {

using nlohmann::json;

// Tolerated difference between our clock and Google's.
constexpr std::int64_t kClockSkewSeconds = 60;

Problem rejected(const std::string& why) {
  return problem(Fault::unauthorized, "Google's sign-in token was rejected: " + why);
}

// None when the part is not base64url or not a JSON object; parsing without exceptions turns
// malformed JSON into a discarded value instead of a throw.
std::optional<json> json_part(std::string_view part) {
  auto bytes = decode_base64url(part);
  if (!bytes) return std::nullopt;
  auto value = json::parse(*bytes, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

// Empty when the member is missing or not a string, so callers can compare against expected values
// without a separate presence check.
std::string text(const json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "aud" may be one string or an array of strings; an empty client_id never matches.
bool audience_matches(const json& claims, const std::string& client_id) {
  auto it = claims.find("aud");
  if (it == claims.end() || client_id.empty()) return false;
  if (it->is_string()) return *it == client_id;
  if (!it->is_array()) return false;
  return std::any_of(it->begin(), it->end(),
                     [&](const json& aud) { return aud.is_string() && aud == client_id; });
}

// Google has sent email_verified both as a boolean and as the text "true".
bool verified(const json& claims) {
  auto it = claims.find("email_verified");
  if (it == claims.end()) return false;
  return (it->is_boolean() && it->get<bool>()) || (it->is_string() && *it == "true");
}

}  // namespace

Outcome<GoogleIdentity> verify_id_token(std::string_view token, const IdTokenRules& rules,
                                        const KeyLookup& key_for, std::int64_t now_ms) {
  auto first_dot = token.find('.');
  auto second_dot =
      first_dot == std::string_view::npos ? first_dot : token.find('.', first_dot + 1);
  // Exactly two dots are required: "a.b" has no second dot and "a.b.c.d" has a third, so both are
  // rejected.
  if (second_dot == std::string_view::npos || token.find('.', second_dot + 1) != token.npos) {
    return rejected("it is not a signed JSON Web Token.");
  }
  auto header = json_part(token.substr(0, first_dot));
  auto claims = json_part(token.substr(first_dot + 1, second_dot - first_dot - 1));
  auto signature = decode_base64url(token.substr(second_dot + 1));
  if (!header || !claims || !signature) return rejected("it is not a signed JSON Web Token.");

  // The algorithm is fixed here, never taken from the token, so "none" or HMAC tricks fail.
  if (text(*header, "alg") != "RS256") return rejected("it is not signed with RS256.");
  auto key = key_for(text(*header, "kid"));
  if (!key) return key.failure();
  // The signed input is the header and claims as they appear in the token, dot included, not the
  // decoded JSON.
  if (!verify_rs256(*key, token.substr(0, second_dot), *signature)) {
    return rejected("its signature does not match Google's key.");
  }

  const std::string issuer = text(*claims, "iss");
  if (std::find(rules.issuers.begin(), rules.issuers.end(), issuer) == rules.issuers.end()) {
    return rejected("it was not issued by Google.");
  }
  if (!audience_matches(*claims, rules.client_id)) {
    return rejected("it was issued to another application.");
  }
  auto exp = claims->find("exp");
  if (exp == claims->end() || !exp->is_number()) return rejected("it has no expiry time.");
  // exp is in seconds and now_ms in milliseconds. With exp 1000, a now of 1059999 ms (1059.999 s)
  // still passes, while 1060000 ms gives 1000 + 60 <= 1060 and is rejected.
  if (exp->get<double>() + kClockSkewSeconds <= static_cast<double>(now_ms) / 1000) {
    return rejected("it has expired.");
  }

  GoogleIdentity identity;
  identity.subject = text(*claims, "sub");
  if (identity.subject.empty()) return rejected("it names no Google account.");
  identity.email = text(*claims, "email");
  identity.email_verified = verified(*claims);
  identity.name = text(*claims, "name");
  identity.picture_url = text(*claims, "picture");
  return identity;
}

}  // namespace veltra::server::google
