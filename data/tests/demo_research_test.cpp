// The demo's notes, chart workspaces and saved views as built in memory.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/saved_view.h"
#include "data/demo/dataset.h"
#include "data/demo/research.h"

namespace vek::data::demo {
namespace {

// Held and watched tickers go into one set, so a ticker held in two accounts appears once. The
// note, workspace and tag tests use it as the list of names the demo may mention.
std::set<std::string> demo_tickers() {
  std::set<std::string> out;
  for (const DemoPosition& p : positions()) out.emplace(p.ticker);
  for (const DemoWatch& w : watchlist()) out.emplace(w.ticker);
  return out;
}

TEST(DemoResearch, NotesHaveTheirOpeningLengthAndParagraphsAndNameOnlyDemoSubjects) {
  struct Shape {
    size_t length;
    size_t paragraphs;
    std::string_view opening;
  };
  // Matched to notes() by position, so adding or moving a note means changing this table at the
  // same index. Lengths are in bytes, line breaks included.
  const Shape shapes[] = {
      {342, 2, "Opening NVDA after the 2022 drawdown."},
      {340, 2,
       "Every accelerator needs high-bandwidth memory beside it, and there are three suppliers worldwide."},
      {286, 2, "Thesis was a cheap dividend with a stabilizing subscriber base."},
      {216, 2, "Up more than 3x in seven months on server assembly margins that were never going to hold."},
      {260, 2, "The position had grown past a quarter of the Roth on its own."},
      {159, 1,
       "Rate cuts compress net interest income from here, and the position was the largest financial "
       "exposure in "
       "the taxable account."},
      {457, 3, "Where things stand at the start of the year."},
  };
  const auto all = notes();
  // Fatal on a mismatch, because the loop reads shapes[i] for each note and the checks at the end
  // use fixed indexes.
  ASSERT_EQ(all.size(), std::size(shapes));
  std::set<std::string> tag_names;
  for (const DemoTag& t : tags()) tag_names.emplace(t.name);
  const std::set<std::string> tickers = demo_tickers();
  for (size_t i = 0; i < all.size(); ++i) {
    const DemoNote& n = all[i];
    SCOPED_TRACE(std::string(n.title));
    EXPECT_EQ(n.body.size(), shapes[i].length);
    EXPECT_TRUE(n.body.starts_with(shapes[i].opening));
    // Paragraphs are the blank-line breaks plus one. For "a\n\nb" the search finds 1, goes on from
    // 3, finds nothing more and gives 2.
    size_t paragraphs = 1;
    for (size_t at = n.body.find("\n\n"); at != std::string_view::npos; at = n.body.find("\n\n", at + 2))
      ++paragraphs;
    EXPECT_EQ(paragraphs, shapes[i].paragraphs);
    // The count above would take "a\n\n\nb" for two ordinary paragraphs, so a stray third newline
    // has to be ruled out separately.
    EXPECT_EQ(n.body.find("\n\n\n"), std::string_view::npos);
    // Plain ASCII, with newline the one control character allowed below the space; a tab, a
    // carriage return or a typographic quote fails. The cast makes the upper bound work where char
    // is signed.
    for (char c : n.body) EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80 && (c >= ' ' || c == '\n'));
    for (std::string_view t : n.tickers) EXPECT_TRUE(tickers.count(std::string(t))) << t;
    for (std::string_view t : n.tag_names) EXPECT_TRUE(tag_names.count(std::string(t))) << t;
  }
  // An empty list passes the loops above without checking anything, so the notes that are meant to
  // have no tickers or no tags are pinned here.
  EXPECT_TRUE(all[6].tickers.empty());
  EXPECT_TRUE(all[2].tag_names.empty());
  EXPECT_TRUE(all[3].tag_names.empty());
}

// Ids blanked, so two builds can be compared.
std::vector<core::ChartWorkspace> without_ids(std::vector<core::ChartWorkspace> all) {
  // The parameter is a copy: the caller's workspaces keep their ids, which the test still needs to
  // show that they are distinct.
  for (auto& ws : all) {
    ws.id = core::WorkspaceId();
    for (auto& pane : ws.panes)
      for (auto& d : pane.drawings) d.id = core::DrawingId();
  }
  return all;
}

TEST(DemoResearch, WorkspacesAreTheSameEachTimeButForFreshIds) {
  const auto first = workspaces();
  const auto second = workspaces();
  EXPECT_EQ(without_ids(first), without_ids(second));
  std::set<std::string> ids;
  size_t minted = 0;
  // Workspace and drawing ids of both builds share one set. Its size equals the number inserted
  // only if no id repeats within a build, between the two builds or between the two types.
  for (const auto* set : {&first, &second}) {
    for (const auto& ws : *set) {
      ids.insert(ws.id.str());
      ++minted;
      for (const auto& pane : ws.panes)
        for (const auto& d : pane.drawings) {
          ids.insert(d.id.str());
          ++minted;
        }
    }
  }
  EXPECT_EQ(ids.size(), minted) << "every id distinct";

  ASSERT_EQ(first.size(), 4u);
  std::vector<std::string> names;
  for (const auto& ws : first) names.push_back(ws.name);
  EXPECT_EQ(names, (std::vector<std::string>{"AI Leaders", "Korvane Core", "Semis vs Market", "Portfolio"}));
  const std::set<std::string> tickers = demo_tickers();
  size_t locked = 0;
  for (const auto& ws : first) {
    EXPECT_FALSE(ws.auto_named);
    EXPECT_EQ(ws.interval.kind, core::Interval::Kind::Daily);
    for (const auto& pane : ws.panes) {
      for (const auto& s : pane.symbols) {
        // Subjects of another kind, such as the portfolio in the last workspace, are not held to
        // the ticker list.
        if (s.kind == core::PaneSubject::Kind::Ticker) {
          EXPECT_TRUE(tickers.count(s.text)) << s.text;
        }
      }
      for (const auto& d : pane.drawings) locked += d.locked ? 1 : 0;
    }
  }
  // Counted over all four workspaces; the one locked drawing is the first in the portfolio pane,
  // checked below.
  EXPECT_EQ(locked, 1u);

  const core::Pane& korvane_aapl = first[1].panes[0];
  EXPECT_EQ(first[1].layout, core::LayoutPreset::TwoByTwo);
  EXPECT_EQ(korvane_aapl.chart_type.kind, core::ChartType::Kind::Candlestick);
  ASSERT_EQ(korvane_aapl.drawings.size(), 3u);
  // Comparing text fixes the scale as well as the value: 225.00 would not pass.
  EXPECT_EQ(korvane_aapl.drawings[2].to.price.to_string(), "225");
  EXPECT_EQ(korvane_aapl.drawings[2].style.width, 1.5);
  for (size_t p = 1; p < 4; ++p) EXPECT_TRUE(first[1].panes[p].drawings.empty());
  EXPECT_EQ(first[1].panes[3].layout, (core::PaneLayout{1, 1, 1, 1}));

  const core::Pane& semis = first[2].panes[0];
  ASSERT_EQ(semis.indicators.size(), 2u);
  EXPECT_EQ(semis.indicators[1].kind, core::IndicatorKind::Macd);
  EXPECT_EQ(semis.indicators[1].target, core::IndicatorTarget::Separate);

  const core::Pane& portfolio = first[3].panes[0];
  ASSERT_EQ(portfolio.symbols.size(), 1u);
  EXPECT_EQ(portfolio.symbols[0].kind, core::PaneSubject::Kind::Portfolio);
  EXPECT_EQ(portfolio.indicators.at(0).kind, core::IndicatorKind::Drawdown);
  ASSERT_EQ(portfolio.drawings.size(), 3u);
  EXPECT_TRUE(portfolio.drawings[0].locked);
  EXPECT_EQ(portfolio.drawings[0].style.dash, core::LineDash::Dotted);
  EXPECT_EQ(portfolio.drawings[1].at.security, "");
  EXPECT_EQ(portfolio.drawings[2].from.price.to_string(), "185000");
}

TEST(DemoResearch, SavedViewsStarOnlyAllHoldingsAndKeepTheWeightExact) {
  const auto views = saved_views();
  ASSERT_EQ(views.size(), 4u);
  std::vector<std::string> starred;
  for (const DemoView& v : views) {
    EXPECT_EQ(v.view.scope, "holdings");
    // The view itself is not starred. The wish to star it travels beside it in DemoView::star,
    // which whoever stores the view has to act on.
    EXPECT_FALSE(v.view.starred);
    if (v.star) starred.push_back(v.view.id);
  }
  EXPECT_EQ(starred, std::vector<std::string>{"demo-view-all"});

  // The spec is read back through the parser, so the test depends on what the filters mean and not
  // on how the text is laid out.
  auto core_spec = core::saved_view::parse_spec(views[1].view.spec);
  ASSERT_TRUE(core_spec.ok());
  ASSERT_TRUE(core_spec->filters.weight_min.has_value());
  EXPECT_EQ(core_spec->filters.weight_min->to_string(), "3");
  EXPECT_EQ(core_spec->view_mode, "flat");
  EXPECT_EQ(core_spec->sort, (core::SortSpec{"market_value", true}));
  auto gainers = core::saved_view::parse_spec(views[2].view.spec);
  ASSERT_TRUE(gainers.ok());
  EXPECT_EQ(gainers->filters.direction, 1);
  auto etf = core::saved_view::parse_spec(views[3].view.spec);
  ASSERT_TRUE(etf.ok());
  EXPECT_EQ(etf->filters.asset_types, std::vector<std::string>{"etf"});
  auto all = core::saved_view::parse_spec(views[0].view.spec);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all->view_mode, "grouped");
  // A filter that is not set stays without a value, which differs from a minimum weight of zero.
  EXPECT_FALSE(all->filters.weight_min.has_value());
}

TEST(DemoDataset, TagMembersAreDemoSecuritiesAndPositionsAreInTheirAccounts) {
  const std::set<std::string> tickers = demo_tickers();
  for (const DemoTag& t : tags())
    for (std::string_view m : t.members) EXPECT_TRUE(tickers.count(std::string(m))) << t.name << " " << m;
  EXPECT_EQ(positions().size(), 25u);
  // DemoPosition::account is an index into accounts(), not an id, and code that looks up the
  // account id uses it without a bounds check.
  for (const DemoPosition& p : positions()) EXPECT_LT(p.account, accounts().size());
  EXPECT_EQ(security_id_of("brk.b"), "BRK.B");
}

}  // namespace
}  // namespace vek::data::demo
