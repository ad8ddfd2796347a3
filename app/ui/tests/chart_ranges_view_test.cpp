// The chart's date-range row and the window's range calendar off screen: the calendar
// buttons open, switch and close the calendar layer over the window, Escape closes it, a
// day picked in it reaches the pick callback, and Enter in a field applies its date.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/tags/picker_styles.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/chart/calendar_overlay_view.h"
#include "app/ui/pages/chart/date_range_row_view.h"
#include "app/ui/pages/chart/shell/range_panel_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui {
namespace {
namespace chart_ranges_view_test {

using core::TimeRange;
using state::CalendarTarget;
namespace cal = app::chart_calendar_overlay;
namespace dri = app::date_range_inputs;

// Takes year, month and day in that order, so expected ranges read like written dates. It does not
// check that the day exists.
core::Date ymd(int y, unsigned m, unsigned d) {
  return core::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

// Fixture with the date-range row and the calendar layer in one window, joined by the signals in
// `c`: a button in the row sets the target, the layer reacts to it, and a picked or typed range is
// written back to `c.range`, where both see it. `picked` and `typed` are kept apart to show which
// way a range came.
class ChartRangesView : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    scope.run([&] {
      c.target = reactive::create_signal(CalendarTarget::None);
      // Start and end lie in different months, so the month the calendar opens on tells which of
      // the two it was opened for.
      c.range =
          reactive::create_signal(TimeRange{TimeRange::Kind::Custom, ymd(2024, 1, 10), ymd(2024, 3, 20)});
      c.on_pick = reactive::create_signal(
          std::make_shared<const std::function<void(int64_t, const TimeRange&, bool)>>(
              [this](int64_t, const TimeRange& r, bool) {
                picked.push_back(r);
                // Writing the range back is the owner's part. Without it the fields would keep the
                // old dates and a later step would build on the wrong range.
                c.range.set(r);
              }));
      c.transaction_rows = reactive::create_signal(state::TransactionRows());
      // A fixed today keeps the results the same on whatever day the tests run.
      c.today = [] { return ymd(2025, 2, 14); };
      month = reactive::create_signal(std::optional<core::Date>());
      preview = reactive::create_signal(std::optional<std::pair<double, double>>{});
      window = std::make_unique<QWidget>();
      window->resize(1000, 760);
      auto* root = new toolkit::View(toolkit::Axis::Column, window.get());
      row = chart::date_range_row(
          c.range, c.target, preview,
          [this](const TimeRange& r) {
            typed.push_back(r);
            c.range.set(r);
          },
          c.today);
      root->add(row);
      root->resize(1000, 60);
      layer = chart::install_calendar_layer(window.get(), c, month);
    });
    window->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // Deletes the row and the layer with the window while the signals they use still exist; `row`
    // and `layer` must not be used after this.
    window.reset();
    WidgetSuite::TearDown();
  }

  // Finds hidden widgets too, so a result does not mean that the widget is on show.
  QWidget* named(const char* name) const { return window->findChild<QWidget*>(QString::fromUtf8(name)); }
  // Clicks the middle of the widget and lets its events run. A failed ASSERT_NE leaves only this
  // helper: the test is marked as failed but carries on with its next line.
  void click(const char* name) {
    QWidget* w = named(name);
    ASSERT_NE(w, nullptr) << name;
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
  }
  // Whether the window's point over the panel's middle lands in the calendar layer.
  bool calendar_under_middle() const {
    // The point is (500, 300) in the 1000 by 760 window. childAt() passes over hidden widgets, so
    // this tells whether the layer would really receive a press there, not only whether it exists.
    QWidget* hit = window->childAt(window->width() / 2, 300);
    return hit && (hit == layer || layer->isAncestorOf(hit));
  }
  std::string title() const {
    auto* t = window->findChild<toolkit::TextLabel*>(QStringLiteral("range-calendar-title"));
    return t ? t->text().toStdString() : "";
  }

