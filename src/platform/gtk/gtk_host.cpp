/*
 * Runs the app's single window on Linux: a GTK toplevel holding a WebKitGTK web view.
 * create_window_impl assembles the view's context, custom schemes, injected scripts and message
 * bridge from what the earlier registration calls stored. Page calls arrive on the script message
 * channel, get a numbered entry in pending_replies_, go to the message handler, and are answered
 * later through reply_impl by that number. Requests for new windows become calls to the new-window
 * handler instead of opening windows. Closing the page or the window ends gtk_main through
 * on_destroy.
 */
#include "platform/gtk/gtk_host.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <array>
#include <cstdio>
#include <utility>

namespace veltra::shell::platform::gtk {
namespace {

// Name shared by the native handler registration and the page script, which looks up
// window.webkit.messageHandlers.veltra; the two must match.
constexpr const char* kMessageChannel = "veltra";

// Defines window.__veltra.invoke on top of WebKit's script message channel. WebKit rejects a
// failed reply with an Error; the page is promised the bare failure text instead.
constexpr const char* kBridgeScript = R"JS((() => {
  const channel = window.webkit?.messageHandlers?.veltra;
  if (!channel || window.__veltra) return;
  const failureText = (reason) =>
    reason instanceof Error ? reason.message : typeof reason === 'string' ? reason : String(reason);
  const invoke = (operation, args = {}) => {
    try {
      const message = JSON.stringify({ operation: String(operation), args });
      return channel.postMessage(message).then(
        (value) => value,
        (reason) => Promise.reject(failureText(reason)),
      );
    } catch (reason) {
      return Promise.reject(failureText(reason));
    }
  };
  Object.defineProperty(window, '__veltra', { value: Object.freeze({ invoke }) });
})();
)JS";

// Icon sizes handed to the window manager, which picks the one it shows.
constexpr std::array kIconSizes{16, 24, 32, 48, 64, 128, 256};

// Falls back to fixed text when GLib left no error or no message, so failure strings never hold a
// null.
std::string error_text(const GError* error) {
  return error && error->message ? error->message : "unknown error";
}

// Serves one request on a custom scheme. The handler gets the URI's host (empty if the URI does
// not parse) and its path ("/" if WebKit gives none). A failure becomes a not-found error, and a
// success becomes a 200 response with the handler's content type and headers.
void handle_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& handler = *static_cast<SchemeHandler*>(data);
  std::string host;
  if (GUri* uri =
          g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr)) {
    if (const char* h = g_uri_get_host(uri)) host = h;
    g_uri_unref(uri);
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  Result<SchemeResponse> result = handler(SchemeRequest{host, path ? path : "/"});
  if (!result) {
    // The handler's failure text becomes the error the page sees; ErrorPtr frees the GError after
    // WebKit has used it.
    ErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, result.error().c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  // The bytes live as long as the program, so the stream can read them in place.
  auto stream = adopt(g_memory_input_stream_new_from_data(
      result->body.data(), static_cast<gssize>(result->body.size()), nullptr));
  auto response =
      adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(result->body.size())));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), result->content_type.c_str());
  // A header map is built only when the handler supplies extra headers.
  if (!result->headers.empty()) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : result->headers) {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  }
  // The local owning pointers drop their references on return, after WebKit has been handed the
  // response.
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Decodes the PNG once and gives the window manager a bilinear scale of it at every size in
// kIconSizes. An empty input or any decode failure leaves the window with its default icon.
void set_window_icon(GtkWindow* window, FileBytes png) {
  if (png.empty()) return;
  auto loader = adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return;
  const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr);
  // Closed whatever happened, as the loader insists on before it is released.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  if (!written || !closed) return;  // a window without its icon still works
  GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!image) return;
  GList* icons = nullptr;
  // Each scaled copy is a new reference held by the list; GTK takes its own references to the
  // icons, so the list and its copies are released right after.
  for (int size : kIconSizes) {
    icons = g_list_append(icons, gdk_pixbuf_scale_simple(image, size, size, GDK_INTERP_BILINEAR));
  }
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

// Reads up to three dot-separated numbers; parts that are missing or not numbers stay 0, so "2.7"
// gives {2, 7, 0} and "beta" gives {0, 0, 0}.
std::array<guint, 3> version_numbers(const std::string& version) {
  std::array<guint, 3> numbers{0, 0, 0};
  std::sscanf(version.c_str(), "%u.%u.%u", &numbers[0], &numbers[1], &numbers[2]);
  return numbers;
}

}  // namespace

