// The overview's cards in an offscreen window: the gear opens the widget's options at its
// corner, the size chips offer the kind's sizes and set one, the metric card's value
// follows the snapshot, and the performance card's range click is stored on the next turn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/grid_view.h"
#include "app/ui/pages/overview_grid/layout_view.h"
#include "app/ui/tests/widget_suite.h"
#include "core/theme/theme.h"

namespace vek::app::ui {
namespace {

using data::config::WidgetPref;
using data::config::WidgetSize;

// Leaves the options at their defaults, so the performance card starts with no stored range and
// the metric card with no chosen metric.
WidgetPref cards_test_widget(std::string id, std::string kind, WidgetSize size) {
  WidgetPref w;
  w.id = std::move(id);
  w.kind = std::move(kind);
  w.size = size;
  return w;
}

// Builds the page on a fresh state for each test and keeps the saved layouts in memory. A test
// first sets the state that the first build should see, then calls show(), and only then uses
// parts or in_card().
class OverviewCards : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    // With motion off, the checks after a few event passes don't have to wait for an animation to
    // end.
    set_prefs([](app::animation::MotionPrefs& m) { m.enabled = false; });
    s = scope.run([] { return state::AppState::create_empty(); });
    s.nav.current_view.set(state::View::Overview);
    // Stands in for the preference store. Values under other keys are dropped, so the size of
    // layouts counts the layout saves alone. The callback holds this, and so must not run after
    // the fixture is gone.
    s.shared->callbacks.jobs.preferences.save_overview_ui_pref =
        std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
            [this](const std::string& key, const std::string& value) {
              if (key == "overview.layout") layouts.push_back(value);
            });
    // The order matters: the size chip test reads the risk card back as entry 1 of this list.
    s.layout.overview_layout.set({cards_test_widget("m", "metric", WidgetSize::S),
                                  cards_test_widget("r", "risk", WidgetSize::S),
                                  cards_test_widget("p", "performance", WidgetSize::L)});
    s.portfolio.snapshot_row_count.set(5);
  }
  void TearDown() override {
    // The page is a child of the window and goes with it, before the base class tears down what
    // the widgets were built on. A test that never called show() deletes a null pointer, which
    // does nothing.
    delete window_;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  void show() {
    window_ = new QWidget;
    // Fills parts as it builds the page, so parts.grid can't be used before this has run.
    QWidget* page = scope.run([&] { return overview_grid::overview_page(s, {}, &parts); });
    page->setParent(window_);
    page->setGeometry(0, 0, 1300, 900);
    window_->resize(1300, 900);
    window_->show();
    settle();
  }
  // Runs several passes because handling one event can post another. Deferred deletes are sent
  // explicitly, since processEvents() alone doesn't deliver them outside a running event loop, and
  // replaced widgets could still be found by name.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // Searches the card's whole subtree and gives null when no child has that name and type. The
  // card itself is not checked, so the id must be one from the layout set in SetUp().
  template <class W = QWidget>
  W* in_card(const std::string& id, const char* name) {
    return parts.grid->card(id)->findChild<W*>(QString::fromLatin1(name));
  }
  // Doesn't settle afterwards, which lets a test tell what happens inside the click from what
  // happens later.
  static void click(QWidget* w) {
    const QPoint mid(w->width() / 2, w->height() / 2);
    QTest::mousePress(w, Qt::LeftButton, {}, mid);
    QTest::mouseRelease(w, Qt::LeftButton, {}, mid);
  }

  state::AppState s;
  overview_grid::LayoutParts parts;
  std::vector<std::string> layouts;
  QWidget* window_ = nullptr;
};

TEST_F(OverviewCards, TheGearOpensTheOptionsBelowItsCorner) {
  show();
  auto* gear = in_card("r", "overview-options-button");
  ASSERT_NE(gear, nullptr);
  click(gear);
  // Read with no settle() in between: the target has to be set within the click itself.
  const auto target = s.layout.widget_options_target.get_untracked();
  ASSERT_TRUE(target);
  // The bottom right corner in window coordinates. A 20 by 20 gear at (100, 50) gives (120, 70),
  // and the options are then expected at (120, 76), six pixels lower.
  const QPoint corner = gear->mapTo(gear->window(), QPoint(gear->width(), gear->height()));
  EXPECT_EQ(target->widget_id, "r");
  EXPECT_DOUBLE_EQ(target->at.x, corner.x());
  EXPECT_DOUBLE_EQ(target->at.y, corner.y() + 6);
  EXPECT_FALSE(parts.grid->sortable_state()->drag) << "the gear's press starts no drag";
}

