/*
 * Answers lookups about currencies from one constant table whose row number is the enumerator's
 * value. Parsing scans a code array derived from that table at compile time and casts the matching
 * index back to the enumeration, while the accessors go the other way and index the table
 * directly. The enumeration and the table must therefore keep the same order.
 */
#include "core/currency.h"

#include <array>
#include <string>

#include "core/unicode.h"

namespace vek::core {

namespace {

struct CurrencyRow {
  std::string_view code;
  std::string_view symbol;
  uint32_t decimals;
};

// Inserting or moving a row without the same change in the enumeration shifts codes, symbols and
// decimals onto the wrong currencies.
constexpr std::array<CurrencyRow, kCurrencyCount> kCurrencyTable = {{
    {"USD", "$", 2},   {"EUR", "€", 2},   {"GBP", "£", 2},    {"GBX", "", 2},     {"CAD", "C$", 2},
    {"JPY", "¥", 0},   {"AUD", "A$", 2},  {"CHF", "CHF", 2},  {"CNY", "CN¥", 2},  {"HKD", "HK$", 2},
    {"SGD", "S$", 2},  {"INR", "₹", 2},   {"MXN", "MX$", 2},  {"BRL", "R$", 2},   {"SEK", "kr", 2},
    {"NOK", "kr", 2},  {"DKK", "kr", 2},  {"NZD", "NZ$", 2},  {"KRW", "₩", 0},    {"TWD", "NT$", 2},
    {"ZAR", "R", 2},   {"PLN", "zł", 2},  {"ILS", "₪", 2},    {"TRY", "₺", 2},    {"CZK", "Kč", 2},
    {"HUF", "Ft", 2},  {"THB", "฿", 2},   {"MYR", "RM", 2},   {"IDR", "Rp", 2},   {"PHP", "₱", 2},
    {"AED", "AED", 2}, {"SAR", "SAR", 2}, {"CLP", "CLP$", 0}, {"COP", "COL$", 2}, {"PEN", "S/", 2},
    {"ISK", "kr", 0},
}};

constexpr std::array<std::string_view, kCurrencyCount> kCurrencyCodes = [] {
  std::array<std::string_view, kCurrencyCount> a{};
  for (size_t i = 0; i < a.size(); ++i) a[i] = kCurrencyTable[i].code;
  return a;
}();

constexpr std::array<Currency, kCurrencyCount> kAllCurrencies = [] {
  std::array<Currency, kCurrencyCount> a{};
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<Currency>(i);
  return a;
}();

constexpr size_t currency_index(Currency c) { return static_cast<size_t>(c); }

}  // namespace

std::optional<Currency> parse_currency(std::string_view text) {
  // Length is counted in bytes after trimming, so " usd " passes and "US" does not.
  std::string_view t = unicode::trim(text);
  if (t.size() != 3) return std::nullopt;
  // Must come before the upper-casing, which would turn "GBp" into "GBP", a different currency;
  // "gbp" still gives GBP and "gbx" gives GBX.
  if (t == "GBp") return Currency::GBX;
  std::string up = unicode::ascii_upper(t);
  for (size_t i = 0; i < kCurrencyCodes.size(); ++i)
    if (kCurrencyCodes[i] == up) return static_cast<Currency>(i);
  return std::nullopt;
}

// Both spans view constants with static storage, so they stay valid for the whole run.
std::span<const Currency> all_currencies() { return kAllCurrencies; }
std::span<const std::string_view> currency_codes() { return kCurrencyCodes; }
// The index is not checked here or in the next two accessors: c must be a declared enumerator.
std::string_view code(Currency c) { return kCurrencyTable[currency_index(c)].code; }
std::string_view symbol(Currency c) { return kCurrencyTable[currency_index(c)].symbol; }
uint32_t decimals(Currency c) { return kCurrencyTable[currency_index(c)].decimals; }

}  // namespace vek::core