GtkHost::GtkHost(HostOptions options) : options_(std::move(options)) {}

// Destroys the window first, then disconnects the signals on the content manager and context, so
// no callback can reach this object once it is gone; the owning members then drop their
// references.
GtkHost::~GtkHost() {
  if (window_) {
    // The event loop is over: closing the window now must not try to end it again.
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
  // Disconnecting by data removes every handler this object attached there, which covers
  // on_script_message and on_automation_started.
  if (content_manager_) g_signal_handlers_disconnect_by_data(content_manager_.get(), this);
  if (context_) g_signal_handlers_disconnect_by_data(context_.get(), this);
}

// Only stored: schemes are registered on the web context when create_window_impl builds it, in the
// order the serve calls came.
Status GtkHost::serve_impl(const std::string& scheme, SchemeHandler handler) {
  schemes_.emplace_back(scheme, std::move(handler));
  return ok();
}

// Kept in call order; create_window_impl adds them all at document start in that order, after the
// bridge script.
Status GtkHost::inject_script_impl(const std::string& source) {
  scripts_.push_back(source);
  return ok();
}

// Replaces any earlier handler. Whether one is set decides, in create_window_impl, if the bridge
// is installed at all.
Status GtkHost::on_message_impl(MessageHandler handler) {
  message_handler_ = std::move(handler);
  return ok();
}

Status GtkHost::on_new_window_impl(NewWindowHandler handler) {
  new_window_handler_ = std::move(handler);
  return ok();
}

// Builds everything in a fixed order: the data manager and context, then the schemes and
// automation on the context, then the content manager with the bridge and scripts. The view that
// takes all of these comes next, and last the window that holds the view and loads the start URL.
// An early failure return leaves the parts already built in their members, for the destructor to
// release.
Status GtkHost::create_window_impl(const WindowSpec& setup) {
  const WindowConfig& config = setup.config;
  window_label_ = config.label;

  // Web data goes under the data directory and the cache under its "cache" subfolder, e.g.
  // /home/u/app and /home/u/app/cache.
  const std::string cache_directory = setup.data_directory + "/cache";
  auto data_manager = adopt(
      webkit_website_data_manager_new("base-data-directory", setup.data_directory.c_str(),
                                      "base-cache-directory", cache_directory.c_str(), nullptr));
  context_ = adopt(webkit_web_context_new_with_website_data_manager(data_manager.get()));
  if (!context_) return fail("the web view context could not be created");
  webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);

  // Each registration gets its own heap copy of the handler, passed to handle_scheme_request as
  // data and deleted by the destroy callback when the context lets go of the scheme.
  for (const auto& [scheme, handler] : schemes_) {
    webkit_web_context_register_uri_scheme(
        context_.get(), scheme.c_str(), handle_scheme_request, new SchemeHandler(handler),
        [](gpointer data) { delete static_cast<SchemeHandler*>(data); });
  }

  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    g_signal_connect(context_.get(), "automation-started", G_CALLBACK(on_automation_started), this);
  }

  content_manager_ = adopt(webkit_user_content_manager_new());
  if (message_handler_) {
    // A null world name registers the channel in the page's default script world, the same one the
    // user scripts below run in.
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            content_manager_.get(), kMessageChannel, nullptr)) {
      return fail("the command bridge could not be registered");
    }
    // The signal detail must be the channel name, or messages posted on that channel would not
    // reach on_script_message.
    g_signal_connect(
        content_manager_.get(),
        (std::string("script-message-with-reply-received::") + kMessageChannel).c_str(),
        G_CALLBACK(on_script_message), this);
    // Put first so window.__veltra exists before any injected script uses it; without a message
    // handler the bridge is never defined.
    scripts_.insert(scripts_.begin(), kBridgeScript);
  }
  for (const auto& source : scripts_) {
    // Every script goes into the top frame only, at document start, so it runs before the page's
    // own scripts.
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_manager_.get(), script);
    // The content manager keeps its own reference, so ours is dropped right away.
    webkit_user_script_unref(script);
  }

  auto settings = adopt(webkit_settings_new());
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);

  // Built with g_object_new because the context, content manager and automation flag are
  // construct-only properties of the view.
  GtkWidget* view_widget = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                   content_manager_.get(), "settings", settings.get(),
                   "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
  if (!view_widget) return fail("the web view could not be created");
  // Not owned here: once added to the window, the window holds the view, and on_destroy clears
  // this pointer.
  view_ = WEBKIT_WEB_VIEW(view_widget);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_close), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window_) return fail("the window could not be created");
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  // Only the minimum size is hinted, and no widget is passed, so the hint applies to the window
  // itself.
  GdkGeometry limits{};
  limits.min_width = config.min_width;
  limits.min_height = config.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, config.resizable ? TRUE : FALSE);
  if (config.centred) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  set_window_icon(window, setup.icon_png);
  gtk_container_add(GTK_CONTAINER(window_), view_widget);
  // on_destroy runs whoever closes the window, clearing window_ and view_ and stopping the event
  // loop.
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

  // Loading starts before any showing, so a hidden window still loads its page.
  webkit_web_view_load_uri(view_, setup.start_url.c_str());
  if (config.visible) {
    gtk_widget_show_all(window_);
    // Focus is only requested for a shown window, and it goes to the view so keys reach the page.
    if (config.focused) {
      gtk_window_present(window);
      gtk_widget_grab_focus(view_widget);
    }
  }
  return ok();
}

