// The endpoint groups; each adds its routes to the router.
#pragma once

#include "http/router.hpp"

namespace veltra::server {

void add_auth_routes(Router& router);
void add_tag_routes(Router& router);
void add_task_routes(Router& router);
void add_goal_routes(Router& router);
void add_habit_routes(Router& router);
void add_search_routes(Router& router);

}  // namespace veltra::server
