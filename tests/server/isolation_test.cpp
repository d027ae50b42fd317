// Every record belongs to one user: another user's ids answer 404 and change nothing.
#include "test_server.hpp"

namespace veltra::server::testing {
namespace {

class Isolation : public ServerTest {};

// The owner gets one record of every kind. Then each mutating route is sent against those ids by a
// second user, and every one must answer 404 with an error sentence.
TEST_F(Isolation, ASecondUserGetsNotFoundForEveryRecordOfTheFirst) {
  ApiClient owner = user("Owner");
  json tag = owner.post("/api/tags", {{"name", "Mine"}, {"color", "#123456"}}).data();
  json task = owner.post("/api/tasks", {{"title", "Mine"}}).data();
  json goal =
      owner
          .post("/api/goals", {{"title", "Mine"}, {"steps", json::array({{{"description", "S"}}})}})
          .data();
  json habit =
      owner.post("/api/habits", {{"name", "Mine"}, {"frequency", "day"}, {"times", 1}}).data();
  // The check-in id feeds the delete-by-id call. Its period, 2030-01-01, also appears in the
  // delete that builds a check-in id from the habit id and the period.
  json check_in = owner
                      .post("/api/habits/" + habit["id"].get<std::string>() + "/checkins",
                            {{"period", "2030-01-01"}, {"count", 1}})
                      .data();
  // snapshot re-reads all four lists as the owner. Comparing it before and after the intruder's
  // calls catches any change that a call made even while answering 404.
  auto snapshot = [&] {
    return json{{"tasks", owner.get("/api/tasks").data()},
                {"goals", owner.get("/api/goals").data()},
                {"habits", owner.get("/api/habits").data()},
                {"tags", owner.get("/api/tags").data()}};
  };
  json before = snapshot();

  // Each id is converted from json to std::string once, so the paths below can be built by
  // concatenation.
  std::string t = task["id"], g = goal["id"], s = goal["steps"][0]["id"], h = habit["id"],
              c = check_in["id"], tg = tag["id"];
  struct Call {
    std::string method, path;
    json body;
  };
  // A null body means the call is sent with no body at all, while json::object() sends "{}".
  // Check-ins are deleted twice, once by their own id and once by the habit-id-plus-period form.
  std::vector<Call> calls = {
      {"PUT", "/api/tasks/" + t, {{"title", "Stolen"}}},
      {"PATCH", "/api/tasks/" + t + "/complete", json::object()},
      {"DELETE", "/api/tasks/" + t, nullptr},
      {"PUT", "/api/goals/" + g, {{"title", "Stolen"}}},
      {"PATCH", "/api/goals/" + g + "/complete", json::object()},
      {"DELETE", "/api/goals/" + g, nullptr},
      {"PUT", "/api/goals/" + g + "/steps/" + s, {{"completed", true}}},
      {"PUT", "/api/goals/" + g + "/steps", {{"stepIds", json::array({s})}}},
      {"POST", "/api/goals/" + g + "/steps/" + s + "/convert", json::object()},
      {"PUT", "/api/habits/" + h, {{"name", "Stolen"}}},
      {"DELETE", "/api/habits/" + h, nullptr},
      {"POST", "/api/habits/" + h + "/checkins", {{"period", "2030-01-01"}, {"count", 9}}},
      {"DELETE", "/api/habits/" + h + "/checkins/" + c, nullptr},
      {"DELETE", "/api/habits/" + h + "/checkins/" + h + "-2030-01-01", nullptr},
      {"DELETE", "/api/tags/" + tg, nullptr},
  };
  ApiClient intruder = user("Intruder");
  for (const auto& call : calls) {
    // std::nullopt sends no body, which is different from sending an empty string.
    auto answer =
        intruder.send(call.method, call.path,
                      call.body.is_null() ? std::nullopt : std::optional(call.body.dump()));
    // The method and path are streamed into each failure, so a failing route names itself among
    // the fifteen calls.
    EXPECT_EQ(answer.status, 404) << call.method << " " << call.path << ": " << answer.text;
    EXPECT_FALSE(answer.error().empty()) << call.method << " " << call.path;
  }
  // Nor may the intruder attach the owner's tag or link the owner's goal or task.
  EXPECT_EQ(intruder.post("/api/tasks", {{"title", "x"}, {"tagIds", json::array({tg})}}).status,
            400);
  // Unlike an id in the path, a foreign id inside the body is refused with 400, since the route
  // itself exists for the intruder.
  EXPECT_EQ(intruder.post("/api/tasks", {{"title", "x"}, {"goalId", g}}).status, 400);

  // The intruder's own lists stay empty, so none of the calls above created anything in the
  // intruder's account either.
  for (const char* list : {"/api/tasks", "/api/goals", "/api/habits", "/api/tags"}) {
    EXPECT_EQ(intruder.get(list).data(), json::array()) << list;
  }
  // "mine" matches the owner's titles and names, yet the intruder's search returns three empty
  // lists. The search answer has no tags key.
  EXPECT_EQ(intruder.get("/api/search?q=mine").data(),
            (json{{"tasks", json::array()}, {"goals", json::array()}, {"habits", json::array()}}));
  // The owner's data must be unchanged after all of the intruder's calls.
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace veltra::server::testing
