/*
 * Holds the fixed table that describes each holdings column and turns the user's configured column
 * names into enum values. The table is indexed by the enum's numeric value, and a compile-time
 * check keeps the two in step. Lookups by column go straight to the row, while lookups by id scan
 * the rows. holdings_columns uses the id scan for each configured entry and drops what it can't
 * show.
 */
#include "app/logic/support/config/holdings_columns.h"

#include <array>
#include <string>

#include "app/logic/support/config/log_target.h"
#include "log/log.h"

namespace vek::app::config {

namespace {
using C = HoldingsColumn;
using K = HoldingsColumnKind;

// The array takes its size from the rows listed, so a new column needs both an enumerator and a
// row at the same position. The two flags after the kind are sortable and research; the two after
// the width are right_aligned and descending_first. They are all plain bools, so swapping a pair
// still compiles.
constexpr std::array kTable = {
    // clang-format off
  // column                id                     title          label           kind         sort   research width right desc
  HoldingsColumnInfo{C::Ticker,            "ticker",              "Ticker",       "Ticker",       K::Text,     true,  false, 80,  false, false},
  HoldingsColumnInfo{C::Name,              "name",                "Name",         "Name",         K::Text,     true,  false, 200, false, false},
  HoldingsColumnInfo{C::Account,           "account",             "Account",      "Account",      K::Text,     false, false, 140, false, false},
  HoldingsColumnInfo{C::Quantity,          "quantity",            "Qty",          "Quantity",     K::Amount,   false, false, 64,  true,  true},
  HoldingsColumnInfo{C::Price,             "price",               "Price",        "Price",        K::Figure,   true,  false, 80,  true,  true},
  HoldingsColumnInfo{C::MarketValue,       "market_value",        "Mkt Value",    "Market value", K::Amount,   true,  false, 96,  true,  true},
  HoldingsColumnInfo{C::MarketValueNative, "market_value_native", "Native Value", "Native value", K::Amount,   true,  false, 100, true,  true},
  HoldingsColumnInfo{C::Currency,          "currency",            "Cur",          "Currency",     K::Text,     true,  false, 60,  false, false},
  HoldingsColumnInfo{C::CostBasis,         "cost_basis",          "Cost Basis",   "Cost basis",   K::Amount,   false, false, 96,  true,  true},
  HoldingsColumnInfo{C::DayChange,         "day_change",          "Day Chg",      "Day change",   K::Amount,   true,  false, 88,  true,  true},
  HoldingsColumnInfo{C::DayChangePct,      "day_change_pct",      "Day %",        "Day change %", K::Figure,   false, false, 72,  true,  true},
  HoldingsColumnInfo{C::Sparkline,         "sparkline",           "Trend",        "Sparkline",    K::Trend,    false, false, 96,  false, false},
  HoldingsColumnInfo{C::GainLoss,          "gain_loss",           "Gain/Loss",    "Gain/loss",    K::Amount,   true,  false, 92,  true,  true},
  HoldingsColumnInfo{C::GainLossPct,       "gain_loss_pct",       "G/L %",        "Gain/loss %",  K::Figure,   true,  false, 72,  true,  true},
  HoldingsColumnInfo{C::Weight,            "weight",              "Weight",       "Weight",       K::Figure,   true,  false, 72,  true,  true},
  HoldingsColumnInfo{C::Source,            "source",              "Source",       "Source",       K::Text,     false, false, 90,  false, false},
  HoldingsColumnInfo{C::Tags,              "tags",                "Tags",         "Tags",         K::Tags,     false, false, 180, false, false},
  HoldingsColumnInfo{C::Pe,                "pe",                  "P/E",          "P/E",          K::Research, true,  true,  70,  true,  true},
  HoldingsColumnInfo{C::FwdPe,             "fwd_pe",              "Fwd P/E",      "Fwd P/E",      K::Research, true,  true,  70,  true,  true},
  HoldingsColumnInfo{C::EvEbitda,          "ev_ebitda",           "EV/EBITDA",    "EV/EBITDA",    K::Research, true,  true,  90,  true,  true},
  HoldingsColumnInfo{C::DivYield,          "div_yield",           "Div Yield",    "Div Yield",    K::Research, true,  true,  90,  true,  true},
  HoldingsColumnInfo{C::Wk52Pos,           "wk52_pos",            "52w",          "52w",          K::Range,    true,  true,  90,  false, true},
  HoldingsColumnInfo{C::RevCagr3y,         "rev_cagr_3y",         "Rev CAGR 3Y",  "Rev CAGR 3Y",  K::Research, true,  true,  100, true,  true},
    // clang-format on
};

// A row out of place would give a column another's id and look.
consteval bool in_enum_order() {
  for (size_t i = 0; i < kTable.size(); ++i)
    if (static_cast<size_t>(kTable[i].column) != i) return false;
  // Ties the row count to the last enumerator: RevCagr3y is 22, so the table must have 23 rows. A
  // column appended to the enum has to be named here in its place, along with its new row.
  return static_cast<size_t>(C::RevCagr3y) + 1 == kTable.size();
}
static_assert(in_enum_order());
}  // namespace

// The table has static storage, so the span and the references and views taken from it stay valid
// for the whole run.
std::span<const HoldingsColumnInfo> holdings_column_table() { return kTable; }

// Indexes without a bounds check, so the argument must be a real enumerator and not a number cast
// from elsewhere. MarketValue is 5 and picks the sixth row.
const HoldingsColumnInfo& holdings_column_info(HoldingsColumn column) {
  return kTable[static_cast<size_t>(column)];
}

std::string_view holdings_column_id(HoldingsColumn column) { return holdings_column_info(column).id; }

std::optional<HoldingsColumn> holdings_column_from_id(std::string_view id) {
  for (const HoldingsColumnInfo& info : kTable)
    if (info.id == id) return info.column;
  return std::nullopt;
}

// Walks the entries in the user's order. With sparklines off, the list "ticker", "sparkline",
// "Ticker" gives just the Ticker column: the second entry is skipped silently and the third,
// differing in case, is warned about.
std::vector<HoldingsColumn> holdings_columns(const core::config::HoldingsConfig& holdings) {
  std::vector<HoldingsColumn> out;
  out.reserve(holdings.columns.size());
  for (const std::string& entry : holdings.columns) {
    auto column = holdings_column_from_id(entry);
    // An empty optional never equals a column, so an unknown entry passes this test and reaches
    // the warning below. The test has to come before the push, or a disabled sparkline would be
    // added.
    if (column == C::Sparkline && !holdings.sparkline.enabled) continue;
    if (column) {
      out.push_back(*column);
      continue;
    }
    // Nothing remembers earlier warnings here, so an unknown entry is logged again on each call.
    log::warn(kLogTarget, "unknown column in holdings config, ignoring", {{"column", entry}});
  }
  return out;
}

}  // namespace vek::app::config
