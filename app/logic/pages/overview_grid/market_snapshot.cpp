/*
 * Looks a ticker up in the market snapshot and shapes what its row shows, and builds the point
 * series its sparkline draws. Both paths go through one exact-key lookup, so a symbol without an
 * entry gives a default row view and a null series. Both also ask for two points, so a row flagged
 * for a sparkline gets a series when it is asked for with the same snapshot.
 */
#include "app/logic/pages/overview_grid/market_snapshot.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/overview_grid/renderer.h"

namespace vek::app::overview_grid {

namespace {
const state::MarketSnapshotEntry* entry_of(const state::MarketSnapshotMap& rows, std::string_view ticker) {
  // A null map counts as empty. The pointer returned leads into the map's own storage, so it must
  // not outlive that map.
  if (!rows) return nullptr;
  auto found = rows->find(std::string(ticker));
  return found == rows->end() ? nullptr : &found->second;
}
}  // namespace

MarketOptions market_options(const WidgetOptions& options) {
  return {widget_option_list(options, "symbols"), widget_option_flag(options, "spark", true)};
}

MarketRowView market_row_view(const state::MarketSnapshotMap& rows, std::string_view ticker,
                              bool sparklines) {
  const state::MarketSnapshotEntry* e = entry_of(rows, ticker);
  MarketRowView v;
  if (!e) return v;
  v.found = true;
  v.sparkline = sparklines && e->series && e->series->size() >= 2;
  // A change of -0.4 takes the negative tone, as does NaN, which fails the comparison; 0 and a
  // missing change stay positive.
  v.spark_tone = e->change_pct && !(*e->change_pct >= 0) ? Token::TextNegative : Token::TextPositive;
  v.name = e->label;
  v.price = e->last;
  v.change_pct = e->change_pct;
  v.change = signed_percent(e->change_pct);
  return v;
}

std::shared_ptr<const components::SparkSeries> market_spark_series(const state::MarketSnapshotMap& rows,
                                                                   std::string_view ticker) {
  const state::MarketSnapshotEntry* e = entry_of(rows, ticker);
  if (!e || !e->series || e->series->size() < 2) return nullptr;
  auto out = std::make_shared<components::SparkSeries>();
  out->reserve(e->series->size());
  for (const state::SeriesPoint& p : *e->series) out->push_back({static_cast<double>(p.first), p.second});
  return out;
}

// --- styles ---------------------------------------------------------------------------

StyleRecord market_middle_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.flex_shrink = 1;
  // Without a zero minimum, flex layout would stop shrinking this part at its content's width.
  s.min_width = theme::Length::px(0);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  return s;
}

StyleRecord market_spark_box_style() {
  StyleRecord s;
  s.width = theme::Length::px(64);
  s.height = theme::Length::px(18);
  s.flex_shrink = 0;
  return s;
}

StyleRecord market_price_style() { return mono_text_style(11.5F, Token::TextPrimary); }

StyleRecord market_missing_style() { return mono_text_style(11.5F, Token::TextTertiary); }

}  // namespace vek::app::overview_grid
