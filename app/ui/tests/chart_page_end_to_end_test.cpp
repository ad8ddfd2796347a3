// The chart page as a new user meets it: the real `vek` on the generated M portfolio, a tab
// added with "+", two panes side by side from the tool rail, the divider dragged, a pane
// selected and found again after switching tabs away and back, the drawing rail collapsed
// and Candles chosen from the chart-type button; after a restart the tabs, the layout, the
// ratio, the collapsed rail and the chart type come back, the type change logged once; on
// the inspector's Objects tab a drawing locked, unlocked and deleted and an indicator
// hidden, all still so after a restart. (An aged ticker's refresh and the Events toggle are
// tried against a loopback market-data service in chart_stale_refresh_end_to_end_test.cpp.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QTest>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/chart/drawing_overlay_view.h"
#include "app/ui/tests/held_workspace.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"
#include "core/chart/drawing.h"
#include "core/decimal.h"
#include "data/repo/repository.h"
#include "data/repo/workspaces.h"

namespace vek::app::testing {
namespace {

using ui::test_support::visible_named;
using ui::toolkit::TextLabel;

// The shown label reading `text` inside the named view.
QWidget* label_in(QWidget& root, const QString& parent, const QString& text) {
  // Gives null while the view is hidden and while no visible label matches the whole text, so it
  // can be polled as a wait condition.
  QWidget* box = visible_named(root, parent);
  if (!box) return nullptr;
  for (TextLabel* l : box->findChildren<TextLabel*>())
    if (l->isVisible() && l->text() == text) return l;
  return nullptr;
}

// A failed connection or query counts as 0, the same as an empty log, so callers compare against a
// count taken earlier in the run.
size_t type_changes(data::SqliteRepository& repo) {
  auto conn = repo.connection();
  if (!conn) return 0;
  auto rows = (*conn)->query("SELECT action FROM audit_log WHERE action = 'chart.type_changed'");
  return rows ? rows->size() : 0;
}

// Returns a copy, so a caller's value stays as it was when later edits change the signal. It is
// empty both when no workspace is current and when the current id has no entry in the map.
std::optional<core::ChartWorkspace> shown_workspace(const state::AppState& s) {
  const auto id = s.chart.current_workspace.get_untracked();
  if (!id) return std::nullopt;
  const auto map = s.chart.workspaces.get_untracked();
  const auto it = map.find(*id);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// The first run clicks through the page and records the new tab's id, the counts before it and the
// divider's ratio in the variables out here; the second run checks the loaded state against them.
// Within the first run the steps build on one another: the two panes are needed for the divider
// and the selection, and the selection decides which pane gets the candles.
TEST(ChartPageEndToEnd, TabsLayoutSplitAndSelectionAsANewUserUsesThem) {
  Harness harness(Seed::M);
  std::optional<core::WorkspaceId> added;
  size_t tabs_before = 0;
  size_t changes_before = 0;
  float ratio = 0;
  EXPECT_TRUE(
      harness
          .run([&](Running& app) {
            ASSERT_TRUE(app.wait_for_startup());
            const state::AppState& s = app.state();
            app.open(state::View::Chart);
            QWidget& window = app.window();
            ASSERT_TRUE(
                app.wait_until([&] { return visible_named(window, QStringLiteral("chart-tab-row")); }));
            // Both counts are taken before the first click, so the checks hold whatever number of
            // tabs and type changes the portfolio starts with.
            tabs_before = s.chart.workspace_list.get_untracked().size();
            changes_before = type_changes(app.repository());
            const auto first = s.chart.current_workspace.get_untracked();

            // The button is found by its text within the tab row, so a "+" elsewhere in the window
            // does not match.
            QWidget* plus = label_in(window, QStringLiteral("chart-tab-row"), QStringLiteral("+"));
            ASSERT_TRUE(plus);
            QTest::mouseClick(plus, Qt::LeftButton);
            ASSERT_TRUE(app.wait_until(
                [&] { return s.chart.workspace_list.get_untracked().size() == tabs_before + 1; }));
            // Adding a tab also makes it current, which is how the test learns its id; the
            // comparison with `first` shows that the current tab really changed.
            added = s.chart.current_workspace.get_untracked();
            ASSERT_TRUE(added);
            EXPECT_NE(added, first);

            // Two panes side by side from the tool rail (its second layout button).
            const auto layout_button = [&]() -> QWidget* {
              QWidget* rail = visible_named(window, QStringLiteral("tool-rail"));
              if (!rail) return nullptr;
              const auto buttons = rail->findChildren<QWidget*>(QStringLiteral("rail-layout"));
              // The position in the list picks the layout, so the lambda gives null until exactly
              // five buttons exist; a rail with another number of them makes the wait below time
              // out instead of clicking the wrong one.
              return buttons.size() == 5 ? buttons[1] : nullptr;
            };
            ASSERT_TRUE(app.wait_until([&] { return layout_button(); }));
            QTest::mouseClick(layout_button(), Qt::LeftButton);
            // Waits for the model and the view together: the layout is set in the workspace, and
            // the splitter must also be on screen before it can be dragged.
            ASSERT_TRUE(app.wait_until([&] {
              const auto ws = shown_workspace(s);
              return ws && ws->layout == core::LayoutPreset::TwoHorizontal &&
                     visible_named(window, QStringLiteral("pane-splitter"));
            }));

            // The divider dragged 100 px to the right.
            auto* divider = static_cast<QWidget*>(visible_named(window, QStringLiteral("pane-splitter")));
            const QPoint at(2, 100);
            // The divider moves during the drag, so its position is measured in the window's
            // coordinates, which stay put.
            const int x0 = divider->mapTo(&window, QPoint(0, 0)).x();
            // Sent to the divider as the window does while the divider holds the pointer.
            const auto send = [divider](QEvent::Type type, QPointF local, Qt::MouseButtons held) {
              QMouseEvent e(type, local, divider->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
              QApplication::sendEvent(divider, &e);
            };
            send(QEvent::MouseButtonPress, at, Qt::LeftButton);
            send(QEvent::MouseMove, QPointF(at.x() + 100, at.y()), Qt::LeftButton);
            QApplication::processEvents();
            // The distance the divider really travelled; it need not equal the 100 px of the
            // pointer, so the check below asks for more than half of that.
            const int moved = divider->mapTo(&window, QPoint(0, 0)).x() - x0;
            EXPECT_GT(moved, 50);
            // The pointer stays where it was in the window while the divider has moved under it,
            // so its local x shrinks by `moved`. With a move of 90 the release lands at 2 + 100 -
            // 90 = 12; without the subtraction it would count as a further drag to the right.
            send(QEvent::MouseButtonRelease, QPointF(at.x() + 100 - moved, at.y()), Qt::NoButton);
            // The ratio is optional in the workspace, so its presence is tested before its value.
            // The 0.55 asks for a split clearly past the middle.
            ASSERT_TRUE(app.wait_until([&] {
              const auto ws = shown_workspace(s);
              return ws && ws->splits.vertical && *ws->splits.vertical > 0.55f;
            }));
            // Kept for the restart, which must load this same ratio.
            ratio = *shown_workspace(s)->splits.vertical;

            // Pane 1 selected, then another tab and back: the selection is found again.
            QWidget* second = visible_named(window, QStringLiteral("pane-frame-1"));
            ASSERT_TRUE(second);
            QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
            // Selections are kept in a map by workspace; the entry has to exist before the `at`
            // below, which throws for a missing key.
            ASSERT_TRUE(
                app.wait_until([&] { return s.chart.pane_selections.get_untracked().count(*added) > 0; }));
            EXPECT_EQ(s.chart.pane_selections.get_untracked().at(*added).primary, 1u);

            // The arrows move the selection and the frames show it: 2 for the primary pane, 1.5
            // for another selected one, 1 for the rest. Shift+Left takes the left pane in beside
            // the selected one and again out; Left moves there alone and Right back.
            const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
              // Keys go to the widget that holds the focus, as typed ones would, and to the window
              // when nothing does.
              QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
              QTest::keyClick(target, key, modifiers);
            };
            // Both frames are found again on each poll, so a rebuilt pane is no problem. The
            // widths 1, 1.5 and 2 are exact in binary, which makes comparing them with == sound.
            const auto frames_show = [&](double left, double right) {
              return app.wait_until([&] {
                auto* a =
                    static_cast<ui::toolkit::View*>(visible_named(window, QStringLiteral("pane-frame-0")));
                auto* b =
                    static_cast<ui::toolkit::View*>(visible_named(window, QStringLiteral("pane-frame-1")));
                return a && b && a->base_style().border_top.width == left &&
                       b->base_style().border_top.width == right;
              });
            };
            // The frames must show the click's selection before the first key is sent, otherwise
            // the key could act on an older state.
            ASSERT_TRUE(frames_show(1, 2));
            press(Qt::Key_Left, Qt::ShiftModifier);
            ASSERT_TRUE(app.wait_until([&] {
              // Pane 0 joins the selected set while pane 1 stays primary, so the frames read 1.5
              // on the left and 2 on the right.
              return s.chart.pane_selections.get_untracked().at(*added) == state::PaneSelection{1, {0, 1}};
            }));
            EXPECT_TRUE(frames_show(1.5, 2));
            press(Qt::Key_Left, Qt::ShiftModifier);
            ASSERT_TRUE(app.wait_until(
                [&] { return s.chart.pane_selections.get_untracked().at(*added) == state::single_pane(1); }));
            EXPECT_TRUE(frames_show(1, 2));
            // Without Shift the selection moves instead of growing: the left frame turns to 2 and
            // the right one falls back to 1.
            press(Qt::Key_Left, Qt::NoModifier);
            EXPECT_TRUE(frames_show(2, 1));
            press(Qt::Key_Right, Qt::NoModifier);
            EXPECT_TRUE(frames_show(1, 2));
            EXPECT_EQ(s.chart.pane_selections.get_untracked().at(*added), state::single_pane(1));
            const auto& list = s.chart.workspace_list.get_untracked();
            ASSERT_GE(list.size(), 2u);
            // The first listed tab serves as the other one, which relies on the added tab standing
            // later in the list. The name finds its label and the id tells when the switch has
            // happened.
            const std::string other_name = list.front().name;
            const core::WorkspaceId other = list.front().id;
            ASSERT_TRUE(
                label_in(window, QStringLiteral("chart-tab-row"), QString::fromStdString(other_name)));
            QTest::mouseClick(
                label_in(window, QStringLiteral("chart-tab-row"), QString::fromStdString(other_name)),
                Qt::LeftButton);
            ASSERT_TRUE(app.wait_until([&] { return s.chart.current_workspace.get_untracked() == other; }));
            // The way back sets the signal directly; the click above has already covered switching
            // through the tab row.
            s.chart.current_workspace.set(*added);
            ASSERT_TRUE(app.wait_until([&] {
              const auto ws = shown_workspace(s);
              return ws && ws->id == *added && visible_named(window, QStringLiteral("pane-frame-1"));
            }));
            // The page's selection is the remembered one.
            EXPECT_EQ(s.chart.pane_selections.get_untracked().at(*added).primary, 1u);
            // The remembered selection must also reach the rebuilt frame, where a width of 2 marks
            // the primary pane.
            EXPECT_TRUE(app.wait_until([&] {
              auto* frame =
                  static_cast<ui::toolkit::View*>(visible_named(window, QStringLiteral("pane-frame-1")));
              return frame && frame->base_style().border_top.width == 2;
            }));

            // The drawing rail collapsed to its stub.
            QWidget* drawing = visible_named(window, QStringLiteral("drawing-rail"));
            ASSERT_TRUE(drawing);
            // Searched inside the drawing rail, so a collapse button of the same name in another
            // rail would not be taken.
            QWidget* collapse = drawing->findChild<QWidget*>(QStringLiteral("rail-collapse"));
            ASSERT_TRUE(collapse);
            QTest::mouseClick(collapse, Qt::LeftButton);
            ASSERT_TRUE(
                app.wait_until([&] { return visible_named(window, QStringLiteral("drawing-rail-stub")); }));
            // The stub shows the effect on screen; this flag is what the restart is checked
            // against.
            EXPECT_TRUE(s.chart.drawings_rail_collapsed.get_untracked());

            // Candles from the chart-type button's menu, for the selected pane.
            QWidget* type_button = visible_named(window, QStringLiteral("chart-type-button"));
            ASSERT_TRUE(type_button);
            QTest::mouseClick(type_button, Qt::LeftButton);
            ASSERT_TRUE(app.wait_until([&] {
              return label_in(window, QStringLiteral("chart-type-menu"), QStringLiteral("Candles"));
            }));
            QTest::mouseClick(label_in(window, QStringLiteral("chart-type-menu"), QStringLiteral("Candles")),
                              Qt::LeftButton);
            // Pane 1 is still primary from the steps above, so the type must land there; the
            // restart checks that pane 0 kept Line.
            ASSERT_TRUE(app.wait_until([&] {
              const auto ws = shown_workspace(s);
              return ws && ws->panes.size() == 2 &&
                     ws->panes[1].chart_type.kind == core::ChartType::Kind::Candlestick;
            }));
            EXPECT_TRUE(
                app.wait_until([&] { return !visible_named(window, QStringLiteral("chart-type-menu")); }));
            EXPECT_TRUE(label_in(window, QStringLiteral("chart-type-button"), QStringLiteral("Candles")));
            // The pane changes in memory before its audit row is certain to be stored. Waiting
            // here keeps the run from ending early, and the exact count rules out a change logged
            // twice by then.
            ASSERT_TRUE(app.wait_until([&] { return type_changes(app.repository()) == changes_before + 1; }));
          })
          .clean());
  // A failed ASSERT inside the run leaves just its lambda, so the test would still get here; this
  // stops it before the second run dereferences an empty id.
  ASSERT_TRUE(added);

  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(app.wait_for_startup());
                    const state::AppState& s = app.state();
                    const auto map = s.chart.workspaces.get_untracked();
                    EXPECT_EQ(s.chart.workspace_list.get_untracked().size(), tabs_before + 1);
                    const auto it = map.find(*added);
                    ASSERT_NE(it, map.end());
                    EXPECT_EQ(it->second.layout, core::LayoutPreset::TwoHorizontal);
                    ASSERT_TRUE(it->second.splits.vertical);
                    // Compared with a tolerance of a few units in the last place, as the float has
                    // been through storage and back.
                    EXPECT_FLOAT_EQ(*it->second.splits.vertical, ratio);
                    ASSERT_EQ(it->second.panes.size(), 2u);
                    EXPECT_EQ(it->second.panes[1].chart_type.kind, core::ChartType::Kind::Candlestick);
                    EXPECT_EQ(it->second.panes[0].chart_type.kind, core::ChartType::Kind::Line);
                    // Loading the workspaces must not log the type change a second time.
                    EXPECT_EQ(type_changes(app.repository()), changes_before + 1);
                    EXPECT_TRUE(s.chart.drawings_rail_collapsed.get_untracked());
                    // The added tab is made current before the page opens, since the splitter
                    // waited for below belongs to its two-pane layout.
                    s.chart.current_workspace.set(*added);
                    app.open(state::View::Chart);
                    QWidget& window = app.window();
                    EXPECT_TRUE(app.wait_until(
                        [&] { return visible_named(window, QStringLiteral("pane-splitter")); }));
                    // Checked as a pair: the stub takes the rail's place, so finding the stub
                    // beside a visible rail would mean the collapse was only half restored.
                    EXPECT_TRUE(visible_named(window, QStringLiteral("drawing-rail-stub")));
                    EXPECT_FALSE(visible_named(window, QStringLiteral("drawing-rail")));
                  })
                  .clean());
}

