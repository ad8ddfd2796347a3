// A chart pane's body over the real window: Vek started on the seeded M portfolio, the
// shown workspace's first pane plotting a held ticker with an SMA on the price and an RSI
// panel. Nothing is cached at first, so the pane shows "Loading …" and asks the window's
// history queue; the worker serves the request from the stored bars (there is no
// market-data network here), the cache is replaced and the pane draws one price series,
// the SMA line and one sub-pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/chart/indicator_cache.h"
#include "app/logic/pages/chart/pane_body.h"
#include "app/logic/pages/chart/pane_inputs.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/network_state.h"
#include "app/tests/vek_harness.h"
#include "reactive/reactive.h"

namespace vek::app::testing {
namespace {

TEST(ChartPaneBodyEndToEnd, AHeldTickerLoadsThroughTheQueueAndDrawsItsIndicators) {
  Harness harness(Seed::S);
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] { return !s.chart.workspaces.get_untracked().empty(); }));
    const auto current = s.chart.current_workspace.get_untracked();
    ASSERT_TRUE(current);
    core::ChartWorkspace ws = s.chart.workspaces.get_untracked().at(*current);

    const std::vector<state::HoldingRow> holdings = s.portfolio.holding_rows.get_untracked();
    auto held = std::find_if(holdings.begin(), holdings.end(), [&](const state::HoldingRow& row) {
      return !row.ticker.empty() &&
             !s.history.series.get_untracked()->contains({state::SeriesKind::Security, row.security_id});
    });
    ASSERT_NE(held, holdings.end());
    if (ws.panes.empty()) ws.panes.emplace_back();
    core::Pane& pane = ws.panes.front();
    pane.symbols = {{core::PaneSubject::Kind::Ticker, held->ticker}};
    pane.normalize = core::Normalize::Absolute;
    pane.chart_type = {};
    pane.time_range = core::TimeRange{core::TimeRange::Kind::All};
    core::IndicatorInstance sma;
    sma.kind = core::IndicatorKind::Sma;
    sma.params = {{"window", "20"}};
    core::IndicatorInstance rsi;
    rsi.kind = core::IndicatorKind::Rsi;
    rsi.params = {{"period", "14"}};
    rsi.target = core::IndicatorTarget::Separate;
    pane.indicators = {sma, rsi};

    reactive::Scope scope = reactive::Scope::root().child();
    std::vector<std::pair<std::string, std::string>> asked;
    chart_pane::PaneBodyInputs in;
    scope.run([&] {
      in = chart_pane::window_inputs(s, reactive::create_signal(std::optional<core::ChartWorkspace>(ws)), 0,
                                     std::make_shared<indicator_cache::IndicatorCache>());
      // Passes every request on to the window's slot, noting it.
      auto queue = in.history_fetch;
      ASSERT_TRUE(queue);
      in.history_fetch = [&asked, queue](std::vector<std::pair<std::string, std::string>> items,
                                         core::Instant from, core::Instant to) {
        asked.insert(asked.end(), items.begin(), items.end());
        queue(std::move(items), from, to);
      };
      chart_pane::install_pane_body(in);
    });

    EXPECT_EQ(in.spec.get_untracked().empty_text, "Loading " + held->ticker + "…");
    EXPECT_EQ(in.status_text.get_untracked(), "Fetching 1 series…");
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{{held->security_id, held->ticker}}));

    const bool drawn = app.wait_until([&] {
      const charts::ChartSpec spec = in.spec.get_untracked();
      return !spec.series.empty() && spec.series[0].label == held->ticker;
    });
    EXPECT_TRUE(drawn) << "the stored bars of " << held->ticker << " never reached the pane";
    if (drawn) {
      const charts::ChartSpec spec = in.spec.get_untracked();
      ASSERT_EQ(spec.series.size(), 2u);
      EXPECT_EQ(spec.series[0].label, held->ticker);
      EXPECT_GT(spec.series[0].points->size(), 100u);
      EXPECT_EQ(spec.series[1].label, "SMA(20)");
      EXPECT_FALSE(spec.series[1].points->empty());
      EXPECT_EQ(spec.empty_text, std::nullopt);
      EXPECT_EQ(in.sub_pane_count.get_untracked(), 1u);
      EXPECT_FALSE(in.sub_panes[0].spec.get_untracked().series.at(0).points->empty());
      EXPECT_EQ(in.legend.get_untracked().size(), 1u);
    }
    scope.dispose();
  });
  EXPECT_TRUE(ended.clean());
}

