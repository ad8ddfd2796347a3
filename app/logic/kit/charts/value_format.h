#pragma once
// Texts of chart values by the kind of value a chart shows, and the percent texts of the
// share charts.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/currency.h"

namespace vek::app::charts {

struct ChartValueKind {
  enum class Type : uint8_t { Money, SignedPercent, Compact, Plain };
  Type type = Type::Plain;
  core::Currency currency = core::Currency::USD;  // read for Money only
  // A company's figures (revenue, earnings) are not the person's amounts: hiding amounts
  // leaves them, as it leaves a market cap.
  bool company = false;

  static ChartValueKind money(core::Currency c) { return {Type::Money, c}; }
  static ChartValueKind company_money(core::Currency c) { return {Type::Money, c, true}; }
  // Money a person's amounts are: masked while amounts are hidden.
  bool masked_money() const { return type == Type::Money && !company; }
  static ChartValueKind signed_percent() { return {Type::SignedPercent}; }
  static ChartValueKind compact() { return {Type::Compact}; }
  static ChartValueKind plain() { return {Type::Plain}; }
  friend bool operator==(const ChartValueKind&, const ChartValueKind&) = default;
};

// Money as compact money (empty when it cannot be written), SignedPercent with its sign
// shown and fewer decimals as it grows, Compact with T/B/M/K, Plain with two decimals. A
// value that rounds to zero has no sign: 0.00%, 0.00, 0, $0.00.
std::string format_value(const ChartValueKind& kind, double value);
// format_value, with the person's money masked while amounts are hidden (a company's stays).
std::string masked_value_text(const ChartValueKind& kind, double value);
// The least step between two ticks of the kind's axis: one unit of money in a currency that
// has no fraction of it (yen), none otherwise (a dollar price may move by less than a cent).
std::optional<double> smallest_tick_step(const ChartValueKind& kind);
// A row of figures written at one precision chosen by its largest (none from 1,000, two from
// 1, else four): "MACD 1.75" beside "hist 0.53", never "hist 0.5285". A hair below zero
// reads unsigned; "—" for a value that is not finite.
int shared_places(double largest);
std::string fixed_figure_text(double value, int places);
// The ticks of one value axis, written alike: one precision for all of them, the fewest
// places (up to four) that write each tick exactly, so an axis reads "0%", "-10%", "-20%"
// rather than "0.00%", "-10.0%". Compact ticks share the unit of the largest ("0",
// "0.5M", "1.0M"). Money keeps format_value; the money axis picks its own form.
std::vector<std::string> axis_value_texts(const ChartValueKind& kind, std::span<const double> values);
// 1234567 gives 1.2M, 950 gives 950.
std::string format_compact(double value);
// A value text without the zeros that end its fraction, nor a point left bare: $5.0K gives
// $5K, $500.00 gives $500, 2.50 gives 2.5. For the round values of axis ticks.
std::string without_trailing_zeros(std::string text);

// The value written with `decimals` places and "%": exact halves of the stored double go to
// the even neighbour (0.425 × 100 is a little above 42.5).
std::string percent_text(double percent, int decimals);
// A share of a whole in percent, as every weight reads (core::money_fmt::weight_text): one
// place, "<0.1%" for a share there but under it, "0.0%" for none; "—" when not finite.
std::string share_percent_text(double percent);

}  // namespace vek::app::charts
