// The sign-in result pages, checked against the icon file the app ships.
#include "result_pages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace veltra::shell {
namespace {

std::string read_icon_file() {
  // The path is built from this source file's directory rather than the working directory, so the
  // test finds the icon wherever the test binary is run from.
  const auto path = std::filesystem::path(__FILE__).parent_path() / "../../ui/assets/icon.png";
  std::ifstream file(path, std::ios::binary);
  // EXPECT is used because gtest's ASSERT macros only work in functions returning void; if the
  // file fails to open, an empty string comes back and the later size and byte checks fail too.
  EXPECT_TRUE(file.good()) << "cannot open " << path;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A strict decoder written apart from the encoder under test: the RFC 4648 alphabet only, "="
// only as the padding of the last group, no line breaks or other characters.
std::optional<std::string> decode_standard_base64(std::string_view text) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Standard padded base64 always comes in whole 4-character groups, so any other length is
  // rejected before decoding.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t group = 0; group < text.size(); group += 4) {
    const bool last = group + 4 == text.size();
    std::uint32_t bits = 0;
    int padding = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[group + k];
      // "=" counts as padding only in the last group and only in its third or fourth place;
      // anywhere else it falls through to the alphabet lookup, finds no match and is rejected. The
      // shift keeps the real bits aligned as if a full group had been read.
      if (c == '=' && last && k >= 2) {
        ++padding;
        bits <<= 6;
        continue;
      }
      const std::size_t value = kAlphabet.find(c);
      // A real character after padding has started is rejected, so "AB=C" fails while "AB=="
      // passes.
      if (value == std::string_view::npos || padding > 0) return std::nullopt;
      bits = (bits << 6) | static_cast<std::uint32_t>(value);
    }
    // Each group holds 24 bits; the casts keep the low 8 bits of each shift. For "TWE=" the values
    // 19, 22 and 4 plus one padding shift give two bytes, "Ma", so the third push is skipped.
    bytes.push_back(static_cast<char>(bits >> 16));
    if (padding < 2) bytes.push_back(static_cast<char>(bits >> 8));
    if (padding < 1) bytes.push_back(static_cast<char>(bits));
  }
  return bytes;
}

std::size_t count(std::string_view haystack, std::string_view needle) {
  std::size_t found = 0;
  // The search resumes past the end of each match, so matches do not overlap: "aa" occurs twice in
  // "aaaa", not three times.
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++found;
  }
  return found;
}

std::uint32_t big_endian_32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

