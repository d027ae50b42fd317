/*
 * Provides the test side of Google sign-in. SigningKey generates a fresh 2048-bit RSA key pair,
 * publishes its public half as a JSON Web Key and signs claims into compact RS256 tokens, using
 * base64url without padding for every part. FakeGoogle runs an httplib server on a loopback port:
 * "/certs" serves the key's JWK set, and "/token" accepts only the code and verifier last given to
 * expect_code, answering with a token signed over the claims given there. The constructor binds,
 * starts the listener thread and waits until it runs, and the destructor stops and joins it. The
 * test thread and the server thread share the expected values and the last request under mutex_,
 * and FakeGoogle holds only a reference to its key, so the key must outlive it.
 */
#include "google_fake.hpp"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <stdexcept>

namespace veltra::server::testing {
namespace {

// unique_ptr deleters, so contexts and big numbers are freed on every path, including the throws
// below.
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BnFree {
  void operator()(BIGNUM* n) const { BN_free(n); }
};

// Reads an RSA parameter as big-endian unsigned bytes with no leading zeros, the form a JWK's "n"
// and "e" take before base64url; for an exponent of 65537 this gives the three bytes 01 00 01. It
// throws if the key has no such parameter.
std::string big_number_bytes(const EVP_PKEY* key, const char* name) {
  BIGNUM* raw = nullptr;
  if (!EVP_PKEY_get_bn_param(key, name, &raw)) throw std::runtime_error("no RSA parameter");
  // Ownership is taken only once the call has succeeded, so a failed lookup has nothing to free.
  std::unique_ptr<BIGNUM, BnFree> n(raw);
  std::string bytes(static_cast<std::size_t>(BN_num_bytes(n.get())), '\0');
  BN_bn2bin(n.get(), reinterpret_cast<unsigned char*>(bytes.data()));
  return bytes;
}

}  // namespace

std::string base64url(std::string_view bytes) {
  // EVP_EncodeBlock writes four characters per started group of three bytes, plus a terminating
  // NUL. For 5 bytes that is 4*((5+2)/3)+1 = 9.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                               reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()));
  // The returned length excludes the NUL, so this trims to the encoded text.
  out.resize(static_cast<std::size_t>(length));
  while (!out.empty() && out.back() == '=') out.pop_back();
  // Maps the standard alphabet to the URL-safe one after padding is stripped, so "hi" becomes
  // "aGk=" and then "aGk".
  for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return out;
}

SigningKey::SigningKey(std::string key_id) : key_id_(std::move(key_id)) {
  // Each construction makes a new key pair, so tokens from different SigningKey objects never
  // verify against each other's JWK.
  EVP_PKEY* raw = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048));
  if (!raw) throw std::runtime_error("RSA key generation failed");
  key_ = google::PublicKey(raw, google::PkeyFree{});
}

json SigningKey::jwk() const {
  return {{"kty", "RSA"},
          {"alg", "RS256"},
          {"use", "sig"},
          {"kid", key_id_},
          {"n", base64url(big_number_bytes(key_.get(), OSSL_PKEY_PARAM_RSA_N))},
          {"e", base64url(big_number_bytes(key_.get(), OSSL_PKEY_PARAM_RSA_E))}};
}

// The header's "kid" falls back to the key's own id when the argument is empty. Signing uses the
// two-call pattern: the first EVP_DigestSign with a null buffer reports the maximum length, and
// the second writes the signature and updates the length to the bytes actually used.
std::string SigningKey::sign(const json& claims, const std::string& key_id) const {
  json header = {{"alg", "RS256"}, {"typ", "JWT"}, {"kid", key_id.empty() ? key_id_ : key_id}};
  std::string input = base64url(header.dump()) + "." + base64url(claims.dump());
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
  std::size_t length = 0;
  // EVP_DigestSignInit takes a non-const key, although signing does not change it.
  auto* key = const_cast<EVP_PKEY*>(key_.get());
  auto* data = reinterpret_cast<const unsigned char*>(input.data());
  if (EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
      EVP_DigestSign(context.get(), nullptr, &length, data, input.size()) != 1) {
    throw std::runtime_error("signing failed");
  }
  std::string signature(length, '\0');
  if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                     data, input.size()) != 1) {
    throw std::runtime_error("signing failed");
  }
  signature.resize(length);
  return input + "." + base64url(signature);
}

// JWT times are in whole seconds, and the token expires an hour after issue; now_ms
// 1'750'000'000'000 gives iat 1'750'000'000 and exp 1'750'003'600.
json google_claims(const std::string& client_id, std::int64_t now_ms) {
  std::int64_t now = now_ms / 1000;
  return {{"iss", "https://accounts.google.com"},
          {"aud", client_id},
          {"azp", client_id},
          {"sub", "110248495921238986420"},
          {"email", "grace@example.com"},
          {"email_verified", true},
          {"name", "Grace Hopper"},
          {"picture", "https://lh3.googleusercontent.com/a/grace"},
          {"iat", now},
          {"exp", now + 3600}};
}

FakeGoogle::FakeGoogle(const SigningKey& key) : key_(key) {
  // The key set is built from the key on every request, as a one-element "keys" array.
  http_.Get("/certs", [this](const httplib::Request&, httplib::Response& response) {
    response.set_content(json{{"keys", json::array({key_.jwk()})}}.dump(), "application/json");
  });
  http_.Post("/token", [this](const httplib::Request& request, httplib::Response& response) {
    // The lock covers recording and checking, so expect_code cannot change the expected values
    // halfway through a request.
    std::lock_guard lock(mutex_);
    // The record is replaced on every request, including rejected ones.
    last_request_.clear();
    for (const auto& [name, value] : request.params) last_request_[name] = value;
    if (request.get_param_value("code") != code_ ||
        request.get_param_value("code_verifier") != verifier_) {
      // Google's own answer to a bad code or verifier is a 400 with error invalid_grant.
      response.status = 400;
      response.set_content(R"({"error":"invalid_grant","error_description":"Bad Request"})",
                           "application/json");
      return;
    }
    response.set_content(json{{"id_token", key_.sign(claims_)}, {"token_type", "Bearer"}}.dump(),
                         "application/json");
  });
  // Binding before the thread starts fixes port_, so url() works as soon as the constructor
  // returns.
  port_ = http_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { http_.listen_after_bind(); });
  while (!http_.is_running()) std::this_thread::yield();
}

// stop makes listen_after_bind return, so the join cannot block forever.
FakeGoogle::~FakeGoogle() {
  http_.stop();
  thread_.join();
}

std::string FakeGoogle::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void FakeGoogle::expect_code(const std::string& code, const std::string& verifier, json claims) {
  std::lock_guard lock(mutex_);
  code_ = code;
  verifier_ = verifier;
  claims_ = std::move(claims);
}

std::map<std::string, std::string> FakeGoogle::last_token_request() {
  std::lock_guard lock(mutex_);
  return last_request_;
}

}  // namespace veltra::server::testing
