#include "data/history/dated_position_series.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>

#include "core/account_labels.h"
#include "core/account_order.h"
#include "data/clock.h"

namespace vek::data::history {

namespace {

using core::Date;
using core::Decimal;

// One security's rows of an account, in as-of order.
using SecurityRows = std::vector<const data::repo::HoldingSnapshot*>;

std::optional<Decimal> close_on_or_before(const BarsBySecurity& bars, const std::string& security, Date d) {
  auto it = bars.find(core::SecurityId(security));
  if (it == bars.end()) return std::nullopt;
  const core::valuation::PriceSeries& s = it->second;
  // The first bar of a later day, then the one before it.
  const core::Instant next_day(std::chrono::sys_days(d) + std::chrono::days(1));
  const size_t after =
      static_cast<size_t>(std::lower_bound(s.ts.begin(), s.ts.end(), next_day) - s.ts.begin());
  if (after == 0) return std::nullopt;
  return s.close_at(after - 1);
}

std::optional<Decimal> contribution(const SecurityRows& rows, const std::string& security, Date d,
                                    const BarsBySecurity& bars, const core::FxRates& fx,
                                    core::Currency base) {
  const data::repo::HoldingSnapshot* row = nullptr;
  for (const auto* r : rows)
    if (r->as_of <= d && (!row || r->as_of >= row->as_of)) row = r;
  if (!row) return std::nullopt;
  std::optional<Decimal> amount = row->value;
  if (!amount) {
    auto close = close_on_or_before(bars, security, d);
    if (!close) return std::nullopt;
    amount = row->quantity.checked_mul(*close);
    if (!amount) return std::nullopt;
  }
  if (row->currency == base) return amount;
  auto rate = fx.cross_rate_on(row->currency, base, d);
  if (!rate) return std::nullopt;
  return amount->checked_mul(*rate);
}

// Account id → security id → rows, the security groups in first-seen order.
using SecurityGroups = std::vector<std::pair<std::string, SecurityRows>>;
std::map<std::string, SecurityGroups> grouped_rows(std::span<const data::repo::HoldingSnapshot> rows) {
  std::map<std::string, SecurityGroups> grouped;
  for (const auto& r : rows) {
    auto& groups = grouped[r.account_id.str()];
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&](const auto& p) { return p.first == r.security_id.str(); });
    if (g == groups.end()) g = groups.insert(groups.end(), {r.security_id.str(), {}});
    g->second.push_back(&r);
  }
  return grouped;
}

// An account's value on a day: each security's latest row then, summed.
Decimal value_on(const SecurityGroups& groups, Date d, const BarsBySecurity& bars, const core::FxRates& fx,
                 core::Currency base) {
  Decimal value;
  for (const auto& [security, security_rows] : groups) {
    auto part = contribution(security_rows, security, d, bars, fx, base);
    if (auto sum = part ? value.checked_add(*part) : std::nullopt) value = *sum;
  }
  return value;
}

}  // namespace

std::vector<core::ledger_cash::Appearance> appearances(std::span<const core::Account> accounts,
                                                       std::span<const data::repo::HoldingSnapshot> rows,
                                                       const BarsBySecurity& bars, const core::FxRates& fx,
                                                       core::Currency base) {
  std::vector<core::ledger_cash::Appearance> out;
  if (rows.empty()) return out;
  const std::map<std::string, SecurityGroups> grouped = grouped_rows(rows);
  std::vector<const core::Account*> kept;
  for (const core::Account& a : accounts)
    if (a.tracking == core::Tracking::Snapshot) kept.push_back(&a);
  std::sort(kept.begin(), kept.end(), [](const auto* a, const auto* b) { return a->id.str() < b->id.str(); });
  for (const core::Account* account : kept) {
    const auto groups = grouped.find(account->id.str());
    if (groups == grouped.end()) continue;
    // Its value changes only on the days of its rows.
    std::set<Date> days;
    for (const auto& [security, security_rows] : groups->second)
      for (const auto* r : security_rows) days.insert(r->as_of);
    bool held = false;
    for (const Date d : days) {
      const Decimal value = value_on(groups->second, d, bars, fx, base);
      if (!held && value.is_positive()) out.push_back({account->id.str(), d, value});
      held = value.is_positive();
    }
  }
  return out;
}

