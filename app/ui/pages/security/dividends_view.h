#pragma once
// The drawer's dividends: the summary line, the list of the newest payments and the section
// that recomputes them whenever the holding changes.

#include <QWidget>
#include <cstddef>
#include <optional>

#include "app/logic/pages/security/dividends.h"
#include "app/logic/window/state/position_detail.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::security {

// The total (compact, masked while amounts are hidden), "received", then the count; none
// past the decimal range reads "—".
ui::toolkit::View* dividend_summary_line(const std::optional<core::Decimal>& total, size_t count,
                                         core::Currency currency);
// Nothing without entries; "No dividends received yet" for none; else the summary, the
// header and the newest rows up to the history size.
QWidget* dividends_body(const app::security::DividendHistory& history);
// "Dividends" above the body.
ui::toolkit::View* dividends_section(reactive::Signal<std::optional<state::PositionDetail>> holding);

}  // namespace vek::app::ui::security
