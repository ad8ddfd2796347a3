/*
 * Turns the text typed into a dated holdings form into rows ready to store, or into a refusal that
 * names the field and row at fault. snapshot_rows checks the date first, then either the single
 * account value or the positions one by one, and stops at the first failure, so a caller never
 * gets a partial list. Amounts are read with the form's decimal mark, and tickers are matched to
 * known ids through resolve_security_id. The list of known ids must be sorted, as it is searched
 * by halving.
 */
#include "app/logic/pages/accounts/dated_positions.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/datetime.h"
#include "core/records.h"
#include "core/unicode.h"

namespace vek::app::accounts {

namespace {
// Folds only the letters a to z, byte by byte; other characters, accented letters included, must
// match exactly.
bool ascii_equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}
}  // namespace

std::optional<core::Decimal> parse_decimal_input(std::string_view text, DecimalMark mark) {
  auto read = read_amount(text, mark);
  // The reason for a failure is dropped here; snapshot_rows calls read_amount itself because its
  // messages need it.
  if (!read) return std::nullopt;
  return read.value();
}

std::string resolve_security_id(std::string_view ticker, const std::vector<std::string>& known_sorted) {
  const std::string_view typed = core::unicode::trim(ticker);
  // An exact match goes first, so ids that differ only in case stay distinct when typed exactly.
  // After that the first match in list order wins, in its stored spelling. With "AAPL" and "vtsax"
  // known, "aapl" gives "AAPL", "VTSAX" gives "vtsax", and an unknown "msft" becomes "MSFT".
  if (std::binary_search(known_sorted.begin(), known_sorted.end(), typed)) return std::string(typed);
  for (const std::string& id : known_sorted)
    if (ascii_equal_folded(id, typed)) return id;
  return core::unicode::to_upper(typed);
}

std::string currency_places_text(core::Currency currency) {
  const std::string code(core::code(currency));
  const uint32_t places = core::decimals(currency);
  if (places == 0) return code + " has no decimal places";
  return code + " has " + std::to_string(places) + (places == 1 ? " decimal place" : " decimal places");
}

std::string cost_column_title(core::Currency currency) {
  return "Cost (" + std::string(core::code(currency)) + ")";
}

std::string amount_placeholder(core::Currency currency) {
  const uint32_t places = core::decimals(currency);
  // Two places give "0.00"; a currency without decimals gets a bare "0" with no mark.
  return places == 0 ? std::string("0") : "0." + std::string(places, '0');
}