// Gives 0 for a failed read as well as for no rows; the caller relies on the difference between
// two counts.
size_t indicator_adds(data::SqliteRepository& repo) {
  auto conn = repo.connection();
  if (!conn) return 0;
  auto rows = (*conn)->query("SELECT action FROM audit_log WHERE action = 'chart.indicator_added'");
  return rows ? rows->size() : 0;
}

// A held ticker charted, the inspector's Indicators tab opened, "rsi" typed and RSI clicked:
// the pane gets its RSI, stored with one "chart.indicator_added"; "i" opens RSI's
// documentation and Escape closes it.
void indicator_from_the_inspector(Running& app, const std::string& target) {
  // Needs a running program with its startup finished. It leaves the indicator in the pane, and
  // its ASSERTs return to the caller without stopping the caller's own steps.
  const state::AppState& s = app.state();
  app.open(state::View::Chart);
  QWidget& window = app.window();
  ASSERT_TRUE(app.wait_until([&] { return visible_named(window, QStringLiteral("chart-tab-row")); }));
  // The ticker is asked for through the request signal, and the wait then looks at the workspace
  // itself. It wants exactly one pane with one symbol, because the steps below address pane 0.
  s.chart.symbol_request.set(target);
  ASSERT_TRUE(app.wait_until([&] {
    const auto ws = shown_workspace(s);
    return ws && ws->panes.size() == 1 && ws->panes[0].symbols.size() == 1 &&
           ws->panes[0].symbols[0].text == target;
  }));
  const size_t adds_before = indicator_adds(app.repository());
  // The tab is chosen before the inspector opens, so it opens on the indicators straight away.
  s.chart.inspector_tab.set(state::InspectorTab::Indicators);
  s.chart.inspector_open.set(true);
  ASSERT_TRUE(app.wait_until([&] { return visible_named(window, QStringLiteral("indicator-filter")); }));
  auto* filter =
      static_cast<ui::components::TextInput*>(visible_named(window, QStringLiteral("indicator-filter")));
  // Nothing here clicks the filter: it has to take the focus by itself on opening, and the typing
  // waits for that.
  ASSERT_TRUE(app.wait_until([&] { return QApplication::focusWidget() == filter->editor(); }));
  QTest::keyClicks(filter->editor(), QStringLiteral("rsi"));
  // Re-found after each wait: the catalog is rebuilt by the filter.
  ASSERT_TRUE(app.wait_until([&] {
    // The RSI row may be there before the filter has acted, so the missing SMA row is what shows
    // that the list was narrowed.
    return visible_named(window, QStringLiteral("catalog-row-RSI")) &&
           !visible_named(window, QStringLiteral("catalog-row-SMA"));
  }));
  QTest::mouseClick(visible_named(window, QStringLiteral("catalog-row-RSI")), Qt::LeftButton, Qt::NoModifier,
                    QPoint(20, 10));
  // Exactly one indicator is expected, which relies on the pane having had none. The target is
  // checked too: RSI goes in a panel of its own, not over the prices.
  ASSERT_TRUE(app.wait_until([&] {
    const auto ws = shown_workspace(s);
    return ws && ws->panes.size() == 1 && ws->panes[0].indicators.size() == 1 &&
           ws->panes[0].indicators[0].kind == core::IndicatorKind::Rsi &&
           ws->panes[0].indicators[0].target == core::IndicatorTarget::Separate;
  }));
  // The count is read from the repository, so this also waits for the row to be written.
  ASSERT_TRUE(app.wait_until([&] { return indicator_adds(app.repository()) == adds_before + 1; }));
  EXPECT_TRUE(app.wait_until(
      [&] { return label_in(window, QStringLiteral("indicator-active"), QStringLiteral("RSI(14)")); }));

  QWidget* info = visible_named(window, QStringLiteral("catalog-info-RSI"));
  ASSERT_TRUE(info);
  QTest::mouseClick(info, Qt::LeftButton);
  ASSERT_TRUE(app.wait_until([&] { return visible_named(window, QStringLiteral("indicator-docs-card")); }));
  EXPECT_TRUE(label_in(window, QStringLiteral("indicator-docs-card"),
                       QStringLiteral("Relative Strength Index (RSI)")));
  // The info button adds nothing.
  EXPECT_EQ(shown_workspace(s)->panes[0].indicators.size(), 1u);
  // Escape where the keyboard is: the filter still holds the focus.
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : &window, Qt::Key_Escape);
  ASSERT_TRUE(app.wait_until([&] { return !visible_named(window, QStringLiteral("indicator-docs-card")); }));
  // Closing has to clear both the open flag and the kind shown. The second click below, on the
  // same kind, then checks that the card can be opened again.
  EXPECT_FALSE(s.chart.indicator_docs_open.get_untracked());
  EXPECT_EQ(s.chart.documentation_kind.get_untracked(), state::kNoDocumentation);
  // The same info button opens the card again.
  info = visible_named(window, QStringLiteral("catalog-info-RSI"));
  // Found anew because the earlier pointer may belong to a row that has since been rebuilt.
  ASSERT_TRUE(info);
  QTest::mouseClick(info, Qt::LeftButton);
  ASSERT_TRUE(app.wait_until([&] { return visible_named(window, QStringLiteral("indicator-docs-card")); }));
  // The focus is read again after the card opened, as it may have moved since the first Escape.
  focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : &window, Qt::Key_Escape);
  ASSERT_TRUE(app.wait_until([&] { return !visible_named(window, QStringLiteral("indicator-docs-card")); }));
}

