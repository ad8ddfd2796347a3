#pragma once
// The tag page: the tag's header with its pin and delete actions over a body that shows
// loading bars while the page moves to another tag, a card inviting the first member, or
// the toolbar, the member summary and the stack of module cards. The page's tag follows
// the window's selection; header and body are built again from fresh copies whenever what
// they read changes.

#include <QWidget>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/logic/pages/tags/detail/aggregates.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/theme/token.h"

namespace vek::app::animation {
class Scheduler;
}

namespace vek::app::ui::tags {

QWidget* tag_detail_frame(const state::AppState& s);
// The same with the timer the page waits on when it moves to another tag (none: at once).
QWidget* tag_detail_frame(const state::AppState& s, std::shared_ptr<app::animation::Scheduler> scheduler);

// The tag's dot, name, member count, "Pin" or "Unpin" and "Delete", over its description.
ui::toolkit::View* tag_header_row(const state::AppState& s, const core::Tag& tag, uint64_t member_count);

// A caption over a value in its tone (and its second figure in that one's), growing with
// its siblings.
ui::toolkit::View* stat_tile(const app::tags::SummaryFigure& figure);
// The members' shares of the held value as one bar with its legend; empty without shares.
ui::toolkit::View* exposure_bar(const std::vector<app::tags::ExposureShare>& shares);
// One tile per held member; a click marks that security as the one at hand.
ui::toolkit::View* day_change_tiles(const std::vector<app::tags::DayChangeTileItem>& items,
                                    const reactive::Signal<std::optional<state::SecurityTarget>>& selected);
// The members' transactions, newest first, rebuilt when the transactions change.
ui::toolkit::View* transactions_module(const state::AppState& s, std::set<std::string> member_symbols);

}  // namespace vek::app::ui::tags

namespace vek::app::ui::tags {

// The tag page as the page host's builder makes it.
QWidget* build_tag_page(const state::AppState& s);

}  // namespace vek::app::ui::tags
