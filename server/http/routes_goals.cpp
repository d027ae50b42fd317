// The goal and goal-step endpoints.
#include "http/routes.hpp"
#include "model/json_input.hpp"
#include "model/json_output.hpp"
#include "storage/goals.hpp"

namespace veltra::server {

void add_goal_routes(Router& router) {
  auto& s = router.services();
  router.get("/api/goals", Access::signed_in,
             [&s](Call& call) { return answer(storage::list_goals(s.db, call.user_id)); });
  router.post("/api/goals", Access::signed_in, Body::json, [&s](Call& call) -> Answer {
    auto input = parse_goal(call.body, Mode::create);
    if (!input) return input.failure();
    return answer(storage::create_goal(s.db, call.user_id, *input, s.now()), 201);
  });
  // call.param(1) is the goal id from the first capture. [^/]+ keeps it to one path segment, so
  // this pattern cannot match the /complete or /steps paths.
  router.put(R"(/api/goals/([^/]+))", Access::signed_in, Body::json, [&s](Call& call) -> Answer {
    auto input = parse_goal(call.body, Mode::update);
    if (!input) return input.failure();
    return answer(storage::update_goal(s.db, call.user_id, call.param(1), *input, s.now()));
  });
  // Completion is toggled with no request body.
  router.patch(R"(/api/goals/([^/]+)/complete)", Access::signed_in, Body::none, [&s](Call& call) {
    return answer(storage::toggle_goal(s.db, call.user_id, call.param(1), s.now()));
  });
  router.del(R"(/api/goals/([^/]+))", Access::signed_in, [&s](Call& call) {
    return answer(storage::delete_goal(s.db, call.user_id, call.param(1)));
  });
  // Reorders the goal's steps from a stepIds list. A stepIds of null parses as an empty list, but
  // leaving stepIds out is refused.
  router.put(
      R"(/api/goals/([^/]+)/steps)", Access::signed_in, Body::json, [&s](Call& call) -> Answer {
        auto order = parse_step_order(call.body);
        if (!order) return order.failure();
        return answer(storage::reorder_steps(s.db, call.user_id, call.param(1), *order, s.now()));
      });
  // param(1) is the goal and param(2) the step. Only the members that were sent are changed.
  router.put(R"(/api/goals/([^/]+)/steps/([^/]+))", Access::signed_in, Body::json,
             [&s](Call& call) -> Answer {
               auto changes = parse_step_changes(call.body);
               if (!changes) return changes.failure();
               return answer(storage::update_step(s.db, call.user_id, call.param(1), call.param(2),
                                                  *changes, s.now()));
             });
  // Converting a step reads no body and answers 201.
  router.post(
      R"(/api/goals/([^/]+)/steps/([^/]+)/convert)", Access::signed_in, Body::none,
      [&s](Call& call) {
        return answer(
            storage::convert_step(s.db, call.user_id, call.param(1), call.param(2), s.now()), 201);
      });
}

}  // namespace veltra::server
