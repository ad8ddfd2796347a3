/*
 * Turns the text of OFX fields into typed values. Dates and decimals are parsed straight from the
 * string, while currency and symbol are looked up in a block's text through the tag scanner.
 * Unusable input ends as no value, or as the fallback for a currency. The symbol lookup also fills
 * a register that the caller owns and passes in.
 */
#include "data/import_ofx/values.h"

#include <chrono>
#include <utility>

#include "core/import.h"
#include "core/unicode.h"
#include "data/import_ofx/log_target.h"
#include "data/import_ofx/scan.h"
#include "log/log.h"

namespace vek::data::import_ofx {

namespace {

// The number written by `count` ASCII digits at `at`; none when any byte is not a digit.
std::optional<int> read_digits(std::string_view text, size_t at, size_t count) {
  int value = 0;
  // Reads without a bounds check, so the caller must know that at + count bytes exist;
  // parse_ofx_date tests for 8 and 14 first.
  for (size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<core::Currency> currency_of_code(std::string_view code, std::string_view warning) {
  if (auto currency = core::parse_currency(code)) return currency;
  log::warn(kLogTarget, std::string(warning), {{"code", std::string(code)}});
  return std::nullopt;
}

}  // namespace

std::optional<core::LocalDateTime> parse_ofx_date(std::string_view value) {
  using namespace std::chrono;
  // The cut comes before the length tests: "20240115[-5:EST]" has 16 bytes and would otherwise be
  // read for a time at "[-" and rejected, while the cut leaves 8 bytes and gives midnight.
  const size_t bracket = value.find('[');
  if (bracket != std::string_view::npos) value = value.substr(0, bracket);
  value = core::unicode::trim(value);
  if (value.size() < 8) return std::nullopt;
  const auto year = read_digits(value, 0, 4);
  const auto month = read_digits(value, 4, 2);
  const auto day = read_digits(value, 6, 2);
  if (!year || !month || !day) return std::nullopt;
  const year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                            std::chrono::day{static_cast<unsigned>(*day)}};
  // A year the clock cannot hold is as unreadable as an impossible date.
  const std::optional<core::LocalDateTime> start = core::start_of_day(date);
  if (!start) return std::nullopt;
  const core::LocalDateTime at = *start;
  // From 9 to 13 bytes the time is incomplete and ignored, so "202401151030" gives midnight of 15
  // January 2024.
  if (value.size() < 14) return at;
  const auto hour = read_digits(value, 8, 2);
  const auto minute = read_digits(value, 10, 2);
  const auto second = read_digits(value, 12, 2);
  if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  return at + hours{*hour} + minutes{*minute} + seconds{*second};
}

std::optional<core::Decimal> parse_decimal(std::string_view value) {
  const std::string_view trimmed = core::unicode::trim(value);
  if (auto parsed = core::Decimal::parse_plain(trimmed)) return *parsed;
  log::warn(kLogTarget, "failed to parse decimal from OFX", {{"value", std::string(value)}});
  return std::nullopt;
}

core::Currency resolve_currency(std::string_view block, core::Currency fallback) {
  // CURRENCY says the amounts are in CURSYM (CURRATE converts them to the statement's);
  // ORIGCURRENCY says they were converted already, so the fallback holds for it.
  if (const auto found = elements(block, "CURRENCY"); !found.empty()) {
    if (const auto code = element_value(found.front(), "CURSYM"))
      if (auto currency = currency_of_code(*code, "unrecognized ofx CURSYM; falling back")) return *currency;
  }
  // In an aggregate the text after the tag stops at the next tag and trims to nothing, so this
  // finds only a bare leaf such as EUR. An aggregate whose CURSYM is missing or unrecognised thus
  // ends at the fallback.
  const auto code = element_value(block, "CURRENCY");
  if (!code) return fallback;
  return currency_of_code(*code, "unrecognized ofx currency code; falling back").value_or(fallback);
}

std::string resolve_symbol(std::string_view block, const SecInfoMap& securities, SymbolRegister& symbols) {
  const auto unique_id = element_value(block, "UNIQUEID");
  if (!unique_id) return "";
  if (const auto it = securities.find(*unique_id); it != securities.end()) {
    if (auto ticker = core::import::normalize_symbol_cell(it->second.ticker)) {
      // The register copies the ticker here, so moving it out on return is harmless; the order
      // matters.
      symbols.emplace(*ticker, true);
      return std::move(*ticker);
    }
  }
  // Reached when the file does not describe the security, or when its ticker does not normalise to
  // a symbol.
  std::string symbol = core::unicode::to_upper(*unique_id);
  symbols.emplace(symbol, false);
  return symbol;
}

}  // namespace vek::data::import_ofx
