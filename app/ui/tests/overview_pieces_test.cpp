// The overview widgets' small views in an offscreen window: bindings restyle in place on a
// theme switch or a sign flip, a row click opens its security, hiding amounts masks a row
// without rebuilding it, the dropdown popup opens under its button and closes again, and
// the length followers keep their thresholds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/components/popup_toggle.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/widgets_view.h"
#include "app/ui/tests/widget_suite.h"
#include "core/theme/theme.h"
#include "data/themes/load.h"

namespace vek::app::ui {
namespace {

using core::theme::ThemeToken;

// Shows single widgets in a bare window. Views and signals are made through build(), placed with
// show(), then changed through their signals, with object sets taken before and after to tell a
// restyle from a rebuild.
class OverviewPieces : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    // Each test starts from the default theme, whatever theme the one before it set.
    theme_signal().set(core::theme::built_in_default());
    s = scope.run([] { return state::AppState::create_empty(); });
  }
  // The views go before the base fixture takes down the context their bindings run in.
  void TearDown() override {
    delete window_;
    UiContextTest::TearDown();
  }
  // Returns a copy, since the loaded list lives only as long as the loop. With no light theme it
  // records a failure and still returns a usable theme, so the caller goes on.
  static core::theme::Theme light_theme() {
    for (core::theme::Theme& t : data::themes::load_all(std::nullopt))
      if (t.kind == core::theme::ThemeKind::Light) return t;
    ADD_FAILURE() << "no light built-in theme";
    return core::theme::built_in_default();
  }

  // A column holding the views, in a shown window.
  toolkit::View* show(const std::vector<QWidget*>& views) {
    window_ = new QWidget;
    auto* page = scope.run([] { return new toolkit::View(toolkit::Axis::Column); });
    for (QWidget* v : views) page->add(v);
    page->setParent(window_);
    // The offset from the window's origin makes local and window coordinates differ, so a position
    // check that skipped the mapping would fail.
    page->move(10, 10);
    page->resize(520, 300);
    window_->resize(560, 340);
    window_->show();
    QApplication::processEvents();
    return page;
  }
  // Runs the factory in the test's scope, so that the signals and bindings it creates belong to
  // that scope, and hands back whatever it made.
  template <class F>
  auto build(F f) {
    return scope.run(f);
  }

  QWidget* window_ = nullptr;
  state::AppState s;
};

// The identity of every object below the root. Equal sets before and after a change mean that
// nothing was added or removed.
std::set<QObject*> pieces_objects(QWidget* root) {
  const auto list = root->findChildren<QObject*>();
  return {list.begin(), list.end()};
}

// The name is made from the symbol, "AAPL" giving "AAPL Corp.", so it can be told apart from a
// stored security's name. The last figure stays empty.
ui::overview_grid::SecurityRowData pieces_row(const char* symbol, double amount,
                                              std::optional<double> change) {
  return {symbol, std::string(symbol) + " Corp.", amount, change, std::nullopt};
}

// Matches the whole text and returns the first hit, or null. After a binding has changed a label,
// the old text no longer finds it, so tests keep the pointer.
toolkit::TextLabel* pieces_label(QWidget* root, const QString& text) {
  for (auto* l : root->findChildren<toolkit::TextLabel*>())
    if (l->text() == text) return l;
  return nullptr;
}

TEST_F(OverviewPieces, AThemeSwitchRestylesEveryBoundElementAndRebuildsNone) {
  auto* page = show({build([&] { return overview_grid::security_row(s, pieces_row("AAPL", 1234.5, 1.5)); }),
                     build([&] { return overview_grid::security_row(s, pieces_row("TSLA", 99, -2.0)); }),
                     build([&] { return overview_grid::security_row(s, pieces_row("BND", 10, 0.0)); })});
  const std::set<QObject*> before = pieces_objects(page);
  auto* gain = pieces_label(page, "+1.50%");
  auto* loss = pieces_label(page, "-2.00%");
  auto* symbol = pieces_label(page, "AAPL");
  ASSERT_TRUE(gain && loss && symbol);
  const core::theme::Theme light = light_theme();
  // Guards the checks below: if both themes had the same colour, they would pass without any
  // restyling.
  ASSERT_NE(app::theme::color(light, ThemeToken::TextPositive), app::theme::color(ThemeToken::TextPositive));

  theme_signal().set(light);
  QApplication::processEvents();
  EXPECT_EQ(pieces_objects(page), before) << "nothing built or removed";
  EXPECT_EQ(gain->effective_style().color, app::theme::color(light, ThemeToken::TextPositive));
  EXPECT_EQ(loss->effective_style().color, app::theme::color(light, ThemeToken::TextNegative));
  EXPECT_EQ(symbol->effective_style().color, app::theme::color(light, ThemeToken::TextPrimary));
  auto* first_row = qobject_cast<toolkit::View*>(symbol->parentWidget());
  ASSERT_NE(first_row, nullptr);
  // The row's own border is bound to the theme too, not only the labels in it.
  EXPECT_EQ(first_row->base_style().border_bottom.color, app::theme::color(light, ThemeToken::BorderSubtle));
}

