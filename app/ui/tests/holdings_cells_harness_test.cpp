// The holdings cells over the real window's rows: Vek started on the seeded S portfolio with
// its market data on a scripted server, the table of these cells mounted over the window's
// holdings rows, and a price refresh that moves one security's price. That row's price cell
// rolls and flashes in place; no cell is built again, and the other rows keep their texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/table/table_view.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/holdings/holdings_cells_view.h"
#include "data/net/environment.h"
#include "data/tests/fake_http_server.h"

namespace vek::app::testing {
namespace {
namespace holdings_cells_harness {

namespace table = ui::components::table;
namespace tlogic = components::table;
using data::testing::FakeAnswer;
using data::testing::FakeHttpServer;
using data::testing::SeenRequest;
using state::HoldingRow;

// Builds a chart reply with a single candle stamped with the current second. Open, high, low,
// close and adjusted close all carry the same figure, so it does not matter which of them the
// refresh reads. The figure goes into the JSON as text with exactly two decimals: 15.5 is written
// as 15.50.
FakeAnswer chart_answer(double close) {
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(core::now_utc().time_since_epoch()).count();
  std::ostringstream c;
  c << std::fixed << std::setprecision(2) << close;
  const std::string v = c.str();
  const std::string body =
      R"({"chart":{"result":[{"meta":{"currency":"USD","exchangeName":"NMS"},"timestamp":[)" +
      std::to_string(now) + R"(],"indicators":{"quote":[{"open":[)" + v + "],\"high\":[" + v + "],\"low\":[" +
      v + "],\"close\":[" + v + R"(],"volume":[1000]}],"adjclose":[{"adjclose":[)" + v +
      R"(]}]}}],"error":null}})";
  FakeAnswer a = data::testing::answer_text(body);
  a.content_type = "application/json";
  return a;
}

// The answer for everything the test does not want to move: a 404 brings no quote, so such a
// security has no new price to show.
FakeAnswer not_found() {
  FakeAnswer a = data::testing::answer_text("{}");
  a.status = 404;
  return a;
}

// No weight column: every weight moves when one value does.
const std::vector<config::HoldingsColumn> kColumns = {
    config::HoldingsColumn::Ticker, config::HoldingsColumn::Name, config::HoldingsColumn::Quantity,
    config::HoldingsColumn::Price, config::HoldingsColumn::MarketValue};

TEST(HoldingsCellsEndToEnd, ARefreshedPriceRollsInPlaceAndNothingElseIsRebuilt) {
  FakeHttpServer server;
  // The flag is atomic, and the ticker and close sit under the mutex, because the server's handler
  // may read them on another thread while the test body sets them.
  std::atomic<bool> answer_prices{false};
  std::string moved_ticker;
  std::mutex ticker_mu;
  double moved_close = 0;
  server.otherwise([&](const SeenRequest& r) {
    const std::string prefix = "/v8/finance/chart/";
    // Until the flag is set every request gets a 404, so the refresh that start-up runs itself
    // cannot move a price before the table is mounted.
    if (!answer_prices || !r.path.starts_with(prefix)) return not_found();
    std::lock_guard lock(ticker_mu);
    // What follows the prefix must equal the ticker exactly: with AAPL chosen,
    // /v8/finance/chart/AAPL gets the candle and any other path a 404.
    return r.path.substr(prefix.size()) == moved_ticker ? chart_answer(moved_close) : not_found();
  });

  HarnessOptions options;
  options.seed = Seed::S;
  options.env = {{"VEK_LOG", "warn"}};
  // Both lambdas take the port by value, as the inner one is kept in the platform and called after
  // this hook has returned.
  options.platform = [port = server.port()](startup::Platform& p) {
    p.net_environment = [port] { return loopback_services(port); };
  };
  Harness harness(std::move(options));
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    // More than two rows, so that when one moves there are others whose texts must stay as they
    // were.
    ASSERT_TRUE(app.wait_until([&] { return s.portfolio.holding_rows.get_untracked().size() > 2; }));
    // The start's own background work is over before the table is mounted: no refresh runs
    // and the rows have rested for three seconds.
    std::vector<HoldingRow> last = s.portfolio.holding_rows.get_untracked();
    // Each change of the rows, and each look that finds a refresh running, starts the three
    // seconds again: a change after 2.9 seconds means waiting three more. The latest rows become
    // the ones to compare with, so a single change restarts the wait once.
    auto rested_since = std::chrono::steady_clock::now();
    ASSERT_TRUE(app.wait_until([&] {
      std::vector<HoldingRow> now = s.portfolio.holding_rows.get_untracked();
      if (now != last || s.status.prices_refreshing.get_untracked()) {
        last = std::move(now);
        rested_since = std::chrono::steady_clock::now();
        return false;
      }
      return std::chrono::steady_clock::now() - rested_since > std::chrono::seconds(3);
    }));

    // A copy, not a view of the signal: target points into it, and target->price must still be the
    // old text when the wait after the refresh compares with it.
    const std::vector<HoldingRow> before = s.portfolio.holding_rows.get_untracked();
    const HoldingRow* target = nullptr;
    for (const HoldingRow& r : before) {
      // The server matches by ticker, so the row needs one, and the price must be above zero
      // because half as much again of zero is still zero and the wait for a new price would never
      // end.
      if (!r.ticker.empty() && r.figures.price && r.figures.price->is_positive()) {
        target = &r;
        break;
      }
    }
    ASSERT_TRUE(target);
    const std::string target_id = target->security_id;
    {
      std::lock_guard lock(ticker_mu);
      moved_ticker = target->ticker;
      // One and a half times the price, rounded to the cent that chart_answer can print: 10.125 *
      // 150 is 1518.75, rounds to 1519 and gives 15.19.
      moved_close = std::round(target->figures.price->to_double() * 150) / 100;
    }

    auto* window = new QWidget;
    reactive::Scope scope = reactive::Scope::root().child();
    tlogic::TableState<HoldingRow> table_state;
    scope.run([&] {
      // The cells read the window's own overviews, tags and search text, while growth and
      // sparklines are empty signals of this test, so nothing arriving for those two can repaint a
      // cell.
      ui::holdings::HoldingsCellInputs in;
      in.overviews = s.loaded.overviews;
      in.growth = reactive::create_signal(holdings::GrowthMap{});
      in.symbol_tags = s.subject.symbol_tags;
      in.tag_colors = s.subject.tag_colors;
      in.search = s.holdings.search_text;
      in.sparklines = reactive::create_signal(ui::holdings::SparklineCache{});
      table::TableViewConfig<HoldingRow> c;
      std::vector<tlogic::TableColumn<HoldingRow>> columns;
      for (const config::HoldingsColumn id : kColumns) {
        const holdings::HoldingsColumnSpec spec = holdings::holdings_column_spec(id);
        tlogic::TableColumn<HoldingRow> col;
        col.title = spec.title;
        col.width = spec.width;
        col.flex = spec.flexible;
        col.align_right = spec.right_aligned;
        columns.push_back(col);
        // Columns and cell builders are pushed in the same pass, so the builder at an index
        // belongs to the column at that index.
        c.live_cells.push_back(ui::holdings::holdings_cell(spec, in));
      }
      c.table.columns = std::make_shared<const std::vector<tlogic::TableColumn<HoldingRow>>>(columns);
      // The account is part of the key because one security can be held in several accounts.
      // Neither half changes with a price, so the refreshed row keeps its key and with it its
      // cells.
      c.table.row_key = [](const HoldingRow& r) { return r.security_id + "|" + r.account_id; };
      c.table.grouping_on = [] { return false; };
      c.table.content_width = 800;
      c.table.current_view = s.nav.current_view;
      c.table.active_nav = reactive::create_signal(std::optional<tlogic::NavHandle>{});
      table_state = tlogic::make_table_state(before);
      auto* root = table::table_view(std::move(c), table_state);
      root->setParent(window);
      root->setGeometry(0, 0, 900, 1200);
      // The table follows the window's rows as a page does.
      reactive::create_effect(
          [rows = s.portfolio.holding_rows, out = table_state.rows] { out.set(rows.get().list()); });
    });
    window->resize(900, 1200);
    window->show();
    QApplication::processEvents();

    // Collects the labels in the order Qt finds them. That order holds while no widget is
    // replaced, which is what lets the texts before and after be compared by index.
    auto texts = [&] {
      std::vector<std::string> out;
      for (auto* l : window->findChildren<ui::toolkit::TextLabel*>()) {
        if (l->objectName().startsWith(QStringLiteral("holdings-"))) out.push_back(l->text().toStdString());
      }
      return out;
    };
    auto cells = [&] {
      std::vector<QWidget*> out;
      for (auto* w : window->findChildren<QWidget*>())
        if (w->objectName().startsWith(QStringLiteral("holdings-"))) out.push_back(w);
      return out;
    };
    // The build counter is kept beside the widget pointers because a rebuilt widget could land on
    // a freed address and pass for the old one.
    const uint64_t built = ui::holdings::holdings_cells_built();
    const std::vector<QWidget*> views = cells();
    const std::vector<std::string> shown = texts();
    ASSERT_FALSE(views.empty());

    // The flag goes up before the refresh is called, otherwise its requests would still get 404s
    // and the price would never move.
    answer_prices = true;
    const auto refresh = s.shared->callbacks.price_sync.refresh_prices;
    ASSERT_TRUE(refresh && *refresh);
    (*refresh)();
    // Looks the row up by security and not by index, since a new market value may change the order
    // of the window's rows.
    auto price_of = [&](const std::vector<HoldingRow>& rows) {
      for (const HoldingRow& r : rows)
        if (r.security_id == target_id) return r.price;
      return std::string();
    };
    ASSERT_TRUE(
        app.wait_until([&] { return price_of(s.portfolio.holding_rows.get_untracked()) != target->price; }));
    const std::string new_price = price_of(s.portfolio.holding_rows.get_untracked());
    QApplication::processEvents();
    const auto clock = ui_context::frame_clock();
    ASSERT_TRUE(clock);
    EXPECT_GT(clock->active, 0u) << "the moved price rolls and flashes";
    EXPECT_EQ(ui::holdings::holdings_cells_built(), built) << "no cell was built again";
    EXPECT_EQ(cells(), views) << "every cell kept its view";

    // While the price rolls its label shows figures in between, so the texts are read again only
    // after the clock has nothing left to run.
    ASSERT_TRUE(app.wait_until([&] { return clock->active == 0; }));
    QApplication::processEvents();
    const std::vector<std::string> after = texts();
    ASSERT_EQ(after.size(), shown.size());
    size_t changed = 0;
    bool saw_new_price = false;
    std::string diffs;
    for (size_t i = 0; i < after.size(); ++i) {
      if (after[i] != shown[i]) {
        ++changed;
        diffs += shown[i] + " -> " + after[i] + "; ";
      }
      if (after[i] == new_price) saw_new_price = true;
    }
    EXPECT_TRUE(saw_new_price) << new_price;
    // Ticker, name and quantity do not depend on the price, which leaves two cells of the row that
    // may differ. The collected pairs show which label broke the limit.
    EXPECT_LE(changed, 2u) << "the moved row's price and value only: " << diffs;

    // The window goes first and takes the table with it, so no widget is left reading signals when
    // the scope that made them is disposed.
    delete window;
    scope.dispose();
  });
  EXPECT_TRUE(ended.clean()) << ended.error;
}

}  // namespace holdings_cells_harness
}  // namespace
}  // namespace vek::app::testing