// Offline, a pane says it is loading for as long as its read of the stored bars runs, and
// only once the read has ended names what it found: the held ticker's stored bars drawn, or
// for a ticker with none stored, that Vek is offline and none are stored. The requests are
// held back from the window's queue until the test lets them go, so the read is still to
// come when the window is already offline.
TEST(ChartPaneBodyEndToEnd, OfflineAPaneSaysLoadingUntilItsStoredReadEndsThenWhatItFound) {
  Harness harness(Seed::S);
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until(
        [&] { return s.status.network_state.get_untracked() == uint8_t(state::NetworkState::Offline); }));
    const std::vector<state::HoldingRow> holdings = s.portfolio.holding_rows.get_untracked();
    auto held = std::find_if(holdings.begin(), holdings.end(), [&](const state::HoldingRow& row) {
      return !row.ticker.empty() &&
             !s.history.series.get_untracked()->contains({state::SeriesKind::Security, row.security_id});
    });
    ASSERT_NE(held, holdings.end());

    struct Case {
      std::string ticker;
      bool stored;
    };
    for (const Case& c : {Case{held->ticker, true}, Case{"QQZX", false}}) {
      SCOPED_TRACE(c.ticker);
      core::ChartWorkspace ws;
      ws.panes.emplace_back();
      core::Pane& pane = ws.panes.front();
      pane.symbols = {{core::PaneSubject::Kind::Ticker, c.ticker}};
      pane.time_range = core::TimeRange{core::TimeRange::Kind::All};

      reactive::Scope scope = reactive::Scope::root().child();
      struct Held {
        std::vector<std::pair<std::string, std::string>> items;
        core::Instant from, to;
      };
      std::vector<Held> waiting;
      chart_pane::HistoryFetch queue;
      chart_pane::PaneBodyInputs in;
      scope.run([&] {
        in = chart_pane::window_inputs(s, reactive::create_signal(std::optional<core::ChartWorkspace>(ws)), 0,
                                       std::make_shared<indicator_cache::IndicatorCache>());
        queue = in.history_fetch;
        in.history_fetch = [&waiting](std::vector<std::pair<std::string, std::string>> items,
                                      core::Instant from, core::Instant to) {
          waiting.push_back({std::move(items), from, to});
        };
        chart_pane::install_pane_body(in);
      });
      ASSERT_TRUE(queue);
      ASSERT_FALSE(waiting.empty());
      const std::string loading = "Loading " + c.ticker + "…";
      EXPECT_EQ(in.spec.get_untracked().empty_text, loading);

      for (Held& h : std::exchange(waiting, {})) queue(std::move(h.items), h.from, h.to);
      if (c.stored) {
        EXPECT_TRUE(app.wait_until([&] { return !in.spec.get_untracked().series.empty(); }));
        EXPECT_EQ(in.spec.get_untracked().empty_text, std::nullopt);
      } else {
        const std::string none = "Vek is offline; no price history is stored for " + c.ticker + " yet";
        // A snapshot drained with the answer voids it and the pane asks again: those asks go
        // to the queue as well, as the window's would.
        EXPECT_TRUE(app.wait_until([&] {
          for (Held& h : std::exchange(waiting, {})) queue(std::move(h.items), h.from, h.to);
          return in.spec.get_untracked().empty_text == none;
        })) << in.spec.get_untracked().empty_text.value_or("(none)");
        // Asks made while the read ran may have waited meanwhile; once it is known that none
        // is stored, a new run of the pane asks nothing more.
        waiting.clear();
        in.pane_width.set(500.0);
        EXPECT_TRUE(waiting.empty());
        EXPECT_EQ(in.spec.get_untracked().empty_text, none);
      }
      scope.dispose();
    }
  });
  EXPECT_TRUE(ended.clean());
}

}  // namespace
}  // namespace vek::app::testing
