#include "app/logic/pages/accounts/dated_positions.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/datetime.h"
#include "core/records.h"
#include "core/unicode.h"

namespace vek::app::accounts {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Stands in the kept text for a space between two digits: it may group thousands, never
// join digits it does not group ("1 5" is no fifteen).
constexpr char kSpaceGroup = '\x1f';

// The width of the space or no-break space at `at`; 0 when there is none.
size_t space_width(std::string_view text, size_t at) {
  if (text[at] == ' ') return 1;
  if (text.substr(at, 2) == "\u00a0") return 2;
  return 0;
}

// The text without "$", its spaces between digits marked and the others dropped.
std::string kept_amount_text(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    if (text[at] == '$') {
      ++at;
      continue;
    }
    const size_t width = space_width(text, at);
    if (width == 0) {
      kept.push_back(text[at++]);
      continue;
    }
    size_t next = at;
    while (next < text.size() && space_width(text, next) > 0) next += space_width(text, next);
    if (!kept.empty() && is_digit(kept.back()) && next < text.size() && is_digit(text[next]))
      kept.push_back(kSpaceGroup);
    at = next;
  }
  return kept;
}

// The integer digits with their group marks: every group after the first holds three digits.
bool groups_well(std::string_view integer, char group) {
  if (integer.find(group) == std::string_view::npos) return true;
  size_t start = 0;
  for (bool first = true;; first = false) {
    const size_t end = integer.find(group, start);
    const size_t len = (end == std::string_view::npos ? integer.size() : end) - start;
    if (first ? (len == 0 || len > 3) : len != 3) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

bool ascii_equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}
}  // namespace

Result<core::Decimal, AmountRefusal> read_amount(std::string_view text, DecimalMark mark) {
  const std::string kept = kept_amount_text(core::unicode::trim(text));
  if (kept.empty()) return Err(AmountRefusal::Empty);
  const char point = mark == DecimalMark::Comma ? ',' : '.';
  const char group = mark == DecimalMark::Comma ? '.' : ',';
  std::string_view body = kept;
  const bool negative = body.front() == '-';
  if (negative || body.front() == '+') body.remove_prefix(1);
  if (body.find_first_of("eE") != std::string_view::npos) {
    std::string as_point(body);
    if (mark == DecimalMark::Comma) std::replace(as_point.begin(), as_point.end(), ',', '.');
    return Err(core::Decimal::parse_scientific(as_point) ? AmountRefusal::Exponent
                                                         : AmountRefusal::NotANumber);
  }
  const size_t at_point = body.find(point);
  const std::string_view integer = body.substr(0, at_point);
  const std::string_view fraction =
      at_point == std::string_view::npos ? std::string_view() : body.substr(at_point + 1);
  std::string digits;
  for (char c : integer) {
    if (is_digit(c))
      digits.push_back(c);
    else if (c != group && c != kSpaceGroup)
      return Err(AmountRefusal::NotANumber);
  }
  const size_t whole_digits = digits.size();
  for (char c : fraction) {
    if (c == group) return Err(AmountRefusal::Grouping);
    if (c == kSpaceGroup) return Err(AmountRefusal::SpaceGrouping);
    if (!is_digit(c)) return Err(AmountRefusal::NotANumber);
  }
  if (whole_digits + fraction.size() == 0) return Err(AmountRefusal::NotANumber);
  const bool spaced = integer.find(kSpaceGroup) != std::string_view::npos;
  if (spaced && integer.find(group) != std::string_view::npos) return Err(AmountRefusal::Grouping);
  if (spaced && !groups_well(integer, kSpaceGroup)) return Err(AmountRefusal::SpaceGrouping);
  if (!groups_well(integer, group)) return Err(AmountRefusal::Grouping);
  if (fraction.size() > core::Decimal::kMaxScale) return Err(AmountRefusal::TooPrecise);
  std::string plain = negative ? "-" + digits : digits;
  if (!fraction.empty()) plain += "." + std::string(fraction);
  auto parsed = core::Decimal::parse_plain(plain);
  if (!parsed) return Err(AmountRefusal::TooLarge);
  // Fewer places than typed means the coefficient was full and the last ones were rounded.
  if (parsed->scale() != fraction.size()) return Err(AmountRefusal::TooPrecise);
  return parsed.value();
}

std::optional<core::Decimal> parse_decimal_input(std::string_view text, DecimalMark mark) {
  auto read = read_amount(text, mark);
  if (!read) return std::nullopt;
  return read.value();
}

