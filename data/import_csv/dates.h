#pragma once
// Trade and settle date cells as brokers write them: ISO and US dates with two- or
// four-digit years, compact digits, month names and date-times, optionally followed by
// " as of " and a second date or by other words.
//
// Format notation (strftime-style): %Y a year of at most four digits, unsigned; %y a
// two-digit year, 00-69 in the 2000s and 70-99 in the 1900s; %m and %d one or two digits;
// %b a three-letter and %B a full English month name, in any letter case; %H, %M, %S a
// time of day that is checked and dropped. A space matches any run of white space, every
// other character itself, and the whole text must be consumed.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/datetime.h"

namespace vek::data::import_csv {

// Tried in this order after the caller's preferred format.
inline constexpr std::array<std::string_view, 16> kDateFormats = {
    "%Y-%m-%d", "%m/%d/%y",          "%m/%d/%Y",          "%Y/%m/%d",          "%m-%d-%y",  "%m-%d-%Y",
    "%Y%m%d",   "%d-%b-%Y",          "%d-%b-%y",          "%b %d, %Y",         "%B %d, %Y", "%d %b %Y",
    "%b %d %Y", "%Y-%m-%dT%H:%M:%S", "%Y-%m-%d %H:%M:%S", "%m/%d/%Y %H:%M:%S",
};

// The date of the text read whole by one format; none when the text does not fit it or
// names no real calendar day.
std::optional<core::Date> read_date_format(std::string_view text, std::string_view format);

// Why a format can never read a date with the reader above: a directive it does not know
// (`directive` is the character after "%"), or no year, month or day among its directives.
struct DateFormatProblem {
  enum class Kind { UnknownDirective, MissingPart };
  Kind kind = Kind::MissingPart;
  std::string directive;
};
// None for a format that can read a date.
std::optional<DateFormatProblem> date_format_problem(std::string_view format);

// The date of a cell: the whole cleaned text, then the text before its first comma, then
// its first word, each tried with the preferred format and then the fixed ones. A read
// giving a year before 1900 counts as no match for that format.
std::optional<core::Date> parse_date(std::string_view cell,
                                     std::optional<std::string_view> preferred = std::nullopt);

}  // namespace vek::data::import_csv
