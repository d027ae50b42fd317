/*
 * Turns VELTRA_SERVER_* variables and command-line arguments into an Options, sending both through
 * apply so that a flag and its variable are checked the same way. Variables are applied first and
 * flags second, so a flag overwrites what a variable set, and either overwrites the default. CORS
 * origins are replaced as a list rather than value by value: the first origin from the environment
 * replaces the default list, and the first origin from a flag replaces whatever list was there.
 * The database path comes from default_db_path only when neither source gave one.
 */
#include "app/options.hpp"

#include <algorithm>
#include <charconv>

#include "google/web_client.hpp"

namespace veltra::server {
namespace {

// Accepts only plain decimal digits from 1 to 315360000 (ten 365-day years). "900" passes, while
// "0", "-5", "15m" and " 900" fail, and the error names the setting.
Result<std::int64_t> seconds(const std::string& text, const std::string& name) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > 10LL * 365 * 24 * 60 * 60) {
    return fail(name + " must be a whole number of seconds, at least 1.");
  }
  return value;
}

Status set_listen(Options& options, const std::string& text) {
  // Splitting at the last colon lets IPv6 hosts through: "[::1]:8080" gives host "[::1]", stripped
  // to "::1", and port 8080, while ":3000" fails because the host would be empty.
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return fail("--listen must be HOST:PORT.");
  std::string host = text.substr(0, colon);
  // The size check keeps a bare "[]" as it is.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  int port = -1;
  std::string digits = text.substr(colon + 1);
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // Port 0 passes and later means any free port; "host:" fails on the empty digits, and "host:80x"
  // fails because not every character was consumed.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port < 0 ||
      port > 65535) {
    return fail("--listen must be HOST:PORT with a port from 0 to 65535.");
  }
  options.host = host;
  options.port = port;
  return ok();
}

Status set_seed(Options& options, const std::string& text) {
  if (text != "demo") return fail("--seed accepts only \"demo\".");
  options.seed_demo = true;
  return ok();
}

// Applies one setting by its flag name; shared by flags and environment variables.
Status apply(Options& options, const std::string& flag, const std::string& value,
             bool& cors_from_flags) {
  if (flag == "--listen") return set_listen(options, value);
  if (flag == "--db") {
    if (value.empty()) return fail("--db needs a file path.");
    options.db_path = value;
    return ok();
  }
  if (flag == "--cors-origin") {
    // cors_from_flags is false only for the first origin from this source, so that call drops the
    // inherited list and later calls append. An empty value clears without adding, so a lone
    // "--cors-origin=" leaves no origin allowed.
    if (!cors_from_flags) options.cors_origins.clear();
    cors_from_flags = true;
    if (!value.empty()) options.cors_origins.push_back(value);
    return ok();
  }
  if (flag == "--seed") return set_seed(options, value);
  if (flag == "--access-ttl" || flag == "--refresh-ttl") {
    auto parsed = seconds(value, flag);
    if (!parsed) return fail(parsed.error());
    (flag == "--access-ttl" ? options.access_ttl_seconds : options.refresh_ttl_seconds) = *parsed;
    return ok();
  }
  if (flag == "--google-client-id") {
    if (value.empty()) return fail("--google-client-id needs a client id.");
    options.google_config.client_id = value;
    return ok();
  }
  if (flag == "--google-client-secret") {
    // Unlike the client id, an empty secret is accepted.
    options.google_config.client_secret = value;
    return ok();
  }
  if (flag == "--google-token-url" || flag == "--google-jwks-url") {
    // The URL is checked before it is stored, so a rejected URL leaves the previous one in place.
    if (auto status = google::check_endpoint_url(value); !status) {
      return fail(flag + ": " + status.error());
    }
    auto& url = flag == "--google-token-url" ? options.google_config.token_url
                                             : options.google_config.jwks_url;
    url = value;
    return ok();
  }
  return fail("Unknown option " + flag + ". Try --help.");
}

struct Variable {
  const char* name;
  const char* flag;
};

// Pairs each variable with the flag whose rules apply to it. The CORS variable is not here because
// it holds a comma-separated list and is split separately below.
constexpr Variable kVariables[] = {
    {"VELTRA_SERVER_LISTEN", "--listen"},
    {"VELTRA_SERVER_DB", "--db"},
    {"VELTRA_SERVER_SEED", "--seed"},
    {"VELTRA_SERVER_ACCESS_TTL", "--access-ttl"},
    {"VELTRA_SERVER_REFRESH_TTL", "--refresh-ttl"},
    {"VELTRA_SERVER_GOOGLE_CLIENT_ID", "--google-client-id"},
    {"VELTRA_SERVER_GOOGLE_CLIENT_SECRET", "--google-client-secret"},
    {"VELTRA_SERVER_GOOGLE_TOKEN_URL", "--google-token-url"},
    {"VELTRA_SERVER_GOOGLE_JWKS_URL", "--google-jwks-url"},
};

}  // namespace

