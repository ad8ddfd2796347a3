// The market card in the real window on the seeded S portfolio, as a new user meets it:
// a card of SPY, ^VIX and a symbol the market service does not know, quotes served by a
// scripted server on loopback; the known symbols show their prices, the unknown one a
// dash, and a click on SPY opens its security page.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <string>

#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/grid_view.h"
#include "app/ui/window/main_window.h"
#include "data/net/environment.h"
#include "data/repo/settings.h"
#include "data/tests/fake_http_server.h"

namespace vek::app::testing {
namespace {
namespace overview_lists_harness {

using data::testing::FakeAnswer;
using data::testing::FakeHttpServer;
using data::testing::SeenRequest;

// Drives one run of the app against a server that answers by request path, then reads the result
// back as label text in the card's rows. The layout below is written to the settings before the
// run, so the window finds it when it starts. The row helpers search the widget tree afresh on
// each call and take a missing grid, card or row as "not there yet", which lets the test poll them
// while quotes arrive. The server has to exist before the harness options, because its port goes
// into them.
constexpr const char* kMarketLayout =
    R"([{"id":"w1","kind":"market","size":"L","options":{"symbols":["SPY","^VIX","ZZZZ"]}}])";

// Two daily bars ending now, closing at `previous` and then `close`.
FakeAnswer chart_answer(const std::string& previous, const std::string& close) {
  // Bar times are whole seconds since the epoch; the first bar lies 86400 seconds, one day, before
  // the second.
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(core::now_utc().time_since_epoch()).count();
  const std::string times = std::to_string(now - 86400) + "," + std::to_string(now);
  // The same pair fills open, high, low, close and adjusted close, and `previous` is also the
  // chart's previous close, so each field gives the same change: 500.00 to 505.00 is +1.00%.
  const std::string closes = previous + "," + close;
  FakeAnswer a = data::testing::answer_text(
      R"({"chart":{"result":[{"meta":{"currency":"USD","exchangeName":"NYQ","chartPreviousClose":)" +
      previous + R"(},"timestamp":[)" + times + R"(],"indicators":{"quote":[{"open":[)" + closes +
      "],\"high\":[" + closes + "],\"low\":[" + closes + "],\"close\":[" + closes +
      R"(],"volume":[1000,1000]}],"adjclose":[{"adjclose":[)" + closes + R"(]}]}}],"error":null}})");
  a.content_type = "application/json";
  return a;
}

// The 404 goes with a body whose result is null; it answers both an unknown symbol and a path
// outside the chart service.
FakeAnswer not_found() {
  FakeAnswer a = data::testing::answer_text(R"({"chart":{"result":null,"error":{"code":"Not Found"}}})");
  a.status = 404;
  return a;
}

// The rows of the market card, by their ticker cell.
QWidget* market_row(Running& app, const QString& ticker) {
  auto* grid = app.window().findChild<ui::overview_grid::WidgetGrid*>(QStringLiteral("overview-grid"));
  QWidget* card = grid ? grid->card("w1") : nullptr;
  if (!card) return nullptr;
  // A row matches when one of its labels equals the ticker exactly; the first such row wins.
  for (QWidget* row : card->findChildren<QWidget*>(QStringLiteral("overview-market-row")))
    for (auto* l : row->findChildren<ui::toolkit::TextLabel*>())
      if (l->text() == ticker) return row;
  return nullptr;
}

// A null row shows nothing, so the result of market_row can be passed straight in.
bool row_shows(QWidget* row, const QString& text) {
  if (!row) return false;
  for (auto* l : row->findChildren<ui::toolkit::TextLabel*>())
    if (l->text() == text) return true;
  return false;
}

TEST(OverviewListsEndToEnd, MarketCardShowsPricesADashForTheUnknownAndOpensTheSecurity) {
  FakeHttpServer server;
  server.otherwise([](const SeenRequest& r) {
    const std::string prefix = "/v8/finance/chart/";
    if (!r.path.starts_with(prefix)) return not_found();
    // What follows the prefix is compared whole and in plain form, "^VIX" with its caret.
    const std::string symbol = r.path.substr(prefix.size());
    if (symbol == "SPY") return chart_answer("500.00", "505.00");
    if (symbol == "^VIX") return chart_answer("15.00", "14.25");
    return not_found();
  });

  HarnessOptions options;
  options.seed = Seed::S;
  options.env = {{"VEK_LOG", "warn"}};
  // The port is copied into both lambdas, so neither refers back to the server object.
  options.platform = [port = server.port()](startup::Platform& p) {
    p.net_environment = [port] { return loopback_services(port); };
  };
  Harness harness(std::move(options));
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    ASSERT_TRUE(data::repo::set_setting(repo, "overview.layout", kMarketLayout).ok());
  }));
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.open(state::View::Overview);
    const state::AppState& s = app.state();
    // Both prices must be in before the single, unpolled checks below.
    ASSERT_TRUE(app.wait_until([&] {
      return row_shows(market_row(app, QStringLiteral("SPY")), QStringLiteral("505.00")) &&
             row_shows(market_row(app, QStringLiteral("^VIX")), QStringLiteral("14.25"));
    })) << "the known symbols' prices";
    EXPECT_TRUE(row_shows(market_row(app, QStringLiteral("SPY")), QStringLiteral("+1.00%")));
    // 14.25 / 15.00 - 1 = -0.05, so a fall has to keep its sign.
    EXPECT_TRUE(row_shows(market_row(app, QStringLiteral("^VIX")), QStringLiteral("-5.00%")));
    QWidget* unknown = market_row(app, QStringLiteral("ZZZZ"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(row_shows(unknown, QString::fromUtf8("\u2014"))) << "no data: a dash";

    QWidget* spy = market_row(app, QStringLiteral("SPY"));
    ASSERT_NE(spy, nullptr);
    const QPoint mid(spy->width() / 2, spy->height() / 2);
    QTest::mousePress(spy, Qt::LeftButton, {}, mid);
    QTest::mouseRelease(spy, Qt::LeftButton, {}, mid);
    EXPECT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Security; }));
    // Read only after the view has changed, and tested before use because it is empty while no
    // security is open.
    const auto opened = s.subject.open_security.get_untracked();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->symbol, "SPY");
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
}

}  // namespace overview_lists_harness
}  // namespace
}  // namespace vek::app::testing