Result<std::vector<data::repo::HoldingSnapshot>, SnapshotRefusal> snapshot_rows(
    const SnapshotInput& input, const std::vector<std::string>& known_sorted) {
  using data::repo::HoldingSnapshot;
  // `at` is the index in the form's rows, counted from 0; refusals that concern no row leave it at
  // 0.
  const auto refuse = [](std::string message, SnapshotField field, size_t at = 0) {
    return Err(SnapshotRefusal{std::move(message), field, at});
  };
  const std::string_view date_text = core::unicode::trim(input.date_text);
  const auto date = core::parse_date(date_text);
  if (!date) {
    // The right shape naming no day (2026-02-30, a month 13) is told apart from a wrong shape.
    if (date_text.size() == 10 && date.error().kind == core::DateTimeParseError::Kind::OutOfRange)
      return refuse(
          "There is no date " + std::string(date_text) + " on the calendar; enter the date as YYYY-MM-DD.",
          SnapshotField::Date);
    return refuse("Enter the date as YYYY-MM-DD.", SnapshotField::Date);
  }
  // A date can exist on the calendar and still lie outside the years that can be stored.
  if (!core::in_time_range(date.value()))
    return refuse("Enter a date from " + std::to_string(core::kFirstTimeYear) + " through " +
                      std::to_string(core::kLastTimeYear) + "; Vek cannot store " +
                      core::format_date(date.value()) + ".",
                  SnapshotField::Date);
  // A snapshot dated ahead would stay the latest and hide every later one from today's value.
  if (input.today && date.value() > *input.today)
    return refuse(core::format_date(date.value()) + " has not come yet; enter a date no later than today, " +
                      core::format_date(*input.today) + ".",
                  SnapshotField::Date);
  // The field's own words when nothing readable was typed, else why the text was refused.
  // A money amount (`money`) is in the form's currency, so it takes no finer part than the
  // currency has: rounding it away would store another figure than the one typed.
  const auto amount = [&](std::string_view text, const std::string& label, const std::string& ask,
                          SnapshotField field, size_t at,
                          bool money) -> Result<core::Decimal, SnapshotRefusal> {
    auto read = read_amount(text, input.decimal_mark);
    // The limit itself is accepted. Only the upper side is tested: negative amounts pass through,
    // and the callers below refuse them in words that fit the field.
    if (read && read.value() > kLargestPositionFigure)
      return refuse(
          label + " is more than Vek can value; enter at most " +
              (input.decimal_mark == DecimalMark::Comma ? "1.000.000.000.000.000" : "1,000,000,000,000,000") +
              ".",
          field, at);
    if (read && money) {
      const uint32_t places = core::decimals(input.currency);
      // With two decimal places, 12.34 equals its own rounding and passes, while 12.345 does not
      // and is refused.
      if (read.value().round_dp(places) != read.value())
        return refuse(label + " \u201c" + std::string(core::unicode::trim(text)) +
                          "\u201d has too many decimals: " + currency_places_text(input.currency) + ".",
                      field, at);
    }
    if (read) return read.value();
    const auto reason = amount_refusal_reason(read.error(), input.decimal_mark);
    if (!reason) return refuse(ask, field, at);
    return refuse(label + " \u201c" + std::string(core::unicode::trim(text)) +
                      "\u201d does not read exactly: " + *reason + ".",
                  field, at);
  };
  // Fills the fields both forms of input share. `value` is not set here; only the account value
  // branch below sets it.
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
    const std::string ask = "Enter the account value as a number.";
    VEK_TRY(const core::Decimal total,
            amount(input.account_value_text, "The account value", ask, SnapshotField::AccountValue, 0, true));
    if (total.is_negative())
      return refuse("The account value cannot be negative; enter what the account holds.",
                    SnapshotField::AccountValue);
    // The whole account is stored as one unit of a made-up security, whose id is the account id
    // plus a suffix. A typed 5000 becomes quantity 1, cost basis 5000 and value 5000.
    HoldingSnapshot r =
        row(input.account_id + std::string(data::repo::kValueSuffix), core::Decimal(1), total);
    r.value = total;
    out.push_back(std::move(r));
    return out;
  }
  for (size_t at = 0; at < input.rows.size(); ++at) {
    const PositionInput& p = input.rows[at];
    const std::string ticker(core::unicode::trim(p.ticker));
    if (ticker.empty()) {
      // A wholly blank row is skipped, but one with figures and no ticker is refused, as skipping
      // it would lose what was typed. Skipped rows still count in `at`, so a refusal points at the
      // row as the form shows it.
      if (!core::unicode::trim(p.quantity).empty() || !core::unicode::trim(p.cost_basis).empty())
        return refuse("Every position needs a ticker.", SnapshotField::Ticker, at);
      continue;
    }
    // The checks for a known ticker and for duplicates both use the resolved id, so "aapl" and
    // "AAPL" on two rows count as the same security.
    std::string id = resolve_security_id(ticker, known_sorted);
    // A ticker Vek does not know becomes a new security, so it must read as one; checked
    // first, as the messages below name it.
    if (!std::binary_search(known_sorted.begin(), known_sorted.end(), id))
      if (auto checked = core::ticker::validate(ticker); !checked) {
        std::string message = checked.error().fmt() + ".";
        // The full stop added above means the text is never empty here. The cast is needed because
        // toupper is undefined for negative char values.
        message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
        return refuse(std::move(message), SnapshotField::Ticker, at);
      }
    // The quantity is not money, so it may have more decimals than the currency; the cost basis
    // below may not.
    VEK_TRY(const core::Decimal quantity,
            amount(p.quantity, "The quantity for " + ticker, "Enter a quantity for " + ticker + ".",
                   SnapshotField::Quantity, at, false));
    VEK_TRY(const core::Decimal cost,
            amount(p.cost_basis, "The cost basis for " + ticker, "Enter a cost basis for " + ticker + ".",
                   SnapshotField::CostBasis, at, true));
    // When both figures are negative, the refusal points at the quantity.
    if (quantity.is_negative() || cost.is_negative())
      return refuse(ticker + " cannot have a negative quantity or basis.",
                    quantity.is_negative() ? SnapshotField::Quantity : SnapshotField::CostBasis, at);
    // One row per security and day is stored: a second would replace the first unseen.
    if (std::any_of(out.begin(), out.end(),
                    [&](const HoldingSnapshot& r) { return r.security_id.str() == id; }))
      return refuse(id + " is on two rows; put its whole position on one.", SnapshotField::Ticker, at);
    // `id` is moved from here, so this must stay after the checks that read it.
    out.push_back(row(std::move(id), quantity, cost));
  }
  // Reached with no rows when the form has none or all were blank; no single field is at fault.
  if (out.empty()) return refuse("Add at least one position before saving.", SnapshotField::None);
  return out;
}

}  // namespace vek::app::accounts
