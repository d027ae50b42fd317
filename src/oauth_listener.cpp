// Receives the one browser redirect that ends a Google sign-in and answers it with a result page.
#include "oauth_listener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "result_pages.hpp"
#include "unique_fd.hpp"

namespace veltra::shell {
namespace {

constexpr int kListenBacklog = 128;
constexpr std::size_t kReceiveBufferSize = 8192;
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
constexpr std::string_view kBindFailurePrefix = "Unable to start the Google sign-in listener: ";

std::string system_error_text(int error_number) {
  return std::system_category().message(error_number);
}

bool is_continuation_byte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Reads bytes as UTF-8, replacing each maximal ill-formed subpart with one U+FFFD, the way
// browsers and most standard libraries do, so what the user sees matches what a browser shows.
std::string decode_utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      text.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    std::size_t length = 0;
    // The permitted range of the second byte narrows for E0, ED, F0 and F4 so that overlong
    // forms, surrogates and values past U+10FFFF are rejected at the earliest byte.
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) second_low = 0xA0;
      if (lead == 0xED) second_high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) second_low = 0x90;
      if (lead == 0xF4) second_high = 0x8F;
    } else {
      text.append(kReplacementCharacter);
      ++i;
      continue;
    }
    std::size_t valid = 1;
    while (valid < length && i + valid < bytes.size()) {
      const auto byte = static_cast<unsigned char>(bytes[i + valid]);
      const bool in_range =
          valid == 1 ? (byte >= second_low && byte <= second_high) : is_continuation_byte(byte);
      if (!in_range) break;
      ++valid;
    }
    if (valid == length) {
      text.append(bytes.substr(i, length));
    } else {
      text.append(kReplacementCharacter);
    }
    i += valid;
  }
  return text;
}

// Decodes one code point from text that is already valid UTF-8; returns its byte length.
std::size_t next_code_point(std::string_view text, std::size_t at, char32_t& code_point) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (length == 1) {
    code_point = lead;
    return 1;
  }
  code_point = lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    code_point = (code_point << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  }
  return length;
}

// The Unicode White_Space property, so a request line is split the same way whatever
// separators a client uses.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::vector<std::string_view> split_at_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t piece_start = 0;
  bool in_piece = false;
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t code_point = 0;
    const std::size_t length = next_code_point(text, at, code_point);
    if (is_white_space(code_point)) {
      if (in_piece) pieces.push_back(text.substr(piece_start, at - piece_start));
      in_piece = false;
    } else if (!in_piece) {
      piece_start = at;
      in_piece = true;
    }
    at += length;
  }
  if (in_piece) pieces.push_back(text.substr(piece_start));
  return pieces;
}

std::optional<std::string_view> request_target(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string_view line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const auto pieces = split_at_white_space(line);
  if (pieces.size() < 2) return std::nullopt;
  return pieces[1];
}

struct CallbackParameters {
  std::optional<std::string> code;
  std::optional<std::string> state;
  std::optional<std::string> error;
};

CallbackParameters parse_callback_parameters(std::string_view target) {
  CallbackParameters parameters;
  const std::size_t question_mark = target.find('?');
  if (question_mark == std::string_view::npos) return parameters;
  std::string_view query = target.substr(question_mark + 1);
  while (true) {
    const std::size_t ampersand = query.find('&');
    const std::string_view piece = query.substr(0, ampersand);
    const std::size_t equals = piece.find('=');
    if (equals != std::string_view::npos) {
      const std::string_view key = piece.substr(0, equals);
      const std::string_view value = piece.substr(equals + 1);
      if (key == "code") {
        parameters.code = decode_query_value(value);
      } else if (key == "state") {
        parameters.state = decode_query_value(value);
      } else if (key == "error") {
        parameters.error = decode_query_value(value);
      }
    }
    if (ampersand == std::string_view::npos) break;
    query.remove_prefix(ampersand + 1);
  }
  return parameters;
}

std::string http_response(std::string_view body) {
  std::string response;
  response.reserve(body.size() + 256);
  response.append("HTTP/1.1 200 OK\r\n");
  response.append("Content-Type: text/html; charset=utf-8\r\n");
  response.append(
      "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; img-src data:; "
      "base-uri 'none'; frame-ancestors 'none'\r\n");
  response.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
  response.append("Connection: close\r\n");
  response.append("\r\n");
  response.append(body);
  return response;
}

// The outcome follows the query alone, so a browser that went away early changes nothing;
// MSG_NOSIGNAL keeps such a peer from ending the whole process with SIGPIPE.
void write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
}

Result<UniqueFd> open_listener() {
  // Close-on-exec so the browser started by the URL opener cannot inherit the port and keep it
  // taken after this call has closed its listener.
  UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener) return fail(std::string(kBindFailurePrefix) + system_error_text(errno));
  // Closing the connection first leaves it in TIME_WAIT on our side for a minute; without
  // address reuse every sign-in retried within that minute would fail to bind. On Linux the
  // option never lets a second socket bind while one is listening, so concurrent calls still
  // contend for the port.
  const int reuse_address = 1;
  if (::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &reuse_address,
                   sizeof reuse_address) != 0) {
    return fail(std::string(kBindFailurePrefix) + system_error_text(errno));
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kListenerPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), kListenBacklog) != 0) {
    return fail(std::string(kBindFailurePrefix) + system_error_text(errno));
  }
  return listener;
}

}  // namespace

std::string decode_query_value(std::string_view value) {
  const auto hex_digit_value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string bytes;
  bytes.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '%' && i + 2 < value.size() && hex_digit_value(value[i + 1]) >= 0 &&
        hex_digit_value(value[i + 2]) >= 0) {
      bytes.push_back(
          static_cast<char>(hex_digit_value(value[i + 1]) * 16 + hex_digit_value(value[i + 2])));
      i += 2;
    } else if (c == '+') {
      bytes.push_back(' ');
    } else {
      bytes.push_back(c);
    }
  }
  return decode_utf8_lossy(bytes);
}

Result<SignInResult> listen_google_oauth() {
  auto listener = open_listener();
  if (!listener) return fail(listener.error());

  UniqueFd connection;
  while (true) {
    connection.reset(::accept4(listener->get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection) break;
    // A signal landing on this worker thread is not a failed sign-in.
    if (errno != EINTR) return fail(system_error_text(errno));
  }

  std::array<char, kReceiveBufferSize> buffer{};
  ssize_t received = 0;
  do {
    received = ::recv(connection.get(), buffer.data(), buffer.size(), 0);
  } while (received < 0 && errno == EINTR);
  if (received < 0) return fail(system_error_text(errno));

  const std::string text =
      decode_utf8_lossy(std::string_view(buffer.data(), static_cast<std::size_t>(received)));
  const auto target = request_target(text);
  if (!target) return fail("Invalid OAuth callback");

  const CallbackParameters parameters = parse_callback_parameters(*target);
  const bool success = parameters.code && parameters.state && !parameters.error;
  write_all(connection.get(), http_response(sign_in_result_page(success)));

  connection.reset();
  listener->reset();

  if (parameters.error) return fail("Google sign-in was not completed: " + *parameters.error);
  if (!parameters.code) return fail("Google did not return an authorization code");
  if (!parameters.state) return fail("Google did not return state");
  return SignInResult{*parameters.code, *parameters.state};
}

}  // namespace veltra::shell
