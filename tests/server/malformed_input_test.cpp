// Whatever a client sends, a bad request gets a 4xx with an error sentence, never a 500.
#include <zlib.h>

#include "test_server.hpp"

namespace veltra::server::testing {
namespace {

// One table row holds the request to send, the status expected back, and a word the error sentence
// must contain.
struct BadRequest {
  std::string name;
  std::string method;
  std::string path;
  std::string body;
  std::string content_type;
  int status;
  std::string error_mentions;  // a word the error text must contain
  // Extra request headers, empty unless a row sets them. Only the gzip row does.
  httplib::Headers headers = {};

  // gtest prints the row's name instead of its fields, so a failure does not dump bodies of more
  // than a megabyte.
  friend void PrintTo(const BadRequest& c, std::ostream* os) { *os << c.name; }
};

class MalformedInput : public ServerTest, public ::testing::WithParamInterface<BadRequest> {};

// Every row runs for a fresh user who already owns one goal with one step and one habit. Rows
// aimed at existing records therefore reach a real id and fail only because of the body or
// headers.
TEST_P(MalformedInput, AnswersAClientErrorWithAnErrorText) {
  const auto& c = GetParam();
  ApiClient api = user();
  json goal =
      api.post("/api/goals", {{"title", "G"}, {"steps", json::array({{{"description", "S"}}})}})
          .data();
  json habit = api.post("/api/habits", {{"name", "H"}, {"frequency", "day"}, {"times", 1}}).data();
  std::string path = c.path;
  // Only the first occurrence of a marker is replaced, and a path without the marker is left as it
  // is. Each row's path holds each marker at most once.
  auto replace = [&](const std::string& marker, const std::string& value) {
    if (auto at = path.find(marker); at != std::string::npos)
      path.replace(at, marker.size(), value);
  };
  replace("{goal}", goal["id"]);
  replace("{step}", goal["steps"][0]["id"]);
  replace("{habit}", habit["id"]);

  // Content-Type is added to the row's own headers rather than replacing them, so the gzip row
  // sends both Content-Encoding and Content-Type.
  httplib::Headers headers = c.headers;
  headers.emplace("Content-Type", c.content_type);
  auto answer = api.send(c.method, path, c.body, headers);
  EXPECT_EQ(answer.status, c.status) << answer.text;
  // The error is searched and not compared, so each row pins one word of the sentence and the rest
  // may change.
  EXPECT_NE(answer.error().find(c.error_mentions), std::string::npos) << answer.text;
}

const std::string kJson = "application/json";

// Compresses text into one gzip stream with a single deflate call and returns the compressed
// bytes.
std::string gzip(const std::string& text) {
  z_stream stream{};
  // 15 window bits plus 16 asks zlib for a gzip wrapper.
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY),
            Z_OK);
  // deflateBound gives the most output this input size can need under the stream's settings. With
  // that much room, one Z_FINISH call can finish and return Z_STREAM_END.
  std::string out(deflateBound(&stream, text.size()), '\0');
  // zlib's next_in is a non-const pointer, but deflate only reads the input, so dropping const
  // here leaves the string unchanged.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  // The buffer was sized for the worst case, so it is cut down to the bytes deflate actually
  // wrote.
  out.resize(stream.total_out);
  // deflateEnd frees the state that deflateInit2 allocated.
  deflateEnd(&stream);
  return out;
}

