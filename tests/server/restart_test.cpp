// Stopping the server and starting it again on the same database keeps everything.
#include <set>

#include "test_server.hpp"

namespace veltra::server::testing {
namespace {

class Restart : public ServerTest {};

// Builds linked data across every kind: a tag on a goal, a completed step converted into a task,
// and a weekly habit with a check-in. It then compares the full lists before and after a restart.
TEST_F(Restart, AllDataAndSignInsSurviveARestart) {
  ApiClient api = user("Ada");
  json tag = api.post("/api/tags", {{"name", "Work"}, {"color", "#4f46e5"}}).data();
  json goal = api.post("/api/goals",
                       {{"title", "G"},
                        {"tagIds", json::array({tag["id"]})},
                        {"steps", json::array({{{"description", "S"}, {"completed", true}}})}})
                  .data();
  // Converting the step is the only thing that creates a task here, and the assertion below
  // expects exactly that one task.
  api.post("/api/goals/" + goal["id"].get<std::string>() + "/steps/" +
           goal["steps"][0]["id"].get<std::string>() + "/convert");
  json habit = api.post("/api/habits", {{"name", "H"}, {"frequency", "week"}, {"times", 2}}).data();
  api.post("/api/habits/" + habit["id"].get<std::string>() + "/checkins",
           {{"period", "2030-01-01"}, {"count", 2}});
  json before = {{"tasks", api.get("/api/tasks").data()},
                 {"goals", api.get("/api/goals").data()},
                 {"habits", api.get("/api/habits").data()},
                 {"tags", api.get("/api/tags").data()}};
  ASSERT_EQ(before["tasks"].size(), 1u);

  // restart() stops and starts the fixture's server. The lists read through a fresh client holding
  // the old token must equal the earlier ones field for field.
  restart();
  ApiClient again = client();
  again.access_token = api.access_token;  // the sign-in itself is stored too
  json after = {{"tasks", again.get("/api/tasks").data()},
                {"goals", again.get("/api/goals").data()},
                {"habits", again.get("/api/habits").data()},
                {"tags", again.get("/api/tags").data()}};
  EXPECT_EQ(after, before);
  // Password sign-in must also work after the restart, not only the reuse of the stored token.
  auto login =
      again.post("/api/auth/login", {{"email", "ada@example.com"}, {"password", "correct horse"}});
  EXPECT_EQ(login.status, 200);
}

// Overrides configure to switch on demo seeding for this fixture's server.
class DemoSeed : public ServerTest {
 protected:
  void configure(Options& options) override { options.seed_demo = true; }
};

TEST_F(DemoSeed, CreatesALivedInWorkspaceOnceAndKeepsItOnRestart) {
  const auto& demo = server_->server().demo_account();
  // demo_account is empty unless seeding ran. created tells whether this start made the account
  // instead of finding it already there.
  ASSERT_TRUE(demo.has_value());
  EXPECT_TRUE(demo->created);
  ApiClient api = client();
  auto login = api.post("/api/auth/login", {{"email", demo->email}, {"password", demo->password}});
  ASSERT_EQ(login.status, 200) << login.text;
  api.access_token = login.data()["accessToken"];

  json tasks = api.get("/api/tasks").data();
  json goals = api.get("/api/goals").data();
  json habits = api.get("/api/habits").data();
  // The demo must include five tags, three goals and four habits.
  EXPECT_EQ(api.get("/api/tags").data().size(), 5u);
  EXPECT_EQ(goals.size(), 3u);
  EXPECT_EQ(habits.size(), 4u);
  std::set<std::string> frequencies;
  std::size_t check_ins = 0;
  for (const auto& habit : habits) {
    frequencies.insert(habit["frequency"].get<std::string>());
    check_ins += habit["checkIns"].size();
  }
  // Four distinct frequencies across four habits means every habit uses a different one. More than
  // 90 check-ins in total means there is a history, not a single entry.
  EXPECT_EQ(frequencies.size(), 4u);
  EXPECT_GT(check_ins, 90u);
  bool any_done = false, any_linked = false;
  for (const auto& task : tasks) any_done |= task["completed"].get<bool>();
  for (const auto& goal : goals) {
    // A step counts as linked when linkedTaskId is anything other than null.
    for (const auto& step : goal["steps"]) any_linked |= !step["linkedTaskId"].is_null();
  }
  EXPECT_TRUE(any_done);
  EXPECT_TRUE(any_linked);

  // On restart the account already exists, so created is false. The unchanged task count shows the
  // seed did not run a second time.
  restart();
  EXPECT_FALSE(server_->server().demo_account()->created);
  ApiClient again = client();
  again.access_token = api.access_token;
  EXPECT_EQ(again.get("/api/tasks").data().size(), tasks.size());
}

}  // namespace
}  // namespace veltra::server::testing
