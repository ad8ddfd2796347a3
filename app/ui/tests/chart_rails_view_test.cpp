// The chart rails off screen: the colour button's list sets the drawing colour and applies
// it once, the tool buttons keep one highlight, the inspector tabs open and close the
// inspector, the save button needs an exporter, the chart-type button's menu opens, closes,
// goes when the button moves and chooses or opens the anchor page, and a narrow page's stub
// floats a copy of its rail beside it that goes when the page narrows or widens, and scrolls
// inside a window too short for it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/chart/shell/chart_page_view.h"
#include "app/ui/pages/chart/shell/rails_view.h"
#include "app/ui/tests/widget_suite.h"
#include "core/keymap/builtin.h"

namespace vek::app::ui {
namespace {

using core::ChartType;
using toolkit::TextLabel;

// Fixture for one rail piece, or the whole chart page, in a window that is never put on the
// screen. Each test builds its signals and widgets inside scope.run, clicks widgets, calls
// settle() so that queued work runs, then reads the outcome from signals, from what callbacks
// recorded, or from which widgets are visible.
class ChartRailViews : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    scope.run([&] {
      app_state = std::make_unique<state::AppState>(state::AppState::create_empty(clock));
      // The rails are given the built-in default keymap rather than one made for the test, so that
      // text has to parse before any test here can run.
      keymap = reactive::create_signal(std::make_shared<const core::keymap::Keymap>(
          core::keymap::parse_toml(*core::keymap::builtin_text("default")).value()));
    });
  }
  void TearDown() override {
    // The windows go first, while app_state and keymap still exist: those are members and live
    // until the fixture itself is destroyed.
    widgets.clear();
    QApplication::processEvents();
    // processEvents() leaves deleteLater() requests waiting when no event loop is running, so they
    // are delivered by hand; the null receiver means those of every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UiContextTest::TearDown();
  }
  // Returns the new window, not the content, since the helpers below search downwards from it. The
  // window is owned by `widgets`, and the content by the window through its Qt parent. setParent()
  // hides the widget it moves, so the content is shown again by hand, and adjustSize() gives it
  // its own preferred size because no layout does.
  QWidget* show(QWidget* content, QSize size) {
    auto* window = new QWidget;
    widgets.emplace_back(window);
    content->setParent(window);
    content->move(20, 20);
    // With this attribute isVisible() turns true and events run as for a shown window, though
    // nothing is displayed. The searches by visibility in shown() and label() depend on it.
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->setFixedSize(size);
    window->show();
    content->show();
    content->adjustSize();
    QApplication::processEvents();
    return window;
  }
  // The whole chart page on one workspace, shown offscreen at `size`.
  QWidget* chart_page_at(const core::ChartWorkspace& ws, QSize size) {
    // The three signals have to name the same workspace, and they are set before the page is
    // built, so the page finds its workspace on the first build.
    app_state->chart.workspaces.set({{ws.id, ws}});
    app_state->chart.workspace_list.set({{ws.id, ws.name, {}}});
    app_state->chart.current_workspace.set(ws.id);
    ui::chart_shell::ChartPageDeps deps{clock, scheduler};
    auto* root = scope.run([&] { return chart_shell::chart_page(*app_state, deps); });
    widgets.emplace_back(root);
    root->setAttribute(Qt::WA_DontShowOnScreen);
    root->setFixedSize(size);
    root->show();
    settle();
    return root;
  }
  // Brings the widgets to rest after an input; checks made without it may still see the state from
  // before the click.
  void settle() {
    // Stops when fire() returns false, or after 20 rounds, so work that keeps scheduling itself
    // cannot hang the test.
    for (int i = 0; i < 20 && scheduler->fire(); ++i) {}
    QApplication::processEvents();
    // Handlers run by the line above may have asked for deletions. They are carried out here, and
    // the last processEvents() then handles what the deletions posted. Otherwise a replaced widget
    // could still be found by its name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  // One name can belong to several widgets, some of them hidden, so the first visible one is
  // taken. A widget with a hidden ancestor does not count as visible. Null means none is on show,
  // and `root` itself is not searched.
  static QWidget* shown(QWidget* root, const QString& name) {
    for (QWidget* w : root->findChildren<QWidget*>(name))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // The whole text has to match, so asking for "Line" does not return the "Log Line" row. Null if
  // no visible label reads so.
  static TextLabel* label(QWidget* root, const QString& text) {
    for (TextLabel* l : root->findChildren<TextLabel*>())
      if (l->isVisible() && l->text() == text) return l;
    return nullptr;
  }
  // Zero when the window has no overlay host as well as when its host is empty, so a test can
  // check that everything closed without knowing whether a host was ever made.
  static size_t overlays(QWidget* window) {
    auto* host = toolkit::OverlayHost::find(window);
    return host ? host->size() : 0;
  }

  std::unique_ptr<state::AppState> app_state;
  app::components::KeymapSignal keymap;
  // Holds top-level windows only. A widget with a Qt parent must not be added, or it would be
  // deleted twice. Being the last member, it is destroyed before the state and the keymap.
  std::vector<std::unique_ptr<QWidget>> widgets;
};

// Clicks through the drawing toolbar with its signals made by the test, so each effect can be read
// straight from `in` or from the counter.
TEST_F(ChartRailViews, TheColourListSetsTheColourAppliesOnceAndCloses) {
  int applied = 0;
  chart_shell::DrawingInputs in;
  scope.run([&] {
    in.active_tool = reactive::create_signal<uint8_t>(0);
    // No colour to begin with, so the value found later can only have come from the click on the
    // list.
    in.drawing_color = reactive::create_signal(std::optional<std::string>());
  });
  in.apply_color = std::make_shared<const std::function<void()>>([&] { ++applied; });
  in.keymap = keymap;
  QWidget* window =
      show(scope.run([&] { return chart_shell::rail_group(chart_shell::drawing_toolbar(in)); }), {400, 700});

  QWidget* button = shown(window, QStringLiteral("rail-color"));
  ASSERT_TRUE(button);
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
  ASSERT_TRUE(shown(window, QStringLiteral("color-swatch-list")));
  ASSERT_TRUE(label(window, QStringLiteral("Red")));
  QTest::mouseClick(label(window, QStringLiteral("Red")), Qt::LeftButton);
  settle();
  // The signal carries the colour's hex text, not the name on the row: choosing "Red" stores
  // "#EF4444".
  EXPECT_EQ(in.drawing_color.get_untracked(), std::optional<std::string>("#EF4444"));
  EXPECT_EQ(applied, 1);
  EXPECT_FALSE(shown(window, QStringLiteral("color-swatch-list")));
  // A list that was merely hidden would pass the check above; an empty overlay host shows that it
  // was taken out.
  EXPECT_EQ(overlays(window), 0u);

  // Text, then the cursor: only the cursor's button is lit.
  const auto tools = window->findChildren<toolkit::View*>(QStringLiteral("rail-tool"));
  // The tools are addressed by position below, 0 for the cursor and 7 for text, so the count is
  // asserted before any index is used.
  ASSERT_EQ(tools.size(), 9u);
  QTest::mouseClick(tools[7], Qt::LeftButton);
  QTest::mouseClick(tools[0], Qt::LeftButton);
  settle();
  EXPECT_EQ(in.active_tool.get_untracked(), 0);
  // The expected highlight is looked up in the theme, so a new shade there does not break the
  // test.
  const auto selected = app::theme::color(core::theme::ThemeToken::BgSelected);
  // Both sides are compared as truth values: the background must be the highlight at index 0 and
  // must not be at 1 to 8. A missing highlight fails as surely as one left behind on the text
  // tool.
  for (qsizetype i = 0; i < tools.size(); ++i)
    EXPECT_EQ(tools[i]->base_style().background == selected, i == 0) << i;

  // No drawing selected: the delete button does nothing.
  QTest::mouseClick(shown(window, QStringLiteral("rail-delete")), Qt::LeftButton);
}

// Builds the workspace tools twice from the same inputs, first without a save callback and then
// with one.
TEST_F(ChartRailViews, InspectorTabsOpenAndCloseAndSavingNeedsAnExporter) {
  chart_shell::ToolsInputs in;
  std::vector<core::LayoutPreset> layouts;
  int saved = 0;
  scope.run([&] { in.page = app::chart::make_page_state(*app_state); });
  // Keeps the presets in the order they were reported, so both the order and the number of calls
  // can be checked.
  in.set_layout = [&](core::LayoutPreset p) { layouts.push_back(p); };
  in.keymap = keymap;
  // `in.save` is still empty at this point, and that alone decides whether the export button is
  // made.
  QWidget* without =
      show(scope.run([&] { return chart_shell::rail_group(chart_shell::workspace_tools(in)); }), {200, 700});
  // findChild() also returns hidden widgets, so this says the button does not exist at all, where
  // shown() would only say that it cannot be seen.
  EXPECT_FALSE(without->findChild<QWidget*>(QStringLiteral("rail-export")));

  in.save = [&] { ++saved; };
  QWidget* window =
      show(scope.run([&] { return chart_shell::rail_group(chart_shell::workspace_tools(in)); }), {200, 700});
  const auto tabs = window->findChildren<toolkit::View*>(QStringLiteral("rail-inspector-tab"));
  ASSERT_EQ(tabs.size(), 3u);
  const auto selected = app::theme::color(core::theme::ThemeToken::BgSelected);
  // The tab at index 1 is Events. One click has to do two things: open the inspector and make this
  // its tab.
  QTest::mouseClick(tabs[1], Qt::LeftButton);
  settle();
  EXPECT_TRUE(in.page.inspector_open.get_untracked());
  EXPECT_EQ(in.page.inspector_tab.get_untracked(), state::InspectorTab::Events);
  EXPECT_EQ(tabs[1]->base_style().background, selected);
  // A second click on the tab that is already open closes the inspector; it does not select the
  // tab again.
  QTest::mouseClick(tabs[1], Qt::LeftButton);
  settle();
  EXPECT_FALSE(in.page.inspector_open.get_untracked());
  // A tab is lit only while the inspector is open, so after closing none may keep the highlight,
  // the last one used included.
  for (auto* t : tabs) EXPECT_NE(t->base_style().background, selected);

  const auto presets = window->findChildren<toolkit::View*>(QStringLiteral("rail-layout"));
  ASSERT_EQ(presets.size(), 5u);
  // Position 4 is the two-by-two layout and position 0 the single one. They are clicked from last
  // to first, so a fixed answer or a swapped order would show in the list.
  QTest::mouseClick(presets[4], Qt::LeftButton);
  QTest::mouseClick(presets[0], Qt::LeftButton);
  // There is no settle() before this check: set_layout has to be called by the time each click
  // returns. Comparing whole vectors also rules out a second call for one click.
  EXPECT_EQ(layouts,
            (std::vector<core::LayoutPreset>{core::LayoutPreset::TwoByTwo, core::LayoutPreset::Single}));
  QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("rail-export")), Qt::LeftButton);
  EXPECT_EQ(saved, 1);
}

