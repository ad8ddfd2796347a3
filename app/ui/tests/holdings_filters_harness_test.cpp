// The holdings filters over the real window's rows: Vek started on the seeded M portfolio,
// and once its snapshot is applied a tag term for each seeded tag and the Losers direction,
// written into the window's own signals, leave exactly the rows worked out from the
// snapshot's tag members and day changes, in market-value order.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/pages/holdings/holdings_filters.h"
#include "app/logic/pages/holdings/holdings_sort.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "core/money_fmt.h"
#include "core/unicode.h"

namespace vek::app::testing {
namespace {

namespace tbl = components::table;

std::string squeezed(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != ' ' && c != '\t') out.push_back(c);
  return out;
}

TEST(HoldingsFiltersEndToEnd, ATagTermAndLosersLeaveTheSeededRowsInValueOrder) {
  Harness harness(Seed::M);
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] { return !s.portfolio.holding_rows.get_untracked().empty(); }));
    const state::PortfolioSnapshot snap = s.portfolio.portfolio_snapshot.get_untracked();
    ASSERT_FALSE(snap.tags.empty());

    reactive::Scope scope = reactive::Scope::root().child();
    size_t checked = 0;
    scope.run([&] {
      holdings::HoldingsSortInputs in{s.loaded.overviews, reactive::create_signal(holdings::GrowthMap())};
      std::vector<tbl::TableColumn<state::HoldingRow>> columns(1);
      holdings::order_holdings_column(columns[0], config::HoldingsColumn::MarketValue, in);
      tbl::DisplayInputs<state::HoldingRow> display;
      display.filter = holdings::holdings_row_filter(s.portfolio, s.subject, s.holdings);
      s.holdings.direction.set(2);

      for (const core::Tag& tag : snap.tags) {
        SCOPED_TRACE(tag.name);
        // What the seeded data says: the tag's members among the positions, except those
        // whose day change is a gain, largest value first.
        std::set<std::string> members;
        for (const auto& m : snap.tag_memberships)
          if (m.tag_id == tag.id) members.insert(m.security_id.str());
        // A term starting another tag's name as well would widen the expected set.
        const std::string term = core::unicode::to_lower(squeezed(tag.name));
        const bool ambiguous = std::any_of(snap.tags.begin(), snap.tags.end(), [&](const core::Tag& other) {
          return other.id != tag.id && core::unicode::to_lower(squeezed(other.name)).starts_with(term);
        });
        if (ambiguous) continue;
        std::vector<state::PositionRow> expected;
        for (const auto& p : snap.positions) {
          const bool up = !p.day_change_text.empty() &&
                          core::money_fmt::parse_number_text(p.day_change_text).is_positive();
          if (members.contains(p.security_id) && !up) expected.push_back(p);
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.value > b.value; });

        s.holdings.search_text.set("#" + squeezed(tag.name));
        const auto shown =
            tbl::data_rows(tbl::build_display_rows(s.portfolio.holding_rows.get_untracked().list(), columns,
                                                   display, false, tbl::TableSort{0, true}));
        ASSERT_EQ(shown.size(), expected.size());
        for (size_t i = 0; i < shown.size(); ++i) {
          EXPECT_EQ(shown[i].security_id, expected[i].security_id) << i;
          EXPECT_EQ(shown[i].account_id, expected[i].account_id) << i;
        }
        if (!expected.empty()) ++checked;
      }
    });
    scope.dispose();
    EXPECT_GT(checked, 0u);
  });
  EXPECT_TRUE(ended.clean()) << ended.error;
}

}  // namespace
}  // namespace vek::app::testing
