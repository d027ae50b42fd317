#include "assets.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "config.hpp"
#include "lib.hpp"

namespace veltra::shell {
namespace {

constexpr std::array<std::uint8_t, 3> kSomeBytes{1, 2, 3};

AssetTable table_of(std::initializer_list<const char*> paths) {
  AssetTable table;
  for (const char* path : paths) table.add(path, FileBytes(kSomeBytes));
  return table;
}

struct LookupCase {
  const char* request;
  const char* served;
};

TEST(AssetLookup, TriesThePathThenHtmlThenIndexThenTheRootDocument) {
  const AssetTable files =
      table_of({"/index.html", "/icon.png", "/assets/index-1a2b.js", "/about.html",
                "/docs/index.html", "/notes", "/notes.html", "/report.html", "/report/index.html"});
  const LookupCase cases[] = {
      {"/index.html", "/index.html"},
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/icon.png", "/icon.png"},
      {"/assets/index-1a2b.js", "/assets/index-1a2b.js"},
      {"/about", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/notes", "/notes"},
      {"/report", "/report.html"},
      {"/habits", "/index.html"},
      {"/assets/gone-9z.js", "/index.html"},
      {"/%69con.png", "/icon.png"},
      {"icon.png", "/icon.png"},
  };
  for (const auto& [request, served] : cases) {
    const auto file = files.resolve(request);
    ASSERT_TRUE(file.has_value()) << request;
    EXPECT_EQ(file->path, served) << request;
  }
}

TEST(AssetLookup, FindsNothingWhenTheRootDocumentIsMissing) {
  EXPECT_FALSE(table_of({"/icon.png"}).resolve("/habits").has_value());
}

TEST(ContentTypes, FollowTheFileExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-1a2b.js", "text/javascript"},
      {"/assets/index-1a2b.css", "text/css"},
      {"/icon.png", "image/png"},
      {"/assets/LOGO.PNG", "image/png"},
      {"/assets/mark.svg", "image/svg+xml"},
      {"/assets/font.woff2", "font/woff2"},
      {"/notes", "application/octet-stream"},
      {"/assets.v2/notes", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

TEST(AppFiles, HtmlCarriesTheContentSecurityPolicyAndOtherFilesDoNot) {
  const AssetTable files = table_of({"/index.html", "/icon.png"});
  const ShellConfig config = shell_config();

  const auto page = serve_app_file(files, config, {"localhost", "/habits"});
  ASSERT_TRUE(page.ok()) << page.error();
  EXPECT_EQ(page->content_type, "text/html");
  ASSERT_EQ(page->headers.size(), 1u);
  EXPECT_EQ(page->headers[0].first, "Content-Security-Policy");
  EXPECT_EQ(page->headers[0].second, config.content_security_policy);

  const auto icon = serve_app_file(files, config, {"localhost", "/icon.png"});
  ASSERT_TRUE(icon.ok()) << icon.error();
  EXPECT_EQ(icon->content_type, "image/png");
  EXPECT_TRUE(icon->headers.empty());
  EXPECT_EQ(icon->body.size(), kSomeBytes.size());
}

TEST(AppFiles, AreServedOnlyToTheApplicationHost) {
  const AssetTable files = table_of({"/index.html"});
  const auto elsewhere = serve_app_file(files, shell_config(), {"example.com", "/index.html"});
  ASSERT_FALSE(elsewhere.ok());
  EXPECT_NE(elsewhere.error().find("example.com"), std::string::npos);
}

}  // namespace
}  // namespace veltra::shell