CombinedSeries combine_total_series(const core::DatedSeries& portfolio,
                                    std::span<const core::Account> accounts,
                                    std::span<const data::repo::HoldingSnapshot> rows,
                                    const BarsBySecurity& bars, const core::FxRates& fx, core::Currency base,
                                    core::Date today, std::map<std::string, core::DatedSeries>& series,
                                    Legend& shared) {
  if (accounts.empty() || rows.empty()) return {portfolio, {}};

  std::vector<core::Account> sorted(accounts.begin(), accounts.end());
  std::stable_sort(sorted.begin(), sorted.end(), core::account_order);
  const std::map<std::string, SecurityGroups> grouped = grouped_rows(rows);

  // Each grid date's time: the portfolio's last point of that date, so an account's points
  // share their seconds with the ledger accounts' (a sum per second then adds them up rather
  // than interleaving zeros); midnight when the rows and today make the grid.
  std::map<Date, int64_t> grid;
  if (!portfolio.empty()) {
    for (const auto& p : portfolio) {
      const int64_t t = p.time;
      auto [it, fresh] = grid.try_emplace(data::utc_date_of(t), t);
      if (!fresh) it->second = std::max(it->second, t);
    }
  } else {
    for (const auto& r : rows) grid.try_emplace(r.as_of, core::utc_midnight(r.as_of));
    grid.try_emplace(today, core::utc_midnight(today));
  }

  // Alike accounts are told apart in the legend as the pickers tell them.
  const std::map<std::string, std::string> names = core::distinct_account_names(accounts);
  CombinedSeries out;
  std::map<Date, Decimal> totals;
  for (const core::Account& account : sorted) {
    auto groups = grouped.find(account.id.str());
    if (groups == grouped.end()) continue;
    core::DatedSeries values;
    std::optional<Decimal> first_positive;
    core::DatedSeries growth;
    for (const auto& [d, stamp] : grid) {
      const Decimal value = value_on(groups->second, d, bars, fx, base);
      values.push_back({stamp, value.to_double()});
      if (value.is_positive()) {
        if (!first_positive) first_positive = value;
        if (auto ratio = value.checked_div(*first_positive)) growth.push_back({stamp, ratio->to_double()});
      }
      if (auto sum = totals[d].checked_add(value)) totals[d] = *sum;
    }
    // No flows are known: each step's base is the value before it, and a value appearing
    // from nothing is money put in (its own base), as the account's own index takes it.
    core::DatedSeries bases;
    bases.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      const double before = i ? values[i - 1].value : 0.0;
      bases.push_back({values[i].time, before > 0 ? before : values[i].value});
    }
    series["__held__" + account.id.str()] = values;
    series["__base__" + account.id.str()] = std::move(bases);
    series["__val__" + account.id.str()] = std::move(values);
    if (first_positive) series[account.id.str()] = std::move(growth);
    std::pair<std::string, std::string> entry{account.id.str(), names.at(account.id.str())};
    if (std::none_of(shared.begin(), shared.end(), [&](const auto& e) { return e.first == entry.first; }))
      shared.push_back(entry);
    out.legend.push_back(std::move(entry));
  }

  if (out.legend.empty()) return {portfolio, {}};
  if (!portfolio.empty()) {
    out.total = portfolio;
    for (auto& p : out.total) {
      auto t = totals.find(data::utc_date_of(p.time));
      if (t != totals.end()) p.value += t->second.to_double();
    }
  } else {
    for (const auto& [d, total] : totals) out.total.push_back({core::utc_midnight(d), total.to_double()});
  }
  return out;
}

}  // namespace vek::data::history
