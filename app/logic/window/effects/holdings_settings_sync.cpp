#include "app/logic/window/effects/holdings_settings_sync.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>

#include "app/logic/support/config/holdings_columns.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/default_prefs.h"
#include "core/unicode.h"
#include "reactive/reactive.h"

namespace vek::app::window {

std::vector<std::string> research_columns(const std::vector<std::string>& columns) {
  std::vector<std::string> out;
  for (const std::string& c : columns) {
    const auto column = config::holdings_column_from_id(c);
    if (column && config::holdings_column_info(*column).research) out.push_back(c);
  }
  return out;
}

void install_holdings_settings_sync_effect(const state::AppState& s) {
  using core::config::HoldingsConfig;
  auto last = std::make_shared<std::optional<HoldingsConfig>>();
  reactive::create_effect(
      [config = s.prefs.config, h = s.holdings, rows = s.portfolio.holding_rows, shared = s.shared, last] {
        HoldingsConfig now = config.with([](const core::config::LayeredConfig& layers) {
          return core::config::get_holdings(layers).value_or(HoldingsConfig{});
        });
        if (!*last || **last == now) {
          *last = std::move(now);
          return;
        }
        const HoldingsConfig& before = **last;
        if (now.default_view != before.default_view)
          h.flat_view.set(now.default_view == core::config::HoldingsView::Flat);
        if (now.filters.free_text != before.filters.free_text) h.search_text.set(now.filters.free_text);
        if (now.filters.default_account_filter != before.filters.default_account_filter)
          h.account_filter.set(parse_filter_value(now.filters.default_account_filter));
        if (now.filters.default_type_filter != before.filters.default_type_filter)
          h.type_filter.set(parse_filter_value(now.filters.default_type_filter));
        // Compared as numbers: a NaN threshold counts as changed every time.
        if (now.filters.weight_threshold_pct != before.filters.weight_threshold_pct)
          h.min_weight.set(min_weight_text(now.filters.weight_threshold_pct));
        if (now.drawer.default_lot_method != before.drawer.default_lot_method)
          h.drawer_lot_method.set(parse_lot_method(now.drawer.default_lot_method));
        if (now.drawer.default_range != before.drawer.default_range) {
          const DrawerRange range = parse_drawer_range(now.drawer.default_range);
          h.holdings_drawer_range.set(range);
          h.security_drawer_range.set(range);
        }
        const auto added = research_columns(now.columns);
        const auto had = research_columns(before.columns);
        const bool new_research = std::any_of(added.begin(), added.end(), [&](const std::string& c) {
          return std::find(had.begin(), had.end(), c) == had.end();
        });
        const auto& request = shared->callbacks.reads.request_fundamentals;
        if (new_research && request && *request) {
          std::vector<std::string> symbols;
          rows.with_untracked([&](const std::vector<state::HoldingRow>& list) {
            for (const state::HoldingRow& row : list)
              if (!row.ticker.empty()) symbols.push_back(core::unicode::ascii_upper(row.ticker));
          });
          std::sort(symbols.begin(), symbols.end());
          symbols.erase(std::unique(symbols.begin(), symbols.end()), symbols.end());
          if (!symbols.empty()) (*request)(state::FundamentalsRequest(std::move(symbols)));
        }
        *last = std::move(now);
      });
}

}  // namespace vek::app::window