// A workspace with one pane holding the given number of tickers: one_pane(2) gives S0 and S1,
// one_pane(0) an empty pane. The number matters to the chart-type menu, where Candles cannot be
// chosen for two subjects and Baseline opens its anchor page for one.
core::ChartWorkspace one_pane(size_t subjects) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-1");
  ws.panes.resize(1);
  for (size_t i = 0; i < subjects; ++i)
    ws.panes[0].symbols.push_back({core::PaneSubject::Kind::Ticker, "S" + std::to_string(i)});
  return ws;
}

// The button at the window's right edge, as the chart page's top strip has it: the menu
// opens inside the window, every row whole, and its anchor page too.
TEST_F(ChartRailViews, TheChartTypeMenuNearTheRightEdgeOpensInsideTheWindow) {
  reactive::Signal<std::optional<core::ChartWorkspace>> workspace;
  reactive::Signal<state::PaneSelection> selection;
  scope.run([&] {
    workspace = reactive::create_signal(std::optional<core::ChartWorkspace>(one_pane(1)));
    // The workspace has a single pane, so 0 is the only index that can be selected.
    selection = reactive::create_signal(state::single_pane(0));
  });
  QWidget* content = scope.run([&] {
    return chart_shell::chart_type_button(
        workspace, selection, [](const ChartType&) {}, keymap);
  });
  QWidget* window = show(content, {700, 420});
  // show() has already sized the content, so its width is known here. A button 120 px wide would
  // go to x = 700 - 120 - 8 = 572. The move is settled before the first click, because a button
  // that moves while its menu is open closes it.
  content->move(window->width() - content->width() - 8, 12);
  settle();
  QWidget* button = shown(window, QStringLiteral("chart-type-button"));
  ASSERT_TRUE(button);
  const QRect inside = window->rect();
  // Maps the widget into window coordinates first, since its own position is relative to its
  // parent. True only if the whole rectangle fits, not if it merely touches the window.
  const auto within = [&](QWidget* w) {
    return inside.contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
  };
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
  QWidget* menu = shown(window, QStringLiteral("chart-type-menu"));
  ASSERT_TRUE(menu);
  // The menu's parent is the frame around it, which could stick out of the window even where the
  // rows do not.
  EXPECT_TRUE(within(menu->parentWidget())) << "the card";
  for (const char* row :
       {"Line", "Candles", "Hollow Candles", "Area", "Baseline", "Log Line", "OHLC", "Bar"}) {
    TextLabel* l = label(menu, QString::fromUtf8(row));
    ASSERT_TRUE(l) << row;
    EXPECT_TRUE(within(l)) << row;
    // A label can lie inside the window and still be squeezed, so its width is also held against
    // the width its text asks for.
    EXPECT_GE(l->width(), l->sizeHint().width()) << row << " is cut";
  }
  QTest::mouseClick(label(menu, QStringLiteral("Baseline")), Qt::LeftButton);
  settle();
  // Searched from the window and not from `menu`, so the check does not depend on where the anchor
  // page is attached.
  QWidget* anchors = shown(window, QStringLiteral("baseline-anchor-panel"));
  ASSERT_TRUE(anchors);
  EXPECT_TRUE(within(anchors));
}

