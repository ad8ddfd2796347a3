#pragma once
// The Holdings page: the toolbar (the holdings filter bar with its Views section, the Layout
// switch and the refresh button), the freshness line and the holdings table. The table is
// built again only when the holdings configuration changes; while it exists its sort signal
// sits in the window's slot, where the saved views read and set it.

#include <QWidget>
#include <cstdint>

#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/config/sections.h"
#include "reactive/reactive.h"

namespace vek::app::ui::holdings {

QWidget* holdings_page(const state::AppState& s);
// The toolbar, the freshness line and the table of one configuration, in the current scope.
// `tick` is the page's clock, which the ages follow; `frames` counts the spinners' frames,
// which stand still while motion is off.
ui::toolkit::View* holdings_table(const state::AppState& s, const core::config::HoldingsConfig& config,
                                  reactive::Signal<uint64_t> tick, reactive::Signal<uint64_t> frames);
// "↻ Refresh prices"; while a refresh runs the spinner on `frames` and no second refresh.
QWidget* holdings_refresh_button(const state::AppState& s, reactive::Signal<uint64_t> frames);
// "Quotes: 2m ago · Holdings: 1h ago" at the right end.
QWidget* holdings_freshness_line(const state::AppState& s, reactive::Signal<uint64_t> tick);
// "No holdings yet", with "Connect a brokerage" and, when the window can import, "Import a file";
// while `any_held`, the filters' "No matching holdings" with "Clear filters".
QWidget* holdings_empty_state(const state::AppState& s, reactive::Memo<bool> any_held);

}  // namespace vek::app::ui::holdings