const char* const kUsage =
    "Usage: veltra-server [options]\n"
    "\n"
    "The Veltra API server: accounts, tasks, goals, habits and tags on SQLite.\n"
    "\n"
    "  --listen HOST:PORT    address to listen on (default 127.0.0.1:3000; port 0 picks a free\n"
    "                        port). The first line printed is the address bound.\n"
    "  --db PATH             SQLite file (default $XDG_DATA_HOME/veltra-server/veltra.db)\n"
    "  --cors-origin ORIGIN  an origin allowed to call the API from a browser; repeatable.\n"
    "                        Default: veltra://localhost, http://localhost:1420,\n"
    "                        http://127.0.0.1:1420\n"
    "  --seed demo           create the demo account with a sample workspace if absent\n"
    "  --access-ttl SECONDS  access token lifetime (default 900)\n"
    "  --refresh-ttl SECONDS refresh token lifetime (default 2592000, 30 days)\n"
    "  --google-client-id ID the OAuth client id of the desktop app, which Google's ID tokens\n"
    "                        must be issued to (default veltra-desktop)\n"
    "  --google-client-secret SECRET\n"
    "                        the client's secret, if it has one; prefer the environment\n"
    "                        variable, which other users cannot see in the process list\n"
    "  --google-token-url URL   Google's token endpoint\n"
    "                        (default https://oauth2.googleapis.com/token)\n"
    "  --google-jwks-url URL    Google's signing keys\n"
    "                        (default https://www.googleapis.com/oauth2/v3/certs)\n"
    "                        Both URLs must be https, or http to a loopback host.\n"
    "  --help                show this text\n"
    "\n"
    "Each option may also come from the environment: VELTRA_SERVER_LISTEN, VELTRA_SERVER_DB,\n"
    "VELTRA_SERVER_CORS_ORIGIN (comma-separated), VELTRA_SERVER_SEED, VELTRA_SERVER_ACCESS_TTL,\n"
    "VELTRA_SERVER_REFRESH_TTL, VELTRA_SERVER_GOOGLE_CLIENT_ID,\n"
    "VELTRA_SERVER_GOOGLE_CLIENT_SECRET, VELTRA_SERVER_GOOGLE_TOKEN_URL,\n"
    "VELTRA_SERVER_GOOGLE_JWKS_URL. Flags win over the environment.\n";

std::vector<std::string> Options::default_cors_origins() {
  return {"veltra://localhost", "http://localhost:1420", "http://127.0.0.1:1420"};
}

// With XDG_DATA_HOME unset or empty and HOME=/home/u, this gives
// /home/u/.local/share/veltra-server/veltra.db. With neither set, it falls back to the working
// directory.
std::string default_db_path(const Environment& environment) {
  std::string base;
  if (const char* data_home = environment("XDG_DATA_HOME"); data_home && *data_home) {
    base = data_home;
  } else if (const char* home = environment("HOME"); home && *home) {
    base = std::string(home) + "/.local/share";
  } else {
    base = ".";
  }
  return base + "/veltra-server/veltra.db";
}

Result<CommandLine> parse_command_line(const std::vector<std::string>& args,
                                       const Environment& environment) {
  CommandLine command_line;
  Options& options = command_line.options;
  bool cors_from_env = false;

  for (const auto& variable : kVariables) {
    // A variable set to an empty string counts as unset.
    if (const char* value = environment(variable.name); value && *value) {
      // No table entry is a CORS setting, so this bool only fills apply's parameter.
      bool unused = false;
      if (auto status = apply(options, variable.flag, value, unused); !status) {
        return fail(std::string(variable.name) + ": " + status.error());
      }
    }
  }
  if (const char* origins = environment("VELTRA_SERVER_CORS_ORIGIN"); origins && *origins) {
    std::string list = origins;
    std::size_t start = 0;
    // The <= lets the loop visit the empty piece after a trailing comma, since start then equals
    // the length.
    while (start <= list.size()) {
      auto comma = list.find(',', start);
      std::string origin = list.substr(start, comma == std::string::npos ? comma : comma - start);
      // An all-space piece ends up empty: find_first_not_of gives npos, which erases everything,
      // then find_last_not_of gives npos, and npos + 1 wraps to 0.
      origin.erase(0, origin.find_first_not_of(' '));
      origin.erase(origin.find_last_not_of(' ') + 1);
      if (auto status = apply(options, "--cors-origin", origin, cors_from_env); !status) {
        return fail(status.error());
      }
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }

  bool cors_from_flags = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    // Help does not stop parsing, so an unknown flag later on still fails.
    if (flag == "--help" || flag == "-h") {
      command_line.show_help = true;
      continue;
    }
    // The name is cut at '=', so "--db=x" is looked up as "--db" before its value is taken.
    std::string name = flag.substr(0, flag.find('='));
    static constexpr const char* kFlags[] = {"--listen",           "--db",
                                             "--cors-origin",      "--seed",
                                             "--access-ttl",       "--refresh-ttl",
                                             "--google-client-id", "--google-client-secret",
                                             "--google-token-url", "--google-jwks-url"};
    if (std::find(std::begin(kFlags), std::end(kFlags), name) == std::end(kFlags)) {
      return fail("Unknown option " + name + ". Try --help.");
    }
    std::string value;
    if (auto equals = flag.find('='); flag.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = flag.substr(equals + 1);
      flag = flag.substr(0, equals);
    } else if (i + 1 < args.size()) {
      // The next argument is taken as the value whatever it looks like, so "--db --seed" sets the
      // database path to "--seed".
      value = args[++i];
    } else {
      return fail(flag + " needs a value.");
    }
    if (auto status = apply(options, flag, value, cors_from_flags); !status) {
      return fail(status.error());
    }
  }
  // This runs after both sources, so it applies only when neither gave a path.
  if (options.db_path.empty()) options.db_path = default_db_path(environment);
  return command_line;
}

}  // namespace veltra::server
