/*
 * Builds the context menu of a workspace tab and the price refresh it offers. A `Refresh` counts
 * as absent when its pointer is null or the function inside is empty, and the menu then has no
 * refresh entry. When that entry is chosen, the tickers of the workspace's panes are gathered from
 * the state of that moment and handed to the callback.
 */
#include "app/logic/window/charts/workspace_menu.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "app/logic/kit/state/menu_entries.h"
#include "app/logic/window/frame/command_bar.h"
#include "app/logic/window/state/default_prefs.h"

namespace vek::app::chart_page {

// An unlisted id gives an empty string.
std::string listed_name(const std::vector<data::repo::WorkspaceSummary>& list, const core::WorkspaceId& id) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.id == id; });
  return it == list.end() ? std::string() : it->name;
}

// Tickers come in pane order, each once at its first appearance: panes holding AAPL, MSFT and then
// AAPL again give two pairs. A workspace that is not loaded gives none.
SymbolNames workspace_symbols(const core::WorkspaceId& id,
                              const std::map<core::WorkspaceId, core::ChartWorkspace>& workspaces,
                              std::span<const state::HoldingRow> securities) {
  SymbolNames out;
  auto it = workspaces.find(id);
  if (it == workspaces.end()) return out;
  std::unordered_map<std::string, std::string> names;
  for (auto& [symbol, name] : window::unique_symbol_names(securities)) names.emplace(symbol, name);
  std::unordered_set<std::string> taken;
  for (const core::Pane& pane : it->second.panes) {
    for (const core::PaneSubject& subject : pane.symbols) {
      if (subject.kind != core::PaneSubject::Kind::Ticker) continue;
      if (!taken.insert(subject.text).second) continue;
      auto named = names.find(subject.text);
      // A ticker without a known name among the securities stands in as its own name.
      out.emplace_back(subject.text, named == names.end() ? subject.text : named->second);
    }
  }
  return out;
}

void refresh_workspace_prices(const core::WorkspaceId& id, const Refresh& on_refresh,
                              const std::map<core::WorkspaceId, core::ChartWorkspace>& workspaces,
                              std::span<const state::HoldingRow> securities) {
  if (!on_refresh || !*on_refresh) return;
  const SymbolNames symbols = workspace_symbols(id, workspaces, securities);
  // A workspace without tickers, or one not loaded, makes no call at all.
  if (!symbols.empty()) (*on_refresh)(symbols);
}

Refresh page_price_refresh(const state::StatusState& status, const state::SharedHandles& shared) {
  const auto& refresh = shared.callbacks.price_sync.refresh_prices;
  if (!refresh || !*refresh) return nullptr;
  // The returned function ignores the symbols it is given and starts the shared refresh as a
  // whole. It holds its own copy of `refresh`, and asks whether a refresh is available at each
  // call, not when it is built.
  return std::make_shared<const std::function<void(const SymbolNames&)>>(
      [refresh, refreshing = status.prices_refreshing](const SymbolNames&) {
        if (::vek::app::window::refresh_prices_available(refreshing)) (*refresh)();
      });
}

std::vector<state::ContextMenuItem> workspace_tab_menu_items(
    const state::PortfolioState& portfolio, const state::ChartState& chart, const core::WorkspaceId& id,
    state::Signal<std::optional<std::string>> editing_id, state::Signal<std::string> edit_text,
    const Refresh& on_refresh) {
  std::vector<state::ContextMenuItem> out;
  out.push_back(state::menu_entry("Rename", [list = chart.workspace_list, id, editing_id, edit_text] {
    start_rename(id, list, editing_id, edit_text);
  }));
  if (on_refresh && *on_refresh) {
    out.push_back(state::menu_entry(
        "Refresh prices",
        [workspaces_signal = chart.workspaces, holding_rows = portfolio.holding_rows, id, on_refresh] {
          const auto workspaces = workspaces_signal.get_untracked();
          const auto rows = holding_rows.get_untracked();
          refresh_workspace_prices(id, on_refresh, workspaces, rows);
        }));
  }
  return out;
}

}  // namespace vek::app::chart_page
