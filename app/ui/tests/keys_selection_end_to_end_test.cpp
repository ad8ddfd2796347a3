// The row the keys chose, with the pointer resting on another, in the real window: a sort
// clicked on the header keeps the keys on their holding rather than on whatever row took its
// place, Return opens the drawer on it, and while the drawer is open the keys carry it from
// row to row, so the tag picker's key names the holding the drawer shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegion>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {
namespace keys_selection_tests {

using ui::test_support::centre_in_window;
using ui::test_support::pointer_click;
using ui::test_support::pointer_move;
using ui::test_support::widget_at;

void key(Running& app, Qt::Key k) { ui::test_support::focus_key(app.window(), k); }

using ui::test_support::shown_rows;

// The row's first text: its ticker.
std::string ticker_of(const QWidget* row) {
  for (const auto* l : row->findChildren<ui::toolkit::TextLabel*>())
    if (l->isVisible() && !l->text().isEmpty()) return l->text().toStdString();
  return {};
}

ui::toolkit::TextLabel* header_label(QWidget& window, const QString& text) {
  for (QWidget* header : window.findChildren<QWidget*>(QStringLiteral("table-header-row"))) {
    if (!header->isVisible()) continue;
    for (auto* l : header->findChildren<ui::toolkit::TextLabel*>())
      if (l->isVisible() && l->text().startsWith(text)) return l;
  }
  return nullptr;
}

std::string ticker_of(const state::AppState& s, const std::string& security_id) {
  for (const state::HoldingRow& r : s.portfolio.holding_rows.get_untracked())
    if (r.security_id == security_id) return r.ticker;
  return {};
}

std::optional<std::pair<std::string, std::string>> as_drawer(const std::optional<state::HoldingRowKey>& key) {
  if (!key) return std::nullopt;
  return std::pair(key->accounts, key->security_id);
}

TEST(KeysSelectionEndToEnd, TheKeysRowStaysThroughASortAndTheOpenDrawerFollowsTheKeys) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Holdings);
    QWidget* window = app.window().window();
    ASSERT_TRUE(app.wait_until([&] { return shown_rows(*window).size() > 6; }));

    // The pointer rests over the fifth row while the keys walk to the second.
    pointer_move(window, centre_in_window(shown_rows(*window)[4]));
    key(app, Qt::Key_Down);
    key(app, Qt::Key_Down);
    const std::optional<state::HoldingRowKey> chosen = s.holdings.selected_row.get_untracked();
    ASSERT_TRUE(chosen);
    const std::string chosen_ticker = ticker_of(s, chosen->security_id);
    ASSERT_EQ(ticker_of(shown_rows(*window)[1]), chosen_ticker);

    // A press and release on the Ticker header sorts the rows under the resting keys.
    auto sort = [&] {
      const auto signal = s.holdings.sort_state.get_untracked();
      return signal ? signal->get_untracked() : std::nullopt;
    };
    const std::optional<components::table::TableSort> sort_before = sort();
    ui::toolkit::TextLabel* ticker_header = header_label(*window, QStringLiteral("Ticker"));
    ASSERT_NE(ticker_header, nullptr);
    pointer_click(window, centre_in_window(ticker_header));
    ASSERT_TRUE(app.wait_until([&] {
      return sort() != sort_before && ticker_of(shown_rows(*window)[1]) != chosen_ticker;
    })) << "the sort put another holding second";
    EXPECT_EQ(s.holdings.selected_row.get_untracked(), chosen)
        << "the keys stay on " << chosen_ticker << ", not on the row the sort moved to its place";

    // The pointer rests on another row again; Return opens the keys' holding.
    pointer_move(window, centre_in_window(shown_rows(*window)[4]));
    key(app, Qt::Key_Return);
    ASSERT_TRUE(
        app.wait_until([&] { return s.overlays.holdings_drawer_target.get_untracked().has_value(); }));
    EXPECT_EQ(s.overlays.holdings_drawer_target.get_untracked(), as_drawer(chosen));

    // With the drawer open, Down carries it to the next row, as a click there would.
    key(app, Qt::Key_Down);
    const std::optional<state::HoldingRowKey> next = s.holdings.selected_row.get_untracked();
    ASSERT_TRUE(next);
    EXPECT_NE(next, chosen);
    EXPECT_EQ(s.overlays.holdings_drawer_target.get_untracked(), as_drawer(next))
        << "the drawer shows the row the keys walked to";

    // t tags the holding the drawer shows.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &app.window(), Qt::Key_T);
    ASSERT_TRUE(app.wait_until([&] { return s.nav.tag_picker_target.get_untracked().has_value(); }));
    const auto drawer = s.overlays.holdings_drawer_target.get_untracked();
    ASSERT_TRUE(drawer);
    EXPECT_EQ(s.nav.tag_picker_target.get_untracked()->security_id, drawer->second);
    key(app, Qt::Key_Escape);
    ASSERT_TRUE(app.wait_until([&] { return !s.nav.tag_picker_target.get_untracked().has_value(); }));
    EXPECT_TRUE(s.overlays.holdings_drawer_target.get_untracked().has_value())
        << "Escape closed the picker alone";
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

