/*
 * Writes chart numbers as text along two paths. format_value and its masked form word one figure
 * by itself, while axis_value_texts looks at the whole set of ticks first, so that they share one
 * unit and one number of places. Money ticks are the exception and go through format_value one by
 * one. The other functions are small helpers for percents, shares and figures with a given number
 * of places.
 */
#include "app/logic/kit/charts/value_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/logic/kit/visibility/visibility.h"
#include "core/chart/line_chart.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"

namespace vek::app::charts {

namespace {
std::string printf_text(const char* format, double v) {
  // Large enough for the widest double: about 309 digits before the point, plus sign, point, two
  // places and a suffix.
  char buf[400];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// A value that rounds to zero ("-0.00", "-$0.0", "+0.00%") is written without a sign: a
// tick a hair below zero is not a loss.
std::string unsigned_if_zero(std::string text) {
  const bool has_digit = std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const bool nonzero = std::any_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; });
  // Text without digits, such as "nan", is left alone, and "-0.01" keeps its sign because of the
  // 1.
  if (!has_digit || nonzero) return text;
  if (const auto at = text.find_first_of("+-"); at != std::string::npos) text.erase(at, 1);
  return text;
}

// The fewest places, up to four, that write every value exactly.
uint32_t exact_places(std::span<const double> values, double unit) {
  // For 0.25 and 0.5 with unit 1, no place and one place fail on 2.5, and two places give 25 and
  // 50, so the answer is 2. An empty list gives 0; a value that is not finite fails each pass and
  // gives 4.
  for (uint32_t places = 0; places < 4; ++places) {
    const double scale = std::pow(10.0, places);
    const bool exact = std::all_of(values.begin(), values.end(), [&](double v) {
      const double scaled = v / unit * scale;
      // The tolerance grows with the value, so binary noise such as 0.30000000000000004 still
      // counts as one place.
      return std::abs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, std::abs(scaled));
    });
    if (exact) return places;
  }
  return 4;
}
}  // namespace

std::string format_value(const ChartValueKind& kind, double value) {
  switch (kind.type) {
    case ChartValueKind::Type::Money:
      return unsigned_if_zero(core::line_chart::money_label(kind.currency, value));
    case ChartValueKind::Type::SignedPercent: {
      const double a = std::abs(value);
      // Places are chosen before rounding: 123.4 gets none, 12.34 one, 9.999 two.
      return core::money_fmt::signed_percent(value, a >= 100 ? 0 : a >= 10 ? 1 : 2).text;
    }
    case ChartValueKind::Type::Compact: return format_compact(value);
    case ChartValueKind::Type::Plain: return unsigned_if_zero(printf_text("%.2f", value));
  }
  return {};
}

// For a currency without decimals, ticks closer than 1 would fall between whole units; other kinds
// set no limit.
std::optional<double> smallest_tick_step(const ChartValueKind& kind) {
  if (kind.type != ChartValueKind::Type::Money || core::decimals(kind.currency) != 0) return std::nullopt;
  return 1.0;
}

std::vector<std::string> axis_value_texts(const ChartValueKind& kind, std::span<const double> values) {
  std::vector<std::string> out;
  out.reserve(values.size());
  if (kind.type == ChartValueKind::Type::Money) {
    for (double v : values) out.push_back(format_value(kind, v));
    return out;
  }
  double unit = 1;
  const char* suffix = "";
  if (kind.type == ChartValueKind::Type::Compact) {
    double largest = 0;
    for (double v : values)
      if (std::isfinite(v)) largest = std::max(largest, std::abs(v));
    // The unit of the largest tick, unless the ticks lie too close for it ("0.9995K").
    constexpr std::pair<double, const char*> kUnits[] = {{1e12, "T"}, {1e9, "B"}, {1e6, "M"}, {1e3, "K"}};
    // Tries the largest unit first. For 999500 and 1000000, "M" would need four places for 0.9995,
    // so "K" is taken with one: "999.5K" and "1000.0K". When no unit passes, the ticks are written
    // in full.
    for (const auto& [size, letter] : kUnits)
      if (largest >= size && exact_places(values, size) <= 2) {
        unit = size;
        suffix = letter;
        break;
      }
  }
  // One count for the whole axis: plain ticks 0, 0.5 and 1 become "0.0", "0.5" and "1.0".
  const auto places = static_cast<int>(exact_places(values, unit));
  char buf[400];
  for (double v : values) {
    switch (kind.type) {
      case ChartValueKind::Type::SignedPercent:
        out.push_back(core::money_fmt::signed_percent(v, static_cast<uint32_t>(places)).text);
        break;
      case ChartValueKind::Type::Compact: {
        std::snprintf(buf, sizeof buf, "%.*f", places, v / unit);
        std::string text = unsigned_if_zero(buf);
        // Zero needs no unit: "0" under "1.0M".
        out.push_back(text.find_first_of("123456789") == std::string::npos ? "0" : text + suffix);
        break;
      }
      default:
        std::snprintf(buf, sizeof buf, "%.*f", places, v);
        out.push_back(unsigned_if_zero(buf));
        break;
    }
  }
  return out;
}

// 1234567 becomes "1.2M". Only the last branch can round to zero, as -0.4 does, so only there is
// the sign dropped.
std::string format_compact(double value) {
  const double a = std::abs(value);
  if (a >= 1e12) return printf_text("%.2fT", value / 1e12);
  if (a >= 1e9) return printf_text("%.1fB", value / 1e9);
  if (a >= 1e6) return printf_text("%.1fM", value / 1e6);
  if (a >= 1e3) return printf_text("%.1fK", value / 1e3);
  return unsigned_if_zero(printf_text("%.0f", value));
}

// Trims only the digits right after the first point and keeps what follows: "1.50K" becomes
// "1.5K", "2.00%" becomes "2%".
std::string without_trailing_zeros(std::string text) {
  const size_t point = text.find('.');
  if (point == std::string::npos) return text;
  size_t end = point + 1;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  size_t keep = end;
  while (keep > point + 1 && text[keep - 1] == '0') --keep;
  if (keep == point + 1) keep = point;
  text.erase(keep, end - keep);
  return text;
}

std::string percent_text(double percent, int decimals) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f%%", decimals, percent);
  return buf;
}

std::string share_percent_text(double percent) {
  const std::optional<core::Decimal> exact = core::Decimal::from_double_exact(percent);
  // When the double yields no Decimal, the no-figure text is shown instead of a rounded share.
  return exact ? core::money_fmt::weight_text(*exact) : std::string(core::num_fmt::kNoFigure);
}

std::string masked_value_text(const ChartValueKind& kind, double value) {
  std::string text = format_value(kind, value);
  return kind.masked_money() ? visibility::mask_amount(text) : text;
}

// Takes the largest magnitude of a group so its figures line up: 1500 gives 0 places, 12 gives 2,
// 0.5 gives 4.
int shared_places(double largest) { return largest >= 1000 ? 0 : largest >= 1 ? 2 : 4; }

std::string fixed_figure_text(double value, int places) {
  if (!std::isfinite(value)) return "\u2014";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", places, value);
  std::string text = buf;
  // A negative that rounds to zero loses its minus: -0.001 with two places reads "0.00".
  if (text.find_first_of("123456789") == std::string::npos && text.starts_with('-')) text.erase(0, 1);
  return text;
}

}  // namespace vek::app::charts
