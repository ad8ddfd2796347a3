#pragma once
// The performance page's widget strip: a card with the four tabs, the selected widget's
// description and its seven timeframe chips above the host, which builds the selected
// widget afresh (memos, effects and views in a scope of their own) whenever the selection
// changes. The page builds the strip inside its widgets-visible container and gives it the
// card's height.

#include <QWidget>

#include "app/logic/pages/performance/widgets/strip.h"

namespace vek::app::performance::widgets {

// The body of one widget, owned by the current scope.
QWidget* widget_host(WidgetKind kind, const WidgetInputs& in);
// The strip, or an empty view while `visible` is off; the selection is stored on change.
QWidget* widget_strip(const WidgetInputs& in, bool visible);

}  // namespace vek::app::performance::widgets