// The accounts list the keys walk, on M's dozen accounts: the row they reached carries the
// walked row's bar, the row under the resting pointer only its hover.
TEST(KeysSelectionEndToEnd, TheAccountTheKeysReachedIsToldFromTheOneUnderThePointer) {
  Harness harness(Seed::M);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.open(state::View::Accounts);
    QWidget* window = app.window().window();
    auto rows = [&] {
      std::vector<ui::toolkit::View*> out;
      for (auto* w : window->findChildren<ui::toolkit::View*>(QStringLiteral("account-row")))
        if (w->isVisible() && !w->visibleRegion().isEmpty()) out.push_back(w);
      std::sort(out.begin(), out.end(), [](const QWidget* a, const QWidget* b) {
        return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
      });
      return out;
    };
    ASSERT_TRUE(app.wait_until([&] { return rows().size() > 4; }));
    pointer_move(window, centre_in_window(rows()[3]));
    key(app, Qt::Key_Down);
    key(app, Qt::Key_Down);
    auto barred = [](const ui::toolkit::View* row) {
      return row->effective_style().border_left.color == app::theme::walked_bar_color();
    };
    EXPECT_TRUE(barred(rows()[1])) << "the row the keys walked to";
    EXPECT_FALSE(barred(rows()[3])) << "the row under the pointer";
    EXPECT_FALSE(barred(rows()[0]));
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

// M's accounts run past the window's foot: the row the keys walk to there is scrolled into
// view, and back up the first one too, so the keys never choose a row nobody sees.
TEST(KeysSelectionEndToEnd, TheAccountTheKeysWalkToIsScrolledIntoView) {
  Harness harness(Seed::M);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.open(state::View::Accounts);
    QWidget* window = app.window().window();
    auto all_rows = [&] {
      std::vector<ui::toolkit::View*> out;
      for (auto* w : window->findChildren<ui::toolkit::View*>(QStringLiteral("account-row")))
        if (w->isVisible()) out.push_back(w);
      std::sort(out.begin(), out.end(), [](const QWidget* a, const QWidget* b) {
        return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
      });
      return out;
    };
    auto wholly_shown = [](const QWidget* row) { return row->visibleRegion() == QRegion(row->rect()); };
    ASSERT_TRUE(app.wait_until([&] { return all_rows().size() >= 10; }));
    ASSERT_FALSE(wholly_shown(all_rows().back())) << "the last account starts below the fold";
    // The pointer rests on the first row; Up from no row walks to the last.
    pointer_move(window, centre_in_window(all_rows().front()));
    key(app, Qt::Key_Up);
    ASSERT_TRUE(app.wait_until([&] { return wholly_shown(all_rows().back()); }))
        << "the last account, where the keys are, is shown whole";
    key(app, Qt::Key_Down);
    ASSERT_TRUE(app.wait_until([&] { return wholly_shown(all_rows().front()); }))
        << "Down wraps to the first account, shown whole";
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

// The command bar's Refresh Prices, pressed and released where it stands, and the key its
// tooltip names run the one price refresh of the window, as Settings › Sync's button does.
TEST(KeysSelectionEndToEnd, TheRefreshButtonAndTheKeyItNamesRunTheWindowsPriceRefresh) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    auto& slot = s.shared->callbacks.price_sync.refresh_prices;
    ASSERT_TRUE(slot && *slot) << "the start installs the window's price refresh";
    const auto installed = slot;
    int refreshed = 0;
    slot = std::make_shared<const std::function<void()>>([&] { ++refreshed; });
    QWidget* window = app.window().window();
    QWidget* button = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("refresh-prices")))
        if (w->isVisible()) button = w;
      return button != nullptr;
    }));
    // The button takes no click while a refresh runs, and the offline start's quote cycle
    // retries every few seconds: press again when a press met one.
    auto* view = qobject_cast<ui::toolkit::View*>(button);
    ASSERT_NE(view, nullptr);
    for (int attempt = 0; attempt < 5 && refreshed == 0; ++attempt) {
      ASSERT_TRUE(app.wait_until([&] { return !view->states().disabled; }));
      QWidget* at = widget_at(window, centre_in_window(button));
      ASSERT_TRUE(at == button || (at && button->isAncestorOf(at))) << "nothing stands over the button";
      pointer_click(window, centre_in_window(button));
    }
    EXPECT_EQ(refreshed, 1) << "the button";
    // The key meets the same rule: a refresh under way (the quote cycle's) takes no other.
    for (int attempt = 0; attempt < 5 && refreshed == 1; ++attempt) {
      ASSERT_TRUE(app.wait_until([&] { return !view->states().disabled; }));
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus ? focus : &app.window(), Qt::Key_R, Qt::ControlModifier);
    }
    EXPECT_EQ(refreshed, 2) << "Ctrl+R, which the button's tooltip names";
    slot = installed;
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

}  // namespace keys_selection_tests
}  // namespace
}  // namespace vek::app::testing