// Answers one pending call at most once. The entry is taken out before answering, so a second
// reply with the same id fails with "there is no call to answer". So does any id after on_destroy
// has cleared the map.
Status GtkHost::reply_impl(CallId id, const BridgeReply& reply) {
  const auto pending = pending_replies_.find(id);
  if (pending == pending_replies_.end()) return fail("there is no call to answer");
  PendingReply answer = std::move(pending->second);
  pending_replies_.erase(pending);

  // A failure reaches the page as a rejected promise; kBridgeScript turns WebKit's Error into its
  // message, so the page receives reply.body as text.
  if (!reply.ok) {
    webkit_script_message_reply_return_error_message(answer.reply.get(), reply.body.c_str());
    return ok();
  }
  // The body must be JSON, parsed in the JavaScript context the call came from; e.g. {"n": 1}
  // becomes the object the page's promise resolves with.
  auto value = adopt(jsc_value_new_from_json(answer.context.get(), reply.body.c_str()));
  if (!value) {
    // Even with an unreadable body the page gets a rejection, so its promise does not stay
    // pending; the caller is told of the failure as well.
    webkit_script_message_reply_return_error_message(answer.reply.get(),
                                                     "The result could not be read.");
    return fail("a reply was not JSON");
  }
  webkit_script_message_reply_return_value(answer.reply.get(), value.get());
  return ok();
}

// With no program named, the desktop's default handler for the URL is used. With one named, that
// program is looked up on PATH and started with the URL as its only argument.
Status GtkHost::open_external_impl(const std::string& url, const std::optional<std::string>& with) {
  // error takes ownership of whatever GError a call filled, so it is freed on each return.
  ErrorPtr error;
  GError* raw = nullptr;
  if (!with) {
    const gboolean launched = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw);
    error.reset(raw);
    if (!launched) return fail("The system could not open “" + url + "”: " + error_text(raw));
    return ok();
  }
  CharPtr program(g_find_program_in_path(with->c_str()));
  if (!program) return fail("There is no program “" + *with + "” to open “" + url + "” with.");
  // The program gets the address as its one argument; no shell reads it.
  const std::array<const char*, 3> argv{program.get(), url.c_str(), nullptr};
  // Success means the process started; it is not waited for, and dropping our reference does not
  // stop it.
  auto process = adopt(g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_NONE, &raw));
  error.reset(raw);
  if (!process) return fail("“" + *with + "” could not be started: " + error_text(raw));
  return ok();
}