// The shown pane overlay once its plot is laid out over loaded data.
ui::chart::DrawingOverlay* ready_overlay(QWidget& window) {
  // Null until some overlay passes every test, so callers poll it, and they call it again after a
  // change instead of keeping an old pointer.
  for (auto* o : window.findChildren<ui::chart::DrawingOverlay*>(QStringLiteral("pane-drawings"))) {
    if (!o->isVisible()) continue;
    const auto& ov = o->overlay();
    const auto spec = ov.spec.get_untracked();
    // A transform alone shows that the plot has a layout; the first series must also have more
    // than 20 points, so an empty or barely filled chart does not count as ready. The tests run in
    // this order because the later ones dereference what the earlier ones found.
    if (ov.transform.get_untracked() && spec && !spec->series.empty() && spec->series[0].points &&
        spec->series[0].points->size() > 20)
      return o;
  }
  return nullptr;
}

// The stored drawing rows of a workspace: id to payload.
std::map<std::string, std::string> stored_drawings(data::SqliteRepository& repo,
                                                   const std::string& workspace) {
  std::map<std::string, std::string> out;
  auto conn = repo.connection();
  if (!conn) return out;
  // The workspace id is bound as a parameter, so its text needs no quoting.
  auto rows = (*conn)->query("SELECT id, payload FROM drawings WHERE workspace_id = ?",
                             {data::sql::Value(workspace)});
  // A failed query looks the same as a workspace without drawings; the callers wait for or assert
  // an exact number of rows, so it cannot pass for success.
  if (!rows) return out;
  for (const auto& r : *rows)
    out[r.get<std::string>("id").value_or("")] = r.get<std::string>("payload").value_or("");
  return out;
}

