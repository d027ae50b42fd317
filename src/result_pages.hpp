// The pages the browser tab shows when the Google sign-in redirect reaches the desktop app.
#pragma once

#include <string>

namespace veltra::shell {

/** The whole HTML document for the outcome, the application logo embedded as a data URL. */
std::string sign_in_result_page(bool success);

/** The application icon in standard base64 with "=" padding and no line breaks. */
const std::string& logo_base64();

}  // namespace veltra::shell
