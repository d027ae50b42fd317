// The two self-contained result pages: inline styles and a data-URL logo only, because the
// listener serves them under a policy that allows nothing else.
#include "result_pages.hpp"

#include <glib.h>

#include <cstddef>
#include <memory>
#include <string_view>

// The icon is linked in byte for byte; CMake rebuilds this file whenever the PNG changes.
asm(".pushsection .rodata, \"a\", @progbits\n"
    ".balign 16\n"
    ".globl veltra_logo_png\n"
    ".hidden veltra_logo_png\n"
    ".type veltra_logo_png, @object\n"
    "veltra_logo_png:\n"
    ".incbin \"" VELTRA_LOGO_PNG_PATH
    "\"\n"
    "veltra_logo_png_end:\n"
    ".size veltra_logo_png, veltra_logo_png_end - veltra_logo_png\n"
    ".balign 8\n"
    ".globl veltra_logo_png_size\n"
    ".hidden veltra_logo_png_size\n"
    ".type veltra_logo_png_size, @object\n"
    "veltra_logo_png_size:\n"
    ".quad veltra_logo_png_end - veltra_logo_png\n"
    ".size veltra_logo_png_size, 8\n"
    ".popsection\n");

extern "C" {
// These declare the two symbols that the assembler block above defines: the start of the embedded
// PNG bytes, and a 64-bit count of them computed as the end label minus the start label. C linkage
// keeps the names unmangled so they match the labels, and hidden visibility keeps them out of the
// exported symbol table.
__attribute__((visibility("hidden"))) extern const unsigned char veltra_logo_png[];
__attribute__((visibility("hidden"))) extern const unsigned long long veltra_logo_png_size;
}

