#pragma once
// The 36 currencies amounts are kept in: codes, symbols and display places.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vek::core {

// One of 36 ISO 4217 codes. The enumeration order is the order of every list of codes
// shown or sorted and the key order of every map keyed by currency.
enum class Currency : uint8_t {
  USD,
  EUR,
  GBP,
  GBX,
  CAD,
  JPY,
  AUD,
  CHF,
  CNY,
  HKD,
  SGD,
  INR,
  MXN,
  BRL,
  SEK,
  NOK,
  DKK,
  NZD,
  KRW,
  TWD,
  ZAR,
  PLN,
  ILS,
  TRY,
  CZK,
  HUF,
  THB,
  MYR,
  IDR,
  PHP,
  AED,
  SAR,
  CLP,
  COP,
  PEN,
  ISK,
};
inline constexpr size_t kCurrencyCount = 36;

// Lenient reading of codes from statements, market data and stored columns: white space
// trimmed, "GBp" exactly means GBX, otherwise ASCII case-insensitive.
std::optional<Currency> parse_currency(std::string_view text);
// All 36 in table order.
std::span<const Currency> all_currencies();
// The 36 codes in table order, for error texts.
std::span<const std::string_view> currency_codes();

std::string_view code(Currency c);
// Display symbol; GBX has none (its "p" follows the number).
std::string_view symbol(Currency c);
// Fractional digits of display: 0 for JPY, KRW, CLP and ISK, else 2.
uint32_t decimals(Currency c);

}  // namespace vek::core
