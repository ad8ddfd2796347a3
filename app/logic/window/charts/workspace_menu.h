#pragma once
// A chart workspace's menu actions shared by the chart page's tab menu and the sidebar's
// workspace menu: "Rename" puts the workspace into inline rename, "Refresh prices" hands
// the tickers it plots, with their names, to the page's price refresh.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/state/overlays.h"
#include "app/logic/window/state/chart_state.h"
#include "app/logic/window/state/portfolio_state.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/shared_handles.h"
#include "app/logic/window/state/signals.h"
#include "app/logic/window/state/status_state.h"

namespace vek::app::chart_page {

using SymbolNames = std::vector<std::pair<std::string, std::string>>;
using Refresh = std::shared_ptr<const std::function<void(const SymbolNames&)>>;

// The workspace's name in the list; empty when it is not listed.
std::string listed_name(const std::vector<data::repo::WorkspaceSummary>& list, const core::WorkspaceId& id);

// The rename field starts on the listed name, with this workspace the one being renamed.
template <class Target>
void start_rename(const core::WorkspaceId& id, state::Signal<std::vector<data::repo::WorkspaceSummary>> list,
                  state::Signal<std::optional<Target>> target, state::Signal<std::string> text) {
  const std::string name = list.with_untracked([&](const auto& rows) { return listed_name(rows, id); });
  reactive::batch([&] {
    text.set(name);
    target.set(Target(id.str()));
  });
}

// The workspace's tickers, first occurrence first, each with the holdings' name for it or
// itself; accounts, the portfolio and tags do not count. Empty for an unknown id.
SymbolNames workspace_symbols(const core::WorkspaceId& id,
                              const std::map<core::WorkspaceId, core::ChartWorkspace>& workspaces,
                              std::span<const state::HoldingRow> securities);
// Calls `on_refresh` with the workspace's symbols unless there are none.
void refresh_workspace_prices(const core::WorkspaceId& id, const Refresh& on_refresh,
                              const std::map<core::WorkspaceId, core::ChartWorkspace>& workspaces,
                              std::span<const state::HoldingRow> securities);

// The window's price refresh for a workspace's symbols (the refresh itself says when it
// is offline), which asks for none while one runs, as every door to it; none while the
// window has no price refresh.
Refresh page_price_refresh(const state::StatusState& status, const state::SharedHandles& shared);

// The tab menu of a workspace: "Rename" and, with a refresh, "Refresh prices".
std::vector<state::ContextMenuItem> workspace_tab_menu_items(
    const state::PortfolioState& portfolio, const state::ChartState& chart, const core::WorkspaceId& id,
    state::Signal<std::optional<std::string>> editing_id, state::Signal<std::string> edit_text,
    const Refresh& on_refresh);

}  // namespace vek::app::chart_page
