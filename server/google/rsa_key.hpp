// RSA public keys built from JSON Web Key members and RS256 signature checks, on OpenSSL 3.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <string_view>

#include "veltra/result.hpp"

namespace veltra::server::google {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using PublicKey = std::shared_ptr<const EVP_PKEY>;

/** The RSA public key with modulus `n` and exponent `e`, both big-endian bytes. */
Result<PublicKey> rsa_public_key(std::string_view modulus, std::string_view exponent);

/** True when `signature` is an RSASSA-PKCS1-v1_5 SHA-256 signature of `message` by `key`. */
bool verify_rs256(const PublicKey& key, std::string_view message, std::string_view signature);

}  // namespace veltra::server::google
