// Opens web, mail and phone addresses in the user's default handler, and the script that turns
// link clicks meant for a new window into such openings.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "veltra/result.hpp"

namespace veltra::shell {

/** Hands a URL to the system: its default handler, or the program named by `with`. */
using UrlLauncher =
    std::function<Status(const std::string& url, const std::optional<std::string>& with)>;

/** True for "http://…", "https://…", "mailto:…" and "tel:…" (scheme case ignored). */
bool is_openable_url(std::string_view url);

class UrlOpener {
 public:
  explicit UrlOpener(UrlLauncher launcher);

  /** Launches `url` when it is openable; anything else fails and launches nothing. */
  Status open(const std::string& url, const std::optional<std::string>& with = std::nullopt) const;

 private:
  UrlLauncher launcher_;
};

/**
 * Script run in every page: a primary-button click, without Meta or Alt and not handled by the
 * page, on a link with an address, whose target is "_blank" or with Ctrl or Shift held, and
 * whose address is openable, is cancelled and handed to `operation` of the command bridge.
 */
std::string link_click_script(std::string_view operation);

}  // namespace veltra::shell
