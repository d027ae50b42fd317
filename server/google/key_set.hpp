// Google's signing keys: the JSON Web Key Set read into RSA keys by key id, and the cache that
// keeps it between sign-ins.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "core/outcome.hpp"
#include "google/rsa_key.hpp"
#include "veltra/result.hpp"

namespace veltra::server::google {

using KeySet = std::map<std::string, PublicKey>;

/** The RS256 signing keys of a JSON Web Key Set document; other keys are skipped. */
Result<KeySet> parse_key_set(std::string_view document);

/**
 * Fetches the key set when first needed, again once it is an hour old, and early when a token
 * names a key it does not hold (Google rotates keys), but at most once a minute for that reason
 * so that forged key ids cannot make the server hammer Google. Safe to use from many threads.
 */
class KeyCache {
 public:
  using Fetch = std::function<Outcome<std::string>()>;  // the key set document

  KeyCache(Fetch fetch, Clock clock);

  /** The key with id `key_id`; unauthorized when Google has no such key. */
  Outcome<PublicKey> key(const std::string& key_id);

 private:
  Outcome<Nothing> refresh(std::int64_t now);

  Fetch fetch_;
  Clock clock_;
  std::mutex mutex_;
  KeySet keys_;
  std::int64_t fetched_at_ = 0;
  bool fetched_ = false;
};

}  // namespace veltra::server::google
