#pragma once
// The rows table's rows: one per transaction or holding of the statement, with its status
// in the plan, the texts each column shows and the keys the columns sort by; the lookups
// they come from (a row's status, a symbol's name, an account reference's target) and the
// column orderings. Pure functions of the plan; nothing here changes state.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/import.h"
#include "core/theme/token.h"

namespace vek::app::import_review {

// A row's status as the table shows it. The plan has one status for every row it leaves
// out; the table tells a row the user excluded from one a Skip choice left out.
enum class ReviewStatus : uint8_t { New, Present, NeedsAccount, NeedsSymbol, WrongMode, Excluded, Skipped };

// "new", "present", "needs account", "needs symbol", "wrong mode", "excluded", "skipped";
// in a committed import shown again, a new row was written: "imported".
std::string_view status_text(ReviewStatus status, bool committed = false);
// The Status column's order: new, present, excluded, skipped, then the three that need
// the user's attention, equal among themselves.
uint8_t status_rank(ReviewStatus status);
bool needs_attention(ReviewStatus status);

// The plan's status of row `index` of its kind: first the entry where a plan in statement
// order has it (transactions first, then holdings), else the first matching entry; none
// when the plan lists the row nowhere.
const core::import::RowStatus* plan_row_status(const core::import::ImportPlan& plan, uint64_t index,
                                               bool holding);
// New for a row the plan does not list; an excluded row is Excluded when the decisions
// exclude it and Skipped otherwise.
ReviewStatus review_status(const core::import::ImportPlan& plan, uint64_t index, bool holding);

// Symbol → the name the plan knows for it: its identification's name, else the
// statement's description; symbols with neither are left out, a later one replaces.
using SymbolNames = std::unordered_map<std::string, std::string>;
SymbolNames symbol_names(const core::import::ImportPlan& plan);
// "Cash" for exactly "CASH"; else the map's name; else empty.
std::string security_display_name(const SymbolNames& names, std::string_view symbol);

// What an account reference goes to: the colour key and id of the existing account its
// choice names when the plan knows that account; else no colour and the reference.
struct AccountLabel {
  std::optional<std::string> color;
  std::string identity;
  std::string name;  // the chosen account's label, or the new account's name
};
AccountLabel account_label(const core::import::ImportPlan& plan, std::string_view reference);

// Trailing fractional zeros dropped, plain digits without grouping: 2.500 gives "2.5"; a
// zero (a row without a quantity) gives "—".
std::string quantity_text(const core::Decimal& quantity);
// What a row of this kind does to the account's cash, money in positive: Buy and Fee
// take the amount out, Sell, Dividend and Interest bring it in, a Split moves none, and a
// Transfer or Other moves the stored amount the other way (stored amounts are positive
// when cash leaves).
core::Decimal cash_effect(core::TransactionKind kind, const core::Decimal& stored_amount);

// Shares moved in that carry no cost: the statement gives neither their cost nor a price.
bool moves_in_without_basis(const core::StatementRow& row);
// The Amount cell of shares moved in or out, which move no cash: the cost they carry
// ("Cost $3,600.00"), "No cost basis", or "—" for shares moved out; none for other rows.
std::optional<std::string> moved_shares_text(const core::StatementRow& row);

struct ReviewRow {
  std::string key;  // "t{i}" or "h{i}"
  uint64_t index = 0;
  bool holding = false;
  ReviewStatus status = ReviewStatus::New;
  core::Date date{};
  std::string date_text;     // "Mar 5, 2024"
  std::string account;       // the statement's reference: sorted and assigned by
  std::string account_text;  // the account the row goes to, as the decisions stand
  std::optional<std::string> account_color;
  std::string account_identity;               // what the dot's colour is hashed from
  std::optional<core::TransactionKind> kind;  // none for a holding
  std::string kind_text;
  std::string symbol;  // the statement's symbol key
  // The stored security the person mapped the symbol to, when that is not what the plan
  // proposed; empty otherwise.
  std::string mapped_to;
  // The second line under the symbol: the row's memo, else the symbol's name ("Cash" for cash).
  std::string display_symbol;
  std::string memo;  // what the statement says of the row; the symbol cell's tooltip
  std::string quantity_text;
  std::string price_text;  // empty for a holding
  std::string amount_text;

  bool excluded() const { return status == ReviewStatus::Excluded; }
  bool present() const { return status == ReviewStatus::Present; }
  bool skipped() const { return status == ReviewStatus::Skipped; }
  bool problem() const { return needs_attention(status); }
  // Rows the commit writes nothing for are drawn faint.
  bool dimmed() const { return excluded() || skipped() || present(); }
  core::import::RowRef ref() const {
    return {holding ? core::import::RowKind::Position : core::import::RowKind::Transaction, index};
  }
};

// The id of the stored security the decisions map the symbol to, when that is not the plan's
// own proposal; empty otherwise.
std::string mapped_security(const core::import::ImportPlan& plan, std::string_view symbol);
// The symbol cell's first line: "XAAA", or "XAAA → XAAB" for a row mapped elsewhere.
std::string symbol_line(const ReviewRow& row);

// The table's rows of the plan's transactions (or holdings), in statement order; none
// without a plan.
std::vector<ReviewRow> review_rows(const core::import::ImportPlan* plan, bool holdings);

// The row's identity for the table, and what tells a changed row: its status and every text
// and colour key its cells show.
std::string row_key(const ReviewRow& row);
uint64_t row_fingerprint(const ReviewRow& row);

// Orderings: by rank then date; by date; UTF-8 bytes, a prefix first.
std::weak_ordering compare_status(const ReviewRow& a, const ReviewRow& b);
std::weak_ordering compare_date(const ReviewRow& a, const ReviewRow& b);
std::weak_ordering compare_bytes(std::string_view a, std::string_view b);

// The account dot's colour when the account has no tag colour: one of five chart
// category colours by a hash of the identity (h = h × 31 + byte over 32 bits).
core::theme::ThemeToken account_dot_token(std::string_view identity);

}  // namespace vek::app::import_review
