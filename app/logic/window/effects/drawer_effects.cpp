#include "app/logic/window/effects/drawer_effects.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/logic/support/config/config.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/default_prefs.h"
#include "reactive/reactive.h"

namespace vek::app::window {

namespace {
// What the effect saw last: nothing before its first run, then none or a value.
template <class T>
struct SeenDrawer {
  bool ran = false;
  std::optional<T> value;
  bool opening() const { return !ran || !value; }
};

void reset_selectors(const state::Signal<core::LotMethod>& lots,
                     const state::Signal<state::DrawerRange>& range) {
  const core::config::HoldingsConfig holdings = holdings_config_or_default();
  lots.set(parse_lot_method(holdings.drawer.default_lot_method));
  range.set(parse_drawer_range(holdings.drawer.default_range));
}
}  // namespace

core::config::HoldingsConfig holdings_config_or_default() {
  return core::config::get_holdings(config::load_or_empty()).value_or(core::config::HoldingsConfig{});
}

void install_position_drawer_effect(const state::AppState& s) {
  using Target = std::pair<std::string, std::string>;  // (account, security)
  auto seen = std::make_shared<SeenDrawer<Target>>();
  reactive::create_effect(
      [target = s.overlays.holdings_drawer_target, h = s.holdings, shared = s.shared, seen] {
        std::optional<Target> now = target.get();
        if (now) {
          if (seen->opening()) reset_selectors(h.drawer_lot_method, h.holdings_drawer_range);
          if (const auto& load = shared->callbacks.reads.load_position_drawer; load && *load)
            (*load)(now->second, now->first);
        }
        seen->ran = true;
        seen->value = std::move(now);
      });
}

void install_security_drawer_effect(const state::AppState& s) {
  auto seen = std::make_shared<SeenDrawer<state::SecurityTarget>>();
  reactive::create_effect([target = s.overlays.security_drawer_target, h = s.holdings,
                           rows = s.portfolio.holding_rows, shared = s.shared, seen] {
    std::optional<state::SecurityTarget> now = target.get();
    if (now) {
      if (seen->opening()) reset_selectors(h.drawer_lot_method, h.security_drawer_range);
      const auto& load = shared->callbacks.reads.load_security_drawer;
      if (!now->security_id.empty() && load && *load) {
        std::vector<std::pair<std::string, std::string>> accounts;
        rows.with_untracked([&](const std::vector<state::HoldingRow>& list) {
          for (const state::HoldingRow& row : list) {
            if (row.security_id != now->security_id) continue;
            // Only neighbours are compared: the same account after another one counts again.
            if (!accounts.empty() && accounts.back().first == row.account_id) continue;
            accounts.emplace_back(row.account_id, row.account_label);
          }
        });
        (*load)(now->security_id, accounts);
      }
    }
    seen->ran = true;
    seen->value = std::move(now);
  });
}

}  // namespace vek::app::window
