#pragma once
// The dated positions editor's save, without its signals: the typed texts of one snapshot
// (an as-of date and either the account's total value or a list of positions) checked in
// order and turned into the stored rows, or the first message that stops the save.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/amount_input.h"
#include "core/currency.h"
#include "core/decimal.h"
#include "core/error.h"
#include "core/result.h"
#include "data/repo/holding_snapshots.h"

namespace vek::app::accounts {

using core::amount_input::amount_refusal_reason;
using core::amount_input::AmountRefusal;
using core::amount_input::DecimalMark;
using core::amount_input::read_amount;

// An amount as read_amount reads it, for the value column, where any refusal shows as no
// value.
std::optional<core::Decimal> parse_decimal_input(std::string_view text,
                                                 DecimalMark mark = DecimalMark::Point);

// The stored id a typed ticker (trimmed) names: a known id equal to it first, then the first
// known id, in byte order, equal to it with ASCII letters folded, else the ticker in full
// Unicode upper case.
template <class V>
std::string resolve_security_id(std::string_view ticker, const std::map<std::string, V>& known);
std::string resolve_security_id(std::string_view ticker, const std::vector<std::string>& known_sorted);

// One row of the editor as typed.
struct PositionInput {
  std::string ticker;
  std::string quantity;
  std::string cost_basis;
};

// What the save reads.
struct SnapshotInput {
  std::string account_id;
  std::string date_text;
  std::optional<core::Date> today;  // a date after it is refused; none: no such bound
  bool total_value_only = false;
  std::string account_value_text;
  std::vector<PositionInput> rows;
  core::Currency currency = core::Currency::USD;
  DecimalMark decimal_mark = DecimalMark::Point;
};

// The largest quantity, cost basis or account value the form takes: a value over it, summed
// with the rest and converted, could leave the range the figures are computed in, and such a
// holding would drop out of every total.
inline const core::Decimal kLargestPositionFigure{int64_t{1000000000000000}};

// The field of the form a refusal is about, so the form can mark it where it was typed.
enum class SnapshotField : uint8_t { None, Date, AccountValue, Ticker, Quantity, CostBasis };
struct SnapshotRefusal {
  std::string message;
  SnapshotField field = SnapshotField::None;
  size_t row = 0;  // the position's index among the input's rows, for its three fields
  const std::string& fmt() const { return message; }
};

// "JPY has no decimal places", "USD has 2 decimal places": why a finer money amount is refused.
std::string currency_places_text(core::Currency currency);
// The cost basis column's header, "Cost (JPY)": short enough for its 90 px, and naming the
// currency every cost of the form is in.
std::string cost_column_title(core::Currency currency);
// What an empty amount field of the form shows: "0.00" in dollars, "0" in yen.
std::string amount_placeholder(core::Currency currency);

// The rows to store, every one "manual", in the input's currency and dated as typed: the
// account's ":VALUE" row (quantity 1, cost and value the total) in total-value mode, else one
// per non-blank position row. A cost or account value with more decimals than the currency
// has is refused. Otherwise the first failure, with the message the form shows
// and the field it names; a date outside the years an instant holds is one, and so is a date
// after `today`.
Result<std::vector<data::repo::HoldingSnapshot>, SnapshotRefusal> snapshot_rows(
    const SnapshotInput& input, const std::vector<std::string>& known_sorted);

template <class V>
std::string resolve_security_id(std::string_view ticker, const std::map<std::string, V>& known) {
  std::vector<std::string> ids;
  ids.reserve(known.size());
  for (const auto& [id, _] : known) ids.push_back(id);
  return resolve_security_id(ticker, ids);
}

}  // namespace vek::app::accounts
