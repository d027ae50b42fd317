// The sign-in listener driven over real loopback connections, as a browser would reach it.
#include "oauth_listener.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "result_pages.hpp"
#include "unique_fd.hpp"

namespace veltra::shell {
namespace {

enum class Page { kNone, kSuccess, kFailure };

// The listener announces nothing when it is ready, and probing it with a connection would use
// up its one accept, so readiness is read from the kernel's socket table instead.
bool listener_is_listening() {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // column titles
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (local == "0100007F:C000" && state == "0A") return true;
  }
  return false;
}

void wait_until_listening() {
  while (!listener_is_listening()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

UniqueFd connect_to_listener() {
  UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  EXPECT_TRUE(client.valid());
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kListenerPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
            0);
  return client;
}

void send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    ASSERT_GT(sent, 0);
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
}

std::string read_to_end(int fd) {
  std::string received;
  char chunk[65536];
  while (true) {
    const ssize_t count = ::recv(fd, chunk, sizeof chunk, 0);
    if (count <= 0) break;
    received.append(chunk, static_cast<std::size_t>(count));
  }
  return received;
}

struct Exchange {
  Result<SignInResult> outcome;
  std::string response;
};

// Sends `request` the way a browser would (then stops sending) and collects everything the
// listener writes back before it closes the connection.
Exchange exchange(std::string_view request) {
  auto call = std::async(std::launch::async, listen_google_oauth);
  wait_until_listening();
  UniqueFd client = connect_to_listener();
  send_all(client.get(), request);
  ::shutdown(client.get(), SHUT_WR);
  std::string response = read_to_end(client.get());
  return Exchange{call.get(), std::move(response)};
}

std::string expected_response(bool success) {
  const std::string body = sign_in_result_page(success);
  return "HTTP/1.1 200 OK\r\n"
         "Content-Type: text/html; charset=utf-8\r\n"
         "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; img-src data:; "
         "base-uri 'none'; frame-ancestors 'none'\r\n"
         "Content-Length: " +
         std::to_string(body.size()) +
         "\r\n"
         "Connection: close\r\n"
         "\r\n" +
         body;
}

std::string get(std::string_view target) {
  return "GET " + std::string(target) +
         " HTTP/1.1\r\nHost: 127.0.0.1:49152\r\nAccept: text/html\r\n\r\n";
}

struct ListenerCase {
  std::string name;
  std::string request;
  Page page;
  std::variant<SignInResult, std::string> outcome;  // the result, or the failure text
};

void PrintTo(const ListenerCase& c, std::ostream* os) { *os << c.name; }

class OAuthListenerRequests : public testing::TestWithParam<ListenerCase> {};

TEST_P(OAuthListenerRequests, AnswersWithThePageAndOutcomeTheQueryCalledFor) {
  const ListenerCase& c = GetParam();
  const Exchange result = exchange(c.request);

  switch (c.page) {
    case Page::kNone:
      EXPECT_EQ(result.response, "");
      break;
    case Page::kSuccess:
      EXPECT_TRUE(result.response == expected_response(true)) << "not the success response";
      break;
    case Page::kFailure:
      EXPECT_TRUE(result.response == expected_response(false)) << "not the failure response";
      break;
  }

  if (const auto* expected = std::get_if<SignInResult>(&c.outcome)) {
    ASSERT_TRUE(result.outcome.ok()) << result.outcome.error();
    EXPECT_EQ(result.outcome->code, expected->code);
    EXPECT_EQ(result.outcome->state, expected->state);
  } else {
    ASSERT_FALSE(result.outcome.ok()) << "completed with code " << result.outcome->code;
    EXPECT_EQ(result.outcome.error(), std::get<std::string>(c.outcome));
  }
}

const std::string kNoCode = "Google did not return an authorization code";
const std::string kNoState = "Google did not return state";
const std::string kInvalid = "Invalid OAuth callback";
const std::string kNotCompleted = "Google sign-in was not completed: ";

INSTANTIATE_TEST_SUITE_P(
    OAuthListener, OAuthListenerRequests,
    testing::Values(
        ListenerCase{"CodeAndStateOnAnyPathWithEscapedSlash",
                     get("/some/deep/path?code=4%2F0AbcD&state=7d1e"), Page::kSuccess,
                     SignInResult{"4/0AbcD", "7d1e"}},
        ListenerCase{"CodeAndStateOnRootPath", get("/?state=s-1&code=c-1&scope=email"),
                     Page::kSuccess, SignInResult{"c-1", "s-1"}},
        ListenerCase{"ErrorAlone", get("/?error=access_denied"), Page::kFailure,
                     kNotCompleted + "access_denied"},
        ListenerCase{"ErrorWithCodeAndState", get("/?code=c&state=s&error=access%20denied"),
                     Page::kFailure, kNotCompleted + "access denied"},
        ListenerCase{"MissingCode", get("/?state=s"), Page::kFailure, kNoCode},
        ListenerCase{"MissingState", get("/?code=c"), Page::kFailure, kNoState},
        ListenerCase{"EmptyValuesCountAsPresent", get("/?code=&state="), Page::kSuccess,
                     SignInResult{"", ""}},
        ListenerCase{"EmptyErrorCountsAsPresent", get("/?code=c&state=s&error="), Page::kFailure,
                     kNotCompleted},
        ListenerCase{"RepeatedKeyKeepsTheLaterValue", get("/?code=first&state=s&code=second"),
                     Page::kSuccess, SignInResult{"second", "s"}},
        ListenerCase{"KeyInOtherLetterCaseIsIgnored", get("/?Code=c&state=s"), Page::kFailure,
                     kNoCode},
        ListenerCase{"EscapedKeyIsNotDecoded", get("/?%63ode=c&state=s"), Page::kFailure, kNoCode},
        ListenerCase{"PieceWithoutEqualsIsSkipped", get("/?code&state=s"), Page::kFailure, kNoCode},
        ListenerCase{"EqualsInsideValueBelongsToTheValue", get("/?code=a=b==&state=s=1"),
                     Page::kSuccess, SignInResult{"a=b==", "s=1"}},
        ListenerCase{"EmptyPiecesAreSkipped", get("/?&&code=c&&state=s&"), Page::kSuccess,
                     SignInResult{"c", "s"}},
        ListenerCase{"PlusBecomesSpace", get("/?code=a+b&state=s"), Page::kSuccess,
                     SignInResult{"a b", "s"}},
        ListenerCase{"EscapedPlusStaysPlus", get("/?code=a%2Bb&state=s"), Page::kSuccess,
                     SignInResult{"a+b", "s"}},
        ListenerCase{"EscapedUtf8BecomesCheckMark", get("/?code=%E2%9C%93&state=s"), Page::kSuccess,
                     SignInResult{"\u2713", "s"}},
        ListenerCase{"LoneEscapedFfBecomesReplacementCharacter", get("/?code=%FF&state=s"),
                     Page::kSuccess, SignInResult{"\uFFFD", "s"}},
        ListenerCase{"InvalidUtf8InTheRequestBecomesReplacementCharacter",
                     get("/?code=a\xC3&state=s"), Page::kSuccess, SignInResult{"a\uFFFD", "s"}},
        ListenerCase{"ErrorValueIsDecoded", get("/?error=consent+%E2%9C%93"), Page::kFailure,
                     kNotCompleted + "consent \u2713"},
        ListenerCase{"TargetWithoutQuestionMark", get("/favicon.ico"), Page::kFailure, kNoCode},
        ListenerCase{"HeaderLinesAreIgnored",
                     "GET /favicon.ico HTTP/1.1\r\nReferer: http://x/?code=c&state=s\r\n\r\n",
                     Page::kFailure, kNoCode},
        ListenerCase{"BareLineFeedEndsTheRequestLine", "GET /?code=c&state=s HTTP/1.1\n\n",
                     Page::kSuccess, SignInResult{"c", "s"}},
        ListenerCase{"RequestLineWithoutLineEnd", "GET /?code=c&state=s", Page::kSuccess,
                     SignInResult{"c", "s"}},
        ListenerCase{"UnicodeWhiteSpaceSeparatesTheRequestLine",
                     "\u3000GET\u00A0\u2003/?code=c&state=s\u0085HTTP/1.1\r\n\r\n", Page::kSuccess,
                     SignInResult{"c", "s"}},
        ListenerCase{"EmptyConnection", "", Page::kNone, kInvalid},
        ListenerCase{"RequestLineOfOneWord", "GET\r\nHost: 127.0.0.1\r\n\r\n", Page::kNone,
                     kInvalid},
        ListenerCase{"EmptyRequestLine", "\r\nGET /?code=c&state=s HTTP/1.1\r\n\r\n", Page::kNone,
                     kInvalid}),
    [](const testing::TestParamInfo<ListenerCase>& info) { return info.param.name; });

TEST(OAuthListener, JudgesARequestOverTheBufferSizeByItsFirst8192Bytes) {
  const std::string start = "GET /?state=s&code=";
  // The code runs past the end of the buffer, and an error follows beyond it unseen.
  const std::string request = start + std::string(9000, 'x') + "&error=late HTTP/1.1\r\n\r\n";
  auto call = std::async(std::launch::async, listen_google_oauth);
  wait_until_listening();
  {
    UniqueFd client = connect_to_listener();
    send_all(client.get(), request);
    // The listener closes with the rest of the request unread, which may reset the connection
    // before the page arrives, so only the outcome is judged here.
    read_to_end(client.get());
  }
  const auto outcome = call.get();
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome->state, "s");
  EXPECT_EQ(outcome->code, std::string(8192 - start.size(), 'x'));
}

