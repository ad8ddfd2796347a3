// The holdings cells in a shown table: a kept row's new price rolls and flashes in the cell
// already on screen while every other cell keeps its view, a money cell gives way to "FX" and
// back in place, and an up flash paints the gain colour behind the figure.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/animation/flash.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/tests/holding_row_fixture.h"
#include "app/ui/kit/components/table/table_view.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/holdings/holdings_cells_view.h"
#include "app/ui/tests/widget_suite.h"
#include "core/theme/theme.h"

namespace vek::app::ui::holdings {
namespace {
namespace holdings_cells_ui {

namespace table = ui::components::table;
namespace tlogic = app::components::table;
using core::theme::ThemeToken;
using state::HoldingRow;

// Builds a row whose numeric figures are worked out from its texts, so the two agree. The id also
// serves as ticker and name, and the account is fixed, so rows differ in key by id alone: AAPL
// gives "AAPL|acct-1".
HoldingRow position(std::string id, std::string price, std::string value) {
  HoldingRow r;
  r.security_id = id;
  r.account_id = "acct-1";
  r.account_label = "Brokerage";
  r.ticker = id;
  r.name = id + " Inc.";
  r.quantity = "10";
  r.price = std::move(price);
  r.market_value = std::move(value);
  r.weight = "10.0%";
  r.currency = core::Currency::USD;
  return app::testing::with_figures_from_texts(r);
}

// Weight can be shown here because position() gives every row the same "10.0%", so a new price
// leaves that cell alone. The length of this list is also the number of cells a new row builds.
const std::vector<config::HoldingsColumn> kColumns = {
    config::HoldingsColumn::Ticker, config::HoldingsColumn::Name,        config::HoldingsColumn::Quantity,
    config::HoldingsColumn::Price,  config::HoldingsColumn::MarketValue, config::HoldingsColumn::Weight};

// Mounts one table per test on a window of its own. A test calls show() once, then set_rows() to
// replace the list, and looks at the widgets only after both have settled.
class HoldingsCellsTable : public ui::test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    // A fixed theme, set before any cell is made, so the colours compared do not depend on an
    // earlier test.
    theme_signal().set(core::theme::built_in_default());
  }
  void TearDown() override {
    // The window goes before the base suite is torn down, and deletions that were only posted are
    // carried out while the suite still stands. A test that never called show() deletes a null
    // pointer, which does nothing.
    delete window_;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WidgetSuite::TearDown();
  }

