/*
 * Turns widget options and raw figures into the texts, tones and size steps the overview cards
 * draw. The functions keep no state of their own, and a value that cannot be shown ends as a
 * fallback, an empty list, a zero step or the no-figure placeholder rather than as an error.
 * Amounts given as doubles are converted to decimals first, so both kinds meet in one money
 * formatter. The session line asks the open test before it picks a closing time.
 */
#include "app/logic/pages/overview_grid/values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/theme/colors.h"
#include "core/market_hours.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"

namespace vek::app::overview_grid {

namespace {
constexpr std::string_view kMark = "\u2713";

// The negated comparison sends NaN to 0 together with negative sides. A side of 101 gives
// floor(25.25) = 25 and one of 50 gives floor(12.5) = 12.
uint32_t steps_of(double side) {
  if (!(side > 0)) return 0;
  const double steps = std::floor(side / 4);
  // Must come before the cast: converting a double outside the range of uint32_t is undefined
  // behaviour. An infinite side ends here too.
  if (steps >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
    return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(steps);
}
}  // namespace

std::string widget_option_text(const WidgetOptions& options, std::string_view key,
                               std::string_view fallback) {
  const auto found = options.find(std::string(key));
  // The kind is tested before the text is read, so a stored number is not turned into text. A
  // stored empty string counts as a value and is returned instead of the fallback.
  if (found == options.end() || found->second.kind != core::json::Value::Kind::String)
    return std::string(fallback);
  return found->second.text;
}

std::vector<std::string> widget_option_list(const WidgetOptions& options, std::string_view key) {
  std::vector<std::string> out;
  const auto found = options.find(std::string(key));
  if (found == options.end() || found->second.kind != core::json::Value::Kind::Array) return out;
  for (const core::json::Value& item : found->second.items)
    if (item.kind == core::json::Value::Kind::String) out.push_back(item.text);
  return out;
}

std::string format_amount(const core::Decimal& amount, core::Currency currency) {
  // The positions' own texts come from the money formatter: a sum beside them rounds alike.
  return core::Money{amount, currency}.fmt();
}

std::string format_amount(double amount, core::Currency currency) {
  const std::optional<core::Decimal> exact = core::Decimal::from_double_exact(amount);
  // A finite double that has no Decimal gets the placeholder as well.
  if (!std::isfinite(amount) || !exact) return std::string(core::num_fmt::kNoFigure);
  return format_amount(*exact, currency);
}

TonedText signed_percent(std::optional<double> value) {
  using core::theme::ThemeToken;
  if (!value || !std::isfinite(*value))
    return {std::string(core::num_fmt::kNoFigure), ThemeToken::TextTertiary};
  const core::money_fmt::SignedPercent shown = core::money_fmt::signed_percent(*value, 2);
  // The tone follows the sign of the rounded text, not of the value: 0.004 shows as zero and must
  // not be coloured as a gain.
  return {shown.text, theme::change_tone(shown.sign)};
}

core::theme::ThemeToken ratio_tone(std::optional<double> ratio) {
  using core::theme::ThemeToken;
  if (!ratio) return ThemeToken::TextTertiary;
  // NaN fails this comparison and the next, which is how it reaches the primary tone.
  if (*ratio >= 1.0) return ThemeToken::TextPositive;
  if (*ratio < 0) return ThemeToken::TextNegative;
  return ThemeToken::TextPrimary;
}

std::string ratio_percent_text(const std::optional<core::Decimal>& numerator,
                               const std::optional<core::Decimal>& denominator) {
  if (!numerator || !denominator || !denominator->is_positive()) return std::string(core::num_fmt::kNoFigure);
  // Scaling before dividing keeps the division's rounding from being multiplied by 100: 3 over 4
  // becomes 300 / 4 = 75, then "75.00%". Each step may yield nothing, and that carries through to
  // the placeholder.
  const std::optional<core::Decimal> scaled = numerator->checked_mul(core::Decimal(100));
  const std::optional<core::Decimal> ratio = scaled ? scaled->checked_div(*denominator) : std::nullopt;
  const std::optional<core::Decimal> fixed = ratio ? ratio->rescale(2) : std::nullopt;
  return fixed ? fixed->to_string() + "%" : std::string(core::num_fmt::kNoFigure);
}

std::string_view grouping_label_text(bool ranked) { return ranked ? "Ranked" : "By account"; }

SizeBucket size_bucket(double width, double height) { return {steps_of(width), steps_of(height)}; }

bool market_session_open(core::Instant now) { return core::market_hours::is_regular_session_open(now); }

std::string market_session_text(core::Instant now) {
  if (!market_session_open(now)) return "Closed";
  const auto eastern = core::market_hours::utc_to_eastern(now);
  // Flooring drops the time of day and leaves the Eastern calendar date, which is what the
  // early-close test takes.
  const core::Date day{std::chrono::floor<std::chrono::days>(eastern)};
  return core::market_hours::is_early_close(day) ? "Open \u00b7 closes 1:00 PM"
                                                 : "Open \u00b7 closes 4:00 PM";
}

std::string month_day_text(core::Date date) { return components::calendar_day_text(date); }

std::string empty_selection_mark(const std::vector<std::string>& chosen) {
  return chosen.empty() ? std::string(kMark) : std::string();
}

// Ids are compared byte for byte, so case matters.
std::string choice_mark(const std::vector<std::string>& chosen, std::string_view id) {
  return std::find(chosen.begin(), chosen.end(), id) != chosen.end() ? std::string(kMark) : std::string();
}

std::string count_text(uint64_t count) { return std::to_string(count); }

}  // namespace vek::app::overview_grid