// One button is taken through its whole life, so each step starts from the state the step before
// left, and `set` grows across them.
TEST_F(ChartRailViews, TheChartTypeMenuOpensClosesFollowsTheButtonAndChooses) {
  std::vector<ChartType> set;
  reactive::Signal<std::optional<core::ChartWorkspace>> workspace;
  reactive::Signal<state::PaneSelection> selection;
  scope.run([&] {
    // Two subjects at first, because the dimmed-row step needs a pane for which Candles is not
    // available; the workspace is replaced with a one-subject one further down.
    workspace = reactive::create_signal(std::optional<core::ChartWorkspace>(one_pane(2)));
    selection = reactive::create_signal(state::single_pane(0));
  });
  QWidget* window = show(scope.run([&] {
    return chart_shell::chart_type_button(
        workspace, selection, [&](const ChartType& t) { set.push_back(t); }, keymap);
  }),
                         {600, 600});
  QWidget* button = shown(window, QStringLiteral("chart-type-button"));
  ASSERT_TRUE(button);
  // one_pane() sets no chart type, so this is the label for the default one.
  EXPECT_TRUE(label(window, QStringLiteral("Line")));

  // Two clicks open and close the menu.
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
  ASSERT_TRUE(shown(window, QStringLiteral("chart-type-menu")));
  // QTest delivers the click to the button whatever may lie over it, so this exercises the
  // button's own toggling.
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
  EXPECT_FALSE(shown(window, QStringLiteral("chart-type-menu")));
  EXPECT_EQ(overlays(window), 0u);

  // A moved button closes it.
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
  ASSERT_TRUE(shown(window, QStringLiteral("chart-type-menu")));
  QWidget* wrapper = button->parentWidget();
  // The button's position within its parent stays the same; only its place in the window shifts,
  // by 30 px. The menu therefore has to notice the move of an ancestor.
  wrapper->move(wrapper->pos() + QPoint(30, 0));
  settle();
  EXPECT_FALSE(shown(window, QStringLiteral("chart-type-menu")));

  // Two subjects: a dimmed row ignores the click, Log Line is chosen and the menu closes.
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
  QWidget* menu = shown(window, QStringLiteral("chart-type-menu"));
  ASSERT_TRUE(menu);
  QTest::mouseClick(label(menu, QStringLiteral("Candles")), Qt::LeftButton);
  settle();
  // The refused click must also leave the menu open, since the next click looks for its row in the
  // same `menu`.
  EXPECT_TRUE(set.empty());
  QTest::mouseClick(label(menu, QStringLiteral("Log Line")), Qt::LeftButton);
  settle();
  ASSERT_EQ(set.size(), 1u);
  // The callback only records the choice and does not touch the workspace, so the pane keeps its
  // old type until the test sets a new one.
  EXPECT_EQ(set[0], ChartType{ChartType::Kind::LogLine});
  EXPECT_FALSE(shown(window, QStringLiteral("chart-type-menu")));

  // The label follows the pane; one subject: Baseline opens the anchor page, whose Range
  // start picks and closes the whole menu.
  auto logline = one_pane(1);
  logline.panes[0].chart_type = ChartType{ChartType::Kind::LogLine};
  // The button's text has to come from the workspace signal. Nothing was clicked between this set
  // and the check of the new label.
  workspace.set(logline);
  settle();
  EXPECT_TRUE(label(window, QStringLiteral("Log Line")));
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
  // The menu has closed since `menu` was last set and its widget may be gone, so the pointer is
  // fetched again.
  menu = shown(window, QStringLiteral("chart-type-menu"));
  ASSERT_TRUE(menu);
  QTest::mouseClick(label(menu, QStringLiteral("Baseline")), Qt::LeftButton);
  settle();
  ASSERT_TRUE(shown(window, QStringLiteral("baseline-anchor-panel")));
  // Baseline by itself reports nothing: the count stays at 1 until an anchor has been picked as
  // well.
  EXPECT_EQ(set.size(), 1u);
  QTest::mouseClick(label(window, QStringLiteral("Range start")), Qt::LeftButton);
  settle();
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[1].kind, ChartType::Kind::Baseline);
  EXPECT_EQ(set[1].anchor.kind, core::BaselineAnchor::Kind::RangeStart);
  EXPECT_FALSE(shown(window, QStringLiteral("chart-type-menu")));
  EXPECT_EQ(overlays(window), 0u);
}

