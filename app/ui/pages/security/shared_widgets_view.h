#pragma once
// The security page's shared widgets: the change badge, the titled row of statistics and
// the breadcrumb separator.

#include <QWidget>
#include <string>

#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/decimal.h"

namespace vek::app::ui::security {

// "↑ +12.5%" in the gain colours from zero up, "↓ -3.21%" in the loss colours below.
ui::toolkit::TextLabel* change_badge(const core::Decimal& change);
// The title above the content, at least 280 px wide.
ui::toolkit::View* stat_tile_row(const std::string& title, QWidget* content);
// "›" between the crumbs of the breadcrumb trail.
ui::toolkit::TextLabel* crumb_separator();

}  // namespace vek::app::ui::security
