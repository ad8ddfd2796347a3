#include "core/money.h"

#include <algorithm>
#include <array>

#include "core/money_fmt.h"
#include "core/unicode.h"

namespace vek::core {

namespace {

struct CurrencyRow {
  std::string_view code;
  std::string_view symbol;
  uint32_t decimals;
};

constexpr std::array<CurrencyRow, Currency::kCount> kCurrencyTable = {{
    {"USD", "$", 2},    {"EUR", "€", 2},   {"GBP", "£", 2},    {"GBX", "", 2},
    {"CAD", "C$", 2},   {"JPY", "¥", 0},   {"AUD", "A$", 2},   {"CHF", "CHF", 2},
    {"CNY", "CN¥", 2},  {"HKD", "HK$", 2}, {"SGD", "S$", 2},   {"INR", "₹", 2},
    {"MXN", "MX$", 2},  {"BRL", "R$", 2},  {"SEK", "kr", 2},   {"NOK", "kr", 2},
    {"DKK", "kr", 2},   {"NZD", "NZ$", 2}, {"KRW", "₩", 0},    {"TWD", "NT$", 2},
    {"ZAR", "R", 2},    {"PLN", "zł", 2},  {"ILS", "₪", 2},    {"TRY", "₺", 2},
    {"CZK", "Kč", 2},   {"HUF", "Ft", 2},  {"THB", "฿", 2},    {"MYR", "RM", 2},
    {"IDR", "Rp", 2},   {"PHP", "₱", 2},   {"AED", "AED", 2},  {"SAR", "SAR", 2},
    {"CLP", "CLP$", 0}, {"COP", "COL$", 2}, {"PEN", "S/", 2},  {"ISK", "kr", 0},
}};

constexpr std::array<std::string_view, Currency::kCount> kCurrencyCodes = [] {
  std::array<std::string_view, Currency::kCount> a{};
  for (size_t i = 0; i < a.size(); ++i) a[i] = kCurrencyTable[i].code;
  return a;
}();

constexpr std::array<Currency, Currency::kCount> kAllCurrencies = [] {
  std::array<Currency, Currency::kCount> a{};
  for (size_t i = 0; i < a.size(); ++i) a[i] = Currency(static_cast<Currency::Code>(i));
  return a;
}();

constexpr std::string_view kMoneyJsonFields[] = {"amount", "currency"};

}  // namespace

std::optional<Currency> Currency::parse(std::string_view text) {
  std::string_view t = unicode::trim(text);
  if (t.size() != 3) return std::nullopt;
  if (t == "GBp") return Currency(GBX);
  std::string up = unicode::ascii_upper(t);
  for (size_t i = 0; i < kCurrencyCodes.size(); ++i)
    if (kCurrencyCodes[i] == up) return Currency(static_cast<Code>(i));
  return std::nullopt;
}

std::span<const Currency> Currency::all() { return kAllCurrencies; }
std::span<const std::string_view> Currency::codes() { return kCurrencyCodes; }
std::string_view Currency::code() const { return kCurrencyTable[value].code; }
std::string_view Currency::symbol() const { return kCurrencyTable[value].symbol; }
uint32_t Currency::decimals() const { return kCurrencyTable[value].decimals; }

json::JResult<Currency> read_currency(const json::Value& v) {
  VEK_TRY(const size_t i, json::read_variant(v, kCurrencyCodes));
  return Currency(static_cast<Currency::Code>(i));
}

std::string Money::fmt() const {
  const uint32_t places = currency.decimals();
  std::string text = amount.abs().round_dp(places).to_string();
  // Pad to exactly `places` fractional digits.
  size_t point = text.find('.');
  size_t have = point == std::string::npos ? 0 : text.size() - point - 1;
  if (places > 0 && point == std::string::npos) text.push_back('.');
  text.append(places > have ? places - have : 0, '0');

  point = text.find('.');
  std::string integer = money_fmt::group_digits(text.substr(0, point));
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  const std::string sign = amount.is_negative() ? "-" : "";

  if (currency == Currency::GBX)
    return sign + integer + (fraction.empty() ? "" : "." + fraction) + "p";
  std::string prefix(currency.symbol());
  if (unicode::all_alphabetic(prefix)) prefix.push_back(' ');
  return sign + prefix + integer + (fraction.empty() ? "" : "." + fraction);
}

void write_money(json::Writer& w, const Money& m) {
  w.begin_object().key("amount").decimal(m.amount).key("currency").string(m.currency.code()).end_object();
}

std::string money_to_json(const Money& m) {
  json::Writer w;
  write_money(w, m);
  return w.take();
}

json::JResult<Money> read_money(const json::Value& v) {
  VEK_TRY(const json::Fields f, json::Fields::bind(v, "Money", kMoneyJsonFields));
  VEK_TRY(Decimal amount, f.required(0, json::read_decimal));
  VEK_TRY(Currency currency, f.required(1, read_currency));
  return Money{std::move(amount), currency};
}

json::JResult<Money> money_from_json(std::string_view text) {
  VEK_TRY(const json::Value v, json::parse(text));
  return read_money(v);
}

Decimal round_to_cents(const Decimal& value) { return value.round_dp(2).normalize(); }

std::vector<Currency> fx::required_currencies(std::span<const Currency> currencies, Currency base) {
  std::array<bool, Currency::kCount> need{};
  auto add = [&](Currency c) {
    if (c == Currency::GBX) c = Currency::GBP;
    if (c != Currency::USD) need[c.value] = true;
  };
  for (Currency c : currencies) add(c);
  add(base);
  std::vector<Currency> out;
  for (size_t i = 0; i < need.size(); ++i)
    if (need[i]) out.emplace_back(static_cast<Currency::Code>(i));
  return out;
}

FxRates FxRates::from_rows(std::span<const FxRateRow> rows) {
  FxRates r;
  for (const auto& row : rows) r.insert(row.currency, row.date, row.usd_per_unit);
  return r;
}

void FxRates::insert(Currency c, Date d, Decimal usd_per_unit) {
  rates_[c].emplace_back(d, usd_per_unit);
}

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
  auto it = std::upper_bound(l->begin(), l->end(), d,
                             [](const Date& day, const Entry& e) { return day < e.first; });
  if (it == l->begin()) return l->front().second;  // before the first known rate
  return std::prev(it)->second;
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
    if (!out.as_of || latest < *out.as_of) out.as_of = latest;
  }
  return out;
}

}  // namespace vek::core