  void show(std::vector<HoldingRow> rows) {
    window_ = new QWidget;
    scope.run([&] {
      // Every input is an empty signal, so what changes on screen comes from the rows alone.
      HoldingsCellInputs in;
      in.overviews = reactive::create_signal(state::OverviewCache{});
      in.growth = reactive::create_signal(app::holdings::GrowthMap{});
      in.symbol_tags = reactive::create_signal(state::SymbolTagMap{});
      in.tag_colors = reactive::create_signal(state::TagColorMap{});
      in.search = reactive::create_signal(std::string());
      in.sparklines = reactive::create_signal(SparklineCache{});
      table::TableViewConfig<HoldingRow> c;
      std::vector<tlogic::TableColumn<HoldingRow>> columns;
      for (const config::HoldingsColumn id : kColumns) {
        const app::holdings::HoldingsColumnSpec spec = app::holdings::holdings_column_spec(id);
        tlogic::TableColumn<HoldingRow> col;
        col.title = spec.title;
        col.width = spec.width;
        col.flex = spec.flexible;
        col.align_right = spec.right_aligned;
        columns.push_back(col);
        c.live_cells.push_back(holdings_cell(spec, in));
      }
      c.table.columns = std::make_shared<const std::vector<tlogic::TableColumn<HoldingRow>>>(columns);
      c.table.row_key = [](const HoldingRow& r) { return r.security_id + "|" + r.account_id; };
      c.table.grouping_on = [] { return false; };
      c.table.content_width = 800;
      c.table.current_view = reactive::create_signal(state::View::Holdings);
      c.table.active_nav = reactive::create_signal(std::optional<tlogic::NavHandle>{});
      state = tlogic::make_table_state(std::move(rows));
      root_ = table::table_view(std::move(c), state);
    });
    // From here the window owns the table, and deleting window_ frees root_ too.
    root_->setParent(window_);
    window_->resize(900, 400);
    root_->setGeometry(0, 0, 900, 400);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_));
    settle();
  }
  // processEvents() does not carry out a deleteLater() made outside an event loop, so those
  // deletions are sent by hand; without that, replaced labels would still be found by
  // findChildren. It goes round three times because handling one event may post another.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // The labels of one object name, in row order then column order.
  QStringList texts(const char* name) const {
    QStringList out;
    for (auto* l : root_->findChildren<ui::toolkit::TextLabel*>(QString::fromUtf8(name))) out << l->text();
    return out;
  }
  std::vector<QWidget*> all_cells() const {
    std::vector<QWidget*> out;
    for (auto* w : root_->findChildren<QWidget*>()) {
      if (w->objectName().startsWith(QStringLiteral("holdings-"))) out.push_back(w);
    }
    return out;
  }
  // Replaces the whole list, as a refresh does. Rows are matched by key, so a row given again with
  // the same id and account is a kept row.
  void set_rows(std::vector<HoldingRow> rows) {
    state.rows.set(tlogic::share_list(std::move(rows)));
    settle();
  }

  // A member because set_rows() writes to the same state that the table built in show() reads.
  tlogic::TableState<HoldingRow> state;
  QWidget* window_ = nullptr;
  ui::toolkit::View* root_ = nullptr;
};

TEST_F(HoldingsCellsTable, ANewPriceRollsInTheCellOnScreenAndTheOtherCellsKeepTheirViews) {
  show({position("AAPL", "$10.00", "$100.00"), position("MSFT", "$20.00", "$200.00")});
  const uint64_t built = holdings_cells_built();
  const std::vector<QWidget*> before = all_cells();
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(texts("holdings-rolling-cell").contains(QStringLiteral("$10.00")));

  set_rows({position("AAPL", "$12.50", "$125.00"), position("MSFT", "$20.00", "$200.00")});
  EXPECT_EQ(holdings_cells_built(), built) << "a kept row builds no cell";
  EXPECT_EQ(all_cells(), before) << "every cell keeps its view";
  EXPECT_EQ(active(), 3u) << "the AAPL row rolls (its price and value on one clock) and both flash; MSFT "
                             "does nothing";
  // A quarter of the roll's distance is left at this point: 10.00 plus three quarters of 2.50 is
  // 11.875, shown as $11.88. A cell that jumped straight to its new price would fail here.
  ASSERT_TRUE(tick(std::chrono::milliseconds(100)));
  settle();
  EXPECT_TRUE(texts("holdings-rolling-cell").contains(QStringLiteral("$11.88")))
      << texts("holdings-rolling-cell").join(",").toStdString();
  // Ticks until nothing is left to animate. The limit of 100 keeps an animation that never ends
  // from hanging the test, and the count of zero below then reports it.
  for (int i = 0; i < 100 && tick(); ++i) {}
  settle();
  EXPECT_TRUE(texts("holdings-rolling-cell").contains(QStringLiteral("$12.50")));
  EXPECT_EQ(active(), 0u);

  // AAPL and MSFT keep their keys and texts, so the counter may grow by the six cells of NVDA and
  // no more.
  set_rows({position("AAPL", "$12.50", "$125.00"), position("MSFT", "$20.00", "$200.00"),
            position("NVDA", "$5.00", "$50.00")});
  EXPECT_EQ(holdings_cells_built(), built + kColumns.size()) << "only the new row key builds cells";
  EXPECT_EQ(active(), 0u) << "a new cell's first value animates nothing";
}

