// The range calendar as a new user meets it, on the seeded M portfolio: the calendar opens
// for the end as the end date field's button opens it, a day two weeks back is clicked in
// the real window, the current workspace's range becomes that Custom range, Escape closes a
// reopened calendar without a change, and a restart shows the range. The range keys turn
// the range a pane shows, also one its preset button gave it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <optional>

#include "app/logic/kit/components/month_grid.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/chart/chart_calendar_overlay.h"
#include "app/logic/pages/chart/chart_commands.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/pages/chart/shell/range_panel.h"
#include "app/logic/pages/chart/workspace.h"
#include "app/logic/window/charts/date_range_inputs.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"
#include "data/repo/workspaces.h"

namespace vek::app::testing {
namespace {

using core::TimeRange;

TEST(ChartRangesEndToEnd, ACalendarDayBecomesTheWorkspaceRangeAndSurvivesARestart) {
  Harness harness(Seed::M);
  core::WorkspaceId id;
  TimeRange expected;
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] { return s.chart.current_workspace.get_untracked().has_value(); }));
    id = *s.chart.current_workspace.get_untracked();
    // What the chart page does when it is built: its range change behind the calendar's
    // pick, and the edited range kept in step with the workspace.
    workspace::Context ctx;
    ctx.page = chart::make_page_state(s);
    ctx.hooks = workspace::hooks_of(s.shared->callbacks.jobs);
    const auto callbacks = chart_commands::page_callbacks(ctx);
    auto pane_range = [&] {
      const core::ChartWorkspace ws = s.chart.workspaces.get_untracked().at(id);
      return ws.panes.at(0).time_range.value_or(ws.time_range);
    };
    s.chart.calendar_range.set(pane_range());
    s.chart.calendar_on_pick.set(chart_shell::calendar_pick_callback(
        callbacks.set_time_range, reactive::create_signal(std::optional<std::pair<double, double>>{}),
        reactive::create_signal(std::optional<std::pair<double, double>>{}), reactive::create_signal(false),
        nullptr));

    const core::Date today = ui_context::today();
    const core::Date day{std::chrono::sys_days(today) - std::chrono::days(14)};
    const auto bounds = date_range_inputs::effective_bounds(s.chart.calendar_range.get_untracked(), today);
    expected = TimeRange{TimeRange::Kind::Custom, std::min(bounds.start, day), std::max(bounds.start, day)};

    date_range_inputs::calendar_button_click(s.chart.calendar_target, date_range_inputs::RangeBound::End);
    QWidget& window = app.window();
    auto* layer = window.findChild<QWidget*>(QStringLiteral("range-calendar"));
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(app.wait_until([&] { return layer->isVisible(); }));
    auto* title = window.findChild<ui::toolkit::TextLabel*>(QStringLiteral("range-calendar-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Pick end date"));
    // The calendar opens on the end's month; two weeks back may lie in the month before.
    if (day.month() != bounds.end.month()) {
      auto* back = window.findChild<QWidget*>(QStringLiteral("range-calendar-back"));
      ASSERT_NE(back, nullptr);
      QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    }
    const core::Date shown = chart_calendar_overlay::first_of_month(day);
    ASSERT_TRUE(app.wait_until([&] { return s.chart.calendar_month.get_untracked() == shown; }));
    QApplication::processEvents();
    // The left grid's labels run in the order of its 42 days; a rebuilt grid's old cells
    // stay, hidden, until their deletion runs.
    QList<ui::toolkit::TextLabel*> labels;
    for (auto* label : window.findChild<QWidget*>(QStringLiteral("range-calendar-grids"))
                           ->findChildren<ui::toolkit::TextLabel*>()) {
      if (label->isVisibleTo(&window)) labels.push_back(label);
    }
    ASSERT_GE(labels.size(), static_cast<qsizetype>(components::kDayCells));
    const auto cells = components::day_cells(shown);
    ui::toolkit::TextLabel* target = nullptr;
    for (size_t i = 0; i < cells.size(); ++i)
      if (cells[i].date == day) target = labels[static_cast<qsizetype>(i)];
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    ASSERT_TRUE(app.wait_until([&] { return pane_range() == expected; }));
    EXPECT_EQ(s.chart.calendar_target.get_untracked(), state::CalendarTarget::None);
    ASSERT_TRUE(app.wait_until([&] { return !layer->isVisible(); }));

    // Reopened, Escape closes without a change.
    date_range_inputs::calendar_button_click(s.chart.calendar_target, date_range_inputs::RangeBound::Start);
    ASSERT_TRUE(app.wait_until([&] { return layer->isVisible(); }));
    QTest::keyClick(layer, Qt::Key_Escape);
    ASSERT_TRUE(app.wait_until(
        [&] { return s.chart.calendar_target.get_untracked() == state::CalendarTarget::None; }));
    EXPECT_EQ(pane_range(), expected);

    ASSERT_TRUE(app.wait_until([&] {
      auto stored = data::repo::load_workspace(app.repository(), id);
      return stored && stored->panes.at(0).time_range == expected;
    }));
    s.chart.calendar_on_pick.set(nullptr);
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;

  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] { return s.chart.workspaces.get_untracked().contains(id); }));
    EXPECT_EQ(s.chart.workspaces.get_untracked().at(id).panes.at(0).time_range, expected);
  });
  ASSERT_TRUE(second.clean()) << second.error << " status " << second.status;
}

