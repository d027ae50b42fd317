// Accounts and sign-ins over HTTP: sign-up, login, me, refresh rotation and reuse, logout.
#include <fstream>

#include "test_server.hpp"

namespace veltra::server::testing {
namespace {

// Empty fixture: each test uses ServerTest's server, its clock_ and its dir_.
class Auth : public ServerTest {};

// Runs the whole lifecycle on one client, replacing its tokens after login and again after
// refresh.
TEST_F(Auth, SignUpLoginMeRefreshAndLogoutWorkInSequence) {
  ApiClient api = client();
  json signed_up = api.sign_up("Ada Lovelace", "Ada@Example.com", "analytical");
  ASSERT_TRUE(signed_up.is_object());
  EXPECT_EQ(signed_up["user"]["name"], "Ada Lovelace");
  EXPECT_EQ(signed_up["user"]["email"], "Ada@Example.com");
  EXPECT_TRUE(signed_up["user"]["avatarUrl"].is_string());
  // The test requires the access token to be at least 43 characters long.
  EXPECT_GE(signed_up["accessToken"].get<std::string>().size(), 43u);

  // The e-mail matches whatever its letter case.
  auto login =
      api.post("/api/auth/login", {{"email", "ada@EXAMPLE.com"}, {"password", "analytical"}});
  ASSERT_EQ(login.status, 200) << login.text;
  // Later requests send these tokens, so the client now acts as the login's sign-in rather than
  // the sign-up's.
  api.access_token = login.data()["accessToken"];
  api.refresh_token = login.data()["refreshToken"];
  EXPECT_EQ(login.data()["user"]["id"], signed_up["user"]["id"]);

  auto me = api.get("/api/auth/me");
  ASSERT_EQ(me.status, 200) << me.text;
  EXPECT_EQ(me.data()["email"], "Ada@Example.com");
  EXPECT_EQ(me.data()["name"], "Ada Lovelace");

  auto refreshed = api.post("/api/auth/refresh", {{"refreshToken", api.refresh_token}});
  ASSERT_EQ(refreshed.status, 200) << refreshed.text;
  std::string new_access = refreshed.data()["accessToken"];
  std::string new_refresh = refreshed.data()["refreshToken"];
  // Refresh must hand out a new access token and a new refresh token.
  EXPECT_NE(new_access, api.access_token);
  EXPECT_NE(new_refresh, api.refresh_token);
  // Rotation retires the old access token together with the old refresh token.
  EXPECT_EQ(api.get("/api/auth/me").status, 401);
  api.access_token = new_access;
  EXPECT_EQ(api.get("/api/auth/me").status, 200);

  // Logging out with the current refresh token ends both that refresh token and the access token
  // issued with it.
  auto logout = api.post("/api/auth/logout", {{"refreshToken", new_refresh}});
  EXPECT_EQ(logout.status, 200) << logout.text;
  EXPECT_EQ(api.get("/api/auth/me").status, 401);
  EXPECT_EQ(api.post("/api/auth/refresh", {{"refreshToken", new_refresh}}).status, 401);
}

// Presenting a refresh token again after it has been rotated counts as reuse. The server answers
// 401 and ends the whole sign-in.
TEST_F(Auth, ReusedRefreshTokenRevokesTheSignIn) {
  ApiClient api = user();
  std::string first_refresh = api.refresh_token;
  auto rotated = api.post("/api/auth/refresh", {{"refreshToken", first_refresh}});
  ASSERT_EQ(rotated.status, 200);
  api.access_token = rotated.data()["accessToken"];
  std::string second_refresh = rotated.data()["refreshToken"];

  auto reuse = api.post("/api/auth/refresh", {{"refreshToken", first_refresh}});
  EXPECT_EQ(reuse.status, 401);
  EXPECT_FALSE(reuse.error().empty());
  // Everything of that sign-in is gone, including the pair handed out by the rotation.
  EXPECT_EQ(api.get("/api/auth/me").status, 401);
  EXPECT_EQ(api.post("/api/auth/refresh", {{"refreshToken", second_refresh}}).status, 401);
}

// Two sign-ins for one account: the laptop comes from user() and the phone from a separate login.
// Reuse on the laptop must leave the phone's access token working.
TEST_F(Auth, ReuseRevokesOnlyThatSignIn) {
  ApiClient laptop = user("Grace");
  ApiClient phone = client();
  auto login = phone.post("/api/auth/login",
                          {{"email", "Grace@example.com"}, {"password", "correct horse"}});
  ASSERT_EQ(login.status, 200);
  phone.access_token = login.data()["accessToken"];

  std::string old_refresh = laptop.refresh_token;
  ASSERT_EQ(laptop.post("/api/auth/refresh", {{"refreshToken", old_refresh}}).status, 200);
  ASSERT_EQ(laptop.post("/api/auth/refresh", {{"refreshToken", old_refresh}}).status, 401);
  EXPECT_EQ(phone.get("/api/auth/me").status, 200);
}

TEST_F(Auth, ExpiredAccessTokenIsRefusedAndRefreshRestoresAccess) {
  ApiClient api = user();
  // Sixty-one seconds on the test clock puts the access token past its lifetime, while its refresh
  // token still works.
  clock_.advance_seconds(61);
  auto expired = api.get("/api/tasks");
  EXPECT_EQ(expired.status, 401);
  EXPECT_FALSE(expired.error().empty());
  auto refreshed = api.post("/api/auth/refresh", {{"refreshToken", api.refresh_token}});
  ASSERT_EQ(refreshed.status, 200);
  api.access_token = refreshed.data()["accessToken"];
  EXPECT_EQ(api.get("/api/tasks").status, 200);
}

TEST_F(Auth, ExpiredRefreshTokenIsRefused) {
  ApiClient api = user();
  // 3601 seconds is past the refresh token's lifetime, so the refresh fails even though the token
  // was never rotated.
  clock_.advance_seconds(3601);
  EXPECT_EQ(api.post("/api/auth/refresh", {{"refreshToken", api.refresh_token}}).status, 401);
}

TEST_F(Auth, SecondSignUpWithTheSameEmailInAnyCaseIsAConflict) {
  user("Ada");
  ApiClient other = client();
  auto again =
      other.post("/api/auth/signup",
                 {{"name", "Imposter"}, {"email", "ADA@example.COM"}, {"password", "12345678"}});
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.error(), "An account with this email already exists.");
}

// Giving the same status and message means the answer does not reveal whether the email exists.
TEST_F(Auth, WrongPasswordAndUnknownEmailGetTheSameAnswer) {
  user("Ada");
  ApiClient api = client();
  auto wrong =
      api.post("/api/auth/login", {{"email", "Ada@example.com"}, {"password", "nope-nope"}});
  auto unknown =
      api.post("/api/auth/login", {{"email", "bob@example.com"}, {"password", "nope-nope"}});
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(unknown.status, 401);
  EXPECT_EQ(wrong.error(), unknown.error());
}

// Exactly kMaxFailures wrong passwords for one address fill the limit. The next attempt is
// answered 429 whatever the password.
TEST_F(Auth, RepeatedFailedLoginsForOneEmailAreThrottled) {
  user("Ada");
  ApiClient api = client();
  json wrong = {{"email", "ada@example.com"}, {"password", "wrong-password"}};
  for (int i = 0; i < LoginLimiter::kMaxFailures; ++i) {
    ASSERT_EQ(api.post("/api/auth/login", wrong).status, 401);
  }
  // Even the right password waits out the window now…
  auto blocked =
      api.post("/api/auth/login", {{"email", "Ada@example.com"}, {"password", "correct horse"}});
  EXPECT_EQ(blocked.status, 429);
  EXPECT_FALSE(blocked.error().empty());
  // …while other addresses are unaffected…
  user("Bob");
  EXPECT_EQ(
      api.post("/api/auth/login", {{"email", "bob@example.com"}, {"password", "correct horse"}})
          .status,
      200);
  // …and the window ends.
  clock_.advance_seconds(LoginLimiter::kWindowMs / 1000 + 1);
  EXPECT_EQ(
      api.post("/api/auth/login", {{"email", "ada@example.com"}, {"password", "correct horse"}})
          .status,
      200);
}

TEST_F(Auth, RequestsWithoutValidAccessTokenAreRefused) {
  ApiClient api = client();
  EXPECT_EQ(api.get("/api/auth/me").status, 401);
  api.access_token = "not-a-token";
  auto refused = api.get("/api/tasks");
  EXPECT_EQ(refused.status, 401);
  EXPECT_FALSE(refused.error().empty());
}

TEST_F(Auth, LogoutWithoutRefreshTokenSucceeds) {
  ApiClient api = user();
  // A null refreshToken is accepted and still gets 200.
  auto logout = api.post("/api/auth/logout", {{"refreshToken", nullptr}});
  EXPECT_EQ(logout.status, 200) << logout.text;
  // The bearer token of the request identifies the sign-in to end.
  EXPECT_EQ(api.get("/api/auth/me").status, 401);
}

// Reads the raw database file and checks that neither token nor the password appears in it, while
// an argon2id hash string does.
TEST_F(Auth, TokensAreNotStoredInTheDatabaseFile) {
  ApiClient api = user();
  restart();  // closes the file, folding the write-ahead log into it
  std::ifstream file(dir_.path() / "veltra.db", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find(api.access_token), std::string::npos);
  EXPECT_EQ(bytes.find(api.refresh_token), std::string::npos);
  EXPECT_EQ(bytes.find("correct horse"), std::string::npos);
  EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
}

}  // namespace
}  // namespace veltra::server::testing
