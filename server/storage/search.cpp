/*
 * Finds the user's tasks, goals and habits whose text contains the folded, trimmed query.
 */
#include "storage/search.hpp"

#include "storage/record_loaders.hpp"

namespace veltra::server::storage {

Outcome<SearchResult> search(Database& db, const Id& user_id, const std::string& text) {
  std::string folded = db.folder().fold(text);
  auto first = folded.find_first_not_of(" \t\r\n");
  // Blank text returns an empty result without touching the database; otherwise the ends are
  // trimmed, so "  Milk " searches for "milk".
  if (first == std::string::npos) return SearchResult{};
  folded = folded.substr(first, folded.find_last_not_of(" \t\r\n") - first + 1);
  return db.read([&](Sql& sql) -> Outcome<SearchResult> {
    auto selection = Selection::matching(folded);
    return SearchResult{load_tasks(sql, user_id, selection), load_goals(sql, user_id, selection),
                        load_habits(sql, user_id, selection)};
  });
}

}  // namespace veltra::server::storage
