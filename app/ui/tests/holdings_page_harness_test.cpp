// The Holdings page tried as a new user would, in the real window on the seeded M
// portfolio: sort by value, search a tag, go flat, start a note from a row's menu, save a
// view of two accounts and make it the default; after a restart on the same folder the view
// is back with its pill active, and a double click opens a security's page. Then the
// Allocation page as a new user would try it: opened from the sidebar, two accounts ticked
// into the comparison grid, Sector chosen and its largest sector Control-clicked on the
// donut, which shows Holdings with that sector's filter; back on Allocation the page starts
// again on the default scheme with every account.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/logic/kit/components/table/styles.h"
#include "app/logic/pages/allocation/accounts_filter.h"
#include "app/logic/pages/holdings/view_spec.h"
#include "app/logic/window/frame/window.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/charts/donut_view.h"
#include "app/ui/kit/components/table/column_strip.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/main_window.h"
#include "core/note.h"
#include "data/views/saved_views.h"

namespace vek::app::testing {
namespace {
namespace holdings_page_harness {

void settle() {
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

std::vector<QWidget*> visible_rows(QWidget& window) {
  std::vector<QWidget*> out;
  for (QWidget* w : window.findChildren<QWidget*>(QStringLiteral("table-row")))
    if (w->isVisible()) out.push_back(w);
  return out;
}

QWidget* visible_named(QWidget& window, const QString& name) {
  for (QWidget* w : window.findChildren<QWidget*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

QLineEdit* search_field(QWidget& window) {
  for (QLineEdit* e : window.findChildren<QLineEdit*>())
    if (e->isVisible() && e->placeholderText() == QStringLiteral("Search ticker or name")) return e;
  return nullptr;
}

size_t column_of(const state::AppState& s, config::HoldingsColumn id) {
  const auto order = holdings::holdings_column_order(holdings::holdings_config(s.prefs));
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == id) return i;
  return order.size();
}

namespace lc = app::allocation;

void settle_window(Running& app) {
  for (int i = 0; i < 4; ++i) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  (void)app;
}

// Clicks the visible label of that text under `root`; false when none shows.
bool click_text(Running& app, QWidget& root, const QString& text) {
  for (auto* l : root.findChildren<ui::toolkit::TextLabel*>()) {
    if (!l->isVisible() || l->text() != text) continue;
    // A label without a click of its own hands it to its row.
    QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(l->width() / 2, l->height() / 2));
    settle_window(app);
    return true;
  }
  return false;
}

QWidget* visible(QWidget& root, const QString& name) {
  for (QWidget* w : root.findChildren<QWidget*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

void try_the_allocation_page(Running& app) {
  const state::AppState& s = app.state();
  QWidget& window = app.window();
  QWidget* sidebar = visible(window, QStringLiteral("sidebar"));
  ASSERT_NE(sidebar, nullptr);
  ASSERT_TRUE(click_text(app, *sidebar, QStringLiteral("Allocation")));
  ASSERT_TRUE(app.wait_until([&] { return visible(window, QStringLiteral("allocation-page")) != nullptr; }));
  const auto accounts = s.portfolio.portfolio_snapshot.get_untracked().accounts;
  ASSERT_GT(accounts.size(), 2u);

  QWidget* button = visible(window, QStringLiteral("allocation-accounts-button"));
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, button->height() / 2));
  settle_window(app);
  for (size_t i = 0; i < 2; ++i) {
    const auto name = lc::account_options({{accounts[i].account_id, accounts[i].display_name}});
    EXPECT_TRUE(click_text(app, window, QString::fromStdString(name.front().label))) << name.front().label;
  }
  ASSERT_TRUE(app.wait_until(
      [&] { return visible(window, QStringLiteral("allocation-comparison-grid")) != nullptr; }));
  EXPECT_EQ(size_t(visible(window, QStringLiteral("allocation-comparison-grid"))
                       ->findChildren<QWidget*>(QStringLiteral("allocation-chart-card"))
                       .size()),
            accounts.size())
      << "one card per account";
  QTest::keyClick(&window, Qt::Key_Escape);
  settle_window(app);

  // Every account again, then Sector.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, button->height() / 2));
  settle_window(app);
  ASSERT_TRUE(click_text(app, window, QStringLiteral("Select all")));
  settle_window(app);
  ASSERT_TRUE(click_text(app, window, QStringLiteral("Sector")));
  QWidget* sector = visible(window, QStringLiteral("allocation-sector-panel"));
  ASSERT_NE(sector, nullptr);
  auto* donut = sector->findChild<ui::charts::DonutChartView*>(QStringLiteral("allocation-donut"));
  ASSERT_NE(donut, nullptr);
  const auto& slices = donut->state().slices;
  ASSERT_FALSE(slices.empty());
  size_t largest = 0;
  for (size_t i = 1; i < slices.size(); ++i)
    if (slices[i].value > slices[largest].value) largest = i;
  const std::string label = slices[largest].label;
  // The donut's press report with Control held.
  donut->on_click(largest, true);
  settle_window(app);
  ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Holdings; }));
  const auto filter = s.holdings.session_filter.get_untracked();
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->dimension, state::SessionDimension::Sector);
  EXPECT_EQ(filter->second, label);

