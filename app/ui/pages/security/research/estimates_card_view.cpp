/*
 * Turns a loaded company overview into the estimates card: price target, recommendation, forward
 * table and valuation tiles. analyst_estimates_card checks that there is data, then stacks the
 * blocks; each asks the research logic for finished texts and positions and falls back to a
 * placeholder or an empty row where a value is absent. Positions that depend on layout are handled
 * apart: range_marker_bar and mean_under_tick each own a width signal that starts at 0, is written
 * by watch_width and is read in style callbacks. A resize therefore restyles the markers and the
 * spacer without building any view again.
 */
#include "app/ui/pages/security/research/estimates_card_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/security/research/card_styles.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/security/research/estimates.h"
#include "app/ui/kit/components/mini_table_view.h"
#include "app/ui/kit/components/table/column_strip.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/security/shared_widgets_view.h"
#include "app/ui/pages/security/tiles_view.h"
#include "app/ui/window/security/shared_views_view.h"

namespace vek::app::ui::security::research {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

// Two growing spacers share the free room equally, which puts the middle widget halfway between
// the end labels, not under a marker. Callers with nothing to show there pass an empty row, so
// three items are always laid out.
View* end_labels(const std::string& left, QWidget* middle, const std::string& right,
                 std::function<app::theme::StyleRecord()> end_style) {
  View* row = ui::toolkit::box(Axis::Row, app::security::research::label_row_style);
  row->add(ui::toolkit::label(left, end_style));
  row->add(ui::toolkit::grow_spacer());
  row->add(middle);
  row->add(ui::toolkit::grow_spacer());
  row->add(ui::toolkit::label(right, end_style));
  return row;
}

// The low and high at the ends and the mean under its tick: a spacer after the
// low label takes the room up to where the mean starts at the row's width.
View* mean_under_tick(const app::security::research::PriceTarget& target) {
  View* row = ui::toolkit::box(Axis::Row, app::security::research::label_row_style);
  reactive::Signal<double> width;
  // Zero means that no width has been reported yet; the spacer's style below tests for it.
  row->scope().run([&] { width = reactive::create_signal(0.0); });
  const app::components::table::MeasureWidth measure = ui::components::table::text_measure();
  // The texts are measured once, with the same styles the labels are drawn in. If a label's style
  // changes, the matching measurement has to change too, or the mean drifts away from its tick.
  // Both target.mean and target.tick must be set, which price_target_view checks before calling.
  const double low = measure(target.low, app::security::research::range_end_label_style());
  const double high = measure(target.high, app::security::research::range_end_label_style());
  const double mean = measure(*target.mean, app::theme::caption_strong_primary_style());
  row->add(ui::toolkit::label(target.low, app::security::research::range_end_label_style));
  row->add(ui::toolkit::box(Axis::Row, [width, tick = *target.tick, low, high, mean] {
    app::theme::StyleRecord s;
    const double w = width.get();
    // mean_label_left counts from the row's left edge, but the spacer begins after the low label,
    // so that label's width comes off. With a left position of 120 and a low label of 40 the
    // spacer is 80 wide; a position of 30 would give -10 and is raised to 0.
    s.width = app::theme::Length::px(
        w > 0 ? std::max(0.0, app::security::research::mean_label_left(tick, w, mean, low, high) - low)
              : 0.0);
    // A shrinking spacer would let a tight row pull the mean to the left of its computed place.
    s.flex_shrink = 0;
    return s;
  }));
  QWidget* mean_label =
      ui::toolkit::label(*target.mean, [] { return app::theme::caption_strong_primary_style(); });
  mean_label->setObjectName(QStringLiteral("price-target-mean"));
  row->add(mean_label);
  row->add(ui::toolkit::grow_spacer());
  row->add(ui::toolkit::label(target.high, app::security::research::range_end_label_style));
  ui::toolkit::watch_width(row, [width](double w) {
    // Differences of up to half a pixel are dropped to spare restyling. The comparison is with the
    // stored width, so small steps still add up: from 300, a report of 300.4 is ignored, but 300.8
    // is stored.
    if (width.is_alive() && std::abs(width.get_untracked() - w) > 0.5) width.set(w);
  });
  return row;
}

// Reads overview.estimates without a test; analyst_estimates_card has already returned when it is
// absent.
View* forward_block(const core::CompanyOverview& overview) {
  if (overview.estimates->trend.empty())
    return placeholder_label(std::string(app::security::research::kNoForwardEstimates));
  return ui::components::mini_table(
      app::security::research::forward_table(overview.estimates->trend, overview.currency));
}
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

View* range_marker_bar(std::optional<double> tick, std::optional<double> dot) {
  View* bar = ui::toolkit::box(Axis::Column, app::security::research::range_bar_style);
  bar->setObjectName(QStringLiteral("range-marker-bar"));
  reactive::Signal<double> width;
  bar->scope().run([&] { width = reactive::create_signal(0.0); });
  bar->add(ui::toolkit::box(Axis::Row, app::security::week52_track_style));
  // Reading width inside the style callback is what makes the tick follow a resize. The percentage
  // itself is captured by value and stays fixed for the life of the bar.
  View* tick_view = ui::toolkit::box(Axis::Row, [width, tick] {
    return app::security::research::range_tick_style(tick,
                                                     {width.get(), app::security::research::kRangeTrackTop});
  });
  tick_view->setObjectName(QStringLiteral("range-tick"));
  View* dot_view = ui::toolkit::box(Axis::Row, [width, dot] {
    return app::security::research::range_dot_style(dot,
                                                    {width.get(), app::security::research::kRangeTrackTop});
  });
  dot_view->setObjectName(QStringLiteral("range-dot"));
  // Added after the track, with the dot last: Qt paints later siblings over earlier ones, so the
  // dot stays visible where it meets the tick.
  bar->add(tick_view);
  bar->add(dot_view);
  // Uses the same half-pixel threshold as mean_under_tick; one write here reruns the styles of
  // both markers.
  ui::toolkit::watch_width(bar, [width](double w) {
    if (width.is_alive() && std::abs(width.get_untracked() - w) > 0.5) width.set(w);
  });
  return bar;
}

// There are three outcomes: a placeholder when no target can be formed, the bar with evenly spread
// labels when the mean or its tick is missing, and the bar with the mean placed under the tick
// when both exist.
View* price_target_view(const std::optional<core::Decimal>& low, const std::optional<core::Decimal>& mean,
                        const std::optional<core::Decimal>& high, const std::optional<core::Decimal>& price,
                        core::Currency currency) {
  const std::optional<app::security::research::PriceTarget> target =
      app::security::research::price_target(low, mean, high, price, currency);
  if (!target) return placeholder_label(std::string(app::security::research::kNoPriceTarget));
  View* stack = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(4); });
  stack->setObjectName(QStringLiteral("price-target"));
  stack->add(range_marker_bar(target->tick, target->dot));
  // Guards the dereferences in mean_under_tick. A mean without a tick is still shown, halfway
  // between the low and high labels; without a mean that place holds an empty row.
  if (!target->mean || !target->tick) {
    // The cast gives both branches of the conditional the common type QWidget*.
    QWidget* middle = target->mean
                          ? static_cast<QWidget*>(ui::toolkit::label(
                                *target->mean, [] { return app::theme::caption_strong_primary_style(); }))
                          : empty_row();
    stack->add(end_labels(target->low, middle, target->high, app::security::research::range_end_label_style));
    return stack;
  }
  stack->add(mean_under_tick(*target));
  return stack;
}