TEST_F(HoldingsCellsTable, AMoneyCellShowsFxUntilTheRateArrives) {
  // The market value already has a text while the rate is missing, so the badge has to come from
  // fx_missing and not from an empty value. The price is in the security's own currency and needs
  // no rate.
  HoldingRow euro = position("SAP", "€180.00", "$1,950.00");
  euro.currency = core::Currency::EUR;
  euro.fx_missing = true;
  show({euro});
  EXPECT_EQ(texts("holdings-fx-badge"), (QStringList{QStringLiteral("FX"), QStringLiteral("FX")}))
      << "market value and weight";
  EXPECT_TRUE(texts("holdings-rolling-cell").contains(QStringLiteral("€180.00")))
      << "the price keeps its text";
  euro.fx_missing = false;
  // The key is still "SAP|acct-1", so this is an update of the row on screen, and the same cells
  // must swap the badge for the figure.
  set_rows({euro});
  EXPECT_TRUE(texts("holdings-fx-badge").isEmpty());
  EXPECT_TRUE(texts("holdings-rolling-cell").contains(QStringLiteral("$1,950.00")));
}

TEST_F(HoldingsCellsTable, AnUpFlashPaintsTheGainColourBehindTheFigureAtItsStart) {
  show({position("AAPL", "$10.00", "$100.00")});
  // Both "$10.00" and "$100.00" pass this check, so it is the order that decides: the price column
  // comes before market value, and the first match is the price.
  auto price_cell = [&]() -> QWidget* {
    for (auto* l : root_->findChildren<ui::toolkit::TextLabel*>(QStringLiteral("holdings-rolling-cell"))) {
      if (l->text().startsWith(QStringLiteral("$1")) && l->text().size() <= 7) return l;
    }
    return nullptr;
  };
  QWidget* cell = price_cell();
  ASSERT_TRUE(cell);
  // A pixel near the corner, to read the background and not a digit. The cell pointer is used
  // again after the update, which works because a kept row keeps its widgets.
  const QColor idle = cell->grab().toImage().pixelColor(2, 2);
  // The market value stays the same, so the price is the one figure that changes. No tick comes
  // before the second grab, so the flash is caught at its starting strength.
  set_rows({position("AAPL", "$11.00", "$100.00")});
  const QColor flashed = cell->grab().toImage().pixelColor(2, 2);
  const core::theme::Color gain =
      app::animation::flash_background({app::animation::FlashDirection::Up, 0.18});
  const double a = gain.a / 255.0;
  // Ordinary blending of the flash over the idle background. With an alpha of 46, a channel of 0
  // over 255 gives 255 * (1 - 46/255), which is 209. The checks allow 2 either way for rounding in
  // the painting.
  auto mix = [&](int over, int under) { return static_cast<int>(std::lround(over * a + under * (1 - a))); };
  EXPECT_NEAR(flashed.red(), mix(gain.r, idle.red()), 2);
  EXPECT_NEAR(flashed.green(), mix(gain.g, idle.green()), 2);
  EXPECT_NEAR(flashed.blue(), mix(gain.b, idle.blue()), 2);
  EXPECT_NE(flashed, idle);
  // A flash a person sees: the painted cell stands apart from the idle one.
  const auto opaque = [](const QColor& c) {
    // The grabbed pixel already holds the blended colour, so it is compared as opaque and the
    // alpha is not applied twice.
    return core::theme::Color{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                              static_cast<uint8_t>(c.blue()), 255};
  };
  // Two equal colours have a ratio of 1, so this asks for a visible step and not just a different
  // pixel value.
  EXPECT_GE(app::theme::contrast_ratio(opaque(flashed), opaque(idle)), 1.15);
  // Runs the flash out, so the test does not end with an animation under way.
  for (int i = 0; i < 100 && tick(); ++i) {}
}

}  // namespace holdings_cells_ui
}  // namespace
}  // namespace vek::app::ui::holdings
