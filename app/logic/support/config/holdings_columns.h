#pragma once
// The columns the holdings table can show, and the user's `holdings.columns` list turned
// into them.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/config/sections.h"

namespace vek::app::config {

enum class HoldingsColumn : uint8_t {
  Ticker,
  Name,
  Account,
  Quantity,
  Price,
  MarketValue,
  MarketValueNative,
  Currency,
  CostBasis,
  DayChange,
  DayChangePct,
  Sparkline,
  GainLoss,
  GainLossPct,
  Weight,
  Source,
  Tags,
  Pe,
  FwdPe,
  EvEbitda,
  DivYield,
  Wk52Pos,
  RevCagr3y,
};

inline constexpr size_t kHoldingsColumnCount = 23;

// "ticker", "market_value_native", "wk52_pos", …
std::string_view holdings_column_id(HoldingsColumn column);
// Exact, case-sensitive.
std::optional<HoldingsColumn> holdings_column_from_id(std::string_view id);

// The configured columns in the user's order, repeats kept. "sparkline" is skipped while
// sparklines are off; any other entry that is not an identifier costs a warning and is
// skipped.
std::vector<HoldingsColumn> holdings_columns(const core::config::HoldingsConfig& holdings);

}  // namespace vek::app::config