View* recommendation_view(const core::AnalystEstimates& estimates) {
  const app::security::research::Recommendation r = app::security::research::recommendation(estimates);
  View* stack = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(8); });
  stack->setObjectName(QStringLiteral("recommendation"));
  View* headline = ui::toolkit::box(Axis::Row, app::security::research::headline_row_style);
  // Consensus and caption are independent. A missing one becomes an empty row, so the other still
  // shows and the headline keeps its order.
  headline->add(r.consensus ? static_cast<QWidget*>(ui::toolkit::label(
                                  *r.consensus, [] { return app::theme::subtitle_title_primary_style(); }))
                            : empty_row());
  headline->add(r.caption ? static_cast<QWidget*>(ui::toolkit::label(
                                *r.caption, [] { return app::theme::caption_secondary_style(); }))
                          : empty_row());
  // Keeps the two texts together at the start rather than spread over the row.
  headline->add(ui::toolkit::grow_spacer());
  stack->add(headline);
  // Without a position on the scale the bar is left out, but the headline above has already been
  // added, so a caption can still appear over the placeholder.
  if (!r.dot) {
    stack->add(placeholder_label(std::string(app::security::research::kNoRecommendation)));
    return stack;
  }
  View* scale = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(4); });
  // The price target's bar is reused with no tick; the dot alone marks the place between the two
  // ends labelled below.
  scale->add(range_marker_bar(std::nullopt, r.dot));
  scale->add(end_labels("Strong Buy", empty_row(), "Sell", app::security::research::range_end_label_style));
  stack->add(scale);
  return stack;
}

View* analyst_estimates_card(const EstimatesCardInput& input) {
  // A security without an overview and an overview without estimates end in the same placeholder.
  // Past this point both dereferences hold for the rest of the card.
  if (!input.overview || !input.overview->estimates)
    return placeholder_label(std::string(app::security::research::kNoEstimates));
  const core::CompanyOverview& overview = *input.overview;
  const core::AnalystEstimates& e = *overview.estimates;
  View* card = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(14); });
  card->setObjectName(QStringLiteral("analyst-estimates-card"));

  View* target = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(6); });
  target->add(price_target_view(e.target_low, e.target_mean, e.target_high, input.price, overview.currency));
  const std::string caption =
      app::security::research::price_target_caption(input.price, e.analyst_count, overview.currency);
  // An empty caption adds no label, so no blank line is left under the price target.
  if (!caption.empty())
    target->add(ui::toolkit::label(caption, [] { return app::theme::caption_secondary_style(); }));
  card->add(stat_tile_row("Price Target", target));
  card->add(stat_tile_row("Recommendation", recommendation_view(e)));
  card->add(stat_tile_row("Forward Estimates", forward_block(overview)));
  StatPairs tiles;
  // The tiles are gathered as StatPairs, the form compact_stat_tiles is given; their order is the
  // one valuation_tiles returns.
  for (const app::security::research::Tile& t : app::security::research::valuation_tiles(overview))
    tiles.push_back(t);
  card->add(
      stat_tile_row("Valuation", compact_stat_tiles(tiles, app::security::research::kValuationTileWidth)));
  return card;
}

}  // namespace vek::app::ui::security::research
