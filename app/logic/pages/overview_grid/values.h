#pragma once
// The values the overview widgets read and show beside their options: text and list
// options, displayed figures read back into numbers, amount and signed percent texts with
// their tones, the tone of a risk ratio, percent ratios, the allocation body's size step,
// the market session line and the small texts and tests of the widget card frames.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/currency.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/json.h"
#include "core/theme/token.h"

namespace vek::app::overview_grid {

using WidgetOptions = std::map<std::string, core::json::Value>;

// The JSON string under the key, else the fallback (no key, or a number, flag, list,
// object or null there).
std::string widget_option_text(const WidgetOptions& options, std::string_view key, std::string_view fallback);
// The strings of the JSON array under the key, in order; other elements are skipped, and
// a missing key or a value that is no array gives an empty list.
std::vector<std::string> widget_option_list(const WidgetOptions& options, std::string_view key);

// An amount in the currency as the money formatter writes every amount (`Money::fmt`: the
// currency's prefix and decimals, halves to even, "-$1,234.50", "€12.00", "¥1,235",
// "12.50p"), so a total reads as the rows beside it; "—" for a figure that is not finite.
std::string format_amount(const core::Decimal& amount, core::Currency currency);
std::string format_amount(double amount, core::Currency currency);

// A text with the tone it is drawn in.
struct TonedText {
  std::string text;
  core::theme::ThemeToken tone = core::theme::ThemeToken::TextTertiary;
  friend bool operator==(const TonedText&, const TonedText&) = default;
};

// A change in percent as given (not scaled): "+1.25%" gains, "-0.50%" losses, one that
// rounds to zero "0.00%" in the neutral tone; "—" when absent or not finite.
TonedText signed_percent(std::optional<double> value);

// A risk ratio's tone: absent tertiary, 1 and above positive, below 0 negative, else
// (0 up to 1, and NaN) primary.
core::theme::ThemeToken ratio_tone(std::optional<double> ratio);

// numerator ÷ denominator × 100 rounded half to even to two decimals, then "%" ("75.00%");
// "—" unless both are known and the denominator is above 0.
std::string ratio_percent_text(const std::optional<core::Decimal>& numerator,
                               const std::optional<core::Decimal>& denominator);

// The movers widget's grouping: "Ranked" or "By account".
std::string_view grouping_label_text(bool ranked);

// A body size in 4-pixel steps, each side floored and saturated to 0 .. 2^32 − 1 (a
// negative or undefined side gives 0).
struct SizeBucket {
  uint32_t width = 0;
  uint32_t height = 0;
  friend bool operator==(const SizeBucket&, const SizeBucket&) = default;
};
SizeBucket size_bucket(double width, double height);
// The regular US session, in Eastern time: weekdays that are no holiday, from 09:30 up to
// 16:00 (13:00 on early-close days).
bool market_session_open(core::Instant now);
// "Open · closes 4:00 PM" ("… 1:00 PM" on an early-close day) while open, else "Closed".
std::string market_session_text(core::Instant now);

// "Mar 5": the month's abbreviation and the unpadded day; empty for a date that is not real.
std::string month_day_text(core::Date date);

// "✓" while nothing is chosen (the entry standing for all), else empty.
std::string empty_selection_mark(const std::vector<std::string>& chosen);
// "✓" when the id is among the chosen, else empty.
std::string choice_mark(const std::vector<std::string>& chosen, std::string_view id);

// The card frames' counters.
std::string count_text(uint64_t count);

}  // namespace vek::app::overview_grid
