#pragma once
// The on/off chips over a value chart on real widgets: a text chip in its slot, and the
// Events chip the performance page and the security's price chart show.

#include <QString>
#include <functional>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::charts {

// The text in `style`; a click runs `click` and stops there.
toolkit::View* toggle_chip(std::string_view text, std::function<app::theme::StyleRecord()> style,
                           std::function<void()> click);
// A row that keeps its width, for a chip rebuilt in place.
toolkit::View* toggle_chip_slot();
// The Events chip over any on/off flag, rebuilt on the flag; a click flips it. The chip
// carries the object name.
toolkit::View* events_toggle_chip(reactive::Signal<bool> shown, const QString& name);

}  // namespace vek::app::ui::charts