TEST_F(OverviewCards, ChipsOfferTheKindsSizesAndSetOne) {
  // Set before show() so that the first build is already the customizing one.
  s.layout.customize_overview.set(true);
  show();
  EXPECT_EQ(in_card("r", "overview-card-subtitle"), nullptr) << "no subtitle while customizing";
  EXPECT_NE(in_card("r", "overview-swap-icon"), nullptr);
  auto chips = parts.grid->card("r")->findChildren<toolkit::TextLabel*>(QStringLiteral("overview-size-chip"));
  std::vector<std::string> labels;
  for (auto* c : chips) labels.push_back(c->text().toStdString());
  EXPECT_EQ(labels, (std::vector<std::string>{"S", "M"})) << "risk cards come in S and M";
  ASSERT_EQ(chips.size(), 2);
  click(chips[1]);
  settle();
  EXPECT_EQ(s.layout.overview_layout.get_untracked()[1].size, WidgetSize::M);
  EXPECT_EQ(layouts.size(), 1u);
  EXPECT_FALSE(parts.grid->sortable_state()->drag) << "a chip's press starts no drag";
}

// What a figure leaves out follows it as plain text: the gain colour is the figure's alone.
TEST_F(OverviewCards, AMetricsNoteIsDrawnApartFromItsFigureInTheSecondaryColour) {
  show();
  state::PortfolioSnapshot snap;
  // The text divides just before the space ahead of the dot: the figure ends at the cents, and the
  // note keeps that leading space, so the two read as one string side by side.
  snap.realized.total_gain_text = "+$1,234.00 \u00b7 1 sold without cost basis";
  snap.realized.total_gain_non_negative = true;
  s.portfolio.portfolio_snapshot.set(snap);
  settle();
  auto* value = in_card<toolkit::TextLabel>("m", "overview-metric-value");
  auto* note = in_card<toolkit::TextLabel>("m", "overview-metric-note");
  ASSERT_NE(value, nullptr);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(value->text().toStdString(), "+$1,234.00");
  EXPECT_EQ(note->text().toStdString(), " \u00b7 1 sold without cost basis");
  EXPECT_EQ(value->effective_style().color, app::theme::color(core::theme::ThemeToken::TextPositive));
  EXPECT_EQ(note->effective_style().color, app::theme::color(core::theme::ThemeToken::TextSecondary));
}

TEST_F(OverviewCards, TheMetricValueFollowsTheSnapshotAndTheRiskCardItsRecord) {
  show();
  auto* value = in_card<toolkit::TextLabel>("m", "overview-metric-value");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->text().toStdString(), "\u2014");
  state::PortfolioSnapshot snap;
  snap.realized.total_gain_text = "+$1,234.00";
  s.portfolio.portfolio_snapshot.set(snap);
  settle();
  // Looked up again because the update may have replaced the label, which would leave the earlier
  // pointer dangling after settle().
  value = in_card<toolkit::TextLabel>("m", "overview-metric-value");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->text().toStdString(), "+$1,234.00");
  auto* title = in_card<toolkit::TextLabel>("m", "overview-card-title");
  EXPECT_EQ(title->text().toStdString(), "Total G/L");
  auto tiles = parts.grid->card("r")->findChildren<QWidget*>(QStringLiteral("overview-risk-tile"));
  EXPECT_EQ(tiles.size(), 6) << "the default six";
  EXPECT_EQ(parts.grid->card("r")->findChildren<QWidget*>(QStringLiteral("overview-risk-filler")).size(), 0);
  auto* subtitle = in_card<toolkit::TextLabel>("r", "overview-card-subtitle");
  ASSERT_NE(subtitle, nullptr);
  EXPECT_EQ(subtitle->text().toStdString(), "vs benchmark \u00b7 1Y \u00b7 rf 0.00%");
}

TEST_F(OverviewCards, ARangeClickIsStoredOnTheNextTurn) {
  show();
  auto* ranges = in_card("p", "overview-performance-ranges");
  ASSERT_NE(ranges, nullptr);
  auto chips = ranges->findChildren<toolkit::TextLabel*>();
  ASSERT_EQ(chips.size(), 6);
  EXPECT_NE(in_card("p", "overview-performance-modes"), nullptr);
  click(chips[4]);  // 1Y
  // Has to come before the scheduler fires or events are processed, or it could no longer show
  // that the save was put off.
  EXPECT_TRUE(layouts.empty()) << "not inside the click";
  // Fires until nothing is left to run; the limit of 20 keeps a callback that schedules itself
  // again from hanging the test.
  for (int i = 0; i < 20 && scheduler->fire(); ++i) {}
  settle();
  ASSERT_EQ(layouts.size(), 1u);
  EXPECT_NE(layouts[0].find(R"("range":"1Y")"), std::string::npos) << layouts[0];
}

}  // namespace
}  // namespace vek::app::ui
