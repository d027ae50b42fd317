// The Linux host: a GTK 3 window holding a WebKitGTK 4.1 web view.
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <vector>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/host.hpp"

namespace veltra::shell::platform::gtk {

// Holds schemes, scripts and handlers until create_window_impl, then owns the web context and
// content manager. The window and view belong to GTK and are tracked as raw pointers that
// on_destroy clears.
class GtkHost final : public Host {
 public:
  explicit GtkHost(HostOptions options);
  ~GtkHost() override;
  GtkHost(const GtkHost&) = delete;
  GtkHost& operator=(const GtkHost&) = delete;

 protected:
  Status serve_impl(const std::string& scheme, SchemeHandler handler) override;
  Status inject_script_impl(const std::string& source) override;
  Status on_message_impl(MessageHandler handler) override;
  Status on_new_window_impl(NewWindowHandler handler) override;
  Status create_window_impl(const WindowSpec& setup) override;
  Status reply_impl(CallId id, const BridgeReply& reply) override;
  Status open_external_impl(const std::string& url,
                            const std::optional<std::string>& with) override;
  void post_to_main_impl(std::function<void()> task) override;
  Status run_impl() override;

 private:
  // Deleter for WebKit's script reply, which has its own reference counting rather than GObject's.
  struct ReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const {
      webkit_script_message_reply_unref(reply);
    }
  };
  // What reply_impl needs to answer one call: the reply handle and the JavaScript context to build
  // the result value in.
  struct PendingReply {
    std::unique_ptr<WebKitScriptMessageReply, ReplyUnref> reply;
    GObjectPtr<JSCContext> context;
  };

  // Static so they can be GLib signal callbacks; each receives the GtkHost as its user data.
  static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static void on_close(WebKitWebView* view, gpointer self);
  static void on_destroy(GtkWidget* window, gpointer self);
  static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session,
                                    gpointer self);
  static WebKitWebView* on_create_web_view_for_automation(WebKitAutomationSession* session,
                                                          gpointer self);

  void open_in_new_window(const char* url);

  HostOptions options_;
  // Kept in registration order, the order in which the context registers them.
  std::vector<std::pair<std::string, SchemeHandler>> schemes_;
  std::vector<std::string> scripts_;
  MessageHandler message_handler_;
  NewWindowHandler new_window_handler_;

  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  std::string window_label_;
  GtkWidget* window_ = nullptr;    // owned by GTK's list of toplevels until destroyed
  WebKitWebView* view_ = nullptr;  // owned by window_
  // Set once the view is given to an automation session, so it is handed over only once.
  bool view_handed_to_automation_ = false;

  // Open page calls by id, from on_script_message until reply_impl answers them or on_destroy
  // clears them all.
  std::map<CallId, PendingReply> pending_replies_;
  CallId next_call_id_ = 1;
};

}  // namespace veltra::shell::platform::gtk
