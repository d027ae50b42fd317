// veltra-server: reads its settings, serves until SIGINT or SIGTERM, then stops cleanly.
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/options.hpp"
#include "app/server.hpp"

int main(int argc, char** argv) {
  using namespace veltra::server;

  // Signals are blocked in every thread and taken synchronously below, so no handler and no
  // shared flag are needed.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // The mask is set before any thread is started, so every later thread inherits it and the
  // signals stay pending for sigwait.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // Writing to a closed connection then fails with an error instead of ending the process.
  signal(SIGPIPE, SIG_IGN);

  auto command_line = parse_command_line(std::vector<std::string>(argv + 1, argv + argc),
                                         [](const char* name) { return std::getenv(name); });
  if (!command_line) {
    std::cerr << "veltra-server: " << command_line.error() << "\n";
    // The exit code is 2 for a bad command line and 1 for a failure to create or bind the server.
    return 2;
  }
  if (command_line->show_help) {
    std::cout << kUsage;
    return 0;
  }
  Options options = std::move(command_line->options);
  // Request lines go to stderr, which leaves stdout for the listening line and the demo account.
  options.request_log = &std::cerr;

  auto server = Server::create(options);
  if (!server) {
    std::cerr << "veltra-server: " << server.error() << "\n";
    return 1;
  }
  auto port = (*server)->bind();
  if (!port) {
    std::cerr << "veltra-server: " << port.error() << "\n";
    return 1;
  }
  std::cout << listening_line(options.host, *port) << std::endl;
  if (const auto& demo = (*server)->demo_account()) {
    std::cout << "demo account: " << demo->email << " / " << demo->password
              << (demo->created ? " (created)" : " (already present)") << std::endl;
  }
  std::cerr << "veltra-server: database " << options.db_path << "\n";

  // The server runs on its own thread while the main thread waits for a stop signal.
  std::thread serving([&] { (*server)->run(); });
  (*server)->wait_until_running();
  int received = 0;
  sigwait(&stop_signals, &received);
  std::cerr << "veltra-server: stopping\n";
  (*server)->stop();
  serving.join();
  return 0;
}
