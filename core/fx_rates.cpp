/*
 * Keeps, per currency, a list of dated US dollar values of one unit and derives every other rate
 * from it through the dollar. Rows go in through from_rows or insert, which append without
 * sorting, so each currency's rows must arrive in ascending date order: the latest rate is read
 * from the back and dated lookups search by halves. USD counts as 1 and GBX as a hundredth of GBP,
 * so neither needs stored rows. A rate that can't be worked out comes back as nullopt.
 */
#include "core/fx_rates.h"

#include <algorithm>
#include <array>

#include "core/spoken_list.h"

namespace vek::core {

std::string fx::no_rate_text(std::span<const Currency> unconverted, Currency base) {
  const std::string pairs = spoken_list(
      unconverted, [base](Currency c) { return std::string(code(c)) + "\u2192" + std::string(code(base)); },
      " or ");
  return "No " + pairs + " rate stored yet; figures show once rates arrive";
}

// One converted amount is enough to suppress the reason, even if other currencies failed.
std::optional<std::string> fx::unknown_reason(std::span<const Currency> unconverted, bool any_converted,
                                              Currency base) {
  if (any_converted || unconverted.empty()) return std::nullopt;
  return no_rate_text(unconverted, base);
}

std::vector<Currency> fx::required_currencies(std::span<const Currency> currencies, Currency base) {
  std::array<bool, kCurrencyCount> need{};
  auto add = [&](Currency c) {
    // Pence are priced from the pound's rows, so GBX and GBP together ask for GBP once.
    if (c == Currency::GBX) c = Currency::GBP;
    if (c != Currency::USD) need[static_cast<size_t>(c)] = true;
  };
  for (Currency c : currencies) add(c);
  add(base);
  std::vector<Currency> out;
  // Walking the flags yields each currency once, in enum order whatever the input order.
  for (size_t i = 0; i < need.size(); ++i)
    if (need[i]) out.emplace_back(static_cast<Currency>(i));
  return out;
}

FxRates FxRates::from_rows(std::span<const FxRateRow> rows) {
  FxRates r;
  for (const auto& row : rows) r.insert(row.currency, row.date, row.usd_per_unit);
  return r;
}

void FxRates::insert(Currency c, Date d, Decimal usd_per_unit) { rates_[c].emplace_back(d, usd_per_unit); }

// Null stands for an empty list too, so callers may use front() and back() unchecked.
const std::vector<FxRates::Entry>* FxRates::list(Currency c) const {
  auto it = rates_.find(c);
  if (it == rates_.end() || it->second.empty()) return nullptr;
  return &it->second;
}

std::optional<Decimal> FxRates::usd_per_unit(Currency c) const {
  if (c == Currency::USD) return Decimal(1);
  if (c == Currency::GBX) {
    auto gbp = usd_per_unit(Currency::GBP);
    if (!gbp) return std::nullopt;
    return *gbp * dec("0.01");
  }
  const auto* l = list(c);
  if (!l) return std::nullopt;
  return l->back().second;
}

std::optional<Decimal> FxRates::usd_per_unit_on(Currency c, Date d) const {
  if (c == Currency::USD) return Decimal(1);
  if (c == Currency::GBX) {
    auto gbp = usd_per_unit_on(Currency::GBP, d);
    if (!gbp) return std::nullopt;
    return *gbp * dec("0.01");
  }
  const auto* l = list(c);
  if (!l) return std::nullopt;
  // Finds the first entry after d; the one before it is the rate in force. With rates on the 1st
  // and 5th, the 3rd gets the 1st's. Of several rows for one day, the last inserted wins.
  auto it = std::upper_bound(l->begin(), l->end(), d,
                             [](const Date& day, const Entry& e) { return day < e.first; });
  if (it == l->begin()) return l->front().second;  // before the first known rate
  return std::prev(it)->second;
}

// False for days before the first rate, where usd_per_unit_on still answers with that first rate.
bool FxRates::rated_on(Currency c, Date d) const {
  if (c == Currency::USD) return true;
  if (c == Currency::GBX) c = Currency::GBP;
  const auto* l = list(c);
  return l && !(d < l->front().first);
}

namespace {
std::optional<Decimal> fx_factor(const std::optional<Decimal>& from, const std::optional<Decimal>& to) {
  if (!from || !to || to->is_zero()) return std::nullopt;
  return from->checked_div(*to);
}
}  // namespace

std::optional<Decimal> FxRates::cross_rate(Currency from, Currency to) const {
  if (from == to) return Decimal(1);
  auto f = usd_per_unit(from);
  if (!f) return std::nullopt;
  // With GBP at 1.25 dollars, GBP to GBX is 1.25 / 0.0125 = 100.
  return fx_factor(f, usd_per_unit(to));
}

std::optional<Decimal> FxRates::cross_rate_on(Currency from, Currency to, Date d) const {
  if (from == to) return Decimal(1);
  auto f = usd_per_unit_on(from, d);
  if (!f) return std::nullopt;
  return fx_factor(f, usd_per_unit_on(to, d));
}

std::optional<Decimal> FxRates::convert(Currency target, const Decimal& amount,
                                        Currency amount_currency) const {
  if (target == amount_currency) return amount;
  auto rate = cross_rate(amount_currency, target);
  if (!rate) return std::nullopt;
  return amount.checked_mul(*rate);
}

FxCoverage FxRates::coverage(std::span<const Currency> currencies, Currency base) const {
  FxCoverage out;
  for (Currency c : fx::required_currencies(currencies, base)) {
    const auto* l = list(c);
    if (!l) {
      out.missing.push_back(c);
      continue;
    }
    Date latest = l->back().first;
    // Keeps the oldest of the latest dates, so the stalest currency sets as_of; it stays unset
    // when no required currency has rates.
    if (!out.as_of || latest < *out.as_of) out.as_of = latest;
  }
  return out;
}

}  // namespace vek::core
