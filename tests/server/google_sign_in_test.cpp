// POST /api/auth/google/desktop against the real server and a fake Google on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "google_fake.hpp"
#include "test_server.hpp"

namespace veltra::server::testing {
namespace {

// A 64-character verifier, the same in the request to the server and in the value the fake
// expects.
const std::string kVerifier(64, 'v');

class GoogleSignInTest : public ServerTest {
 protected:
  // Points the server's Google settings at the fake and sets a client secret, so the test can see
  // it forwarded in the token request.
  void configure(Options& options) override {
    options.google_config.client_id = "veltra-desktop";
    options.google_config.client_secret = "s3cret-for-tests";
    options.google_config.token_url = token_url_;
    options.google_config.jwks_url = google_.url("/certs");
  }

  // Claims timed by the fixture's clock, so the verifier sees them as fresh.
  json claims() { return google_claims("veltra-desktop", clock_.clock()()); }

  Answer sign_in(const std::string& code, const std::string& verifier = kVerifier) {
    return client().post("/api/auth/google/desktop", {{"code", code}, {"codeVerifier", verifier}});
  }

  // Members initialize in declaration order. The key must exist before FakeGoogle keeps a
  // reference to it, and the fake must be bound before its port goes into token_url_.
  SigningKey key_{"fake-google-key"};
  FakeGoogle google_{key_};
  std::string token_url_ = google_.url("/token");
};

// The first sign-in creates the account, and its access token reaches /api/auth/me. A second
// sign-in with the same subject but a new email returns the same user id, so the account is found
// by subject, not by email.
TEST_F(GoogleSignInTest, CreatesTheAccountFromTheIdTokenAndFindsItAgainBySubject) {
  google_.expect_code("code-1", kVerifier, claims());
  Answer first = sign_in("code-1");
  ASSERT_EQ(first.status, 200) << first.text;
  const json& user = first.data()["user"];
  EXPECT_EQ(user["name"], "Grace Hopper");
  EXPECT_EQ(user["email"], "grace@example.com");
  EXPECT_EQ(user["avatarUrl"], "https://lh3.googleusercontent.com/a/grace");

  ApiClient api = client();
  api.access_token = first.data()["accessToken"];
  Answer me = api.get("/api/auth/me");
  ASSERT_EQ(me.status, 200) << me.text;
  EXPECT_EQ(me.data()["id"], user["id"]);

  // The form fields the server sent on its code exchange, as the fake recorded them.
  auto sent = google_.last_token_request();
  EXPECT_EQ(sent["grant_type"], "authorization_code");
  EXPECT_EQ(sent["code"], "code-1");
  EXPECT_EQ(sent["code_verifier"], kVerifier);
  EXPECT_EQ(sent["client_id"], "veltra-desktop");
  EXPECT_EQ(sent["client_secret"], "s3cret-for-tests");
  EXPECT_EQ(sent["redirect_uri"], "http://127.0.0.1:49152");

  json renamed = claims();
  renamed["email"] = "grace.h@example.com";
  google_.expect_code("code-2", kVerifier, renamed);
  Answer again = sign_in("code-2");
  ASSERT_EQ(again.status, 200) << again.text;
  EXPECT_EQ(again.data()["user"]["id"], user["id"]);
}

// The existing account's email differs only in letter case from the token's, and joining still
// happens. While Google leaves the address unverified, the answer is 409 instead.
TEST_F(GoogleSignInTest, JoinsAnEmailAccountOnlyWhenGoogleVerifiedTheAddress) {
  ApiClient owner = client();
  json account = owner.sign_up("Grace", "Grace@Example.com");

  json unverified = claims();
  unverified["email_verified"] = false;
  google_.expect_code("unverified", kVerifier, unverified);
  Answer refused = sign_in("unverified");
  EXPECT_EQ(refused.status, 409) << refused.text;
  EXPECT_NE(refused.error().find("already"), std::string::npos) << refused.error();

  google_.expect_code("verified", kVerifier, claims());
  Answer joined = sign_in("verified");
  ASSERT_EQ(joined.status, 200) << joined.text;
  EXPECT_EQ(joined.data()["user"]["id"], account["user"]["id"]);
}

// With no account to join, an unverified address is refused with 401, not 409.
TEST_F(GoogleSignInTest, RefusesAnUnverifiedAddressThatHasNoAccount) {
  json unverified = claims();
  unverified["email_verified"] = false;
  google_.expect_code("unverified", kVerifier, unverified);
  Answer refused = sign_in("unverified");
  EXPECT_EQ(refused.status, 401) << refused.text;
  EXPECT_EQ(refused.error(), "Google did not confirm this account's email address.");
}

// The fake's 400 invalid_grant comes back to the client as a 401 that names the error. A token for
// another audience is refused with the verifier's reason.
TEST_F(GoogleSignInTest, AnswersGoogleRejectionsWith401AndTheReason) {
  google_.expect_code("code-1", kVerifier, claims());
  struct Case {
    std::string name, code, verifier;
  };
  for (const Case& c : {Case{"unknown code", "code-x", kVerifier},
                        Case{"verifier that does not match", "code-1", std::string(64, 'w')}}) {
    SCOPED_TRACE(c.name);
    Answer answer = sign_in(c.code, c.verifier);
    EXPECT_EQ(answer.status, 401) << answer.text;
    EXPECT_EQ(answer.error(),
              "Google did not accept the sign-in code (invalid_grant). Sign in again.");
  }

  json foreign = claims();
  foreign["aud"] = "another-app";
  google_.expect_code("foreign", kVerifier, foreign);
  Answer answer = sign_in("foreign");
  EXPECT_EQ(answer.status, 401) << answer.text;
  EXPECT_EQ(answer.error(),
            "Google's sign-in token was rejected: it was issued to another application.");
}

// A loopback port that was free a moment ago and has no listener, so connecting is refused.
int closed_port() {
  // The socket closes when closed_port returns, freeing the kernel-chosen port with no listener,
  // so a connection to it is refused unless something else takes the port first.
  struct Fd {
    int fd;
    ~Fd() { ::close(fd); }
  } socket{::socket(AF_INET, SOCK_STREAM, 0)};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port zero in the address lets the kernel choose; getsockname then reads back which port it
  // chose.
  socklen_t length = sizeof address;
  if (::bind(socket.fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(socket.fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("no free loopback port");
  }
  return ntohs(address.sin_port);
}

class UnreachableGoogleTest : public GoogleSignInTest {
 protected:
  void configure(Options& options) override {
    // token_url_ must be set before the base configure copies it into the options.
    token_url_ = "http://127.0.0.1:" + std::to_string(closed_port()) + "/token";
    GoogleSignInTest::configure(options);
  }
};

// A refused connection to the token endpoint becomes 502, not the 401 used for Google's own
// rejections.
TEST_F(UnreachableGoogleTest, AnswersBadGatewayWhenGoogleCannotBeReached) {
  Answer answer = sign_in("code-1");
  EXPECT_EQ(answer.status, 502) << answer.text;
  EXPECT_NE(answer.error().find("Could not reach Google"), std::string::npos) << answer.error();
}

}  // namespace
}  // namespace veltra::server::testing
