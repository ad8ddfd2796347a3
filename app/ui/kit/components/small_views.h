#pragma once
// Small shared views: the caption label before a control group, the vertical rule, the
// muted label, the tight row, boxes whose size follows a frame signal, the logo that follows
// the theme's kind, and the key-statistic cell of the security page.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/logic/kit/components/small_views.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

toolkit::TextLabel* caption_label(const std::string& text);
toolkit::View* vertical_divider();
// A label in the muted caption style (strong tertiary caption).
toolkit::TextLabel* muted_label(const std::string& text);
toolkit::View* tight_row(std::vector<QWidget*> children);
// An empty box that takes the frame's width and height; every change of the frame, sizes or
// data, repaints the box.
toolkit::View* sized_box(reactive::Signal<app::components::BoxFrame> frame);
// The application's logo in a `side` square, swapped in place when the theme's kind changes.
toolkit::ImageView* logo_mark(double side);
// A statistic's label over its value; the value text comes from `value` on every run.
toolkit::View* key_stat_cell(const std::string& label, std::function<std::string()> value);

}  // namespace vek::app::ui::components
