/*
 * Computes monthly cash flows, window movers and list orderings, each from its arguments alone.
 * Movements become a gap-free run of months, which flow_totals can then add up; positions become
 * movers in input order, which sort_movers ranks as a separate step. Cash amounts stay in Decimal,
 * whereas mover figures are doubles and need checks for non-finite values.
 */
#include "core/perf_widgets.h"

#include <cmath>
#include <compare>
#include <map>

#include "core/chart/time_range.h"

namespace vek::core::perf_widgets {

std::vector<MonthlyFlow> monthly_flows(std::span<const CashMovement> movements, std::optional<Date> start) {
  std::map<std::pair<int32_t, uint32_t>, MonthlyFlow> buckets;
  for (const auto& m : movements) {
    if (start && m.date < *start) continue;
    const int32_t year = static_cast<int32_t>(m.date.year());
    const uint32_t month = static_cast<unsigned>(m.date.month());
    // The month gets its entry before the amount is added, so a month whose amounts are zero or
    // left out still counts towards the range.
    auto& bucket = buckets.try_emplace({year, month}, MonthlyFlow{year, month, {}, {}}).first->second;
    // An amount that would take the month's sum out of the decimal range is left out
    // rather than stop the program.
    Decimal& sum = m.amount.is_negative() ? bucket.outflow : bucket.inflow;
    if (auto s = sum.checked_add(m.amount.abs())) sum = *s;
  }
  std::vector<MonthlyFlow> out;
  if (buckets.empty()) return out;

  auto [year, month] = buckets.begin()->first;
  const auto last = buckets.rbegin()->first;
  // The map's order makes the first key the earliest month and the last the latest, so stepping
  // month by month must reach the end: 2023-11 and 2024-02 give four entries.
  for (;;) {
    auto it = buckets.find({year, month});
    out.push_back(it != buckets.end() ? it->second : MonthlyFlow{year, month, {}, {}});
    if (std::pair{year, month} == last) break;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return out;
}

FlowTotals flow_totals(std::span<const MonthlyFlow> months) {
  FlowTotals t;
  for (const auto& m : months) {
    // A month that would take a total out of the decimal range is left out of both.
    auto in = t.inflow.checked_add(m.inflow);
    auto out = t.outflow.checked_add(m.outflow);
    if (!in || !out) continue;
    t.inflow = *in;
    t.outflow = *out;
  }
  t.net = t.inflow - t.outflow;
  return t;
}

std::vector<Mover> window_movers(std::span<const MoverInput> positions, std::optional<int64_t> start,
                                 std::optional<int64_t> opens_before) {
  const auto as_time = [](std::optional<int64_t> t) {
    return t ? std::optional(static_cast<double>(*t)) : std::nullopt;
  };
  std::vector<Mover> out;
  for (const auto& p : positions) {
    const size_t open = time_range::opening_index(
        p.series.size(), [&](size_t i) { return p.series[i].time; }, as_time(start), as_time(opens_before));
    // Adding to open, rather than subtracting 2 from size(), avoids unsigned wraparound on series
    // shorter than two points.
    if (p.series.size() < open + 2) continue;
    const double first = p.series[open].value;
    const double last = p.series.back().value;
    if (!std::isfinite(first) || !(first > 0) || !std::isfinite(last)) continue;
    // The return ignores quantity while the value change carries its sign: 100 to 110 at quantity
    // -5 gives 0.1 and -50.
    out.push_back({p.name, last / first - 1.0, (last - first) * p.quantity, p.currency});
  }
  return out;
}

std::vector<Mover> sort_movers(std::vector<Mover> movers) {
  std::stable_sort(movers.begin(), movers.end(), [](const Mover& a, const Mover& b) {
    // Swapped arguments give descending order. A positive NaN ranks above infinity here, so it
    // comes first.
    return std::strong_order(b.window_return, a.window_return) < 0;
  });
  return movers;
}

std::vector<std::pair<std::string, Decimal>> sort_by_amount_then_name(
    std::vector<std::pair<std::string, Decimal>> rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return b.second < a.second;
    return a.first < b.first;
  });
  return rows;
}

}  // namespace vek::core::perf_widgets
