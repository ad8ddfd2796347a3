// The global search as a new user meets it: the real `vek` on the generated M portfolio
// with the market-data service on loopback. A held ticker typed and Enter put it on the
// chart; the remote hit joins the list after the pause; an unknown ticker and Enter raise
// the warning.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "app/logic/pages/symbol_picker/entries.h"
#include "app/tests/vek_harness.h"
#include "app/ui/window/main_window.h"
#include "data/net/environment.h"
#include "data/tests/fake_http_server.h"

namespace vek::app::testing {
namespace {

using data::testing::FakeAnswer;
using data::testing::FakeHttpServer;
using data::testing::SeenRequest;

constexpr std::string_view kSpRemote = "XZZREMOTE";

bool sp_listed(QWidget& window, std::string_view ticker) {
  for (QWidget* row : window.findChildren<QWidget*>("symbol-picker-row"))
    if (row->isVisibleTo(&window) && row->property("ticker").toString().toStdString() == ticker) return true;
  return false;
}

TEST(SymbolPickerEndToEnd, AHeldTickerAndEnterChartItAndAnUnknownOneWarns) {
  FakeHttpServer server;
  // The queries the service was asked. Keystrokes slower than the pause (a loaded machine)
  // may each ask for their prefix; the whole ticker is asked once.
  std::mutex queries_mu;
  std::vector<std::string> queries;
  server.otherwise([&](const SeenRequest& r) {
    if (!r.path.starts_with("/v1/finance/search")) {
      FakeAnswer a = data::testing::answer_text("{}");
      a.status = 404;
      return a;
    }
    const auto q = r.params.find("q");
    {
      std::lock_guard lock(queries_mu);
      queries.push_back(q != r.params.end() ? q->second : std::string());
    }
    if (q != r.params.end() && q->second.find("ZZZZ") != std::string::npos)
      return data::testing::answer_text(R"({"quotes":[]})");
    return data::testing::answer_text(
        std::string(R"({"quotes":[{"symbol":")") + std::string(kSpRemote) +
        R"(","longname":"Remote Holdings Inc.","exchange":"NMS","quoteType":"EQUITY",)"
        R"("index":"quotes","score":1,"typeDisp":"Equity","isYahooFinance":true}]})");
  });
  HarnessOptions options;
  options.seed = Seed::M;
  options.env = {{"VEK_LOG", "warn"}};
  options.platform = [port = server.port()](startup::Platform& p) {
    p.run_background = false;
    p.net_environment = [port] { return loopback_services(port); };
  };
  Harness harness(std::move(options));
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();

    // A held ticker that heads its own list when typed in full.
    const std::vector<symbol_picker::HeldRow> held =
        symbol_picker::held_rows(s.portfolio.securities.get_untracked());
    std::string ticker;
    for (const symbol_picker::HeldRow& row : held) {
      const auto entries = symbol_picker::build_entries({.query = row.ticker, .held = held});
      if (!entries.empty() && entries.front().title == row.ticker) {
        ticker = row.ticker;
        break;
      }
    }
    ASSERT_FALSE(ticker.empty());

    s.nav.symbol_palette_open.set(true);
    QWidget* box = window.findChild<QWidget*>("symbol-picker-field");
    ASSERT_NE(box, nullptr);
    QLineEdit* field = box->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(app.wait_until([&] { return field->hasFocus(); })) << "opening focuses the field";
    QTest::keyClicks(field, QString::fromStdString(ticker));
    ASSERT_TRUE(app.wait_until([&] { return sp_listed(window, ticker); }));
    ASSERT_TRUE(app.wait_until([&] { return sp_listed(window, kSpRemote); }))
        << "the remote hit after the pause";
    {
      std::lock_guard lock(queries_mu);
      EXPECT_EQ(std::count(queries.begin(), queries.end(), ticker), 1)
          << "one request for the whole typed ticker";
      for (const std::string& q : queries) EXPECT_TRUE(ticker.starts_with(q)) << "asked for " << q;
    }

    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Chart; }));
    EXPECT_FALSE(s.nav.symbol_palette_open.get_untracked());
    EXPECT_TRUE(field->text().isEmpty());
    const auto id = s.chart.current_workspace.get_untracked();
    ASSERT_TRUE(id.has_value());
    const auto workspaces = s.chart.workspaces.get_untracked();
    ASSERT_TRUE(workspaces.contains(*id));
    const core::ChartWorkspace& ws = workspaces.at(*id);
    bool plotted = false;
    for (const core::Pane& pane : ws.panes)
      for (const core::PaneSubject& subject : pane.symbols)
        plotted = plotted || (subject.kind == core::PaneSubject::Kind::Ticker && subject.text == ticker);
    EXPECT_TRUE(plotted) << "the shown workspace plots " << ticker;

    // An unknown ticker: once the remote search found nothing, Enter warns and stays open.
    s.nav.symbol_palette_open.set(true);
    ASSERT_TRUE(app.wait_until([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, "ZZZZ");
    ASSERT_TRUE(app.wait_until(
        [&] { return app.find_text(QStringLiteral("No matches for \u201cZZZZ\u201d")) != nullptr; }));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(
        app.wait_until([&] { return app.find_text(QStringLiteral("No matching symbol")) != nullptr; }));
    EXPECT_TRUE(s.nav.symbol_palette_open.get_untracked());
    EXPECT_EQ(field->text(), QStringLiteral("ZZZZ"));
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

}  // namespace
}  // namespace vek::app::testing