  ASSERT_TRUE(click_text(app, *sidebar, QStringLiteral("Allocation")));
  ASSERT_TRUE(app.wait_until([&] { return visible(window, QStringLiteral("allocation-page")) != nullptr; }));
  settle_window(app);
  EXPECT_NE(visible(window, QStringLiteral("allocation-section-0")), nullptr) << "the default scheme again";
  EXPECT_EQ(visible(window, QStringLiteral("allocation-section-1")), nullptr);
  auto* summary = visible(window, QStringLiteral("allocation-accounts-summary"));
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(static_cast<ui::toolkit::TextLabel*>(summary)->text(), QStringLiteral("All accounts"));
}

TEST(HoldingsPageEndToEnd, TriedAsANewUserWouldAndRecalledAfterARestart) {
  HarnessOptions options;
  options.seed = Seed::M;
  options.user_toml =
      "[holdings]\ndefault_sort = \"name\"\n\n[holdings.drawer]\ndouble_click_to_open = true\n";
  Harness harness(std::move(options));
  std::vector<std::string> two;
  std::string saved_id;

  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Holdings);
    ASSERT_TRUE(app.wait_until(
        [&] { return s.holdings.sort_state.get_untracked() && !visible_rows(app.window()).empty(); }));
    const auto sort = *s.holdings.sort_state.get_untracked();

    // A click on "Mkt Value" sorts by it, largest first.
    ASSERT_TRUE(app.click_text(QStringLiteral("Mkt Value")));
    settle();
    EXPECT_EQ(sort.get_untracked(),
              (components::table::TableSort{column_of(s, config::HoldingsColumn::MarketValue), true}));

    // A tag typed into the search keeps its members only.
    const auto tags = s.subject.tags.get_untracked();
    ASSERT_FALSE(tags.empty());
    QLineEdit* search = search_field(app.window());
    ASSERT_TRUE(search);
    const size_t all = s.portfolio.holding_rows.get_untracked().size();
    QTest::keyClicks(search, QString::fromStdString("#" + tags.front().name));
    settle();
    EXPECT_EQ(s.holdings.search_text.get_untracked(), "#" + tags.front().name);
    EXPECT_LT(visible_rows(app.window()).size(), all);

    ASSERT_TRUE(app.click_text(QStringLiteral("Flat")));
    settle();
    EXPECT_TRUE(s.holdings.flat_view.get_untracked());

    // "Add note" from a row's menu opens Notes on a new note on that security and account.
    const auto rows = visible_rows(app.window());
    ASSERT_FALSE(rows.empty());
    QTest::mousePress(rows.front(), Qt::RightButton, {}, QPoint(200, rows.front()->height() / 2));
    QTest::mouseRelease(rows.front(), Qt::RightButton, {}, QPoint(200, rows.front()->height() / 2));
    settle();
    ASSERT_TRUE(app.click_text(QStringLiteral("Add note")));
    settle();
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Notes);
    EXPECT_TRUE(s.notes.new_note.get_untracked());
    // The Notes page takes the row's links into its new note as it opens (the links
    // themselves are checked where the row's menu is built).

    // Back on Holdings: two accounts, "Save view", a name, Enter, "Set as default".
    app.open(state::View::Holdings);
    search = search_field(app.window());
    ASSERT_TRUE(search);
    search->clear();
    settle();
    for (const auto& a : s.portfolio.portfolio_snapshot.get_untracked().accounts) {
      if (two.size() == 2) break;
      two.push_back(a.account_id);
    }
    ASSERT_EQ(two.size(), 2u);
    s.holdings.account_filter.set(two);
    ASSERT_TRUE(
        app.wait_until([&] { return visible_named(app.window(), QStringLiteral("save-view-button")); }));
    QTest::mouseClick(visible_named(app.window(), QStringLiteral("save-view-button")), Qt::LeftButton);
    ASSERT_TRUE(app.wait_until([&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }));
    QWidget* field = QApplication::focusWidget();
    QTest::keyClicks(field, QStringLiteral(" Two accounts "));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    ASSERT_TRUE(s.holdings.active_saved_view.get_untracked());
    saved_id = *s.holdings.active_saved_view.get_untracked();
    EXPECT_TRUE(saved_id.starts_with("holdings-"));
    QWidget* pill = nullptr;
    for (QWidget* w : app.window().findChildren<QWidget*>(QStringLiteral("saved-view-pill")))
      if (w->isVisible() && w->property("view_id").toString().toStdString() == saved_id) pill = w;
    ASSERT_TRUE(pill);
    QTest::mousePress(pill, Qt::RightButton, {}, QPoint(8, pill->height() / 2));
    QTest::mouseRelease(pill, Qt::RightButton, {}, QPoint(8, pill->height() / 2));
    settle();
    ASSERT_TRUE(app.click_text(QStringLiteral("Set as default")));
    // The writes run on the runtime: wait until the store has the starred view.
    ASSERT_TRUE(app.wait_until([&] {
      auto views = data::views::list_saved_views(app.repository());
      if (!views) return false;
      for (const auto& v : *views)
        if (v.id == saved_id) return v.starred && v.name == "Two accounts";
      return false;
    }));
    EXPECT_TRUE(app.wait_until([&] {
      return app.find_text(QStringLiteral("\u2605 Two accounts")) != nullptr;
    })) << "the starred pill shows its star";
  });
  ASSERT_TRUE(first.clean()) << first.error;

  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] { return s.holdings.active_saved_view.get_untracked() == saved_id; }));
    EXPECT_EQ(s.holdings.account_filter.get_untracked(), two);
    bool starred = false;
    for (const auto& v : s.holdings.saved_views.get_untracked())
      if (v.id == saved_id) starred = v.starred;
    EXPECT_TRUE(starred) << "the default view lost its star over the restart";
    app.open(state::View::Holdings);
    ASSERT_TRUE(app.wait_until([&] { return !visible_rows(app.window()).empty(); }));
    EXPECT_EQ(s.holdings.active_saved_view.get_untracked(), saved_id) << "the table's arrival keeps the view";
    QWidget* row = visible_rows(app.window()).front();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(200, row->height() / 2));
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(200, row->height() / 2));
    settle();
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Security);
    try_the_allocation_page(app);
  });
  EXPECT_TRUE(second.clean()) << second.error;
}

