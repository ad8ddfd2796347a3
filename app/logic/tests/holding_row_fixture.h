#pragma once
// Holdings rows written as a person reads them: the figures behind the texts filled in from
// the texts themselves, so a fixture states each figure once.

#include "app/logic/window/state/records.h"
#include "core/money_fmt.h"

namespace vek::app::testing {

inline state::HoldingRow with_figures_from_texts(state::HoldingRow r) {
  auto read = [](const std::string& text) { return core::money_fmt::parse_amount(text); };
  r.figures = {read(r.quantity),   read(r.price),      read(r.market_value), read(r.market_value_native),
               read(r.cost_basis), read(r.day_change), read(r.gain_loss),    read(r.gain_loss_pct),
               read(r.weight)};
  return r;
}

}  // namespace vek::app::testing
