/*
 * Reads statement dates by trying format strings against a cell. parse_date cleans the cell, cuts
 * a trailing "as of" date and offers up to three shortened forms of the text to read_date_format,
 * which matches one format against one whole text. date_format_problem checks a format without any
 * text, and its directives must stay in step with those the matcher knows.
 */
#include "data/import_csv/dates.h"

#include <cstdint>

#include "core/unicode.h"
#include "data/import_csv/cells.h"

namespace vek::data::import_csv {
namespace {

// Lower case is required, since starts_with_nocase lowers only the text and not the word. The
// position in the list gives the month number, and the first three letters serve as the
// abbreviation.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december",
};
// Turns down a short year read by "%Y": "24" would be the year 24, and refusing it leaves the cell
// to a format with "%y".
constexpr int kFirstYear = 1900;

bool is_blank_byte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char ascii_lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads 1..max_digits digits at `pos`; none when there is no digit.
std::optional<int> read_digits(std::string_view text, size_t& pos, size_t max_digits) {
  int value = 0;
  size_t start = pos;
  // The digit limit, at most 4 in the calls here, keeps the value far from overflow and splits
  // undelimited dates: "%Y%m%d" takes 20240305 as 2024, 03 and 05.
  while (pos < text.size() && pos - start < max_digits && text[pos] >= '0' && text[pos] <= '9')
    value = value * 10 + (text[pos++] - '0');
  if (pos == start) return std::nullopt;
  return value;
}

bool starts_with_nocase(std::string_view text, size_t pos, std::string_view word) {
  // The subtraction is unsigned, so `pos` must not exceed the text's size.
  if (text.size() - pos < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (ascii_lower_char(text[pos + i]) != word[i]) return false;
  return true;
}

// A month name at `pos`: the three-letter abbreviation, or the full name.
std::optional<int> read_month_name(std::string_view text, size_t& pos, bool full) {
  for (size_t m = 0; m < kMonthNames.size(); ++m) {
    // The abbreviation consumes three letters only: "%b" on "March" leaves "ch", which the rest of
    // the format then fails to match.
    std::string_view name = full ? kMonthNames[m] : kMonthNames[m].substr(0, 3);
    if (starts_with_nocase(text, pos, name)) {
      pos += name.size();
      return static_cast<int>(m) + 1;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<core::Date> read_date_format(std::string_view text, std::string_view format) {
  // -1 marks a part the format has not supplied; the check at the end refuses a date that still
  // lacks one.
  int year = -1, month = -1, day = -1;
  size_t pos = 0;
  for (size_t f = 0; f < format.size(); ++f) {
    char fc = format[f];
    // A space in the format matches any run of blanks, including none, so "%d %b %Y" also reads
    // "5Jan2024".
    if (fc == ' ') {
      while (pos < text.size() && is_blank_byte(text[pos])) ++pos;
      continue;
    }
    // A lone "%" at the end of the format counts as a literal character.
    if (fc != '%' || f + 1 == format.size()) {
      if (pos >= text.size() || text[pos] != fc) return std::nullopt;
      ++pos;
      continue;
    }
    char spec = format[++f];
    std::optional<int> v;
    switch (spec) {
      case 'Y':
        if (!(v = read_digits(text, pos, 4))) return std::nullopt;
        year = *v;
        break;
      case 'y':
        if (!(v = read_digits(text, pos, 2))) return std::nullopt;
        // Two-digit years pivot at 70: 69 is 2069 and 70 is 1970.
        year = *v < 70 ? 2000 + *v : 1900 + *v;
        break;
      case 'm':
        if (!(v = read_digits(text, pos, 2))) return std::nullopt;
        month = *v;
        break;
      case 'd':
        if (!(v = read_digits(text, pos, 2))) return std::nullopt;
        day = *v;
        break;
      case 'b':
      case 'B':
        if (!(v = read_month_name(text, pos, spec == 'B'))) return std::nullopt;
        month = *v;
        break;
      case 'H':
      case 'M':
      case 'S': {
        // Seconds go up to 60 to admit a leap second. Times are checked for range and then
        // dropped, as the result is a date only.
        int limit = spec == 'H' ? 23 : spec == 'M' ? 59 : 60;
        if (!(v = read_digits(text, pos, 2)) || *v > limit) return std::nullopt;
        break;
      }
      case '%':
        if (pos >= text.size() || text[pos] != '%') return std::nullopt;
        ++pos;
        break;
      default: return std::nullopt;  // a directive this reader does not know never matches
    }
  }
  // Text left over after the format refuses the match, so a date followed by a time needs a format
  // that covers both.
  if (pos != text.size() || year < 0 || month < 1 || month > 12 || day < 1) return std::nullopt;
  core::Date date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                  std::chrono::day(static_cast<unsigned>(day))};
  // Catches days the month does not have, such as February 30.
  if (!date.ok()) return std::nullopt;
  return date;
}

std::optional<DateFormatProblem> date_format_problem(std::string_view format) {
  bool year = false, month = false, day = false;
  // Stops before the last byte, so a closing lone "%" is not reported; read_date_format takes it
  // literally.
  for (size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    switch (format[++i]) {
      case 'Y':
      case 'y': year = true; break;
      case 'm':
      case 'b':
      case 'B': month = true; break;
      case 'd': day = true; break;
      case 'H':
      case 'M':
      case 'S':
      case '%': break;
      default:
        // The whole character after "%", which may take more than one byte.
        return DateFormatProblem{DateFormatProblem::Kind::UnknownDirective,
                                 std::string(core::unicode::take_scalars(format.substr(i), 1))};
    }
  }
  if (year && month && day) return std::nullopt;
  // No unknown directive, but year, month or day is missing.
  return DateFormatProblem{};
}

std::optional<core::Date> parse_date(std::string_view cell, std::optional<std::string_view> preferred) {
  std::string_view text = clean_cell(cell);
  if (is_placeholder(text)) return std::nullopt;

  // " as of " in any letter case; what follows is a second date the row does not need.
  constexpr std::string_view kAsOf = " as of ";
  for (size_t i = 0; i + kAsOf.size() <= text.size(); ++i) {
    if (starts_with_nocase(text, i, kAsOf)) {
      text = core::unicode::trim(text.substr(0, i));
      break;
    }
  }

  // The whole text goes first because a comma can be part of the date: "Mar 5, 2024" cut at its
  // comma would lose the year. The shorter forms serve cells such as "03/05/2024, 16:00" when no
  // format covers the time.
  std::array<std::string_view, 3> candidates = {text, core::unicode::trim(text.substr(0, text.find(','))),
                                                first_word(text)};
  for (size_t c = 0; c < candidates.size(); ++c) {
    std::string_view candidate = candidates[c];
    bool seen = false;
    // Without a comma or a blank the candidates are equal, and a repeat would only fail again.
    for (size_t k = 0; k < c; ++k) seen = seen || candidates[k] == candidate;
    if (seen || candidate.empty()) continue;
    auto fits = [&](std::string_view format) {
      auto date = read_date_format(candidate, format);
      return date && static_cast<int>(date->year()) >= kFirstYear ? date : std::nullopt;
    };
    // A text such as 03/05/2024 fits both a month-first and a day-first format, so the preferred
    // one is tried first and the order of kDateFormats settles the rest.
    if (preferred)
      if (auto date = fits(*preferred)) return date;
    for (std::string_view format : kDateFormats)
      if (auto date = fits(format)) return date;
  }
  return std::nullopt;
}

}  // namespace vek::data::import_csv
