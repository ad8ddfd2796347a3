// The review rail and its dialogs without a display: an account card's texts in each state,
// its picker, the new-account draft and the effect that writes it, the read-only lines, the
// stored-security search's candidates and matches, the assignment's dots and badges, and
// what every dialog click writes into the decisions.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/import_review/account_card.h"
#include "app/logic/pages/import_review/choices.h"
#include "app/logic/pages/import_review/review_dialogs.h"
#include "app/logic/pages/import_review/review_rail.h"
#include "app/logic/pages/import_review/review_rows.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "core/money.h"
#include "reactive/reactive.h"

namespace vek::app {
namespace {
namespace review_rail_tests {

using core::import::AccountChoice;
using core::import::ImportDecisions;
using core::import::ImportPlan;
using core::import::KnownAccount;
using core::import::PlannedAccount;
using core::import::RowStatus;
using core::import::SecurityChoice;
using core::theme::ThemeToken;
using namespace import_review;

// Each row is the same buy, 1 at 10 for 10, so rows differ solely by account and symbol. Tests
// that look at a row's status therefore depend on where it sits in the plan and not on its
// figures.
core::StatementRow rail_row(std::string account, std::string symbol) {
  core::StatementRow r;
  r.account = std::move(account);
  r.symbol = std::move(symbol);
  r.kind = core::TransactionKind::Buy;
  r.quantity = core::dec("1");
  r.price = core::dec("10");
  r.amount = core::dec("10");
  r.trade_date = std::chrono::year(2025) / 1 / 2;
  return r;
}

// "1234" matched by number to a ledger account, "9999" new, "SNAP" matched to a snapshot
// account; XYZ is a symbol the plan creates.
ImportPlan rail_plan() {
  // The order of these four rows matters: positions 0 and 3 belong to "1234", 1 to "9999" and 2 to
  // "SNAP". CountsAndTheSnapshotWarning excludes transaction 2 by index, so moving a row changes
  // what that test leaves out.
  auto st = std::make_shared<core::ParsedStatement>();
  st->format = "csv";
  st->rows = {rail_row("1234", "AAPL"), rail_row("9999", "XYZ"), rail_row("SNAP", "AAPL"),
              rail_row("1234", "XYZ")};
  core::StatementHolding h;
  h.account = "1234";
  h.symbol = "AAPL";
  h.quantity = core::dec("3");
  // Three copies of one holding give "1234" three positions. Together with its two transactions,
  // statuses_of returns five entries for it, which the status expectations below spell out in
  // full.
  st->holdings = {h, h, h};
  ImportPlan plan;
  plan.statement = st;
  plan.currency = core::Currency::EUR;
  // The first and third entries share the id "acc-1" on purpose, so a lookup by id has to settle
  // for one of them. The snapshot account sits at index 1, and the switchable case edits it
  // through that index.
  plan.known_accounts = {{core::AccountId("acc-1"), "Joint brokerage", "Vek", "brokerage", "teal", 0, false},
                         {core::AccountId("acc-snap"), "House", "Vek", "brokerage", std::nullopt,
                          KnownAccount::kSnapshotBit, false},
                         {core::AccountId("acc-1"), "Shadowed", "Vek", "brokerage", std::nullopt, 0, false}};
  // The two closing numbers are the transactions and positions of the reference and are written by
  // hand. They have to agree with the statement above: "1234" has rows 0 and 3 and three holdings,
  // hence 2 and 3.
  plan.accounts = {
      {"1234", AccountChoice::existing(core::AccountId("acc-1")), std::string("number"), 2, 3},
      {"9999", AccountChoice::create(core::Account::new_imported("9999", core::Currency::EUR)), std::nullopt,
       1, 0},
      {"SNAP", AccountChoice::existing(core::AccountId("acc-snap")), std::string("last4"), 1, 0},
  };
  plan.securities = {
      {"AAPL", std::nullopt, std::nullopt, SecurityChoice::existing(core::SecurityId("sec-aapl")), 2},
      {"XYZ", std::nullopt, std::nullopt,
       SecurityChoice::create({std::nullopt, core::SecurityType::Stock, core::Currency::EUR}), 2}};
  plan.decisions.lookup_online = false;
  // Building with the plan's own decisions fills in what is derived, such as the rows and their
  // statuses. Since lookup_online is turned off first, decisions copied from this plan start with
  // it off as well.
  return ImportPlan::build(plan, plan.decisions);
}

// Stands for one pass of the page's recalculation: the same starting plan under other decisions.
// Callers keep the base const and compare several outcomes against it.
ImportPlan with(const ImportPlan& plan, const ImportDecisions& d) { return ImportPlan::build(plan, d); }

// The result refers into the given plan, so that plan must outlive it. Pass a named plan, not a
// temporary such as the direct result of with().
const PlannedAccount& planned(const ImportPlan& plan, std::string_view key) {
  for (const PlannedAccount& a : plan.accounts)
    if (a.key == key) return a;
  // A mistyped key ends the test with this message instead of handing back a reference to nothing.
  throw std::logic_error("no such account");
}

// Statuses come back in the order of plan.rows, which the expectations rely on: for "1234" the two
// transactions come first and the three holdings after them.
std::vector<RowStatus::Kind> statuses_of(const ImportPlan& plan, std::string_view account) {
  std::vector<RowStatus::Kind> out;
  for (const core::import::PlanRow& r : plan.rows) {
    // The index of a plan row counts within its own list, so index 0 can mean the first
    // transaction or the first holding. The kind must be checked before the index is used.
    const std::string& key = r.kind == core::import::RowKind::Transaction
                                 ? plan.statement->rows[r.index].account
                                 : plan.statement->holdings[r.index].account;
    if (key == account) out.push_back(r.status.kind);
  }
  return out;
}

TEST(AccountCardTexts, TheTargetLineFollowsTheChoiceInEffect) {
  const ImportPlan base = rail_plan();
  ImportDecisions renamed = base.decisions;
  // One input serves two overrides. It is stored under the name "Joint", then blanked and stored
  // again, and the first case still expects "Joint", so the stored choice must not share state
  // with this variable.
  core::AccountInput joint = core::Account::new_imported("1234", core::Currency::EUR);
  joint.name = "Joint";
  renamed.account_overrides.insert_or_assign("1234", AccountChoice::create(joint));
  ImportDecisions nameless = base.decisions;
  joint.name = "";
  nameless.account_overrides.insert_or_assign("1234", AccountChoice::create(joint));
  ImportDecisions same = base.decisions;
  // This override names the account that matching had already found. The target is the same, but
  // the label loses "(matched by account number)" because the choice now comes from the decisions
  // and not from the match.
  same.account_overrides.insert_or_assign("1234", AccountChoice::existing(core::AccountId("acc-1")));
  ImportDecisions vanished = base.decisions;
  // No known account has this id, so there is no name to show and the label falls back to the raw
  // id.
  vanished.account_overrides.insert_or_assign("1234", AccountChoice::existing(core::AccountId("acc-gone")));
  struct Case {
    const char* what;
    ImportDecisions decisions;
    std::string key;
    std::string target;
  };
  const std::vector<Case> cases = {
      {"matched, no override", base.decisions, "1234", "Joint brokerage (matched by account number)"},
      {"the matched account chosen again", same, "1234", "Joint brokerage"},
      {"a new override", renamed, "1234", "New account \u00b7 Joint"},
      // Its field says it needs one; the line names no blank after a separator.
      {"a new account not named yet", nameless, "1234", "New account"},
      {"a vanished account", vanished, "1234", "acc-gone"},
      {"planned new", base.decisions, "9999", "New account \u00b7 9999"},
      {"matched snapshot", base.decisions, "SNAP", "House (matched by last four digits)"},
  };
  for (const Case& c : cases) {
    const ImportPlan plan = with(base, c.decisions);
    // The planned account is looked up in the rebuilt plan, not in base, so both arguments reflect
    // the decisions of the case.
    EXPECT_EQ(account_target_label(&plan, planned(plan, c.key)), c.target) << c.what;
  }
  EXPECT_EQ(account_target_label(nullptr, planned(base, "1234")), "");

  // Three known accounts and the entry for a new one make four options. The repeated "acc-1" is
  // not merged here; the label lookup below resolves it instead.
  const std::vector<components::SelectOption> options = account_picker_options(&base);
  ASSERT_EQ(options.size(), 4U);
  EXPECT_EQ(options.back().label, "New account\u2026");
  EXPECT_EQ(account_picker_label(options, "acc-snap"), "House");
  EXPECT_EQ(account_picker_label(options, "__new"), "New account\u2026");
  // Two stored accounts of one id: the first names it.
  EXPECT_EQ(account_picker_label(options, "acc-1"), "Joint brokerage");
  EXPECT_EQ(account_picker_label(options, "acc-gone"), "Choose an account");
}

// The stated cash in its own currency, only for the account it belongs to.
TEST(AccountCardTexts, TheCashTheStatementStates) {
  ImportPlan plan = rail_plan();
  // A separate copy of the statement that stays editable through st. After plan.statement is
  // pointed at it, later additions to st->holdings are seen by the plan without assigning it
  // again.
  auto st = std::make_shared<core::ParsedStatement>(*plan.statement);
  core::StatementAccount eur;
  eur.key = "1234";
  eur.cash = core::dec("650.37");
  eur.cash_currency = core::Currency::EUR;
  core::StatementAccount yen;
  yen.key = "9999";
  // A negative amount in a currency without minor units checks two things at once: the minus goes
  // before the currency sign, and no decimals are added, giving -¥1,200.
  yen.cash = core::dec("-1200");
  yen.cash_currency = core::Currency::JPY;
  core::StatementAccount none;
  none.key = "SNAP";
  st->account_details = {eur, yen, none};
  plan.statement = st;
  EXPECT_EQ(account_stated_cash_line(&plan, planned(plan, "1234")), "Cash \u20ac650.37 on the statement");
  EXPECT_EQ(account_stated_cash_line(&plan, planned(plan, "9999")), "Cash -\u00a51,200 on the statement");
  EXPECT_EQ(account_stated_cash_line(&plan, planned(plan, "SNAP")), "") << "a detail without cash";
  // Cash the account holds in other currencies is listed after its own, each in its currency.
  const auto cash_position = [](std::string account, const char* amount, core::Currency currency) {
    // A cash position is recognised here by the symbol "CASH", with its quantity and cost basis
    // both set to the amount. The account field decides whose line it joins.
    core::StatementHolding h;
    h.account = std::move(account);
    h.symbol = "CASH";
    h.quantity = h.cost_basis = core::dec(amount);
    h.currency = currency;
    return h;
  };
  st->holdings.push_back(cash_position("1234", "8488.91", core::Currency::USD));
  EXPECT_EQ(account_stated_cash_line(&plan, planned(plan, "1234")),
            "Cash \u20ac650.37 and $8,488.91 on the statement");
  // With a third amount the joining changes from "and" to a comma list with "and" before the last,
  // and -3.5 is padded to two decimals. The franc position added next belongs to "9999" and must
  // not show up in the line for "1234".
  st->holdings.push_back(cash_position("1234", "-3.5", core::Currency::GBP));
  st->holdings.push_back(cash_position("9999", "1", core::Currency::CHF));
  EXPECT_EQ(account_stated_cash_line(&plan, planned(plan, "1234")),
            "Cash \u20ac650.37, $8,488.91 and -\u00a33.50 on the statement");
  // Without a statement, or without a plan, the line is empty. The planned account itself is still
  // found, because it lives in plan.accounts and not in the statement.
  plan.statement = nullptr;
  EXPECT_EQ(account_stated_cash_line(&plan, planned(plan, "1234")), "");
  EXPECT_EQ(account_stated_cash_line(nullptr, planned(plan, "1234")), "");
}

TEST(AccountCardTexts, CountsAndTheSnapshotWarning) {
  // One transaction and three positions cover the singular and the plural in one line. The zeros
  // that follow take the plural.
  PlannedAccount a{"k", AccountChoice::existing(core::AccountId("acc-snap")), std::nullopt, 1, 3};
  EXPECT_EQ(account_counts_line(a), "1 transaction \u00b7 3 positions");
  a.transactions = 0;
  a.positions = 0;
  EXPECT_EQ(account_counts_line(a), "0 transactions \u00b7 0 positions");

  const ImportPlan base = rail_plan();
  // The warning needs both a snapshot target and transactions. "SNAP" has both, "1234" goes to a
  // ledger account and "9999" to a new one that is not a snapshot.
  EXPECT_EQ(snapshot_target_warning(&base, planned(base, "SNAP")), kSnapshotTargetWarning);
  EXPECT_EQ(snapshot_target_warning(&base, planned(base, "1234")), "");
  EXPECT_EQ(snapshot_target_warning(&base, planned(base, "9999")), "");
  // The same snapshot account for a reference with only positions warns of nothing.
  ImportDecisions d = base.decisions;
  d.account_overrides.insert_or_assign("1234", AccountChoice::existing(core::AccountId("acc-snap")));
  ImportPlan positions_only = with(base, d);
  // A copy, so its transaction count can be cleared while the plan stays as built. The warning
  // disappears for the copy and remains for the original, which shows that the count is read from
  // the account passed in.
  PlannedAccount no_rows = planned(positions_only, "1234");
  no_rows.transactions = 0;
  EXPECT_EQ(snapshot_target_warning(&positions_only, no_rows), "");
  EXPECT_EQ(snapshot_target_warning(&positions_only, planned(positions_only, "1234")),
            kSnapshotTargetWarning);
  // This snapshot account is not marked switchable, so the card shows the warning and no switch
  // note. The staged plan below reverses the two.
  EXPECT_EQ(ledger_switch_line(&base, planned(base, "SNAP")), "");

  // Empty and kept by snapshots: its transactions go in, and the card says the commit switches it.
  ImportPlan staged = rail_plan();
  staged.known_accounts[1].switchable = true;
  // Setting switchable on a finished plan does not update what was derived from it. The rebuild is
  // what recalculates the statuses and ledger_switches.
  const ImportPlan switching = with(staged, staged.decisions);
  EXPECT_EQ(statuses_of(switching, "SNAP"), std::vector<RowStatus::Kind>{RowStatus::New});
  EXPECT_EQ(switching.ledger_switches, std::set<std::string>{"acc-snap"});
  EXPECT_EQ(ledger_switch_line(&switching, planned(switching, "SNAP")), kLedgerSwitchNote);
  EXPECT_EQ(snapshot_target_warning(&switching, planned(switching, "SNAP")), "") << "no refusal beside it";
  EXPECT_EQ(ledger_switch_line(&switching, planned(switching, "1234")), "");
  // Its one transaction left out, nothing goes in and nothing switches.
  ImportDecisions left_out = staged.decisions;
  // Transaction index 2 is the "SNAP" row in rail_plan. The switch depends on a transaction really
  // going in, so excluding this single row empties ledger_switches even though the account is
  // still switchable.
  left_out.excluded_rows = {{core::import::RowKind::Transaction, 2}};
  const ImportPlan nothing = with(staged, left_out);
  EXPECT_TRUE(nothing.ledger_switches.empty());
  EXPECT_EQ(ledger_switch_line(&nothing, planned(nothing, "SNAP")), "");
}

TEST(NewAccountDraft, TheFormsValuesBecomeTheAccountTheCommitCreates) {
  // Every case starts from the untouched form, applies one edit and converts the result, so a
  // difference in the account can be traced to that edit. No earlier decision is supplied, hence
  // the defaults.
  const auto draft = [](auto edit) {
    DraftValues v = initial_draft_values({}, "Brokerage 1234", core::Currency::EUR);
    edit(v);
    return new_account_draft(v, "Brokerage 1234");
  };
  // Left as planned, the form is the account the plan would propose.
  EXPECT_EQ(draft([](DraftValues&) {}), core::Account::new_imported("Brokerage 1234", core::Currency::EUR));

  // The value ends in a no-break space, so trimming has to cover more than ASCII blanks.
  EXPECT_EQ(draft([](DraftValues& v) { v.name = "  Joint brokerage\u00a0"; }).name, "Joint brokerage");
  // A name of blanks becomes empty and is not replaced by the reference. That is the state in
  // which the target line reads just "New account".
  EXPECT_EQ(draft([](DraftValues& v) { v.name = "   "; }).name, "");
  EXPECT_EQ(draft([](DraftValues& v) {
              v.type_key = "custom";
              v.custom_type = "  Trust  ";
            }).account_type,
            core::AccountType::custom("Trust"));
  EXPECT_EQ(draft([](DraftValues& v) {
              v.type_key = "custom";
              v.custom_type = "   ";
            }).account_type,
            core::AccountType::custom("Other"));  // as Accounts › Add manually names it
  EXPECT_EQ(draft([](DraftValues& v) { v.type_key = "401k"; }).account_type,
            core::AccountType(core::AccountType::Plan401k));
  EXPECT_EQ(draft([](DraftValues& v) { v.type_key = "roth_ira"; }).account_type,
            core::AccountType(core::AccountType::RothIra));
  // An unknown type key falls back to brokerage, so converting a form always has a type to give.
  EXPECT_EQ(draft([](DraftValues& v) { v.type_key = "nonsense"; }).account_type,
            core::AccountType(core::AccountType::Brokerage));
  // An unknown currency code becomes USD, not the EUR the form was opened with.
  EXPECT_EQ(draft([](DraftValues& v) { v.currency = "ZZZ"; }).cash_currency, core::Currency::USD);
  EXPECT_EQ(draft([](DraftValues& v) { v.tracking = 1; }).tracking, core::Tracking::Snapshot);
  EXPECT_EQ(draft([](DraftValues& v) {
              v.color = "red";
              v.color = std::nullopt;  // a swatch, then Auto
            }).color,
            std::nullopt);

  // A stored draft restores the form, its custom label included.
  core::AccountInput stored = core::Account::new_imported("k", core::Currency::GBP);
  stored.name = "Family";
  stored.account_type = core::AccountType::custom("Trust");
  stored.color = "pink";
  stored.tracking = core::Tracking::Snapshot;
  ImportDecisions d;
  d.account_overrides.insert_or_assign("k", AccountChoice::create(stored));
  // The USD passed here is just the fallback. The stored draft has GBP, and that wins, as do its
  // name, colour and tracking, where 1 stands for snapshot.
  const DraftValues back = initial_draft_values(d, "k", core::Currency::USD);
  EXPECT_EQ(back, (DraftValues{"Family", "custom", "Trust", "GBP", std::string("pink"), 1}));
  // Converting the restored form must give back exactly the stored account; otherwise reopening a
  // card could alter a decision nobody touched.
  EXPECT_EQ(new_account_draft(back, "k"), stored);
  // An existing override leaves the defaults.
  d.account_overrides.insert_or_assign("k", AccountChoice::existing(core::AccountId("acc-1")));
  // With no draft to restore, the name comes from the reference and the currency from the
  // argument, so USD appears this time. Nothing of the earlier "Family" draft survives.
  EXPECT_EQ(initial_draft_values(d, "k", core::Currency::USD),
            (DraftValues{"k", "brokerage", "", "USD", {}, 0}));
  EXPECT_EQ(tracking_mode_hint(1), kSnapshotHint);
  EXPECT_EQ(tracking_mode_hint(0), kLedgerHint);
}

// Wires two signals the way the tests need them: decisions is the input, and plan is recalculated
// from it. A test can therefore change a decision and read the resulting plan on the next line.
class AccountCardState : public testing::UiContextTest {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    base = rail_plan();
    scope.run([&] {
      review.decisions = reactive::create_signal(base.decisions);
      review.plan = reactive::create_signal<SharedPlan>(std::make_shared<const ImportPlan>(base));
      // The page's plan effect, in short.
      reactive::create_effect([this] {
        // This tracked read is what makes the effect run again when the decisions change. Each run
        // builds from base and not from the previous plan, so an override that is replaced leaves
        // no trace.
        const ImportDecisions d = review.decisions.get();
        reactive::untrack([&] { review.plan.set(std::make_shared<const ImportPlan>(with(base, d))); });
      });
    });
  }
  ImportPlan base;
  ImportReviewState review;
};

TEST_F(AccountCardState, TheDraftEffectWritesOnlyAfterItsFirstRunAndWhileNew) {
  scope.run([&] {
    int writes = 0;
    // Counts how often the decisions notify. The effect runs once when created, so a count of 1
    // means that nothing has been written yet.
    reactive::create_effect([&] {
      review.decisions.track();
      ++writes;
    });
    const AccountCard matched =
        make_account_card(review, review.plan.get_untracked().get(), planned(base, "1234"));
    EXPECT_FALSE(matched.is_new.get_untracked());
    EXPECT_EQ(matched.selection.get_untracked(), "acc-1");
    sync_new_account_draft(matched);
    const AccountCard fresh =
        make_account_card(review, review.plan.get_untracked().get(), planned(base, "9999"));
    EXPECT_TRUE(fresh.is_new.get_untracked());
    EXPECT_EQ(fresh.selection.get_untracked(), "__new");
    EXPECT_EQ(fresh.draft.currency.get_untracked(), "EUR");
    // This card is already new when its effect is installed. If the first run wrote, merely
    // showing the card would store an override, and the count below would be 2.
    sync_new_account_draft(fresh);
    EXPECT_EQ(writes, 1) << "building cards changes no decision";

    // Not new: typing in the hidden form writes nothing.
    matched.draft.name.set("Typed");
    EXPECT_EQ(writes, 1);

    // "New account…": the draft as it stands, at once; then every edit rewrites it whole.
    account_picked(matched, "__new");
    EXPECT_EQ(writes, 2);
    core::AccountInput expected = core::Account::new_imported("1234", core::Currency::EUR);
    expected.name = "Typed";
    EXPECT_EQ(review.decisions.get_untracked().account_overrides.at("1234"), AccountChoice::create(expected));
    // One edit runs the whole chain: the draft effect rewrites the override, and the plan effect
    // rebuilds the plan. As a snapshot account, "1234" now refuses its two transactions as
    // WrongMode and accepts its three positions.
    matched.draft.tracking.set(1);
    const ImportPlan snap = *review.plan.get_untracked();
    EXPECT_EQ(statuses_of(snap, "1234"),
              (std::vector<RowStatus::Kind>{RowStatus::WrongMode, RowStatus::WrongMode, RowStatus::New,
                                            RowStatus::New, RowStatus::New}));
    EXPECT_EQ(account_target_label(&snap, planned(snap, "1234")), "New account \u00b7 Typed");

    // A stored account replaces the draft and hides the form; the typed values stay.
    account_picked(matched, "acc-snap");
    EXPECT_FALSE(matched.is_new.get_untracked());
    EXPECT_EQ(review.decisions.get_untracked().account_overrides.at("1234"),
              AccountChoice::existing(core::AccountId("acc-snap")));
    account_picked(matched, "__new");
    // The tracking chosen before the detour to "acc-snap" is expected again, because the form was
    // hidden and not reset.
    expected.tracking = core::Tracking::Snapshot;
    EXPECT_EQ(review.decisions.get_untracked().account_overrides.at("1234"), AccountChoice::create(expected));

    // A rebuilt card restores the draft from the decisions.
    const AccountCard again =
        make_account_card(review, review.plan.get_untracked().get(), planned(base, "1234"));
    EXPECT_TRUE(again.is_new.get_untracked());
    EXPECT_EQ(again.draft.name.get_untracked(), "Typed");
    EXPECT_EQ(again.draft.tracking.get_untracked(), 1U);
  });
}

TEST_F(AccountCardState, ADecisionMadeInTheDialogMovesTheCard) {
  scope.run([&] {
    const AccountCard card =
        make_account_card(review, review.plan.get_untracked().get(), planned(base, "9999"));
    // The two calls work in opposite directions: the first writes the card's draft into the
    // decisions, the second brings outside decisions into the card. With both active, a change
    // must settle and not bounce between them.
    sync_new_account_draft(card);
    follow_account_decision(card);
    card.draft.name.set("Mine");
    EXPECT_TRUE(card.is_new.get_untracked());
    const std::function<void()> close = [] {};
    AccountPicker pick{"9999", core::AccountId("acc-1"), review.decisions, close};
    assign_account(pick);
    EXPECT_FALSE(card.is_new.get_untracked());
    EXPECT_EQ(card.selection.get_untracked(), "acc-1");
    // Starting afresh from the reference replaces the draft, so "Mine" gives way to "9999" in the
    // form as well as in the stored decision. If the old name stayed in the form, the next edit
    // would write it back.
    new_account_from_reference(review.decisions, "9999", core::Currency::EUR, close);
    EXPECT_TRUE(card.is_new.get_untracked());
    EXPECT_EQ(card.draft.name.get_untracked(), "9999");
    EXPECT_EQ(review.decisions.get_untracked().account_overrides.at("9999"),
              AccountChoice::create(core::Account::new_imported("9999", core::Currency::EUR)));
  });
}

TEST_F(AccountCardState, OnlyTheExactNewValueOpensTheFormAndARepeatedPickStillNotifies) {
  scope.run([&] {
    const AccountCard card =
        make_account_card(review, review.plan.get_untracked().get(), planned(base, "1234"));
    int notified = 0;
    reactive::create_effect([&] {
      review.decisions.track();
      ++notified;
    });
    // The first two values nearly equal the entry for a new account but differ in case or by a
    // trailing blank, so they are taken as plain account ids. The last two are equal, which tests
    // storing the same choice twice.
    for (const char* value : {"__NEW", "__new ", "acc-snap", "acc-snap"}) {
      // Forced on before each pick, so the check that it is off afterwards proves that the pick
      // cleared it. No draft effect is installed here, so this line writes no decision.
      card.is_new.set(true);
      const int before = notified;
      account_picked(card, value);
      EXPECT_FALSE(card.is_new.get_untracked()) << value;
      EXPECT_EQ(review.decisions.get_untracked().account_overrides.at("1234"),
                AccountChoice::existing(core::AccountId(value)))
          << value;
      EXPECT_EQ(notified, before + 1) << value << ": stored again, readers told";
    }
  });
}

TEST_F(AccountCardState, GoneDecisionsAreLeftAlone) {
  // The card is handed out of the scope so that it can still be used after the decisions are
  // disposed.
  const AccountCard card = scope.run([&] {
    AccountCard c = make_account_card(review, review.plan.get_untracked().get(), planned(base, "1234"));
    sync_new_account_draft(c);
    return c;
  });
  // From here on the card outlives the signal it writes to. Picks must still update the card's own
  // state, while their writes to the decisions come to nothing.
  review.decisions.dispose();
  scope.run([&] {
    account_picked(card, "acc-snap");
    EXPECT_FALSE(card.is_new.get_untracked());
    account_picked(card, "__new");
    // The card is new at this point, so the edit reaches the draft effect, which then has no
    // decisions left to write to.
    card.draft.name.set("After");
    EXPECT_TRUE(card.is_new.get_untracked());
  });
}

TEST(ReviewRailLines, ReadOnlyLinesNameWhereEveryAccountWent) {
  ImportPlan plan = rail_plan();
  ImportDecisions d = plan.decisions;
  core::AccountInput named = core::Account::new_imported("SNAP", core::Currency::EUR);
  named.name = "Brokerage 1234";
  // The overrides make the three references cover three forms of the line: a stored account by
  // name, a missing one by its id, and a new one with its name in quotes.
  d.account_overrides.insert_or_assign("SNAP", AccountChoice::create(named));
  d.account_overrides.insert_or_assign("9999", AccountChoice::existing(core::AccountId("acc-gone")));
  plan = with(plan, d);
  EXPECT_EQ(accounts_count_text(plan), "3");
  EXPECT_EQ(read_only_account_lines(plan),
            (std::vector<std::string>{"1234 \u2192 Joint brokerage", "9999 \u2192 acc-gone",
                                      "SNAP \u2192 new account \"Brokerage 1234\""}));
  // The known accounts remain, so the 0 shows that the count follows the references in the
  // statement and not the accounts on file.
  plan.accounts.clear();
  EXPECT_EQ(accounts_count_text(plan), "0");
  EXPECT_TRUE(read_only_account_lines(plan).empty());
}

state::HoldingRow position(std::string id, std::string ticker, std::string name, std::string account = "a") {
  state::HoldingRow r;
  r.security_id = std::move(id);
  r.ticker = std::move(ticker);
  r.name = std::move(name);
  r.account_id = std::move(account);
  return r;
}

// Joins ticker and id so that two securities with one ticker can be told apart, and their order
// checked.
std::vector<std::string> tickers_of(const std::vector<StoredSecurityCandidate>& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c.ticker + "/" + c.id);
  return out;
}

TEST(StoredSecuritySearch, CandidatesAreDistinctAndInNaturalTickerOrder) {
  const std::vector<state::HoldingRow> positions = {
      position("s-c10", "C10", "Company 10"),
      position("s-c100", "C100", "Company 100"),
      position("s-c2", "C2", "Company 2"),
      position("s-c1", "C1", "Company 1"),
      position("s-abc", "ABC", "Abc Corp"),
      position("s-z", "Z", "Zed"),
      position("s-a", "a", "lower a"),
      position("s-ab", "AB", "Ab Holdings"),
      position("s-abc", "ABC", "Abc Corp", "b"),
      position("s-dup2", "DUP", "Second listing"),
      position("s-dup1", "DUP", "First listing"),
      position("acct:VALUE", "", "House value"),
  };
  // "ABC" is held in two accounts and appears once, since the id decides what is a duplicate. Both
  // "DUP" ids stay, in the order given. Digits compare as numbers, so C2 precedes C10; lower case
  // sorts after upper case, so "a" is last; and the row without a ticker is dropped.
  EXPECT_EQ(tickers_of(stored_security_candidates(positions)),
            (std::vector<std::string>{"AB/s-ab", "ABC/s-abc", "C1/s-c1", "C2/s-c2", "C10/s-c10",
                                      "C100/s-c100", "DUP/s-dup2", "DUP/s-dup1", "Z/s-z", "a/s-a"}));
  EXPECT_TRUE(stored_security_candidates({}).empty());
}

TEST(StoredSecuritySearch, QueriesMatchTickersThenNamesAndStopAtSixty) {
  std::vector<state::HoldingRow> positions = {
      position("s-aapl", "AAPL", "Apple Inc."), position("s-msft", "MSFT", "Microsoft"),
      position("s-ap", "XAAP", "Paapl Trust"), position("s-caap", "CAAP", "Corporación América")};
  // Adds F100 to F174. With the four above that makes 79 candidates, enough for both the empty
  // query and "fund" to run into the limit of 60.
  for (int i = 0; i < 75; ++i) {
    const std::string n = std::to_string(100 + i);
    positions.push_back(position("s-f" + n, "F" + n, "Fund " + n));
  }
  const std::vector<StoredSecurityCandidate> c = stored_security_candidates(positions);
  EXPECT_EQ(normalize_search_query("  AaPl \u3000"), "aapl");
  EXPECT_EQ(normalize_search_query(" \u00a0 "), "");
  struct Case {
    const char* query;
    size_t count;
    std::vector<std::string> first;
  };
  // "aapl" finds XAAP through its name, Paapl Trust, as the ticker does not contain it. Matches
  // keep the candidates' ticker order, so the empty query starts with AAPL, CAAP and F100.
  const std::vector<Case> cases = {
      {"", 60, {"AAPL/s-aapl", "CAAP/s-caap", "F100/s-f100"}},
      {"  AaPl ", 2, {"AAPL/s-aapl", "XAAP/s-ap"}},  // a name match ranks alike
      {"micro", 1, {"MSFT/s-msft"}},
      {"américa", 1, {"CAAP/s-caap"}},
      {"fund", 60, {"F100/s-f100"}},
      {"nothing", 0, {}},
  };
  for (const Case& k : cases) {
    const auto found = stored_security_matches(c, normalize_search_query(k.query));
    EXPECT_EQ(found.size(), k.count) << k.query;
    const std::vector<std::string> names = tickers_of(found);
    // The second bound keeps a result that is too short from being read past its end; the size
    // check above has already reported it.
    for (size_t i = 0; i < k.first.size() && i < names.size(); ++i)
      EXPECT_EQ(names[i], k.first[i]) << k.query;
  }
  // All 75 funds match and the first 60 are kept, so the last one is 100 + 59, or F159.
  EXPECT_EQ(stored_security_matches(c, "fund").back().ticker, "F159");
  EXPECT_EQ(stored_security_title("XYZ"), "Map XYZ to a stored security");
  // The reference is shown exactly as the statement has it, blanks included, unlike names and
  // queries, which are trimmed.
  EXPECT_EQ(account_assignment_title(" x 12 "), "Where does  x 12  belong?");
}

class ReviewDialogWrites : public testing::UiContextTest {};

TEST_F(ReviewDialogWrites, EachClickReplacesTheDecisionAndCloses) {
  const ImportPlan base = rail_plan();
  scope.run([&] {
    const auto decisions = reactive::create_signal(base.decisions);
    int closed = 0;
    const std::function<void()> close = [&] { ++closed; };
    // Skipped first and mapped next, so the pick has to overwrite an existing decision and not
    // just add one.
    skip_symbol(decisions, "XYZ", close);
    pick_stored_security(decisions, "XYZ", "sec-aapl", close);
    EXPECT_EQ(decisions.get_untracked().security_overrides.at("XYZ"),
              SecurityChoice::existing(core::SecurityId("sec-aapl")));
    pick_stored_security(decisions, "XYZ", "sec-msft", close);
    EXPECT_EQ(decisions.get_untracked().security_overrides.size(), 1U);
    EXPECT_EQ(decisions.get_untracked().security_overrides.at("XYZ"),
              SecurityChoice::existing(core::SecurityId("sec-msft")));

    // Skipping a mapped symbol: its rows and holdings of a ledger account are left out.
    pick_stored_security(decisions, "AAPL", "sec-aapl", close);
    skip_symbol(decisions, "AAPL", close);
    EXPECT_EQ(decisions.get_untracked().security_overrides.at("AAPL"), SecurityChoice::skip());
    const ImportPlan skipped = with(base, decisions.get_untracked());
    // The "XYZ" transaction stays New because that symbol is mapped, not skipped. The "AAPL"
    // transaction and the three "AAPL" positions are excluded.
    EXPECT_EQ(statuses_of(skipped, "1234"),
              (std::vector<RowStatus::Kind>{RowStatus::Excluded, RowStatus::New, RowStatus::Excluded,
                                            RowStatus::Excluded, RowStatus::Excluded}));

    // A new account named after the reference, twice: one ledger draft in the plan's currency.
    new_account_from_reference(decisions, "SNAP", base.currency, close);
    new_account_from_reference(decisions, "SNAP", base.currency, close);
    EXPECT_EQ(decisions.get_untracked().account_overrides.size(), 1U);
    EXPECT_EQ(decisions.get_untracked().account_overrides.at("SNAP"),
              AccountChoice::create(core::Account::new_imported("SNAP", core::Currency::EUR)));
    // Two skips, three picks and two new accounts: every click closes the dialog once, including
    // those that repeat an earlier choice.
    EXPECT_EQ(closed, 7);
  });
  const auto gone = scope.run([&] { return reactive::create_signal(ImportDecisions{}); });
  gone.dispose();
  int closed = 0;
  // The decisions are gone, so there is nothing to write, but the dialog must still close or it
  // would stay open over a page that has ended.
  pick_stored_security(gone, "XYZ", "sec-aapl", [&] { ++closed; });
  skip_symbol(gone, "XYZ", [&] { ++closed; });
  new_account_from_reference(gone, "k", core::Currency::USD, [&] { ++closed; });
  EXPECT_EQ(closed, 3);
}

TEST_F(ReviewDialogWrites, AssignmentDotsAndBadges) {
  const auto known = [](std::string id, std::optional<std::string> colour, uint8_t tracking = 0) {
    return KnownAccount{
        core::AccountId(std::move(id)), "n", "", "brokerage", std::move(colour), tracking, false};
  };
  EXPECT_EQ(assignment_dot_color(known("abc", std::string("teal"))), theme::tag_color(core::TagColor::Teal));
  // Stored colours are matched exactly: "Teal" with a capital is as unknown as "turquoise", and
  // both get the colour for other.
  EXPECT_EQ(assignment_dot_color(known("abc", std::string("Teal"))),
            theme::color(ThemeToken::ChartCategoryOther));
  EXPECT_EQ(assignment_dot_color(known("abc", std::string("turquoise"))),
            theme::color(ThemeToken::ChartCategoryOther));
  // An account without a stored colour still gets a dot, even when its id is empty.
  EXPECT_EQ(assignment_dot_color(known("", std::nullopt)), theme::color(ThemeToken::ChartCategoryEquity));
  EXPECT_EQ(tracking_badge(known("a", std::nullopt, KnownAccount::kSnapshotBit)), "Snapshot");
  EXPECT_EQ(tracking_badge(known("a", std::nullopt)), "Ledger");
}

}  // namespace review_rail_tests
}  // namespace
}  // namespace vek::app
