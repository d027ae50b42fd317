/*
 * Lists, creates and deletes a user's tags, each inside one read or write call on the database.
 */
#include "storage/tags.hpp"

#include "auth/secure_random.hpp"

namespace veltra::server::storage {

Outcome<std::vector<Tag>> list_tags(Database& db, const Id& user_id) {
  return db.read([&](Sql& sql) -> Outcome<std::vector<Tag>> {
    std::vector<Tag> tags;
    // Creation time orders the list, with rowid breaking ties.
    auto rows = sql.query(
        "SELECT id, name, color FROM tags WHERE user_id = ? ORDER BY created_at, rowid", user_id);
    while (rows.step()) tags.push_back(Tag{rows.text(0), rows.text(1), rows.text(2)});
    return tags;
  });
}

Outcome<Tag> create_tag(Database& db, const Id& user_id, const TagInput& input, std::int64_t now) {
  return db.write([&](Sql& sql) -> Outcome<Tag> {
    Tag tag{new_id(), input.name, input.color};
    sql.query("INSERT INTO tags (id, user_id, name, color, created_at) VALUES (?, ?, ?, ?, ?)",
              tag.id, user_id, tag.name, tag.color, now)
        .run();
    // Returns the tag as built, without reading it back from the table.
    return tag;
  });
}

Outcome<Nothing> delete_tag(Database& db, const Id& user_id, const Id& tag_id) {
  return db.write([&](Sql& sql) -> Outcome<Nothing> {
    sql.query("DELETE FROM tags WHERE id = ? AND user_id = ?", tag_id, user_id).run();
    // Because the delete also matches user_id, another user's tag id reports not found, just like
    // an unknown one.
    if (sql.changes() == 0) return problem(Fault::not_found, "Tag not found.");
    return Nothing{};
  });
}

}  // namespace veltra::server::storage
