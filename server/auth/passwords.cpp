/*
 * Hashes passwords with Argon2id under a fresh 16-byte random salt into an encoded string that
 * carries its own parameters, which verify_password reads back. burn_password_check spends the
 * same hashing cost and throws the result away.
 */
#include "auth/passwords.hpp"

#include <argon2.h>
#include <openssl/rand.h>

#include <array>
#include <vector>

namespace veltra::server {
namespace {

// OWASP's baseline for Argon2id: 19 MiB, two passes, one lane.
constexpr std::uint32_t kTimeCost = 2;
constexpr std::uint32_t kMemoryKiB = 19 * 1024;
constexpr std::uint32_t kLanes = 1;
constexpr std::size_t kSaltLength = 16;
constexpr std::size_t kHashLength = 32;

}  // namespace

Result<std::string> hash_password(std::string_view password) {
  std::array<unsigned char, kSaltLength> salt{};
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    return fail("The system's secure random source failed.");
  }
  // Argon2 sizes the buffer for the encoded string with these exact parameters.
  std::size_t length =
      argon2_encodedlen(kTimeCost, kMemoryKiB, kLanes, kSaltLength, kHashLength, Argon2_id);
  std::vector<char> encoded(length);
  int rc =
      argon2id_hash_encoded(kTimeCost, kMemoryKiB, kLanes, password.data(), password.size(),
                            salt.data(), salt.size(), kHashLength, encoded.data(), encoded.size());
  if (rc != ARGON2_OK)
    return fail(std::string("Password hashing failed: ") + argon2_error_message(rc));
  // The string is built from the C string, so it stops at the terminating NUL instead of keeping
  // the buffer's full length.
  return std::string(encoded.data());
}

bool verify_password(const std::string& encoded_hash, std::string_view password) {
  return argon2id_verify(encoded_hash.c_str(), password.data(), password.size()) == ARGON2_OK;
}

void burn_password_check(std::string_view password) {
  // The salt's value has no effect on anything kept, since the hash is discarded; the same cost
  // parameters keep the time close to a real check.
  std::array<unsigned char, kSaltLength> salt{};
  std::array<unsigned char, kHashLength> hash{};
  (void)argon2id_hash_raw(kTimeCost, kMemoryKiB, kLanes, password.data(), password.size(),
                          salt.data(), salt.size(), hash.data(), hash.size());
}

}  // namespace veltra::server
