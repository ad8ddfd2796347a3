/*
 * Lays out the overview's cards for the gallery sheets. OverviewCardRows keeps its current row and
 * the width used in it between calls, so cards land in the order they are added and a row once
 * left is not filled again.
 */
#include "tools/gallery/overview_card_rows.h"

#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::gallery {

data::config::WidgetPref overview_pref(const std::string& id, const std::string& kind,
                                       data::config::WidgetSize size,
                                       std::map<std::string, core::json::Value> options) {
  data::config::WidgetPref w;
  w.id = id;
  w.kind = kind;
  w.size = size;
  w.options = std::move(options);
  return w;
}

toolkit::View* overview_page_column() {
  auto* page = new toolkit::View(toolkit::Axis::Column);
  // The style is given as a function because its background is read from the current theme.
  toolkit::bind(page, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::px(kOverviewSheetWidth);
    s.row_gap = 22;
    s.set_padding(20, 20);
    s.background = app::theme::color(core::theme::ThemeToken::BgPrimary);
    return s;
  });
  return page;
}

void OverviewCardRows::add(QWidget* card) {
  const int width = card->sizeHint().width();
  // The 40 is the page's padding of 20 on both sides, leaving 1196. used_ counts a gap after each
  // card: after one of 592 it is 604, so another 592 just fits and 593 starts a new row. A card
  // wider than the limit still gets a row.
  if (!row_ || used_ + width > kOverviewSheetWidth - 40) {
    row_ = new toolkit::View(toolkit::Axis::Row);
    app::theme::StyleRecord s;
    s.column_gap = 12;
    s.align_items = app::theme::AlignItems::Start;
    row_->set_layer(0, s);
    into_->add(row_);
    used_ = 0;
  }
  row_->add(card);
  used_ += width + 12;
}

toolkit::View* overview_card_column() {
  auto* col = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord s;
  s.row_gap = 14;
  col->set_layer(0, s);
  return col;
}

}  // namespace vek::app::ui::gallery