// A Baseline anchor typed that does not read (a date that does not exist, a value with a
// decimal comma) changes nothing and says why under its row, where Enter or Apply did
// nothing unseen; an edit takes the reason away, and a text that reads picks the anchor.
TEST_F(ChartRailViews, ABaselineAnchorThatDoesNotReadSaysWhyUnderItsRow) {
  std::vector<ChartType> set;
  reactive::Signal<std::optional<core::ChartWorkspace>> workspace;
  reactive::Signal<state::PaneSelection> selection;
  scope.run([&] {
    workspace = reactive::create_signal(std::optional<core::ChartWorkspace>(one_pane(1)));
    selection = reactive::create_signal(state::single_pane(0));
  });
  QWidget* window = show(scope.run([&] {
    return chart_shell::chart_type_button(
        workspace, selection, [&](const ChartType& t) { set.push_back(t); }, keymap);
  }),
                         {600, 600});
  QTest::mouseClick(shown(window, QStringLiteral("chart-type-button")), Qt::LeftButton);
  settle();
  QTest::mouseClick(label(window, QStringLiteral("Baseline")), Qt::LeftButton);
  settle();
  // Gives an empty string when no reason is on show, since qobject_cast passes a null through.
  // Comparing with QString() therefore means that no refusal is visible.
  const auto refusal = [&]() -> QString {
    auto* line = qobject_cast<TextLabel*>(shown(window, QStringLiteral("anchor-refusal")));
    return line ? line->text() : QString();
  };
  // Null when the row is not on show or has no editor; the callers assert on it before typing.
  const auto editor_of = [&](const char* row) -> QLineEdit* {
    QWidget* r = shown(window, QString::fromUtf8(row));
    return r ? r->findChild<QLineEdit*>() : nullptr;
  };

  QTest::mouseClick(label(window, QStringLiteral("Exact date")), Qt::LeftButton);
  settle();
  QLineEdit* date = editor_of("anchor-date-row");
  ASSERT_TRUE(date);
  QTest::mouseClick(date, Qt::LeftButton);
  // The shape of the date is right but February 2026 has 28 days, so the refusal must come from
  // the calendar and not from the format.
  QTest::keyClicks(date, QStringLiteral("2026-02-30"));
  // Measured after the typing and before Return, so a shift can only be due to the reason
  // appearing.
  const QRect field_before(date->mapTo(window, QPoint()), date->size());
  QTest::keyClick(date, Qt::Key_Return);
  settle();
  EXPECT_EQ(QRect(date->mapTo(window, QPoint()), date->size()), field_before)
      << "the reason moves nothing under the pointer: it wraps in the menu's width";
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(date->text(), QStringLiteral("2026-02-30")) << "the typed text stays";
  EXPECT_EQ(refusal(),
            QStringLiteral("No such date: type 2024-03-05 or 03/05/2024; the chart keeps its anchor"));
  // Leaves "2026-02-3" in the field. Enter is not pressed again: the edit itself has to clear the
  // reason.
  QTest::keyClick(date, Qt::Key_Backspace);
  settle();
  EXPECT_EQ(refusal(), QString()) << "the reason was for a text no longer there";

  // The row's text ends in the single ellipsis character, not in three dots, and label() compares
  // exactly.
  QTest::mouseClick(label(window, QStringLiteral("Value\u2026")), Qt::LeftButton);
  settle();
  QLineEdit* value = editor_of("anchor-value-row");
  ASSERT_TRUE(value);
  QTest::mouseClick(value, Qt::LeftButton);
  QTest::keyClicks(value, QStringLiteral("1,5"));
  // Looked up inside the value row, so that a button of the same name elsewhere cannot be taken
  // for it. This refusal goes through Apply where the date went through Return.
  QWidget* apply =
      shown(window, QStringLiteral("anchor-value-row"))->findChild<QWidget*>(QStringLiteral("anchor-apply"));
  ASSERT_TRUE(apply);
  QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());
  settle();
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(refusal(),
            QStringLiteral("Not a value: type a number such as 100.00 or -2.5; the chart keeps its anchor"));
  ASSERT_TRUE(shown(window, QStringLiteral("chart-type-menu"))) << "the menu stays for the mend";

  // Selecting everything makes the typing replace "1,5"; otherwise the field would hold both
  // texts.
  value->selectAll();
  QTest::keyClicks(value, QStringLiteral("1.5"));
  QTest::keyClick(value, Qt::Key_Return);
  settle();
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].anchor.kind, core::BaselineAnchor::Kind::Value);
  // The anchor is compared as a decimal made from the same text, so no binary rounding enters.
  EXPECT_EQ(set[0].anchor.value, core::dec("1.5"));
}