TEST(OAuthListener, SecondCallWhileTheFirstWaitsFailsToBindAndTheFirstStillCompletes) {
  auto first = std::async(std::launch::async, listen_google_oauth);
  wait_until_listening();

  const auto second = listen_google_oauth();
  ASSERT_FALSE(second.ok());
  const std::string prefix = "Unable to start the Google sign-in listener: ";
  EXPECT_EQ(second.error().substr(0, prefix.size()), prefix);
  EXPECT_GT(second.error().size(), prefix.size()) << "the system error text is missing";

  UniqueFd client = connect_to_listener();
  send_all(client.get(), get("/?code=c&state=s"));
  EXPECT_EQ(read_to_end(client.get()), expected_response(true));
  const auto outcome = first.get();
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome->code, "c");
  EXPECT_EQ(outcome->state, "s");
}

TEST(OAuthListener, PortIsFreeAgainRightAfterEachKindOfEnding) {
  // Each call must bind again at once, whatever way the previous one ended.
  const auto success = exchange(get("/?code=c&state=s"));
  EXPECT_TRUE(success.outcome.ok());
  const auto failure = exchange(get("/?error=access_denied"));
  EXPECT_FALSE(failure.outcome.ok());
  const auto invalid = exchange("GET\r\n\r\n");
  EXPECT_EQ(invalid.outcome.error(), "Invalid OAuth callback");
  const auto after = exchange(get("/?code=again&state=s"));
  ASSERT_TRUE(after.outcome.ok()) << after.outcome.error();
  EXPECT_EQ(after.outcome->code, "again");
}

