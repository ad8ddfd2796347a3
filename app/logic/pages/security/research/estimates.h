#pragma once
// The analyst estimates card without a display: the price target's markers and texts, the
// recommendation's position and texts, the forward estimates table and the valuation tiles.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/currency.h"
#include "core/decimal.h"
#include "core/overview.h"

namespace vek::app::components {
struct MiniTable;
}

namespace vek::app::security::research {

// "0q" Current Qtr, "+1q" Next Qtr, "0y" Current Yr, "+1y" Next Yr; other codes as stored.
std::string period_label(std::string_view code);

// Beside the price target: "{} current · {} {} covering", either half alone, or empty.
std::string price_target_caption(const std::optional<core::Decimal>& price, std::optional<uint32_t> analysts,
                                 core::Currency currency);

// The range bar runs from the lowest to the highest target; none unless low < high. The
// tick marks the mean, the dot the current price, both in percent of the bar, clamped.
struct PriceTarget {
  std::optional<double> tick;
  std::optional<double> dot;
  std::string low;
  std::string high;
  std::optional<std::string> mean;
  friend bool operator==(const PriceTarget&, const PriceTarget&) = default;
};
std::optional<PriceTarget> price_target(const std::optional<core::Decimal>& low,
                                        const std::optional<core::Decimal>& mean,
                                        const std::optional<core::Decimal>& high,
                                        const std::optional<core::Decimal>& price, core::Currency currency);

// Where the mean's label starts in the row under the bar, in px: centred under its tick,
// kept clear of the end labels (a gap of 6) while there is room between them; without room,
// centred between them.
double mean_label_left(double tick_percent, double row_width, double label_width, double low_width,
                       double high_width);

// "strong_buy" gives Strong Buy: pieces between "_" with their first letter upper-cased.
std::string recommendation_key_label(std::string_view key);

struct Recommendation {
  std::optional<std::string> consensus;  // the mean, two places, no trailing zeros
  std::optional<std::string> caption;    // "Yahoo: {}" for a non-empty key
  std::optional<double> dot;             // (mean - 1) / 4 in percent, clamped
  friend bool operator==(const Recommendation&, const Recommendation&) = default;
};
Recommendation recommendation(const core::AnalystEstimates& estimates);

// One row per estimate row, in order: EPS avg, Low / High, Rev avg, Growth.
components::MiniTable forward_table(const std::vector<core::EstimateRow>& trend, core::Currency currency);

// Fwd P/E, PEG (from the first "+1y" row only) and, with a date, Next earnings.
using Tile = std::pair<std::string, std::string>;  // caption, value
std::vector<Tile> valuation_tiles(const core::CompanyOverview& overview);

inline constexpr float kValuationTileWidth = 100;
inline constexpr std::string_view kNoEstimates = "No analyst estimates available";
inline constexpr std::string_view kNoForwardEstimates = "No forward estimates available.";
inline constexpr std::string_view kNoPriceTarget = "No analyst price target available.";
inline constexpr std::string_view kNoRecommendation = "No analyst recommendation available.";

}  // namespace vek::app::security::research
