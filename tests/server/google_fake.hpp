// Test support for Google sign-in: an RSA signing key made per test run, ID tokens signed with
// it, and a fake Google (token endpoint and key set) on a loopback port.
#pragma once

#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "google/rsa_key.hpp"

namespace veltra::server::testing {

using nlohmann::json;

std::string base64url(std::string_view bytes);

class SigningKey {
 public:
  explicit SigningKey(std::string key_id);
  const std::string& key_id() const { return key_id_; }
  /** The public half as a JSON Web Key. */
  json jwk() const;
  google::PublicKey public_key() const { return key_; }
  /** A compact RS256 JSON Web Token; `key_id` overrides the "kid" header. */
  std::string sign(const json& claims, const std::string& key_id = "") const;

 private:
  std::string key_id_;
  google::PublicKey key_;  // holds the private half too
};

/** Claims of a fresh, valid Google ID token for `client_id` at `now_ms`. */
json google_claims(const std::string& client_id, std::int64_t now_ms);

/** Google's token endpoint ("/token") and key set ("/certs") on 127.0.0.1, port chosen freely. */
class FakeGoogle {
 public:
  explicit FakeGoogle(const SigningKey& key);
  ~FakeGoogle();
  std::string url(const std::string& path) const;

  /** The one code the token endpoint accepts, with the verifier it must come with. */
  void expect_code(const std::string& code, const std::string& verifier, json claims);
  /** The form fields of the last token request. */
  std::map<std::string, std::string> last_token_request();

 private:
  const SigningKey& key_;
  httplib::Server http_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::string code_;
  std::string verifier_;
  json claims_;
  std::map<std::string, std::string> last_request_;
};

}  // namespace veltra::server::testing
