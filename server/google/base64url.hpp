// Decoding of the unpadded base64url text that JSON Web Tokens and JSON Web Keys are made of.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltra::server::google {

/** The bytes of base64url text (RFC 4648 section 5, "=" padding optional); none when malformed. */
std::optional<std::string> decode_base64url(std::string_view text);

}  // namespace veltra::server::google
