// Lower-casing of UTF-8 text beyond ASCII, so search and e-mail matching treat "É" like "é".
#pragma once

#include <locale.h>

#include <string>
#include <string_view>

namespace veltra::server {

/** Owns a UTF-8 character-class locale used for case mapping; falls back to ASCII without one. */
class CaseFolder {
 public:
  CaseFolder();
  ~CaseFolder();
  CaseFolder(const CaseFolder&) = delete;
  CaseFolder& operator=(const CaseFolder&) = delete;

  std::string fold(std::string_view text) const;

 private:
  locale_t locale_;
};

/** Number of Unicode code points in valid UTF-8 text. */
std::size_t utf8_length(std::string_view text);

}  // namespace veltra::server