void GtkHost::post_to_main_impl(std::function<void()> task) {
  // An idle source rather than g_main_context_invoke: invoke would run the task inline when
  // called on the main thread, and callers rely on it running later.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Removing the source runs the task once; GLib then calls the destroy lambda, which
        // deletes the heap copy of the task.
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Blocks in gtk_main until on_destroy calls gtk_main_quit; once the window is closed there is
// nothing to run.
Status GtkHost::run_impl() {
  if (!window_) return fail("the window is already closed");
  gtk_main();
  return ok();
}

// Turns a page call into an IncomingMessage. Strings, which are what kBridgeScript posts, pass
// through as their text; other values are serialized to JSON; a failed conversion gives an empty
// body.
gboolean GtkHost::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<GtkHost*>(data);
  std::string body;
  if (jsc_value_is_string(value)) {
    CharPtr text(jsc_value_to_string(value));
    body = text ? text.get() : "";
  } else {
    CharPtr json(jsc_value_to_json(value, 0));
    body = json ? json.get() : "";
  }
  // Ids start at 1 and grow by one per call, so each open call has its own key in
  // pending_replies_.
  const CallId id = self->next_call_id_++;
  // The reply and its JavaScript context each get an extra reference, so both outlive this signal
  // until reply_impl answers with them.
  self->pending_replies_.emplace(id,
                                 PendingReply{std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>(
                                                  webkit_script_message_reply_ref(reply)),
                                              retain(jsc_value_get_context(value))});
  const char* page = self->view_ ? webkit_web_view_get_uri(self->view_) : nullptr;
  // The entry is stored before the handler runs, so the handler may call reply at once.
  self->message_handler_(
      IncomingMessage{id, self->window_label_, page ? page : "", std::move(body)});
  // TRUE tells WebKit the message was handled and will be answered through the held reply.
  return TRUE;
}

// Only new-window navigations are taken over: their URL goes to the new-window handler and the
// navigation is ignored. FALSE leaves every other decision to WebKit.
gboolean GtkHost::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  static_cast<GtkHost*>(data)->open_in_new_window(
      webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* GtkHost::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  static_cast<GtkHost*>(data)->open_in_new_window(
      webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  return nullptr;  // no second window: the web view stays where it is
}

// Null or empty URLs are dropped, as are all URLs while no new-window handler is set.
void GtkHost::open_in_new_window(const char* url) {
  if (url && *url && new_window_handler_) new_window_handler_(url);
}

// A page that closes itself destroys the whole window, which runs on_destroy and ends the event
// loop.
void GtkHost::on_close(WebKitWebView*, gpointer data) {
  auto* self = static_cast<GtkHost*>(data);
  if (self->window_) gtk_widget_destroy(self->window_);
}

// Clearing the pointers tells the destructor and the other callbacks that the window is gone.
// Clearing pending_replies_ drops the held replies, so calls still open are never answered.
void GtkHost::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkHost*>(data);
  self->window_ = nullptr;
  self->view_ = nullptr;
  self->pending_replies_.clear();
  gtk_main_quit();
}

// Describes the app to the automation session with the product name and the version split by
// version_numbers, e.g. "1.2" as 1, 2, 0.
void GtkHost::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer data) {
  auto* self = static_cast<GtkHost*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, self->options_.identity.product_name.c_str());
  const auto [major, minor, micro] = version_numbers(self->options_.identity.version);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view_for_automation), self);
}

WebKitWebView* GtkHost::on_create_web_view_for_automation(WebKitAutomationSession*, gpointer data) {
  // There is one window: the session drives it; a second browsing context is refused.
  auto* self = static_cast<GtkHost*>(data);
  // Only the first request gets the view; later requests, and any after the window closed, get
  // null.
  if (!self->view_ || self->view_handed_to_automation_) return nullptr;
  self->view_handed_to_automation_ = true;
  return self->view_;
}

// Must run before any GtkHost is made, since the window and view need GTK started. GTK starts with
// an empty argument list, so it reads no command-line options.
Result<std::unique_ptr<Host>> make_gtk_host(const HostOptions& options) {
  g_set_prgname("veltra");
  g_set_application_name(options.identity.product_name.c_str());
  int argc = 0;
  char** argv = nullptr;
  GError* raw = nullptr;
  if (!gtk_init_with_args(&argc, &argv, nullptr, nullptr, nullptr, &raw)) {
    ErrorPtr error(raw);
    return fail("GTK could not start: " + error_text(raw));
  }
  return std::unique_ptr<Host>(std::make_unique<GtkHost>(options));
}

}  // namespace veltra::shell::platform::gtk

namespace veltra::shell::platform {

// The platform-neutral entry point; here it always builds through make_gtk_host.
Result<std::unique_ptr<Host>> make_host(const HostOptions& options) {
  return gtk::make_gtk_host(options);
}

}  // namespace veltra::shell::platform