  cal::CalendarSignals c;
  // Empty until a calendar has been opened, then the first day of the month on show.
  cal::VisibleMonth month;
  reactive::Signal<std::optional<std::pair<double, double>>> preview;
  std::unique_ptr<QWidget> window;
  // Both belong to the window; these are plain pointers for the tests to look through.
  toolkit::View* row = nullptr;
  toolkit::View* layer = nullptr;
  std::vector<TimeRange> picked, typed;
};

// Follows the target signal, the layer and the title together, since a click has to change all of
// them in step.
TEST_F(ChartRangesView, CalendarButtonsOpenSwitchAndCloseTheLayer) {
  EXPECT_FALSE(calendar_under_middle());
  click("range-start-calendar");
  EXPECT_EQ(c.target.get_untracked(), CalendarTarget::Start);
  EXPECT_TRUE(calendar_under_middle());
  EXPECT_EQ(title(), "Pick start date");
  // The start, 10 January 2024, is reduced to the first of its month.
  EXPECT_EQ(month.get_untracked(), ymd(2024, 1, 1));
  // The same button again, so the target goes back to None rather than being set to Start once
  // more.
  click("range-start-calendar");
  EXPECT_EQ(c.target.get_untracked(), CalendarTarget::None);
  EXPECT_FALSE(calendar_under_middle());

  click("range-start-calendar");
  // Pressed while the start calendar is open: the layer stays and changes over to the end, whose
  // date of 20 March gives 1 March as the month.
  click("range-end-calendar");
  EXPECT_EQ(c.target.get_untracked(), CalendarTarget::End);
  EXPECT_TRUE(calendar_under_middle());
  EXPECT_EQ(title(), "Pick end date");
  EXPECT_EQ(month.get_untracked(), ymd(2024, 3, 1));

  // The key is sent to the layer itself, so the result does not depend on which widget has the
  // focus.
  QTest::keyClick(layer, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(c.target.get_untracked(), CalendarTarget::None);
  EXPECT_FALSE(calendar_under_middle());
  // Opening, switching and closing are not picks, so none of the steps above may have reported a
  // range.
  EXPECT_TRUE(picked.empty());
}

TEST_F(ChartRangesView, ADayPickedAndADateTypedReachTheirCallbacks) {
  click("range-end-calendar");
  // The first grid shows March 2024 from Monday 26 February: its first "15" is 15 March.
  toolkit::TextLabel* day15 = nullptr;
  // A rebuilt grid's old cells stay, hidden, until their deletion runs.
  for (auto* label : named("range-calendar-grids")->findChildren<toolkit::TextLabel*>()) {
    // The first grid's 42 days run from 26 February to 7 April, so it holds the number 15 just
    // once; the search stops there, before the next month's grid can offer another.
    if (label->isVisibleTo(window.get()) && label->text() == QStringLiteral("15")) {
      day15 = label;
      break;
    }
  }
  ASSERT_NE(day15, nullptr);
  QTest::mouseClick(day15, Qt::LeftButton, {}, day15->rect().center());
  QApplication::processEvents();
  ASSERT_EQ(picked.size(), 1u);
  // Only the end changes, because the calendar was opened for it; the start stays at 10 January.
  EXPECT_EQ(picked[0], (TimeRange{TimeRange::Kind::Custom, ymd(2024, 1, 10), ymd(2024, 3, 15)}));
  EXPECT_EQ(c.target.get_untracked(), CalendarTarget::None);

  auto* start = window->findChild<components::TextInput*>(QStringLiteral("range-start-field"));
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->editor()->text(), QStringLiteral("2024-01-10"));
  start->editor()->setText(QStringLiteral("3/5/2024"));
  // setText() does not emit textEdited, which Qt keeps for edits by the user, so the signal is
  // sent by hand to make the field take the text as typed.
  start->editor()->textEdited(start->editor()->text());
  QTest::keyClick(start->editor(), Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(typed.size(), 1u);
  // "3/5/2024" is read with the month first, as 5 March. The end is 15 March and not the fixture's
  // 20 March, because the pick above was written back to the range.
  EXPECT_EQ(typed[0], (TimeRange{TimeRange::Kind::Custom, ymd(2024, 3, 5), ymd(2024, 3, 15)}));
  // Once applied, the field shows the date in its own year-month-day form, whichever form was
  // typed.
  EXPECT_EQ(start->editor()->text(), QStringLiteral("2024-03-05"));
}

// A date that does not exist stays in its field with the reason over it, and the range
// stays; the fields do not move, and the first key of a mend takes the reason away.
TEST_F(ChartRangesView, ATypedDateThatDoesNotExistStaysAndSaysWhy) {
  auto* start = window->findChild<components::TextInput*>(QStringLiteral("range-start-field"));
  ASSERT_NE(start, nullptr);
  const QPoint start_at = start->mapTo(window.get(), QPoint());
  QTest::mouseClick(start->editor(), Qt::LeftButton, {}, start->editor()->rect().center());
  // The field already holds the range's start, so it is selected for the typing to replace it.
  start->editor()->selectAll();
  // February 2024 is a leap month with 29 days, so the 30th is well formed but does not exist.
  QTest::keyClicks(start->editor(), QStringLiteral("2024-02-30"));
  QTest::keyClick(start->editor(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(typed.empty()) << "the range stays";
  EXPECT_EQ(start->editor()->text(), QStringLiteral("2024-02-30")) << "the typed text stays";
  // The text is passed with its length, so the conversion does not rely on a closing zero.
  const QString reason = QString::fromUtf8(app::date_range_inputs::kNoSuchDate.data(),
                                           static_cast<int>(app::date_range_inputs::kNoSuchDate.size()));
  // Searches the whole window by wording, so the check holds wherever the reason is placed.
  const auto reason_shown = [&] {
    for (auto* l : window->findChildren<toolkit::TextLabel*>())
      if (l->isVisible() && l->text() == reason) return true;
    return false;
  };
  EXPECT_TRUE(reason_shown());
  EXPECT_EQ(start->mapTo(window.get(), QPoint()), start_at) << "the row did not move";

  QTest::keyClick(start->editor(), Qt::Key_Backspace);
  QApplication::processEvents();
  EXPECT_FALSE(reason_shown());
  // The second Backspace leaves "2024-02-", and typing 28 then completes a date that exists.
  QTest::keyClick(start->editor(), Qt::Key_Backspace);
  QTest::keyClicks(start->editor(), QStringLiteral("28"));
  QTest::keyClick(start->editor(), Qt::Key_Return);
  QApplication::processEvents();
  // One entry in all: the refused date was never handed on. The end is still 20 March, as nothing
  // was picked in this test.
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_EQ(typed[0], (TimeRange{TimeRange::Kind::Custom, ymd(2024, 2, 28), ymd(2024, 3, 20)}));
}

// The range menu is a 220 px popup, narrower than the date-range row: the row wraps there,
// so its fields keep their width and nothing in it overlaps.
TEST_F(ChartRangesView, TheRangeMenusDateFieldsWrapInsteadOfOverlapping) {
  QWidget popup;
  popup.resize(220, 400);
  toolkit::View* panel = nullptr;
  scope.run([&] {
    panel = chart::range_panel({}, c.range, chart::DateRowInputs{c.range, c.target, preview, c.today, {}, {}},
                               {});
  });
  panel->setParent(&popup);
  // The popup has no layout to size the panel, so the menu's width is set by hand.
  panel->setFixedWidth(220);
  popup.show();
  QApplication::processEvents();
  QWidget* dates = nullptr;
  for (auto* w : panel->findChildren<QWidget*>(QStringLiteral("date-range-row"))) dates = w;
  ASSERT_NE(dates, nullptr);
  std::vector<QRect> placed;
  // Direct children only, since a grandchild lies within its parent and would count as an overlap.
  for (auto* child : dates->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (child->isVisible()) placed.push_back(child->geometry());
  ASSERT_EQ(placed.size(), 6u) << "two fields, two calendar buttons, the arrow and the span";
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_LE(placed[i].right(), dates->width()) << i;
    // Starting at i + 1 compares each pair once and no item with itself.
    for (size_t j = i + 1; j < placed.size(); ++j)
      EXPECT_FALSE(placed[i].intersects(placed[j])) << i << " " << j;
  }
  auto* start = panel->findChild<QWidget*>(QStringLiteral("range-start-field"));
  ASSERT_NE(start, nullptr);
  // Two fields of 120 px need 240 px and cannot share a line of 220 px, so keeping this width is
  // only possible if the row wraps.
  EXPECT_EQ(start->width(), 120);
}

// The range menu's presets are the range row's pills, stretched over their cells: 11 px,
// padded 10 by 4, no border; the pane's own range on the gain colours. A press and release
// on one hands its range on.
TEST_F(ChartRangesView, TheRangeMenusPresetsAreTheRangeRowsPills) {
  QWidget popup;
  popup.resize(220, 400);
  std::vector<TimeRange> chosen;
  // Set before the panel is built, so that "1Y" is the active preset from the start.
  c.range.set(TimeRange{TimeRange::Kind::Year1, {}, {}});
  toolkit::View* panel = nullptr;
  scope.run([&] {
    panel = chart::range_panel([&](int64_t, const TimeRange& r, bool) { chosen.push_back(r); }, c.range,
                               chart::DateRowInputs{c.range, c.target, preview, c.today, {}, {}}, {});
  });
  panel->setParent(&popup);
  panel->setFixedWidth(220);
  popup.show();
  QApplication::processEvents();
  std::vector<toolkit::TextLabel*> presets;
  for (auto* l : panel->findChildren<toolkit::TextLabel*>(QStringLiteral("range-preset")))
    presets.push_back(l);
  ASSERT_EQ(presets.size(), 9u);
  const app::theme::StyleRecord pill = app::tags::range_pill_style(false);
  toolkit::TextLabel* five_years = nullptr;
  for (toolkit::TextLabel* l : presets) {
    // Adds the preset's text to each failure inside the loop, which would otherwise not say which
    // of the nine it was.
    SCOPED_TRACE(l->text().toStdString());
    const app::theme::StyleRecord& s = l->effective_style();
    EXPECT_EQ(s.font_size, 11.0F);
    EXPECT_EQ(s.padding, pill.padding);
    EXPECT_EQ(s.border_top.width, std::nullopt) << "no border";
    // The allowance is 12 px: in a cell 70 px wide the label must take at least 58.
    EXPECT_GE(l->width(), l->parentWidget()->width() - 12) << "fills its cell but the cell's padding";
    const bool active = l->text() == QStringLiteral("1Y");
    // An inactive preset has no background set at all, which is different from having one in some
    // plain colour.
    EXPECT_EQ(s.background,
              active ? std::optional(app::theme::color(core::theme::ThemeToken::BgSelected)) : std::nullopt);
    EXPECT_EQ(s.color, app::theme::color(active ? core::theme::ThemeToken::TextAccent
                                                : core::theme::ThemeToken::TextSecondary));
    if (l->text() == QStringLiteral("5Y")) five_years = l;
  }
  ASSERT_NE(five_years, nullptr);
  QTest::mouseClick(five_years, Qt::LeftButton, {}, five_years->rect().center());
  // Checked directly after the click with no events run in between, so the callback has to be
  // called by the time the release is handled.
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].kind, TimeRange::Kind::Year5);
}

}  // namespace chart_ranges_view_test
}  // namespace
}  // namespace vek::app::ui