// A trend line drawn, moved and duplicated on a held ticker, which then takes an indicator
// from the inspector; the lines come back after a restart.
// With a drawing's menu open: each colour's dot is painted in the colour it names.
void each_colour_dot_reads_its_colour(Running& app) {
  const auto dot_of = [&](const QString& label) -> QColor {
    for (QWidget* row : app.window().findChildren<QWidget*>(QStringLiteral("context-menu-row"))) {
      if (!row->isVisible()) continue;
      const auto labels = row->findChildren<TextLabel*>();
      auto* dot = row->findChild<ui::toolkit::View*>(QStringLiteral("context-menu-swatch"));
      // The row's last label is the one compared, and a row without a swatch is passed over, so
      // entries of the menu that carry no colour cannot match.
      if (labels.empty() || labels.back()->text() != label || !dot) continue;
      const auto fill = dot->effective_style().background;
      // The opacity is left out: the colour is built from red, green and blue alone. With no fill
      // the result is an invalid QColor, which equals none of the expected colours, so the wait
      // goes on.
      return fill ? QColor(fill->r, fill->g, fill->b) : QColor();
    }
    return {};
  };
  // The hex text is read by QColor as pairs of digits: "#ef4444" is red 239, green 68 and blue 68.
  const std::pair<const char*, const char*> swatches[] = {
      {"Color: Red", "#ef4444"}, {"Color: Green", "#10b981"}, {"Color: Amber", "#f59e0b"}};
  // EXPECT keeps the loop going after a mismatch, so one run reports on all three colours, with
  // the colour found beside the label.
  for (const auto& [label, hex] : swatches)
    EXPECT_TRUE(app.wait_until([&] { return dot_of(QString::fromUtf8(label)) == QColor(hex); },
                               std::chrono::seconds(5)))
        << label << " reads " << dot_of(QString::fromUtf8(label)).name().toStdString();
}

