/*
 * Turns the text of a manual positions form into holding snapshot rows, or into one message for
 * the user. The date is checked first, then either the single account value or the positions in
 * order. The first problem ends the work and drops the rows built so far, so a caller gets a full
 * set or none.
 */
#include "app/logic/views/accounts/dated_positions.h"

#include <algorithm>
#include <utility>

#include "core/datetime.h"
#include "core/unicode.h"

namespace vek::app::accounts {

namespace {
namespace dated_positions_detail {

// `at` must be inside the text. `width` receives the bytes to step over, two for a no-break space
// in UTF-8. At the last byte the two-byte slice is cut short and cannot match.
bool dropped_from_amount(std::string_view text, size_t at, size_t& width) {
  const char c = text[at];
  width = 1;
  if (c == ' ' || c == '$' || c == ',') return true;
  if (text.substr(at, 2) == "\u00a0") {
    width = 2;
    return true;
  }
  return false;
}

// Folds a to z only; other bytes must be equal, so accented letters differ by case.
bool ascii_equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace dated_positions_detail
}  // namespace

// "$1,234.50" is read as 1234.50. A comma is dropped wherever it stands, so "1,5" is 15, and text
// with nothing left, such as "$", gives none.
std::optional<core::Decimal> parse_decimal_input(std::string_view text) {
  namespace d = dated_positions_detail;
  text = core::unicode::trim(text);
  std::string kept;
  kept.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t width = 1;
    if (!d::dropped_from_amount(text, at, width)) kept.push_back(text[at]);
    at += width;
  }
  if (kept.empty()) return std::nullopt;
  auto parsed = core::Decimal::parse(kept);
  if (!parsed) return std::nullopt;
  return parsed.value();
}

std::string resolve_security_id(std::string_view ticker, const std::vector<std::string>& known_sorted) {
  const std::string_view typed = core::unicode::trim(ticker);
  // The list must be in ascending order for this search. An exact spelling wins over one that
  // differs only in case, and an unknown ticker becomes its own id in upper case.
  if (std::binary_search(known_sorted.begin(), known_sorted.end(), typed)) return std::string(typed);
  for (const std::string& id : known_sorted)
    if (dated_positions_detail::ascii_equal_folded(id, typed)) return id;
  return core::unicode::to_upper(typed);
}

Result<std::vector<data::repo::HoldingSnapshot>, std::string> snapshot_rows(
    const SnapshotInput& input, const std::vector<std::string>& known_sorted) {
  using data::repo::HoldingSnapshot;
  const auto date = core::parse_date(core::unicode::trim(input.date_text));
  if (!date) return Err(std::string("Enter the date as YYYY-MM-DD."));
  auto row = [&](std::string security, core::Decimal quantity, core::Decimal cost) {
    HoldingSnapshot r;
    r.account_id = core::AccountId(input.account_id);
    r.security_id = core::SecurityId(std::move(security));
    r.as_of = date.value();
    r.quantity = quantity;
    r.cost_basis = cost;
    r.currency = input.currency;
    r.source = "manual";
    return r;
  };
  std::vector<HoldingSnapshot> out;
  if (input.total_value_only) {
    const auto total = parse_decimal_input(input.account_value_text);
    if (!total || total->is_negative()) return Err(std::string("Enter the account value as a number."));
    // A bare account value becomes one row of quantity 1 whose cost basis and value are both the
    // total. The typed positions are ignored.
    HoldingSnapshot r =
        row(input.account_id + std::string(data::repo::kValueSuffix), core::Decimal(1), *total);
    r.value = *total;
    out.push_back(std::move(r));
    return out;
  }
  for (const PositionInput& p : input.rows) {
    const std::string ticker(core::unicode::trim(p.ticker));
    if (ticker.empty()) {
      // A wholly blank line is skipped, but a quantity or basis without a ticker is an error, so
      // typed numbers are not lost silently.
      if (!core::unicode::trim(p.quantity).empty() || !core::unicode::trim(p.cost_basis).empty())
        return Err(std::string("Every position needs a ticker."));
      continue;
    }
    const auto quantity = parse_decimal_input(p.quantity);
    if (!quantity) return Err("Enter a quantity for " + ticker + ".");
    const auto cost = parse_decimal_input(p.cost_basis);
    if (!cost) return Err("Enter a cost basis for " + ticker + ".");
    // Zero is accepted for both.
    if (quantity->is_negative() || cost->is_negative())
      return Err(ticker + " cannot have a negative quantity or basis.");
    out.push_back(row(resolve_security_id(ticker, known_sorted), *quantity, *cost));
  }
  if (out.empty()) return Err(std::string("Add at least one position before saving."));
  return out;
}

}  // namespace vek::app::accounts