TEST_F(OverviewPieces, ASignFlipRestylesOnlyItsOwnLabel) {
  auto left = build([] { return reactive::create_signal(std::optional<double>(1.25)); });
  auto right = build([] { return reactive::create_signal(std::optional<double>(-3.0)); });
  int left_runs = 0, right_runs = 0;
  auto* page = show({build([&] {
                       return overview_grid::change_cell(
                           [&, left] {
                             // Counts each evaluation of the getter. Reading with get() subscribes
                             // the binding to this signal, and that is what makes it run again.
                             ++left_runs;
                             return left.get();
                           },
                           60);
                     }),
                     build([&] {
                       return overview_grid::change_cell(
                           [&, right] {
                             ++right_runs;
                             return right.get();
                           },
                           60);
                     })});
  const std::set<QObject*> before = pieces_objects(page);
  auto* flipped = pieces_label(page, "+1.25%");
  ASSERT_NE(flipped, nullptr);
  // Building the cell already ran the getters, so the counts are compared with this baseline
  // rather than with zero.
  const int left_before = left_runs, right_before = right_runs;

  left.set(-1.25);
  QApplication::processEvents();
  EXPECT_EQ(flipped->text(), "-1.25%");
  EXPECT_EQ(flipped->effective_style().color, app::theme::color(ThemeToken::TextNegative));
  EXPECT_EQ(left_runs, left_before + 1) << "one binding re-ran";
  EXPECT_EQ(right_runs, right_before) << "the other cell was left alone";
  EXPECT_EQ(pieces_objects(page), before);
  // Checked without processing events: the binding runs inside set(). No value shows a dash in the
  // tertiary colour, not a zero.
  left.set(std::nullopt);
  EXPECT_EQ(flipped->text(), "\u2014");
  EXPECT_EQ(flipped->effective_style().color, app::theme::color(ThemeToken::TextTertiary));
}

TEST_F(OverviewPieces, ARowClickOpensItsSecurityAndHidingAmountsMasksItInPlace) {
  // The stored security has the upper-case symbol and another name than the row below, so the
  // click shows which of the two is used: "aapl" has to be matched to "AAPL" and the stored entry
  // opened.
  core::Security apple;
  apple.id = core::SecurityId("AAPL");
  apple.ticker = std::string("AAPL");
  apple.name = "Apple Inc.";
  s.portfolio.securities.set({apple});
  auto* page =
      show({build([&] { return overview_grid::security_row(s, pieces_row("aapl", -1234.5, 2.0)); })});
  auto* amount = pieces_label(page, "-$1,234.50");
  ASSERT_NE(amount, nullptr);
  const std::set<QObject*> before = pieces_objects(page);

  hidden.set(true);
  QApplication::processEvents();
  EXPECT_EQ(amount->text(), QString::fromUtf8(std::string(visibility::kMask).c_str()));
  EXPECT_EQ(pieces_objects(page), before) << "masked without a rebuild";
  EXPECT_NE(pieces_label(page, "+2.00%"), nullptr) << "percentages stay visible";
  // The same label gets its figure back, which shows that masking replaced only the text and not
  // the value behind it.
  hidden.set(false);
  EXPECT_EQ(amount->text(), "-$1,234.50");

  auto* name = pieces_label(page, "aapl Corp.");
  ASSERT_NE(name, nullptr);
  // The click lands on a label inside the row and has to reach the row's own handler.
  QTest::mouseClick(name, Qt::LeftButton);
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Security);
  const auto opened = s.subject.open_security.get_untracked();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->symbol, "AAPL");
  EXPECT_EQ(opened->name, "Apple Inc.") << "the stored name over the row's";
}

