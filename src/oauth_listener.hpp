// The loopback endpoint that receives Google's sign-in redirect in the desktop app.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "veltra/result.hpp"

namespace veltra::shell {

/** The authorization code and state carried by the sign-in redirect, both decoded. */
struct SignInResult {
  std::string code;
  std::string state;
};

/** The redirect URI registered with Google is http://127.0.0.1:49152. */
inline constexpr std::uint16_t kListenerPort = 49152;

/**
 * Waits for one sign-in redirect on 127.0.0.1:kListenerPort, answers the browser with a result
 * page and returns the code and state of its query. Blocks without limit until a client
 * connects, so it must run on a thread reserved for blocking work.
 */
veltra::Result<SignInResult> listen_google_oauth();

/**
 * Decodes a query value: "%XX" escapes become bytes, "+" becomes a space, malformed escapes
 * stay as they are, and the bytes are read as UTF-8 with invalid sequences replaced by U+FFFD.
 */
std::string decode_query_value(std::string_view value);

}  // namespace veltra::shell
