#pragma once
// The free-text action column of broker exports ("Reinvest Dividend", "YOU BOUGHT",
// "NRA Tax Adj"): which kind of transaction a text names and which way its cash moves,
// summary lines that are no transaction, and the signs every statement row carries:
// quantity negative for sells, amount positive when cash leaves the account.

#include <optional>
#include <string_view>

#include "core/decimal.h"
#include "core/records.h"

namespace vek::data::import_csv {

enum class CashDirection { In, Out, Unknown };

struct ActionMatch {
  enum class Type { Known, SummaryRow };
  Type type = Type::Known;
  core::TransactionKind kind = core::TransactionKind::Other;  // Known only
  CashDirection direction = CashDirection::Unknown;           // Known only

  static ActionMatch known(core::TransactionKind kind, CashDirection direction) {
    return {Type::Known, kind, direction};
  }
  static ActionMatch summary_row() {
    return {Type::SummaryRow, core::TransactionKind::Other, CashDirection::Unknown};
  }
  bool is_summary() const { return type == Type::SummaryRow; }
  friend bool operator==(const ActionMatch&, const ActionMatch&) = default;
};

// None when the text names nothing this reader knows (or is blank). Rules are tried in a
// fixed order and mostly match inside words: "fee" also matches "coffee".
std::optional<ActionMatch> classify_action(std::string_view text);

// Whether one of the text's words (runs of ASCII letters and digits) is exactly `word`.
bool has_word(std::string_view text, std::string_view word);

struct SignedCells {
  core::Decimal quantity;
  core::Decimal amount;
  friend bool operator==(const SignedCells&, const SignedCells&) = default;
};

// The row's signs from the statement's own: `amount` comes in as written (positive meaning
// cash in) and leaves positive for cash out.
SignedCells apply_sign(core::TransactionKind kind, CashDirection direction, const core::Decimal& quantity,
                       const core::Decimal& amount);

}  // namespace vek::data::import_csv
