/*
 * Wires the shell together and runs it. run_application reads the command line, builds the
 * configuration and the asset table, creates the host and calls run_shell. Any failure becomes a
 * message on standard error and exit status 1. run_shell registers the two bridge operations and
 * grants them to the main window for the app origin. It serves the app scheme from the embedded
 * files, injects the link-click script, and routes page messages to the bridge and new-window
 * requests to the opener. Finally it creates the window and runs the host loop. The opener, pool
 * and bridge are locals captured by reference in host callbacks.
 */
#include "lib.hpp"

#include <glib.h>

#include <iostream>
#include <optional>
#include <utility>

#include "bridge.hpp"
#include "build_config.hpp"
#include "oauth_listener.hpp"
#include "url_opener.hpp"

namespace veltra::shell {
namespace {

// Short calls (opening a URL) need little; sign-in waits on threads of their own.
constexpr std::size_t kBridgeWorkers = 2;

std::string app_origin(const ShellConfig& config) {
  return config.app_scheme + "://" + config.app_host;
}

Operation open_url_operation(const UrlOpener& opener) {
  // The lambda holds the opener by reference, so it must not outlive run_shell's opener.
  return [&opener](const nlohmann::json& args) -> OperationResult {
    const auto url = args.find("url");
    if (url == args.end() || !url->is_string()) {
      return fail("The URL opener needs the address to open as text.");
    }
    std::optional<std::string> with;
    // A missing or null "with" means the opener's default, and any other non-string is refused.
    if (const auto program = args.find("with"); program != args.end() && !program->is_null()) {
      if (!program->is_string()) return fail("The program to open a URL with must be a name.");
      with = program->get<std::string>();
    }
    if (auto status = opener.open(url->get<std::string>(), with); !status) {
      return fail(status.error());
    }
    // Success carries JSON null, which the bridge sends as the body "null".
    return nlohmann::ordered_json(nullptr);
  };
}

// This waits for the browser redirect with no time limit, which is why it is registered to run on
// a blocking thread.
OperationResult listen_google_oauth_operation(const nlohmann::json&) {
  Result<SignInResult> result = listen_google_oauth();
  if (!result) return fail(result.error());
  return nlohmann::ordered_json{{"code", result->code}, {"state", result->state}};
}

}  // namespace

Result<LaunchOptions> read_command_line(const std::vector<std::string>& arguments,
                                        bool automation_compiled_in) {
  LaunchOptions options;
  // A build without the switch ignores every argument. Otherwise any argument other than
  // "--automation" fails, and repeating it is accepted.
  if (!automation_compiled_in) return options;
  for (const auto& argument : arguments) {
    if (argument != "--automation") return fail("unknown argument “" + argument + "”");
    options.automation = true;
  }
  return options;
}

Result<platform::SchemeResponse> serve_app_file(const AssetTable& files, const ShellConfig& config,
                                                const platform::SchemeRequest& request) {
  // Only the configured host is served, and any other host is answered with a failure.
  if (request.host != config.app_host) {
    return fail("There is nothing at “" + request.host + "”.");
  }
  const auto file = files.resolve(request.path);
  if (!file) return fail("There is no file at “" + request.path + "”.");
  platform::SchemeResponse response{file->bytes, std::string(file->content_type), {}};
  // The policy header goes only on HTML documents, judged by the type of the resolved file.
  if (is_html(file->content_type)) {
    response.headers.emplace_back("Content-Security-Policy", config.content_security_policy);
  }
  return response;
}

Status run_shell(platform::Host& host, const ShellConfig& config, const AssetTable& files) {
  const UrlOpener opener([&host](const std::string& url, const std::optional<std::string>& with) {
    return host.open_external(url, with);
  });
  // The opener and pool are declared before the bridge, so they are destroyed after it. The bridge
  // then stops delivering first, and the pool discards queued tasks and joins running ones while
  // the opener still exists.
  TaskPool pool(kBridgeWorkers);
  Bridge bridge(pool, [&host](std::function<void()> task) { host.post_to_main(std::move(task)); });
  bridge.add_operation(std::string(kOpenUrlOperation), open_url_operation(opener), Runs::on_worker);
  bridge.add_operation(std::string(kListenGoogleOAuthOperation), listen_google_oauth_operation,
                       Runs::on_blocking_thread);
  bridge.grant(config.window.label, app_origin(config), config.granted_operations);

  if (auto status = host.serve(config.app_scheme,
                               [&files, &config](const platform::SchemeRequest& request) {
                                 return serve_app_file(files, config, request);
                               });
      !status) {
    return status;
  }
  if (auto status = host.inject_script(link_click_script(kOpenUrlOperation)); !status) {
    return status;
  }
  // The message id is captured by value so the reply goes to the right call, and the reply's
  // status is ignored.
  if (auto status = host.on_message([&host, &bridge](const platform::IncomingMessage& message) {
        bridge.dispatch(
            BridgeCall{message.window, origin_of(message.page_url), message.body},
            [&host, id = message.id](const BridgeReply& reply) { (void)host.reply(id, reply); });
      });
      !status) {
    return status;
  }
  if (auto status = host.on_new_window([&pool, &opener](const std::string& url) {
        // URLs that fail is_openable_url are dropped silently. The others are opened on a pool
        // worker, off the main thread.
        if (!is_openable_url(url)) return;
        pool.submit([&opener, url] { (void)opener.open(url); });
      });
      !status) {
    return status;
  }

  // A missing icon gives empty bytes instead of failing the launch.
  const auto icon = files.resolve(config.window.icon_path);
  platform::WindowSpec setup{
      .config = config.window,
      .start_url = app_origin(config) + "/",
      .data_directory = webview_data_directory(g_get_user_data_dir(), config),
      .icon_png = icon ? icon->bytes : FileBytes{},
  };
  if (auto status = host.create_window(setup); !status) return status;
  return host.run();
}

int run_application(const std::vector<std::string>& arguments, GResource* ui_files,
                    const HostFactory& make_host) {
  const auto report = [](const std::string& error) {
    std::cerr << "error while running the Veltra application: " << error << std::endl;
    return 1;
  };
  // build::kAutomation decides whether arguments are read at all.
  const auto launch = read_command_line(arguments, build::kAutomation);
  if (!launch) return report(launch.error());
  const ShellConfig config = shell_config();
  auto files = AssetTable::from_resource(ui_files, kUiResourceRoot);
  if (!files) return report(files.error());
  auto host = make_host(platform::HostOptions{config.identity, launch->automation});
  if (!host) return report(host.error());
  if (auto status = run_shell(**host, config, *files); !status) return report(status.error());
  return 0;
}

}  // namespace veltra::shell
