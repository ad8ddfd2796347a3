#pragma once
// Calls back with a widget's width on every resize of it, for views that lay themselves out
// by their own width. The watch lives as long as the widget.

#include <QWidget>
#include <functional>

namespace vek::app::ui::toolkit {

void watch_width(QWidget* widget, std::function<void(double)> on_resize);
// The same with the width and the height.
void watch_size(QWidget* widget, std::function<void(double, double)> on_resize);

}  // namespace vek::app::ui::toolkit
