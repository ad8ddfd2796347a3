#pragma once
// The drawer's lots: one account's table of open lots, the tables of every
// account, the panel with the lot-method switch, and the list that recomputes
// the lots as either the holding or the method changes.

#include <QWidget>
#include <optional>

#include "app/logic/pages/security/lots.h"
#include "app/logic/window/state/position_detail.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::security {

struct LotsTableParams {
  std::optional<core::Decimal> price;  // none when no price is known
  core::Currency currency = core::Currency::USD;
  bool several_accounts = false;  // the table then starts with its account label
  core::Date today{};             // the UTC date the ages count to
};
ui::toolkit::View* lots_table(const LotsTableParams& params, const app::security::AccountLots& account);

// Nothing while absent; "No lots available" without any lot; else a table per
// account that holds lots, in order.
QWidget* lots_list_body(const std::optional<app::security::LotsListState>& state, core::Date today);

// "Lots" and the FIFO / LIFO / Spec-ID switch.
ui::toolkit::View* lots_panel(reactive::Signal<core::LotMethod> method);
// Rebuilt from scratch on every change of the holding or the method.
ui::toolkit::View* lots_list(reactive::Signal<std::optional<state::PositionDetail>> holding,
                             reactive::Signal<core::LotMethod> method);

// An empty block of the drawer's stack, standing in for one not shown.
ui::toolkit::View* empty_drawer_block();

// Today in UTC on the window's clock.
core::Date utc_today();

}  // namespace vek::app::ui::security
