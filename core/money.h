#pragma once
// Currencies, exact money amounts, their text forms, and dated US-dollar exchange rates.
//
// Sign of stored transaction amounts: an amount is positive when cash leaves the
// account (a purchase, a fee) and negative when cash arrives (a sale, a dividend).
// Statement import, the value history's flows and every store use this one convention.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/decimal.h"
#include "core/json.h"

namespace vek::core {

// One of 36 ISO 4217 codes. The enumeration order is the order of every list of
// codes shown or sorted and the key order of every map keyed by currency.
struct Currency {
  enum Code : uint8_t {
    USD, EUR, GBP, GBX, CAD, JPY, AUD, CHF, CNY, HKD, SGD, INR, MXN, BRL, SEK, NOK, DKK, NZD,
    KRW, TWD, ZAR, PLN, ILS, TRY, CZK, HUF, THB, MYR, IDR, PHP, AED, SAR, CLP, COP, PEN, ISK,
  };
  static constexpr size_t kCount = 36;

  Code value = USD;

  constexpr Currency() = default;
  constexpr Currency(Code c) : value(c) {}  // NOLINT: codes convert implicitly

  // Lenient reading of codes from statements, market data and stored columns: white
  // space trimmed, "GBp" exactly means GBX, otherwise ASCII case-insensitive.
  static std::optional<Currency> parse(std::string_view text);
  // All 36 in table order.
  static std::span<const Currency> all();
  // The 36 codes in table order, for error texts.
  static std::span<const std::string_view> codes();

  std::string_view code() const;
  // Display symbol; GBX has none (its "p" follows the number).
  std::string_view symbol() const;
  // Fractional digits of display: 0 for JPY, KRW, CLP and ISK, else 2.
  uint32_t decimals() const;

  friend constexpr bool operator==(Currency a, Currency b) { return a.value == b.value; }
  friend constexpr auto operator<=>(Currency a, Currency b) { return a.value <=> b.value; }
};

// The JSON form of a currency: exactly one of the 36 upper-case codes.
json::JResult<Currency> read_currency(const json::Value& v);

struct Money {
  Decimal amount;
  Currency currency;

  // Display text: $1,234.56, -€0.10, CHF 1,000.00, ¥1,235, 1,234.50p.
  std::string fmt() const;

  friend bool operator==(const Money&, const Money&) = default;
};

// {"amount":"12.50","currency":"GBP"}: compact, amount as decimal text with its scale.
std::string money_to_json(const Money& m);
void write_money(json::Writer& w, const Money& m);
// Takes the object in any member order or the two-element array [amount, currency].
json::JResult<Money> money_from_json(std::string_view text);
json::JResult<Money> read_money(const json::Value& v);

// Halves to even at two fractional digits.
Decimal round_to_cents(const Decimal& value);

// One stored exchange-rate row, as the repository reads it.
struct FxRateRow {
  Currency currency;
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

 private:
  const std::vector<Entry>* list(Currency c) const;
  std::map<Currency, std::vector<Entry>> rates_;
};

}  // namespace vek::core
