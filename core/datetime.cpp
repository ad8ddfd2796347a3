/*
 * Converts between text and dates, UTC instants and zoneless date-times, and reads a clock that
 * can be shifted. The general parsers share two prefix readers, one for the date and one for the
 * time of day, and then judge for themselves what may follow. The formatters share one route too:
 * a nanosecond count is floored into day and time of day, written out, and given its zone suffix
 * last. A separate fast reader handles the stored timestamp form without those helpers. Nanosecond
 * counts are built only after the year has been checked against the range that 64 bits can hold.
 */
#include "core/datetime.h"

#include <atomic>
#include <bit>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace vek::core {

namespace {

// Reads exactly n ASCII digits at pos.
std::optional<int> dt_digits_at(std::string_view s, size_t pos, size_t n) {
  // A field running past the end gives none, so callers may ask for it before checking the length.
  if (pos + n > s.size()) return std::nullopt;
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

using DtKind = DateTimeParseError::Kind;
const DateTimeParseError kDtInvalid{DtKind::InvalidCharacters, "input contains invalid characters"};
const DateTimeParseError kDtShort{DtKind::PrematureEnd, "premature end of input"};
const DateTimeParseError kDtRange{DtKind::OutOfRange, "input is out of range"};
const DateTimeParseError kDtTrailing{DtKind::TrailingInput, "trailing input"};

// Parses YYYY-MM-DD at the start of s; on success `used` is 10.
Result<Date, DateTimeParseError> dt_date_prefix(std::string_view s) {
  using namespace std::chrono;
  if (s.size() < 10) {
    // Tell a short text from a malformed one, as far as it goes.
    for (size_t i = 0; i < s.size(); ++i) {
      // "2024-0" is a good start cut short and gives PrematureEnd, while "2024/0" fails at index 4
      // and gives InvalidCharacters.
      bool digit = s[i] >= '0' && s[i] <= '9';
      if ((i == 4 || i == 7) ? s[i] != '-' : !digit) return Err(kDtInvalid);
    }
    return Err(kDtShort);
  }
  auto y = dt_digits_at(s, 0, 4), m = dt_digits_at(s, 5, 2), d = dt_digits_at(s, 8, 2);
  if (!y || !m || !d || s[4] != '-' || s[7] != '-') return Err(kDtInvalid);
  Date date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
  // The shape is right by now, so what fails here is a date such as 2023-02-29 or a month 13.
  if (!date.ok()) return Err(kDtRange);
  return date;
}

struct DtTimeOfDay {
  std::chrono::nanoseconds since_midnight;
  // Bytes consumed, fraction included; callers add it to the time's start to find what follows.
  size_t used;
};

// Parses hh:mm:ss[.fraction] at the start of s.
Result<DtTimeOfDay, DateTimeParseError> dt_time_prefix(std::string_view s) {
  using namespace std::chrono;
  // Length is tested before content, so a short text gives PrematureEnd whatever its characters
  // are.
  if (s.size() < 8) return Err(kDtShort);
  auto h = dt_digits_at(s, 0, 2), mi = dt_digits_at(s, 3, 2), se = dt_digits_at(s, 6, 2);
  if (!h || !mi || !se || s[2] != ':' || s[5] != ':') return Err(kDtInvalid);
  // A seconds value of 60 is refused, so a leap second cannot be read.
  if (*h > 23 || *mi > 59 || *se > 59) return Err(kDtRange);
  size_t pos = 8;
  int64_t frac = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    size_t n = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      // A tenth digit is an error rather than being rounded away, since nanoseconds could not hold
      // it.
      if (++n > 9) return Err(kDtInvalid);
      frac = frac * 10 + (s[pos] - '0');
      ++pos;
    }
    // "12:00:00." ends too early, while "12:00:00.Z" has a wrong character where a digit must
    // stand.
    if (n == 0) return Err(pos >= s.size() ? kDtShort : kDtInvalid);
    // Scales the digits to nanoseconds: ".5" leaves frac 5 and n 1, and eight multiplications make
    // it 500000000.
    for (; n < 9; ++n) frac *= 10;
  }
  return DtTimeOfDay{hours{*h} + minutes{*mi} + seconds{*se} + nanoseconds{frac}, pos};
}

