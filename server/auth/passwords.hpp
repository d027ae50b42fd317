// Argon2id password hashes in the self-describing PHC string form.
#pragma once

#include <string>
#include <string_view>

#include "veltra/result.hpp"

namespace veltra::server {

Result<std::string> hash_password(std::string_view password);

/** True when the password matches the stored hash; false for any malformed hash. */
bool verify_password(const std::string& encoded_hash, std::string_view password);

/**
 * Spends the same work as a real verification; used when the e-mail is unknown so that the
 * answer's timing does not tell which addresses have accounts.
 */
void burn_password_check(std::string_view password);

}  // namespace veltra::server