TEST(ChartRangesEndToEnd, TheRangeKeysTurnTheRangeAPresetButtonGaveThePane) {
  Harness harness(Seed::S);
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Chart);
    QWidget& window = app.window();
    ASSERT_TRUE(app.wait_until([&] { return s.chart.current_workspace.get_untracked().has_value(); }));
    const core::WorkspaceId id = *s.chart.current_workspace.get_untracked();
    const auto pane_range = [&] {
      const core::ChartWorkspace ws = s.chart.workspaces.get_untracked().at(id);
      return ws.panes.at(0).time_range.value_or(ws.time_range).kind;
    };
    // The footer's preset button reading `text` that a press at its centre reaches.
    const auto preset = [&](const QString& text) -> QWidget* {
      for (auto* label : window.findChildren<ui::toolkit::TextLabel*>(QStringLiteral("range-preset")))
        if (label->isVisible() && label->text() == text &&
            window.childAt(ui::test_support::centre_in_window(label)) == label)
          return label;
      return nullptr;
    };
    ASSERT_TRUE(app.wait_until([&] { return preset(QStringLiteral("1M")) != nullptr; }));
    QWidget* month = preset(QStringLiteral("1M"));
    QTest::mouseClick(month, Qt::LeftButton, {}, month->rect().center());
    ASSERT_TRUE(app.wait_until([&] { return pane_range() == TimeRange::Kind::Month1; }));
    ASSERT_TRUE(s.chart.workspaces.get_untracked().at(id).panes.at(0).time_range.has_value());

    const auto press = [&](char key) {
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
      QTest::keyClick(target, key);
    };
    const struct {
      char key;
      TimeRange::Kind shown;
    } steps[] = {
        {']', TimeRange::Kind::Month3}, {'[', TimeRange::Kind::Month1}, {'[', TimeRange::Kind::Day5}};
    for (const auto& step : steps) {
      press(step.key);
      ASSERT_TRUE(app.wait_until([&] { return pane_range() == step.shown; })) << step.key;
    }
    ASSERT_TRUE(app.wait_until([&] {
      auto stored = data::repo::load_workspace(app.repository(), id);
      return stored && stored->panes.at(0).time_range &&
             stored->panes.at(0).time_range->kind == TimeRange::Kind::Day5;
    }));
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
}

}  // namespace
}  // namespace vek::app::testing
