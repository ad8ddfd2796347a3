/*
 * Turns single values into the text or JSON number that records carry. Failure is an empty
 * optional, never an exception or a placeholder text, so callers of float_text and percent_text
 * must handle nullopt.
 */
#include "agent/tools/record.h"

#include <charconv>
#include <cmath>

#include "core/money_fmt.h"

namespace vek::agent::record {

std::string decimal_text(const vek::core::Decimal& d) { return d.to_string(); }

std::optional<std::string> float_text(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // The shortest digits that read back exactly, then written out without an exponent.
  char buf[64];
  // 64 bytes are ample: the longest shortest-form double, such as -1.7976931348623157e+308, takes
  // 24.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  if (ec != std::errc{}) return std::nullopt;
  std::string_view sci(buf, static_cast<size_t>(end - buf));
  const size_t e = sci.find('e');
  std::string_view mantissa = sci.substr(0, e);
  // stoi accepts the "+" that to_chars writes in "e+20"; from_chars would reject it.
  const int exponent = std::stoi(std::string(sci.substr(e + 1)));
  const bool negative = mantissa.front() == '-';
  if (negative) mantissa.remove_prefix(1);
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;
  // The value is 0.digits × 10^(exponent + 1).
  const int point = exponent + 1;
  std::string out;
  // 1e-06 has digits "1" and point -5, so five zeros go between "0." and the digit: 0.000001.
  if (point <= 0) {
    out = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    // 1.5e+03 has digits "15" and point 4, so two zeros are appended: 1500.
    out = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
  }
  // Negative zero arrives here as "0" and stays unsigned.
  if (negative && out != "0") out.insert(out.begin(), '-');
  return out;
}

std::optional<std::string> percent_text(const vek::core::Decimal& percent, uint32_t places) {
  const std::optional<vek::core::Decimal> shown = vek::core::money_fmt::shown_percent(percent, places);
  return shown ? std::optional(shown->to_string()) : std::nullopt;
}

std::optional<std::string> percent_text(double percent, uint32_t places) {
  // Converting first lets both overloads share one rounding path.
  const std::optional<vek::core::Decimal> exact = vek::core::Decimal::from_double_exact(percent);
  return exact ? percent_text(*exact, places) : std::nullopt;
}

std::string date_text(vek::core::Date d) { return vek::core::format_date(d); }

std::string instant_text(vek::core::Instant t) { return vek::core::format_rfc3339_offset(t); }

JsonValue json_i64(int64_t n) {
  JsonValue v;
  // Zero counts as UInt; a negative skips uint_value, where the cast would wrap to a huge number.
  v.kind = n < 0 ? JsonValue::Kind::Int : JsonValue::Kind::UInt;
  v.int_value = n;
  if (n >= 0) v.uint_value = static_cast<uint64_t>(n);
  v.text = std::to_string(n);
  return v;
}

}  // namespace vek::agent::record
