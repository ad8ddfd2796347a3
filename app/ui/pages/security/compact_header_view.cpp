/*
 * Builds the band in two layers: a fixed frame holding the statistics bar, and a slot in it that
 * rebuilds the name row whenever a signal read by the snapshot function changes. The row itself is
 * made from a finished snapshot, with the tag signals passed on to the tags view.
 */
#include "app/ui/pages/security/compact_header_view.h"

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/security/compact_header.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/security/shared_widgets_view.h"

namespace vek::app::ui::security {

ui::toolkit::View* compact_header_row(const app::security::CompactHeaderSnapshot& snap,
                                      reactive::Signal<state::SymbolTagMap> symbol_tags,
                                      reactive::Signal<state::TagColorMap> tag_colors,
                                      const TagClick& open_tag) {
  using ui::toolkit::Axis;
  // Returns an empty view, not null, so the slot gets a widget either way. It has to come before
  // the symbol label, which dereferences the selection.
  if (!snap.selection) return new ui::toolkit::View;
  ui::toolkit::View* row = ui::toolkit::box(Axis::Row, app::security::compact_row_style);
  row->setObjectName(QStringLiteral("compact-header-row"));
  auto* name =
      ui::toolkit::label(app::security::compact_display_name(snap), app::theme::body_strong_text_style);
  name->setObjectName(QStringLiteral("compact-name"));
  name->set_max_lines(1);
  row->add(name);
  auto* symbol = ui::toolkit::label(snap.selection->symbol, app::theme::caption_secondary_style);
  symbol->set_max_lines(1);
  row->add(symbol);
  // The change badge hangs on the price: a snapshot with a day change but no price text shows
  // neither.
  if (const auto price = app::security::compact_price_text(snap)) {
    auto* p = ui::toolkit::label(*price, app::theme::body_strong_text_style);
    p->setObjectName(QStringLiteral("compact-price"));
    p->set_max_lines(1);
    row->add(p);
    if (snap.day_change) row->add(change_badge(*snap.day_change));
  }
  if (app::security::compact_shows_tags(snap))
    row->add(
        security_tags(snap.held_key, symbol_tags, tag_colors, open_tag, app::security::kCompactTagsShown));
  return row;
}

ui::toolkit::View* compact_header(const CompactHeaderState& band, bool shown) {
  using ui::toolkit::Axis;
  // The flag is a plain value, so showing or hiding the band takes a new call.
  if (!shown) return new ui::toolkit::View;
  ui::toolkit::View* outer = ui::toolkit::box(Axis::Row, app::security::compact_band_style);
  outer->setObjectName(QStringLiteral("compact-header"));
  ui::toolkit::View* column = ui::toolkit::box(Axis::Column, app::security::compact_band_column_style);
  ui::toolkit::View* line = ui::toolkit::box(Axis::Row, app::security::compact_band_line_style);
  auto* slot = new ui::toolkit::View(Axis::Row);
  // The band is captured by copy because the closure runs again after this call has returned.
  ui::toolkit::dyn_child(slot, [band]() -> QWidget* {
    const app::security::CompactHeaderSnapshot snap = band.snapshot();
    return reactive::untrack(
        [&] { return compact_header_row(snap, band.symbol_tags, band.tag_colors, band.open_tag); });
  });
  line->add(slot);
  // Stands beside the slot, not inside it, so a new snapshot leaves the bar in place.
  line->add(header_stats_bar(band.stats, false, false, std::nullopt));
  column->add(line);
  outer->add(column);
  return outer;
}

}  // namespace vek::app::ui::security
