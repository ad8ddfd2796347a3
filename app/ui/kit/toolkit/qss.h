#pragma once
// Class records for stock Qt widgets, written as style sheets: a transparent frameless line
// edit in the record's text colour (the box around it paints the field), and scroll bars
// from the record's bar settings.

#include <QString>

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::ui::toolkit {

QString css_colour(core::theme::Color c);
QString line_edit_qss(const app::theme::StyleRecord& record);
QString scroll_bar_qss(const app::theme::ScrollBars& bars);

}  // namespace vek::app::ui::toolkit
