/*
 * Checks that text is a calendar date, optionally followed by a time and a UTC offset, both by
 * shape and by the range of each field.
 */
#include "text/dates.hpp"

#include <regex>
#include <string>

namespace veltra::server {
namespace {

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool is_date_or_date_time(std::string_view text) {
  // Text this long cannot match and is rejected before the regex runs.
  if (text.size() > 40) return false;
  static const std::regex pattern(
      R"(^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2})(?:\.\d{1,9})?)?(?:Z|[+-](\d{2}):?(\d{2}))?)?$)");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_match(text.begin(), text.end(), m, pattern)) return false;
  auto number = [&](int group) { return m[group].matched ? std::stoi(m[group].str()) : 0; };
  int year = number(1), month = number(2), day = number(3);
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return false;
  // Seconds may be 60 to admit a leap second; absent groups count as 0 and pass.
  if (number(4) > 23 || number(5) > 59 || number(6) > 60) return false;
  // Groups 7 and 8 are the offset hours and minutes, written with or without a colon.
  if (number(7) > 23 || number(8) > 59) return false;
  return true;
}

}  // namespace veltra::server
