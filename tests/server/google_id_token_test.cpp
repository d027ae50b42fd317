// The ID token verifier and the key cache, against tokens signed with keys made for the test.
#include <gtest/gtest.h>

#include "google/base64url.hpp"
#include "google/id_token.hpp"
#include "google/key_set.hpp"
#include "google_fake.hpp"

namespace veltra::server::testing {
namespace {

using google::IdTokenRules;
using google::PublicKey;
using google::verify_id_token;

// Clock time in milliseconds; the verifier compares token times, which are in seconds, against it.
constexpr std::int64_t kNow = 1'750'000'000'000;
// Our client id, and both accepted issuer forms: with and without the scheme.
const IdTokenRules kRules{"veltra-desktop", {"https://accounts.google.com", "accounts.google.com"}};

// Function-local statics generate each RSA key once per run, and all tests share them.
const SigningKey& google_key() {
  static const SigningKey key("google-key-1");
  return key;
}
const SigningKey& other_key() {
  static const SigningKey key("someone-else");
  return key;
}

// Stands in for the key cache. Only google_key's id resolves; any other kid gives the unauthorized
// problem that the "unknown key" case looks for.
Outcome<PublicKey> lookup(const std::string& kid) {
  if (kid == google_key().key_id()) return google_key().public_key();
  return problem(Fault::unauthorized, "Google's sign-in token was signed with an unknown key.");
}

// Takes its argument by value, so each case changes one claim of its own copy and leaves `good`
// intact.
json with(json claims, const std::string& name, json value) {
  claims[name] = std::move(value);
  return claims;
}

// The token is built lazily, so a signing failure shows up under the case's trace.
struct TokenCase {
  std::string name;
  std::function<std::string()> token;
  std::string expected_error;  // empty: accepted
};

// Every case is checked the same way: an accepted token must yield the expected subject, and a
// rejected one must fail as unauthorized with the expected phrase in its message.
TEST(GoogleIdToken, AcceptsOnlyGoogleSignedUnexpiredTokensForOurClient) {
  const json good = google_claims("veltra-desktop", kNow);
  const std::vector<TokenCase> cases = {
      {"good token", [&] { return google_key().sign(good); }, ""},
      {"issuer without scheme",
       [&] { return google_key().sign(with(good, "iss", "accounts.google.com")); }, ""},
      {"audience list holding our client",
       [&] {
         // An "aud" array passes as long as one entry is our client id.
         return google_key().sign(with(good, "aud", {"other", "veltra-desktop"}));
       },
       ""},
      {"bad signature", [&] { return other_key().sign(good, google_key().key_id()); },
       "signature does not match"},
      {"tampered claims",
       [&] {
         // Swaps only the payload between the first and second dots and keeps the original header
         // and signature, so the signature covers different bytes.
         std::string token = google_key().sign(good);
         auto dot = token.find('.');
         auto dot2 = token.find('.', dot + 1);
         // substr(dot2) keeps the leading dot and the original signature.
         return token.substr(0, dot + 1) + base64url(with(good, "sub", "attacker").dump()) +
                token.substr(dot2);
       },
       "signature does not match"},
      {"wrong audience", [&] { return google_key().sign(with(good, "aud", "another-app")); },
       "issued to another application"},
      {"wrong issuer", [&] { return google_key().sign(with(good, "iss", "https://evil.example")); },
       "not issued by Google"},
      {"expired", [&] { return google_key().sign(with(good, "exp", kNow / 1000 - 3600)); },
       "has expired"},
      {"no expiry", [&] { return google_key().sign(with(good, "exp", nullptr)); },
       "no expiry time"},
      {"no subject", [&] { return google_key().sign(with(good, "sub", "")); },
       "names no Google account"},
      {"unknown key id", [&] { return other_key().sign(good); }, "unknown key"},
      {"unsigned (alg none)",
       [&] {
         // Header with alg "none" and an empty signature after the trailing dot, so verification
         // must refuse it before looking up any key.
         return base64url(R"({"alg":"none","kid":"google-key-1"})") + "." + base64url(good.dump()) +
                ".";
       },
       "not signed with RS256"},
      {"malformed: one part", [] { return std::string("not-a-token"); }, "not a signed JSON"},
      {"malformed: four parts", [&] { return google_key().sign(good) + ".x"; },
       "not a signed JSON"},
      {"malformed: header not JSON",
       [&] { return base64url("{oops") + "." + base64url(good.dump()) + ".AAAA"; },
       "not a signed JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Calling c.token() here signs each case inside its own trace.
    auto identity = verify_id_token(c.token(), kRules, lookup, kNow);
    if (c.expected_error.empty()) {
      ASSERT_TRUE(identity) << identity.failure().message;
      EXPECT_EQ(identity->subject, "110248495921238986420");
    } else {
      ASSERT_FALSE(identity);
      // Every kind of rejection must share the unauthorized fault.
      EXPECT_EQ(identity.failure().fault, Fault::unauthorized);
      EXPECT_NE(identity.failure().message.find(c.expected_error), std::string::npos)
          << identity.failure().message;
    }
  }
}

TEST(GoogleIdToken, ReadsTheIdentityClaims) {
  // A string "true" for email_verified is read as true, alongside the JSON boolean checked below.
  json claims = with(google_claims("veltra-desktop", kNow), "email_verified", "true");
  auto identity = verify_id_token(google_key().sign(claims), kRules, lookup, kNow);
  ASSERT_TRUE(identity) << identity.failure().message;
  EXPECT_EQ(identity->email, "grace@example.com");
  EXPECT_TRUE(identity->email_verified);
  EXPECT_EQ(identity->name, "Grace Hopper");
  EXPECT_EQ(identity->picture_url, "https://lh3.googleusercontent.com/a/grace");

  claims["email_verified"] = false;
  identity = verify_id_token(google_key().sign(claims), kRules, lookup, kNow);
  ASSERT_TRUE(identity);
  EXPECT_FALSE(identity->email_verified);
}

// "aGk" and "aGk=" both decode to "hi", so padding is optional. "-_8" uses the URL alphabet and
// gives the bytes fb ff. The standard-alphabet "+/8", a lone character that cannot make a byte,
// and "!" all fail.
TEST(GoogleBase64Url, DecodesWithAndWithoutPaddingAndRejectsOtherAlphabets) {
  EXPECT_EQ(google::decode_base64url("aGk"), "hi");
  EXPECT_EQ(google::decode_base64url("aGk="), "hi");
  EXPECT_EQ(google::decode_base64url("-_8"), std::string("\xfb\xff", 2));
  EXPECT_EQ(google::decode_base64url(""), "");
  EXPECT_FALSE(google::decode_base64url("+/8"));
  EXPECT_FALSE(google::decode_base64url("a"));
  EXPECT_FALSE(google::decode_base64url("a!b="));
}

// The key cache, fed by a fake fetch whose document the test swaps.
class GoogleKeyCache : public ::testing::Test {
 protected:
  std::int64_t now_ = kNow;
  int fetches_ = 0;
  std::string document_ = key_set({google_key()});
  bool reachable_ = true;
  // The fake fetch counts calls, fails with "down" while unreachable_ is false, and serves
  // document_ otherwise. The clock reads now_. Those fields are declared first, so they are set
  // before the cache can use them.
  google::KeyCache cache_{[this]() -> Outcome<std::string> {
                            ++fetches_;
                            if (!reachable_) return problem(Fault::unavailable, "down");
                            return document_;
                          },
                          [this] { return now_; }};

  // Serializes the JWKs of the given keys as a {"keys": [...]} document, the shape "/certs"
  // serves.
  static std::string key_set(std::vector<std::reference_wrapper<const SigningKey>> keys) {
    json list = json::array();
    for (const SigningKey& key : keys) list.push_back(key.jwk());
    return json{{"keys", list}}.dump();
  }
};

// 30 minutes in, the cached set is reused. At 61 minutes it is older than an hour and is fetched
// again.
TEST_F(GoogleKeyCache, FetchesOnceAndServesFromMemoryWithinTheHour) {
  ASSERT_TRUE(cache_.key("google-key-1"));
  now_ += 30 * 60 * 1000;
  ASSERT_TRUE(cache_.key("google-key-1"));
  EXPECT_EQ(fetches_, 1);
  now_ += 31 * 60 * 1000;
  ASSERT_TRUE(cache_.key("google-key-1"));
  EXPECT_EQ(fetches_, 2);
}

// The unknown kid comes 10 seconds after the first fetch and is refused without a fetch. At 70
// seconds a second fetch finds the newly added key, for two fetches in all.
TEST_F(GoogleKeyCache, LooksAgainForAnUnknownKeyAtMostOnceAMinute) {
  ASSERT_TRUE(cache_.key("google-key-1"));
  document_ = key_set({google_key(), other_key()});
  now_ += 10 * 1000;
  EXPECT_FALSE(cache_.key("someone-else"));  // too soon to ask Google again
  now_ += 60 * 1000;
  EXPECT_TRUE(cache_.key("someone-else"));  // a rotated-in key is found
  EXPECT_EQ(fetches_, 2);
}

// Two hours on, the refresh fails, yet the cached key is still returned. An unknown kid reports
// the fetch's own error message.
TEST_F(GoogleKeyCache, KeepsServingAKnownKeyWhileGoogleIsUnreachable) {
  ASSERT_TRUE(cache_.key("google-key-1"));
  reachable_ = false;
  now_ += 2 * 60 * 60 * 1000;
  EXPECT_TRUE(cache_.key("google-key-1"));
  auto unknown = cache_.key("someone-else");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.failure().message, "down");
}

// Only "fresh" survives: the RS512 key, the "enc" key and the EC key are skipped. A top-level
// array and text that is not JSON both fail to parse.
TEST(GoogleKeySet, SkipsKeysThatAreNotRs256SigningKeys) {
  json wrong_alg = google_key().jwk();
  wrong_alg["alg"] = "RS512";
  json encryption = other_key().jwk();
  encryption["use"] = "enc";
  json ec = {{"kty", "EC"}, {"kid", "ec"}};
  auto keys = google::parse_key_set(
      json{{"keys", {wrong_alg, encryption, ec, SigningKey("fresh").jwk()}}}.dump());
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->size(), 1u);
  EXPECT_TRUE(keys->contains("fresh"));
  EXPECT_FALSE(google::parse_key_set("[]"));
  EXPECT_FALSE(google::parse_key_set("not json"));
}

}  // namespace
}  // namespace veltra::server::testing
