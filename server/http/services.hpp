// What the route handlers share: the database, the clock, token lifetimes and the guards.
#pragma once

#include <memory>

#include "auth/google_sign_in.hpp"
#include "auth/login_limiter.hpp"
#include "core/clock.hpp"
#include "http/idempotency_gate.hpp"
#include "storage/accounts.hpp"
#include "storage/database.hpp"

namespace veltra::server {

struct Services {
  storage::Database& db;
  Clock clock;
  storage::TokenLifetimes lifetimes;
  std::shared_ptr<GoogleSignIn> google;
  LoginLimiter login_limiter;
  IdempotencyGate idempotency_gate;

  std::int64_t now() const { return clock(); }
};

}  // namespace veltra::server