// A view the store refuses to save is said under the Views section, where the save was asked,
// and nothing of it stays: no pill, no selection, the filters unsaved, none after a restart.
// A long refusal leaves the bar as it was: the search stays on the bar's line, where it
// wrapped under the notice.
TEST(HoldingsPageEndToEnd, AViewTheStoreRefusesIsSaidWhereItWasAskedAndNotKept) {
  static constexpr std::string_view kLongRefusal =
      "disk full: the volume that holds the data folder has no room left for the new view, so "
      "nothing changed; free some room and try again";
  Harness harness(Seed::S);
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Holdings);
    ASSERT_TRUE(app.wait_until([&] { return !visible_rows(app.window()).empty(); }));
    {
      auto conn = app.repository().connection();
      ASSERT_TRUE(conn.ok());
      ASSERT_TRUE((*conn)
                      ->execute_batch("CREATE TRIGGER refuse_views BEFORE INSERT ON saved_views "
                                      "BEGIN SELECT RAISE(ABORT, '" +
                                      std::string(kLongRefusal) + "'); END;")
                      .ok());
    }
    s.holdings.account_filter.set(
        {s.portfolio.portfolio_snapshot.get_untracked().accounts.front().account_id});
    ASSERT_TRUE(
        app.wait_until([&] { return visible_named(app.window(), QStringLiteral("save-view-button")); }));
    QLineEdit* search = search_field(app.window());
    ASSERT_TRUE(search);
    const int search_top = search->mapTo(&app.window(), QPoint(0, 0)).y();
    QTest::mouseClick(visible_named(app.window(), QStringLiteral("save-view-button")), Qt::LeftButton);
    ASSERT_TRUE(app.wait_until([&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }));
    QWidget* field = QApplication::focusWidget();
    QTest::keyClicks(field, QStringLiteral("Growth"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(
        app.wait_until([&] { return visible_named(app.window(), QStringLiteral("saved-view-notice")); }));
    auto* notice = qobject_cast<ui::toolkit::TextLabel*>(
        visible_named(app.window(), QStringLiteral("saved-view-notice")));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text().toStdString(),
              "Couldn't save view \u201cGrowth\u201d: " + std::string(kLongRefusal));
    QApplication::processEvents();
    search = search_field(app.window());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->mapTo(&app.window(), QPoint(0, 0)).y(), search_top) << "the notice moved the search";
    EXPECT_EQ(app.find_text(QStringLiteral("Growth")), nullptr) << "no pill for a view not stored";
    EXPECT_FALSE(s.holdings.active_saved_view.get_untracked());
    EXPECT_TRUE(s.holdings.saved_views.get_untracked().empty());
    // Laid out, so the click lands on it.
    const auto button = [&]() -> QWidget* {
      QWidget* b = visible_named(app.window(), QStringLiteral("save-view-button"));
      return b && !b->rect().isEmpty() ? b : nullptr;
    };
    ASSERT_TRUE(app.wait_until([&] { return button() != nullptr; })) << "the filters count as unsaved again";
    // The next view action takes the notice away.
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_TRUE(app.wait_until([&] {
      return !visible_named(app.window(), QStringLiteral("saved-view-notice"));
    })) << s.holdings.saved_view_notice.get_untracked().value_or("<none>")
        << " filters " << s.holdings.filters_active.get_untracked();
  });
  ASSERT_TRUE(first.clean()) << first.error;
  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    EXPECT_TRUE(app.state().holdings.saved_views.get_untracked().empty());
  });
  EXPECT_TRUE(second.clean()) << second.error;
}

