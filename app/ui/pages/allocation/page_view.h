#pragma once
// The Allocation page: its root with the header, accounts filter, summary and the six
// scheme sections built once and switched by the selected scheme, the asset-class section
// with its comparison grid, and the empty state; and its builder for the page host, which
// builds the page afresh in a scope of its own each time Allocation is shown.

#include <QWidget>
#include <memory>

#include "app/logic/pages/allocation/accounts_filter.h"
#include "app/logic/pages/allocation/chart_host.h"
#include "app/logic/window/state/app_state.h"
#include "reactive/reactive.h"

namespace vek::app::ui::allocation {

namespace lc = app::allocation;

struct PageInputs {
  reactive::Signal<std::vector<lc::AllocationHolding>> holdings;
  reactive::Signal<lc::AccountFilter> account_filter;
  reactive::Signal<std::vector<lc::AccountChoice>> accounts;
  reactive::Signal<std::string> portfolio_value_text;
  reactive::Signal<std::optional<core::Decimal>> portfolio_value;  // none while unknown
  // Why nothing can be broken down yet: no stored rate converts what is held.
  reactive::Signal<std::optional<std::string>> rates_wait;
  reactive::Signal<bool> exclude_cash;
  reactive::Signal<size_t> asset_class_chart_kind;
  lc::DrillPath asset_class_drill_path;
  reactive::Signal<std::shared_ptr<const lc::SectorProfiles>> sector_profiles;
  reactive::Signal<size_t> sector_chart_kind;
  lc::ChartContext chart_context;
  reactive::Signal<core::config::LayeredConfig> settings;
  reactive::Signal<core::Currency> base;    // the holdings' values are in it: the snapshot's base
  bool has_rules = false;                   // classification rules exist: Custom is offered
  reactive::Signal<uint8_t> network_state;  // the window's: 2 offline
};

QWidget* page(const PageInputs& in);

// The container the page host keeps; its content is the page while Allocation is current.
QWidget* route_allocation_page(const state::AppState& s);

}  // namespace vek::app::ui::allocation
