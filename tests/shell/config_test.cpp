#include "config.hpp"

#include <gtest/gtest.h>

#include "lib.hpp"

namespace veltra::shell {
namespace {

CspInputs inputs_with_api(std::string api_base_url) {
  return CspInputs{
      .app_scheme = "veltra",
      .api_base_url = std::move(api_base_url),
      .development_api_origins = {"http://localhost:3000", "http://127.0.0.1:3000"},
      .google_token_origin = "https://oauth2.googleapis.com",
  };
}

TEST(ContentSecurityPolicy, ListsEveryDirectiveWithOurSchemeAndTheApiOrigins) {
  EXPECT_EQ(content_security_policy(inputs_with_api("https://api.veltra.example/")),
            "default-src 'self' veltra:; "
            "connect-src 'self' http://localhost:3000 http://127.0.0.1:3000 "
            "https://api.veltra.example https://oauth2.googleapis.com; "
            "img-src 'self' veltra: data: https:; "
            "style-src 'self' 'unsafe-inline'; "
            "font-src 'self' data:");
}

TEST(ContentSecurityPolicy, NamesTheLocalApiServerOnceWhenItIsTheConfiguredOne) {
  EXPECT_EQ(content_security_policy(inputs_with_api("http://127.0.0.1:3000/")),
            "default-src 'self' veltra:; "
            "connect-src 'self' http://localhost:3000 http://127.0.0.1:3000 "
            "https://oauth2.googleapis.com; "
            "img-src 'self' veltra: data: https:; "
            "style-src 'self' 'unsafe-inline'; "
            "font-src 'self' data:");
}

TEST(Origin, IsSchemeHostAndPortOfTheUrl) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://127.0.0.1:3000", "http://127.0.0.1:3000"},
      {"https://API.Veltra.example/v1/?q=1#top", "https://api.veltra.example"},
      {"https://veltra.example:443/", "https://veltra.example"},
      {"http://veltra.example:80", "http://veltra.example"},
      {"http://veltra.example:8080/x", "http://veltra.example:8080"},
      {"https://user:secret@veltra.example/", "https://veltra.example"},
      {"http://[::1]:3000/", "http://[::1]:3000"},
      {"veltra://localhost/habits", "veltra://localhost"},
      {"mailto:ada@example.com", ""},
      {"not a url", ""},
      {"https:///path", ""},
  };
  for (const auto& [url, origin] : cases) EXPECT_EQ(origin_of(url), origin) << url;
}

TEST(WebviewData, LivesInTheApplicationsPerUserDataLocation) {
  EXPECT_EQ(webview_data_directory("/home/ada/.local/share", shell_config()),
            "/home/ada/.local/share/com.veltra.app/veltra-webview-v1");
}

TEST(CommandLine, IsIgnoredWithoutTheAutomationSwitch) {
  const auto options = read_command_line({"--automation", "anything"}, false);
  ASSERT_TRUE(options.ok());
  EXPECT_FALSE(options->automation);
}

TEST(CommandLine, AcceptsOnlyTheAutomationSwitchWhenItIsCompiledIn) {
  EXPECT_FALSE(read_command_line({}, true)->automation);
  EXPECT_TRUE(read_command_line({"--automation"}, true)->automation);
  const auto refused = read_command_line({"--automation", "--remote-debugging"}, true);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("--remote-debugging"), std::string::npos);
}

}  // namespace
}  // namespace veltra::shell