TEST(ResultPages, IconIsA1024SquareEightBitRgbaPngWhoseLengthIsAMultipleOfThree) {
  const std::string icon = read_icon_file();
  // Reading the header fields below needs indexes up to 25, so the file must be larger than the 33
  // bytes a bare PNG signature and IHDR chunk take.
  ASSERT_GT(icon.size(), 33u);
  EXPECT_EQ(icon.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // After the 8-byte signature come a 4-byte chunk length and the chunk type, so the type sits at
  // offset 12 and IHDR's big-endian width and height at 16 and 20.
  EXPECT_EQ(icon.substr(12, 4), "IHDR");
  EXPECT_EQ(big_endian_32(icon, 16), 1024u);
  EXPECT_EQ(big_endian_32(icon, 20), 1024u);
  EXPECT_EQ(static_cast<unsigned char>(icon[24]), 8) << "bit depth";
  EXPECT_EQ(static_cast<unsigned char>(icon[25]), 6) << "colour type RGBA";
  // A length that is a multiple of three encodes to base64 with no trailing padding.
  EXPECT_EQ(icon.size() % 3, 0u) << "the logo's base64 would end in \"=\"";
}

TEST(ResultPages, LogoBase64DecodesToTheIconByteForByte) {
  const std::string& logo = logo_base64();
  // The strict decoder below rejects line breaks anyway; this check reports them separately.
  EXPECT_EQ(logo.find_first_of("\r\n"), std::string::npos);
  const auto decoded = decode_standard_base64(logo);
  ASSERT_TRUE(decoded.has_value()) << "not standard padded base64";
  EXPECT_TRUE(*decoded == read_icon_file()) << "the embedded logo differs from the icon file";
}

class ResultPageKinds : public testing::TestWithParam<bool> {};

TEST_P(ResultPageKinds, EmbedsTheIconOnceAndLeavesNoPlaceholder) {
  const std::string page = sign_in_result_page(GetParam());
  // No template placeholder may survive into the finished page.
  EXPECT_EQ(page.find("__VELTRA_LOGO__"), std::string::npos);
  const std::string prefix = "data:image/png;base64,";
  ASSERT_EQ(count(page, prefix), 1u);
  const std::size_t start = page.find(prefix) + prefix.size();
  // The data URI runs up to the closing quote of the img src attribute.
  const std::size_t end = page.find('"', start);
  ASSERT_NE(end, std::string::npos);
  const std::string embedded = page.substr(start, end - start);
  // Padded base64 length is the byte count rounded up to whole groups of three, times four: 10
  // bytes give (10 + 2) / 3 * 4 = 16 characters.
  EXPECT_EQ(embedded.size(), (read_icon_file().size() + 2) / 3 * 4);
  const auto decoded = decode_standard_base64(embedded);
  ASSERT_TRUE(decoded.has_value()) << "not standard padded base64";
  EXPECT_TRUE(*decoded == read_icon_file()) << "the embedded logo differs from the icon file";
}

TEST_P(ResultPageKinds, IsACompleteDocumentThatLoadsNothingAndEndsWithoutLineBreak) {
  const std::string page = sign_in_result_page(GetParam());
  // rfind with a start position of 0 can only match at the start, so this is a starts-with check.
  EXPECT_EQ(page.rfind("<!doctype html>\n<html lang=\"en\">", 0), 0u);
  // The page must end exactly with "</html>", with no trailing newline.
  EXPECT_EQ(page.substr(page.size() - 7), "</html>");
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"),
            std::string::npos);
  EXPECT_EQ(count(page, "<style>"), 1u);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // No scheme-qualified links, scripts or CSS url() references, so the page loads no outside
  // resource.
  EXPECT_EQ(page.find("http:"), std::string::npos);
  EXPECT_EQ(page.find("https:"), std::string::npos);
  EXPECT_EQ(page.find("url("), std::string::npos);
  EXPECT_NE(page.find("@media (prefers-color-scheme: dark)"), std::string::npos);
  EXPECT_NE(page.find("<div class=\"brand\"><img class=\"mark\" src=\"data:image/png;base64,"),
            std::string::npos);
  EXPECT_NE(page.find("\" alt=\"\"><span>Veltra</span></div>"), std::string::npos);
}

// The name generator gives readable suffixes: true runs the checks on the success page, false on
// the failure page.
INSTANTIATE_TEST_SUITE_P(ResultPages, ResultPageKinds, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Success" : "Failure";
                         });

TEST(ResultPages, SuccessPageCarriesItsTitleSymbolHeadingAndNote) {
  const std::string page = sign_in_result_page(true);
  EXPECT_NE(page.find("<title>Signed in to Veltra</title>"), std::string::npos);
  EXPECT_NE(page.find("<div class=\"success\" aria-hidden=\"true\">\u2713</div>"),
            std::string::npos);
  EXPECT_NE(page.find("<h1>You\u2019re signed in</h1>"), std::string::npos);
  EXPECT_NE(page.find("<p>Google sign-in is complete. You can safely close this window and "
                      "return to the Veltra desktop app.</p>"),
            std::string::npos);
  EXPECT_NE(page.find("<small>Your sign-in details have already been sent to the app.</small>"),
            std::string::npos);
  EXPECT_NE(page.find("radial-gradient(circle at 18% 16%, #dbeafe 0, transparent 34%)"),
            std::string::npos);
}

TEST(ResultPages, FailurePageHasNoSmallLineAndNoGradient) {
  const std::string page = sign_in_result_page(false);
  EXPECT_NE(page.find("<title>Google sign-in not completed</title>"), std::string::npos);
  EXPECT_NE(page.find("<div class=\"error\" aria-hidden=\"true\">!</div>"), std::string::npos);
  EXPECT_NE(page.find("<h1>Sign-in wasn\u2019t completed</h1>"), std::string::npos);
  EXPECT_NE(page.find("<p>Close this window, return to the Veltra desktop app, and try Google "
                      "sign-in again.</p>"),
            std::string::npos);
  // Unlike the success page, the failure page has neither the small follow-up line nor the
  // gradient background.
  EXPECT_EQ(page.find("<small"), std::string::npos);
  EXPECT_EQ(page.find("gradient"), std::string::npos);
  EXPECT_EQ(page.find("class=\"success\""), std::string::npos);
}

}  // namespace
}  // namespace veltra::shell
