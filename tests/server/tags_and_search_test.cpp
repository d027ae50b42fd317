// Tags, their removal from every record, and search across the workspace.
#include <algorithm>

#include "test_server.hpp"

namespace veltra::server::testing {
namespace {

class Tags : public ServerTest {};

// The list keeps creation order, and each listed tag equals its create response exactly.
TEST_F(Tags, CreatedTagsAreListedInOrder) {
  ApiClient api = user();
  auto first = api.post("/api/tags", {{"name", "Work"}, {"color", "#4f46e5"}});
  auto second = api.post("/api/tags", {{"name", "Home"}, {"color", "#d97706"}});
  ASSERT_EQ(first.status, 201) << first.text;
  EXPECT_EQ(first.data()["name"], "Work");
  EXPECT_EQ(first.data()["color"], "#4f46e5");
  EXPECT_EQ(api.get("/api/tags").data(), json::array({first.data(), second.data()}));
}

// Every record kind holds both tags when one tag is deleted. Each list must then show only the
// kept tag, and a second delete of the same id answers 404.
TEST_F(Tags, DeletingATagRemovesItFromEveryRecord) {
  ApiClient api = user();
  json gone = api.post("/api/tags", {{"name", "Old"}, {"color", "#111111"}}).data();
  json kept = api.post("/api/tags", {{"name", "New"}, {"color", "#222222"}}).data();
  json both = json::array({gone["id"], kept["id"]});
  ASSERT_EQ(api.post("/api/tasks", {{"title", "T"}, {"tagIds", both}}).status, 201);
  ASSERT_EQ(api.post("/api/goals", {{"title", "G"}, {"tagIds", both}}).status, 201);
  ASSERT_EQ(
      api.post("/api/habits", {{"name", "H"}, {"frequency", "day"}, {"times", 1}, {"tagIds", both}})
          .status,
      201);

  ASSERT_EQ(api.del("/api/tags/" + gone["id"].get<std::string>()).status, 200);
  EXPECT_EQ(api.get("/api/tags").data(), json::array({kept}));
  for (const char* list : {"/api/tasks", "/api/goals", "/api/habits"}) {
    // Index 0 is safe because each list holds only the one record created above.
    EXPECT_EQ(api.get(list).data()[0]["tags"], json::array({kept})) << list;
  }
  EXPECT_EQ(api.del("/api/tags/" + gone["id"].get<std::string>()).status, 404);
}

// An unknown tag id refuses the whole create with 400 naming tagIds, and no task is stored.
TEST_F(Tags, AnUnknownTagIdIsRefused) {
  ApiClient api = user();
  auto answer = api.post("/api/tasks", {{"title", "T"}, {"tagIds", json::array({"nope"})}});
  EXPECT_EQ(answer.status, 400);
  EXPECT_NE(answer.error().find("tagIds"), std::string::npos);
  EXPECT_EQ(api.get("/api/tasks").data(), json::array());
}

struct SearchCase {
  std::string name;
  std::string query;                              // already escaped for the URL
  std::vector<std::string> tasks, goals, habits;  // titles or names expected

  friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
};

class Search : public ServerTest, public ::testing::WithParamInterface<SearchCase> {
 protected:
  // Pulls one text field from each item and sorts the results byte-wise. Comparisons then ignore
  // the order the server returns matches in, so expected lists must be written already sorted.
  static std::vector<std::string> labels(const json& list, const char* field) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(item[field]);
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Search texts sit in titles, descriptions, a step description and a habit name. Another user's
// task also matches "milk" and must never appear in the results.
TEST_P(Search, FindsRecordsByTheirTextsIgnoringCase) {
  ApiClient api = user();
  ASSERT_EQ(api.post("/api/tasks", {{"title", "Buy Milk"}, {"description", "semi-skimmed"}}).status,
            201);
  ASSERT_EQ(
      api.post("/api/tasks", {{"title", "Call bank"}, {"description", "about the été account"}})
          .status,
      201);
  ASSERT_EQ(api.post("/api/goals", {{"title", "Marathon"},
                                    {"description", "Autumn race"},
                                    {"steps", json::array({{{"description", "Buy shoes"}}})}})
                .status,
            201);
  ASSERT_EQ(
      api.post("/api/habits", {{"name", "Morning MILK tea"}, {"frequency", "day"}, {"times", 1}})
          .status,
      201);
  // Another user's matching records never show up.
  ApiClient other = user("Eve");
  ASSERT_EQ(other.post("/api/tasks", {{"title", "Buy milk too"}}).status, 201);

  // The query is appended exactly as the row gives it, so escapes in it are decoded by the server.
  auto answer = api.get("/api/search?q=" + GetParam().query);
  ASSERT_EQ(answer.status, 200) << answer.text;
  EXPECT_EQ(labels(answer.data()["tasks"], "title"), GetParam().tasks);
  EXPECT_EQ(labels(answer.data()["goals"], "title"), GetParam().goals);
  EXPECT_EQ(labels(answer.data()["habits"], "name"), GetParam().habits);
}

// With "buy", the task matches by its title, while "Marathon" matches only through its step "Buy
// shoes". "buy%20sh" matches that step but not "Buy Milk". With "milk", Eve's task stays hidden.
// "%25" is a literal percent sign and must match nothing; it must not act as a LIKE wildcard that
// matches everything.
INSTANTIATE_TEST_SUITE_P(
    Queries, Search,
    ::testing::Values(
        SearchCase{"TitleAndNameInAnyCase", "milk", {"Buy Milk"}, {}, {"Morning MILK tea"}},
        SearchCase{"TaskDescription", "SKIMMED", {"Buy Milk"}, {}, {}},
        SearchCase{"GoalTitleAndDescription", "autumn", {}, {"Marathon"}, {}},
        SearchCase{"StepDescriptionAndTaskTitle", "buy", {"Buy Milk"}, {"Marathon"}, {}},
        SearchCase{"PhraseWithSpace", "buy%20sh", {}, {"Marathon"}, {}},
        SearchCase{"AccentedLettersIgnoreCase", "%C3%89T%C3%89", {"Call bank"}, {}, {}},
        SearchCase{"NoMatch", "zebra", {}, {}, {}}, SearchCase{"Empty", "", {}, {}, {}},
        SearchCase{"LikeWildcardsAreLiteral", "%25", {}, {}, {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace veltra::server::testing
