// The habit and check-in endpoints and the effects the interface relies on.
#include "test_server.hpp"

namespace veltra::server::testing {
namespace {

class Habits : public ServerTest {
 protected:
  // The status is checked with EXPECT, so a failed create is recorded, and the caller gets JSON
  // null instead of the error body.
  json create_habit(ApiClient& api, const json& body) {
    auto answer = api.post("/api/habits", body);
    EXPECT_EQ(answer.status, 201) << answer.text;
    return answer.status == 201 ? answer.data() : json(nullptr);
  }
  static std::string path(const json& habit) {
    return "/api/habits/" + habit["id"].get<std::string>();
  }
  // Reads the habit back through the list endpoint, matched by id with find_by_id.
  json listed(ApiClient& api, const json& habit) {
    return find_by_id(api.get("/api/habits").data(), habit["id"]);
  }
};

// A new habit starts with empty check-ins and tags and has no task fields such as title or
// deadline. The list returns exactly the record that create returned.
TEST_F(Habits, CreateStoresTheEditorBodyWithNoCheckIns) {
  ApiClient api = user();
  json habit = create_habit(
      api, {{"name", "Stretch"}, {"frequency", "week"}, {"times", 3}, {"tagIds", json::array()}});
  EXPECT_EQ(habit["name"], "Stretch");
  EXPECT_EQ(habit["frequency"], "week");
  EXPECT_EQ(habit["times"], 3);
  EXPECT_EQ(habit["checkIns"], json::array());
  EXPECT_EQ(habit["tags"], json::array());
  EXPECT_FALSE(habit.contains("title"));
  EXPECT_FALSE(habit.contains("deadline"));
  EXPECT_EQ(listed(api, habit), habit);
}

// A second post for the same period keeps the check-in's id and replaces its count with 4. The
// list orders check-ins by period, so the earlier 2030-01-04 comes first even though it was posted
// last.
TEST_F(Habits, CheckInCreatesThenReplacesTheCountOfThatPeriod) {
  ApiClient api = user();
  json habit = create_habit(api, {{"name", "Water"}, {"frequency", "day"}, {"times", 8}});
  auto first = api.post(path(habit) + "/checkins", {{"period", "2030-01-05"}, {"count", 1}});
  ASSERT_EQ(first.status, 200) << first.text;
  auto second = api.post(path(habit) + "/checkins", {{"period", "2030-01-05"}, {"count", 4}});
  ASSERT_EQ(second.status, 200);
  EXPECT_EQ(second.data()["id"], first.data()["id"]);
  ASSERT_EQ(api.post(path(habit) + "/checkins", {{"period", "2030-01-04"}, {"count", 2}}).status,
            200);

  json check_ins = listed(api, habit)["checkIns"];
  ASSERT_EQ(check_ins.size(), 2u);
  EXPECT_EQ(check_ins[0]["period"], "2030-01-04");
  EXPECT_EQ(check_ins[1]["period"], "2030-01-05");
  EXPECT_EQ(check_ins[1]["count"], 4);
}

struct CheckInKeyCase {
  std::string name;
  std::string period;
  bool by_id;
  std::string encoded_period;  // how the interface escapes the period in the key

  // Gives gtest the case name to print instead of the struct's raw bytes.
  friend void PrintTo(const CheckInKeyCase& c, std::ostream* os) { *os << c.name; }
};

class CheckInDeletion : public Habits, public ::testing::WithParamInterface<CheckInKeyCase> {};

// The key is either the check-in id or the habit id, a dash and the encoded period. The extra
// 2030-12-31 check-in shows that only the named one goes, and a second delete with the same key
// gets 404.
TEST_P(CheckInDeletion, RemovesTheCheckInNamedByItsKey) {
  const auto& c = GetParam();
  ApiClient api = user();
  json habit = create_habit(api, {{"name", "Walk"}, {"frequency", "day"}, {"times", 1}});
  json check_in = api.post(path(habit) + "/checkins", {{"period", c.period}, {"count", 1}}).data();
  ASSERT_EQ(api.post(path(habit) + "/checkins", {{"period", "2030-12-31"}, {"count", 1}}).status,
            200);

  std::string key = c.by_id ? check_in["id"].get<std::string>()
                            : habit["id"].get<std::string>() + "-" + c.encoded_period;
  auto deleted = api.del(path(habit) + "/checkins/" + key);
  ASSERT_EQ(deleted.status, 200) << deleted.text;
  json remaining = listed(api, habit)["checkIns"];
  ASSERT_EQ(remaining.size(), 1u);
  EXPECT_EQ(remaining[0]["period"], "2030-12-31");
  EXPECT_EQ(api.del(path(habit) + "/checkins/" + key).status, 404);
}

// The third key shows the expected escaping: a space becomes %20, a colon %3A and a slash %2F,
// while the dashes of the date stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Keys, CheckInDeletion,
    ::testing::Values(CheckInKeyCase{"ById", "2030-01-05", true, ""},
                      CheckInKeyCase{"ByDayPeriod", "2030-01-05", false, "2030-01-05"},
                      CheckInKeyCase{"ByPeriodWithColonSlashAndSpace", "2030-01-05 10:00/x", false,
                                     "2030-01-05%2010%3A00%2Fx"}),
    [](const auto& info) { return info.param.name; });

// PUT replaces the check-ins with the list it is sent, so the 2030-01-02 check-in, which is not in
// the body, is dropped.
TEST_F(Habits, UpdateStoresTheSentValuesAndCheckIns) {
  ApiClient api = user();
  json habit = create_habit(api, {{"name", "Read"}, {"frequency", "day"}, {"times", 1}});
  json kept = api.post(path(habit) + "/checkins", {{"period", "2030-01-01"}, {"count", 2}}).data();
  ASSERT_EQ(api.post(path(habit) + "/checkins", {{"period", "2030-01-02"}, {"count", 1}}).status,
            200);

  auto updated = api.put(path(habit), {{"name", "Read more"},
                                       {"frequency", "month"},
                                       {"times", 10},
                                       {"tagIds", json::array()},
                                       {"checkIns", json::array({kept})}});
  ASSERT_EQ(updated.status, 200) << updated.text;
  json result = listed(api, habit);
  EXPECT_EQ(result["name"], "Read more");
  EXPECT_EQ(result["frequency"], "month");
  EXPECT_EQ(result["times"], 10);
  EXPECT_EQ(result["checkIns"], json::array({kept}));
}

// Re-posting the deleted record without its id but with empty tagIds restores its fields,
// createdAt included. The old path still answers 404, so the restored habit is under a different
// id.
TEST_F(Habits, CreateAcceptsTheWholeRecordOfAnUndoneDelete) {
  ApiClient api = user();
  json habit = create_habit(api, {{"name", "Run"}, {"frequency", "week"}, {"times", 2}});
  ASSERT_EQ(api.post(path(habit) + "/checkins", {{"period", "2030-02-01"}, {"count", 1}}).status,
            200);
  json original = listed(api, habit);
  ASSERT_EQ(api.del(path(habit)).status, 200);
  EXPECT_EQ(api.get("/api/habits").data(), json::array());

  json body = original;
  body.erase("id");
  body["tagIds"] = json::array();
  json restored = create_habit(api, body);
  for (const char* field : {"name", "frequency", "times", "checkIns", "createdAt"}) {
    EXPECT_EQ(restored[field], original[field]) << field;
  }
  EXPECT_EQ(api.del(path(habit)).status, 404);
}

}  // namespace
}  // namespace veltra::server::testing
