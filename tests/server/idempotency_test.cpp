// A request repeated with the same x-idempotency-key is answered from the first outcome.
#include "test_server.hpp"

namespace veltra::server::testing {
namespace {

class Idempotency : public ServerTest {};

// The replay must return the very same body text, so the stored outcome holds the whole response
// and not only the status. A task count of 1 shows the second POST never created anything.
TEST_F(Idempotency, ReplayedCreateAnswersTheFirstOutcomeWithoutCreatingTwice) {
  ApiClient api = user();
  httplib::Headers key = {{"x-idempotency-key", "3f0b1c9e-8d0a-4c55-9a77-0c1b2f9b7e11"}};
  auto first = api.send("POST", "/api/tasks", json{{"title", "Once"}}.dump(), key);
  auto replay = api.send("POST", "/api/tasks", json{{"title", "Once"}}.dump(), key);
  ASSERT_EQ(first.status, 201) << first.text;
  EXPECT_EQ(replay.status, 201);
  EXPECT_EQ(replay.text, first.text);
  EXPECT_EQ(api.get("/api/tasks").data().size(), 1u);
}

// Two real toggles would leave the task open again. So completed still being true after both
// PATCHes shows the second one was answered from the stored first outcome and not carried out.
TEST_F(Idempotency, ReplayedToggleDoesNotFlipBack) {
  ApiClient api = user();
  json task = api.post("/api/tasks", {{"title", "Flip once"}}).data();
  std::string path = "/api/tasks/" + task["id"].get<std::string>() + "/complete";
  httplib::Headers key = {{"x-idempotency-key", "key-toggle"}};
  ASSERT_EQ(api.send("PATCH", path, "{}", key).status, 200);
  ASSERT_EQ(api.send("PATCH", path, "{}", key).status, 200);
  EXPECT_EQ(api.get("/api/tasks").data()[0]["completed"], true);
}

// Both users send the same key. If keys were looked up across users, user Two's POST would be
// answered with user One's task, and Two's list would not start with "B".
TEST_F(Idempotency, KeysAreKeptPerUser) {
  ApiClient first = user("One");
  ApiClient second = user("Two");
  httplib::Headers key = {{"x-idempotency-key", "shared-key"}};
  ASSERT_EQ(first.send("POST", "/api/tasks", json{{"title", "A"}}.dump(), key).status, 201);
  ASSERT_EQ(second.send("POST", "/api/tasks", json{{"title", "B"}}.dump(), key).status, 201);
  EXPECT_EQ(second.get("/api/tasks").data()[0]["title"], "B");
}

// The key is reused with a different path and body. A 422 with an error sentence, and an empty
// goal list, show the server compares the new request against the stored one instead of replaying
// the task answer.
TEST_F(Idempotency, AKeyReusedForAnotherRequestIsRefused) {
  ApiClient api = user();
  httplib::Headers key = {{"x-idempotency-key", "used-once"}};
  ASSERT_EQ(api.send("POST", "/api/tasks", json{{"title", "A"}}.dump(), key).status, 201);
  auto other = api.send("POST", "/api/goals", json{{"title", "G"}}.dump(), key);
  EXPECT_EQ(other.status, 422);
  EXPECT_FALSE(other.error().empty());
  EXPECT_EQ(api.get("/api/goals").data(), json::array());
}

TEST_F(Idempotency, KeptOutcomesExpireAfterADay) {
  ApiClient api = user("Ada");
  httplib::Headers key = {{"x-idempotency-key", "day-old"}};
  json tag = {{"name", "A"}, {"color", "#000000"}};
  ASSERT_EQ(api.send("POST", "/api/tags", tag.dump(), key).status, 201);
  // 86,400 seconds plus one puts the clock just past a full day, so the kept outcome is past its
  // age and not exactly at it.
  clock_.advance_seconds(24 * 60 * 60 + 1);
  // A fresh access token is fetched before the retry. That way the second POST is judged on the
  // key alone and not on a token issued a day earlier on the advanced clock.
  auto login =
      api.post("/api/auth/login", {{"email", "Ada@example.com"}, {"password", "correct horse"}});
  ASSERT_EQ(login.status, 200);
  api.access_token = login.data()["accessToken"];
  ASSERT_EQ(api.send("POST", "/api/tags", tag.dump(), key).status, 201);
  // Two tags, from the same body sent twice, show the expired key let the request run again.
  EXPECT_EQ(api.get("/api/tags").data().size(), 2u);
}

// Six threads share one key and one access token, but each has its own client so the requests can
// overlap. Every answer must be 201, yet only one task may exist.
TEST_F(Idempotency, ConcurrentRepeatsActOnce) {
  ApiClient api = user();
  httplib::Headers key = {{"x-idempotency-key", "racing"}};
  std::vector<std::thread> threads;
  std::vector<int> statuses(6);
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    // i is captured by value because the loop variable keeps changing. Each thread writes only its
    // own slot of statuses, so the vector needs no lock.
    threads.emplace_back([&, i] {
      ApiClient racer = client();
      racer.access_token = api.access_token;
      statuses[i] = racer.send("POST", "/api/tasks", json{{"title", "Race"}}.dump(), key).status;
    });
  }
  // All threads are joined before statuses is read, so every slot has been written when the checks
  // run.
  for (auto& thread : threads) thread.join();
  for (int status : statuses) EXPECT_EQ(status, 201);
  EXPECT_EQ(api.get("/api/tasks").data().size(), 1u);
}

}  // namespace
}  // namespace veltra::server::testing
