// How a veltra-server instance is set up: from the command line and VELTRA_SERVER_* variables,
// or directly by tests that run the server in-process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "auth/google_sign_in.hpp"
#include "core/clock.hpp"
#include "google/google_config.hpp"
#include "veltra/result.hpp"

namespace veltra::server {

struct Options {
  std::string host = "127.0.0.1";
  int port = 3000;  // 0 picks a free port
  std::string db_path;
  std::vector<std::string> cors_origins = default_cors_origins();
  bool seed_demo = false;
  std::int64_t access_ttl_seconds = 15 * 60;
  std::int64_t refresh_ttl_seconds = 30 * 24 * 60 * 60;
  google::GoogleConfig google_config;

  // Not settable from the command line.
  Clock clock = system_now_ms;
  std::ostream* request_log = nullptr;   // one line per request; none when null
  std::shared_ptr<GoogleSignIn> google;  // null: made from google_config

  /** The desktop app's origin and the local development interface. */
  static std::vector<std::string> default_cors_origins();
};

struct CommandLine {
  Options options;
  bool show_help = false;
};

/** Looks up an environment variable; null when unset. */
using Environment = std::function<const char*(const char*)>;

/** Flags win over VELTRA_SERVER_* variables, which win over the defaults. */
Result<CommandLine> parse_command_line(const std::vector<std::string>& args,
                                       const Environment& environment);

/** $XDG_DATA_HOME/veltra-server/veltra.db, with the usual fallback to ~/.local/share. */
std::string default_db_path(const Environment& environment);

extern const char* const kUsage;

}  // namespace veltra::server
