#pragma once
// Computations behind the small widgets of the performance page: monthly in-and-out
// bars with their totals, the window movers, and the orderings of the page's lists.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/currency.h"
#include "core/datetime.h"
#include "core/decimal.h"

namespace vek::core::perf_widgets {

// A positive amount is money in, a negative one money out; one currency throughout.
struct CashMovement {
  Date date;
  Decimal amount;
};

struct MonthlyFlow {
  int32_t year = 0;
  uint32_t month = 1;  // 1..12
  Decimal inflow;      // sum of the month's non-negative amounts
  Decimal outflow;     // sum of the absolute values of its negative amounts
  friend bool operator==(const MonthlyFlow&, const MonthlyFlow&) = default;
};

struct FlowTotals {
  Decimal inflow;
  Decimal outflow;
  Decimal net;  // inflow - outflow
  friend bool operator==(const FlowTotals&, const FlowTotals&) = default;
};

struct SeriesPoint {
  int64_t time = 0;  // on the caller's clock
  double value = 0;
};

struct MoverInput {
  std::string name;
  std::vector<SeriesPoint> series;  // ascending by time
  double quantity = 0;
  Currency currency = Currency::USD;  // the series' prices
};

struct Mover {
  std::string name;
  double window_return = 0;  // a fraction
  double value_change = 0;   // (last - first) x quantity, in `currency`
  Currency currency = Currency::USD;
  friend bool operator==(const Mover&, const Mover&) = default;
};

// One entry per month from the first to the last month present, gaps filled with zeros.
// Movements dated before `start` are ignored.
std::vector<MonthlyFlow> monthly_flows(std::span<const CashMovement> movements,
                                       std::optional<Date> start = std::nullopt);
FlowTotals flow_totals(std::span<const MonthlyFlow> months);

// Input order kept; a position without two points in the window, or whose first value
// there is not a finite positive number or whose last is not finite, is left out. The window
// opens as every trailing figure does (time_range::opening_index): at the last point before
// `opens_before` (the close standing on its first day), else at its first from `start` on.
std::vector<Mover> window_movers(std::span<const MoverInput> positions,
                                 std::optional<int64_t> start = std::nullopt,
                                 std::optional<int64_t> opens_before = std::nullopt);
// Highest return first (stable; a total order, so a NaN cannot upset the sort).
std::vector<Mover> sort_movers(std::vector<Mover> movers);

// Highest amount first; equal amounts by name in byte order. Amounts compare by value.
std::vector<std::pair<std::string, Decimal>> sort_by_amount_then_name(
    std::vector<std::pair<std::string, Decimal>> rows);

// Highest amount first, by the decimal that `amount_of` reads from each row; rows of equal
// amount keep their order.
template <class Row, class AmountOf>
std::vector<Row> sort_by_amount_desc(std::vector<Row> rows, AmountOf amount_of) {
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const Row& a, const Row& b) { return amount_of(b) < amount_of(a); });
  return rows;
}

}  // namespace vek::core::perf_widgets