std::optional<std::string> amount_refusal_reason(AmountRefusal refusal, DecimalMark mark) {
  const bool comma = mark == DecimalMark::Comma;
  switch (refusal) {
    case AmountRefusal::Empty:
    case AmountRefusal::NotANumber: return std::nullopt;
    case AmountRefusal::Grouping:
      return comma
                 ? std::string(
                       "the decimal mark is \u201c,\u201d and \u201c.\u201d only groups thousands (1.500,25)")
                 : std::string(
                       "the decimal mark is \u201c.\u201d and \u201c,\u201d only groups thousands "
                       "(1,500.25)");
    case AmountRefusal::SpaceGrouping:
      return std::string("a space only groups three digits of the whole part (1 500 000)");
    case AmountRefusal::Exponent: return std::string("write it out in full, without an exponent");
    case AmountRefusal::TooPrecise:
      return "it has more than " + std::to_string(core::Decimal::kMaxScale) +
             " digits after the decimal mark";
    case AmountRefusal::TooLarge: return std::string("it is too large to store");
  }
  return std::nullopt;
}

std::string resolve_security_id(std::string_view ticker, const std::vector<std::string>& known_sorted) {
  const std::string_view typed = core::unicode::trim(ticker);
  if (std::binary_search(known_sorted.begin(), known_sorted.end(), typed)) return std::string(typed);
  for (const std::string& id : known_sorted)
    if (ascii_equal_folded(id, typed)) return id;
  return core::unicode::to_upper(typed);
}

Result<std::vector<data::repo::HoldingSnapshot>, core::CoreError> snapshot_rows(
    const SnapshotInput& input, const std::vector<std::string>& known_sorted) {
  using data::repo::HoldingSnapshot;
  const auto date = core::parse_date(core::unicode::trim(input.date_text));
  if (!date) return Err(core::CoreError::invalid_input("Enter the date as YYYY-MM-DD."));
  if (!core::in_time_range(date.value()))
    return Err(core::CoreError::invalid_input("Enter a date from " + std::to_string(core::kFirstTimeYear) +
                                              " through " + std::to_string(core::kLastTimeYear) +
                                              "; Vek cannot store " + core::format_date(date.value()) + "."));
  // The field's own words when nothing readable was typed, else why the text was refused.
  const auto amount = [&](std::string_view text, const std::string& field,
                          const std::string& ask) -> Result<core::Decimal, core::CoreError> {
    auto read = read_amount(text, input.decimal_mark);
    if (read) return read.value();
    const auto reason = amount_refusal_reason(read.error(), input.decimal_mark);
    if (!reason) return Err(core::CoreError::invalid_input(ask));
    return Err(core::CoreError::invalid_input(field + " \u201c" + std::string(core::unicode::trim(text)) +
                                              "\u201d does not read exactly: " + *reason + "."));
  };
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
    VEK_TRY(const core::Decimal total, amount(input.account_value_text, "The account value", ask));
    if (total.is_negative()) return Err(core::CoreError::invalid_input(ask));
    HoldingSnapshot r =
        row(input.account_id + std::string(data::repo::kValueSuffix), core::Decimal(1), total);
    r.value = total;
    out.push_back(std::move(r));
    return out;
  }
  for (const PositionInput& p : input.rows) {
    const std::string ticker(core::unicode::trim(p.ticker));
    if (ticker.empty()) {
      if (!core::unicode::trim(p.quantity).empty() || !core::unicode::trim(p.cost_basis).empty())
        return Err(core::CoreError::invalid_input("Every position needs a ticker."));
      continue;
    }
    std::string id = resolve_security_id(ticker, known_sorted);
    // A ticker Vek does not know becomes a new security, so it must read as one; checked
    // first, as the messages below name it.
    if (!std::binary_search(known_sorted.begin(), known_sorted.end(), id))
      if (auto checked = core::ticker::validate(ticker); !checked) {
        std::string message = checked.error().fmt() + ".";
        message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
        return Err(core::CoreError::invalid_input(std::move(message)));
      }
    VEK_TRY(const core::Decimal quantity,
            amount(p.quantity, "The quantity for " + ticker, "Enter a quantity for " + ticker + "."));
    VEK_TRY(const core::Decimal cost,
            amount(p.cost_basis, "The cost basis for " + ticker, "Enter a cost basis for " + ticker + "."));
    if (quantity.is_negative() || cost.is_negative())
      return Err(core::CoreError::invalid_input(ticker + " cannot have a negative quantity or basis."));
    out.push_back(row(std::move(id), quantity, cost));
  }
  if (out.empty()) return Err(core::CoreError::invalid_input("Add at least one position before saving."));
  return out;
}

}  // namespace vek::app::accounts
