// The small abstract host the shell runs on: one window with a web view, files served through
// an application scheme, scripts injected at document start, messages from the page and their
// replies, and opening addresses outside the program. Each platform implements the *_impl
// functions; the public functions check their arguments and the order of calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "assets.hpp"
#include "bridge.hpp"
#include "config.hpp"
#include "veltra/result.hpp"

namespace veltra::shell::platform {

struct WindowSpec {
  WindowConfig config;
  /** The address the web view loads first. */
  std::string start_url;
  /** Absolute folder that holds everything the web view stores. */
  std::string data_directory;
  /** PNG image of the window icon; empty for none. */
  FileBytes icon_png;
};

struct SchemeRequest {
  std::string host;
  /** The path of the address, without query and fragment. */
  std::string path;
};

struct SchemeResponse {
  FileBytes body;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
};

/** A failed result makes the request fail with that text. */
using SchemeHandler = std::function<Result<SchemeResponse>(const SchemeRequest&)>;

using CallId = std::uint64_t;

struct IncomingMessage {
  CallId id = 0;
  std::string window;
  /** Address of the page that sent the message. */
  std::string page_url;
  std::string body;
};

using MessageHandler = std::function<void(const IncomingMessage&)>;

/** Called with the address a page wanted to open in a new window; the web view stays put. */
using NewWindowHandler = std::function<void(const std::string& url)>;

struct HostOptions {
  AppIdentity identity;
  /** Lets a WebDriver session drive the window (end-to-end tests). */
  bool automation = false;
};

class Host {
 public:
  virtual ~Host() = default;

  /** Serves `scheme` with `handler`. Before create_window. */
  Status serve(const std::string& scheme, SchemeHandler handler);
  /** Runs `source` at the start of every top-level document. Before create_window. */
  Status inject_script(const std::string& source);
  /** Receives what pages post to the bridge. Before create_window. */
  Status on_message(MessageHandler handler);
  /** Receives addresses that pages wanted to open in a new window. Before create_window. */
  Status on_new_window(NewWindowHandler handler);

  Status create_window(const WindowSpec& setup);

  /** Answers message `id`. On the main thread, after create_window. */
  Status reply(CallId id, const BridgeReply& reply);
  /** Opens `url` with the system's default handler, or with the program `with`. Any thread. */
  Status open_external(const std::string& url, const std::optional<std::string>& with);
  /** Runs `task` on the main thread. Any thread; never runs `task` before returning. */
  void post_to_main(std::function<void()> task);
  /** Runs the event loop until the window is closed. After create_window. */
  Status run();

 protected:
  virtual Status serve_impl(const std::string& scheme, SchemeHandler handler) = 0;
  virtual Status inject_script_impl(const std::string& source) = 0;
  virtual Status on_message_impl(MessageHandler handler) = 0;
  virtual Status on_new_window_impl(NewWindowHandler handler) = 0;
  virtual Status create_window_impl(const WindowSpec& setup) = 0;
  virtual Status reply_impl(CallId id, const BridgeReply& reply) = 0;
  virtual Status open_external_impl(const std::string& url,
                                    const std::optional<std::string>& with) = 0;
  virtual void post_to_main_impl(std::function<void()> task) = 0;
  virtual Status run_impl() = 0;

 private:
  Status require_no_window(const char* what) const;
  Status require_window(const char* what) const;

  bool window_created_ = false;
};

/** The host of the platform this program is built for. */
Result<std::unique_ptr<Host>> make_host(const HostOptions& options);

}  // namespace veltra::shell::platform
