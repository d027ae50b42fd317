/*
 * Decides which addresses may leave the program, in two halves. UrlOpener::open accepts only
 * addresses that start with one of four scheme prefixes, compared without regard to letter case,
 * and refuses an empty program name before it calls the launcher given to its constructor.
 * link_click_script builds the page-side half: a script that cancels qualifying link clicks and
 * sends their address to a named bridge operation.
 */
#include "url_opener.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace veltra::shell {
namespace {

constexpr std::array<std::string_view, 4> kOpenablePrefixes{"http://", "https://",
                                                            "mailto:", "tel:"};

// Casting to unsigned char before tolower avoids undefined behaviour for bytes above 127 where
// char is signed.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

bool is_openable_url(std::string_view url) {
  return std::any_of(
      kOpenablePrefixes.begin(), kOpenablePrefixes.end(),
      [url](std::string_view prefix) { return starts_with_ignoring_case(url, prefix); });
}

UrlOpener::UrlOpener(UrlLauncher launcher) : launcher_(std::move(launcher)) {}

Status UrlOpener::open(const std::string& url, const std::optional<std::string>& with) const {
  if (!is_openable_url(url)) {
    return fail("Opening “" + url +
                "” is not allowed: only http, https, mailto and tel addresses can be opened.");
  }
  // A `with` that is present but empty fails here; nullopt leaves the choice to the system's
  // default handler.
  if (with && with->empty()) return fail("The program to open “" + url + "” with has no name.");
  return launcher_(url, with);
}

std::string link_click_script(std::string_view operation) {
  std::string script = R"JS((() => {
  const openable = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  window.addEventListener('click', (event) => {
    if (event.button !== 0 || event.metaKey || event.altKey || event.defaultPrevented) return;
    const link = event
      .composedPath()
      .find((node) => node instanceof Node && node.nodeName.toUpperCase() === 'A');
    if (!link || !link.href) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let protocol;
    try {
      protocol = new URL(link.href).protocol;
    } catch {
      return;
    }
    if (!openable.has(protocol)) return;
    event.preventDefault();
    window.__veltra.invoke('@OPERATION@', { url: link.href }).catch((reason) => console.error(reason));
  });
})();
)JS";
  // 11 is the placeholder's length. The placeholder appears once in the script, and the operation
  // name goes in as given, without quoting.
  script.replace(script.find("@OPERATION@"), 11, operation);
  return script;
}

}  // namespace veltra::shell
