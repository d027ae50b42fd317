// The task endpoints.
#include "http/routes.hpp"
#include "model/json_input.hpp"
#include "model/json_output.hpp"
#include "storage/tasks.hpp"

namespace veltra::server {

void add_task_routes(Router& router) {
  auto& s = router.services();
  router.get("/api/tasks", Access::signed_in,
             [&s](Call& call) { return answer(storage::list_tasks(s.db, call.user_id)); });
  // Creation answers 201. A task may name a goal and a goal step, and null or empty text there
  // means none.
  router.post("/api/tasks", Access::signed_in, Body::json, [&s](Call& call) -> Answer {
    auto input = parse_task(call.body, Mode::create);
    if (!input) return input.failure();
    return answer(storage::create_task(s.db, call.user_id, *input, s.now()), 201);
  });
  // An update changes only the members that were sent; title is required only on create or when
  // present.
  router.put(R"(/api/tasks/([^/]+))", Access::signed_in, Body::json, [&s](Call& call) -> Answer {
    auto input = parse_task(call.body, Mode::update);
    if (!input) return input.failure();
    return answer(storage::update_task(s.db, call.user_id, call.param(1), *input, s.now()));
  });
  // Toggles completion with no request body.
  router.patch(R"(/api/tasks/([^/]+)/complete)", Access::signed_in, Body::none, [&s](Call& call) {
    return answer(storage::toggle_task(s.db, call.user_id, call.param(1), s.now()));
  });
  router.del(R"(/api/tasks/([^/]+))", Access::signed_in, [&s](Call& call) {
    return answer(storage::delete_task(s.db, call.user_id, call.param(1)));
  });
}

}  // namespace veltra::server
