// Record identifiers and bearer tokens from the system's secure random source, and token hashing.
#pragma once

#include <string>
#include <string_view>

namespace veltra::server {

/** A random version-4 UUID in lowercase text form. */
std::string new_id();

/** 256 random bits as unpadded base64url text (43 characters). */
std::string new_token();

/** SHA-256 of the text as lowercase hex: what the database keeps instead of a token. */
std::string sha256_hex(std::string_view text);

}  // namespace veltra::server
