/*
 * Checks the arguments and the call order of each Host operation before passing it to the matching
 * *_impl of the platform host. Serving schemes, injecting scripts and setting handlers are
 * accepted only before create_window, while reply and run are accepted only after it.
 * window_created_ turns true only when create_window_impl succeeds, so a failed creation can be
 * tried again. open_external and post_to_main have no order rule.
 */
#include "platform/host.hpp"

#include <cctype>
#include <filesystem>

namespace veltra::shell::platform {
namespace {

// A letter first, then only lowercase letters, digits, '+', '-' and '.': "veltra" and "app+x"
// pass, while "9app", "" and "App" fail; the loop rejects the capital that the first check let
// through.
bool is_scheme_name(const std::string& scheme) {
  if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme.front()))) return false;
  for (char c : scheme) {
    const auto u = static_cast<unsigned char>(c);
    if (!(std::islower(u) || std::isdigit(u) || c == '+' || c == '-' || c == '.')) return false;
  }
  return true;
}

}  // namespace

Status Host::require_no_window(const char* what) const {
  if (window_created_) return fail(std::string(what) + " must come before the window is created");
  return ok();
}

Status Host::require_window(const char* what) const {
  if (!window_created_) return fail(std::string(what) + " needs the window to exist");
  return ok();
}

Status Host::serve(const std::string& scheme, SchemeHandler handler) {
  if (auto status = require_no_window("serving a scheme"); !status) return status;
  if (!is_scheme_name(scheme)) return fail("“" + scheme + "” is not a scheme name");
  if (!handler) return fail("serving “" + scheme + "” needs a handler");
  return serve_impl(scheme, std::move(handler));
}

Status Host::inject_script(const std::string& source) {
  if (auto status = require_no_window("injecting a script"); !status) return status;
  if (source.empty()) return fail("an injected script cannot be empty");
  return inject_script_impl(source);
}

Status Host::on_message(MessageHandler handler) {
  if (auto status = require_no_window("listening for messages"); !status) return status;
  if (!handler) return fail("listening for messages needs a handler");
  return on_message_impl(std::move(handler));
}

Status Host::on_new_window(NewWindowHandler handler) {
  if (auto status = require_no_window("listening for new windows"); !status) return status;
  if (!handler) return fail("listening for new windows needs a handler");
  return on_new_window_impl(std::move(handler));
}

Status Host::create_window(const WindowSpec& setup) {
  if (auto status = require_no_window("creating the window"); !status) return status;
  const WindowConfig& window = setup.config;
  if (window.label.empty()) return fail("the window needs a label");
  // Zero or negative sizes are refused.
  if (window.width <= 0 || window.height <= 0 || window.min_width <= 0 || window.min_height <= 0) {
    return fail("the window sizes must be positive");
  }
  // The start size must reach the minimum: 800 by 600 with a minimum of 1000 by 400 fails.
  if (window.min_width > window.width || window.min_height > window.height) {
    return fail("the window cannot start smaller than its minimum size");
  }
  if (setup.start_url.empty()) return fail("the window needs an address to load");
  // Relative folders are refused, so where web data lives does not depend on the working
  // directory.
  if (!std::filesystem::path(setup.data_directory).is_absolute()) {
    return fail("the web view data folder must be an absolute path");
  }
  if (auto status = create_window_impl(setup); !status) return status;
  window_created_ = true;
  return ok();
}

Status Host::reply(CallId id, const BridgeReply& reply) {
  if (auto status = require_window("replying to a message"); !status) return status;
  return reply_impl(id, reply);
}

Status Host::open_external(const std::string& url, const std::optional<std::string>& with) {
  if (url.empty()) return fail("there is no address to open");
  return open_external_impl(url, with);
}

// An empty task is dropped without a report, so the platform never schedules a null function.
void Host::post_to_main(std::function<void()> task) {
  if (task) post_to_main_impl(std::move(task));
}

Status Host::run() {
  if (auto status = require_window("running the event loop"); !status) return status;
  return run_impl();
}

}  // namespace veltra::shell::platform
