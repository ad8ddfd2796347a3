#pragma once
// What the tag page's figures show before any widget exists: a member's day-change tile
// (its text, tone and strength), the members' shares of the held value, and the seven
// figures of the member summary.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/window/tags/member_rows.h"
#include "core/decimal.h"
#include "core/theme/token.h"

namespace vek::app::tags {

struct DayChangeTileItem {
  std::string key;  // the member's security id
  std::string ticker;
  std::string name;
  std::string weight;
  std::optional<core::Decimal> day_change;  // a fraction: 0.0123 is +1.23 %
  bool held = false;
  friend bool operator==(const DayChangeTileItem&, const DayChangeTileItem&) = default;
};

// The row's texts with the day-change fraction its quote holds (none without a quote).
DayChangeTileItem day_change_tile_item(const MemberRow& row, const QuoteRows& quotes);
// One item per held row, in row order; watched members get none.
std::vector<DayChangeTileItem> day_change_tile_items(const std::vector<MemberRow>& rows,
                                                     const QuoteRows& quotes);

enum class TileTone : uint8_t { Up, Down, Neutral };

struct TileLook {
  std::string change_text;  // "+1.25%", "<0.01%", "0.00%" (neutral), "-1.50%", "—"
  TileTone tone = TileTone::Neutral;
  float intensity = 0;  // 0.12 to 0.85; 0 for a neutral tile
  friend bool operator==(const TileLook&, const TileLook&) = default;
};
// A move of 3 % or more is as strong as a tile gets; the faintest still shows its tint.
TileLook tile_look(const std::optional<core::Decimal>& day_change);

struct ExposureShare {
  std::string ticker;
  double percent = 0;  // of the bar's width
  size_t colour_index = 0;
  std::string legend;  // "AAA  75.0%"
  friend bool operator==(const ExposureShare&, const ExposureShare&) = default;
};
// The held members worth more than zero, largest first; none when fewer than two remain
// or their sum leaves the decimal range.
std::vector<ExposureShare> exposure_shares(const std::vector<MemberRow>& rows);

struct SummaryFigure {
  std::string label;
  std::string value;
  core::theme::ThemeToken tone = core::theme::ThemeToken::TextPrimary;
  // A second figure beside the value in its own tone (the day change's percent); empty: none.
  std::string detail;
  core::theme::ThemeToken detail_tone = core::theme::ThemeToken::TextSecondary;
  friend bool operator==(const SummaryFigure&, const SummaryFigure&) = default;
};
// "Members", "Held", "Market value", "Day change", "Weight", "Best today", "Worst today";
// amounts masked while the window hides them.
std::vector<SummaryFigure> summary_figures(const MemberSummary& summary);

}  // namespace vek::app::tags