// The fraction of a second in the fewest of 0, 3, 6 or 9 digits that are exact.
std::string dt_fraction_text(int64_t nanos) {
  // Expects 0 to 999999999. For example 120000000 gives ".120", 1500000 gives ".001500" and 1500
  // gives ".000001500".
  char buf[32];
  if (nanos == 0) return "";
  if (nanos % 1000000 == 0) {
    std::snprintf(buf, sizeof buf, ".%03lld", static_cast<long long>(nanos / 1000000));
  } else if (nanos % 1000 == 0) {
    std::snprintf(buf, sizeof buf, ".%06lld", static_cast<long long>(nanos / 1000));
  } else {
    std::snprintf(buf, sizeof buf, ".%09lld", static_cast<long long>(nanos));
  }
  return buf;
}

// tod must lie within one day and not be negative, as dt_split delivers it. No zone is written;
// each caller adds its own suffix or none.
std::string dt_date_time_text(std::chrono::sys_days day, std::chrono::nanoseconds tod) {
  using namespace std::chrono;
  hh_mm_ss<nanoseconds> hms{tod};
  char buf[32];
  std::snprintf(buf, sizeof buf, "T%02d:%02d:%02d", static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
  return format_date(Date{day}) + buf + dt_fraction_text(hms.subseconds().count());
}

// Days and time of day of a nanosecond count, flooring for instants before 1970.
std::pair<std::chrono::sys_days, std::chrono::nanoseconds> dt_split(std::chrono::nanoseconds since_epoch) {
  using namespace std::chrono;
  // One nanosecond before 1970 becomes day -1 with 23:59:59.999999999; truncation would give day 0
  // and a negative time of day.
  auto day = floor<days>(since_epoch);
  return {sys_days{day}, since_epoch - day};
}

}  // namespace

namespace {
// Relaxed ordering is enough because the offset stands alone: no other data is published through
// it.
std::atomic<int64_t> g_clock_offset_ns{0};
}  // namespace

Instant now_utc() {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()) +
         clock_offset();
}

void set_clock_offset_for_tests(std::chrono::nanoseconds offset) {
  g_clock_offset_ns.store(offset.count(), std::memory_order_relaxed);
}

std::chrono::nanoseconds clock_offset() {
  return std::chrono::nanoseconds(g_clock_offset_ns.load(std::memory_order_relaxed));
}

Result<Date, DateTimeParseError> parse_date(std::string_view text) {
  using namespace std::chrono;
  // The month and day are checked by a second call with year 0000 in front. That year is a leap
  // year, so 02-29 passes there and is judged again with the real year below. For "-0044-03-15"
  // the dash is at 5, giving four year digits and the text "0000-03-15". Trailing text is also
  // reported by that inner call.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    // The signed form format_date writes for years outside 0..9999.
    size_t dash = text.find('-', 1);
    if (dash == std::string_view::npos) return Err(kDtShort);
    const size_t ndigits = dash - 1;
    if (ndigits < 4 || ndigits > 5) return Err(kDtInvalid);
    auto y = dt_digits_at(text, 1, ndigits);
    if (!y) return Err(kDtInvalid);
    auto rest = parse_date("0000" + std::string(text.substr(dash)));
    if (!rest) return rest;
    Date date{year{text[0] == '-' ? -*y : *y}, rest->month(), rest->day()};
    if (!date.ok()) return Err(kDtRange);
    return date;
  }
  auto d = dt_date_prefix(text);
  if (!d) return d;
  if (text.size() > 10) return Err(kDtTrailing);
  return d;
}

std::string_view month_abbreviation(std::chrono::month month) {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto m = static_cast<unsigned>(month);
  // A month value need not be 1 to 12, so the bounds are tested before indexing.
  return m >= 1 && m <= 12 ? kMonths[m - 1] : std::string_view();
}