// A search that matches no position says so and offers the way out, never "No holdings
// yet" over a portfolio that has them; "Clear filters" brings every row back.
TEST(HoldingsPageEndToEnd, FiltersThatLeaveNoRowSayNoMatchAndClearBringsTheRowsBack) {
  Harness harness(Seed::S);
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Holdings);
    // Every row built: the table lays a few out at each frame.
    size_t all = 0;
    ASSERT_TRUE(app.wait_until([&] {
      const size_t now = visible_rows(app.window()).size();
      const bool steady = now != 0 && now == all;
      all = now;
      return steady;
    }));
    QLineEdit* search = search_field(app.window());
    ASSERT_TRUE(search);
    QTest::mouseClick(search, Qt::LeftButton);
    QTest::keyClicks(search, QStringLiteral("zzqx"));
    ASSERT_TRUE(
        app.wait_until([&] { return visible_named(app.window(), QStringLiteral("holdings-no-match")); }));
    EXPECT_TRUE(visible_rows(app.window()).empty());
    EXPECT_EQ(app.find_text(QStringLiteral("No holdings yet")), nullptr);
    EXPECT_NE(app.find_text(QStringLiteral("No matching holdings")), nullptr);

    ASSERT_TRUE(click_text(app, app.window(), QStringLiteral("Clear filters")));
    ASSERT_TRUE(app.wait_until([&] { return visible_rows(app.window()).size() >= all; }));
    EXPECT_EQ(s.holdings.search_text.get_untracked(), "");
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(visible_named(app.window(), QStringLiteral("holdings-no-match")), nullptr);
  });
  EXPECT_TRUE(ended.clean()) << ended.error;
}

