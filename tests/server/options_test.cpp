// Reading the command line and VELTRA_SERVER_* variables.
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <map>

#include "app/server.hpp"

namespace veltra::server {
namespace {

// One command-line scenario: the arguments, a fake environment, and the checks to run on the
// parsed options.
struct CommandLineCase {
  std::string name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  // Each row carries its own check, so it asserts only the fields its arguments or variables
  // touch.
  std::function<void(const Options&)> check;

  friend void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }
};

class CommandLineParsing : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineParsing, SetsTheOptions) {
  const auto& c = GetParam();
  // env stands in for getenv. Only names in the row's map exist and all others read as unset
  // (nullptr), so the real process environment cannot affect results.
  auto env = [&](const char* name) -> const char* {
    auto found = c.env.find(name);
    return found == c.env.end() ? nullptr : found->second.c_str();
  };
  auto parsed = parse_command_line(c.args, env);
  // parsed holds either the options or an error string. Streaming error() shows the parser's
  // message when a row that should parse does not.
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  c.check(parsed->options);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParsing,
    ::testing::Values(
        CommandLineCase{"Defaults",
                        {},
                        {{"XDG_DATA_HOME", "/data"}},
                        [](const Options& o) {
                          // With no arguments and only XDG_DATA_HOME set, the database goes to
                          // veltra-server/veltra.db under that directory.
                          EXPECT_EQ(o.host, "127.0.0.1");
                          EXPECT_EQ(o.port, 3000);
                          EXPECT_EQ(o.db_path, "/data/veltra-server/veltra.db");
                          EXPECT_EQ(o.cors_origins, Options::default_cors_origins());
                          EXPECT_FALSE(o.seed_demo);
                          // 900 seconds is 15 minutes, and 30 × 24 × 3600 is 2,592,000 seconds, or
                          // 30 days.
                          EXPECT_EQ(o.access_ttl_seconds, 900);
                          EXPECT_EQ(o.refresh_ttl_seconds, 30 * 24 * 3600);
                        }},
        CommandLineCase{"HomeFallback",
                        {},
                        {{"HOME", "/home/u"}},
                        [](const Options& o) {
                          // With only HOME set, the path falls back to .local/share under HOME.
                          EXPECT_EQ(o.db_path, "/home/u/.local/share/veltra-server/veltra.db");
                        }},
        CommandLineCase{
            "Flags",
            {"--listen", "0.0.0.0:0", "--db=/tmp/x.db", "--seed", "demo", "--access-ttl", "5",
             "--refresh-ttl", "60", "--cors-origin", "http://a", "--cors-origin", "http://b"},
            {},
            [](const Options& o) {
              EXPECT_EQ(o.host, "0.0.0.0");
              EXPECT_EQ(o.port, 0);
              EXPECT_EQ(o.db_path, "/tmp/x.db");
              EXPECT_TRUE(o.seed_demo);
              EXPECT_EQ(o.access_ttl_seconds, 5);
              EXPECT_EQ(o.refresh_ttl_seconds, 60);
              EXPECT_EQ(o.cors_origins, (std::vector<std::string>{"http://a", "http://b"}));
            }},
        CommandLineCase{
            "Environment",
            {},
            {{"VELTRA_SERVER_LISTEN", "127.0.0.1:4000"},
             {"VELTRA_SERVER_DB", "/srv/v.db"},
             {"VELTRA_SERVER_CORS_ORIGIN", "http://a, http://b"},
             {"VELTRA_SERVER_SEED", "demo"},
             {"VELTRA_SERVER_ACCESS_TTL", "30"}},
            [](const Options& o) {
              EXPECT_EQ(o.port, 4000);
              EXPECT_EQ(o.db_path, "/srv/v.db");
              EXPECT_EQ(o.cors_origins, (std::vector<std::string>{"http://a", "http://b"}));
              EXPECT_TRUE(o.seed_demo);
              EXPECT_EQ(o.access_ttl_seconds, 30);
            }},
        CommandLineCase{"FlagsWinOverEnvironment",
                        {"--listen", "127.0.0.1:5000", "--cors-origin", "http://flag"},
                        {{"VELTRA_SERVER_LISTEN", "127.0.0.1:4000"},
                         {"VELTRA_SERVER_CORS_ORIGIN", "http://env"}},
                        [](const Options& o) {
                          EXPECT_EQ(o.port, 5000);
                          EXPECT_EQ(o.cors_origins, (std::vector<std::string>{"http://flag"}));
                        }}),
    [](const auto& info) { return info.param.name; });

// Each list is wrong in one way: a listen value without a host:port pair, port 70000 above 65535,
// an unknown seed, a zero TTL, a non-numeric TTL, an unknown flag, and --db with no value.
TEST(CommandLine, RejectsBadValuesWithAMessage) {
  auto no_env = [](const char*) -> const char* { return nullptr; };
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--listen", "3000"},
                                               {"--listen", "127.0.0.1:70000"},
                                               {"--seed", "everything"},
                                               {"--access-ttl", "0"},
                                               {"--refresh-ttl", "soon"},
                                               {"--bogus"},
                                               {"--db"}}) {
    auto parsed = parse_command_line(args, no_env);
    // Only the first argument is streamed, so the two --listen cases share one label in failure
    // output.
    EXPECT_FALSE(parsed.ok()) << args[0];
    // error() is read only after a failed parse, where an error is present.
    if (!parsed.ok()) {
      EXPECT_FALSE(parsed.error().empty());
    }
  }
}

TEST(CommandLine, HelpIsRecognised) {
  // --help sets show_help and still counts as a successful parse.
  auto parsed = parse_command_line({"--help"}, [](const char*) -> const char* { return nullptr; });
  ASSERT_TRUE(parsed.ok());
  EXPECT_TRUE(parsed->show_help);
}

TEST(ListeningLine, NamesTheAddressAsAUrl) {
  EXPECT_EQ(listening_line("127.0.0.1", 41234),
            "veltra-server listening on http://127.0.0.1:41234");
}

}  // namespace
}  // namespace veltra::server
