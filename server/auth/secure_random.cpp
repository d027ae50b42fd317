/*
 * Draws random bytes and formats them as version-4 UUIDs or as unpadded base64url tokens, and
 * hex-encodes SHA-256 digests. A failing random source throws instead of returning weaker output.
 */
#include "auth/secure_random.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdio>
#include <stdexcept>

namespace veltra::server {
namespace {

template <std::size_t N>
std::array<unsigned char, N> random_bytes() {
  std::array<unsigned char, N> bytes{};
  // RAND_bytes only fails when the system entropy source is broken; carrying on would hand
  // out guessable tokens, so this is the one place the server gives up.
  if (RAND_bytes(bytes.data(), static_cast<int>(N)) != 1) {
    throw std::runtime_error("the system's secure random source failed");
  }
  return bytes;
}

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

std::string new_id() {
  auto b = random_bytes<16>();
  // Sets the high nibble of byte 6 to 4 and the top two bits of byte 8 to 10, which are the UUID
  // version-4 and variant markings.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < b.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout: 32 hex digits plus 4 dashes
    // make 36 characters.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0x0F];
  }
  return out;
}

std::string new_token() {
  auto bytes = random_bytes<32>();
  // 32 bytes encode to 44 characters ending in one '=', and EVP_EncodeBlock adds a NUL, so 48
  // leaves room.
  std::array<unsigned char, 48> encoded{};
  int length = EVP_EncodeBlock(encoded.data(), bytes.data(), static_cast<int>(bytes.size()));
  std::string out;
  for (int i = 0; i < length; ++i) {
    char c = static_cast<char>(encoded[static_cast<std::size_t>(i)]);
    if (c == '=') break;
    // Dropping the padding and swapping '+' and '/' for '-' and '_' leaves 43 URL-safe characters.
    out += c == '+' ? '-' : c == '/' ? '_' : c;
  }
  return out;
}

std::string sha256_hex(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // SHA-256 gives 32 bytes, so the result is 64 hex characters.
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0F];
  }
  return out;
}

}  // namespace veltra::server
