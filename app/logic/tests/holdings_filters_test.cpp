// The holdings row predicate over a small portfolio of four rows in three accounts, every
// filter through the window's own signals; the Accounts summary and its active test; the
// drill-down chip's text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/pages/holdings/holdings_filters.h"
#include "app/logic/window/state/app_state.h"
#include "core/money_fmt.h"
#include "reactive/reactive.h"

namespace vek::app::holdings {
namespace {

using state::ChangeDirection;

// The id is made from the ticker, so "AAPL" gives "sec-AAPL", the key under which SetUp files that
// row's sectors and tags. Change the prefix in one place and those lookups find nothing.
state::HoldingRow filter_row(std::string ticker, std::string account, uint8_t asset_class, std::string weight,
                             ChangeDirection day, std::string name) {
  state::HoldingRow r;
  // Read the ticker here, before the move below empties it.
  r.security_id = "sec-" + ticker;
  r.account_id = std::move(account);
  r.ticker = std::move(ticker);
  r.asset_class_code = asset_class;
  // Parsed before the text is moved into the row. An empty text leaves the figure unset, which is
  // how BND comes to have no weight.
  if (!weight.empty()) r.figures.weight = core::money_fmt::parse_amount(weight);
  r.weight = std::move(weight);
  r.day_direction = day;
  r.name = std::move(name);
  return r;
}

// The scope owns the signals, while the rows are plain data that a test may edit in place.
struct HoldingsFilterFixture : ::testing::Test {
  void SetUp() override {
    scope = reactive::Scope::root().child();
    // Created inside the scope, so the state's signals belong to it and end with it in TearDown.
    s = scope.run([] { return state::AppState::create_empty(); });
    // The weights sit on and around 5: one exactly on it, one just under, one empty and one well
    // over. Each row also has a different day direction, so a direction filter can be told apart
    // row by row.
    rows = {filter_row("AAPL", "a", 1, "5.00%", ChangeDirection::Up, "Apple Inc."),
            filter_row("NVDA", "b", 1, "4.9%", ChangeDirection::Down, "NVIDIA Corp"),
            filter_row("BND", "a", 3, "", ChangeDirection::Flat, "Total Bond"),
            filter_row("VTI", "c", 2, "12.0%", ChangeDirection::Unknown, "Total Market")};
    state::PortfolioSnapshot snap;
    // BND gets no sector profile on purpose; the unknown sector case relies on it.
    snap.sector_profiles["sec-AAPL"].entries = {{core::Sector::Technology, std::nullopt, core::dec("1")}};
    snap.sector_profiles["sec-NVDA"].entries = {{core::Sector::Technology, std::nullopt, core::dec("1")}};
    // A fund split over two sectors: 30 % technology and 70 % unclassified. It has to match a
    // drill-down on either one, whatever the share.
    snap.sector_profiles["sec-VTI"].entries = {{core::Sector::Technology, std::nullopt, core::dec("0.3")},
                                               {core::Sector::Unclassified, std::nullopt, core::dec("0.7")}};
    s.portfolio.portfolio_snapshot.set(snap);
    using TagList = std::shared_ptr<const std::vector<core::TagId>>;
    auto tags_of = [](std::vector<std::string> ids) {
      std::vector<core::TagId> out;
      for (auto& id : ids) out.emplace_back(id);
      return TagList(std::make_shared<const std::vector<core::TagId>>(std::move(out)));
    };
    // VTI has no entry here, so a row without tags is covered too.
    s.subject.symbol_tags.set(std::make_shared<const std::unordered_map<core::SecurityId, TagList>>(
        std::unordered_map<core::SecurityId, TagList>{{core::SecurityId("sec-AAPL"), tags_of({"t1"})},
                                                      {core::SecurityId("sec-NVDA"), tags_of({"t1"})},
                                                      {core::SecurityId("sec-BND"), tags_of({"t2"})}}));
    // Searches go by the tag's name, not its id: "#growth" finds t1 through "Growth Stocks", in
    // any case.
    s.subject.tag_colors.set(std::make_shared<const std::unordered_map<core::TagId, state::TagLook>>(
        std::unordered_map<core::TagId, state::TagLook>{{core::TagId("t1"), {"Growth Stocks", {}}},
                                                        {core::TagId("t2"), {"Income", {}}}}));
  }
  void TearDown() override { scope.dispose(); }

  // Returns the matching tickers in row order, so the expected lists must keep that order as well.
  std::vector<std::string> shown() const {
    // The filter values are read from the signals once per call and then used for every row. A
    // later change shows only in the next call.
    const HoldingsFilterValues f = holdings_filter_values(s.portfolio, s.subject, s.holdings);
    std::vector<std::string> out;
    for (const auto& r : rows)
      if (holding_row_matches(f, r)) out.push_back(r.ticker);
    return out;
  }

