/*
 * Turns Google's JSON Web Key Set into RSA keys by key id and keeps them in KeyCache. Under one
 * mutex, its key method decides whether to fetch again before it looks the id up. refresh replaces
 * the whole map and the fetch time only when both the download and the parse succeed.
 */
#include "google/key_set.hpp"

#include <nlohmann/json.hpp>

#include "google/base64url.hpp"
#include "google/web_client.hpp"

namespace veltra::server::google {
namespace {

constexpr std::int64_t kMaxAgeMs = 60 * 60 * 1000;
constexpr std::int64_t kMinRefetchMs = 60 * 1000;

std::string text_member(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Result<KeySet> parse_key_set(std::string_view document) {
  auto root = nlohmann::json::parse(document, nullptr, false);
  if (root.is_discarded() || !root.is_object() || !root.contains("keys") ||
      !root["keys"].is_array()) {
    return fail("Google's key set is not a JSON Web Key Set.");
  }
  KeySet keys;
  for (const auto& entry : root["keys"]) {
    // Entries that are not RSA, that name another algorithm or use, that lack a kid, or whose n or
    // e cannot be read are skipped, so one bad entry does not spoil the set. A missing alg or use
    // is accepted.
    if (!entry.is_object() || text_member(entry, "kty") != "RSA") continue;
    std::string alg = text_member(entry, "alg");
    std::string use = text_member(entry, "use");
    std::string kid = text_member(entry, "kid");
    if ((!alg.empty() && alg != "RS256") || (!use.empty() && use != "sig") || kid.empty()) continue;
    auto n = decode_base64url(text_member(entry, "n"));
    auto e = decode_base64url(text_member(entry, "e"));
    if (!n || !e) continue;
    auto key = rsa_public_key(*n, *e);
    if (key) keys.emplace(kid, std::move(*key));
  }
  return keys;
}

KeyCache::KeyCache(Fetch fetch, Clock clock) : fetch_(std::move(fetch)), clock_(std::move(clock)) {}

Outcome<Nothing> KeyCache::refresh(std::int64_t now) {
  auto document = fetch_();
  if (!document) return document.failure();
  auto keys = parse_key_set(*document);
  if (!keys) return problem(kGoogleUnreachable, keys.error());
  keys_ = std::move(*keys);
  fetched_at_ = now;
  fetched_ = true;
  return Nothing{};
}

Outcome<PublicKey> KeyCache::key(const std::string& key_id) {
  // Held across the fetch so that concurrent sign-ins share one download.
  std::lock_guard lock(mutex_);
  std::int64_t now = clock_();
  bool known = keys_.contains(key_id);
  bool stale = !fetched_ || now - fetched_at_ >= kMaxAgeMs;
  bool may_look_again = !fetched_ || now - fetched_at_ >= kMinRefetchMs;
  // Suppose the last fetch was at 0 s. An unknown kid at 30 s is refused without a download, but
  // at 61 s it triggers one. A known kid at 3600 s forces a refresh, and if that fails the old key
  // still answers. A failed refresh leaves fetched_at_ unchanged, so the next call tries again.
  if (stale || (!known && may_look_again)) {
    auto refreshed = refresh(now);
    // An old copy that holds the key still serves while Google cannot be reached.
    if (!refreshed && !known) return refreshed.failure();
  }
  auto it = keys_.find(key_id);
  if (it == keys_.end()) {
    return problem(Fault::unauthorized, "Google's sign-in token was signed with an unknown key.");
  }
  return it->second;
}

}  // namespace veltra::server::google
