#pragma once
// The bodies and header extras of the tag page's smaller cards: upcoming earnings, the
// performance chart with its range chips, status and legend, the members count, and the
// notes linked to the tag with "+ Note".

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/logic/pages/tags/modules/price_chart.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/tags/member_rows.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/note.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}

namespace vek::app::ui::tags {

ui::toolkit::View* earnings_module(const std::vector<app::tags::MemberEarnings>& earnings);

// `today` gives the local date each time the chart is recomputed.
ui::toolkit::View* performance_module(reactive::Signal<std::optional<state::TagInsights>> history,
                                      reactive::Signal<app::tags::TagChartRange> range,
                                      std::function<core::Date()> today);
ui::toolkit::View* performance_range_chips(reactive::Signal<app::tags::TagChartRange> range);
QWidget* performance_status(bool loading);

ui::toolkit::View* member_count_caption(uint64_t count);

ui::toolkit::View* notes_module(const state::AppState& s, const core::TagId& tag,
                                std::shared_ptr<const std::vector<core::UserEvent>> notes);
ui::toolkit::View* note_row(const state::AppState& s, const core::UserEvent& note);
ui::toolkit::View* new_note_button(const state::AppState& s, const core::TagId& tag);

}  // namespace vek::app::ui::tags
