// The habit and check-in endpoints.
#include "http/routes.hpp"
#include "model/json_input.hpp"
#include "model/json_output.hpp"
#include "storage/habits.hpp"

namespace veltra::server {

void add_habit_routes(Router& router) {
  auto& s = router.services();
  router.get("/api/habits", Access::signed_in,
             [&s](Call& call) { return answer(storage::list_habits(s.db, call.user_id)); });
  // Creation answers 201, while updates and check-ins keep the default 200.
  router.post("/api/habits", Access::signed_in, Body::json, [&s](Call& call) -> Answer {
    auto input = parse_habit(call.body, Mode::create);
    if (!input) return input.failure();
    return answer(storage::create_habit(s.db, call.user_id, *input, s.now()), 201);
  });
  // An update reads only the members sent. Name, frequency and times are required only on create.
  router.put(R"(/api/habits/([^/]+))", Access::signed_in, Body::json, [&s](Call& call) -> Answer {
    auto input = parse_habit(call.body, Mode::update);
    if (!input) return input.failure();
    return answer(storage::update_habit(s.db, call.user_id, call.param(1), *input, s.now()));
  });
  router.del(R"(/api/habits/([^/]+))", Access::signed_in, [&s](Call& call) {
    return answer(storage::delete_habit(s.db, call.user_id, call.param(1)));
  });
  // A single check-in needs a period and a count from 1 to 100000. Any id that is sent is dropped
  // by parse_check_in.
  router.post(
      R"(/api/habits/([^/]+)/checkins)", Access::signed_in, Body::json, [&s](Call& call) -> Answer {
        auto input = parse_check_in(call.body);
        if (!input) return input.failure();
        return answer(
            storage::check_in(s.db, call.user_id, call.param(1), input->period, input->count));
      });
  // The key arrives percent-decoded, so a period holding "/" makes it span path segments.
  router.del(R"(/api/habits/([^/]+)/checkins/(.+))", Access::signed_in, [&s](Call& call) {
    return answer(storage::delete_check_in(s.db, call.user_id, call.param(1), call.param(2)));
  });
}

}  // namespace veltra::server