TEST_F(ChartRailViews, ANarrowPagesStubFloatsItsRailBesideIt) {
  core::ChartWorkspace ws = one_pane(0);
  ws.name = "Pair";
  // At 860 px the page shows stubs in place of its rails, and at 1280 px, further down, the
  // drawing rail itself. The test needs these widths to stay on either side of the point where the
  // page changes over.
  QWidget* root = chart_page_at(ws, QSize(860, 720));

  QWidget* stub = shown(root, QStringLiteral("tool-rail-stub"));
  ASSERT_TRUE(stub);
  QTest::mouseClick(stub, Qt::LeftButton);
  settle();
  QWidget* copy = shown(root, QStringLiteral("floating-rail"));
  ASSERT_TRUE(copy);
  // Left of the stub, below it; the collapse flag untouched.
  const QRect at(copy->mapTo(root, QPoint(0, 0)), copy->size());
  const QPoint stub_at = stub->mapTo(root, QPoint(0, 0));
  // QRect::right() is the last pixel inside the rectangle, so "less than" means that the copy ends
  // before the stub's first column.
  EXPECT_LT(at.right(), stub_at.x());
  EXPECT_GE(at.left(), 8);
  EXPECT_GT(at.top(), stub_at.y() + stub->height());
  EXPECT_FALSE(app_state->chart.tools_rail_collapsed.get_untracked());
  QTest::mouseClick(stub, Qt::LeftButton);
  settle();
  EXPECT_FALSE(shown(root, QStringLiteral("floating-rail")));
  // Narrowing the page further moves the stub: an open copy goes.
  QTest::mouseClick(stub, Qt::LeftButton);
  settle();
  ASSERT_TRUE(shown(root, QStringLiteral("floating-rail")));
  // Still narrow, so the stubs remain and only their place changes; the copy goes although nobody
  // clicked.
  root->setFixedSize(760, 720);
  settle();
  EXPECT_FALSE(shown(root, QStringLiteral("floating-rail")));
  EXPECT_EQ(overlays(root), 0u);

  // The drawing rail's copy opens below its stub, their left edges near; widening the page
  // takes the copy away with the stub.
  QWidget* drawing = shown(root, QStringLiteral("drawing-rail-stub"));
  ASSERT_TRUE(drawing);
  QTest::mouseClick(drawing, Qt::LeftButton);
  settle();
  // The earlier copy was closed, so `copy` must not be used again before this new search.
  copy = shown(root, QStringLiteral("floating-rail"));
  ASSERT_TRUE(copy);
  // Near, the card kept 8 px inside the window.
  EXPECT_NEAR(copy->mapTo(root, QPoint(0, 0)).x(), drawing->mapTo(root, QPoint(0, 0)).x(), 16);
  root->setFixedSize(1280, 720);
  settle();
  EXPECT_FALSE(shown(root, QStringLiteral("floating-rail")));
  EXPECT_TRUE(shown(root, QStringLiteral("drawing-rail")));
  EXPECT_EQ(overlays(root), 0u);
}

