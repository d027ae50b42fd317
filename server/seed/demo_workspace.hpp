// The demo account and its lived-in workspace, for trying Veltra without typing data first.
#pragma once

#include <cstdint>
#include <string>

#include "storage/database.hpp"
#include "veltra/result.hpp"

namespace veltra::server {

struct DemoAccount {
  std::string email;
  std::string password;
  bool created = false;  // false: it was already there and was left as it is
};

/** Creates the demo account with its workspace unless an account with its e-mail exists. */
Result<DemoAccount> seed_demo_workspace(storage::Database& db, std::int64_t now);

}  // namespace veltra::server
