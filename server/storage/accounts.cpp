/*
 * Keeps users, their sessions and the tokens of each session. Tokens are stored only as
 * `sha256_hex` hashes, so the plain token exists only in the returned `TokenPair`. `open_session`
 * creates a session and its first pair. `user_for_access_token` resolves requests to a user.
 * `rotate_refresh_token` marks a refresh token as used and issues a new pair for the same session.
 * `close_sessions` deletes sessions. Every change runs inside a single `db.write` callback, and
 * every e-mail lookup goes through `email_key`.
 */
#include "storage/accounts.hpp"

#include "auth/secure_random.hpp"

namespace veltra::server::storage {
namespace {

// One message covers unknown, expired and reused refresh tokens, so the caller cannot tell them
// apart.
const char* kSessionRefused = "The refresh token is invalid or has expired. Please sign in again.";

// Both tokens belong to the same session and expire at `now` plus their own lifetime. Must run
// inside a write.
TokenPair issue_pair(const Sql& sql, const Id& session_id, TokenLifetimes lifetimes,
                     std::int64_t now) {
  TokenPair pair{new_token(), new_token()};
  sql.query("INSERT INTO access_tokens (token_hash, session_id, expires_at) VALUES (?, ?, ?)",
            sha256_hex(pair.access_token), session_id, now + lifetimes.access_ms)
      .run();
  sql.query("INSERT INTO refresh_tokens (token_hash, session_id, expires_at) VALUES (?, ?, ?)",
            sha256_hex(pair.refresh_token), session_id, now + lifetimes.refresh_ms)
      .run();
  return pair;
}

// Expects id, name, email and avatar_url as columns 0 to 3, so every SELECT passed here has to
// list them first and in that order.
User read_user(const Statement& row) {
  return User{row.text(0), row.text(1), row.text(2), row.text(3)};
}

}  // namespace

std::string email_key(const Database& db, std::string_view email) {
  auto first = email.find_first_not_of(" \t\r\n");
  auto last = email.find_last_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return db.folder().fold(email.substr(first, last - first + 1));
}

Outcome<User> create_user(Database& db, const NewAccount& account, std::int64_t now) {
  std::string key = email_key(db, account.email);
  return db.write([&](Sql& sql) -> Outcome<User> {
    // The duplicate check and the insert run in the same write callback.
    auto existing = sql.query("SELECT 1 FROM users WHERE email_key = ?", key);
    if (existing.step()) {
      return problem(Fault::conflict, "An account with this email already exists.");
    }
    // The address is stored as typed; the folded key is used only for matching.
    User user{new_id(), account.name, account.email, ""};
    sql.query(
           "INSERT INTO users (id, name, email, email_key, password_hash, created_at) "
           "VALUES (?, ?, ?, ?, ?, ?)",
           user.id, user.name, user.email, key, account.password_hash, now)
        .run();
    return user;
  });
}

Outcome<std::optional<Credentials>> find_credentials(Database& db, std::string_view email) {
  std::string key = email_key(db, email);
  return db.read([&](Sql& sql) -> Outcome<std::optional<Credentials>> {
    auto row = sql.query(
        "SELECT id, name, email, avatar_url, password_hash FROM users WHERE email_key = ?", key);
    if (!row.step()) return std::optional<Credentials>();
    auto hash = row.optional_text(4);
    // No row and a row without a password hash both give an empty result.
    if (!hash) return std::optional<Credentials>();  // an account without a password
    return std::optional<Credentials>(Credentials{read_user(row), *hash});
  });
}

Outcome<std::optional<User>> find_user(Database& db, const Id& user_id) {
  return db.read([&](Sql& sql) -> Outcome<std::optional<User>> {
    auto row = sql.query("SELECT id, name, email, avatar_url FROM users WHERE id = ?", user_id);
    if (!row.step()) return std::optional<User>();
    return std::optional<User>(read_user(row));
  });
}

Outcome<User> google_user(Database& db, const GoogleIdentity& identity, std::int64_t now) {
  std::string key = email_key(db, identity.email);
  return db.write([&](Sql& sql) -> Outcome<User> {
    auto by_subject = sql.query(
        "SELECT id, name, email, avatar_url FROM users WHERE google_sub = ?", identity.subject);
    // An account already linked to this Google subject wins over any e-mail match.
    if (by_subject.step()) return read_user(by_subject);
    auto by_email =
        sql.query("SELECT id, name, email, avatar_url FROM users WHERE email_key = ?", key);
    // Short-circuiting means an empty key never runs the e-mail query, so it never counts as a
    // match.
    bool has_account = !key.empty() && by_email.step();
    // Only an address Google vouches for may take over an account or name a new one.
    if (!identity.email_verified) {
      if (has_account) {
        return problem(Fault::conflict,
                       "An account with this email already exists. Sign in with your password.");
      }
      return problem(Fault::unauthorized, "Google did not confirm this account's email address.");
    }
    if (key.empty()) return problem(Fault::unauthorized, "Google did not share an email address.");
    if (has_account) {
      User user = read_user(by_email);
      // Linking the account means later sign-ins match by subject; its name and avatar are not
      // changed.
      sql.query("UPDATE users SET google_sub = ? WHERE id = ?", identity.subject, user.id).run();
      return user;
    }
    // The new account has no password hash, so `find_credentials` reports nothing for it.
    User user{new_id(), identity.name, identity.email, identity.picture_url};
    sql.query(
           "INSERT INTO users (id, name, email, email_key, avatar_url, google_sub, created_at) "
           "VALUES (?, ?, ?, ?, ?, ?, ?)",
           user.id, user.name, user.email, key, user.avatar_url, identity.subject, now)
        .run();
    return user;
  });
}

Outcome<TokenPair> open_session(Database& db, const Id& user_id, TokenLifetimes lifetimes,
                                std::int64_t now) {
  return db.write([&](Sql& sql) -> Outcome<TokenPair> {
    // Housekeeping rides along with sign-ins, which are rare, so expired rows do not pile up.
    sql.query("DELETE FROM access_tokens WHERE expires_at <= ?", now).run();
    sql.query("DELETE FROM refresh_tokens WHERE expires_at <= ?", now).run();
    sql.query(
           "DELETE FROM sessions WHERE user_id = ? AND NOT EXISTS "
           "(SELECT 1 FROM refresh_tokens r WHERE r.session_id = sessions.id)",
           user_id)
        .run();
    // Each sign-in gets its own session, so a user may hold several at once.
    Id session_id = new_id();
    sql.query("INSERT INTO sessions (id, user_id, created_at) VALUES (?, ?, ?)", session_id,
              user_id, now)
        .run();
    return issue_pair(sql, session_id, lifetimes, now);
  });
}

Outcome<Id> user_for_access_token(Database& db, const std::string& access_token, std::int64_t now) {
  // Only hashes are stored, so the lookup is done by hash. Expiry is strict: a token whose
  // `expires_at` equals `now` is refused.
  std::string hash = sha256_hex(access_token);
  return db.read([&](Sql& sql) -> Outcome<Id> {
    auto row = sql.query(
        "SELECT s.user_id FROM access_tokens a JOIN sessions s ON s.id = a.session_id "
        "WHERE a.token_hash = ? AND a.expires_at > ?",
        hash, now);
    if (!row.step()) {
      return problem(Fault::unauthorized,
                     "The access token is invalid or has expired. Please sign in again.");
    }
    return row.text(0);
  });
}

Outcome<TokenPair> rotate_refresh_token(Database& db, const std::string& refresh_token,
                                        TokenLifetimes lifetimes, std::int64_t now) {
  std::string hash = sha256_hex(refresh_token);
  // The revocation on reuse must be committed, so the work reports it as a value, not a Problem.
  auto rotated = db.write([&](Sql& sql) -> Outcome<std::optional<TokenPair>> {
    auto row = sql.query(
        "SELECT session_id, expires_at, used_at FROM refresh_tokens WHERE token_hash = ?", hash);
    if (!row.step()) return problem(Fault::unauthorized, kSessionRefused);
    Id session_id = row.text(0);
    // A token with `used_at` set is being presented a second time. Its session is deleted and an
    // empty value is returned, so the write commits before the caller is refused.
    if (row.optional_integer(2)) {
      sql.query("DELETE FROM sessions WHERE id = ?", session_id).run();
      return std::optional<TokenPair>();
    }
    // Checked after reuse, so even an expired token that was already used still revokes its
    // session.
    if (row.integer(1) <= now) return problem(Fault::unauthorized, kSessionRefused);
    // The old token is kept and marked, rather than deleted, so a later replay of it is recognised
    // as reuse.
    sql.query("UPDATE refresh_tokens SET used_at = ? WHERE token_hash = ?", now, hash).run();
    // Drops the session's earlier access tokens, so only the new pair works.
    sql.query("DELETE FROM access_tokens WHERE session_id = ?", session_id).run();
    return std::optional<TokenPair>(issue_pair(sql, session_id, lifetimes, now));
  });
  // Passes on database failures and the refusals for unknown or expired tokens.
  if (!rotated) return rotated.failure();
  if (!*rotated) return problem(Fault::unauthorized, kSessionRefused);
  return **rotated;
}

Outcome<Nothing> close_sessions(Database& db, const std::string& refresh_token,
                                const std::string& access_token) {
  return db.write([&](Sql& sql) -> Outcome<Nothing> {
    // Either token may be empty and is then skipped. If the two tokens name different sessions,
    // both sessions are deleted; an unknown hash matches no row.
    if (!refresh_token.empty()) {
      sql.query(
             "DELETE FROM sessions WHERE id IN "
             "(SELECT session_id FROM refresh_tokens WHERE token_hash = ?)",
             sha256_hex(refresh_token))
          .run();
    }
    if (!access_token.empty()) {
      sql.query(
             "DELETE FROM sessions WHERE id IN "
             "(SELECT session_id FROM access_tokens WHERE token_hash = ?)",
             sha256_hex(access_token))
          .run();
    }
    return Nothing{};
  });
}

}  // namespace veltra::server::storage
