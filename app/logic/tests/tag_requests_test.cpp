/*
 * These tests check which research data the window asks for when a tag page or the page of all
 * tags is open. The fixture replaces the two request callbacks with recorders that turn a request
 * into one line of text, then installs the effect under test. A test changes signals for
 * securities, memberships, selected tag or view, and the effect reacts to them. Reading the
 * recorded lines also clears them, so a check covers what was asked since the previous one. The
 * last test calls the ordering function directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/effects/tag_requests.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::window {
namespace {

using state::View;

struct TagFixture : ::testing::Test {
  void SetUp() override {
    // Set before the state is created, so whatever reads the variable from then on finds the
    // temporary directory.
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    s.shared->callbacks.reads.request_tag_insights =
        std::make_shared<const std::function<void(const state::TagInsightsRequest&)>>(
            [this](const state::TagInsightsRequest& r) {
              // The request is a variant: a list of tickers is written as "insights AAPL.T", a
              // list of id and ticker pairs as "insights AAPL=AAPL.T". The form of the line thus
              // shows which kind was sent.
              std::string line = "insights";
              if (const auto* tickers = std::get_if<0>(&r))
                for (const auto& t : *tickers) line += " " + t;
              else
                for (const auto& [id, ticker] : std::get<1>(r)) line += " " + id + "=" + ticker;
              calls.push_back(line);
            });
    s.shared->callbacks.reads.request_fundamentals =
        std::make_shared<const std::function<void(const state::FundamentalsRequest&)>>(
            [this](const state::FundamentalsRequest& r) {
              // One symbol as a plain string gives "single", a periods request gives "periods"
              // once followed by its symbols, and a plain list gives the symbols alone.
              std::string line = "fundamentals";
              if (const auto* one = std::get_if<std::string>(&r))
                line += " single " + *one;
              else if (const auto* periods = std::get_if<state::PeriodsRequest>(&r))
                for (line += " periods"; const auto& t : periods->symbols) line += " " + t;
              else
                for (const auto& t : std::get<std::vector<std::string>>(r)) line += " " + t;
              calls.push_back(line);
            });
    // Installed after the callbacks, so that they are in place from the effect's first run.
    scope.run([&] { install_tag_research_effect(s); });
  }
  // Ends the effect while the list its callbacks write to still exists.
  void TearDown() override { scope.dispose(); }

  // Tags by security id: "tag-a" holds the first `n` of the ids given.
  void members(std::vector<std::pair<const char*, std::vector<const char*>>> by_security) {
    // The whole map is replaced by one set, so a security left out of the argument loses its tags.
    auto map = std::make_shared<
        std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>();
    for (const auto& [id, tags] : by_security) {
      auto list = std::make_shared<std::vector<core::TagId>>();
      for (const char* t : tags) list->push_back(core::TagId(t));
      map->emplace(core::SecurityId(id), list);
    }
    s.subject.symbol_tags.set(map);
  }
  void securities(std::vector<const char*> ids) {
    std::vector<core::Security> list;
    for (const char* id : ids) {
      core::Security sec;
      sec.id = core::SecurityId(id);
      // The suffix makes a stored ticker differ from the bare id, so the recorded lines show where
      // a ticker came from.
      sec.ticker = std::string(id) + ".T";
      list.push_back(sec);
    }
    s.portfolio.securities.set(list);
  }
  void open_tag(const char* id) {
    // The tag is set first, so that the effect finds the right id once the view turns to the tag
    // page.
    s.subject.selected_tag.set(core::TagId(id));
    s.nav.current_view.set(View::Tag);
  }
  std::vector<std::string> taken() { return std::exchange(calls, {}); }

  testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
  std::vector<std::string> calls;
};

TEST_F(TagFixture, ATagPageAsksForItsMembersOnceHeldMembersFirst) {
  securities({"AAPL", "MSFT"});  // NVDA is not stored
  // The held MSFT leads the pairs and takes its ticker from this row, hence MSFT=MSFT and not
  // MSFT.T. AAPL takes the stored AAPL.T, and NVDA, with no ticker anywhere, falls back to its id.
  // The ticker lists leave NVDA out and are unaffected by holdings.
  s.portfolio.holding_rows.set({{"MSFT", "acct", "", "MSFT", {}}});
  members({{"NVDA", {"tag-a"}}, {"AAPL", {"tag-a", "tag-b"}}, {"MSFT", {"tag-a"}}, {"IBM", {"tag-b"}}});
  open_tag("tag-a");
  EXPECT_EQ(taken(), (std::vector<std::string>{"insights AAPL.T MSFT.T", "fundamentals periods AAPL.T MSFT.T",
                                               "insights MSFT=MSFT AAPL=AAPL.T NVDA=NVDA"}));
  // A membership change that leaves the set as it was asks for nothing.
  members({{"NVDA", {"tag-a"}}, {"AAPL", {"tag-a"}}, {"MSFT", {"tag-a"}}});
  EXPECT_EQ(taken(), std::vector<std::string>{});
  // With one member left, fundamentals change from the periods form to the single one.
  members({{"AAPL", {"tag-a"}}});
  EXPECT_EQ(taken(), (std::vector<std::string>{"insights AAPL.T", "fundamentals single AAPL.T",
                                               "insights AAPL=AAPL.T"}));
  s.holdings.flat_view.set(true);  // unrelated
  s.portfolio.holding_rows.set({});
  EXPECT_EQ(taken(), std::vector<std::string>{}) << "holdings rows alone do not re-run it";
}

TEST_F(TagFixture, TheTagsPageAsksForEveryTaggedSecurityAndAgainAfterLeaving) {
  securities({"AAPL", "IBM"});
  members({{"IBM", {"tag-b"}}, {"AAPL", {"tag-a"}}});
  s.nav.current_view.set(View::Tags);
  // IBM was given first but AAPL comes first in the request. This page sends no pairs of id and
  // ticker.
  EXPECT_EQ(taken(),
            (std::vector<std::string>{"insights AAPL.T IBM.T", "fundamentals periods AAPL.T IBM.T"}));
  s.nav.current_view.set(View::Overview);
  // AAPL loses its tag while another page is open; the request made on return names IBM alone.
  members({{"IBM", {"tag-b"}}});
  EXPECT_EQ(taken(), std::vector<std::string>{}) << "other pages follow nothing";
  s.nav.current_view.set(View::Tags);
  EXPECT_EQ(taken(), (std::vector<std::string>{"insights IBM.T", "fundamentals single IBM.T"}));
  open_tag("tag-empty");
  EXPECT_EQ(taken(), std::vector<std::string>{}) << "a tag without members asks for nothing";
}

TEST(TagInsightPairs, EveryMemberHeldFirst) {
  std::vector<std::string> ids;
  std::vector<state::HoldingRow> rows;
  for (int i = 0; i < 20; ++i) {
    ids.push_back("S" + std::to_string(100 + i));
    // Rows 3, 7, 11, 15 and 19 are held, five of the twenty, which is why index 4 * i + 3 finds
    // them below.
    if (i % 4 == 3) rows.push_back({ids.back(), "acct", "", ids.back(), {}});
  }
  auto pairs = tag_insight_pairs(ids, rows, {});
  ASSERT_EQ(pairs.size(), 20u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(pairs[i].first, ids[4 * i + 3]);
  EXPECT_EQ(pairs[5].first, "S100");
  // S119 is held and has moved to the front, so the last of the others is S118.
  EXPECT_EQ(pairs[19].first, "S118") << "then the others in order";
}

}  // namespace
}  // namespace vek::app::window
