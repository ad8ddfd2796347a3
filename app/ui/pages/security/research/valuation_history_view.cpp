/*
 * Shows how a multiple compares with its own history, and how an enterprise value is put together
 * step by step in a collapsible card. In a history row the markers are placed from a width signal
 * that starts at zero and is filled by a width watcher once the bar has a size. In the card, the
 * caller's expanded signal drives both the chevron and the body, and a click on the header flips
 * it. The figures themselves are copied in at build time, so new figures need new views.
 */
#include "app/ui/pages/security/research/valuation_history_view.h"
#include "app/ui/window/security/shared_views_view.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/security/research/ev_bridge.h"
#include "app/logic/pages/security/research/valuation_row.h"
#include "app/logic/pages/security/research/valuation_styles.h"
#include "app/ui/kit/components/pictures.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/security/style_views.h"
#include "core/money_fmt_compact.h"

namespace vek::app::ui::security::research {

using ui::toolkit::Axis;
using ui::toolkit::View;

namespace {
// The markers sit inside the bar's side padding, so a dot at either end shows
// whole.
app::theme::StyleRecord shifted(app::theme::StyleRecord s) {
  // The marker styles count from the left end of the track, so position 0 ends up kHistoryBarSide
  // away from the bar's edge. A style without a left inset is passed through unchanged.
  if (s.inset.left) s.inset.left = *s.inset.left + app::security::research::kHistoryBarSide;
  return s;
}

// The order of the children matters: track, band, median tick, dot. Later siblings are painted
// over earlier ones, so the dot stays visible on top of the band and the tick.
View* percentile_bar(const app::security::valuation::MultipleHistoryRow& row) {
  View* bar = ui::toolkit::box(Axis::Column, app::security::research::history_bar_style);
  bar->setObjectName(QStringLiteral("valuation-history-bar"));
  reactive::Signal<double> width;
  // Zero until the watcher at the end reports a size. The style closures read the signal with get,
  // so they run again when it changes.
  bar->scope().run([&] { width = reactive::create_signal(0.0); });
  bar->add(ui::toolkit::box(Axis::Row, app::security::research::history_track_style));
  const bool quartiles = row.quartiles.has_value();
  const std::optional<double> dot = app::security::research::dot_percent(row);
  // Only the presence of quartiles is captured, not their values. The band's place thus depends on
  // the track width alone, and so does that of the median tick below.
  bar->add(ui::toolkit::box(Axis::Row, [width, quartiles] {
    return shifted(app::security::research::history_band_style(
        quartiles, {width.get(), app::security::research::kHistoryTrackTop}));
  }));
  bar->add(ui::toolkit::box(Axis::Row, [width, quartiles] {
    return shifted(app::security::research::history_median_tick_style(
        quartiles, {width.get(), app::security::research::kHistoryTrackTop}));
  }));
  // The 0 is a mere filler for a missing position; the has_value flag tells the style whether
  // there is a dot, so a real 0 percent is not mistaken for no data.
  View* dot_view = ui::toolkit::box(Axis::Row, [width, dot] {
    return shifted(app::security::research::history_current_dot_style(
        dot.value_or(0), dot.has_value(), {width.get(), app::security::research::kHistoryTrackTop}));
  });
  dot_view->setObjectName(QStringLiteral("valuation-history-dot"));
  bar->add(dot_view);
  ui::toolkit::watch_width(bar, [width](double w) {
    // The side padding is taken off both ends, because the markers are measured along the track
    // and not the bar. A bar narrower than its two paddings gives 0 and not a negative width.
    const double track = std::max(w - 2 * app::security::research::kHistoryBarSide, 0.0);
    // The callback may arrive after the signal is gone, hence the is_alive test first. Changes of
    // up to half a unit are dropped to avoid needless restyling: with 180.0 stored, 180.4 is
    // ignored and 180.6 is set.
    if (width.is_alive() && std::abs(width.get_untracked() - track) > 0.5) width.set(track);
  });
  return bar;
}
}  // namespace

View* valuation_vs_history(const app::security::valuation::MultipleHistoryRow& row,
                           std::string_view window_label, uint32_t places) {
  View* line = ui::toolkit::box(Axis::Row, app::security::research::history_row_style);
  line->setObjectName(QStringLiteral("valuation-history-row"));
  View* names = ui::toolkit::box(Axis::Column, app::security::research::history_name_column_style);
  names->add(ui::components::hint_tooltip(ui::toolkit::label(row.label, app::theme::caption_secondary_style),
                                          app::security::research::kHistoryRowTooltip));
  // When there is no peer text, an empty row fills its place, so the name column has two children
  // in each case.
  if (auto peer = app::security::research::related_median_text(row, places))
    names->add(ui::toolkit::label(*peer, app::security::research::history_peer_line_style));
  else
    names->add(empty_row());
  line->add(names);
  line->add(percentile_bar(row));
  auto* value = ui::toolkit::label(app::security::research::history_value_text(row, window_label, places),
                                   app::security::research::history_label_style);
  value->setObjectName(QStringLiteral("valuation-history-value"));
  // The name was set on the label itself before this choice, so it can be found under the same
  // name with or without the tooltip around it.
  if (row.derivation)
    line->add(ui::components::info_tooltip(value, app::components::derivation_card(*row.derivation)));
  else
    line->add(value);
  return line;
}

// The test is for a missing amount, not for zero: a stored 0 is formatted as money, and only an
// empty optional reads "n/a".
QWidget* ev_money_cell(const std::optional<core::Decimal>& amount, core::Currency currency) {
  if (!amount) return ui::toolkit::label("n/a", app::theme::caption_tertiary_style);
  return ui::toolkit::label(core::money_fmt::format_money_compact(*amount, currency),
                            app::theme::caption_strong_primary_style);
}

// Lays out one step from parts that are ready made: the caller builds the value view, and it is
// placed last in the row.
View* ev_bridge_row(std::string_view op, std::string_view name, QWidget* value, std::string_view source,
                    std::optional<std::string> link, std::shared_ptr<app::platform::Opener> opener) {
  View* row = ui::toolkit::box(Axis::Row, app::security::research::ev_row_style);
  row->setObjectName(QStringLiteral("ev-bridge-row"));
  row->add(ui::toolkit::label(op, app::security::research::bridge_operator_style));
  View* names = ui::toolkit::box(Axis::Column, app::security::research::ev_name_column_style);
  names->add(ui::toolkit::label(name, app::theme::caption_secondary_style));
  // The empty source is tested first, so a link without source text is not shown. With text, the
  // link decides between a clickable note and a plain one.
  if (source.empty()) {
    names->add(empty_row());
  } else if (link) {
    auto* note = ui::toolkit::label(source, app::security::research::bridge_source_style);
    note->setObjectName(QStringLiteral("ev-bridge-source-link"));
    // The handler owns the link text and a share of the opener, since it runs after this call has
    // returned. Stop keeps the click from being handled further up.
    note->set_on_click([link = std::move(*link), opener] {
      app::platform::open_external(opener, link);
      return ui::toolkit::EventFlow::Stop;
    });
    names->add(note);
  } else {
    names->add(ui::toolkit::label(source, app::security::research::history_peer_line_style));
  }
  row->add(names);
  row->add(value);
  return row;
}

View* ev_bridge_card(const std::optional<app::security::valuation::BridgeView>& bridge,
                     reactive::Signal<bool> expanded, std::shared_ptr<app::platform::Opener> opener) {
  if (!bridge) return empty_row();
  View* card = ui::toolkit::box(Axis::Column, app::security::research::ev_card_style);
  card->setObjectName(QStringLiteral("ev-bridge-card"));
  View* header = ui::toolkit::box(Axis::Row, app::security::research::ev_header_style);
  header->setObjectName(QStringLiteral("ev-bridge-header"));
  View* chevron = ui::toolkit::box(Axis::Row, app::security::research::ev_chevron_box_style);
  // The get outside untrack makes expanded the trigger for a rebuild. The chevron is made inside
  // untrack, so signals read while making it do not become triggers too.
  ui::toolkit::dyn_child(chevron, [expanded]() -> QWidget* {
    const bool open = expanded.get();
    return reactive::untrack([&]() -> QWidget* { return bridge_chevron(open); });
  });
  header->add(chevron);
  header->add(ui::components::info_tooltip(
      ui::toolkit::label(app::security::research::kEvBridgeTitle, app::security::research::ev_title_style),
      app::components::derivation_card(app::security::research::ev_bridge_derivation(*bridge))));
  header->add(ui::toolkit::grow_spacer());
  header->add(ui::toolkit::label(app::security::research::ev_header_text(*bridge),
                                 app::theme::caption_primary_style));
  // Reads without tracking, because a handler needs the current value and no subscription. The set
  // then updates the chevron and the body together.
  header->set_on_click([expanded] {
    expanded.set(!expanded.get_untracked());
    return ui::toolkit::EventFlow::Stop;
  });
  card->add(header);
  View* body = ui::toolkit::box(Axis::Column, [] { return app::theme::StyleRecord{}; });
  // The bridge is copied because the parameter is a reference and the builder runs again on later
  // clicks. The rows are made anew on each opening, and while the card is closed an empty row
  // stands in for them.
  ui::toolkit::dyn_child(body, [expanded, b = *bridge, opener]() -> QWidget* {
    const bool open = expanded.get();
    return reactive::untrack([&]() -> QWidget* {
      if (!open) return empty_row();
      View* rows = ui::toolkit::box(Axis::Column, app::security::research::ev_rows_style);
      rows->setObjectName(QStringLiteral("ev-bridge-rows"));
      for (const app::security::research::EvRow& r : app::security::research::ev_rows(b)) {
        // A share count comes as ready text and goes in without a currency. Any other row goes
        // through ev_money_cell, which also covers a missing amount.
        QWidget* value = r.shares ? static_cast<QWidget*>(ui::toolkit::label(
                                        *r.shares, app::theme::caption_strong_primary_style))
                                  : ev_money_cell(r.amount, b.currency);
        rows->add(ev_bridge_row(r.op, r.name, value, r.source, r.link, opener));
      }
      return rows;
    });
  });
  card->add(body);
  return card;
}

}  // namespace vek::app::ui::security::research
