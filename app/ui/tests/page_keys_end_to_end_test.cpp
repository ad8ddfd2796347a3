// The page keys in the real window, typed into the window as a keyboard types them while the
// pointer rests on a card: PageDown, Space, Shift-Space, End and Home scroll the security page
// and the settings page alike, the palette open over the page keeps them, and a text field on
// the page keeps them too.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/palette/dispatch.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"
#include "data/clock.h"

namespace vek::app::testing {
namespace {
namespace page_keys_tests {

// A key as the keyboard sends it: to the window, which hands it to whatever has the focus.
void type(Running& app, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyClick(app.window().windowHandle(), key, mods);
  QCoreApplication::processEvents();
}

QWidget* shown(Running& app, const QString& name) {
  for (QWidget* w : app.window().findChildren<QWidget*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

// The largest holding, by value over every account.
state::HoldingRow largest_holding(const state::AppState& s) {
  std::map<std::string, core::Decimal> value;
  s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& snap) {
    for (const state::PositionRow& r : snap.positions)
      if (!r.symbol.empty()) value[r.security_id] += r.value;
  });
  state::HoldingRow best;
  core::Decimal most;
  for (const state::HoldingRow& row : s.portfolio.holding_rows.get_untracked()) {
    const auto it = value.find(row.security_id);
    if (it == value.end() || row.ticker.empty() || !(it->second > most)) continue;
    best = row;
    most = it->second;
  }
  return best;
}

// The shown widget of the page, under the area, nearest its middle: where the pointer rests.
QWidget* card_in_the_middle(QScrollArea* area) {
  const QPoint middle = area->viewport()->rect().center();
  return area->viewport()->childAt(middle) ? area->viewport()->childAt(middle) : area->viewport();
}

// PageDown, Space, Shift-Space, End and Home on the shown page's area, the pointer resting on
// the middle of it; the focus is wherever the page left it. A page down moves most of the
// area's height: the strip the last screen ended on stays in view, below `pinned` (a header
// laid over the page's top) when one shows.
void check_the_page_keys_scroll(Running& app, QScrollArea* area, const QString& pinned = {}) {
  QScrollBar* bar = area->verticalScrollBar();
  ASSERT_TRUE(app.wait_until([&] { return bar->maximum() > 3 * bar->pageStep(); }))
      << "the page is more than three screens tall";
  bar->setValue(0);
  ui::test_support::pointer_move(&app.window(), ui::test_support::centre_in_window(card_in_the_middle(area)));

  type(app, Qt::Key_PageDown);
  const int page = bar->value();
  EXPECT_GT(page, bar->pageStep() / 2) << "PageDown goes a page down";
  EXPECT_LT(page, bar->pageStep()) << "keeping a strip of the last screen";
  type(app, Qt::Key_Space);
  EXPECT_EQ(bar->value(), 2 * page) << "Space goes another";
  if (!pinned.isEmpty()) {
    // The line the screen ended on, now under the header laid over the page's top?
    QWidget* header = shown(app, pinned);
    ASSERT_NE(header, nullptr) << "the page scrolled far enough for its pinned header";
    const int header_bottom =
        area->viewport()->mapFromGlobal(header->mapToGlobal(QPoint(0, header->height()))).y();
    const int last_line_now = (page + area->viewport()->height() - 1) - bar->value();
    EXPECT_GE(last_line_now, header_bottom) << "the line the last screen ended on shows below the header";
  }
  type(app, Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_EQ(bar->value(), page) << "Shift-Space goes back one";
  type(app, Qt::Key_End);
  EXPECT_EQ(bar->value(), bar->maximum()) << "End goes to the bottom";
  type(app, Qt::Key_PageUp);
  EXPECT_EQ(bar->value(), bar->maximum() - page) << "PageUp goes a page up";
  type(app, Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0) << "Home goes to the top";
}

TEST(PageKeysEndToEnd, PageKeysScrollEveryPageButNeverPastWhatHoldsThem) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.window().activateWindow();

    // The security page of the largest holding, its lower modules out of sight.
    const state::HoldingRow held = largest_holding(s);
    ASSERT_FALSE(held.ticker.empty());
    const palette::PaletteState pal = palette::make_palette_state();
    palette::dispatch(
        palette::DispatchContext{s, pal, std::nullopt, data::SystemClock::shared(), nullptr},
        palette::command::OpenSecurity{held.ticker, held.name.value_or(held.ticker), held.security_id});
    QScrollArea* area = nullptr;
    ASSERT_TRUE(app.wait_until(
        [&] { return (area = qobject_cast<QScrollArea*>(shown(app, QStringLiteral("security-scroll")))); }));
    // The cards out of sight build once the window idles, each growing from its placeholder:
    // the keys are judged on the page as it then stands.
    ASSERT_TRUE(app.wait_until([&] {
      for (QWidget* w : area->findChildren<QWidget*>(QStringLiteral("module-placeholder")))
        if (w->isVisible()) return false;
      return true;
    })) << "every card's body is built";
    {
      SCOPED_TRACE("security page");
      check_the_page_keys_scroll(app, area, QStringLiteral("compact-header"));
    }

    // The palette over the page has the keys: its list moves, the page stays.
    type(app, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(app.wait_until([&] { return s.nav.palette_open.get_untracked(); }));
    type(app, Qt::Key_PageDown);
    type(app, Qt::Key_End);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0) << "the palette keeps the page keys";
    type(app, Qt::Key_Escape);
    ASSERT_TRUE(app.wait_until([&] { return !s.nav.palette_open.get_untracked(); }));

    // The settings page scrolls by the same keys, in its section's area.
    app.open(state::View::Settings);
    QScrollArea* section = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      QWidget* column = shown(app, QStringLiteral("settings-page-column"));
      if (!column) return false;
      for (QScrollArea* a : column->findChildren<QScrollArea*>())
        if (a->isVisible() && a->verticalScrollBar()->maximum() > 0) section = a;
      return section != nullptr;
    }));
    QScrollBar* bar = section->verticalScrollBar();
    ui::test_support::pointer_move(&app.window(),
                                   ui::test_support::centre_in_window(card_in_the_middle(section)));
    type(app, Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0) << "settings: PageDown";
    type(app, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum()) << "settings: End";
    type(app, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0) << "settings: Home";

