// The goal and step endpoints and the effects the interface relies on.
#include "test_server.hpp"

namespace veltra::server::testing {
namespace {

// Helpers shared by the goal tests. create_goal posts a goal and expects 201; descriptions and
// numbers pull one field from each step in list order, so a whole ordering compares in one
// assertion.
class Goals : public ServerTest {
 protected:
  json create_goal(ApiClient& api, const json& body) {
    auto answer = api.post("/api/goals", body);
    EXPECT_EQ(answer.status, 201) << answer.text;
    // On failure it returns null instead of the error body, so later field checks fail rather than
    // reading error fields.
    return answer.status == 201 ? answer.data() : json(nullptr);
  }
  static std::vector<std::string> descriptions(const json& goal) {
    std::vector<std::string> out;
    for (const auto& step : goal["steps"]) out.push_back(step["description"]);
    return out;
  }
  static std::vector<int> numbers(const json& goal) {
    std::vector<int> out;
    for (const auto& step : goal["steps"]) out.push_back(step["step"]);
    return out;
  }
  // The goal's own address, which the step, complete and convert routes extend.
  static std::string path(const json& goal) {
    return "/api/goals/" + goal["id"].get<std::string>();
  }
};

// Steps are sent as 3, 1, 2; the answer lists them by number and numbers them 1, 2, 3. Only the
// step sent as completed gets a completedAt time, and the open step has no such key at all.
TEST_F(Goals, CreateOrdersStepsByTheirNumberAndRenumbersFromOne) {
  ApiClient api = user();
  json goal =
      create_goal(api, {{"title", "Learn piano"},
                        {"priority", "medium"},
                        {"steps",
                         {{{"step", 3}, {"description", "Play a song"}},
                          {{"step", 1}, {"description", "Buy keyboard"}, {"completed", true}},
                          {{"step", 2}, {"description", "Learn scales"}}}}});
  EXPECT_EQ(descriptions(goal),
            (std::vector<std::string>{"Buy keyboard", "Learn scales", "Play a song"}));
  EXPECT_EQ(numbers(goal), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(goal["steps"][0]["completedAt"].is_number_integer());
  EXPECT_FALSE(goal["steps"][1].contains("completedAt"));
  // find_by_id picks the goal out of the list, and the listed copy must equal the creation answer
  // field for field.
  EXPECT_EQ(find_by_id(api.get("/api/goals").data(), goal["id"]), goal);
}

TEST_F(Goals, GoalWithoutStepsStillCarriesAnEmptyStepList) {
  ApiClient api = user();
  // A goal sent without steps still comes back with steps as an empty array, both when created and
  // when listed.
  json goal = create_goal(api, {{"title", "Someday"}});
  EXPECT_EQ(goal["steps"], json::array());
  EXPECT_EQ(api.get("/api/goals").data()[0]["steps"], json::array());
}

TEST_F(Goals, UpdateMakesTheStepsExactlyTheSentList) {
  ApiClient api = user();
  json goal = create_goal(api, {{"title", "Move"},
                                {"steps",
                                 {{{"description", "Pack"}, {"completed", true}},
                                  {{"description", "Sell sofa"}},
                                  {{"description", "Hire van"}}}}});
  // kept_done is the completed "Pack" step. It is sent back unchanged later, so its completedAt
  // can be compared.
  json kept_done = goal["steps"][0];
  json kept_open = goal["steps"][2];
  // Drop "Sell sofa", put "Hire van" first and add a step with an id made by the client.
  json sent = {
      {"title", "Move house"},
      {"steps",
       {{{"id", kept_open["id"]}, {"step", 1}, {"description", "Hire van"}, {"completed", false}},
        {{"id", "0f8fad5b-d9cb-469f-a165-70867728950e"},
         {"step", 2},
         {"description", "Change address"},
         {"completed", false}},
        kept_done}}};
  // kept_done still carries its old step number 1; setting 3 makes the sent numbers 1, 2, 3 in the
  // intended order.
  sent["steps"][2]["step"] = 3;
  auto updated = api.put(path(goal), sent);
  ASSERT_EQ(updated.status, 200) << updated.text;
  json result = updated.data();
  EXPECT_EQ(result["title"], "Move house");
  EXPECT_EQ(descriptions(result), (std::vector<std::string>{"Hire van", "Change address", "Pack"}));
  EXPECT_EQ(numbers(result), (std::vector<int>{1, 2, 3}));
  // Existing ids are kept, and an id the client chose for a new step is stored as sent. "Sell
  // sofa", which is missing from the list, is gone from the result.
  EXPECT_EQ(result["steps"][0]["id"], kept_open["id"]);
  EXPECT_EQ(result["steps"][1]["id"], "0f8fad5b-d9cb-469f-a165-70867728950e");
  // A step that stays completed keeps its completion time.
  EXPECT_EQ(result["steps"][2]["completedAt"], kept_done["completedAt"]);
}

// A PUT on one step changes only the fields in the body. The step's other fields, and the other
// step, stay as created.
TEST_F(Goals, UpdateStepChangesOnlyTheSentFields) {
  ApiClient api = user();
  json goal = create_goal(
      api, {{"title", "Garden"},
            {"steps",
             {{{"description", "Dig"}, {"deadline", "2030-04-01"}}, {{"description", "Plant"}}}}});
  // A separate task that the step links to below.
  json task = api.post("/api/tasks", {{"title", "Buy seeds"}}).data();
  std::string step_path = path(goal) + "/steps/" + goal["steps"][0]["id"].get<std::string>();

  auto completed = api.put(step_path, {{"completed", true}});
  ASSERT_EQ(completed.status, 200) << completed.text;
  json step = completed.data()["steps"][0];
  EXPECT_EQ(step["completed"], true);
  EXPECT_TRUE(step["completedAt"].is_number_integer());
  EXPECT_EQ(step["description"], "Dig");
  EXPECT_EQ(step["deadline"], "2030-04-01");
  EXPECT_EQ(completed.data()["steps"][1], goal["steps"][1]);

  auto linked = api.put(step_path, {{"linkedTaskId", task["id"]}});
  EXPECT_EQ(linked.data()["steps"][0]["linkedTaskId"], task["id"]);
  EXPECT_EQ(linked.data()["steps"][0]["completed"], true);

  // Null clears the link, and completed false removes completedAt from the step entirely.
  auto unlinked = api.put(step_path, {{"linkedTaskId", nullptr}, {"completed", false}});
  EXPECT_TRUE(unlinked.data()["steps"][0]["linkedTaskId"].is_null());
  EXPECT_FALSE(unlinked.data()["steps"][0].contains("completedAt"));
}

// Sending the ids as third, first, second makes the listed order C, A, B, renumbered 1, 2, 3.
TEST_F(Goals, ReorderStepsTakesTheGivenOrder) {
  ApiClient api = user();
  json goal = create_goal(
      api, {{"title", "Cook"},
            {"steps", {{{"description", "A"}}, {{"description", "B"}}, {{"description", "C"}}}}});
  json ids = json::array({goal["steps"][2]["id"], goal["steps"][0]["id"], goal["steps"][1]["id"]});
  auto reordered = api.put(path(goal) + "/steps", {{"stepIds", ids}});
  ASSERT_EQ(reordered.status, 200) << reordered.text;
  json listed = find_by_id(api.get("/api/goals").data(), goal["id"]);
  EXPECT_EQ(descriptions(listed), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(numbers(listed), (std::vector<int>{1, 2, 3}));
}

TEST_F(Goals, ReorderStepsRejectsAListThatIsNotAPermutation) {
  ApiClient api = user();
  json goal = create_goal(
      api, {{"title", "Cook"}, {"steps", {{{"description", "A"}}, {{"description", "B"}}}}});
  json a = goal["steps"][0]["id"];
  json b = goal["steps"][1]["id"];
  // Five bad lists: one id missing, a duplicate, an extra unknown id, an unknown id in place of b,
  // and an empty list. Each is refused with 400 and the same message.
  for (const json& ids : {json::array({a}), json::array({a, a}), json::array({a, b, "other"}),
                          json::array({a, "other"}), json::array()}) {
    auto answer = api.put(path(goal) + "/steps", {{"stepIds", ids}});
    EXPECT_EQ(answer.status, 400) << ids.dump();
    EXPECT_EQ(answer.error(), "stepIds must list each of the goal's steps exactly once.");
  }
  // Refused reorders change nothing: A then B remains.
  EXPECT_EQ(descriptions(find_by_id(api.get("/api/goals").data(), goal["id"])),
            (std::vector<std::string>{"A", "B"}));
}

TEST_F(Goals, ConvertStepMakesALinkedTaskFromTheStep) {
  ApiClient api = user();
  json goal =
      create_goal(api, {{"title", "Trip"},
                        {"steps", {{{"description", "Book hotel"}, {"deadline", "2030-06-01"}}}}});
  std::string step_id = goal["steps"][0]["id"];
  // Converting copies the description to the title and keeps the deadline. It links the task to
  // the goal and the step, and sets the step's linkedTaskId.
  auto converted = api.post(path(goal) + "/steps/" + step_id + "/convert");
  ASSERT_EQ(converted.status, 201) << converted.text;
  json task = converted.data();
  EXPECT_EQ(task["title"], "Book hotel");
  EXPECT_EQ(task["deadline"], "2030-06-01");
  EXPECT_EQ(task["goalId"], goal["id"]);
  EXPECT_EQ(task["goalStepId"], step_id);
  EXPECT_EQ(find_by_id(api.get("/api/tasks").data(), task["id"]), task);
  EXPECT_EQ(find_by_id(api.get("/api/goals").data(), goal["id"])["steps"][0]["linkedTaskId"],
            task["id"]);
  // Converting again would make a second task for the same step.
  EXPECT_EQ(api.post(path(goal) + "/steps/" + step_id + "/convert").status, 409);
}

// The same PATCH toggles: first to completed with a completedAt time, then back to open with
// completedAt removed.
TEST_F(Goals, ToggleFlipsCompletedAndItsTime) {
  ApiClient api = user();
  json goal = create_goal(api, {{"title", "Flip"}});
  auto done = api.patch(path(goal) + "/complete");
  ASSERT_EQ(done.status, 200);
  EXPECT_EQ(done.data()["completed"], true);
  EXPECT_TRUE(done.data()["completedAt"].is_number_integer());
  auto reopened = api.patch(path(goal) + "/complete");
  EXPECT_EQ(reopened.data()["completed"], false);
  EXPECT_FALSE(reopened.data().contains("completedAt"));
}

// Deleting the goal keeps the converted task but clears its goalId; deleting the goal again
// answers 404.
TEST_F(Goals, DeletingAGoalLeavesItsLinkedTasksInPlace) {
  ApiClient api = user();
  json goal = create_goal(api, {{"title", "Trip"}, {"steps", {{{"description", "Book hotel"}}}}});
  std::string step_id = goal["steps"][0]["id"];
  json task = api.post(path(goal) + "/steps/" + step_id + "/convert").data();
  ASSERT_EQ(api.del(path(goal)).status, 200);
  EXPECT_EQ(api.get("/api/goals").data(), json::array());
  json kept = find_by_id(api.get("/api/tasks").data(), task["id"]);
  ASSERT_TRUE(kept.is_object());
  EXPECT_EQ(kept["title"], "Book hotel");
  EXPECT_TRUE(kept["goalId"].is_null());
  EXPECT_EQ(api.del(path(goal)).status, 404);
}

// Deleting the task clears linkedTaskId on the step it was converted from.
TEST_F(Goals, DeletingALinkedTaskUnlinksTheStep) {
  ApiClient api = user();
  json goal = create_goal(api, {{"title", "Trip"}, {"steps", {{{"description", "Book hotel"}}}}});
  json task =
      api.post(path(goal) + "/steps/" + goal["steps"][0]["id"].get<std::string>() + "/convert")
          .data();
  ASSERT_EQ(api.del("/api/tasks/" + task["id"].get<std::string>()).status, 200);
  EXPECT_TRUE(
      find_by_id(api.get("/api/goals").data(), goal["id"])["steps"][0]["linkedTaskId"].is_null());
}

}  // namespace
}  // namespace veltra::server::testing
