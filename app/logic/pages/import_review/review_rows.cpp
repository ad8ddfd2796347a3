/*
 * Flattens an import plan into display rows and supplies the keys, hashes and orderings a table
 * needs to sort and refresh them. review_rows drives the lookups: it walks the statement, asks the
 * plan for a row's status, account and symbol name, and formats the cells, with one lambda shared
 * by transactions and holdings. A status passes from the plan through the excluded-row decisions
 * into one enum, whose rank then feeds both sorting and the attention test. No state is kept
 * between calls, but plan_row_status returns a pointer into the plan, so the plan must outlive its
 * use.
 */
#include "app/logic/pages/import_review/review_rows.h"

#include <array>
#include <chrono>
#include <set>
#include <string>
#include <utility>

#include "app/logic/kit/components/table/row_keys.h"
#include "core/datetime.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"
#include "data/import_commit/quantity.h"

namespace vek::app::import_review {

namespace {
using core::import::ImportPlan;
using core::import::RowKind;
using core::import::RowStatus;

// Maps the plan's status one to one except for Excluded, which leaves the switch and is split by
// the decisions: a row listed in excluded_rows is Excluded, and one left out for another reason is
// Skipped.
ReviewStatus from_plan(const ImportPlan& plan, const RowStatus& status, RowKind kind, uint64_t index) {
  switch (status.kind) {
    case RowStatus::New: return ReviewStatus::New;
    case RowStatus::Duplicate: return ReviewStatus::Present;
    case RowStatus::NeedsAccount: return ReviewStatus::NeedsAccount;
    case RowStatus::NeedsSymbol: return ReviewStatus::NeedsSymbol;
    case RowStatus::WrongMode: return ReviewStatus::WrongMode;
    case RowStatus::Excluded: break;
  }
  // The lookup is by kind and index together, because transaction 3 and holding 3 are different
  // rows.
  return plan.decisions.excluded_rows.contains({kind, index}) ? ReviewStatus::Excluded
                                                              : ReviewStatus::Skipped;
}

std::string keyed(char letter, uint64_t index) { return letter + std::to_string(index); }
}  // namespace

std::string_view status_text(ReviewStatus status, bool committed) {
  switch (status) {
    // New is the one status whose wording depends on the commit; the others read the same before
    // and after it.
    case ReviewStatus::New: return committed ? "imported" : "new";
    case ReviewStatus::Present: return "present";
    case ReviewStatus::NeedsAccount: return "needs account";
    case ReviewStatus::NeedsSymbol: return "needs symbol";
    case ReviewStatus::WrongMode: return "wrong mode";
    case ReviewStatus::Excluded: return "excluded";
    case ReviewStatus::Skipped: return "skipped";
  }
  return "new";
}

// The three problem statuses share rank 4 so that they sort as one group, and needs_attention
// tests for that very number. Renumbering the ranks means changing both.
uint8_t status_rank(ReviewStatus status) {
  switch (status) {
    case ReviewStatus::New: return 0;
    case ReviewStatus::Present: return 1;
    case ReviewStatus::Excluded: return 2;
    case ReviewStatus::Skipped: return 3;
    case ReviewStatus::NeedsAccount:
    case ReviewStatus::NeedsSymbol:
    case ReviewStatus::WrongMode: return 4;
  }
  return 0;
}

bool needs_attention(ReviewStatus status) { return status_rank(status) == 4; }

// Tries the expected position first, which keeps building a whole table from scanning the plan
// once per row. The pointer returned is into plan.rows and is null when no entry matches.
const core::import::RowStatus* plan_row_status(const core::import::ImportPlan& plan, uint64_t index,
                                               bool holding) {
  const core::import::RowKind kind =
      holding ? core::import::RowKind::Position : core::import::RowKind::Transaction;
  const uint64_t transactions = plan.statement ? plan.statement->rows.size() : 0;
  // Holdings come after the transactions in a plan kept in statement order: with 10 transactions,
  // holding 2 is looked for at entry 12.
  const uint64_t probe = holding ? index + transactions : index;
  if (probe < plan.rows.size()) {
    const core::import::PlanRow& at = plan.rows[probe];
    // The guess counts only if both index and kind agree, so a plan in another order falls through
    // to the scan instead of yielding a wrong row's status.
    if (at.index == index && at.kind == kind) return &at.status;
  }
  for (const core::import::PlanRow& row : plan.rows) {
    if (row.index == index && row.kind == kind) return &row.status;
  }
  return nullptr;
}

ReviewStatus review_status(const core::import::ImportPlan& plan, uint64_t index, bool holding) {
  const RowStatus* status = plan_row_status(plan, index, holding);
  // A row the plan does not list is treated as New, so it gets rank 0 and never asks for
  // attention.
  if (!status) return ReviewStatus::New;
  return from_plan(plan, *status, holding ? RowKind::Position : RowKind::Transaction, index);
}

SymbolNames symbol_names(const core::import::ImportPlan& plan) {
  SymbolNames names;
  names.reserve(plan.securities.size());
  for (const core::import::PlannedSecurity& s : plan.securities) {
    // A candidate with an empty name does not count, so the description still gets its turn. An
    // entry with neither leaves a name that an earlier entry of the same key set.
    if (s.lookup_candidate && !s.lookup_candidate->name.empty()) {
      names.insert_or_assign(s.key, s.lookup_candidate->name);
    } else if (s.description) {
      names.insert_or_assign(s.key, *s.description);
    }
  }
  return names;
}

std::string security_display_name(const SymbolNames& names, std::string_view symbol) {
  // Tested before the map, so a name the plan holds for "CASH" cannot replace the fixed one.
  if (symbol == "CASH") return "Cash";
  const auto it = names.find(std::string(symbol));
  return it == names.end() ? std::string() : it->second;
}

// Resolves a reference in three ways: to a known stored account, to the account about to be
// created, or back to the reference itself. The last also covers a choice whose stored account is
// not among the plan's known accounts.
AccountLabel account_label(const core::import::ImportPlan& plan, std::string_view reference) {
  const std::optional<core::import::AccountChoice> choice = plan.account_choice(reference);
  if (choice) {
    if (const auto* existing = choice->as<core::import::AccountChoice::Existing>()) {
      for (const core::import::KnownAccount& known : plan.known_accounts) {
        if (known.id == existing->id) return {known.color, known.id.str(), known.label};
      }
    } else if (const auto* created = choice->as<core::import::AccountChoice::New>()) {
      // A new account is identified by the statement's reference, and an empty name also falls
      // back to it, so the cell is not left blank.
      const std::string& name = created->account.name;
      return {created->account.color, std::string(reference), name.empty() ? std::string(reference) : name};
    }
  }
  return {std::nullopt, std::string(reference), std::string(reference)};
}

std::string quantity_text(const core::Decimal& quantity) {
  // A row without a quantity (a dividend, a fee) shows none rather than a zero.
  if (quantity.is_zero()) return std::string(core::num_fmt::kNoFigure);
  return core::money_fmt::quantity_text(quantity);
}

// Turns a stored amount into a signed cash figure. For the kinds with a fixed direction the stored
// sign is dropped first: a Buy stored as 100 or as -100 gives -100 either way.
core::Decimal cash_effect(core::TransactionKind kind, const core::Decimal& stored_amount) {
  using core::TransactionKind;
  switch (kind) {
    case TransactionKind::Buy:
    case TransactionKind::Fee: return -stored_amount.abs();
    case TransactionKind::Sell:
    case TransactionKind::Dividend:
    case TransactionKind::Interest: return stored_amount.abs();
    case TransactionKind::Split: return core::Decimal(0);
    case TransactionKind::Transfer:
    case TransactionKind::Other: break;
  }
  // Transfer and Other have no fixed direction, so here the stored sign decides: 250 becomes -250,
  // and -250 becomes 250.
  return -stored_amount;
}

bool moves_in_without_basis(const core::StatementRow& row) {
  return row.kind == core::TransactionKind::Transfer && row.symbol != "CASH" && row.quantity.is_positive() &&
         row.amount.is_zero();
}

std::optional<std::string> moved_shares_text(const core::StatementRow& row) {
  // No value means that the row is not a share movement and the caller should show its cash
  // figure. That covers cash transfers and transfers with a zero quantity.
  if (row.kind != core::TransactionKind::Transfer || row.symbol == "CASH" || row.quantity.is_zero())
    return std::nullopt;
  // The direction is tested before the amount, so shares moved out show no figure even when the
  // statement gives an amount. For shares moved in, an amount of -3600 reads as a cost of 3600,
  // since the sign is dropped.
  if (row.quantity.is_negative()) return std::string(core::num_fmt::kNoFigure);
  if (row.amount.is_zero()) return std::string(state::kNoCostBasis);
  return "Cost " + core::Money{row.amount.abs(), row.currency}.fmt();
}

// Gives an id only for a decision that names a stored security and differs from the plan's
// proposal. No decision, or another kind of choice, gives an empty string.
std::string mapped_security(const core::import::ImportPlan& plan, std::string_view symbol) {
  const auto decided = plan.decisions.security_overrides.find(std::string(symbol));
  if (decided == plan.decisions.security_overrides.end()) return {};
  const auto* existing = decided->second.as<core::import::SecurityChoice::Existing>();
  if (!existing) return {};
  // Choosing by hand what the plan already proposed is not a remapping. Without this test the
  // symbol cell would show an arrow to the security it would have gone to anyway.
  for (const core::import::PlannedSecurity& p : plan.securities)
    if (p.key == symbol && p.default_choice == decided->second) return {};
  return existing->id.str();
}

std::string symbol_line(const ReviewRow& row) {
  return row.mapped_to.empty() ? row.symbol : row.symbol + " \u2192 " + row.mapped_to;
}

// Builds one row per transaction or per holding, keeping the statement's order and index. The
// names are looked up once for the whole plan and reused by all rows.
std::vector<ReviewRow> review_rows(const core::import::ImportPlan* plan, bool holdings) {
  std::vector<ReviewRow> out;
  if (!plan || !plan->statement) return out;
  const core::ParsedStatement& st = *plan->statement;
  const SymbolNames names = symbol_names(*plan);
  // Fills the fields both kinds share. It formats r.date, so the caller must set the date before
  // the call, and it sets display_symbol, so a memo may replace that only afterwards.
  auto common = [&](ReviewRow& r, uint64_t i, const std::string& account, const std::string& symbol) {
    r.index = i;
    r.holding = holdings;
    // The letter keeps the two tables' keys apart: transaction 0 is "t0" and holding 0 is "h0".
    r.key = keyed(holdings ? 'h' : 't', i);
    r.status = review_status(*plan, i, holdings);
    r.date_text = core::calendar_date_text(r.date);
    r.account = account;
    AccountLabel label = account_label(*plan, account);
    r.account_color = std::move(label.color);
    r.account_identity = std::move(label.identity);
    r.account_text = std::move(label.name);
    r.symbol = symbol;
    r.mapped_to = mapped_security(*plan, symbol);
    // The file's name for the symbol is not the name of the security the person mapped it to.
    if (r.mapped_to.empty()) r.display_symbol = security_display_name(names, symbol);
  };
  if (holdings) {
    out.reserve(st.holdings.size());
    for (uint64_t i = 0; i < st.holdings.size(); ++i) {
      const core::StatementHolding& h = st.holdings[i];
      ReviewRow r;
      // Drops the time of day. Flooring rather than truncating also puts a moment before 1970 on
      // its own day instead of the next.
      r.date = core::Date(std::chrono::floor<std::chrono::days>(h.as_of));
      common(r, i, h.account, h.symbol);
      r.kind_text = "Position";
      r.quantity_text = quantity_text(h.quantity);
      // A zero cost basis is one the file did not state.
      if (!h.cost_basis.is_zero()) r.amount_text = core::Money{h.cost_basis, h.currency}.fmt();
      out.push_back(std::move(r));
    }
    return out;
  }
  out.reserve(st.rows.size());
  // A CSV file names a symbol after its first row's description: that is the row's own memo,
  // never a name to show under the symbol's other rows.
  std::set<std::pair<std::string_view, std::string_view>> memos;
  // Collected in a pass of its own because the row that carries the memo may come after the row
  // that would show it. The views borrow the statement's strings, which outlive the set. If one
  // XAAA row has the memo "May payout" and that is also the plan's name for XAAA, an XAAA row
  // without a memo shows no second line.
  for (const core::StatementRow& t : st.rows)
    if (!t.memo.empty()) memos.emplace(t.symbol, t.memo);
  for (uint64_t i = 0; i < st.rows.size(); ++i) {
    const core::StatementRow& t = st.rows[i];
    ReviewRow r;
    r.date = t.trade_date;
    common(r, i, t.account, t.symbol);
    // The second line is what the statement says of this row, else the symbol's name; the
    // whole memo opens over the cell.
    if (!t.memo.empty())
      r.display_symbol = t.memo;
    else if (memos.contains({t.symbol, r.display_symbol}))
      r.display_symbol.clear();
    r.memo = t.memo;
    r.kind = t.kind;
    r.kind_text = std::string(core::signature_name(t.kind));
    // The quantity is converted by the commit's stored_quantity before it is formatted, whereas
    // moved_shares_text below reads the statement's own quantity.
    r.quantity_text = quantity_text(data::import_commit::stored_quantity(t.kind, t.quantity));
    r.price_text = t.price.is_zero() ? std::string(core::num_fmt::kNoFigure)
                                     : core::money_fmt::format_price(t.price, t.currency);
    // Share movements supply their own text; the signed cash figure is the fallback for the rest.
    r.amount_text =
        moved_shares_text(t).value_or(core::Money{cash_effect(t.kind, t.amount), t.currency}.fmt());
    out.push_back(std::move(r));
  }
  return out;
}

std::string row_key(const ReviewRow& row) { return row.key; }

// A new field that a cell shows has to be added here as well, or a change in that field alone
// leaves the fingerprint as it was.
uint64_t row_fingerprint(const ReviewRow& row) {
  // Every text a cell shows and what colours it: a re-read swaps the rows of one key in
  // place, so a row that kept its key but not its content must not keep its view.
  return components::table::hash_texts({status_text(row.status), row.date_text, row.account, row.account_text,
                                        row.account_color.value_or(std::string()), row.account_identity,
                                        row.kind_text, row.symbol, row.mapped_to, row.display_symbol,
                                        row.memo, row.quantity_text, row.price_text, row.amount_text});
}

std::weak_ordering compare_status(const ReviewRow& a, const ReviewRow& b) {
  // Equal ranks fall through to the date, so a row that needs an account and one that needs a
  // symbol are ordered between themselves by day only.
  if (const auto by_rank = status_rank(a.status) <=> status_rank(b.status); by_rank != 0) return by_rank;
  return compare_date(a, b);
}

std::weak_ordering compare_date(const ReviewRow& a, const ReviewRow& b) {
  // Compares day counts since the epoch, which gives plain integers to order.
  return std::weak_order(std::chrono::sys_days(a.date).time_since_epoch().count(),
                         std::chrono::sys_days(b.date).time_since_epoch().count());
}

// Bytes compare as unsigned values with no locale or case folding, so "Z" comes before "a" and
// "ab" before "abc".
std::weak_ordering compare_bytes(std::string_view a, std::string_view b) { return a <=> b; }

core::theme::ThemeToken account_dot_token(std::string_view identity) {
  using core::theme::ThemeToken;
  // The order and the number of entries decide which colour an identity gets, so changing either
  // recolours existing accounts.
  static constexpr std::array<ThemeToken, 5> kPalette = {
      ThemeToken::ChartCategoryEquity, ThemeToken::ChartCategoryEtf, ThemeToken::ChartCategoryFixedIncome,
      ThemeToken::ChartCategoryCash, ThemeToken::ChartCategoryOther};
  uint32_t h = 0;
  // The cast keeps bytes above 127 positive on platforms where char is signed, so the hash is the
  // same everywhere; unsigned overflow simply wraps. The identity "a" gives 97, and 97 % 5 = 2
  // picks the fixed income colour. An empty identity gives 0, the first colour.
  for (const char c : identity) h = h * 31 + static_cast<unsigned char>(c);
  return kPalette[h % kPalette.size()];
}

}  // namespace vek::app::import_review