TEST(OAuthListener, ContentLengthCountsTheBodysBytesNotItsCharacters) {
  for (const bool success : {true, false}) {
    const auto result = exchange(success ? get("/?code=c&state=s") : get("/?state=s"));
    const std::size_t header_end = result.response.find("\r\n\r\n");
    ASSERT_NE(header_end, std::string::npos);
    const std::string headers = result.response.substr(0, header_end);
    const std::string body = result.response.substr(header_end + 4);
    const std::string field = "\r\nContent-Length: ";
    const std::size_t at = headers.find(field);
    ASSERT_NE(at, std::string::npos);
    const std::size_t length = std::stoul(headers.substr(at + field.size()));
    EXPECT_EQ(length, body.size());
    std::size_t characters = 0;
    for (const char byte : body) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    EXPECT_LT(characters, body.size()) << "the page should contain non-ASCII characters";
  }
}

TEST(OAuthListener, OutcomeFollowsTheQueryEvenWhenTheAnswerCannotBeWritten) {
  auto call = std::async(std::launch::async, listen_google_oauth);
  wait_until_listening();
  {
    UniqueFd client = connect_to_listener();
    send_all(client.get(), get("/?code=c&state=s"));
    // Closing with a zero linger resets the connection: the request stays readable on the
    // listener's side, but writing the page then fails.
    const linger reset{1, 0};
    ASSERT_EQ(::setsockopt(client.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
  }
  const auto outcome = call.get();
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome->code, "c");
  EXPECT_EQ(outcome->state, "s");
}

struct DecodeCase {
  std::string input;
  std::string decoded;
};

class DecodeQueryValueCases : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeQueryValueCases, DecodesEscapesPlusAndUtf8) {
  EXPECT_EQ(decode_query_value(GetParam().input), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(
    DecodeQueryValue, DecodeQueryValueCases,
    testing::Values(DecodeCase{"", ""}, DecodeCase{"plain-text_1.2~", "plain-text_1.2~"},
                    DecodeCase{"%41%42", "AB"}, DecodeCase{"%4a%4A", "JJ"},
                    DecodeCase{"a+b", "a b"}, DecodeCase{"%2B", "+"}, DecodeCase{"%2F", "/"},
                    DecodeCase{"%zz", "%zz"}, DecodeCase{"%4", "%4"}, DecodeCase{"a%", "a%"},
                    DecodeCase{"%%41", "%A"}, DecodeCase{"%4%41", "%4A"},
                    DecodeCase{"%+41", "% 41"}, DecodeCase{"%00", std::string(1, '\0')},
                    DecodeCase{"%E2%9C%93", "\u2713"}, DecodeCase{"\u2713", "\u2713"},
                    DecodeCase{"%F0%9F%98%80", "\U0001F600"}, DecodeCase{"%FF", "\uFFFD"},
                    // Each maximal ill-formed subpart gives one replacement character.
                    DecodeCase{"%E2%9C", "\uFFFD"}, DecodeCase{"%E2%9CA", "\uFFFDA"},
                    DecodeCase{"%C0%AF", "\uFFFD\uFFFD"},
                    DecodeCase{"%ED%A0%80", "\uFFFD\uFFFD\uFFFD"},
                    DecodeCase{"%F4%90%80%80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
                    DecodeCase{"%F0%9F%98", "\uFFFD"}, DecodeCase{"%80%80", "\uFFFD\uFFFD"}));

}  // namespace
}  // namespace veltra::shell
