// The tag endpoints.
#include "http/routes.hpp"
#include "model/json_input.hpp"
#include "model/json_output.hpp"
#include "storage/tags.hpp"

namespace veltra::server {

void add_tag_routes(Router& router) {
  auto& s = router.services();
  router.get("/api/tags", Access::signed_in,
             [&s](Call& call) { return answer(storage::list_tags(s.db, call.user_id)); });
  // Name and color are both required, and color must pass the pattern check in parse_tag. Creation
  // answers 201.
  router.post("/api/tags", Access::signed_in, Body::json, [&s](Call& call) -> Answer {
    auto input = parse_tag(call.body);
    if (!input) return input.failure();
    return answer(storage::create_tag(s.db, call.user_id, *input, s.now()), 201);
  });
  // Deletes the tag named by the id in the single path segment.
  router.del(R"(/api/tags/([^/]+))", Access::signed_in, [&s](Call& call) {
    return answer(storage::delete_tag(s.db, call.user_id, call.param(1)));
  });
}

}  // namespace veltra::server
