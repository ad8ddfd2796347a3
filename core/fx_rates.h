#pragma once
// Dated US-dollar exchange rates and the conversions through them.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/currency.h"
#include "core/datetime.h"
#include "core/decimal.h"

namespace vek::core {

// One stored exchange-rate row, as the repository reads it.
struct FxRateRow {
  Currency currency = Currency::USD;
  Date date;
  Decimal usd_per_unit;
  Instant fetched_at;
};

struct FxCoverage {
  std::vector<Currency> missing;  // required currencies without any rate, table order
  std::optional<Date> as_of;      // earliest of the latest rate dates of the others
  friend bool operator==(const FxCoverage&, const FxCoverage&) = default;
};

namespace fx {
// The currencies a view needs rates for: the given ones and the base, USD left out,
// GBX as GBP, each once, in table order.
std::vector<Currency> required_currencies(std::span<const Currency> currencies, Currency base);

// What a figure reads while no stored rate brings what it is made of into `base`, naming
// each currency left out in the order given: "No USD→EUR rate stored yet; figures show once
// rates arrive", "No USD→JPY, EUR→JPY or GBP→JPY rate …". The window and the agent say it alike.
std::string no_rate_text(std::span<const Currency> unconverted, Currency base);

// Why a figure made of amounts is unknown rather than zero: some of them no stored rate
// brings into `base` and none of them converts. None while anything converts (the figure
// is what could be valued) or nothing is left out.
std::optional<std::string> unknown_reason(std::span<const Currency> unconverted, bool any_converted,
                                          Currency base);
}  // namespace fx

// Dated US-dollar rates by currency. Immutable once built; share freely across threads.
class FxRates {
 public:
  using Entry = std::pair<Date, Decimal>;

  FxRates() = default;
  // Rows ordered by currency then date, as the repository gives them.
  static FxRates from_rows(std::span<const FxRateRow> rows);
  void insert(Currency c, Date d, Decimal usd_per_unit);  // appends; keep dates ascending

  // US dollars per unit: USD is 1, GBX is GBP's rate / 100.
  std::optional<Decimal> usd_per_unit(Currency c) const;
  // The rate in force on a date; a date before the first rate uses the first rate.
  std::optional<Decimal> usd_per_unit_on(Currency c, Date d) const;
  // Whether a stored rate on or before the date prices `c` (USD always).
  bool rated_on(Currency c, Date d) const;
  // Factor from `from` to `to` (target amount = source amount × factor); exactly 1 for
  // the same currency; none when a rate is missing or the target's rate is zero.
  std::optional<Decimal> cross_rate(Currency from, Currency to) const;
  std::optional<Decimal> cross_rate_on(Currency from, Currency to, Date d) const;
  // An amount in `amount_currency` expressed in `target`: unchanged for the same
  // currency, else times the latest cross rate.
  std::optional<Decimal> convert(Currency target, const Decimal& amount, Currency amount_currency) const;
  std::optional<Decimal> convert_amount(Currency target, const Decimal& amount,
                                        Currency amount_currency) const {
    return convert(target, amount, amount_currency);
  }
  FxCoverage coverage(std::span<const Currency> currencies, Currency base) const;

  const std::map<Currency, std::vector<Entry>>& rates() const { return rates_; }
  bool empty() const { return rates_.empty(); }

  friend bool operator==(const FxRates&, const FxRates&) = default;

 private:
  const std::vector<Entry>* list(Currency c) const;
  std::map<Currency, std::vector<Entry>> rates_;
};

}  // namespace vek::core
