#include "google/base64url.hpp"

#include <openssl/evp.h>

namespace veltra::server::google {

std::optional<std::string> decode_base64url(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  if (text.size() % 4 == 1) return std::nullopt;

  // OpenSSL decodes only the standard alphabet with padding, so translate before handing over;
  // the translation also rejects the standard alphabet's "+" and "/", which base64url forbids.
  std::string standard;
  standard.reserve(text.size() + 3);
  for (char c : text) {
    if (c == '+' || c == '/') return std::nullopt;
    standard.push_back(c == '-' ? '+' : c == '_' ? '/' : c);
  }
  std::size_t padding = (4 - standard.size() % 4) % 4;
  standard.append(padding, '=');

  std::string bytes(standard.size() / 4 * 3, '\0');
  int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                reinterpret_cast<const unsigned char*>(standard.data()),
                                static_cast<int>(standard.size()));
  if (written < 0) return std::nullopt;
  // EVP_DecodeBlock counts the bytes behind the padding as zeros.
  bytes.resize(static_cast<std::size_t>(written) - padding);
  return bytes;
}

}  // namespace veltra::server::google
