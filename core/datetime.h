#pragma once
// Calendar dates, instants and local date-times, with the text forms the system
// stores and exchanges.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace vek::core {

using Date = std::chrono::year_month_day;
// An instant in UTC, to the nanosecond (years 1678 to 2261).
using Instant = std::chrono::sys_time<std::chrono::nanoseconds>;
// A wall-clock date and time without a zone.
using LocalDateTime = std::chrono::local_time<std::chrono::nanoseconds>;

// Now, as the system's clock reads it, moved by the offset a test start set (none otherwise).
// Every read of today or the time that a person sees or a test compares goes through it.
Instant now_utc();
// Moves every later now_utc by `offset`. Only a test that runs the application in its own
// process sets it: nothing a user's start reads (environment, files, arguments) reaches it.
void set_clock_offset_for_tests(std::chrono::nanoseconds offset);
std::chrono::nanoseconds clock_offset();

// Why a text is not a date, an instant or a local date-time.
struct DateTimeParseError {
  enum class Kind : uint8_t {
    InvalidCharacters,  // "input contains invalid characters"
    PrematureEnd,       // "premature end of input"
    OutOfRange,         // "input is out of range"
    TrailingInput,      // "trailing input"
  };
  Kind kind = Kind::InvalidCharacters;
  std::string message;
  friend bool operator==(const DateTimeParseError&, const DateTimeParseError&) = default;
};

// "%Y-%m-%d": a four-digit year, two-digit month and day, a real calendar date.
Result<Date, DateTimeParseError> parse_date(std::string_view text);
// Four-digit year; a year outside 0..9999 is written with its sign and at least four digits.
std::string format_date(Date date);

// The one way a day is written for a person (the stored form is format_date's): "Mar 5,
// 2024", or "Mar 5" where the year goes without saying; no padding, no leading zero; empty
// for no real date. Which of the two a use takes: the short one only while every date it
// shows lies in one year (`same_year`).
std::string_view month_abbreviation(std::chrono::month month);  // "Jan" … "Dec"; empty out of range
std::string calendar_date_text(Date date);
std::string calendar_day_text(Date date);
bool same_year(Date a, Date b);

// RFC 3339: date, 'T', 't' or a space, hh:mm:ss, an optional fraction of 1 to 9 digits,
// then 'Z', 'z' or ±hh:mm. The result is the instant in UTC.
Result<Instant, DateTimeParseError> parse_rfc3339(std::string_view text);

// The stored timestamp form: UTC, "T", seconds always, a fraction of 0, 3, 6 or 9 digits
// (the fewest that are exact), then "+00:00". These texts sort chronologically.
std::string format_rfc3339_offset(Instant t);
// The same with "Z" in place of "+00:00".
std::string format_rfc3339_z(Instant t);
// Reads only that stored form (any fraction of 1 to 9 digits), without the general
// parser's steps; none for every other text, which parse_rfc3339 then reads as always.
// Where it gives an instant, parse_rfc3339 gives the same one.
std::optional<Instant> parse_stored_timestamp(std::string_view text);

// "YYYY-MM-DDTHH:MM:SS" with an optional fraction of 1 to 9 digits.
Result<LocalDateTime, DateTimeParseError> parse_local_datetime(std::string_view text);
// "YYYY-MM-DDTHH:MM:SS" with a fraction of 3, 6 or 9 digits only when not whole seconds.
std::string format_local_datetime(LocalDateTime t);

// The UTC calendar date of an instant.
Date utc_date(Instant t);
// The person's calendar date at an instant: its date in the system's time zone.
Date calendar_date(Instant t);
// The years whose every moment an instant or a local date-time can hold.
inline constexpr int kFirstTimeYear = 1678;
inline constexpr int kLastTimeYear = 2261;
// Whether a date is real and lies in those years; a date outside them has no time of day.
bool in_time_range(Date d);
// Midnight at the start of a date, as a local date-time; none outside `in_time_range`.
std::optional<LocalDateTime> start_of_day(Date d);
Date local_date(LocalDateTime t);
// Seconds from 1970-01-01 00:00 UTC to the date's midnight.
int64_t utc_midnight(Date date);

}  // namespace vek::core
