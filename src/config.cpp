/*
 * Builds the shell's fixed configuration and the content security policy sent with its HTML.
 * origin_of reduces a URL to its lower-cased scheme and host, keeping only a non-default port.
 * content_security_policy uses it to collect connect-src sources, skipping empty and repeated
 * ones, then joins the directives with "; ". shell_config fills in the identity, window, scheme,
 * host, policy, granted operations and data folder from constants and build settings.
 */
#include "config.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "build_config.hpp"

namespace veltra::shell {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // Passing the character as unsigned char keeps std::tolower defined for bytes above 0x7F.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Appends `source` unless it is empty or already listed.
void add_source(std::vector<std::string>& sources, std::string source) {
  // An empty source means origin_of could not read the URL, so it is left out rather than written
  // as a blank entry.
  if (source.empty() || std::find(sources.begin(), sources.end(), source) != sources.end()) {
    return;
  }
  sources.push_back(std::move(source));
}

// For example, "font-src" with {"'self'", "data:"} gives "font-src 'self' data:".
std::string directive(std::string_view name, const std::vector<std::string>& sources) {
  std::string out(name);
  for (const auto& source : sources) {
    out += ' ';
    out += source;
  }
  return out;
}

}  // namespace

std::string origin_of(std::string_view url) {
  const auto scheme_end = url.find("://");
  // A URL with nothing before "://" has no scheme, and yields "".
  if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
  const std::string scheme = lower(url.substr(0, scheme_end));
  std::string_view authority = url.substr(scheme_end + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  if (authority.empty()) return {};

  std::string host = lower(authority);
  // A port after the host (and after the closing bracket of an IPv6 literal).
  const auto colon = host.rfind(':');
  // A colon inside an IPv6 literal has a "]" after it, so it is not taken as a port. "[::1]:8080"
  // keeps ":8080", while "[::1]" is left whole.
  if (colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    const std::string port = host.substr(colon + 1);
    if (port.empty() || (scheme == "http" && port == "80") ||
        (scheme == "https" && port == "443")) {
      host.erase(colon);
    }
  }
  return scheme + "://" + host;
}

std::string content_security_policy(const CspInputs& inputs) {
  // For example, "veltra" becomes the scheme source "veltra:".
  const std::string app_scheme_source = inputs.app_scheme + ":";

  std::vector<std::string> default_src{"'self'", app_scheme_source};

  std::vector<std::string> connect_src{"'self'"};
  for (const auto& origin : inputs.development_api_origins)
    add_source(connect_src, origin_of(origin));
  add_source(connect_src, origin_of(inputs.api_base_url));
  add_source(connect_src, origin_of(inputs.google_token_origin));

  std::vector<std::string> img_src{"'self'", app_scheme_source, "data:", "https:"};
  std::vector<std::string> style_src{"'self'", "'unsafe-inline'"};
  std::vector<std::string> font_src{"'self'", "data:"};

  return directive("default-src", default_src) + "; " + directive("connect-src", connect_src) +
         "; " + directive("img-src", img_src) + "; " + directive("style-src", style_src) + "; " +
         directive("font-src", font_src);
}

ShellConfig shell_config() {
  ShellConfig config;
  config.identity = {"com.veltra.app", "Veltra", build::kVersion};
  config.window = WindowConfig{
      .label = "main",
      .title = "Veltra",
      .width = 1280,
      .height = 800,
      .min_width = 1100,
      .min_height = 700,
      .centred = true,
      .resizable = true,
      .visible = true,
      .focused = true,
      .icon_path = "/icon.png",
  };
  config.app_scheme = std::string(kAppScheme);
  config.app_host = std::string(kAppHost);
  // This reads config.app_scheme, so it must come after that field is assigned.
  config.content_security_policy = content_security_policy(CspInputs{
      .app_scheme = config.app_scheme,
      .api_base_url = build::kApiBaseUrl,
      .development_api_origins = {"http://localhost:3000", "http://127.0.0.1:3000"},
      .google_token_origin = build::kGoogleTokenOrigin,
  });
  // These names must match the operations lib.cpp registers on the bridge, or calls are refused as
  // unknown.
  config.granted_operations = {std::string(kListenGoogleOAuthOperation),
                               std::string(kOpenUrlOperation)};
  config.webview_data_folder = "veltra-webview-v1";
  return config;
}

std::string webview_data_directory(std::string_view user_data_home, const ShellConfig& config) {
  // For example, data home "/home/u/.local/share" gives
  // "/home/u/.local/share/com.veltra.app/veltra-webview-v1".
  return (std::filesystem::path(user_data_home) / config.identity.identifier /
          config.webview_data_folder)
      .string();
}

}  // namespace veltra::shell
