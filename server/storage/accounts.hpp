// Users, their sign-ins (sessions) and the hashed tokens of each sign-in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "auth/google_sign_in.hpp"
#include "core/outcome.hpp"
#include "model/records.hpp"
#include "storage/database.hpp"

namespace veltra::server::storage {

struct User {
  Id id;
  std::string name;
  std::string email;
  std::string avatar_url;
};

struct Credentials {
  User user;
  std::string password_hash;
};

struct TokenPair {
  std::string access_token;
  std::string refresh_token;
};

struct TokenLifetimes {
  std::int64_t access_ms;
  std::int64_t refresh_ms;
};

struct NewAccount {
  std::string name;
  std::string email;
  std::string password_hash;
};

/** The form under which an e-mail is unique and looked up: trimmed and case-folded. */
std::string email_key(const Database& db, std::string_view email);

/** Fails with a conflict when the e-mail already has an account. */
Outcome<User> create_user(Database& db, const NewAccount& account, std::int64_t now);
Outcome<std::optional<Credentials>> find_credentials(Database& db, std::string_view email);
Outcome<std::optional<User>> find_user(Database& db, const Id& user_id);

/**
 * The account of a verified Google identity: found by Google's account id, else joined to the
 * account of the same verified e-mail, else created.
 */
Outcome<User> google_user(Database& db, const GoogleIdentity& identity, std::int64_t now);

/** Starts a sign-in and hands out its first token pair. */
Outcome<TokenPair> open_session(Database& db, const Id& user_id, TokenLifetimes lifetimes,
                                std::int64_t now);
/** The user an unexpired access token belongs to. */
Outcome<Id> user_for_access_token(Database& db, const std::string& access_token, std::int64_t now);
/**
 * Trades a refresh token for a new pair. A token that was already traded means it leaked or
 * raced: the whole sign-in is revoked and the caller is refused.
 */
Outcome<TokenPair> rotate_refresh_token(Database& db, const std::string& refresh_token,
                                        TokenLifetimes lifetimes, std::int64_t now);
/** Ends the sign-ins the given tokens belong to; unknown tokens are ignored. */
Outcome<Nothing> close_sessions(Database& db, const std::string& refresh_token,
                                const std::string& access_token);

}  // namespace veltra::server::storage