// 1100 × 1024 = 1,126,400 bytes of 'a' exceeds 1 MiB (1,048,576 bytes), while the body stays valid
// JSON with a title. Only its size can therefore cause the OversizedBody refusal.
const std::string kTaskPastTheBodyLimit =
    R"({"title":"x","description":")" + std::string(1100 * 1024, 'a') + R"("})";

// The final lambda names each instance after its row, so a single case can be picked as
// Cases/MalformedInput.DeepNesting. The gzip row's body is a long run of one letter, so it
// compresses far below the limit it would exceed once inflated. The row expects 415 naming
// "compressed", not 413.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedInput,
    ::testing::Values(
        BadRequest{"NotJson", "POST", "/api/tasks", "title=x", kJson, 400, "not valid JSON"},
        BadRequest{"WrongMediaType", "POST", "/api/tasks", "title=x",
                   "application/x-www-form-urlencoded", 415, "JSON"},
        BadRequest{"BodyIsAList", "POST", "/api/tasks", "[1,2]", kJson, 400, "JSON object"},
        BadRequest{"MissingBody", "POST", "/api/tasks", "", kJson, 400, "JSON object"},
        BadRequest{"MissingTitle", "POST", "/api/tasks", R"({"priority":"low"})", kJson, 400,
                   "title"},
        BadRequest{"BlankTitle", "POST", "/api/tasks", R"({"title":"  "})", kJson, 400, "title"},
        BadRequest{"TitleNotText", "POST", "/api/tasks", R"({"title":42})", kJson, 400, "title"},
        BadRequest{"UnknownPriority", "POST", "/api/tasks", R"({"title":"x","priority":"urgent"})",
                   kJson, 400, "priority"},
        BadRequest{"CompletedNotBoolean", "POST", "/api/tasks",
                   R"({"title":"x","completed":"yes"})", kJson, 400, "completed"},
        BadRequest{"ImpossibleDate", "POST", "/api/tasks",
                   R"({"title":"x","deadline":"2030-02-30"})", kJson, 400, "deadline"},
        BadRequest{"NotADate", "POST", "/api/tasks", R"({"title":"x","deadline":"next friday"})",
                   kJson, 400, "deadline"},
        BadRequest{"TagIdsNotAList", "POST", "/api/tasks", R"({"title":"x","tagIds":"a"})", kJson,
                   400, "tagIds"},
        BadRequest{"OverlongTitle", "POST", "/api/tasks",
                   R"({"title":")" + std::string(501, 'a') + R"("})", kJson, 400, "title"},
        BadRequest{"DeepNesting", "POST", "/api/tasks",
                   std::string(5000, '[') + std::string(5000, ']'), kJson, 400, "nests"},
        BadRequest{"UnknownFrequency", "POST", "/api/habits",
                   R"({"name":"x","frequency":"fortnight","times":1})", kJson, 400, "frequency"},
        BadRequest{"TimesZero", "POST", "/api/habits",
                   R"({"name":"x","frequency":"day","times":0})", kJson, 400, "times"},
        BadRequest{"TimesFraction", "POST", "/api/habits",
                   R"({"name":"x","frequency":"day","times":1.5})", kJson, 400, "times"},
        BadRequest{"TimesText", "POST", "/api/habits",
                   R"({"name":"x","frequency":"day","times":"2"})", kJson, 400, "times"},
        BadRequest{"CountZero", "POST", "/api/habits/{habit}/checkins",
                   R"({"period":"2030-01-01","count":0})", kJson, 400, "count"},
        BadRequest{"MissingPeriod", "POST", "/api/habits/{habit}/checkins", R"({"count":1})", kJson,
                   400, "period"},
        BadRequest{
            "DuplicatePeriods", "PUT", "/api/habits/{habit}",
            R"({"checkIns":[{"period":"2030-01-01","count":1},{"period":"2030-01-01","count":2}]})",
            kJson, 400, "checkIns"},
        BadRequest{"StepsNotObjects", "PUT", "/api/goals/{goal}", R"({"steps":[1]})", kJson, 400,
                   "steps[0]"},
        BadRequest{"DuplicateStepIds", "PUT", "/api/goals/{goal}",
                   R"({"steps":[{"id":"a","description":"x"},{"id":"a","description":"y"}]})",
                   kJson, 400, "steps"},
        BadRequest{"StepOrderMissing", "PUT", "/api/goals/{goal}/steps", "{}", kJson, 400,
                   "stepIds"},
        BadRequest{"StepLinkToUnknownTask", "PUT", "/api/goals/{goal}/steps/{step}",
                   R"({"linkedTaskId":"nope"})", kJson, 400, "linkedTaskId"},
        BadRequest{"TagWithoutColor", "POST", "/api/tags", R"({"name":"x"})", kJson, 400, "color"},
        BadRequest{"TagColorNotAColour", "POST", "/api/tags", R"({"name":"x","color":"red;}"})",
                   kJson, 400, "color"},
        BadRequest{"ShortPassword", "POST", "/api/auth/signup",
                   R"({"name":"x","email":"x@example.com","password":"1234567"})", kJson, 400,
                   "password"},
        BadRequest{"NotAnEmail", "POST", "/api/auth/signup",
                   R"({"name":"x","email":"nobody","password":"12345678"})", kJson, 400, "email"},
        BadRequest{"RefreshWithoutToken", "POST", "/api/auth/refresh", "{}", kJson, 400,
                   "refreshToken"},
        BadRequest{"UnknownEndpoint", "GET", "/api/nothing", "", kJson, 404, "endpoint"},
        BadRequest{"OversizedBody", "POST", "/api/tasks", kTaskPastTheBodyLimit, kJson, 413,
                   "1 MiB"},
        BadRequest{"CompressedBodyInflatingPastTheLimit",
                   "POST",
                   "/api/tasks",
                   gzip(kTaskPastTheBodyLimit),
                   kJson,
                   415,
                   "compressed",
                   {{"Content-Encoding", "gzip"}}}),
    [](const auto& info) { return info.param.name; });

// A chunked body has no length to hold against the body limit before it is read.
class BodyFraming : public ServerTest {};

// Without a length, httplib sends a content-provider body with chunked transfer encoding. The
// server must refuse it with 411 and name Content-Length, even though the signup body is valid.
TEST_F(BodyFraming, AChunkedBodyIsRefusedForWantOfALength) {
  // A plain httplib client is used because ApiClient offers no provider overload. It connects to
  // the fixture server's port.
  httplib::Client http("127.0.0.1", server_->port());
  const std::vector<std::string> pieces = {R"({"name":"Chunked","email":"chunked@example.com",)",
                                           R"("password":"12345678"})"};
  // next carries over between calls, because httplib calls the provider again and again until
  // done() is called.
  std::size_t next = 0;
  auto result = http.Post(
      "/api/auth/signup",
      [&](std::size_t, httplib::DataSink& sink) {
        // Once both pieces have been written, the next call ends the body.
        if (next == pieces.size()) {
          sink.done();
        } else {
          sink.write(pieces[next].data(), pieces[next].size());
          ++next;
        }
        // Returning true keeps the transfer going on every call, including the one that calls
        // done().
        return true;
      },
      "application/json");
  // result is empty only when the transfer itself failed. to_string then names the httplib error
  // instead of the test crashing on result->.
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, 411) << result->body;
  EXPECT_NE(result->body.find("Content-Length"), std::string::npos) << result->body;
}

}  // namespace
}  // namespace veltra::server::testing
