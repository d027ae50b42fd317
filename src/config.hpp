// The shell's fixed configuration: identity, the window `main`, the content security policy
// of the interface document and the operations the window may call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltra::shell {

struct AppIdentity {
  std::string identifier;
  std::string product_name;
  std::string version;
};

/** Sizes are logical pixels of the window's inner area. */
struct WindowConfig {
  std::string label;
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool centred = false;
  bool resizable = false;
  bool visible = false;
  bool focused = false;
  /** Path of the window icon among the embedded files. */
  std::string icon_path;
};

/** What the content security policy depends on. */
struct CspInputs {
  /** The scheme the interface is served from, without ":" (e.g. "veltra"). */
  std::string app_scheme;
  /** Base URL of the API server the interface talks to; only its origin is used. */
  std::string api_base_url;
  /** Origins of an API server on the developer's machine. */
  std::vector<std::string> development_api_origins;
  /** Origin of Google's OAuth 2.0 token endpoint. */
  std::string google_token_origin;
};

struct ShellConfig {
  AppIdentity identity;
  WindowConfig window;
  std::string app_scheme;
  std::string app_host;
  std::string content_security_policy;
  /** Operations the window `main` may call through the command bridge. */
  std::vector<std::string> granted_operations;
  /** Name of the web view's data folder inside the application's per-user data location. */
  std::string webview_data_folder;
};

inline constexpr std::string_view kAppScheme = "veltra";
inline constexpr std::string_view kAppHost = "localhost";
inline constexpr std::string_view kOpenUrlOperation = "open_url";
inline constexpr std::string_view kListenGoogleOAuthOperation = "listen_google_oauth";

/**
 * The origin ("scheme://host[:port]") of an absolute URL, lower-cased, with a default port
 * dropped; empty when the text has no scheme and host.
 */
std::string origin_of(std::string_view url);

/** The policy text, directives separated by "; ", each source listed once. */
std::string content_security_policy(const CspInputs& inputs);

/** The configuration built into this program. */
ShellConfig shell_config();

/** "<data home>/<identifier>/<data folder>". */
std::string webview_data_directory(std::string_view user_data_home, const ShellConfig& config);

}  // namespace veltra::shell