// The last column's cells and texts end inside the view with the rows' right inset: clear
// of the view's edge and of the scroll bar beside it, at the width the window opens at and
// at a narrow one, scrolled to the end.
TEST(HoldingsPageEndToEnd, TheLastColumnKeepsOffTheRightEdgeAndTheScrollBar) {
  Harness harness(Seed::S);
  EXPECT_TRUE(
      harness
          .run([](Running& app) {
            ASSERT_TRUE(app.wait_for_startup());
            app.open(state::View::Holdings);
            QWidget& window = app.window();
            constexpr int inset = static_cast<int>(components::table::kRowInset);
            for (const int width : {1280, 900}) {
              SCOPED_TRACE(width);
              window.resize(width, 820);
              auto* body =
                  qobject_cast<QAbstractScrollArea*>(visible_named(window, QStringLiteral("table-body")));
              ASSERT_TRUE(app.wait_until([&] {
                body =
                    qobject_cast<QAbstractScrollArea*>(visible_named(window, QStringLiteral("table-body")));
                return window.width() == width && body && visible_rows(window).size() > 3;
              }));
              QScrollBar* sideways = body->horizontalScrollBar();
              sideways->setValue(sideways->maximum());
              settle();
              QWidget* view = body->viewport();
              const int edge = view->mapTo(&window, QPoint(view->width(), 0)).x();
              const QScrollBar* bar = body->verticalScrollBar();
              ASSERT_TRUE(bar->isVisible()) << "the rows overflow the view";
              const int bar_left = bar->mapTo(&window, QPoint(0, 0)).x();
              const auto right_of = [&](const QWidget* w, const QRect& r) {
                return w->mapTo(&window, r.topRight()).x() + 1;
              };

              auto* header = qobject_cast<ui::components::table::ColumnStrip*>(
                  visible_named(window, QStringLiteral("table-header-row")));
              ASSERT_NE(header, nullptr);
              std::vector<const QWidget*> last_cells = {header->cells().back()};
              for (QWidget* row : visible_rows(window))
                last_cells.push_back(static_cast<ui::components::table::ColumnStrip*>(row)->cells().back());
              size_t texts = 0;
              for (const QWidget* cell : last_cells) {
                ASSERT_NE(cell, nullptr);
                EXPECT_LE(right_of(cell, cell->rect()), edge - inset)
                    << "the cell ends an inset before the edge";
                EXPECT_LE(right_of(cell, cell->rect()), bar_left - inset) << "and before the scroll bar";
                std::vector<const ui::toolkit::TextLabel*> labels;
                for (const ui::toolkit::TextLabel* l : cell->findChildren<ui::toolkit::TextLabel*>())
                  labels.push_back(l);
                if (const auto* own = qobject_cast<const ui::toolkit::TextLabel*>(cell))
                  labels.push_back(own);
                for (const ui::toolkit::TextLabel* l : labels) {
                  if (!l->isVisible() || l->text().isEmpty()) continue;
                  ++texts;
                  EXPECT_LE(right_of(l, l->contentsRect()), edge - inset - 8) << l->text().toStdString();
                }
              }
              EXPECT_GT(texts, 3u) << "the header's and the rows' last texts were measured";
            }
          })
          .clean());
}

