#pragma once
// What the overview's card sheets lay their cards out with: a card's settings, the page
// column, rows that wrap at the grid's width, and a column of rows.

#include <QWidget>
#include <map>
#include <string>

#include "app/ui/kit/toolkit/view.h"
#include "core/json.h"
#include "data/config/pref_lists.h"

namespace vek::app::ui::gallery {

constexpr int kOverviewSheetWidth = 1236;

data::config::WidgetPref overview_pref(const std::string& id, const std::string& kind,
                                       data::config::WidgetSize size,
                                       std::map<std::string, core::json::Value> options = {});
// The sheet's page: as wide as the sheet, on the primary background.
toolkit::View* overview_page_column();
toolkit::View* overview_card_column();

// Cards side by side, a new row when the next one would pass the grid's width.
class OverviewCardRows {
 public:
  explicit OverviewCardRows(toolkit::View* into) : into_(into) {}
  void add(QWidget* card);

 private:
  toolkit::View* into_;
  toolkit::View* row_ = nullptr;
  int used_ = 0;
};

}  // namespace vek::app::ui::gallery