// In a window shorter than the drawing rail the floating copy takes the window's room, kept
// 8 px from its top and bottom, and scrolls: the wheel brings its last buttons into the card,
// and a click at the colour button's place there opens its list.
TEST_F(ChartRailViews, AFloatingCopyTallerThanTheWindowScrollsInsideIt) {
  // 860 px wide gives the stubs, and a height of 300 px is what the drawing rail does not fit
  // into.
  QWidget* root = chart_page_at(one_pane(0), QSize(860, 300));

  QWidget* stub = shown(root, QStringLiteral("drawing-rail-stub"));
  ASSERT_TRUE(stub);
  QTest::mouseClick(stub, Qt::LeftButton);
  settle();
  QWidget* copy = shown(root, QStringLiteral("floating-rail"));
  ASSERT_TRUE(copy);
  // `copy` keeps its full height inside the scroll area, which only clips it. If it fitted the
  // window, the scrolling checks below would prove nothing.
  ASSERT_GT(copy->height(), root->height()) << "the copy must be taller than the window";
  QScrollArea* area = nullptr;
  // Climbs from the copy through its parents and stops at the first scroll area. If there is none
  // the climb ends past the root with `area` null, and the assertion catches it.
  for (QWidget* w = copy; w && !area; w = w->parentWidget()) area = qobject_cast<QScrollArea*>(w);
  ASSERT_TRUE(area);
  QWidget* card = area->parentWidget();
  const QRect card_at(card->mapTo(root, QPoint(0, 0)), card->size());
  EXPECT_EQ(card_at.top(), 8);
  // QRect::bottom() is top + height - 1, hence the + 1: in a window of 300 px the card's lower
  // edge must be at 292.
  EXPECT_EQ(card_at.bottom() + 1, root->height() - 8);
  EXPECT_GE(area->viewport()->width(), copy->minimumSizeHint().width()) << "no tool cut at the side";

  QWidget* color = shown(copy, QStringLiteral("rail-color"));
  ASSERT_TRUE(color);
  // The viewport stays put while its contents move, so this rectangle is measured once and used
  // again after the scrolling.
  const QRect viewport_at(area->viewport()->mapTo(root, QPoint(0, 0)), area->viewport()->size());
  // The button has to start out of view, or finding it in view later would say nothing about the
  // wheel.
  EXPECT_FALSE(viewport_at.contains(QRect(color->mapTo(root, QPoint(0, 0)), color->size())));
  // An angle of 120 is one notch of an ordinary wheel, and a negative one scrolls down. Notches
  // beyond the end of the scroll range change nothing, so 20 may be more than are needed.
  for (int i = 0; i < 20; ++i) {
    const QPointF at = area->viewport()->rect().center();
    QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(0, -120), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
  }
  settle();
  const QRect color_at(color->mapTo(root, QPoint(0, 0)), color->size());
  EXPECT_TRUE(viewport_at.contains(color_at)) << "scrolled into the card";
  // childAt() finds what a real pointer would meet at that point, so a widget covering the button
  // would be noticed. The hit may be a child of the button, which the next check allows.
  QWidget* hit = root->childAt(color_at.center());
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit == color || color->isAncestorOf(hit));
  // The same window point, turned into the coordinates of the widget that was hit.
  QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(root, color_at.center()));
  settle();
  EXPECT_TRUE(shown(root, QStringLiteral("color-swatch-list")));
}

}  // namespace
}  // namespace vek::app::ui
