#include "core/money_shares.h"

#include <algorithm>
#include <numeric>

#include "core/decimal.h"

namespace vek::core::money_shares {

namespace {

std::optional<Decimal> unit_of(uint32_t places) {
  Decimal unit(1);
  for (uint32_t i = 0; i < places; ++i) {
    const std::optional<Decimal> next = unit.checked_mul(Decimal(10));
    if (!next) return std::nullopt;
    unit = *next;
  }
  return unit;
}

}  // namespace

std::optional<std::vector<Decimal>> shared_amounts(std::span<const Decimal> amounts, uint32_t places,
                                                   const Sharing& sharing) {
  const std::optional<Decimal> unit = unit_of(places);
  if (!unit) return std::nullopt;
  const auto settled = [&](size_t i) { return sharing.settled == i; };
  std::vector<int64_t> units;
  std::vector<Decimal> moved;  // what the rounding added, in units
  units.reserve(amounts.size());
  moved.reserve(amounts.size());
  Decimal sum;
  int64_t taken = 0;
  for (const Decimal& a : amounts) {
    const std::optional<Decimal> scaled = a.checked_mul(*unit);
    const std::optional<Decimal> next = scaled ? sum.checked_add(*scaled) : std::nullopt;
    if (!next) return std::nullopt;
    const Decimal rounded = scaled->round_dp(0);
    const std::optional<int64_t> n = rounded.to_i64();
    if (!n || *n > (int64_t(1) << 62) || *n < -(int64_t(1) << 62)) return std::nullopt;
    sum = *next;
    taken += *n;
    units.push_back(*n);
    moved.push_back(rounded.checked_sub(*scaled).value_or(Decimal()));
  }
  std::optional<Decimal> whole = sum;
  if (sharing.total) whole = sharing.total->checked_mul(*unit);
  const std::optional<int64_t> target = whole ? whole->round_dp(0).to_i64() : std::nullopt;
  if (!target || *target > (int64_t(1) << 62) || *target < -(int64_t(1) << 62)) return std::nullopt;
  const int64_t missing = *target - taken;
  const int64_t step = missing < 0 ? -1 : 1;
  int64_t left = missing < 0 ? -missing : missing;
  // A row rounded down takes a unit first when units are missing, one rounded up gives one
  // first when there are too many: `pull` is how far the rounding moved it the other way.
  std::vector<Decimal> pull(amounts.size());
  for (size_t i = 0; i < amounts.size(); ++i) pull[i] = step > 0 ? Decimal() - moved[i] : moved[i];
  std::vector<size_t> order(amounts.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pull[b] < pull[a]; });
  // The rows of each amount, found once so a long list stays n log n; a settled row is a tie
  // of its own.
  std::vector<size_t> by_amount(amounts.size());
  std::iota(by_amount.begin(), by_amount.end(), size_t{0});
  std::stable_sort(by_amount.begin(), by_amount.end(),
                   [&](size_t a, size_t b) { return amounts[a] < amounts[b]; });
  std::vector<std::vector<size_t>> ties;
  std::vector<size_t> tie_of(amounts.size());
  std::optional<size_t> run;  // the tie of the amount last seen
  for (const size_t i : by_amount) {
    const bool fresh = settled(i) || !run || amounts[ties[*run].front()] != amounts[i];
    if (fresh) ties.emplace_back();
    if (fresh && !settled(i)) run = ties.size() - 1;
    ties[settled(i) || !run ? ties.size() - 1 : *run].push_back(i);
    tie_of[i] = settled(i) ? ties.size() - 1 : *run;
  }
  // Equal amounts move together or not at all, so two equal rows never read apart; a tie that
  // cannot all move leaves the unit to the next row.
  std::vector<bool> seen(amounts.size(), false), took(amounts.size(), false);
  if (sharing.settled && *sharing.settled < amounts.size()) took[*sharing.settled] = true;
  for (size_t at = 0; at < order.size() && left > 0; ++at) {
    const size_t i = order[at];
    if (seen[i] || settled(i)) continue;
    const std::vector<size_t>& equal = ties[tie_of[i]];
    for (const size_t k : equal) seen[k] = true;
    if (!pull[i].is_positive() || int64_t(equal.size()) > left) continue;
    for (const size_t k : equal) {
      units[k] += step;
      took[k] = true;
    }
    left -= int64_t(equal.size());
  }
  // Units no whole tie could take go down the same order, the earlier row first.
  for (size_t at = 0; at < order.size() && left > 0; ++at) {
    if (took[order[at]]) continue;
    units[order[at]] += step;
    took[order[at]] = true;
    --left;
  }
  // More units than rows can take (only past any real sum of rounded rows, or a total far
  // from theirs) cannot be shared.
  if (left > 0) return std::nullopt;
  std::vector<Decimal> out;
  out.reserve(units.size());
  for (const int64_t n : units) {
    const std::optional<Decimal> shown = Decimal(n).checked_div(*unit);
    if (!shown) return std::nullopt;
    out.push_back(shown->rescale(places).value_or(*shown));
  }
  return out;
}

}  // namespace vek::core::money_shares
