#pragma once
// The widget options popover: a panel beside the pointer over a backdrop that closes it,
// the kind's title over one control per option of the kind in a capped scroll area. Each
// control reads the widget's options once, when built, and writes every change at once.

#include <QWidget>
#include <optional>
#include <string>

#include "app/logic/pages/overview_grid/page.h"
#include "app/logic/pages/overview_grid/values.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/state/records.h"

namespace vek::app::ui::overview_grid {

// The property a widget's gear carries: the id of the widget whose options it opens.
inline constexpr const char* kOptionsFor = "vek_options_for";

// The popover of the target's widget, filling the options layer; an empty view for no
// target, a widget gone from the layout or a kind the catalog does not know.
QWidget* widget_options_popover(const app::overview_grid::OverviewCtx& ctx,
                                const std::optional<state::WidgetOptionsTarget>& target);

// The row of one option of the widget.
QWidget* option_control(const app::overview_grid::OverviewCtx& ctx, const std::string& widget_id,
                        const app::overview_grid::WidgetOptions& options,
                        const catalog::CardOptionSpec& spec);

}  // namespace vek::app::ui::overview_grid
