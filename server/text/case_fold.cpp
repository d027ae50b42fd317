/*
 * Lower-cases UTF-8 text: ASCII letters directly, other code points by decoding, mapping through
 * towlower_l in a C.UTF-8 locale and re-encoding. Bytes that do not form a well-shaped sequence
 * are copied unchanged, and so is everything beyond ASCII when the locale could not be created.
 */
#include "text/case_fold.hpp"

#include <cwctype>

namespace veltra::server {
namespace {

// Decodes one code point; invalid bytes come back as themselves so nothing is lost.
char32_t decode(std::string_view text, std::size_t& i) {
  auto byte = static_cast<unsigned char>(text[i]);
  // The lead byte gives the number of continuation bytes; a sequence that would run past the end
  // comes back as the single lead byte.
  int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
  if (extra == 0 || i + extra >= text.size()) {
    ++i;
    return byte;
  }
  // The mask keeps the lead byte's payload bits: for É (C3 89) this gives 0x03, then (0x03 << 6) |
  // 0x09 = 0xC9.
  char32_t cp = byte & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return byte;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  i += extra + 1;
  return cp;
}

void encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

CaseFolder::CaseFolder() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {}

CaseFolder::~CaseFolder() {
  if (locale_ != static_cast<locale_t>(0)) freelocale(locale_);
}

std::string CaseFolder::fold(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
      ++i;
      continue;
    }
    std::size_t start = i;
    char32_t cp = decode(text, i);
    // A one-byte advance means decode did not accept a sequence, so the original byte is copied
    // rather than re-encoded.
    if (i - start == 1 || locale_ == static_cast<locale_t>(0)) {
      out.append(text.substr(start, i - start));
      continue;
    }
    encode(static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), locale_)), out);
  }
  return out;
}

std::size_t utf8_length(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) {
    // Counts each byte that is not a continuation byte (10xxxxxx).
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace veltra::server
