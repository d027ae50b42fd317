// The task endpoints and the effects the interface relies on.
#include "test_server.hpp"

namespace veltra::server::testing {
namespace {

class Tasks : public ServerTest {};

// Checks for 201 and returns the body's data. On any other status it returns JSON null, so an
// error body is never taken for a task.
json created(const Answer& answer) {
  EXPECT_EQ(answer.status, 201) << answer.text;
  return answer.status == 201 ? answer.data() : json(nullptr);
}

// Only a title is sent. The answer shows the defaults: empty description, null deadline, priority
// "none", not completed, no completedAt key at all, an integer createdAt and no tags. The listed
// task must equal the create response.
TEST_F(Tasks, CreateAppliesDefaultsAndTheTaskIsListed) {
  ApiClient api = user();
  json task = created(api.post("/api/tasks", {{"title", "Write report"}}));
  ASSERT_TRUE(task.is_object());
  EXPECT_EQ(task["title"], "Write report");
  EXPECT_EQ(task["description"], "");
  EXPECT_TRUE(task["deadline"].is_null());
  EXPECT_EQ(task["priority"], "none");
  EXPECT_EQ(task["completed"], false);
  EXPECT_FALSE(task.contains("completedAt"));
  EXPECT_TRUE(task["createdAt"].is_number_integer());
  EXPECT_EQ(task["tags"], json::array());

  auto list = api.get("/api/tasks");
  ASSERT_EQ(list.status, 200);
  ASSERT_EQ(list.data().size(), 1u);
  EXPECT_EQ(list.data()[0], task);
}

// Every editor field is sent at once, including a goal and one of its steps, and each must come
// back as sent.
TEST_F(Tasks, CreateFromTheEditorBodyStoresEveryField) {
  ApiClient api = user();
  json work = created(api.post("/api/tags", {{"name", "Work"}, {"color", "#4f46e5"}}));
  json home = created(api.post("/api/tags", {{"name", "Home"}, {"color", "#d97706"}}));
  json goal =
      created(api.post("/api/goals", {{"title", "Ship"}, {"steps", {{{"description", "A"}}}}}));
  std::string step_id = goal["steps"][0]["id"];

  json task = created(api.post("/api/tasks", {{"title", "Pack"},
                                              {"description", "Box it"},
                                              {"deadline", "2030-05-04"},
                                              {"priority", "high"},
                                              {"completed", false},
                                              {"tagIds", json::array({home["id"], work["id"]})},
                                              {"goalId", goal["id"]},
                                              {"goalStepId", step_id}}));
  EXPECT_EQ(task["description"], "Box it");
  EXPECT_EQ(task["deadline"], "2030-05-04");
  EXPECT_EQ(task["priority"], "high");
  EXPECT_EQ(task["goalId"], goal["id"]);
  EXPECT_EQ(task["goalStepId"], step_id);
  ASSERT_EQ(task["tags"].size(), 2u);
  // Whole tag records, in the order the ids were sent.
  EXPECT_EQ(task["tags"][0], home);
  EXPECT_EQ(task["tags"][1], work);
}

// Posting the whole JSON of a deleted, completed, tagged task brings it back with a new id. The
// sent createdAt and completedAt are kept rather than being stamped anew.
TEST_F(Tasks, CreateAcceptsTheWholeRecordOfAnUndoneDelete) {
  ApiClient api = user();
  json tag = created(api.post("/api/tags", {{"name", "Work"}, {"color", "#4f46e5"}}));
  json original = created(api.post("/api/tasks", {{"title", "Done thing"},
                                                  {"deadline", "2030-01-02T09:30:00.000Z"},
                                                  {"priority", "low"},
                                                  {"tagIds", json::array({tag["id"]})}}));
  // Completing first makes completedAt present, so the restore has to carry a completion time too.
  original = api.patch("/api/tasks/" + original["id"].get<std::string>() + "/complete").data();
  ASSERT_EQ(api.del("/api/tasks/" + original["id"].get<std::string>()).status, 200);

  json body = original;
  // The id is dropped so the post creates a new record. tagIds carries the tag because the
  // returned task lists whole tag records, not ids.
  body.erase("id");
  body["tagIds"] = json::array({tag["id"]});
  json restored = created(api.post("/api/tasks", body));
  EXPECT_NE(restored["id"], original["id"]);
  for (const char* field :
       {"title", "deadline", "priority", "completed", "completedAt", "createdAt", "tags"}) {
    EXPECT_EQ(restored[field], original[field]) << field;
  }
}

// PUT is partial: sent fields change, a null deadline clears it, and the unsent description keeps
// "keep me". The listed task must match the update response.
TEST_F(Tasks, UpdateChangesTheSentFieldsAndKeepsTheRest) {
  ApiClient api = user();
  json task = created(api.post("/api/tasks", {{"title", "Draft"},
                                              {"description", "keep me"},
                                              {"deadline", "2030-01-01"},
                                              {"priority", "low"}}));
  std::string path = "/api/tasks/" + task["id"].get<std::string>();
  auto updated = api.put(path, {{"title", "Final"}, {"deadline", nullptr}, {"priority", "medium"}});
  ASSERT_EQ(updated.status, 200) << updated.text;
  EXPECT_EQ(updated.data()["title"], "Final");
  EXPECT_TRUE(updated.data()["deadline"].is_null());
  EXPECT_EQ(updated.data()["priority"], "medium");
  EXPECT_EQ(updated.data()["description"], "keep me");
  EXPECT_EQ(find_by_id(api.get("/api/tasks").data(), task["id"]), updated.data());
}

// The same PATCH flips the task each time. The first sets completed and an integer completedAt;
// the second clears completed and removes the completedAt key.
TEST_F(Tasks, ToggleCompletesAnOpenTaskAndReopensACompletedOne) {
  ApiClient api = user();
  json task = created(api.post("/api/tasks", {{"title", "Flip"}}));
  std::string path = "/api/tasks/" + task["id"].get<std::string>() + "/complete";

  auto done = api.patch(path);
  ASSERT_EQ(done.status, 200) << done.text;
  EXPECT_EQ(done.data()["completed"], true);
  EXPECT_TRUE(done.data()["completedAt"].is_number_integer());

  auto reopened = api.patch(path);
  EXPECT_EQ(reopened.data()["completed"], false);
  EXPECT_FALSE(reopened.data().contains("completedAt"));
}

// A second delete of the same id answers 404 with the exact sentence "Task not found."
TEST_F(Tasks, DeleteRemovesTheTask) {
  ApiClient api = user();
  json task = created(api.post("/api/tasks", {{"title", "Gone"}}));
  std::string path = "/api/tasks/" + task["id"].get<std::string>();
  EXPECT_EQ(api.del(path).status, 200);
  EXPECT_EQ(api.get("/api/tasks").data(), json::array());
  auto again = api.del(path);
  EXPECT_EQ(again.status, 404);
  EXPECT_EQ(again.error(), "Task not found.");
}

// sent and stored are json so a row can hold a string or null.
struct DeadlineCase {
  std::string name;
  json sent;
  json stored;

