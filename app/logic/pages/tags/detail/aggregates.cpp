/*
 * Turns member rows, their quotes and the finished summary into texts, tones and numbers that need
 * no further arithmetic to show. A tile takes two steps: the item builders carry the quote's
 * fraction along as an optional, and tile_look turns that fraction into text, tone and strength.
 * Exposure shares divide each value from held_values by the sum of them all, while the summary
 * figures mostly pass on texts made earlier and mask the money. A missing day change, best or
 * worst move shows as kNoFigure, not as zero.
 */
#include "app/logic/pages/tags/detail/aggregates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/logic/kit/visibility/visibility.h"
#include "core/money_fmt.h"

namespace vek::app::tags {

namespace {
using core::theme::ThemeToken;

std::string move_text(const std::optional<MemberMove>& move) {
  if (!move) return std::string(kNoFigure);
  return move->ticker + "  " + move->day_change_pct;
}
}  // namespace

DayChangeTileItem day_change_tile_item(const MemberRow& row, const QuoteRows& quotes) {
  DayChangeTileItem item{row.key, row.ticker, row.name, row.weight, std::nullopt, row.held};
  // A key without a quote leaves day_change empty, which tile_look keeps apart from a real zero:
  // the first reads kNoFigure, the second "0.00%".
  if (auto it = quotes.find(row.key); it != quotes.end()) item.day_change = it->second.day_change_fraction;
  return item;
}

std::vector<DayChangeTileItem> day_change_tile_items(const std::vector<MemberRow>& rows,
                                                     const QuoteRows& quotes) {
  std::vector<DayChangeTileItem> out;
  for (const MemberRow& row : rows)
    if (row.held) out.push_back(day_change_tile_item(row, quotes));
  return out;
}

TileLook tile_look(const std::optional<core::Decimal>& day_change) {
  TileLook look;
  if (!day_change) {
    look.change_text = std::string(kNoFigure);
    return look;
  }
  // The fraction becomes a percent here, 0.0123 to 1.23. A product outside the decimal range is
  // shown like a missing quote.
  const std::optional<core::Decimal> pct = day_change->checked_mul(core::Decimal(100));
  if (!pct) {
    look.change_text = std::string(kNoFigure);
    return look;
  }
  // Written as the member rows, the best and worst of the day and the tag's own move are, so
  // a tile reads the same figure as the summary beside it: a move under the last place reads
  // "<0.01%" or ">-0.01%" in its sign's tone, only a true zero "0.00%", flat.
  const core::money_fmt::SignedPercent shown = core::money_fmt::signed_percent_uncut(*pct, 2);
  look.change_text = shown.text;
  if (shown.sign == 0) return look;
  look.tone = shown.sign > 0 ? TileTone::Up : TileTone::Down;
  // A third of the percent's size is the strength: 1.5 % gives 0.5, 0.1 % gives 0.03 and is lifted
  // to 0.12, and 3 % gives 1 and is cut to 0.85. The sign plays no part, as the tone carries it.
  look.intensity = std::clamp(static_cast<float>(pct->abs().to_double()) / 3.0F, 0.12F, 0.85F);
  return look;
}

std::vector<ExposureShare> exposure_shares(const std::vector<MemberRow>& rows) {
  const std::vector<MemberValue> items = held_values(rows);
  if (items.size() < 2) return {};
  core::Decimal total;
  for (const MemberValue& item : items) {
    const std::optional<core::Decimal> sum = total.checked_add(item.market_value);
    // One sum out of range drops all the shares, because a partial total would make each of them
    // too large.
    if (!sum) return {};
    total = *sum;
  }
  if (total.is_zero()) return {};
  std::vector<ExposureShare> out;
  for (size_t i = 0; i < items.size(); ++i) {
    double percent = 0;
    // Values of 300 and 100 give a total of 400 and shares of 75 and 25. A division that fails
    // leaves 0 but keeps the member in the list, so the colour indexes of the others stay the
    // same.
    if (const std::optional<core::Decimal> share = items[i].market_value.checked_div(total)) {
      const double read = share->to_double();
      if (std::isfinite(read)) percent = read * 100;
    }
    char legend[32];
    // Only the legend is rounded; percent keeps its precision for the bar. Three equal shares
    // therefore read 33.3% each, which adds up to 99.9.
    std::snprintf(legend, sizeof legend, "%.1f%%", percent);
    out.push_back({items[i].ticker, percent, i, items[i].ticker + "  " + legend});
  }
  return out;
}

std::vector<SummaryFigure> summary_figures(const MemberSummary& summary) {
  const auto figure = [](std::string label, std::string value, ThemeToken tone) {
    SummaryFigure f;
    f.label = std::move(label);
    f.value = std::move(value);
    f.tone = tone;
    return f;
  };
  SummaryFigure day = figure("Day change", std::string(kNoFigure), ThemeToken::TextSecondary);
  // While this flag is set, the day change stays at kNoFigure with an empty detail, so neither the
  // amount nor the percent is shown.
  if (!summary.rates_wait) {
    // Masked, the change takes the neutral colour, as every masked figure does; its percent
    // shows, toned by what it reads.
    day.value = visibility::redact_amounts(summary.day_change);
    day.tone = visibility::masked_tone(day_change_tone(summary));
    day.detail = summary.day_change_pct;
    day.detail_tone = day_change_pct_tone(summary);
  }
  return {
      figure("Members", std::to_string(summary.member_count), ThemeToken::TextPrimary),
      figure("Held",
             std::to_string(summary.held_count) + " held \u00b7 " + std::to_string(summary.unheld_count) +
                 " watching",
             ThemeToken::TextSecondary),
      figure("Market value", visibility::mask_amount(summary.market_value), ThemeToken::TextPrimary),
      day,
      figure("Weight", summary.weight, ThemeToken::TextSecondary),
      figure("Best today", move_text(summary.best), ThemeToken::TextPrimary),
      figure("Worst today", move_text(summary.worst), ThemeToken::TextPrimary),
  };
}

}  // namespace vek::app::tags
