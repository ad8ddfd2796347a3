#pragma once
// The columns the holdings table can show, one row each: the name the settings file keeps,
// the header, the settings' label, the kind of figure, whether it sorts and whether it shows
// company research; and the user's `holdings.columns` list turned into them.

#include <cstdint>
#include <optional>
#include <span>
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

enum class HoldingsColumnKind : uint8_t {
  Text,      // a text of the row
  Amount,    // money or a quantity: rolls and is masked
  Figure,    // another number of the row (price, percents, weight)
  Research,  // a company figure from the fundamentals
  Range,     // the bar of the 52-week range
  Tags,      // the tag chips
  Trend,     // the sparkline
};

struct HoldingsColumnInfo {
  HoldingsColumn column;
  std::string_view id;     // as the settings file and saved views store it: never renamed
  std::string_view title;  // the table's header
  std::string_view label;  // the settings' name for it
  HoldingsColumnKind kind;
  bool sortable;
  bool research;  // reads the fundamentals: adding it asks for them
  double width;   // px
  bool right_aligned;
  bool descending_first;  // its first sort is descending
};

// Every column, in the enum's order (which is also the settings' order).
std::span<const HoldingsColumnInfo> holdings_column_table();
const HoldingsColumnInfo& holdings_column_info(HoldingsColumn column);
// "ticker", "market_value_native", "wk52_pos", …
std::string_view holdings_column_id(HoldingsColumn column);
// Exact, case-sensitive.
std::optional<HoldingsColumn> holdings_column_from_id(std::string_view id);

// The configured columns in the user's order, repeats kept. "sparkline" is skipped while
// sparklines are off; any other entry that is not an identifier costs a warning and is
// skipped.
std::vector<HoldingsColumn> holdings_columns(const core::config::HoldingsConfig& holdings);

}  // namespace vek::app::config