  friend void PrintTo(const DeadlineCase& c, std::ostream* os) { *os << c.name; }
};

class TaskDeadlines : public ServerTest, public ::testing::WithParamInterface<DeadlineCase> {};

// Accepted deadlines come back exactly as sent, with no change of form. Only an empty string is
// turned into null.
TEST_P(TaskDeadlines, AcceptedFormsAreStoredAsSent) {
  ApiClient api = user();
  auto answer = api.post("/api/tasks", {{"title", "Due"}, {"deadline", GetParam().sent}});
  ASSERT_EQ(answer.status, 201) << answer.text;
  EXPECT_EQ(answer.data()["deadline"], GetParam().stored);
}

// 2028 is a leap year, so 2028-02-29 is accepted, while 2030-02-30 in the malformed-input table is
// refused. An offset without seconds is also stored unchanged.
INSTANTIATE_TEST_SUITE_P(
    Forms, TaskDeadlines,
    ::testing::Values(
        DeadlineCase{"CalendarDate", "2030-02-28", "2030-02-28"},
        DeadlineCase{"LeapDay", "2028-02-29", "2028-02-29"},
        DeadlineCase{"UtcDateTime", "2030-02-28T10:15:00Z", "2030-02-28T10:15:00Z"},
        DeadlineCase{"Milliseconds", "2030-02-28T10:15:00.123Z", "2030-02-28T10:15:00.123Z"},
        DeadlineCase{"OffsetWithoutSeconds", "2030-02-28T10:15+02:00", "2030-02-28T10:15+02:00"},
        DeadlineCase{"EmptyMeansNone", "", nullptr},
        DeadlineCase{"NullMeansNone", nullptr, nullptr}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace veltra::server::testing
