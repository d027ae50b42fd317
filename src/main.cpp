// Entry point of the Veltra desktop program.
#include <gio/gio.h>

#include <string>
#include <vector>

#include "lib.hpp"
#include "platform/host.hpp"

// Generated at build time from the built interface (glib-compile-resources).
extern "C" GResource* veltra_ui_get_resource(void);

int main(int argc, char** argv) {
  return veltra::shell::run_application(std::vector<std::string>(argv + 1, argv + argc),
                                        veltra_ui_get_resource(),
                                        veltra::shell::platform::make_host);
}