    // A position's drawer open over the holdings: its panel scrolls, the table under it stays.
    const QSize size = app.window().size();
    app.window().resize(1280, 560);
    app.open(state::View::Holdings);
    type(app, Qt::Key_Down);
    type(app, Qt::Key_Return);
    QScrollBar* drawer = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      QWidget* panel = shown(app, QStringLiteral("holdings-drawer"));
      if (!panel || !s.overlays.holdings_drawer_target.get_untracked()) return false;
      for (QScrollArea* a : panel->findChildren<QScrollArea*>())
        if (a->isVisible() && a->verticalScrollBar()->maximum() > 0) drawer = a->verticalScrollBar();
      return drawer != nullptr;
    })) << "the drawer's panel is taller than the window";
    QWidget* holdings = shown(app, QStringLiteral("holdings-page"));
    ASSERT_NE(holdings, nullptr);
    std::vector<std::pair<QScrollBar*, int>> under;
    for (QAbstractScrollArea* a : holdings->findChildren<QAbstractScrollArea*>())
      under.emplace_back(a->verticalScrollBar(), a->verticalScrollBar()->value());
    type(app, Qt::Key_End);
    EXPECT_EQ(drawer->value(), drawer->maximum()) << "End goes to the drawer's bottom";
    type(app, Qt::Key_Home);
    EXPECT_EQ(drawer->value(), 0) << "Home to its top";
    for (const auto& [b, value] : under) EXPECT_EQ(b->value(), value) << "the page under the drawer stays";
    EXPECT_TRUE(s.overlays.holdings_drawer_target.get_untracked()) << "the drawer stays open";
    app.window().resize(size);
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

}  // namespace page_keys_tests
}  // namespace
}  // namespace vek::app::testing
