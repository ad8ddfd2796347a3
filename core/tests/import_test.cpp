#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "core/import.h"

namespace vek::core::import {
namespace {

using namespace std::chrono_literals;
using std::chrono::May;

const Date kDay = 2024y / May / 6d;

StatementRow row(std::string account, std::string symbol, const char* q = "10", const char* amount = "1000",
                 Currency cur = Currency::USD, TransactionKind kind = TransactionKind::Buy) {
  StatementRow r;
  r.account = std::move(account);
  r.symbol = std::move(symbol);
  r.quantity = dec(q);
  r.amount = dec(amount);
  r.trade_date = kDay;
  r.kind = kind;
  r.currency = cur;
  return r;
}

StatementHolding position(std::string account, std::string symbol) {
  StatementHolding h;
  h.account = std::move(account);
  h.symbol = std::move(symbol);
  h.quantity = dec("1");
  return h;
}

KnownAccount known(const char* id, bool snapshot) {
  KnownAccount a;
  a.id = AccountId(id);
  a.label = id;
  a.tracking = snapshot ? KnownAccount::kSnapshotBit : 0;
  return a;
}

// Accounts: "main" -> A1 (ledger), "snap" -> SNAP (snapshot), "fresh" -> a new account,
// "gone" -> an account that no longer exists. Symbols: AAPL existing, NEWCO new, JUNK skipped.
ImportPlan staged(std::vector<StatementRow> rows, std::vector<StatementHolding> holdings = {}) {
  ImportPlan p;
  p.known_accounts = {known("A1", false), known("SNAP", true)};
  p.accounts = {{"main", AccountChoice::existing(AccountId("A1")), std::nullopt},
                {"snap", AccountChoice::existing(AccountId("SNAP")), std::nullopt},
                {"fresh", AccountChoice::create(Account::new_imported("fresh", Currency::USD)), std::nullopt},
                {"gone", AccountChoice::existing(AccountId("A-deleted")), std::nullopt}};
  p.securities = {{"AAPL", std::nullopt, std::nullopt, SecurityChoice::existing(SecurityId("AAPL"))},
                  {"NEWCO", std::nullopt, std::nullopt, SecurityChoice::create({})},
                  {"JUNK", std::nullopt, std::nullopt, SecurityChoice::skip()}};
  p.cash_securities = {{Currency::USD, SecurityId("CASH-USD")}};
  auto st = std::make_shared<ParsedStatement>();
  st->rows = std::move(rows);
  st->holdings = std::move(holdings);
  p.statement = st;
  p.header_row = std::vector<std::string>{"Date", "Symbol"};
  p.file_skipped = 3;
  return p;
}

std::string sig(const char* account, const char* security, const char* q = "10",
                const char* amount = "1000") {
  return transaction::signature(AccountId(account), kDay, TransactionKind::Buy, SecurityId(security), dec(q),
                                dec(amount));
}

std::vector<RowStatus::Kind> kinds(const ImportPlan& p) {
  std::vector<RowStatus::Kind> out;
  for (const PlanRow& r : p.rows) out.push_back(r.status.kind);
  return out;
}

using K = std::vector<RowStatus::Kind>;

TEST(ImportPlan, IdenticalRowsGetOccurrenceKeys) {
  ImportPlan p = staged({row("main", "AAPL"), row("main", "AAPL")});
  ImportPlan first = ImportPlan::build(p, {});
  EXPECT_EQ(kinds(first), (K{RowStatus::New, RowStatus::New}));
  EXPECT_EQ(first.new_transactions, 2u);
  EXPECT_TRUE(first.ready);
  EXPECT_TRUE(first.existing_signature_keys.empty());  // working copies only

  // After committing them the stored keys are the signature and the signature with "#2".
  p.existing_signature_keys = {sig("A1", "AAPL"), sig("A1", "AAPL") + "#2"};
  ImportPlan again = ImportPlan::build(p, {});
  EXPECT_EQ(kinds(again), (K{RowStatus::Duplicate, RowStatus::Duplicate}));
  EXPECT_EQ(again.duplicate_transactions, 2u);
  EXPECT_TRUE(again.ready);  // only duplicates is still ready

  // Only the plain key stored: the second row is new.
  p.existing_signature_keys = {sig("A1", "AAPL")};
  EXPECT_EQ(kinds(ImportPlan::build(p, {})), (K{RowStatus::Duplicate, RowStatus::New}));
}

TEST(ImportPlan, StoredCountsAbsorbOneRowEach) {
  ImportPlan p = staged({row("main", "AAPL"), row("main", "AAPL"), row("main", "AAPL")});
  p.existing_signature_counts = {{sig("A1", "AAPL"), 1}};
  p.existing_signature_keys = {sig("A1", "AAPL") + "#3"};
  ImportPlan built = ImportPlan::build(p, {});
  // Row 1 absorbed by the count; rows 2 and 3 are checked as "#2" and "#3".
  EXPECT_EQ(kinds(built), (K{RowStatus::Duplicate, RowStatus::New, RowStatus::Duplicate}));
  EXPECT_EQ(built.existing_signature_counts.at(sig("A1", "AAPL")), 1u);  // the plan's own copy is kept
  // Rebuilding from the same staged plan gives the same answer.
  EXPECT_EQ(ImportPlan::build(p, {}).rows, built.rows);
}

// The positions outside the statement's own that its new trades change in a ledger account,
// as the commit's follow of the ledger finds them.
TEST(ImportPlan, MovedPositionsAreTheLedgerPositionsTheTradesChange) {
  auto stored_buy = [](const char* q) {
    Transaction t;
    t.id = TransactionId("stored-1");
    t.account_id = AccountId("A1");
    t.security_id = SecurityId("AAPL");
    t.kind = TransactionKind::Buy;
    t.quantity = dec(q);
    t.amount = {dec("500"), Currency::USD};
    t.trade_date = 2024y / May / 1d;
    return t;
  };
  const auto sell = [](const char* account, const char* q) {
    return row(account, "AAPL", q, "-900", Currency::USD, TransactionKind::Sell);
  };
  struct Case {
    std::string name;
    std::vector<StatementRow> rows;
    std::vector<StatementHolding> holdings;
    std::function<void(ImportPlan&)> change;
    uint64_t moved;
  };
  const auto none = [](ImportPlan&) {};
  const auto held_10 = [&](ImportPlan& p) {
    using Moves = std::map<std::string, std::vector<Transaction>>;
    p.ledger_moves = std::make_shared<const Moves>(Moves{{"A1-AAPL", {stored_buy("10")}}});
  };
  const std::vector<Case> cases = {
      {"a buy into a ledger account", {row("main", "AAPL")}, {}, none, 1},
      {"buys of two positions, one bought twice",
       {row("main", "AAPL"), row("main", "AAPL", "5"), row("fresh", "NEWCO")},
       {},
       none,
       2},
      {"a sell of shares the stored buys hold", {sell("main", "-10")}, {}, held_10, 1},
      {"a sell of more shares than the ledger holds", {sell("main", "-20")}, {}, held_10, 0},
      {"a sell with nothing stored", {sell("main", "-10")}, {}, none, 0},
      {"a buy sold again the same day in a new account",
       {row("fresh", "AAPL"), sell("fresh", "-10")},
       {},
       none,
       0},
      {"the statement reports the position itself",
       {row("main", "AAPL")},
       {position("main", "AAPL")},
       none,
       0},
      {"a position the brokerage sync holds",
       {row("main", "AAPL")},
       {},
       [](ImportPlan& p) { p.existing_holding_ids = {"A1-AAPL"}; },
       0},
      {"an account linked to a brokerage",
       {row("main", "AAPL")},
       {},
       [](ImportPlan& p) { p.known_accounts[0].linked = true; },
       0},
      {"cash and a dividend",
       {row("main", "CASH", "0", "50"),
        row("main", "AAPL", "0", "12", Currency::USD, TransactionKind::Dividend)},
       {},
       none,
       0},
  };
  for (const Case& c : cases) {
    ImportPlan p = staged(c.rows, c.holdings);
    c.change(p);
    EXPECT_EQ(ImportPlan::build(p, {}).moved_positions, c.moved) << c.name;
  }
  // A trade left out in the review moves nothing.
  ImportPlan p = staged({row("main", "AAPL")});
  ImportDecisions left_out;
  left_out.excluded_rows = {{RowKind::Transaction, 0}};
  EXPECT_EQ(ImportPlan::build(p, left_out).moved_positions, 0u);
}

// A statement's position that holds what its stored row holds changes nothing; where the file
// gives no cost, a ledger account's lots give it at the commit, so it is taken as a change.
TEST(ImportPlan, PositionsStoredAsTheStatementStatesThemAreUnchanged) {
  auto stored = [](const char* account, const char* q, const char* cost) {
    Holding h;
    h.id = holding_id(AccountId(account), SecurityId("AAPL"));
    h.account_id = AccountId(account);
    h.security_id = SecurityId("AAPL");
    h.quantity = dec(q);
    h.cost_basis = {dec(cost), Currency::USD};
    return h;
  };
  auto with_cost = [](StatementHolding h, const char* q, const char* cost) {
    h.quantity = dec(q);
    h.cost_basis = dec(cost);
    return h;
  };
  struct Case {
    std::string name;
    StatementHolding pos;
    Holding row;
    bool linked;
    uint64_t unchanged;
  };
  const std::vector<Case> cases = {
      {"as stored", with_cost(position("main", "AAPL"), "5", "501"), stored("A1", "5", "501"), false, 1},
      {"other shares", with_cost(position("main", "AAPL"), "6", "501"), stored("A1", "5", "501"), false, 0},
      {"another cost", with_cost(position("main", "AAPL"), "5", "500"), stored("A1", "5", "501"), false, 0},
      {"no cost in a ledger account", with_cost(position("main", "AAPL"), "5", "0"), stored("A1", "5", "0"),
       false, 0},
      {"no cost in a linked account: shares of unknown cost", with_cost(position("main", "AAPL"), "5", "0"),
       [&] {
         Holding h = stored("A1", "5", "0");
         h.shares_without_basis = dec("5");
         return h;
       }(),
       true, 1},
      {"in a snapshot account", with_cost(position("snap", "AAPL"), "5", "501"), stored("SNAP", "5", "501"),
       false, 0},
  };
  for (const Case& c : cases) {
    ImportPlan p = staged({}, {c.pos});
    p.known_accounts[0].linked = c.linked;
    p.stored_positions = std::make_shared<const std::map<std::string, Holding>>(
        std::map<std::string, Holding>{{c.row.id.str(), c.row}});
    const ImportPlan b = ImportPlan::build(p, {});
    EXPECT_EQ(b.new_positions, 1u) << c.name;
    EXPECT_EQ(b.unchanged_positions, c.unchanged) << c.name;
  }
}

TEST(ImportPlan, ResolutionStatuses) {
  ImportPlan p = staged(
      {
          row("snap", "AAPL"),                            // 0 snapshot account
          row("gone", "AAPL"),                            // 1 account no longer exists
          row("nobody", "AAPL"),                          // 2 no decision for the account
          row("main", "MSFT"),                            // 3 no decision for the symbol
          row("main", "JUNK"),                            // 4 skipped symbol
          row("fresh", "AAPL"),                           // 5 new account: always new
          row("main", "CASH", "0", "50", Currency::EUR),  // 6 cash without a cash security
          row("main", "CASH", "0", "50"),                 // 7 cash security: signed and checked
          row("main", "NEWCO"),                           // 8 new security under its own symbol
          row("snap", "MSFT"),                            // 9 wrong mode comes before the symbol
      },
      {position("snap", "AAPL"), position("main", "AAPL"), position("main", "NEWCO"), position("gone", "X")});
  p.existing_signature_keys = {sig("A1", "CASH-USD", "0", "50"), sig("A1", "NEWCO")};
  p.existing_holding_ids = {"A1-AAPL"};
  // Stored keys of a new account's rows are never consulted.
  p.existing_signature_counts = {{sig("fresh", "AAPL"), 5}};
  ImportPlan b = ImportPlan::build(p, {});
  EXPECT_EQ(kinds(b), (K{RowStatus::WrongMode, RowStatus::NeedsAccount, RowStatus::NeedsAccount,
                         RowStatus::NeedsSymbol, RowStatus::Excluded, RowStatus::New, RowStatus::New,
                         RowStatus::Duplicate, RowStatus::Duplicate, RowStatus::WrongMode,
                         // positions: no tracking check for snapshot accounts
                         RowStatus::New, RowStatus::Duplicate, RowStatus::New, RowStatus::NeedsAccount}));
  EXPECT_EQ(b.rows[0].status.detail, "snap");
  EXPECT_EQ(b.rows[1].status.detail, "gone");
  EXPECT_EQ(b.rows[3].status.detail, "MSFT");
  EXPECT_EQ(b.rows[10].kind, RowKind::Position);
  EXPECT_EQ(b.rows[10].index, 0u);
  EXPECT_EQ(b.new_transactions, 2u);
  EXPECT_EQ(b.duplicate_transactions, 2u);
  EXPECT_EQ(b.new_positions, 2u);
  EXPECT_EQ(b.existing_positions, 1u);
  EXPECT_EQ(b.excluded_rows, 1u);
  EXPECT_EQ(b.needs_attention, 6u);
  EXPECT_FALSE(b.ready);
  // Carried over unchanged.
  EXPECT_EQ(b.header_row, p.header_row);
  EXPECT_EQ(b.file_skipped, 3u);
  EXPECT_EQ(b.statement, p.statement);
}

TEST(ImportPlan, DecisionsOverrideAndExclude) {
  ImportPlan p = staged({row("snap", "AAPL"), row("main", "MSFT"), row("main", "AAPL")});
  EXPECT_FALSE(ImportPlan::build(p, {}).ready);  // only problems and one new row

  ImportDecisions d;
  d.account_overrides["snap"] = AccountChoice::existing(AccountId("A1"));
  d.security_overrides["MSFT"] = SecurityChoice::existing(SecurityId("MSFT"));
  ImportPlan fixed = ImportPlan::build(p, d);
  // Row 2 repeats row 0 within the file: told apart by its occurrence, so new too.
  EXPECT_EQ(kinds(fixed), (K{RowStatus::New, RowStatus::New, RowStatus::New}));
  EXPECT_TRUE(fixed.ready);
  EXPECT_EQ(fixed.decisions, d);
  EXPECT_EQ(fixed.account_choice("snap"), AccountChoice::existing(AccountId("A1")));
  EXPECT_EQ(fixed.account_choice("main"), AccountChoice::existing(AccountId("A1")));
  EXPECT_EQ(fixed.account_choice("unknown"), std::nullopt);
  EXPECT_EQ(fixed.security_choice("JUNK"), SecurityChoice::skip());

  // Excluding changes that row and the excluded count only; a plan of excluded rows is not ready.
  d.excluded_rows = {{RowKind::Transaction, 1}};
  ImportPlan excl = ImportPlan::build(p, d);
  EXPECT_EQ(kinds(excl), (K{RowStatus::New, RowStatus::Excluded, RowStatus::New}));
  EXPECT_EQ(excl.excluded_rows, 1u);
  EXPECT_TRUE(excl.ready);
  d.excluded_rows = {{RowKind::Transaction, 0}, {RowKind::Transaction, 1}, {RowKind::Transaction, 2}};
  EXPECT_FALSE(ImportPlan::build(p, d).ready);
  // An excluded row needs no decision; a position index does not exclude a transaction.
  d.excluded_rows = {{RowKind::Position, 0}};
  EXPECT_EQ(kinds(ImportPlan::build(p, d)), (K{RowStatus::New, RowStatus::New, RowStatus::New}));
}

TEST(ImportPlan, EmptyPlanIsNotReady) {
  ImportPlan p;
  ImportPlan b = ImportPlan::build(p, {});
  EXPECT_TRUE(b.rows.empty());
  EXPECT_FALSE(b.ready);
}

TEST(NormalizeSymbolCell, Table) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {" 'aapl' ", "AAPL"},
      {"\"n/a\"", std::nullopt},
      {"''", std::nullopt},
      {"(cash)", std::nullopt},
      {"brk.b", "BRK.B"},
      {"' X '", " X "},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"\"'--'\"", std::nullopt},
      {"Cash", std::nullopt},
      {"none", std::nullopt},
      {"null", std::nullopt},
      {"-", std::nullopt},
      {"vti", "VTI"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\xA9"},  // é unchanged
      {"CASHX", "CASHX"},
      {"\xE2\x80\x83"
       "msft\xC2\xA0",
       "MSFT"},  // Unicode spaces trimmed
  };
  for (const auto& [cell, want] : cases) EXPECT_EQ(normalize_symbol_cell(cell), want) << cell;
}

}  // namespace
}  // namespace vek::core::import
