/*
 * Builds OpenSSL 3 public keys from the raw modulus and exponent of a JSON Web Key and checks
 * RS256 signatures with them. Each OpenSSL object is held in a unique_ptr with a matching free
 * functor, so every early return releases whatever was made so far.
 */
#include "google/rsa_key.hpp"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/param_build.h>

namespace veltra::server::google {
namespace {

struct BnFree {
  void operator()(BIGNUM* n) const { BN_free(n); }
};
struct ParamBuildFree {
  void operator()(OSSL_PARAM_BLD* b) const { OSSL_PARAM_BLD_free(b); }
};
struct ParamFree {
  void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// Reads the bytes as an unsigned big-endian number; the pointer is null when OpenSSL cannot build
// it.
std::unique_ptr<BIGNUM, BnFree> big_number(std::string_view bytes) {
  return std::unique_ptr<BIGNUM, BnFree>(
      BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()),
                static_cast<int>(bytes.size()), nullptr));
}

}  // namespace

Result<PublicKey> rsa_public_key(std::string_view modulus, std::string_view exponent) {
  if (modulus.empty() || exponent.empty())
    return fail("The RSA key lacks its modulus or exponent.");
  auto n = big_number(modulus);
  auto e = big_number(exponent);
  std::unique_ptr<OSSL_PARAM_BLD, ParamBuildFree> build(OSSL_PARAM_BLD_new());
  if (!n || !e || !build || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
      !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get())) {
    return fail("The RSA key could not be read.");
  }
  std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(build.get()));
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> context(
      EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* raw = nullptr;
  if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0 ||
      EVP_PKEY_fromdata(context.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0) {
    return fail("The RSA key could not be read.");
  }
  // On success the new key is owned by the returned shared_ptr, and PkeyFree releases it with
  // EVP_PKEY_free when the last copy goes away.
  return PublicKey(raw, PkeyFree{});
}

bool verify_rs256(const PublicKey& key, std::string_view message, std::string_view signature) {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
  // OpenSSL's verify API takes a non-const key but does not modify it.
  auto* pkey = const_cast<EVP_PKEY*>(key.get());
  // EVP_DigestVerify gives 1 for a valid signature, 0 for a mismatch and a negative value on
  // error; comparing with 1 turns both failures into false.
  return context &&
         EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, pkey) == 1 &&
         EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

}  // namespace veltra::server::google
