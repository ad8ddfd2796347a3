#include "app/logic/support/config/holdings_columns.h"

#include <array>
#include <string>

#include "app/logic/support/config/log_target.h"
#include "log/log.h"

namespace vek::app::config {

namespace {

constexpr std::array<std::string_view, kHoldingsColumnCount> kIds{
    "ticker",
    "name",
    "account",
    "quantity",
    "price",
    "market_value",
    "market_value_native",
    "currency",
    "cost_basis",
    "day_change",
    "day_change_pct",
    "sparkline",
    "gain_loss",
    "gain_loss_pct",
    "weight",
    "source",
    "tags",
    "pe",
    "fwd_pe",
    "ev_ebitda",
    "div_yield",
    "wk52_pos",
    "rev_cagr_3y",
};
}  // namespace

std::string_view holdings_column_id(HoldingsColumn column) { return kIds[static_cast<size_t>(column)]; }

std::optional<HoldingsColumn> holdings_column_from_id(std::string_view id) {
  const auto& ids = kIds;
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == id) return static_cast<HoldingsColumn>(i);
  return std::nullopt;
}

std::vector<HoldingsColumn> holdings_columns(const core::config::HoldingsConfig& holdings) {
  std::vector<HoldingsColumn> out;
  out.reserve(holdings.columns.size());
  for (const std::string& entry : holdings.columns) {
    if (entry == "sparkline" && !holdings.sparkline.enabled) continue;
    if (auto column = holdings_column_from_id(entry)) {
      out.push_back(*column);
      continue;
    }
    log::warn(kLogTarget, "unknown column in holdings config, ignoring", {{"column", entry}});
  }
  return out;
}

}  // namespace vek::app::config