  reactive::Scope scope;
  state::AppState s;
  std::vector<state::HoldingRow> rows;
};

TEST_F(HoldingsFilterFixture, EveryFilterOverTheFourRows) {
  using D = state::SessionDimension;
  // A const reference is enough, since setting a signal does not need a mutable state object.
  const state::HoldingsState& h = s.holdings;
  struct Case {
    const char* what;
    std::function<void()> set;
    std::vector<std::string> shown;
  };
  // A row with an empty weight is treated like zero by the bounds: BND fails a minimum of 5 but
  // passes a minimum of 0 and a maximum of 5.
  const Case cases[] = {
      {"nothing set", [] {}, {"AAPL", "NVDA", "BND", "VTI"}},
      {"account a", [&] { h.account_filter.set({"a"}); }, {"AAPL", "BND"}},
      {"asset class label",
       [&] {
         // An asset class drill-down is matched by its display label. The next case sends the key
         // form, which the type filter does accept, and finds no row.
         h.session_filter.set(state::SessionFilter{D::AssetClass, "Fixed Income", "Fixed Income"});
       },
       {"BND"}},
      {"asset class key instead of label",
       [&] {
         h.session_filter.set(state::SessionFilter{D::AssetClass, "fixed_income", "x"});
       },
       {}},
      {"sector",
       [&] {
         // VTI is kept for its 30 % part alone.
         h.session_filter.set(state::SessionFilter{D::Sector, "technology", "Technology"});
       },
       {"AAPL", "NVDA", "VTI"}},
      {"unknown sector key",
       [&] {
         // A key that names no sector reads as Unclassified, so it finds BND, which has no
         // profile, and VTI through its 70 % part, rather than nothing.
         h.session_filter.set(state::SessionFilter{D::Sector, "crypto", "Crypto"});
       },
       {"BND", "VTI"}},
      {"a drill-down this table does not filter on",
       [&] {
         h.session_filter.set(state::SessionFilter{D::Region, "Europe", "Europe"});
       },
       {"AAPL", "NVDA", "BND", "VTI"}},
      {"types",
       [&] {
         // Several types widen the choice: a row needs to be only one of them.
         h.type_filter.set({"etf", "fixed_income"});
       },
       {"BND", "VTI"}},
      {"minimum 5, inclusive", [&] { h.min_weight.set("5"); }, {"AAPL", "VTI"}},
      {"minimum 5%", [&] { h.min_weight.set(" 5% "); }, {"AAPL", "VTI"}},
      {"minimum 0 keeps an empty weight", [&] { h.min_weight.set("0"); }, {"AAPL", "NVDA", "BND", "VTI"}},
      {"maximum 5.00, inclusive", [&] { h.max_weight.set("5.00"); }, {"AAPL", "NVDA", "BND"}},
      {"a lettered bound is none", [&] { h.min_weight.set("abc"); }, {"AAPL", "NVDA", "BND", "VTI"}},
      {"gainers", [&] { h.direction.set(1); }, {"AAPL"}},
      {"losers: every row not up", [&] { h.direction.set(2); }, {"NVDA", "BND", "VTI"}},
      {"a tag term and a word", [&] { h.search_text.set("#growth nv"); }, {"NVDA"}},
      {"a lone tag prefix", [&] { h.search_text.set("tag:"); }, {"AAPL", "NVDA", "BND", "VTI"}},
      {"a tag no row has", [&] { h.search_text.set("#value"); }, {}},
      {"name in any case", [&] { h.search_text.set("APPLE"); }, {"AAPL"}},
      {"ticker or name", [&] { h.search_text.set("total b"); }, {"BND"}},
      {"everything at once",
       [&] {
         // Different filters narrow each other. The accounts drop VTI, the type drops BND and the
         // direction drops AAPL; NVDA remains, with 4.9 under the maximum and a growth tag.
         h.account_filter.set({"a", "b"});
         h.type_filter.set({"equity"});
         h.max_weight.set("5");
         h.direction.set(2);
         h.search_text.set("tag:GROWTH");
       },
       {"NVDA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every filter is cleared before each case, so no case depends on the one before it. A filter
    // added to the table must be cleared here too.
    reactive::batch([&] {
      h.account_filter.set({});
      h.type_filter.set({});
      h.min_weight.set({});
      h.max_weight.set({});
      h.direction.set(0);
      h.search_text.set({});
      h.session_filter.set(std::nullopt);
    });
    c.set();
    EXPECT_EQ(shown(), c.shown);
  }
  // A bound reads the weight as its cell writes it: 4.96 % reads "5.0%" and passes "≥ 5".
  rows[1].weight = "5.0%";
  // The exact figure is under 5, so comparing it unrounded would drop NVDA.
  rows[1].figures.weight = core::dec("4.96");
  // Clears what the last case left behind. The session filter is already empty, as that case did
  // not set it.
  reactive::batch([&] {
    h.account_filter.set({});
    h.type_filter.set({});
    h.max_weight.set({});
    h.direction.set(0);
    h.search_text.set({});
    h.min_weight.set("5");
  });
  EXPECT_EQ(shown(), (std::vector<std::string>{"AAPL", "NVDA", "VTI"}));
}

TEST_F(HoldingsFilterFixture, TheTablePredicateFollowsTheSignals) {
  scope.run([&] {
    // Built once and then called repeatedly: the predicate has to pick up later signal changes
    // without being rebuilt.
    const auto matches = holdings_row_filter(s.portfolio, s.subject, s.holdings);
    int runs = 0;
    // Calling the predicate inside an effect must subscribe that effect to the filters, as a table
    // drawing its rows would need.
    reactive::create_effect([&] {
      (void)matches(rows[0]);
      ++runs;
    });
    EXPECT_TRUE(matches(rows[0]));
    // Direction 2 keeps every row that is not up, so AAPL goes and NVDA stays.
    s.holdings.direction.set(2);
    EXPECT_FALSE(matches(rows[0]));
    EXPECT_TRUE(matches(rows[1]));
    // One run at creation and one for the direction change. The direct calls above are outside the
    // effect and do not count.
    EXPECT_EQ(runs, 2);
    // NVDA still passes the direction filter, so its technology sector alone rules it out.
    s.holdings.session_filter.set(state::SessionFilter{state::SessionDimension::Sector, "energy", "Energy"});
    EXPECT_FALSE(matches(rows[1]));
  });
}

state::AccountSummary named(std::string id, std::string name) {
  state::AccountSummary a;
  a.account_id = std::move(id);
  a.display_name = std::move(name);
  return a;
}

TEST(HoldingsAccountFilter, SummaryAndActive) {
  // The first name is long on purpose: it is shown shortened, as "Roth IRA ****5678".
  const std::vector<state::AccountSummary> five = {named("a1", "Alpha Securities Roth IRA - ****5678"),
                                                   named("a2", "Brokerage"), named("a3", "HSA"),
                                                   named("a4", "401(k)"), named("a5", "Cash")};
  struct Case {
    std::vector<std::string> chosen;
    std::optional<std::string> summary;
    bool active;
  };
  // Choosing no account and choosing all five both mean no filter, hence no summary. One choice
  // shows its name and several show a count. An empty id is still a choice: its summary is an
  // empty text, not a missing one.
  const Case cases[] = {
      {{}, std::nullopt, false},
      {{"a1"}, "Roth IRA ****5678", true},
      {{"gone-7"}, "gone-7", true},  // no longer listed: shown raw
      {{""}, "", true},
      {{"a2", "a4"}, "2 of 5 selected", true},
      {{"a1", "a2", "a3", "a4", "a5"}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.size());
    EXPECT_EQ(account_filter_summary(c.chosen, five), c.summary);
    // Only the counts are passed, so the active test cannot tell which accounts are chosen: 0 of 5
    // and 5 of 5 are inactive, 2 of 5 is active.
    EXPECT_EQ(account_filter_active(c.chosen.size(), five.size()), c.active);
  }
  const auto options = account_filter_options(five);
  ASSERT_EQ(options.size(), 5u);
  // By the name shown: "401(k)" first, "Roth IRA ****5678" last.
  EXPECT_EQ(options[0], (components::SelectOption{"a4", "401(k)"}));
  // Sorting by the full name would have put "Alpha Securities…" ahead of "Brokerage"; the
  // shortened name moves it to the end.
  EXPECT_EQ(options[4], (components::SelectOption{"a1", "Roth IRA ****5678"}));
}

TEST(HoldingsDrillFilter, ChipTextSectorsAndTypeChoices) {
  // The chip shows the filter's label, not its key.
  EXPECT_EQ(drill_filter_chip_text({state::SessionDimension::Sector, "technology", "Technology"}),
            "Filtered: Technology");
  EXPECT_EQ(drill_sector_of("financial_services"), core::Sector::FinancialServices);
  EXPECT_EQ(drill_sector_of("fixed_income"), core::Sector::FixedIncome);
  // Keys are matched with their case, so the label "Technology" is not taken for the key
  // "technology".
  EXPECT_EQ(drill_sector_of("Technology"), core::Sector::Unclassified);
  EXPECT_EQ(drill_sector_of("crypto"), core::Sector::Unclassified);
  const auto types = asset_class_options();
  // The order matters as well as the count, because the choices are checked by position.
  ASSERT_EQ(types.size(), 4u);
  EXPECT_EQ(types[0], (components::SelectOption{"equity", "Equity"}));
  EXPECT_EQ(types[2], (components::SelectOption{"fixed_income", "Fixed Income"}));
  EXPECT_EQ(types[3].value, "other");
}

}  // namespace
}  // namespace vek::app::holdings
