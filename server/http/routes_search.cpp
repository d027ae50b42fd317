// The search endpoint.
#include "http/routes.hpp"
#include "model/json_output.hpp"
#include "storage/search.hpp"

namespace veltra::server {

void add_search_routes(Router& router) {
  auto& s = router.services();
  router.get("/api/search", Access::signed_in, [&s](Call& call) -> Answer {
    // An absent q reads as empty text and is passed on to the search as it is.
    std::string text = call.request.get_param_value("q");
    // The limit is checked on the byte length of the decoded value.
    if (text.size() > 500) return problem(Fault::invalid, "q must be at most 500 characters.");
    return answer(storage::search(s.db, call.user_id, text));
  });
}

}  // namespace veltra::server
