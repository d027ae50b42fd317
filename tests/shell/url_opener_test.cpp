/*
 * Tests UrlOpener by giving it a recording launcher in place of the real system call. The opener
 * is built around a callback that takes the address and an optional program name;
 * RecordingLauncher's callback logs each call as a Launch and returns whatever Status is stored in
 * answer. Accepted addresses must reach the callback unchanged and in call order, refused ones
 * must fail with "not allowed" in the error and never reach it, and a failure from the callback
 * must come back to the caller as it is.
 */
#include "url_opener.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltra::shell {
namespace {

struct Launch {
  std::string url;
  std::optional<std::string> with;
  bool operator==(const Launch&) const = default;
};

// Records what would have been handed to the system.
struct RecordingLauncher {
  std::vector<Launch> launches;
  Status answer = ok();

  // The callback captures this, so the RecordingLauncher must outlive every opener it makes and
  // must not be moved while one is in use.
  UrlOpener opener() {
    return UrlOpener([this](const std::string& url, const std::optional<std::string>& with) {
      launches.push_back({url, with});
      return answer;
    });
  }
};

TEST(UrlOpener, HandsWebMailAndPhoneAddressesToTheSystem) {
  RecordingLauncher system;
  const UrlOpener opener = system.opener();
  const std::vector<std::string> urls{"https://veltra.example/help", "http://example.com/",
                                      "mailto:ada@example.com", "tel:+15551234",
                                      "HTTPS://EXAMPLE.COM/"};
  for (const auto& url : urls) EXPECT_TRUE(opener.open(url).ok()) << url;
  EXPECT_TRUE(opener.open("https://example.com/", "firefox").ok());

  std::vector<Launch> expected;
  for (const auto& url : urls) expected.push_back({url, std::nullopt});
  expected.push_back({"https://example.com/", "firefox"});
  // A nullopt program means the system default was requested, while a named program is passed
  // through as given.
  EXPECT_EQ(system.launches, expected);
}

TEST(UrlOpener, RefusesEveryOtherAddressAndLaunchesNothing) {
  RecordingLauncher system;
  const UrlOpener opener = system.opener();
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "", "ftp://example.com/",
                          "data:text/html,hi", "veltra://localhost/", "https:/example.com",
                          " https://example.com/", "httpsx://example.com/", "smb://host/share"}) {
    const Status status = opener.open(url);
    ASSERT_FALSE(status.ok()) << url;
    EXPECT_NE(status.error().find("not allowed"), std::string::npos) << status.error();
  }
  EXPECT_TRUE(system.launches.empty());
}

TEST(UrlOpener, RefusesAProgramWithoutAName) {
  RecordingLauncher system;
  // An empty program name is refused before anything is launched, rather than being treated as the
  // default.
  EXPECT_FALSE(system.opener().open("https://example.com/", "").ok());
  EXPECT_TRUE(system.launches.empty());
}

TEST(UrlOpener, ReportsWhenTheSystemCannotOpenTheAddress) {
  RecordingLauncher system;
  system.answer = fail("no default browser");
  const Status status = system.opener().open("https://example.com/");
  ASSERT_FALSE(status.ok());
  // The launcher's own error text is returned unchanged.
  EXPECT_EQ(status.error(), "no default browser");
}

}  // namespace
}  // namespace veltra::shell
