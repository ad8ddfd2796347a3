// A held ticker's stale history as a new user meets it: the real `vek` on the generated M
// portfolio with the market-data service on loopback, the ticker's stored bars ending three
// days ago. Charting it sends one request for it to the service, from five days before its
// last bar, and once the new bars are in the brush under the panes reaches them; the Chart
// menu's Events opens the inspector on that tab and closes it again, and within the hour the
// ticker is not asked for again.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/tests/vek_harness.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/charts/brush_view.h"
#include "app/ui/window/main_window.h"
#include "data/net/environment.h"
#include "data/repo/prices.h"
#include "data/repo/repository.h"
#include "data/repo/securities.h"
#include "data/tests/fake_http_server.h"

namespace vek::app::testing {
namespace {

using data::testing::FakeAnswer;
using data::testing::FakeHttpServer;
using data::testing::SeenRequest;
using ui::test_support::visible_named;

constexpr std::string_view kChartPrefix = "/v8/finance/chart/";

int64_t seconds_of(core::Instant t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

FakeAnswer json(std::string body, int status = 200) {
  FakeAnswer a = data::testing::answer_text(std::move(body));
  a.content_type = "application/json";
  a.status = status;
  return a;
}

// Daily bars at the given instants, all at one price.
std::string chart_of(const std::vector<int64_t>& times, const std::string& price) {
  std::string ts;
  std::string values;
  std::string volumes;
  for (size_t i = 0; i < times.size(); ++i) {
    const std::string sep = i == 0 ? "" : ",";
    ts += sep + std::to_string(times[i]);
    values += sep + price;
    volumes += sep + "1000";
  }
  return R"({"chart":{"result":[{"meta":{"currency":"USD","exchangeName":"NMS","previousClose":)" + price +
         R"(},"timestamp":[)" + ts + R"(],"indicators":{"quote":[{"open":[)" + values + R"(],"high":[)" +
         values + R"(],"low":[)" + values + R"(],"close":[)" + values + R"(],"volume":[)" + volumes +
         R"(]}]}}],"error":null}})";
}

QAction* menu_action(ui::MainWindow& w, const QString& menu, const QString& item) {
  for (QAction* m : w.menuBar()->actions())
    if (m->text() == menu && m->menu())
      for (QAction* a : m->menu()->actions())
        if (a->text() == item) return a;
  return nullptr;
}

TEST(ChartStaleRefreshEndToEnd, AnAgedTickerIsFetchedOnceAndTheBrushReachesItsNewBars) {
  std::string target;    // a held ticker
  int64_t last_bar = 0;  // its last stored bar, three days ago
  // The day the harness's clock reads.
  const auto today = std::chrono::sys_days{seeded_today()};
  // The bars the service has beyond the stored ones: two days ago and yesterday.
  const std::vector<int64_t> fresh = {
      seconds_of(core::Instant(today - std::chrono::days(2) + std::chrono::hours(21))),
      seconds_of(core::Instant(today - std::chrono::days(1) + std::chrono::hours(21)))};

  FakeHttpServer server;
  std::mutex mu;
  std::vector<int64_t> asked;  // the start of each of the target's chart requests
  server.otherwise([&](const SeenRequest& r) {
    if (r.path.starts_with(kChartPrefix)) {
      const std::string symbol = r.path.substr(kChartPrefix.size());
      std::lock_guard lock(mu);
      if (!target.empty() && symbol == target) {
        const auto from = r.params.find("period1");
        asked.push_back(from == r.params.end() ? -1 : std::stoll(from->second));
        return json(chart_of(fresh, "100"));
      }
    }
    return json(R"({"chart":{"result":null,"error":{"code":"Not Found","description":"none"}}})", 404);
  });

  HarnessOptions options;
  options.seed = Seed::M;
  const data::net::NetEnvironment net = loopback_services(server.port());
  options.platform = [net](startup::Platform& p) {
    p.net_environment = [net] { return net; };
    p.run_background = false;
  };
  Harness harness(options);
  // One held ticker's stored history moved to end three days ago.
  ASSERT_TRUE(harness.with_repository([&](data::SqliteRepository& repo) {
    const auto securities = data::repo::list_securities(repo);
    ASSERT_TRUE(securities.ok());
    for (const core::Security& sec : *securities) {
      if (!sec.ticker || sec.kind != core::SecurityKind::Held) continue;
      const auto recent = data::repo::load_recent_prices(repo, sec.id, 1);
      if (!recent.ok() || recent->empty()) continue;
      std::vector<core::PriceBar> bars;
      for (int back = 60; back >= 3; --back) {
        core::PriceBar b = recent->front();
        b.ts = core::Instant(today - std::chrono::days(back) + std::chrono::hours(21));
        bars.push_back(b);
      }
      ASSERT_TRUE(data::repo::store_bars(repo, bars).ok());
      std::lock_guard lock(mu);
      target = *sec.ticker;
      last_bar = seconds_of(bars.back().ts);
      break;
    }
  }));
  ASSERT_FALSE(target.empty());

  EXPECT_TRUE(
      harness
          .run([&](Running& app) {
            ASSERT_TRUE(app.wait_for_startup());
            const state::AppState& s = app.state();
            app.open(state::View::Chart);
            QWidget& window = app.window();
            ASSERT_TRUE(
                app.wait_until([&] { return visible_named(window, QStringLiteral("chart-tab-row")); }));
            s.chart.symbol_request.set(target);

            // One request for the ticker reaches the service, and the brush then
            // ends on its newest bar.
            auto* brush = window.findChild<ui::chart::BrushStripView*>(QStringLiteral("chart-brush"));
            ASSERT_TRUE(brush);
            const bool extended = app.wait_until([&] {
              const auto data = brush->strip().data.get_untracked();
              return data && data->domain && data->domain->second >= fresh.back();
            });
            {
              // From five days before its last bar, on the day's start.
              std::lock_guard lock(mu);
              const int64_t from = last_bar - 432'000;
              EXPECT_EQ(asked, std::vector<int64_t>{from - from % 86'400});
            }
            ASSERT_TRUE(extended);
            EXPECT_GT(fresh.back(), last_bar);

            // The Events tab's header closes the inspector, and opens it again.
            QAction* events = menu_action(app.window(), QStringLiteral("Chart"), QStringLiteral("Events"));
            ASSERT_TRUE(events);
            s.chart.inspector_open.set(false);
            events->trigger();
            ASSERT_TRUE(
                app.wait_until([&] { return visible_named(window, QStringLiteral("inspector-panel")); }));
            EXPECT_EQ(s.chart.inspector_tab.get_untracked(), state::InspectorTab::Events);
            events->trigger();
            EXPECT_TRUE(
                app.wait_until([&] { return !visible_named(window, QStringLiteral("inspector-panel")); }));
            std::lock_guard lock(mu);
            EXPECT_EQ(asked.size(), 1u);
          })
          .clean());
}

}  // namespace
}  // namespace vek::app::testing
