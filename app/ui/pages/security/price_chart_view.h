#pragma once
// The security page's "Price Chart" module: its header controls (the Events chip while the
// security is held, then the six range chips) and its 340 px chart body; the line under a
// price chart that says which splits its closes are read across.

#include "app/logic/pages/security/price_chart.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::security {

ui::toolkit::View* price_chart_header(reactive::Signal<bool> held, reactive::Signal<bool> trade_markers,
                                      reactive::Signal<app::security::PriceChartRange> range);
ui::toolkit::View* price_chart_body(const app::security::PriceChartInputs& inputs);
// Empty while the note is none.
ui::toolkit::View* split_note_line(app::security::NoteSignal note);

}  // namespace vek::app::ui::security
