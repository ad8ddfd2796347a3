#pragma once
// The overview's header band on real widgets: the total card with its eye, the sortable
// strip of metric tiles with the "+" while customizing, and the customize hint under the
// card. Right presses open the tile's menu on a tile and the page's background menu
// elsewhere on the card.

#include <QWidget>

#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/pages/overview_grid/page.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::sortable {
class CardStrip;
}

namespace vek::app::ui::overview_grid {

// The header built once for the page; `strip` receives the metric strip (tests, pictures).
toolkit::View* header_view(const app::overview_grid::OverviewCtx& ctx,
                           const app::overview_grid::Deferral& later,
                           const app::overview_grid::PageMenus& menus, sortable::CardStrip** strip = nullptr);

// The hint bar while the hint is not seen, else an empty box.
toolkit::View* customize_hint(const state::AppState& s, bool seen);
// The eye, or the slashed eye while amounts are hidden, filling its box.
toolkit::View* amount_visibility_icon(bool hidden);

}  // namespace vek::app::ui::overview_grid