namespace veltra::shell {
namespace {

// This marker is replaced with the base64 logo, and 15 characters are skipped after each match.
// Both pages place it inside the data URL of the brand image, so the result is a complete
// data:image/png;base64 address.
constexpr std::string_view kLogoPlaceholder = "__VELTRA_LOGO__";

// This is a raw string literal, so quotes in the HTML need no escaping; the logo marker is the
// only part that changes.
constexpr std::string_view kSuccessPage = R"html(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1">
<title>Signed in to Veltra</title>
<style>
:root { color-scheme: light dark; font-family: Inter, ui-sans-serif, system-ui, -apple-system, "Segoe UI", sans-serif; }
* { box-sizing: border-box; }
body { margin: 0; min-height: 100vh; display: grid; place-items: center; padding: 24px; color: #172033; background: radial-gradient(circle at 18% 16%, #dbeafe 0, transparent 34%), radial-gradient(circle at 82% 86%, #ede9fe 0, transparent 30%), #f5f7fb; }
main { width: min(440px, 100%); padding: 36px; text-align: center; background: rgba(255,255,255,.94); border: 1px solid #e3e8f0; border-radius: 20px; box-shadow: 0 20px 55px rgba(34,48,74,.13); }
.brand { display: inline-flex; align-items: center; gap: 9px; margin-bottom: 28px; color: #172033; font-size: 19px; font-weight: 800; }
.mark { width: 38px; height: 38px; display: block; border-radius: 11px; object-fit: cover; }
.success { width: 62px; height: 62px; display: grid; place-items: center; margin: 0 auto 20px; border-radius: 50%; color: #15803d; background: #dcfce7; font-size: 30px; font-weight: 800; }
h1 { margin: 0 0 10px; font-size: 27px; letter-spacing: -.03em; }
p { margin: 0; color: #687287; line-height: 1.6; }
small { display: block; margin-top: 18px; color: #8a94a7; }
@media (prefers-color-scheme: dark) {
  body { color: #edf2f8; background: radial-gradient(circle at 18% 16%, #183967 0, transparent 34%), radial-gradient(circle at 82% 86%, #312e52 0, transparent 30%), #0d111a; }
  main { background: rgba(21,27,38,.96); border-color: #293345; }
  .brand { color: #edf2f8; }
  p, small { color: #99a6b9; }
}
</style>
</head>
<body>
<main>
<div class="brand"><img class="mark" src="data:image/png;base64,__VELTRA_LOGO__" alt=""><span>Veltra</span></div>
<div class="success" aria-hidden="true">✓</div>
<h1>You’re signed in</h1>
<p>Google sign-in is complete. You can safely close this window and return to the Veltra desktop app.</p>
<small>Your sign-in details have already been sent to the app.</small>
</main>
</body>
</html>)html";

// It has the same layout as the success page, with a plain background and an error badge, and it
// also holds the logo marker once.
constexpr std::string_view kFailurePage = R"html(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1">
<title>Google sign-in not completed</title>
<style>
:root { color-scheme: light dark; font-family: Inter, ui-sans-serif, system-ui, -apple-system, "Segoe UI", sans-serif; }
* { box-sizing: border-box; }
body { margin: 0; min-height: 100vh; display: grid; place-items: center; padding: 24px; color: #172033; background: #f5f7fb; }
main { width: min(440px, 100%); padding: 36px; text-align: center; background: #fff; border: 1px solid #e3e8f0; border-radius: 20px; box-shadow: 0 20px 55px rgba(34,48,74,.13); }
.brand { display: inline-flex; align-items: center; gap: 9px; margin-bottom: 26px; font-size: 19px; font-weight: 800; }
.mark { width: 38px; height: 38px; display: block; border-radius: 11px; object-fit: cover; }
.error { width: 62px; height: 62px; display: grid; place-items: center; margin: 0 auto 20px; border-radius: 50%; color: #b91c1c; background: #fee2e2; font-size: 29px; font-weight: 800; }
h1 { margin: 0 0 10px; font-size: 27px; letter-spacing: -.03em; }
p { margin: 0; color: #687287; line-height: 1.6; }
@media (prefers-color-scheme: dark) {
  body { color: #edf2f8; background: #0d111a; }
  main { background: #151b26; border-color: #293345; }
  p { color: #99a6b9; }
}
</style>
</head>
<body>
<main>
<div class="brand"><img class="mark" src="data:image/png;base64,__VELTRA_LOGO__" alt=""><span>Veltra</span></div>
<div class="error" aria-hidden="true">!</div>
<h1>Sign-in wasn’t completed</h1>
<p>Close this window, return to the Veltra desktop app, and try Google sign-in again.</p>
</main>
</body>
</html>)html";

// The unique_ptr with g_free releases the buffer that glib allocates, after its text has been
// copied into the returned string.
std::string encode_logo() {
  // g_base64_encode never breaks lines, and it pads with "=" as RFC 4648 asks.
  const std::unique_ptr<gchar, decltype(&g_free)> encoded(
      g_base64_encode(veltra_logo_png, static_cast<gsize>(veltra_logo_png_size)), &g_free);
  return std::string(encoded.get());
}

}  // namespace

// This is a function-local static, so encoding runs only on first use, and C++ guarantees a single
// initialisation even if threads call in together.
const std::string& logo_base64() {
  static const std::string encoded = encode_logo();
  return encoded;
}

// Copies the chosen page and swaps each logo marker for the encoded logo. Example: a page of 3,000
// characters with the marker at 1,000 and a logo of 4,000 characters appends characters 0 to 999,
// then the logo, then everything from 1,015 on, giving 6,985 characters.
std::string sign_in_result_page(bool success) {
  const std::string_view page = success ? kSuccessPage : kFailurePage;
  const std::string& logo = logo_base64();
  std::string body;
  // This reserves enough for one marker, which is what each page holds.
  body.reserve(page.size() + logo.size());
  std::size_t from = 0;
  // Each search resumes just past the previous marker. A page without the marker falls straight
  // through to the final append.
  for (std::size_t at = page.find(kLogoPlaceholder); at != std::string_view::npos;
       at = page.find(kLogoPlaceholder, from)) {
    body.append(page.substr(from, at - from)).append(logo);
    from = at + kLogoPlaceholder.size();
  }
  // Appends the tail after the last marker, or the whole page when no marker was found.
  body.append(page.substr(from));
  return body;
}

}  // namespace veltra::shell
