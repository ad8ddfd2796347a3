/*
 * Calls the click and choice handlers of the onboarding cards and the import review page directly,
 * with no page drawn. Handlers get small structs holding reactive signals and callbacks, and the
 * tests read the signals back with get_untracked or count callback runs. Calls within a test share
 * those signals, so each expectation depends on the calls before it. The signals are made inside a
 * scope that the fixture opens and disposes for each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/import_review/choices.h"
#include "app/logic/pages/onboarding/source_cards.h"
#include "reactive/reactive.h"

namespace vek::app {
namespace {

using components::EventFlow;
using core::import::AccountChoice;
using core::import::SecurityChoice;

class PageChoices : public ::testing::Test {
 protected:
  // Signals made inside scope.run belong to this child scope. The last test disposes it early, so
  // the dispose in TearDown must tolerate a second call.
  void SetUp() override { scope = reactive::Scope::root().child(); }
  void TearDown() override { scope.dispose(); }
  reactive::Scope scope;
};

TEST_F(PageChoices, DemoCardStartsTheFlowOnceAndBusyCardsIgnoreClicks) {
  scope.run([&] {
    int runs = 0;
    const auto action = std::make_shared<const std::function<void()>>([&] { ++runs; });
    const auto busy = reactive::create_signal(false);
    const auto loading = reactive::create_signal(false);
    const onboarding::SourceCardState demo{action, true, busy, loading};
    // The first click runs the action and sets loading to true. The second finds loading set and
    // only returns Stop, so runs stays at 1.
    EXPECT_EQ(onboarding::demo_card_click(demo), EventFlow::Stop);
    EXPECT_EQ(onboarding::demo_card_click(demo), EventFlow::Stop);
    EXPECT_EQ(runs, 1) << "the second click arrives while the demo loads";
    EXPECT_TRUE(loading.get_untracked());

    // With no loading signal, busy is the gate here: the click while busy leaves runs at 1, the
    // one after it gives 2, and the import card, which has neither signal, gives 3.
    const onboarding::SourceCardState connect{action, true, busy, std::nullopt};
    busy.set(true);
    onboarding::card_click(connect);
    EXPECT_EQ(runs, 1);
    busy.set(false);
    onboarding::card_click(connect);
    onboarding::import_card_click({action, true, std::nullopt, std::nullopt});
    EXPECT_EQ(runs, 3);

    // Not actionable (no action, or no automatic sync in this build): every click is ignored.
    const onboarding::SourceCardState without{nullptr, false, busy, reactive::create_signal(false)};
    EXPECT_EQ(onboarding::card_click(without), EventFlow::Stop);
    onboarding::demo_card_click(without);
    onboarding::card_click({action, false, busy, std::nullopt});
    EXPECT_FALSE(without.loading->get_untracked()) << "a card without an action starts no loading";
    EXPECT_EQ(runs, 3);

    int by_hand = 0;
    // The flag comes first: true swallows the click but still stops the event, false lets the
    // callback run.
    EXPECT_EQ(onboarding::manual_card_click(true, [&] { ++by_hand; }), EventFlow::Stop);
    onboarding::manual_card_click(false, [&] { ++by_hand; });
    EXPECT_EQ(by_hand, 1);
  });
}

TEST_F(PageChoices, SecurityChoicesReplaceEachOtherAndMappingLeavesThemAlone) {
  scope.run([&] {
    const import_review::RowContext row{"VFIAX", std::string("Vanguard 500 Index Admiral"),
                                        core::Currency::EUR,
                                        reactive::create_signal(core::import::ImportDecisions{}),
                                        reactive::create_signal(std::optional<std::string>())};
    const auto value = reactive::create_signal(std::string());
    // Returns a copy, so a later choice can't change a value already read. It throws if VFIAX has
    // no decision yet, so call it only after a choice.
    const auto decision = [&] { return row.decisions.get_untracked().security_overrides.at("VFIAX"); };

    import_review::choose_security(value, row, "create_mutual_fund");
    EXPECT_EQ(decision(), SecurityChoice::create({"Vanguard 500 Index Admiral",
                                                  core::SecurityType::MutualFund, core::Currency::EUR}));
    // Mapping sets the shown value and opens the picker for VFIAX, while the mutual fund decision
    // made above must survive until a security is picked.
    import_review::choose_security(value, row, "__map");
    EXPECT_EQ(value.get_untracked(), "__map");
    EXPECT_EQ(row.open_picker.get_untracked(), "VFIAX");
    EXPECT_EQ(decision().as<SecurityChoice::New>()->security_type, core::SecurityType::MutualFund)
        << "opening the picker decides nothing";

    struct Case {
      const char* value;
      SecurityChoice expected;
    };
    const Case cases[] = {
        {"__skip", SecurityChoice::skip()},
        {"create_etf",
         SecurityChoice::create({row.planned_name, core::SecurityType::Etf, core::Currency::EUR})},
        {"create_bond",
         SecurityChoice::create({row.planned_name, core::SecurityType::Bond, core::Currency::EUR})},
        {"create_stock",
         SecurityChoice::create({row.planned_name, core::SecurityType::Stock, core::Currency::EUR})},
        {"something else",
         SecurityChoice::create({row.planned_name, core::SecurityType::Stock, core::Currency::EUR})},
    };
    // The cases share one row, so each must overwrite the last: skip gives way to an ETF, and the
    // unknown value in the last case falls back to a stock.
    for (const Case& c : cases) {
      import_review::choose_security(value, row, c.value);
      EXPECT_EQ(decision(), c.expected) << c.value;
      EXPECT_EQ(row.decisions.get_untracked().security_overrides.size(), 1U) << "one decision per symbol";
    }

    // Shares the decisions signal with the first row but uses its own key. Without a planned name
    // the new security's name stays empty; the symbol is not put in its place.
    const import_review::RowContext unnamed{"XYZ", std::nullopt, core::Currency::USD, row.decisions,
                                            row.open_picker};
    import_review::choose_security(value, unnamed, "create_stock");
    EXPECT_FALSE(row.decisions.get_untracked()
                     .security_overrides.at("XYZ")
                     .as<SecurityChoice::New>()
                     ->name.has_value());
  });
}

TEST_F(PageChoices, AssigningAnAccountReplacesTheDecisionAndClosesThePicker) {
  scope.run([&] {
    const auto decisions = reactive::create_signal(core::import::ImportDecisions{});
    int closed = 0;
    // Both pickers name the same imported account and differ only in the chosen id, so the second
    // assignment must replace acc-1 with acc-2 under one key.
    const auto pick = [&](const char* id) {
      return import_review::AccountPicker{"X123-4567", core::AccountId(id), decisions, [&] { ++closed; }};
    };
    EXPECT_EQ(import_review::assign_account(pick("acc-1")), EventFlow::Stop);
    EXPECT_EQ(import_review::assign_account(pick("acc-2")), EventFlow::Stop);
    EXPECT_EQ(closed, 2);
    const auto overrides = decisions.get_untracked().account_overrides;
    ASSERT_EQ(overrides.size(), 1U);
    EXPECT_EQ(overrides.at("X123-4567"), AccountChoice::existing(core::AccountId("acc-2")));
  });
  // The page is gone: the picker still closes and nothing fails.
  const auto gone = scope.run([] { return reactive::create_signal(core::import::ImportDecisions{}); });
  // The handle outlives its signal from here on. Writing the decision must do nothing, and the
  // close callback must still run.
  scope.dispose();
  int closed = 0;
  import_review::assign_account({"k", core::AccountId("acc-1"), gone, [&] { ++closed; }});
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace vek::app