TEST_F(OverviewPieces, ThePopupOpensUnderItsButtonAndTheNextClickClosesIt) {
  auto* button = build([] {
    auto* b = new toolkit::TextLabel(QStringLiteral("All accounts"));
    app::theme::StyleRecord st;
    st.width = app::theme::Length::px(120);
    st.height = app::theme::Length::px(24);
    b->set_layer(0, st);
    return b;
  });
  auto* wide = build([] {
    auto* b = new toolkit::TextLabel(QStringLiteral("A wide trigger"));
    app::theme::StyleRecord st;
    st.width = app::theme::Length::px(260);
    st.height = app::theme::Length::px(24);
    b->set_layer(0, st);
    return b;
  });
  show({button, wide});
  // Holds the id of the open popup and is empty while it is closed. All three cases share it, so
  // each must close its popup before the next one opens.
  auto open = build([] { return reactive::create_signal(std::optional<toolkit::OverlayId>()); });
  int closed = 0;
  auto params = [&](double min_width) {
    components::PopupParams p;
    p.min_width = min_width;
    p.content = [](std::function<void()>) { return new toolkit::TextLabel(QStringLiteral("Accounts list")); };
    p.on_close = [&] { ++closed; };
    return p;
  };
  // Finds the popup by its content and returns the card around it. Hidden labels are skipped, so a
  // popup that no longer shows does not count as open.
  auto card_of = [&]() -> QWidget* {
    for (auto* l : window_->findChildren<toolkit::TextLabel*>())
      if (l->text() == QStringLiteral("Accounts list") && l->isVisible()) return l->parentWidget();
    return nullptr;
  };

  struct Case {
    QWidget* button;
    double min_width;
    int width;
  };
  // The width is at least the largest of the button, the given minimum and 180: a 120 px button
  // with no minimum gives 180, with a minimum of 200 it gives 200, and the 260 px button gives 260
  // over the same minimum.
  for (const Case& c : {Case{button, 0, 180}, Case{button, 200, 200}, Case{wide, 200, 260}}) {
    components::popup_toggle(c.button, open, params(c.min_width));
    QApplication::processEvents();
    ASSERT_TRUE(open.get_untracked());
    QWidget* card = card_of();
    ASSERT_NE(card, nullptr);
    const QPoint at = c.button->mapTo(window_, QPoint(0, 0));
    // The card lines up with the button's left edge, 4 px below its bottom.
    EXPECT_EQ(card->mapTo(window_, QPoint(0, 0)), QPoint(at.x(), at.y() + c.button->height() + 4));
    EXPECT_GE(card->width(), c.width) << "never narrower than the button, the minimum and 180";
    // The same call opens and closes; which one it does depends on whether the signal holds an id.
    components::popup_toggle(c.button, open, params(c.min_width));
    QApplication::processEvents();
    EXPECT_FALSE(open.get_untracked()) << "the second click closes it";
  }
  // One report for each of the three closings, and none for an opening.
  EXPECT_EQ(closed, 3);
  EXPECT_EQ(toolkit::OverlayHost::find(window_)->size(), 0U);
}

TEST_F(OverviewPieces, LengthFollowersKeepTheirThreshold) {
  auto* box = build([] { return new toolkit::View(toolkit::Axis::Row); });
  auto width = build([] { return reactive::create_signal(0.0); });
  auto height = build([] { return reactive::create_signal(0.0); });
  window_ = new QWidget;
  box->setParent(window_);
  box->setGeometry(0, 0, 300, 40);
  components::follow_width(box, width, 1);
  components::follow_height(box, height, 0.5);
  EXPECT_EQ(width.get_untracked(), 300) << "the first follow is at once";
  EXPECT_EQ(height.get_untracked(), 40);
  // Qt holds back the resize event of a hidden widget until it is shown, so the window must be up
  // before the sizes below can arrive.
  window_->show();
  box->resize(301, 41);
  QApplication::processEvents();
  EXPECT_EQ(width.get_untracked(), 300) << "1 px is within the width's threshold";
  EXPECT_EQ(height.get_untracked(), 41) << "but past the half pixel";
  // The change is measured from the last value passed on, not from the last size: 302 - 300 = 2 is
  // past the threshold of 1, while 302 - 301 would not be. Small steps therefore cannot add up to
  // an unnoticed drift.
  box->resize(302, 41);
  QApplication::processEvents();
  EXPECT_EQ(width.get_untracked(), 302);
}

}  // namespace
}  // namespace vek::app::ui