// The first run draws, drags and duplicates through real mouse events and keeps the two lines in
// `drawn`; the second compares them with the loaded pane and with the raw rows. The mouse target
// changes with the tool: the chart takes the clicks while drawing, the overlay while a line is
// moved or its menu opened.
TEST(ChartPageEndToEnd, TrendLineDrawnMovedAndDuplicatedComesBackAfterARestartBesideAnIndicator) {
  Harness harness(Seed::M);
  std::string ticker;
  // The ticker is read from the repository before the program starts, so the chart is asked for
  // something the portfolio holds and has a series to plot.
  ASSERT_TRUE(
      harness.with_repository([&](data::SqliteRepository& repo) { ticker = first_held_ticker(repo); }));
  ASSERT_FALSE(ticker.empty());
  std::optional<core::WorkspaceId> workspace;
  std::vector<core::Drawing> drawn;
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(app.wait_for_startup());
                    const state::AppState& s = app.state();
                    app.open(state::View::Chart);
                    QWidget& window = app.window();
                    s.chart.symbol_request.set(ticker);
                    // The overlay has to be ready as well as the symbol set: the click positions
                    // below come from its transform.
                    ASSERT_TRUE(app.wait_until([&] {
                      const auto ws = shown_workspace(s);
                      return ws && ws->panes.size() == 1 && !ws->panes[0].symbols.empty() &&
                             ws->panes[0].symbols[0].text == ticker && ready_overlay(window);
                    }));
                    workspace = s.chart.current_workspace.get_untracked();
                    const auto pane_drawings = [&] {
                      const auto ws = shown_workspace(s);
                      // A missing workspace or pane reads as no drawings, so the lambda can be
                      // polled at any moment.
                      return ws && !ws->panes.empty() ? ws->panes[0].drawings : std::vector<core::Drawing>{};
                    };

                    // The trend-line tool: two clicks on the chart.
                    s.chart.drawing_tool.set(1);
                    // While a drawing tool is active the overlay lets the mouse through, so the
                    // clicks have to go to the chart underneath. Clicking before the switch would
                    // reach a layer still set up for selecting.
                    ASSERT_TRUE(app.wait_until([&] {
                      auto* o = ready_overlay(window);
                      return o && o->testAttribute(Qt::WA_TransparentForMouseEvents);
                    }));
                    // The chart is looked up from the overlay's parent, which ties it to the same
                    // pane as the overlay that was found ready.
                    auto* chart = ready_overlay(window)->parentWidget()->findChild<QWidget*>(
                        QStringLiteral("pane-chart"));
                    ASSERT_TRUE(chart);
                    const auto t = *ready_overlay(window)->overlay().transform.get_untracked();
                    // The points are fractions of the plot area, so they fall inside it at any
                    // window size. For a plot from x 50 to 850 and y 20 to 420, `a` is (290, 180)
                    // and `b` is (530, 260).
                    const QPoint a(static_cast<int>(t.left + (t.right - t.left) * 0.3),
                                   static_cast<int>(t.top + (t.bottom - t.top) * 0.4));
                    const QPoint b(static_cast<int>(t.left + (t.right - t.left) * 0.6),
                                   static_cast<int>(t.top + (t.bottom - t.top) * 0.6));
                    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, a);
                    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, b);
                    // One line after two clicks: the first click sets an end and the second
                    // finishes the drawing. The exact count relies on the pane starting without
                    // drawings.
                    ASSERT_TRUE(app.wait_until([&] { return pane_drawings().size() == 1; }));
                    const core::Drawing created = pane_drawings()[0];
                    EXPECT_EQ(created.kind, core::Drawing::Kind::TrendLine);

                    // Back to the pointer: the line dragged 60 px to the right.
                    s.chart.drawing_tool.set(0);
                    // The pointer tool gives the mouse back to the overlay, which is why the drag
                    // below is sent there.
                    ASSERT_TRUE(app.wait_until([&] {
                      auto* o = ready_overlay(window);
                      return o && !o->testAttribute(Qt::WA_TransparentForMouseEvents);
                    }));
                    auto* overlay = ready_overlay(window);
                    // The middle of the two ends lies on the line, so the press hits it away from
                    // both ends. With the points (290, 180) and (530, 260) it is (410, 220).
                    const QPoint mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
                    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, mid);
                    // The drag goes in two moves of 30 px, as a pointer would travel, and is
                    // released where the second one ended.
                    QTest::mouseMove(overlay, mid + QPoint(30, 0));
                    QTest::mouseMove(overlay, mid + QPoint(60, 0));
                    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, mid + QPoint(60, 0));
                    ASSERT_TRUE(app.wait_until([&] {
                      // Further right on the chart is later in time, so a start later than the
                      // original shows that the drag was committed. The count must stay at 1:
                      // moving edits the line and adds none.
                      return pane_drawings().size() == 1 && pane_drawings()[0].from.ts > created.from.ts;
                    }));

                    // Duplicate from the line's menu.
                    overlay = ready_overlay(window);
                    // The overlay was looked up again after the commit, and that lookup can give
                    // null while the chart is being redrawn.
                    ASSERT_TRUE(overlay);
                    // The line now lies 60 px further right, so its middle does too; the old point
                    // could miss it.
                    QTest::mousePress(overlay, Qt::RightButton, Qt::NoModifier, mid + QPoint(60, 0));
                    const auto duplicate_row = [&]() -> QWidget* {
                      for (QWidget* row : window.findChildren<QWidget*>(QStringLiteral("context-menu-row"))) {
                        if (!row->isVisible()) continue;
                        for (TextLabel* l : row->findChildren<TextLabel*>())
                          if (l->text() == QStringLiteral("Duplicate")) return row;
                      }
                      return nullptr;
                    };
                    ASSERT_TRUE(app.wait_until([&] { return duplicate_row(); }));
                    // Runs here because the menu must still be open; choosing Duplicate is the
                    // last thing done with it.
                    each_colour_dot_reads_its_colour(app);
                    QTest::mouseClick(duplicate_row(), Qt::LeftButton);
                    ASSERT_TRUE(app.wait_until([&] { return pane_drawings().size() == 2; }));
                    drawn = pane_drawings();
                    // The copy needs an id of its own: the stored rows are keyed by id, and a
                    // shared one would leave one entry for two lines.
                    EXPECT_NE(drawn[0].id, drawn[1].id);
                    EXPECT_FALSE(drawn[1].locked);
                    // The lines exist in memory before they are stored, so both rows are awaited;
                    // the restart has nothing else to load them from.
                    ASSERT_TRUE(app.wait_until(
                        [&] { return stored_drawings(app.repository(), workspace->str()).size() == 2; }));

                    // The same chart takes an indicator; the restart below reads only the drawings.
                    SCOPED_TRACE("an indicator from the inspector and its documentation");
                    // The pane already shows this ticker, so the request inside leaves the one
                    // pane and one symbol that the helper waits for.
                    indicator_from_the_inspector(app, ticker);
                  })
                  .clean());
  ASSERT_TRUE(workspace);
  // The second run indexes `drawn` by position, so its size is settled here even if the first run
  // stopped early.
  ASSERT_EQ(drawn.size(), 2u);

  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(app.wait_for_startup());
                    const state::AppState& s = app.state();
                    const auto map = s.chart.workspaces.get_untracked();
                    const auto it = map.find(*workspace);
                    ASSERT_NE(it, map.end());
                    ASSERT_EQ(it->second.panes.size(), 1u);
                    const auto& back = it->second.panes[0].drawings;
                    ASSERT_EQ(back.size(), 2u);
                    // Compared by position: the order of the drawings has to survive the restart,
                    // not just the set of them.
                    for (size_t i = 0; i < 2; ++i)
                      EXPECT_TRUE(core::drawing::drawings_equal(back[i], drawn[i])) << i;
                    // The rows are checked besides the loaded pane, so a loader that filled gaps
                    // or altered values would not hide a wrong payload.
                    const auto rows = stored_drawings(app.repository(), workspace->str());
                    ASSERT_EQ(rows.size(), 2u);
                    for (const core::Drawing& d : drawn) {
                      // Asserted first because `at` throws on a missing key, which would end the
                      // test without naming the drawing.
                      ASSERT_TRUE(rows.count(d.id.str())) << d.id.str();
                      EXPECT_EQ(rows.at(d.id.str()), core::drawing::payload(d));
                    }
                  })
                  .clean());
}