std::string calendar_day_text(Date date) {
  if (!date.ok()) return {};
  return std::string(month_abbreviation(date.month())) + " " +
         std::to_string(static_cast<unsigned>(date.day()));
}

std::string calendar_date_text(Date date) {
  if (!date.ok()) return {};
  return calendar_day_text(date) + ", " + std::to_string(static_cast<int>(date.year()));
}

bool same_year(Date a, Date b) { return a.year() == b.year(); }

std::string format_date(Date date) {
  using namespace std::chrono;
  int y = static_cast<int>(date.year());
  char buf[32];
  if (y >= 0 && y <= 9999) {
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
  } else {
    // The width of 5 includes the sign: -44 gives "-0044" and 12345 gives "+12345", the four or
    // five digits parse_date accepts after a sign.
    std::snprintf(buf, sizeof buf, "%+05d-%02u-%02u", y, static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
  }
  return buf;
}

Result<Instant, DateTimeParseError> parse_rfc3339(std::string_view text) {
  using namespace std::chrono;
  VEK_TRY(const Date d, dt_date_prefix(text));
  // The prefix reader guarantees at least ten bytes, so index 10 exists once this length is ruled
  // out.
  if (text.size() == 10) return Err(kDtShort);
  char sep = text[10];
  if (sep != 'T' && sep != 't' && sep != ' ') return Err(kDtInvalid);
  VEK_TRY(const DtTimeOfDay t, dt_time_prefix(text.substr(11)));
  size_t pos = 11 + t.used;
  if (pos >= text.size()) return Err(kDtShort);
  minutes offset{0};
  char z = text[pos];
  if (z == 'Z' || z == 'z') {
    ++pos;
  } else if (z == '+' || z == '-') {
    // An offset takes six bytes, sign included; checking first also keeps the read of the colon at
    // pos + 3 inside the text.
    if (pos + 6 > text.size()) return Err(kDtShort);
    auto oh = dt_digits_at(text, pos + 1, 2), om = dt_digits_at(text, pos + 4, 2);
    if (!oh || !om || text[pos + 3] != ':') return Err(kDtInvalid);
    if (*oh > 23 || *om > 59) return Err(kDtRange);
    offset = hours{*oh} + minutes{*om};
    if (z == '-') offset = -offset;
    pos += 6;
  } else {
    return Err(kDtInvalid);
  }
  if (pos != text.size()) return Err(kDtTrailing);
  // Tested on the date as written, before the offset is applied. 1678-01-01T00:00:00+01:00 passes
  // and lands on 1677-12-31T23:00:00, which still fits, as an offset moves it by less than a day.
  if (!in_time_range(d)) return Err(kDtRange);
  // The written time is ahead of UTC by the offset, so it is subtracted: 12:00+02:00 is 10:00 UTC.
  return Instant{sys_days{d}.time_since_epoch() + t.since_midnight - offset};
}

std::string format_rfc3339_offset(Instant t) {
  using namespace std::chrono;
  auto [day, tod] = dt_split(t.time_since_epoch());
  return dt_date_time_text(day, tod) + "+00:00";
}

std::optional<Instant> parse_stored_timestamp(std::string_view text) {
  // "YYYY-MM-DDTHH:MM:SS" [".f" up to 9 digits] "+00:00".
  const size_t n = text.size();
  // Nineteen bytes of date and time plus six of zone make 25. A fraction adds a point and one to
  // nine digits, so 27 to 35; 26 would leave a point without digits.
  if (n < 25 || n > 35 || n == 26) return std::nullopt;
  const char* s = text.data();
  // The first nineteen bytes in three loads, each checked at once: its digits' high nibbles
  // are 3 and their low ones at most 9 (adding 6 would carry past 9), its other bytes are the
  // separators themselves. A read of every bar takes millions of these: a branch a byte told.
  uint64_t date_part = 0, time_part = 0;
  uint32_t seconds_part = 0;
  std::memcpy(&date_part, s, 8);          // "YYYY-MM-"
  std::memcpy(&time_part, s + 8, 8);      // "DDTHH:MM"
  // Starts at byte 15, already checked in the word before, so that the load ends at byte 18; byte
  // 19 varies with the fraction. The masks for this word ignore that repeated byte.
  std::memcpy(&seconds_part, s + 15, 4);  // "M:SS"
  const auto word_ok = [](auto w, auto digits, auto separators, auto separator_bytes) {
    using W = decltype(w);
    // For the four-byte word the casts keep the low half of these constants.
    const W high = static_cast<W>(0xF0F0F0F0F0F0F0F0ull) & digits;
    const W three = static_cast<W>(0x3030303030303030ull) & digits;
    const W six = static_cast<W>(0x0606060606060606ull) & digits;
    // '9' is 0x39 and becomes 0x3F, keeping its high 3, while ':' is 0x3A and becomes 0x40, which
    // fails. A byte large enough to carry into its neighbour has already failed the first test.
    return ((w & high) == three) & (((w + six) & high) == three) & ((w & separators) == separator_bytes);
  };
  // Byte i of a word is its bits 8i..8i+7.
  static_assert(std::endian::native == std::endian::little);
  const bool shaped = word_ok(date_part, uint64_t{0x00FFFF00FFFFFFFF}, uint64_t{0xFF0000FF00000000},
                              uint64_t{0x2D00002D00000000}) &
                      word_ok(time_part, uint64_t{0xFFFF00FFFF00FFFF}, uint64_t{0x0000FF0000FF0000},
                              uint64_t{0x00003A0000540000}) &
                      word_ok(seconds_part, uint32_t{0xFFFF0000}, uint32_t{0x0000FF00}, uint32_t{0x00003A00});
  if (!shaped) return std::nullopt;
  // A fixed-length compare the compiler does in two loads, where a string compare was a call.
  if (std::memcmp(s + n - 6, "+00:00", 6) != 0) return std::nullopt;
  // Unsigned, so a byte below '0' wraps to a huge number and one comparison with 9 rejects both
  // sides.
  const auto digit = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(s[i])) - '0'; };
  const unsigned y = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
  const unsigned mo = digit(5) * 10 + digit(6), d = digit(8) * 10 + digit(9);
  const unsigned h = digit(11) * 10 + digit(12), mi = digit(14) * 10 + digit(15),
                 se = digit(17) * 10 + digit(18);
  if (h > 23 || mi > 59 || se > 59) return std::nullopt;
  // Also keeps the nanosecond count at the end within 64 bits; it is the same range in_time_range
  // enforces for the general parser.
  if (y < static_cast<unsigned>(kFirstTimeYear) || y > static_cast<unsigned>(kLastTimeYear))
    return std::nullopt;
  // Every month has its first 28 days; only a later day needs the month's length.
  if (mo - 1 > 11 || d - 1 > 27) {
    static constexpr unsigned char kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested again because a late day alone also leads here, and the table below must
    // not be indexed out of bounds.
    if (mo - 1 > 11 || d == 0) return std::nullopt;
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    if (d > kMonthDays[mo - 1] + (mo == 2 && leap ? 1u : 0u)) return std::nullopt;
  }
  int64_t frac = 0;
  if (n > 25) {
    if (s[19] != '.') return std::nullopt;
    const size_t end = n - 6;
    for (size_t i = 20; i < end; ++i) {
      // The word checks stopped at byte 18, so fraction digits are verified here one by one.
      if (digit(i) > 9) return std::nullopt;
      frac = frac * 10 + digit(i);
    }
    // end - 20 is the number of digits read, so ".25" is multiplied by ten seven times to give
    // 250000000.
    for (size_t k = end - 20; k < 9; ++k) frac *= 10;
  }
  // Days since 1970-01-01 in closed form, the year counted from March so that a leap day
  // ends it; the clock's years are all after year 0, so nothing here is negative.
  const unsigned from_march = y - (mo <= 2 ? 1 : 0);
  const unsigned era = from_march / 400, year_of_era = from_march % 400;
  // Zero-based day counted from 1 March: 1 March gives 0, and 29 February gives (153 * 11 + 2) / 5
  // + 28 = 365, the last day of its shifted year.
  const unsigned day_of_year = (153 * (mo > 2 ? mo - 3 : mo + 9) + 2) / 5 + d - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // A 400-year era has 146097 days, and 719468 days lie between 1 March of year 0 and 1970-01-01.
  // For 2024-02-29 the era is 5 and the day of era 8765, giving 730485 + 8765 - 719468 = 19782.
  const int64_t days = int64_t{era} * 146097 + int64_t{day_of_era} - 719468;
  const int64_t secs = ((days * 24 + h) * 60 + mi) * 60 + se;
  return Instant{std::chrono::nanoseconds{secs * 1'000'000'000 + frac}};
}

std::string format_rfc3339_z(Instant t) {
  using namespace std::chrono;
  auto [day, tod] = dt_split(t.time_since_epoch());
  return dt_date_time_text(day, tod) + "Z";
}

Result<LocalDateTime, DateTimeParseError> parse_local_datetime(std::string_view text) {
  using namespace std::chrono;
  VEK_TRY(const Date d, dt_date_prefix(text));
  if (text.size() == 10) return Err(kDtShort);
  // Stricter than parse_rfc3339, which also takes a lowercase 't'.
  if (text[10] != 'T' && text[10] != ' ') return Err(kDtInvalid);
  VEK_TRY(const DtTimeOfDay t, dt_time_prefix(text.substr(11)));
  // A zone suffix counts as trailing input, so "2024-03-05T10:00:00Z" is refused here.
  if (11 + t.used != text.size()) return Err(kDtTrailing);
  if (!in_time_range(d)) return Err(kDtRange);
  return LocalDateTime{local_days{d}.time_since_epoch() + t.since_midnight};
}

std::string format_local_datetime(LocalDateTime t) {
  using namespace std::chrono;
  auto [day, tod] = dt_split(t.time_since_epoch());
  return dt_date_time_text(day, tod);
}

Date utc_date(Instant t) { return Date{std::chrono::floor<std::chrono::days>(t)}; }

Date calendar_date(Instant t) {
  // Flooring keeps half a second before 1970 in second -1 rather than moving it forward to 0,
  // which could change the date.
  const std::time_t seconds = std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count();
  std::tm local{};
  // When the system cannot convert the time, the UTC date stands in for the local one.
  if (!localtime_r(&seconds, &local)) return utc_date(t);
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  return Date{std::chrono::year{local.tm_year + 1900},
              std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
              std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

bool in_time_range(Date d) {
  const int y = static_cast<int>(d.year());
  // Nanoseconds in 64 bits reach from September 1677 to April 2262.
  return d.ok() && y >= kFirstTimeYear && y <= kLastTimeYear;
}

std::optional<LocalDateTime> start_of_day(Date d) {
  using namespace std::chrono;
  // Must precede the conversion, because midnight of a date far outside the range would overflow
  // the nanosecond count.
  if (!in_time_range(d)) return std::nullopt;
  return LocalDateTime{local_days{d}.time_since_epoch()};
}

// Counts in seconds, so unlike start_of_day it is not confined to the years nanoseconds can hold;
// 1970-01-02 gives 86400.
int64_t utc_midnight(Date date) {
  return static_cast<int64_t>(std::chrono::sys_days(date).time_since_epoch().count()) * 86400;
}

Date local_date(LocalDateTime t) {
  using namespace std::chrono;
  // The day count passes through sys_days only to become a calendar date; no zone conversion
  // happens. Flooring keeps times before 1970 on their own day.
  return Date{sys_days{floor<days>(t.time_since_epoch())}};
}

}  // namespace vek::core
