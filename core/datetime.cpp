#include "core/datetime.h"

#include <cstdio>
#include <optional>

namespace vek::core {

namespace {

using namespace std::chrono;

// Reads exactly n ASCII digits at pos.
std::optional<int> digits_at(std::string_view s, size_t pos, size_t n) {
  if (pos + n > s.size()) return std::nullopt;
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

const std::string kInvalid = "input contains invalid characters";
const std::string kShort = "premature end of input";
const std::string kRange = "input is out of range";
const std::string kTrailing = "trailing input";

// Parses YYYY-MM-DD at the start of s; on success `used` is 10.
Result<Date, std::string> date_prefix(std::string_view s) {
  if (s.size() < 10) {
    // Tell a short text from a malformed one, as far as it goes.
    for (size_t i = 0; i < s.size(); ++i) {
      bool digit = s[i] >= '0' && s[i] <= '9';
      if ((i == 4 || i == 7) ? s[i] != '-' : !digit) return Err(kInvalid);
    }
    return Err(kShort);
  }
  auto y = digits_at(s, 0, 4), m = digits_at(s, 5, 2), d = digits_at(s, 8, 2);
  if (!y || !m || !d || s[4] != '-' || s[7] != '-') return Err(kInvalid);
  Date date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
  if (!date.ok()) return Err(kRange);
  return date;
}

struct TimeOfDay {
  nanoseconds since_midnight;
  size_t used;
};

// Parses hh:mm:ss[.fraction] at the start of s.
Result<TimeOfDay, std::string> time_prefix(std::string_view s) {
  if (s.size() < 8) return Err(kShort);
  auto h = digits_at(s, 0, 2), mi = digits_at(s, 3, 2), se = digits_at(s, 6, 2);
  if (!h || !mi || !se || s[2] != ':' || s[5] != ':') return Err(kInvalid);
  if (*h > 23 || *mi > 59 || *se > 59) return Err(kRange);
  size_t pos = 8;
  int64_t frac = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    size_t n = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      if (++n > 9) return Err(kInvalid);
      frac = frac * 10 + (s[pos] - '0');
      ++pos;
    }
    if (n == 0) return Err(pos >= s.size() ? kShort : kInvalid);
    for (; n < 9; ++n) frac *= 10;
  }
  return TimeOfDay{hours{*h} + minutes{*mi} + seconds{*se} + nanoseconds{frac}, pos};
}

// The fraction of a second in the fewest of 0, 3, 6 or 9 digits that are exact.
std::string fraction_text(int64_t nanos) {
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

std::string date_time_text(sys_days day, nanoseconds tod) {
  hh_mm_ss<nanoseconds> hms{tod};
  char buf[32];
  std::snprintf(buf, sizeof buf, "T%02d:%02d:%02d", static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return format_date(Date{day}) + buf + fraction_text(hms.subseconds().count());
}

// Days and time of day of a nanosecond count, flooring for instants before 1970.
std::pair<sys_days, nanoseconds> split(nanoseconds since_epoch) {
  auto day = floor<days>(since_epoch);
  return {sys_days{day}, since_epoch - day};
}

}  // namespace

Instant now_utc() { return time_point_cast<nanoseconds>(system_clock::now()); }

Result<Date, std::string> parse_date(std::string_view text) {
  auto d = date_prefix(text);
  if (!d) return d;
  if (text.size() > 10) return Err(kTrailing);
  return d;
}

std::string format_date(Date date) {
  int y = static_cast<int>(date.year());
  char buf[32];
  if (y >= 0 && y <= 9999) {
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
  } else {
    std::snprintf(buf, sizeof buf, "%+05d-%02u-%02u", y, static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
  }
  return buf;
}

Result<Instant, std::string> parse_rfc3339(std::string_view text) {
  auto d = date_prefix(text);
  if (!d) return Err(d.error());
  if (text.size() == 10) return Err(kShort);
  char sep = text[10];
  if (sep != 'T' && sep != 't' && sep != ' ') return Err(kInvalid);
  auto t = time_prefix(text.substr(11));
  if (!t) return Err(t.error());
  size_t pos = 11 + t->used;
  if (pos >= text.size()) return Err(kShort);
  minutes offset{0};
  char z = text[pos];
  if (z == 'Z' || z == 'z') {
    ++pos;
  } else if (z == '+' || z == '-') {
    if (pos + 6 > text.size()) return Err(kShort);
    auto oh = digits_at(text, pos + 1, 2), om = digits_at(text, pos + 4, 2);
    if (!oh || !om || text[pos + 3] != ':') return Err(kInvalid);
    if (*oh > 23 || *om > 59) return Err(kRange);
    offset = hours{*oh} + minutes{*om};
    if (z == '-') offset = -offset;
    pos += 6;
  } else {
    return Err(kInvalid);
  }
  if (pos != text.size()) return Err(kTrailing);
  // Instants are nanoseconds in 64 bits: keep to the years that fit.
  int y = static_cast<int>(d->year());
  if (y < 1678 || y > 2261) return Err(kRange);
  return Instant{sys_days{*d}.time_since_epoch() + t->since_midnight - offset};
}

std::string format_rfc3339_offset(Instant t) {
  auto [day, tod] = split(t.time_since_epoch());
  return date_time_text(day, tod) + "+00:00";
}

std::string format_rfc3339_z(Instant t) {
  auto [day, tod] = split(t.time_since_epoch());
  return date_time_text(day, tod) + "Z";
}

Result<LocalDateTime, std::string> parse_local_datetime(std::string_view text) {
  auto d = date_prefix(text);
  if (!d) return Err(d.error());
  if (text.size() == 10) return Err(kShort);
  if (text[10] != 'T' && text[10] != ' ') return Err(kInvalid);
  auto t = time_prefix(text.substr(11));
  if (!t) return Err(t.error());
  if (11 + t->used != text.size()) return Err(kTrailing);
  int y = static_cast<int>(d->year());
  if (y < 1678 || y > 2261) return Err(kRange);
  return LocalDateTime{local_days{*d}.time_since_epoch() + t->since_midnight};
}

std::string format_local_datetime(LocalDateTime t) {
  auto [day, tod] = split(t.time_since_epoch());
  return date_time_text(day, tod);
}

Date utc_date(Instant t) { return Date{floor<days>(t)}; }

LocalDateTime start_of_day(Date d) {
  return LocalDateTime{local_days{d}.time_since_epoch()};
}

Date local_date(LocalDateTime t) {
  return Date{sys_days{floor<days>(t.time_since_epoch())}};
}

}  // namespace vek::core
