#pragma once
// The dropdown button's popup, opened under it by a click and closed by the next one (or
// by a click outside it, or Escape), through the anchored popover; the length followers
// that keep a view's laid-out width or height in a signal; and the key handler that lets
// Escape close an open panel.

#include <QKeyEvent>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

struct PopupParams {
  double min_width = 0;  // the popup is as wide as the largest of the button, this and 180
  // Builds the content; `close` closes the popup.
  std::function<QWidget*(std::function<void()> close)> content;
  std::function<void()> on_close;
};

// A click on the button: closes the open popup, or opens one 4 below the button's left
// edge; the state holds its overlay while open.
void popup_toggle(QWidget* button, reactive::Signal<std::optional<toolkit::OverlayId>> open,
                  PopupParams params);

// Keeps the signal at the widget's laid-out width (or height), following a change of more
// than `threshold` pixels; the first follow happens at once.
void follow_width(QWidget* widget, reactive::Signal<double> width, double threshold);
void follow_height(QWidget* widget, reactive::Signal<double> height, double threshold);

}  // namespace vek::app::ui::components
