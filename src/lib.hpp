// Assembles the shell: configuration, embedded files, the command bridge with its operations,
// the URL opener, the window, and the event loop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets.hpp"
#include "config.hpp"
#include "platform/host.hpp"
#include "veltra/result.hpp"

namespace veltra::shell {

struct LaunchOptions {
  /** Let a WebDriver session drive the window (only in builds made for end-to-end tests). */
  bool automation = false;
};

/**
 * The program takes no arguments. A build with the automation switch understands
 * "--automation" and refuses anything else.
 */
Result<LaunchOptions> read_command_line(const std::vector<std::string>& arguments,
                                        bool automation_compiled_in);

/** The embedded file a request of the application scheme names, with its headers. */
Result<platform::SchemeResponse> serve_app_file(const AssetTable& files, const ShellConfig& config,
                                                const platform::SchemeRequest& request);

/** Builds the shell on `host`, opens the window and runs until it is closed. */
Status run_shell(platform::Host& host, const ShellConfig& config, const AssetTable& files);

/** Where the embedded interface files sit inside the program's resources. */
inline constexpr const char* kUiResourceRoot = "/com/veltra/app/ui";

using HostFactory =
    std::function<Result<std::unique_ptr<platform::Host>>(const platform::HostOptions&)>;

/** Everything from the command line to the closed window; the process's exit status. */
int run_application(const std::vector<std::string>& arguments, GResource* ui_files,
                    const HostFactory& make_host);

}  // namespace veltra::shell