// The chart actions of the audit log, oldest first.
std::vector<std::string> chart_actions(data::SqliteRepository& repo) {
  std::vector<std::string> out;
  auto conn = repo.connection();
  if (!conn) return out;
  auto rows = (*conn)->query("SELECT action FROM audit_log WHERE action LIKE 'chart.%' ORDER BY rowid");
  // The row id gives the order of insertion, which the last check of the Objects test depends on.
  if (!rows) return out;
  for (const auto& r : *rows) out.push_back(r.get<std::string>("action").value_or(""));
  return out;
}

// A workspace with two drawings and two indicators on a held ticker: on the inspector's
// Objects tab a drawing is locked (its delete then does nothing), unlocked and deleted, and an
// indicator hidden; after a restart the drawing is gone, the indicator hidden, the audit rows
// in the order of the clicks.
TEST(ChartPageEndToEnd, ObjectsTabLocksDeletesAndHides) {
  // The workspace is stored before the first start, so the clicks begin from known drawings and
  // indicators. The first run makes four changes through the Objects tab, each awaited in the
  // workspace; the second reads the result back and compares the four new audit rows with the
  // order of the clicks.
  Harness harness(Seed::M);
  const core::WorkspaceId id("ws-objects-check");
  ASSERT_TRUE(harness.with_repository([&](data::SqliteRepository& repo) {
    const std::string ticker = first_held_ticker(repo);
    ASSERT_FALSE(ticker.empty());
    core::ChartWorkspace ws = one_pane_workspace(id, "Objects check", ticker);
    core::Pane& pane = ws.panes.front();
    for (const char* d : {"d-line", "d-level"}) {
      core::Drawing drawing;
      // "d-line" becomes the trend line and "d-level" the horizontal one. Both get two ends and a
      // `y`, so one loop body serves the two kinds.
      drawing.kind =
          std::string_view(d) == "d-line" ? core::Drawing::Kind::TrendLine : core::Drawing::Kind::Horizontal;
      drawing.id = core::DrawingId(d);
      // The times are counted back from now, 90 and 30 days, so the drawings stay near the recent
      // bars whenever the test runs.
      drawing.from = {ticker, core::now_utc() - std::chrono::hours(24 * 90), core::dec("100")};
      drawing.to = {ticker, core::now_utc() - std::chrono::hours(24 * 30), core::dec("110")};
      drawing.y = core::dec("105");
      pane.drawings.push_back(drawing);
    }
    core::IndicatorInstance sma;
    sma.kind = core::IndicatorKind::Sma;
    sma.params = {{"window", "20"}};
    // Copied from the first indicator, so both have a window of 20 and differ in kind alone.
    core::IndicatorInstance ema = sma;
    ema.kind = core::IndicatorKind::Ema;
    // The order matters later: the row at index 1, the Ema, is the one that gets hidden.
    pane.indicators = {sma, ema};
    ASSERT_TRUE(data::repo::save_workspace(repo, ws).ok());
  }));
  size_t actions_before = 0;
  const auto pane_of = [&](const state::AppState& s) {
    const auto ws = shown_workspace(s);
    // Empty unless the shown workspace is the prepared one, so a wait cannot be satisfied by the
    // panes of another tab.
    return ws && ws->id == id && !ws->panes.empty() ? std::optional<core::Pane>(ws->panes[0]) : std::nullopt;
  };
  EXPECT_TRUE(
      harness
          .run([&](Running& app) {
            ASSERT_TRUE(app.wait_for_startup());
            const state::AppState& s = app.state();
            // The test does not choose a tab: the prepared workspace must be the current one after
            // startup, as the later steps work on what is shown.
            ASSERT_EQ(s.chart.current_workspace.get_untracked(), std::optional<core::WorkspaceId>(id));
            // Taken before the first click; the second run also uses it, to cut the new rows from
            // the older ones.
            actions_before = chart_actions(app.repository()).size();
            app.open(state::View::Chart);
            QWidget& window = app.window();
            s.chart.inspector_tab.set(state::InspectorTab::Objects);
            s.chart.inspector_open.set(true);
            // Re-found before each click: every change rebuilds the rows.
            const auto row = [&](const char* drawing) -> QWidget* {
              QWidget* tab = visible_named(window, QStringLiteral("inspector-objects"));
              if (!tab) return nullptr;
              // Rows share one object name, so the drawing is told apart by the id kept in a
              // property. Hidden rows are skipped.
              for (QWidget* w : tab->findChildren<QWidget*>(QStringLiteral("objects-drawing-row")))
                if (w->isVisible() && w->property("drawing_id").toString() == QLatin1String(drawing))
                  return w;
              return nullptr;
            };
            const auto button = [&](const char* drawing, const char* name) -> QWidget* {
              QWidget* r = row(drawing);
              // Null when either the row or the button is missing. The button's name reflects its
              // state, so finding it under a name also tells which state the row shows.
              return r ? r->findChild<QWidget*>(QLatin1String(name)) : nullptr;
            };
            ASSERT_TRUE(app.wait_until([&] { return button("d-line", "objects-lock"); }));

            QTest::mouseClick(button("d-line", "objects-lock"), Qt::LeftButton);
            // Two results are awaited: the flag in the workspace, and the delete button rebuilt
            // under its locked name, which the next click needs.
            ASSERT_TRUE(app.wait_until([&] {
              const auto p = pane_of(s);
              return p && p->drawings.size() == 2 && p->drawings[0].locked &&
                     button("d-line", "objects-delete-locked");
            }));
            QTest::mouseClick(button("d-line", "objects-delete-locked"), Qt::LeftButton);
            // Nothing is supposed to change, so there is no event to wait for; pending events are
            // run first to give a wrongly accepted deletion the chance to show.
            QApplication::processEvents();
            EXPECT_EQ(pane_of(s)->drawings.size(), 2u);

            // The same button unlocks. The ordinary delete button has to be back before it is
            // clicked.
            QTest::mouseClick(button("d-line", "objects-lock"), Qt::LeftButton);
            ASSERT_TRUE(app.wait_until([&] {
              const auto p = pane_of(s);
              return p && !p->drawings[0].locked && button("d-line", "objects-delete");
            }));
            QTest::mouseClick(button("d-line", "objects-delete"), Qt::LeftButton);
            // The drawing must be gone from the workspace and its row from the tab; just one of
            // them would mean that the list and the data had parted.
            ASSERT_TRUE(app.wait_until([&] {
              const auto p = pane_of(s);
              return p && p->drawings.size() == 1 && !row("d-line");
            }));

            const auto indicator_eye = [&](int i) -> QWidget* {
              QWidget* tab = visible_named(window, QStringLiteral("inspector-objects"));
              if (!tab) return nullptr;
              QList<QWidget*> shown;
              for (QWidget* w : tab->findChildren<QWidget*>(QStringLiteral("objects-indicator-row")))
                if (w->isVisible()) shown.push_back(w);
              // Indicators are picked by position among the visible rows, and the bound check
              // gives null while fewer rows are shown than asked for.
              return i < shown.size() ? shown[i]->findChild<QWidget*>(QStringLiteral("objects-visibility"))
                                      : nullptr;
            };
            ASSERT_TRUE(app.wait_until([&] { return indicator_eye(1); }));
            QTest::mouseClick(indicator_eye(1), Qt::LeftButton);
            // The first indicator is checked as well, so hiding the second must leave it visible.
            // Both stay in the pane: hiding does not remove.
            ASSERT_TRUE(app.wait_until([&] {
              const auto p = pane_of(s);
              return p && p->indicators.size() == 2 && p->indicators[0].style.visible &&
                     !p->indicators[1].style.visible;
            }));
            // Four rows for five clicks on drawings and indicators: lock, unlock, delete and hide.
            // The click on the locked delete logs nothing, and a row from it would make the count
            // 5.
            ASSERT_TRUE(
                app.wait_until([&] { return chart_actions(app.repository()).size() == actions_before + 4; }));
          })
          .clean());

  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(app.wait_for_startup());
                    const state::AppState& s = app.state();
                    const auto map = s.chart.workspaces.get_untracked();
                    const auto it = map.find(id);
                    ASSERT_NE(it, map.end());
                    ASSERT_EQ(it->second.panes.size(), 1u);
                    const core::Pane& p = it->second.panes[0];
                    ASSERT_EQ(p.drawings.size(), 1u);
                    // The horizontal drawing is the one left, so the deletion reached the drawing
                    // that was clicked and spared its neighbour.
                    EXPECT_EQ(p.drawings[0].id, core::DrawingId("d-level"));
                    ASSERT_EQ(p.indicators.size(), 2u);
                    EXPECT_TRUE(p.indicators[0].style.visible);
                    EXPECT_FALSE(p.indicators[1].style.visible);
                    const auto actions = chart_actions(app.repository());
                    // Settles the size before the slice below, and shows that the restart itself
                    // logged no chart action.
                    ASSERT_EQ(actions.size(), actions_before + 4);
                    // The slice starts at the old count: with 7 rows before, it takes indexes 7 to
                    // 10. The two "chart.drawing_updated" entries are the lock and the unlock.
                    EXPECT_EQ(
                        std::vector<std::string>(
                            actions.begin() + static_cast<std::ptrdiff_t>(actions_before), actions.end()),
                        (std::vector<std::string>{"chart.drawing_updated", "chart.drawing_updated",
                                                  "chart.drawing_deleted", "chart.indicator_updated"}));
                  })
                  .clean());
}

}  // namespace
}  // namespace vek::app::testing