// The window as it first opens, on the M portfolio's wide figures: every default column's
// header lies inside the view with no sideways scroll. Narrowed, the name gives way to its
// least first, the sideways bar stands out from the page, and a wheel turned with Shift held
// over a row scrolls the table across.
TEST(HoldingsPageEndToEnd, EveryDefaultColumnShowsAtTheFirstWindowAndShiftWheelScrollsAcross) {
  Harness harness(Seed::M);
  EXPECT_TRUE(
      harness
          .run([](Running& app) {
            ASSERT_TRUE(app.wait_for_startup());
            app.open(state::View::Holdings);
            QWidget& window = app.window();
            const window::WindowConfig first;
            window.resize(first.width, first.height);
            QAbstractScrollArea* body = nullptr;
            ui::components::table::ColumnStrip* header = nullptr;
            const auto shown = [&] {
              body = qobject_cast<QAbstractScrollArea*>(visible_named(window, QStringLiteral("table-body")));
              header = qobject_cast<ui::components::table::ColumnStrip*>(
                  visible_named(window, QStringLiteral("table-header-row")));
              return body && header && visible_rows(window).size() > 3;
            };
            ASSERT_TRUE(app.wait_until([&] { return shown() && window.width() == first.width; }));
            settle();
            const auto& cells = header->cells();
            ASSERT_EQ(cells.size(), core::config::HoldingsConfig{}.columns.size());
            QWidget* view = body->viewport();
            const int edge = view->mapTo(&window, QPoint(view->width(), 0)).x();
            for (const QWidget* cell : cells) {
              ASSERT_NE(cell, nullptr);
              const int right = cell->mapTo(&window, QPoint(cell->width(), 0)).x();
              EXPECT_LE(right, edge) << "a column past the view's edge";
              for (const auto* l : cell->findChildren<ui::toolkit::TextLabel*>()) {
                if (!l->isVisible() || l->text().isEmpty()) continue;
                EXPECT_LE(l->sizeHint().width(), l->width()) << "a cut header: " << l->text().toStdString();
              }
            }
            EXPECT_EQ(body->horizontalScrollBar()->maximum(), 0) << "nothing to scroll across";

            window.resize(900, 820);
            ASSERT_TRUE(app.wait_until([&] {
              return shown() && window.width() == 900 && body->horizontalScrollBar()->maximum() > 0;
            }));
            settle();
            const size_t name = column_of(app.state(), config::HoldingsColumn::Name);
            EXPECT_EQ(header->cells()[name]->width(), static_cast<int>(holdings::kNameLeast))
                << "the name gave way to its least first";
            QScrollBar* sideways = body->horizontalScrollBar();
            EXPECT_TRUE(sideways->isVisible());
            EXPECT_GE(sideways->height(), 8);
            EXPECT_EQ(sideways->value(), 0);
            // A wheel over a row reaches the rows' viewport: the cells take none.
            QWidget* rows = body->viewport();
            const QPointF at(rows->width() / 3.0, rows->height() / 2.0);
            QWheelEvent wheel(at, rows->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::ShiftModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(rows, &wheel);
            settle();
            EXPECT_GT(sideways->value(), 0) << "Shift and the wheel scrolled across";
            EXPECT_EQ(body->verticalScrollBar()->value(), 0) << "and not down";
          })
          .clean());
}

}  // namespace holdings_page_harness
}  // namespace
}  // namespace vek::app::testing
