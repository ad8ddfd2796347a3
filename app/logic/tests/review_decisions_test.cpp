// The review's decisions panel without a display: a row's status in the plan and its
// label, the texts and sort keys of the rows table, the columns by width mode, the dot's
// colour, the row menu and its actions, the tabs, and the Raw file tab's lines and offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/import_review/commit_bar.h"
#include "app/logic/pages/import_review/decisions_panel.h"
#include "app/logic/pages/import_review/review_rows.h"
#include "app/logic/pages/import_review/rows_table.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/state/app_state.h"
#include "core/money.h"
#include "reactive/reactive.h"

namespace vek::app {
namespace {
namespace review_decisions_tests {

using core::TransactionKind;
using core::import::AccountChoice;
using core::import::ImportPlan;
using core::import::PlanRow;
using core::import::RowKind;
using core::import::RowStatus;
using core::import::SecurityChoice;
using core::theme::ThemeToken;
using namespace import_review;

// Builds small import plans in memory and checks what the review derives from them: row texts and
// statuses, column layout, menu entries, tabs and raw lines. Most tests start from `review_plan`,
// which passes a hand-made statement through `ImportPlan::build` and hands the result to functions
// such as `review_rows`. A test that changes a decision usually builds the plan again and derives
// fresh rows, so it sees the whole path from decision to text. The last tests drive the rows
// effect through signals in `RowsBed`, where off-thread work waits in a queue until the test runs
// it. There the order in which the signals are set and the queue is answered is what is being
// tested.
core::StatementRow statement_row(std::string account, std::string symbol, TransactionKind kind,
                                 const char* amount, int day) {
  core::StatementRow r;
  r.account = std::move(account);
  r.symbol = std::move(symbol);
  r.kind = kind;
  r.quantity = core::dec("1");
  r.price = core::dec("10");
  r.amount = core::dec(amount);
  r.trade_date = std::chrono::year(2025) / 1 / day;
  return r;
}

// Three transactions and two holdings of one stored account; SKIPME is skipped by default.
ImportPlan review_plan() {
  // Filled through a pointer to non-const data before it goes into the plan; tests that need
  // another statement later copy it and swap the pointer.
  auto st = std::make_shared<core::ParsedStatement>();
  st->format = "csv";
  // The days run 5, 3, 4 so that a sort by date has something to move. The sale and the dividend
  // carry negative amounts because a stored minus here means money coming in.
  st->rows = {statement_row("X1", "AAPL", TransactionKind::Buy, "100", 5),
              statement_row("X1", "SKIPME", TransactionKind::Sell, "-40", 3),
              statement_row("X1", "AAPL", TransactionKind::Dividend, "-2", 4)};
  core::StatementHolding h;
  h.account = "X1";
  h.symbol = "AAPL";
  h.quantity = core::dec("2.500");
  h.cost_basis = core::dec("250");
  // The time is 23:00 on 1 February, so a date text that slipped to the next day would show; the
  // expected text is "Feb 1, 2025".
  h.as_of = core::LocalDateTime(std::chrono::local_days(std::chrono::year(2025) / 2 / 1).time_since_epoch() +
                                std::chrono::hours(23));
  // Two equal holdings, so that nothing but the index tells them apart; the zero cost basis on the
  // second then stands for one the file did not give.
  st->holdings = {h, h};
  st->holdings[1].cost_basis = core::Decimal(0);
  ImportPlan plan;
  plan.statement = st;
  plan.known_accounts = {{core::AccountId("acc-1"), "Brokerage", "Vek", "brokerage", "teal", 0, false}};
  // The counts 3 and 2 match the transactions and holdings above and have to be changed along with
  // them.
  plan.accounts = {{"X1", AccountChoice::existing(core::AccountId("acc-1")), std::nullopt, 3, 2}};
  // The file's name and the looked-up name differ on purpose, so a test can tell which of them was
  // shown.
  plan.securities = {{"AAPL", std::string("Apple statement text"),
                      core::import::LookupCandidate{"Apple Inc.", std::nullopt, core::SecurityType::Stock},
                      SecurityChoice::existing(core::SecurityId("sec-aapl")), 3},
                     {"SKIPME", std::nullopt, std::nullopt, SecurityChoice::skip(), 1}};
  plan.decisions.lookup_online = false;
  // `rows` was left empty above; the build fills it with one entry per transaction and then one
  // per holding, five here.
  return ImportPlan::build(plan, plan.decisions);
}

TEST(ReviewRowStatus, TheProbeFindsAnInOrderPlanAndTheScanAnyOther) {
  ImportPlan plan = review_plan();
  // The tests below index `plan.rows` directly, so a wrong size has to stop the test here.
  ASSERT_EQ(plan.rows.size(), 5u);
  // Holding 1 sits at position 3 + 1 of an in-order list.
  plan.rows[4].status = {RowStatus::Duplicate, ""};
  EXPECT_EQ(review_status(plan, 1, true), ReviewStatus::Present);
  // The result points into `plan.rows` itself and is not a copy, so it must not be kept across a
  // change to that vector.
  EXPECT_EQ(plan_row_status(plan, 1, true), &plan.rows[4].status);
  EXPECT_EQ(review_status(plan, 1, false), ReviewStatus::Skipped) << "a Skip choice, not the user's";

  // Reversed, holding 1 moves from position 4 to position 0. The position worked out from its
  // index now holds another entry, so the answer has to come from searching the list.
  std::reverse(plan.rows.begin(), plan.rows.end());
  EXPECT_EQ(review_status(plan, 1, true), ReviewStatus::Present);
  EXPECT_EQ(review_status(plan, 0, false), ReviewStatus::New);
  plan.rows.erase(plan.rows.begin());  // holding 1 is listed nowhere now
  // A row the plan does not list reads as New here, while `plan_row_status` gives a null pointer
  // for one, as the next check shows with index 9.
  EXPECT_EQ(review_status(plan, 1, true), ReviewStatus::New);
  EXPECT_EQ(plan_row_status(plan, 9, false), nullptr);

  // The user's exclusion reads "excluded", and a holding's index is not a row's.
  ImportPlan base = review_plan();
  // The decisions are copied so that `base` keeps its own, and the build then works from the
  // changed copy.
  core::import::ImportDecisions d = base.decisions;
  // An exclusion is keyed by kind and index together. Holding 0 and transaction 0 share the index,
  // and without the kind one entry would drop both.
  d.excluded_rows.insert({RowKind::Position, 0});
  const ImportPlan excluded = ImportPlan::build(base, d);
  EXPECT_EQ(review_status(excluded, 0, true), ReviewStatus::Excluded);
  EXPECT_EQ(review_status(excluded, 0, false), ReviewStatus::New);
}

TEST(ReviewRowStatus, TextsAndRanks) {
  struct Case {
    ReviewStatus status;
    const char* text;
    int rank;
  };
  // The three statuses that wait for the user share rank 4, so they sort together after the
  // settled ones; the loop ties `needs_attention` to exactly that rank.
  for (const Case& c : std::vector<Case>{{ReviewStatus::New, "new", 0},
                                         {ReviewStatus::Present, "present", 1},
                                         {ReviewStatus::Excluded, "excluded", 2},
                                         {ReviewStatus::Skipped, "skipped", 3},
                                         {ReviewStatus::NeedsAccount, "needs account", 4},
                                         {ReviewStatus::NeedsSymbol, "needs symbol", 4},
                                         {ReviewStatus::WrongMode, "wrong mode", 4}}) {
    EXPECT_EQ(status_text(c.status), c.text);
    EXPECT_EQ(status_rank(c.status), c.rank) << c.text;
    EXPECT_EQ(needs_attention(c.status), c.rank == 4) << c.text;
  }
}

TEST(ReviewRowTexts, AmountsShowTheCashEffectMoneyInPositive) {
  struct Case {
    TransactionKind kind;
    const char* stored;
    const char* shown;
  };
  // For a trade or transfer the stored sign is turned round: a Buy of 100.00 shows -$100.00. A fee
  // of -5 still shows as money out, and interest of 2 as money in, so those kinds do not simply
  // flip the sign. A split moves no cash whatever its amount says.
  for (const Case& c : std::vector<Case>{{TransactionKind::Buy, "100.00", "-$100.00"},
                                         {TransactionKind::Fee, "-5", "-$5.00"},
                                         {TransactionKind::Sell, "-100", "$100.00"},
                                         {TransactionKind::Dividend, "-18.35", "$18.35"},
                                         {TransactionKind::Interest, "2", "$2.00"},
                                         {TransactionKind::Split, "7", "$0.00"},
                                         {TransactionKind::Transfer, "-50", "$50.00"},
                                         {TransactionKind::Transfer, "50", "-$50.00"},
                                         {TransactionKind::Other, "-3", "$3.00"}}) {
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument
    // in two.
    EXPECT_EQ((core::Money{cash_effect(c.kind, core::dec(c.stored)), core::Currency::USD}.fmt()), c.shown)
        << core::signature_name(c.kind) << " " << c.stored;
  }
  // Trailing zeros go, a zero becomes a dash, and thousands get no separator, so 1234.5 stays as
  // it is.
  for (const auto& [quantity, shown] :
       std::vector<std::pair<const char*, const char*>>{{"2.500", "2.5"},
                                                        {"0.000", "\u2014"},
                                                        {"3.000", "3"},
                                                        {"-10.500", "-10.5"},
                                                        {"1234.5", "1234.5"}}) {
    EXPECT_EQ(quantity_text(core::dec(quantity)), shown) << quantity;
  }
}

TEST(ReviewRowTexts, RowsCarryTheirKeysTextsAndTargets) {
  const ImportPlan plan = review_plan();
  const std::vector<ReviewRow> rows = review_rows(&plan, false);
  ASSERT_EQ(rows.size(), 3u);
  // The key is a letter for the kind of row plus the index in the statement, so "t0" and "h0" can
  // exist side by side.
  EXPECT_EQ(rows[0].key, "t0");
  EXPECT_EQ(rows[0].date_text, "Jan 5, 2025");
  EXPECT_EQ(rows[0].kind_text, "Buy");
  EXPECT_EQ(rows[0].amount_text, "-$100.00");
  EXPECT_EQ(rows[0].price_text, "$10.00");
  EXPECT_EQ(rows[0].account, "X1") << "the reference, not the account it goes to";
  EXPECT_EQ(rows[0].account_identity, "acc-1");
  EXPECT_EQ(rows[0].account_color, std::optional<std::string>("teal"));
  EXPECT_EQ(rows[0].display_symbol, "Apple Inc.") << "the identification's name first";
  EXPECT_EQ(rows[1].status, ReviewStatus::Skipped);
  // A skipped row stays in the list and is only drawn fainter, so indices and keys do not shift.
  EXPECT_TRUE(rows[1].dimmed());
  EXPECT_EQ(rows[1].display_symbol, "");

  // A dividend whose quantity and price cells were empty shows neither a zero nor "$0.00".
  ImportPlan bare = review_plan();
  // The plan holds its statement as const data, so an edit needs a copy that then replaces the
  // pointer.
  auto st = std::make_shared<core::ParsedStatement>(*bare.statement);
  st->rows[2].quantity = core::Decimal(0);
  st->rows[2].price = core::Decimal(0);
  bare.statement = st;
  // No rebuild is needed after this edit, because the quantity, price and amount texts are read
  // from the statement and not from the plan's row list.
  const std::vector<ReviewRow> dividend = review_rows(&bare, false);
  ASSERT_EQ(dividend.size(), 3u);
  EXPECT_EQ(dividend[2].quantity_text, "\u2014");
  EXPECT_EQ(dividend[2].price_text, "\u2014");
  // The amount was not touched: the stored -2 still reads as $2.00 received, even with no quantity
  // or price to go with it.
  EXPECT_EQ(dividend[2].amount_text, "$2.00");

  // Shares read as the ledger stores them: a sale's positive, a transfer's sign its way.
  for (const auto& [kind, quantity, shown] :
       std::vector<std::tuple<TransactionKind, const char*, const char*>>{
           {TransactionKind::Sell, "-20", "20"},
           {TransactionKind::Sell, "20", "20"},
           {TransactionKind::Buy, "-5", "5"},
           {TransactionKind::Transfer, "-3", "-3"},
           {TransactionKind::Transfer, "3", "3"}}) {
    // A fresh plan per case keeps one case's kind and quantity from leaking into the next.
    ImportPlan signed_plan = review_plan();
    auto statement = std::make_shared<core::ParsedStatement>(*signed_plan.statement);
    statement->rows[0].kind = kind;
    statement->rows[0].quantity = core::dec(quantity);
    signed_plan.statement = statement;
    EXPECT_EQ(review_rows(&signed_plan, false)[0].quantity_text, shown)
        << core::signature_name(kind) << " " << quantity;
  }

  const std::vector<ReviewRow> holdings = review_rows(&plan, true);
  ASSERT_EQ(holdings.size(), 2u);
  EXPECT_EQ(holdings[1].key, "h1");
  EXPECT_EQ(holdings[0].kind_text, "Position");
  // A holding has no transaction kind, so code that reads `kind` has to handle the empty case;
  // "Position" is just the text of the cell.
  EXPECT_FALSE(holdings[0].kind);
  EXPECT_EQ(holdings[0].quantity_text, "2.5");
  EXPECT_EQ(holdings[0].date_text, "Feb 1, 2025");
  EXPECT_EQ(holdings[0].price_text, "");
  EXPECT_EQ(holdings[0].amount_text, "$250.00");
  EXPECT_EQ(holdings[1].amount_text, "") << "a cost basis the file did not state";
  // A null plan is a valid input and gives an empty list, not a failure.
  EXPECT_TRUE(review_rows(nullptr, false).empty());

  // The fingerprint follows the status, so a decision rebuilds the row's view.
  ReviewRow changed = rows[0];
  changed.status = ReviewStatus::Excluded;
  EXPECT_NE(row_fingerprint(changed), row_fingerprint(rows[0]));
  // Rows derived twice from the same plan must give the same fingerprint, so it may depend on the
  // row's values but not on where they are stored.
  EXPECT_EQ(row_fingerprint(rows[0]), row_fingerprint(review_rows(&plan, false)[0]));
  // A re-read keeps the keys, so a row whose date, quantity or colour moved is another row.
  for (auto edit :
       {+[](ReviewRow& r) { r.date_text = "2025-01-06"; }, +[](ReviewRow& r) { r.quantity_text = "2"; },
        +[](ReviewRow& r) { r.account_color = "red"; }, +[](ReviewRow& r) { r.display_symbol = "X"; }}) {
    // Each edit starts from a fresh copy, so the fingerprint has to notice that one field alone.
    // The plus before each lambda turns it into a plain function pointer, which gives the four a
    // common type to loop over.
    ReviewRow moved = rows[0];
    edit(moved);
    EXPECT_NE(row_fingerprint(moved), row_fingerprint(rows[0]));
  }
}

TEST(ReviewRowTexts, SymbolNamesAndAccountTargets) {
  ImportPlan plan = review_plan();
  // "CASH" gets the fixed name "Cash" even though the file calls it "Money market". The match is
  // exact: lower-case "cash" is treated as an ordinary symbol and keeps the file's name.
  plan.securities.push_back({"CASH", std::string("Money market"), std::nullopt, SecurityChoice::skip(), 0});
  plan.securities.push_back({"cash", std::string("lower case"), std::nullopt, SecurityChoice::skip(), 0});
  const SymbolNames names = symbol_names(plan);
  EXPECT_EQ(security_display_name(names, "CASH"), "Cash");
  EXPECT_EQ(security_display_name(names, "cash"), "lower case");
  EXPECT_EQ(security_display_name(names, "AAPL"), "Apple Inc.");
  // With the look-up gone the file's own name is next in line. The names are collected again for
  // this check because `names` was made before the reset.
  plan.securities[0].lookup_candidate.reset();
  EXPECT_EQ(security_display_name(symbol_names(plan), "AAPL"), "Apple statement text");
  EXPECT_EQ(security_display_name(names, "NOPE"), "");

  EXPECT_EQ(account_label(plan, "X1").identity, "acc-1");
  // The override is read straight from the decisions, so the label changes without building the
  // plan again.
  plan.decisions.account_overrides.insert_or_assign(
      "X1", AccountChoice::create(core::Account::new_imported("X1", core::Currency::USD)));
  EXPECT_EQ(account_label(plan, "X1").identity, "X1") << "a new account shows the reference";
  // An id that matches no known account must not leave the cell blank: the label falls back to the
  // statement's reference and carries no colour.
  plan.decisions.account_overrides.insert_or_assign("X1", AccountChoice::existing(core::AccountId("gone")));
  const AccountLabel unknown = account_label(plan, "X1");
  EXPECT_EQ(unknown.identity, "X1");
  EXPECT_FALSE(unknown.color);
  EXPECT_EQ(account_label(plan, "NOCHOICE").identity, "NOCHOICE");
}

// The Account column names the account each row goes to as the decisions stand, not the
// statement's own key.
TEST(ReviewRows, TheAccountColumnFollowsAnAssignment) {
  ImportPlan plan = review_plan();
  // Captures the plan by reference and derives the rows again on each call, so the same lambda
  // shows the state before and after a rebuild.
  auto shown = [&] {
    std::vector<std::string> out;
    for (const ReviewRow& r : review_rows(&plan, false)) out.push_back(r.account + " -> " + r.account_text);
    return out;
  };
  ASSERT_FALSE(shown().empty());
  // Has to be a copy, since the list it comes from is a temporary that is gone at the end of this
  // statement.
  const std::string key = review_rows(&plan, false).front().account;
  plan.decisions.account_overrides.insert_or_assign(key,
                                                    AccountChoice::existing(plan.known_accounts.at(0).id));
  // The rows' texts are checked against a plan built with the new choice, so statuses and labels
  // come from the same decisions.
  plan = ImportPlan::build(plan, plan.decisions);
  EXPECT_EQ(shown().front(), key + " -> " + plan.known_accounts.at(0).label);
  // The imported account starts out from the reference; giving it another name shows that the
  // column prints the chosen name and not the key.
  core::AccountInput renamed = core::Account::new_imported(key, core::Currency::USD);
  renamed.name = "Joint brokerage";
  plan.decisions.account_overrides.insert_or_assign(key, AccountChoice::create(renamed));
  plan = ImportPlan::build(plan, plan.decisions);
  EXPECT_EQ(shown().front(), key + " -> Joint brokerage");
}

// Every row shows its own memo under its symbol, never another row's: a sell of AAPL does
// not read "Buy Apple". A row without a memo shows the symbol's name (the look-up's, else
// one the file gives that is no row's memo; "Cash" for cash); the memo stays the row's own.
TEST(ReviewRows, EachRowShowsItsOwnMemoElseTheSymbolsName) {
  struct Case {
    const char* label;
    const char* symbol;
    std::optional<std::string> file_name;
    std::optional<std::string> looked_up;
    std::vector<std::string> shown;
  };
  // In the first case the file's name for the symbol equals the first row's memo, so it is not
  // accepted as a name and the row without a memo shows nothing. In the second case "Apple Inc" is
  // no row's memo, so it is used.
  const std::vector<Case> cases{
      {"the file's first description, a row's memo",
       "AAPL",
       "Buy Apple",
       std::nullopt,
       {"Buy Apple", "Sell some Apple", ""}},
      {"a name the file gives",
       "AAPL",
       "Apple Inc",
       std::nullopt,
       {"Buy Apple", "Sell some Apple", "Apple Inc"}},
      {"the look-up's name",
       "AAPL",
       "Buy Apple",
       "Apple Inc.",
       {"Buy Apple", "Sell some Apple", "Apple Inc."}},
      {"no name at all", "AAPL", std::nullopt, std::nullopt, {"Buy Apple", "Sell some Apple", ""}},
      {"cash", "CASH", std::nullopt, std::nullopt, {"Buy Apple", "Sell some Apple", "Cash"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    core::ParsedStatement st;
    st.format = "csv";
    core::StatementRow first;
    first.account = "X1";
    first.symbol = c.symbol;
    first.kind = TransactionKind::Buy;
    first.memo = "Buy Apple";
    // The later rows are copies of the first, so the kind and the memo are the only things that
    // differ between them.
    core::StatementRow second = first;
    second.kind = TransactionKind::Sell;
    second.memo = "Sell some Apple";
    core::StatementRow third = first;
    third.kind = TransactionKind::Dividend;
    third.memo.clear();
    st.rows = {first, second, third};
    st.accounts = {"X1"};
    ImportPlan plan;
    // This plan never goes through `ImportPlan::build`; the display names need just the statement
    // and the securities list.
    plan.statement = std::make_shared<const core::ParsedStatement>(st);
    core::import::PlannedSecurity planned{c.symbol, c.file_name, std::nullopt,
                                          core::import::SecurityChoice::create({}), 3};
    // The candidate is set only when the case names one, since an empty optional is what makes the
    // file's own name count.
    if (c.looked_up) planned.lookup_candidate = core::import::LookupCandidate{*c.looked_up, std::nullopt};
    plan.securities.push_back(planned);
    std::vector<std::string> shown;
    std::vector<std::string> memos;
    for (const ReviewRow& r : review_rows(&plan, false)) {
      shown.push_back(r.display_symbol);
      memos.push_back(r.memo);
    }
    EXPECT_EQ(shown, c.shown);
    // The third memo stays empty even in the cases where the row displays a name, so the fallback
    // is never written into the memo.
    EXPECT_EQ(memos, (std::vector<std::string>{"Buy Apple", "Sell some Apple", ""}));
  }
}

// Shares moved in or out move no cash: the Amount cell says the cost they carry, that they
// carry none, or nothing for shares moved out; the commit line counts those without one.
TEST(ReviewRows, SharesMovedSayTheCostTheyCarry) {
  ImportPlan plan = review_plan();
  auto st = std::make_shared<core::ParsedStatement>(*plan.statement);
  // `statement_row` fixes the quantity at 1, so the share count is overwritten here; its sign
  // decides whether shares come in or go out.
  auto moved = [](const char* quantity, const char* amount, const char* symbol = "AAPL") {
    core::StatementRow r = statement_row("X1", symbol, TransactionKind::Transfer, amount, 6);
    r.quantity = core::dec(quantity);
    return r;
  };
  // In order: 20 shares in with a cost of 3,600, 20 in without one, 5 out, a transfer of cash with
  // no shares, and 3 in without a cost. The cash transfer is the one that shows a plain amount,
  // $500.00.
  st->rows = {moved("20", "-3600"), moved("20", "0"), moved("-5", "0"), moved("0", "-500", "CASH"),
              moved("3", "0")};
  plan.statement = st;
  // Keeps just the AAPL entry, as no row uses SKIPME any longer.
  plan.securities.resize(1);
  plan = ImportPlan::build(plan, plan.decisions);
  std::vector<std::string> amounts;
  for (const ReviewRow& r : review_rows(&plan, false)) amounts.push_back(r.amount_text);
  EXPECT_EQ(amounts, (std::vector<std::string>{"Cost $3,600.00", "No cost basis", "\u2014", "$500.00",
                                               "No cost basis"}));
  // The count of 2 comes from the second and fifth rows. The 5 shares moved out and the cash
  // transfer have no cost to miss, so they are not counted.
  EXPECT_EQ(commit_summary_text(&plan, false, false),
            "Commit 5 transactions, 2 holdings · 2 transfers in without a cost basis");
}

TEST(ReviewRowOrder, BytesPrefixesAndStatusThenDate) {
  // A text that is the start of a longer one sorts before it. In the next check "a" is byte 97 and
  // "B" is byte 66, so the lower-case text comes later.
  EXPECT_TRUE(compare_bytes("A1", "A12") < 0);
  EXPECT_TRUE(compare_bytes("a1", "B1") > 0) << "byte order, no case folding";
  EXPECT_TRUE(compare_bytes("X", "X") == 0);

  const ImportPlan plan = review_plan();
  std::vector<ReviewRow> rows = review_rows(&plan, false);
  ReviewRow attention = rows[0];
  attention.status = ReviewStatus::NeedsSymbol;
  // The earliest date of the four, yet the row must end up last: the status rank is compared
  // first, and the date decides only within one rank.
  attention.date = std::chrono::year(2024) / 1 / 1;
  attention.date_text = "Jan 1, 2024";
  rows.push_back(attention);
  // The three-way result is turned into "less than zero" because the sort needs a strict order, in
  // which equal rows are not before one another. The two new rows come out as 4 and then 5
  // January, ahead of the skipped one.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ReviewRow& a, const ReviewRow& b) { return compare_status(a, b) < 0; });
  std::vector<std::string> order;
  for (const ReviewRow& r : rows) order.push_back(r.date_text + " " + std::string(status_text(r.status)));
  EXPECT_EQ(order, (std::vector<std::string>{"Jan 4, 2025 new", "Jan 5, 2025 new", "Jan 3, 2025 skipped",
                                             "Jan 1, 2024 needs symbol"}));
}

// Gives the tests that read theme colours or create signals the context they need; the `scope`
// they run in is inherited from it.
class ReviewDecisionsUi : public testing::UiContextTest {};

TEST_F(ReviewDecisionsUi, TheDotTakesTheTagColourElseAHashedCategory) {
  // The hash multiplies by 31 for each letter: 97 × 961 + 98 × 31 + 99 = 96354. The remainder
  // picks one of five colours, so an account without a tag keeps the same dot each time.
  EXPECT_EQ(account_dot_token("abc"), ThemeToken::ChartCategoryOther) << "96354 mod 5 = 4";
  EXPECT_EQ(account_dot_token(""), ThemeToken::ChartCategoryEquity);
  EXPECT_EQ(account_dot_token("b"), ThemeToken::ChartCategoryCash) << "98 mod 5 = 3";
  ReviewRow row;
  row.account_identity = "abc";
  row.account_color = "teal";
  EXPECT_EQ(account_dot_color(row), theme::tag_color(core::TagColor::Teal));
  // A colour name that is not known is treated like none at all, so the dot returns to the hashed
  // colour for "abc".
  row.account_color = "not-a-colour";
  EXPECT_EQ(account_dot_color(row), theme::color(ThemeToken::ChartCategoryOther));
}

TEST(ReviewColumns, WidthModesColumnsAndMinimumWidths) {
  struct Case {
    double width;
    PanelWidthMode mode;
  };
  // The lower bounds are inclusive: exactly 970 is Wide and exactly 866 is Medium, while a tenth
  // of a pixel less drops to the next mode.
  for (const Case& c : std::vector<Case>{{970, PanelWidthMode::Wide},
                                         {969.9, PanelWidthMode::Medium},
                                         {866, PanelWidthMode::Medium},
                                         {865.9, PanelWidthMode::Narrow},
                                         {0, PanelWidthMode::Narrow}}) {
    EXPECT_EQ(panel_width_mode(c.width), c.mode) << c.width;
  }
  // A star marks a flexible column. The price column appears in Wide alone, and the other columns
  // keep their order in the three modes.
  auto ids = [](PanelWidthMode mode) {
    std::string out;
    for (const auto& c : review_columns(mode)) out += c.id + (c.flex ? "*" : "") + " ";
    return out;
  };
  EXPECT_EQ(ids(PanelWidthMode::Wide), "status date account* kind ticker* qty price amount ");
  EXPECT_EQ(ids(PanelWidthMode::Medium), "status date account* kind ticker* qty amount ");
  EXPECT_EQ(ids(PanelWidthMode::Narrow), "status date account* kind ticker* qty amount ");
  EXPECT_EQ(table_min_width(PanelWidthMode::Wide), kWideFrom);
  EXPECT_EQ(table_min_width(PanelWidthMode::Medium), kMediumFrom);
  EXPECT_EQ(table_min_width(PanelWidthMode::Narrow), 732);
  // The holdings' table heads its own columns, empty or not.
  auto titles = [](PanelWidthMode mode) {
    std::string out;
    for (const auto& c : review_columns(mode, true)) out += c.title + "|";
    return out;
  };
  EXPECT_EQ(titles(PanelWidthMode::Wide), "Status|As of|Account|Symbol|Qty|Cost basis|");
  EXPECT_EQ(titles(PanelWidthMode::Narrow), "Status|As of|Account|Symbol|Qty|Cost basis|");
  // The holdings have no kind or price column, so their table can be 82 + 104 = 186 px narrower
  // than the transactions' table.
  EXPECT_EQ(table_min_width(PanelWidthMode::Wide, true), kWideFrom - 82 - 104);
  const auto narrow = review_columns(PanelWidthMode::Narrow);
  EXPECT_EQ(narrow[0].width, 120) << "\"needs account\" fits its pill";
  // Without the price column the amount moves up to index 6; in the wide layout that index is the
  // price, so these indices hold for this mode only.
  EXPECT_EQ(narrow[6].width, 108);
  // The numbers do not sort: every pair compares equal.
  const ImportPlan plan = review_plan();
  const std::vector<ReviewRow> rows = review_rows(&plan, false);
  EXPECT_FALSE(narrow[5].sortable);
  EXPECT_TRUE(narrow[5].compare(rows[0], rows[1]) == 0);
  EXPECT_TRUE(narrow[4].compare(rows[0], rows[1]) < 0) << "Symbol sorts by the key";
}

// A long account name beside short symbols: the account takes the room the symbols leave,
// so its name is not cut while the symbol column has room to spare.
TEST_F(ReviewDecisionsUi, TheAccountColumnTakesTheRoomTheSymbolsLeave) {
  scope.run([] {
    // A fixed 7 px per byte replaces real font measuring, so the widths can be worked out by hand.
    // The middle dot takes two bytes in UTF-8 and counts as 14 px.
    const components::table::MeasureWidth seven_a_letter = [](std::string_view text,
                                                              const theme::StyleRecord&) {
      return 7.0 * static_cast<double>(text.size());
    };
    ReviewRow row;
    row.account_text = "Brokerage \u00b7 Broker 1 \u00b7\u00b71234";
    row.symbol = "AAPL";
    row.display_symbol = "Apple";
    const auto columns = review_columns(PanelWidthMode::Wide);
    const auto sizes = components::table::column_sizes(columns, std::vector<ReviewRow>{row}, seven_a_letter);
    // The name is 30 bytes long, or 210 px, and needs 242 px with its 32 px of extras. Together
    // with the symbol's minimum of 170 that makes 412 px, exactly what this table width leaves for
    // the two flexible columns.
    const auto widths = components::table::column_widths(sizes, table_min_width(PanelWidthMode::Wide) + 68);
    const double account_text = 7.0 * static_cast<double>(row.account_text.size());
    // Just room for both: an even share would give each 206 px and cut the name.
    EXPECT_EQ(widths[2], 32 + account_text) << "dot, gap and padding around the whole name";
    EXPECT_EQ(widths[4], 170) << "the symbol keeps its minimum";
    // "Apple" has five letters and "AAPL" four, so the name decides: 16 + 35 = 51 px, well below
    // the column's minimum.
    EXPECT_EQ(sizes[4].want, 16 + 7 * 5) << "the wider of the symbol and its name";
  });
}

TEST_F(ReviewDecisionsUi, TheRecordedWidthMovesOnlyByMoreThanHalfAPixel) {
  scope.run([] {
    // The new width is compared with the recorded one: 900.4 is 0.4 px away and ignored, 900.6 is
    // 0.6 px away and stored. This keeps tiny layout changes from updating whatever reads the
    // signal.
    auto width = reactive::create_signal(900.0);
    EXPECT_FALSE(record_width(width, 900.4));
    EXPECT_EQ(width.get_untracked(), 900.0);
    EXPECT_TRUE(record_width(width, 900.6));
    EXPECT_EQ(panel_width_mode(width.get_untracked()), PanelWidthMode::Medium);
    // A width of zero is refused although it is far from 900.6, so the table keeps its last real
    // width and its column layout.
    EXPECT_FALSE(record_width(width, 0));
    EXPECT_EQ(width.get_untracked(), 900.6);
  });
}

TEST(ReviewRawFile, LinesAreSplitAtLineFeedsAndNumberedFromTwo) {
  auto lines_of = [](const char* text) {
    const RawFile f = split_raw_text(std::make_shared<const std::string>(text));
    std::string out = "[" + std::string(f.header) + "]";
    for (const RawLine& l : f.lines) out += " " + std::to_string(l.number) + ":" + std::string(l.text);
    return out;
  };
  EXPECT_EQ(lines_of("a\r\nb\nc"), "[a] 2:b 3:c");
  // A line feed at the end closes the last line and does not open an empty one.
  EXPECT_EQ(lines_of("a\n"), "[a]");
  EXPECT_EQ(lines_of(""), "[]");
  // An empty line in the middle keeps its place and its number; skipping it would shift the number
  // of each line after it.
  EXPECT_EQ(lines_of("h\n\nx\r"), "[h] 2: 3:x\r") << "a lone carriage return stays";
  EXPECT_TRUE(split_raw_text(nullptr).lines.empty());
  for (const auto& [line, offset] :
       std::vector<std::pair<uint64_t, double>>{{2, 0}, {3, 0}, {4, 0}, {10, 108}}) {
    EXPECT_EQ(raw_scroll_offset(line), offset) << line;
  }
}

TEST(ReviewTabs, LabelsCountTheStatementAndDecisionsComesFirst) {
  const ImportPlan plan = review_plan();
  auto labels = [](const std::vector<TabEntry>& tabs) {
    std::string out;
    for (const TabEntry& t : tabs) out += t.label + "|";
    return out;
  };
  // The skipped row is counted too: the tabs show what the statement contains, not what would be
  // imported.
  EXPECT_EQ(labels(summary_tabs(&plan, false)), "Transactions 3|Positions 2|Raw file|");
  EXPECT_EQ(labels(summary_tabs(&plan, true)), "Decisions|Transactions 3|Positions 2|Raw file|");
  EXPECT_EQ(labels(summary_tabs(nullptr, false)), "Transactions 0|Positions 0|Raw file|");
  // When the Decisions tab is not offered, a selection still pointing at it shows the
  // transactions; the other selections pass through unchanged.
  EXPECT_EQ(shown_tab(SummaryTab::Decisions, false), SummaryTab::Transactions);
  EXPECT_EQ(shown_tab(SummaryTab::Decisions, true), SummaryTab::Decisions);
  EXPECT_EQ(shown_tab(SummaryTab::Holdings, false), SummaryTab::Holdings);
}

TEST_F(ReviewDecisionsUi, TheRowMenuTogglesTheRowAndOpensTheDialogsForItsTargets) {
  scope.run([] {
    const state::AppState app = state::AppState::create_empty();
    const ImportReviewState s = review_state(app, make_page_host_signals(app.flows, 1440));
    const ImportPlan plan = review_plan();
    // A copy that can be edited, because the menu takes its wording from the row it is given; the
    // test later changes the status by hand.
    ReviewRow row = review_rows(&plan, false)[0];

    auto labels = [](const std::vector<state::ContextMenuItem>& items) {
      std::string out;
      for (const auto& i : items) out += (i.separator ? std::string("—") : i.label) + "|";
      return out;
    };
    std::vector<state::ContextMenuItem> items = row_menu_items(s, row);
    // The separator takes an index of its own, so the actions sit at 0, 2 and 3.
    EXPECT_EQ(labels(items), "Exclude row|—|Map AAPL…|Assign account…|");
    (*items[0].action)();
    EXPECT_TRUE(s.decisions.get_untracked().excluded_rows.contains({RowKind::Transaction, 0}));
    // The exclusion must carry the transaction's kind, or holding 0 would leave the import with
    // it.
    EXPECT_FALSE(s.decisions.get_untracked().excluded_rows.contains({RowKind::Position, 0}));
    (*items[2].action)();
    EXPECT_EQ(s.map_target.get_untracked(), std::optional<std::string>("AAPL"));
    (*items[3].action)();
    EXPECT_EQ(s.assign_target.get_untracked(), std::optional<std::string>("X1")) << "keyed by the reference";

    row.status = ReviewStatus::Excluded;
    // A blank symbol and CASH have no security to map, so that entry is missing and the account
    // entry moves from index 3 to 2.
    for (const char* none : {"  ", "CASH"}) {
      row.symbol = none;
      items = row_menu_items(s, row);
      EXPECT_EQ(labels(items), "Include row|—|Assign account…|") << "no security to map: " << none;
    }
    (*items[0].action)();
    // The same action undoes the exclusion made above, so the toggle follows the decisions and
    // removes the entry it had added.
    EXPECT_TRUE(s.decisions.get_untracked().excluded_rows.empty());

    EXPECT_TRUE(open_row_menu(s, false, row, {40, 50}));
    EXPECT_EQ(s.overlays.context_menu_position.get_untracked(), std::optional<state::WindowPoint>({40, 50}));
    // Position and items are cleared so that the next check can tell a refused menu from one left
    // open by this call.
    s.overlays.context_menu_position.set(std::nullopt);
    s.overlays.context_menu_items.set({});
    EXPECT_FALSE(open_row_menu(s, true, row, {40, 50})) << "a committed import has no row menu";
    EXPECT_FALSE(s.overlays.context_menu_position.get_untracked());
    EXPECT_TRUE(s.overlays.context_menu_items.get_untracked().empty());
  });
}

// Mapped by hand to another stored security, a row says where it goes from then on, and no
// longer shows the file's name for the symbol; mapped back to the proposal, it reads as before.
TEST(ReviewRows, AMappedRowNamesTheSecurityItGoesTo) {
  ImportPlan plan = review_plan();
  // Derives the rows again for whichever plan it is given and reads the first, an AAPL
  // transaction.
  const auto line = [](const ImportPlan& p) { return symbol_line(review_rows(&p, false)[0]); };
  EXPECT_EQ(line(plan), "AAPL");
  core::import::ImportDecisions d = plan.decisions;
  // Only the copied decisions change, so `plan` stays as the unmapped case to compare with.
  d.security_overrides.insert_or_assign("AAPL", SecurityChoice::existing(core::SecurityId("sec-msft")));
  ImportPlan mapped = ImportPlan::build(plan, d);
  EXPECT_EQ(line(mapped), "AAPL \u2192 sec-msft");
  const ReviewRow row = review_rows(&mapped, false)[0];
  EXPECT_NE(row.display_symbol, "Apple Inc.");
  // The row's key is the same as before the mapping, so the fingerprint has to differ for its view
  // to be rebuilt.
  EXPECT_NE(row_fingerprint(row), row_fingerprint(review_rows(&plan, false)[0]));
  EXPECT_EQ(symbol_line(review_rows(&mapped, true)[0]), "AAPL \u2192 sec-msft") << "a holding too";
  // The override is still there but names the security the plan had proposed. The arrow therefore
  // depends on the target being different, not on an override being present.
  d.security_overrides.insert_or_assign("AAPL", SecurityChoice::existing(core::SecurityId("sec-aapl")));
  EXPECT_EQ(line(ImportPlan::build(plan, d)), "AAPL");
}

TEST_F(ReviewDecisionsUi, CellColoursFollowTheRowAndItsKind) {
  const ImportPlan plan = review_plan();
  const std::vector<ReviewRow> rows = review_rows(&plan, false);
  EXPECT_EQ(kind_token(rows[0]), ThemeToken::TextAccent);
  EXPECT_EQ(kind_token(rows[2]), ThemeToken::TextPositive);
  // Dimming wins over the colour of the kind: this same Sell is red once its status asks for a
  // decision, as checked below.
  EXPECT_EQ(kind_token(rows[1]), ThemeToken::TextTertiary) << "a skipped Sell is faint";
  ReviewRow sell = rows[1];
  sell.status = ReviewStatus::NeedsSymbol;
  EXPECT_EQ(kind_token(sell), ThemeToken::TextNegative) << "rows that need a decision are not dimmed";
  EXPECT_EQ(text_token(sell), ThemeToken::TextPrimary);
  // A row already present is dimmed like a skipped one, so its text drops from primary to
  // tertiary.
  sell.status = ReviewStatus::Present;
  EXPECT_EQ(text_token(sell), ThemeToken::TextTertiary);
  // A holding has no kind to take a colour from and gets the neutral secondary one.
  EXPECT_EQ(kind_token(review_rows(&plan, true)[0]), ThemeToken::TextSecondary);

  const auto attention = status_pill_style(true, false);
  EXPECT_EQ(attention.background, theme::color(ThemeToken::BgWarning));
  EXPECT_EQ(attention.color, theme::color(ThemeToken::TextWarning));
  const auto muted = status_pill_style(false, true);
  EXPECT_EQ(muted.background, theme::color(ThemeToken::BgMuted));
  EXPECT_EQ(muted.color, theme::color(ThemeToken::TextTertiary));
}

// A statement of `n` buys of `symbol` in the stored account.
std::shared_ptr<const ImportPlan> plan_of(size_t n, const std::string& symbol) {
  auto st = std::make_shared<core::ParsedStatement>();
  st->format = "csv";
  // The rows are identical in date, amount and symbol, so a test can tell two plans apart by the
  // symbol of the first row and by the count.
  for (size_t i = 0; i < n; ++i)
    st->rows.push_back(statement_row("X1", symbol, TransactionKind::Buy, "10", 2));
  ImportPlan plan;
  plan.statement = st;
  plan.accounts = {{"X1", AccountChoice::existing(core::AccountId("acc-1")), std::nullopt, n, 0}};
  plan.decisions.lookup_online = false;
  return std::make_shared<const ImportPlan>(ImportPlan::build(plan, plan.decisions));
}

// The review's rows effect over a plan and a staged file, its off-thread work queued here.
struct RowsBed {
  // The signals and the effect are created inside this scope and end with it, so a test can
  // dispose of it early to act out a table that went away.
  reactive::Scope scope = reactive::Scope::root().child();
  // Work that would run on another thread is kept here in the order it was requested; nothing runs
  // until a test calls it.
  std::vector<state::OffThreadWork> queued;
  ImportReviewState s;
  reactive::Signal<components::table::SharedList<ReviewRow>> rows;
  // Gets a signal only when the constructor is asked for one; in the other case it must not be
  // read.
  reactive::Signal<bool> loading;

  explicit RowsBed(bool with_loading) {
    scope.run([&] {
      s.plan = reactive::create_signal(SharedPlan());
      s.staged = reactive::create_signal(StagedIdentity{});
      // The function keeps a pointer to this object, so a `RowsBed` must not be copied or moved
      // once it has been built.
      s.run_off_thread = std::make_shared<const std::function<void(state::OffThreadWork)>>(
          [this](state::OffThreadWork work) { queued.push_back(std::move(work)); });
      // The signals have to exist before the effect is installed, because the effect is handed
      // them and writes its result there.
      rows = reactive::create_signal(components::table::SharedList<ReviewRow>());
      if (with_loading) {
        loading = reactive::create_signal(false);
        install_review_rows_effect(s, false, rows, loading);
      } else {
        install_review_rows_effect(s, false, rows);
      }
    });
  }
};

TEST(ReviewRowsTable, ALargePlansRowsComeOffTheThreadInOneStepAndOnlyTheNewestLands) {
  RowsBed bed(false);
  // The names bind to the members in the order they are declared, and each member needs one, so
  // reordering or adding a field in `RowsBed` means changing this line too.
  auto& [scope, queued, s, rows, loading_unused] = bed;
  const auto answer = [&](size_t i) {
    // Two steps: the queued work builds the rows and returns a function, and calling that function
    // puts them in the signal. The returned function may be empty, which means there is nothing to
    // apply.
    if (std::function<void()> apply = queued.at(i)()) apply();
  };
  const auto shown = [&] { return components::table::list_size(rows.get_untracked()); };
  const auto first_symbol = [&] { return rows.get_untracked()->front().symbol; };

  // The limit itself still counts as small: exactly that many rows are built inside `set`, and one
  // more row sends the work to the queue.
  s.plan.set(plan_of(kPlanRowsDerivedAtOnce, "SMALL"));
  EXPECT_EQ(shown(), kPlanRowsDerivedAtOnce) << "a plan up to the limit is built at once";
  EXPECT_TRUE(queued.empty());

  const auto big_a = plan_of(kPlanRowsDerivedAtOnce + 1, "AAA");
  const auto big_b = plan_of(kPlanRowsDerivedAtOnce + 1, "BBB");
  s.plan.set(big_a);
  s.plan.set(big_b);
  // Both large plans have queued work, since setting the second does not take back the request of
  // the first.
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(first_symbol(), "SMALL") << "the rows shown stay until the new ones arrive";
  // The newer request is answered first, so the older answer arrives late; without a check that
  // its plan is still current it would put AAA back over BBB.
  answer(1);
  EXPECT_EQ(shown(), kPlanRowsDerivedAtOnce + 1);
  EXPECT_EQ(first_symbol(), "BBB");
  answer(0);
  EXPECT_EQ(first_symbol(), "BBB") << "an answer for a plan no longer shown is dropped";

  // A replacement staged: its plan is being derived, the rows stay; closing empties them.
  s.staged.set({true, big_a.get()});
  s.plan.set(nullptr);
  EXPECT_EQ(first_symbol(), "BBB");
  s.staged.set({});
  EXPECT_EQ(shown(), 0u);

  // An answer after the table went away changes nothing.
  s.plan.set(big_a);
  ASSERT_EQ(queued.size(), 3u);
  // Disposed while the third request is still open, so its answer has to notice that the signals
  // are gone before writing to them.
  scope.dispose();
  answer(2);
  EXPECT_FALSE(rows.is_alive());
}

// The table reads "loading" (not "no transactions") from a staged file's first moment until
// its rows are shown, whether they are built at once or off the thread.
TEST(ReviewRowsTable, ItIsLoadingWhileThePlanIsDerivedOrItsRowsAreBuilt) {
  RowsBed bed(true);
  auto& [scope, queued, s, rows, loading] = bed;
  EXPECT_FALSE(loading.get_untracked()) << "nothing staged: an empty table is empty";
  // Kept in a variable because the staged identity takes a bare address, and the same plan is set
  // a few lines later.
  const auto small = plan_of(2, "SMALL");
  // Staged while the plan is still null: that combination alone counts as loading, before there
  // are any rows to build.
  s.staged.set({true, small.get()});
  EXPECT_TRUE(loading.get_untracked()) << "staged, its plan not derived yet";
  s.plan.set(small);
  EXPECT_FALSE(loading.get_untracked());

  const auto big = plan_of(kPlanRowsDerivedAtOnce + 1, "BIG");
  s.plan.set(big);
  EXPECT_TRUE(loading.get_untracked()) << "its rows are built off the thread";
  // Just the large plan was queued; the two rows of the small one were built at once, so its
  // loading state ended without an answer.
  ASSERT_EQ(queued.size(), 1u);
  if (std::function<void()> apply = queued[0]()) apply();
  EXPECT_FALSE(loading.get_untracked());

  // A plan that derives to no rows is an empty file, not a loading one.
  s.plan.set(plan_of(0, "NONE"));
  EXPECT_FALSE(loading.get_untracked());
  // No rows and not loading together are what let the table say that the file is empty.
  EXPECT_EQ(components::table::list_size(rows.get_untracked()), 0u);
  scope.dispose();
}

}  // namespace review_decisions_tests
}  // namespace
}  // namespace vek::app
