// The chart inspector off screen: its tab row selects and remembers a tab once, the close
// glyph closes it, every content exists from the start with only the current one shown;
// on the chart page it docks beside the panes on a wide page and floats over them on a
// narrow one, sliding out before it hides. Its Indicators tab focuses its filter when it
// opens and commits a typed parameter; the documentation card closes on its backdrop. Its
// Objects tab beside a chart pane: a click on a drawing row selects that drawing alone and
// the chart draws its handles; a locked row's delete does nothing, an unlocked one deletes;
// an indicator hidden comes back dimmed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/chart/inspector/catalog.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/pages/chart/pane_inputs.h"
#include "app/logic/pages/chart/workspace.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/chart/inspector/indicator_docs_view.h"
#include "app/ui/pages/chart/inspector/indicator_picker_view.h"
#include "app/ui/pages/chart/inspector/objects_view.h"
#include "app/ui/pages/chart/inspector_panel_view.h"
#include "app/ui/pages/chart/pane_view.h"
#include "app/ui/pages/chart/shell/chart_page_view.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/tests/widget_suite.h"
#include "core/decimal.h"

namespace vek::app::ui {
namespace {

// Fixture for the panel shell and the whole chart page. The widgets a test shows live in
// `widgets`, and the state they read lives in `app_state`, so a test needs only to build views
// inside `scope` and pass them to `show`.
class ChartInspectorViews : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    // The state is created inside `scope`, as the tests' own signals and views are, so that its
    // reactive values have an owner while it is being built.
    scope.run([&] { app_state = std::make_unique<state::AppState>(state::AppState::create_empty(clock)); });
  }
  void TearDown() override {
    // The views go first, while the signals and scheduler they are bound to still exist. The event
    // pass then delivers what their destruction posted, before the base class takes the context
    // down.
    widgets.clear();
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  QWidget* show(QWidget* w, QSize size) {
    // Takes ownership of `w`. The returned pointer is only borrowed and is dead once `widgets` is
    // cleared.
    widgets.emplace_back(w);
    // Must be set before `show()`. Qt then lays the widget out and reports it visible without
    // putting a window on the screen, so `isVisible()` and the geometry can be tested.
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->setFixedSize(size);
    w->show();
    QApplication::processEvents();
    return w;
  }
  void settle() {
    // Fires scheduled work until none is left, but for at most 20 rounds, so work that keeps
    // scheduling itself cannot hang the test. Widget events run afterwards, once the signals have
    // settled.
    for (int i = 0; i < 20 && scheduler->fire(); ++i) {}
    QApplication::processEvents();
  }
  static toolkit::TextLabel* label(QWidget* root, const QString& text) {
    // The search covers hidden labels too, which lets a test find a tab's content and then assert
    // that it is not visible. The text must match exactly, and the result is null when no label
    // has it.
    for (auto* l : root->findChildren<toolkit::TextLabel*>())
      if (l->text() == text) return l;
    return nullptr;
  }

  std::unique_ptr<state::AppState> app_state;
  std::vector<std::unique_ptr<QWidget>> widgets;
};

TEST_F(ChartInspectorViews, TheTabRowSelectsAndRemembersOnceAndTheGlyphCloses) {
  std::vector<std::pair<std::string, std::string>> saved;
  inspector::PanelInputs in;
  std::vector<inspector::InspectorTabSpec> tabs;
  int built = 0;
  scope.run([&] {
    in.open = reactive::create_signal(true);
    in.tab = reactive::create_signal(state::InspectorTab::Indicators);
    in.docked = reactive::create_signal(true);
    in.width = reactive::create_signal(320.0);
    in.config = reactive::create_signal(core::config::LayeredConfig{});
    // Each write to the settings is recorded, so the size of `saved` counts writes and shows when
    // a click caused none.
    in.save_setting = [&](const std::string& k, const std::string& v) { saved.emplace_back(k, v); };
    in.placement = reactive::create_signal(app::chart_shell::PanelPlacement{});
    in.fully_open = reactive::create_signal(false);
  });
  for (auto [name, tab] :
       {std::pair{"Indicators", state::InspectorTab::Indicators},
        std::pair{"Events", state::InspectorTab::Events}, std::pair{"Objects", state::InspectorTab::Objects}})
    tabs.push_back({name,
                    [&built, name](reactive::Signal<bool>) -> QWidget* {
                      ++built;
                      // The " body" suffix keeps content apart from the tab row: an exact search
                      // for "Events" finds the tab, and one for "Events body" finds what the tab
                      // shows.
                      return toolkit::label(std::string(name) + " body", app::theme::caption_tertiary_style);
                    },
                    tab});
  QWidget* panel = show(scope.run([&] { return inspector::panel_shell(in, std::move(tabs)); }), {320, 400});
  // All three builders have run before any tab was clicked. The same count is checked again after
  // the tab changes, so switching must show and hide existing widgets, not build new ones.
  EXPECT_EQ(built, 3);
  EXPECT_TRUE(label(panel, QStringLiteral("Indicators body"))->isVisible());
  EXPECT_FALSE(label(panel, QStringLiteral("Events body"))->isVisible());
  // The signal started false and no animation tick has run, so a docked panel that starts open
  // must report itself fully open straight away.
  EXPECT_TRUE(in.fully_open.get_untracked());

  QTest::mouseClick(label(panel, QStringLiteral("Events")), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(in.tab.get_untracked(), state::InspectorTab::Events);
  // One click gives one write, with the tab's name in lower case. The in-memory config must carry
  // the same value, or a later reader would still see the old tab until the settings were loaded
  // again.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0], (std::pair<std::string, std::string>{"charts.inspector.last_tab", "events"}));
  EXPECT_EQ(core::config::get_string(in.config.get_untracked(), "charts.inspector.last_tab").value_or(""),
            "events");
  EXPECT_TRUE(label(panel, QStringLiteral("Events body"))->isVisible());
  EXPECT_FALSE(label(panel, QStringLiteral("Indicators body"))->isVisible());
  // The current tab again: nothing rewritten.
  QTest::mouseClick(label(panel, QStringLiteral("Events")), Qt::LeftButton);
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_EQ(built, 3);

  // The close glyph is the multiplication sign, not the letter x. No events are processed between
  // this click and the checks, so the open flag, the placement and the fully open flag must all
  // change within the click itself.
  QTest::mouseClick(label(panel, QStringLiteral("\u00d7")), Qt::LeftButton);
  EXPECT_FALSE(in.open.get_untracked());
  EXPECT_FALSE(in.placement.get_untracked().shown);
  EXPECT_FALSE(in.fully_open.get_untracked());
}

TEST_F(ChartInspectorViews, ThePageDocksItWideFloatsItNarrowAndSlidesItOut) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-1");
  ws.name = "One";
  ws.panes.resize(1);
  // The page finds its workspace through three signals that have to agree: the map by id, the
  // list, and the current id. They are set before the page is built, so its first layout already
  // has a pane.
  app_state->chart.workspaces.set({{ws.id, ws}});
  app_state->chart.workspace_list.set({{ws.id, ws.name, {}}});
  app_state->chart.current_workspace.set(ws.id);
  app_state->chart.inspector_open.set(true);
  ui::chart_shell::ChartPageDeps deps{clock, scheduler};
  QWidget* root = show(scope.run([&] { return chart_shell::chart_page(*app_state, deps); }), {1280, 720});
  settle();
  QWidget* panel = root->findChild<QWidget*>(QStringLiteral("inspector-panel"));
  QWidget* top = root->findChild<QWidget*>(QStringLiteral("chart-top-row"));
  ASSERT_TRUE(panel && top);
  // The panes area: the row's other child.
  QWidget* host = nullptr;
  // Only direct children are considered, because a recursive search would also return the widgets
  // inside the panes. With several candidates the last would win, so this relies on the row
  // holding just the panel and the panes area.
  for (QWidget* w : top->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w != panel) host = w;
  ASSERT_TRUE(host);
  ASSERT_TRUE(root->findChild<QWidget*>(QStringLiteral("chart-brush")));
  ASSERT_TRUE(root->findChild<QWidget*>(QStringLiteral("chart-ribbon")));
  // Docked: its own column of the default width at the right of the panes.
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->width(), 320);
  // `QRect::right()` is x + width - 1, so a panel flush with the right edge of a 1280 pixel row
  // has its right at 1279.
  EXPECT_EQ(panel->geometry().right(), top->width() - 1);
  EXPECT_EQ(host->width(), top->width() - 320);
  // Closed while docked: the column goes at once.
  app_state->chart.inspector_open.set(false);
  // Only posted events run here, with no animation tick, so the panes must regain the full width
  // without waiting for a slide.
  QApplication::processEvents();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(host->width(), top->width());

  // Narrow: it floats over the panes' right edge, which keep their whole width.
  app_state->chart.inspector_open.set(true);
  // The page shrinks with the inspector already open, so this covers the change from docked to
  // floating on a live page as well as the narrow layout itself.
  root->setFixedSize(1000, 720);
  settle();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(host->width(), top->width());
  EXPECT_EQ(panel->geometry().right(), top->width() - 1);

  // With transitions on, closing slides it right before it hides.
  motion.set(animation::MotionPrefs{1.0, true, true, true, false});
  app_state->chart.inspector_open.set(false);
  QApplication::processEvents();
  // A single tick catches the panel on its way out. At rest its left edge is at the row's width
  // less 320, for example 680 in a row of 1000, so a larger x while it is still visible proves
  // that it is moving right.
  tick();
  QApplication::processEvents();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_GT(panel->x(), top->width() - 320);
  // Ticks until the panel hides, 40 times at most. If it never hides, the check after the loop
  // fails and the test does not hang.
  for (int i = 0; i < 40 && panel->isVisible(); ++i) {
    tick();
    QApplication::processEvents();
  }
  EXPECT_FALSE(panel->isVisible());
}

// The Indicators tab: opening the inspector puts the cursor in the filter; a typed parameter
// commits on Enter and a refused one shows its message; the documentation card keeps a click
// inside it and its backdrop closes it.

using Indicators = std::vector<core::IndicatorInstance>;

// Fixture for the indicator picker, and for the documentation card that opens over a window. The
// picker is driven through plain signals and needs no `AppState`; the documentation test makes its
// own.
class IndicatorPickerViews : public test_support::WidgetSuite {
 protected:
  void TearDown() override {
    widgets.clear();
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  QWidget* show(QWidget* w, QSize size) {
    widgets.emplace_back(w);
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->setFixedSize(size);
    w->show();
    // Asks for the keyboard focus, which these tests depend on. The request may not be granted to
    // an offscreen window, so they read the window's own focus child and not the application's
    // focus widget.
    w->activateWindow();
    QApplication::processEvents();
    return w;
  }
  // Runs what was posted, old rows' deletion included.
  static void settle() {
    // The first pass runs handlers that may call `deleteLater()`. A plain `processEvents()` can
    // leave such deletions queued, so they are sent explicitly, and the last pass handles what
    // they post. Without this a search by name could still find a row that has been replaced.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  // The picker's inputs: a single-symbol pane holding `indicators`, SPY the benchmark.
  inspector::PickerArgs picker_args(bool open, Indicators indicators) {
    // The signals in the result are shared handles: the picker gets the same ones the test keeps,
    // so the test changes its inputs and reads its edits through `args`.
    inspector::PickerArgs args;
    scope.run([&] {
      args.inspector_open = reactive::create_signal(open);
      args.pane_indicators = reactive::create_signal(std::move(indicators));
      args.multi_symbol_pane = reactive::create_signal(false);
      args.documentation_kind = reactive::create_signal(state::kNoDocumentation);
      args.companion_labels = reactive::create_signal(std::vector<std::string>());
      args.benchmark_symbol = reactive::create_signal(std::string("SPY"));
      args.scheduler = scheduler;
    });
    return args;
  }
  // The picker alone in a 320 × 640 window.
  QWidget* show_picker(const inspector::PickerArgs& args) {
    QWidget* host = nullptr;
    scope.run([&] {
      auto* frame = new toolkit::View(toolkit::Axis::Column);
      frame->add(inspector::indicator_picker(args));
      host = show(frame, QSize(320, 640));
    });
    return host;
  }
  std::vector<std::unique_ptr<QWidget>> widgets;
};

TEST_F(IndicatorPickerViews, OpeningPutsTheCursorInTheFilterAndEnterCommitsAParameter) {
  inspector::PickerArgs args = picker_args(
      false,
      Indicators{app::inspector::default_indicator(core::IndicatorKind::Sma, core::IndicatorTarget::Main)});
  QWidget* host = show_picker(args);
  auto* filter = host->findChild<components::TextInput*>(QStringLiteral("indicator-filter"));
  ASSERT_TRUE(filter);
  // The picker was built with the inspector closed, so it is this change from false to true that
  // has to move the focus, not the building of the view.
  args.inspector_open.set(true);
  QApplication::processEvents();
  // The window's focus child: an offscreen window is not always the active one.
  EXPECT_EQ(host->focusWidget(), filter->editor());

  // The gear opens the SMA's window field; Enter commits a value, and a refused one stays
  // in the field with its message under it.
  auto* gear = host->findChild<toolkit::View*>(QStringLiteral("indicator-gear-0"));
  ASSERT_TRUE(gear);
  gear->dispatch_click();
  settle();
  // A function and not a saved pointer, because a commit rebuilds the list and destroys the old
  // field. Every use must look the field up again.
  const auto field = [&] {
    return host->findChild<components::TextInput*>(QStringLiteral("indicator-field-window"));
  };
  ASSERT_TRUE(field());
  EXPECT_EQ(host->focusWidget(), field()->editor()) << "opened by its gear, the first field takes the keys";
  field()->editor()->selectAll();
  // The spaces are deliberate: the stored value and the text written back must both be "50", so
  // the input is trimmed before it is committed.
  QTest::keyClicks(field()->editor(), QStringLiteral(" 50 "));
  QTest::keyClick(field()->editor(), Qt::Key_Return);
  settle();
  EXPECT_EQ(args.pane_indicators.get_untracked()[0].params.at("window"), "50");
  // The list rebuilt; the row stays open with the written-back text.
  ASSERT_TRUE(field());
  EXPECT_EQ(field()->editor()->text(), QStringLiteral("50"));
  // The value 1 is just under the lower bound of 2. It must be refused without touching the
  // parameter, which still holds the earlier "50" at the end.
  field()->editor()->selectAll();
  QTest::keyClicks(field()->editor(), QStringLiteral("1"));
  QTest::keyClick(field()->editor(), Qt::Key_Return);
  settle();
  auto* error = host->findChild<toolkit::TextLabel*>(QStringLiteral("indicator-field-error"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text(), QStringLiteral("Window must be between 2 and 500"));
  EXPECT_EQ(args.pane_indicators.get_untracked()[0].params.at("window"), "50");
}

// "Configure Pane Indicator…" from the palette opens that indicator's settings as its gear
// would, once the tab holds it (the list may reach a tab built just now a moment later), and the
// request is taken.
TEST_F(IndicatorPickerViews, AnEditRequestOpensThatIndicatorsSettings) {
  using app::inspector::default_indicator;
  inspector::PickerArgs args = picker_args(true, Indicators{});
  reactive::Signal<std::optional<size_t>> request;
  // The index counts from zero, so 1 means the second indicator. The list is still empty, which
  // leaves the request out of range and makes it wait.
  scope.run([&] { request = reactive::create_signal(std::optional<size_t>(1)); });
  args.edit_request = request;
  QWidget* host = show_picker(args);
  const auto field = [&] {
    return host->findChild<components::TextInput*>(QStringLiteral("indicator-field-window"));
  };
  EXPECT_FALSE(field());
  EXPECT_EQ(request.get_untracked(), std::optional<size_t>(1)) << "waits for the list";
  // The SMA is put second and an RSI first, so opening the first row by mistake would be noticed.
  args.pane_indicators.set(
      Indicators{default_indicator(core::IndicatorKind::Rsi, core::IndicatorTarget::Separate),
                 default_indicator(core::IndicatorKind::Sma, core::IndicatorTarget::Main)});
  settle();
  ASSERT_TRUE(field()) << "the SMA's window field";
  // The field's name does not say which indicator it belongs to. The row's parent is the container
  // that also holds its settings, so finding the field under it ties the field to row 1.
  EXPECT_TRUE(host->findChild<toolkit::View*>(QStringLiteral("indicator-row-1"))
                  ->parentWidget()
                  ->isAncestorOf(field()));
  EXPECT_EQ(request.get_untracked(), std::nullopt) << "taken";
}

// Each Active row shows its name, "hide" and "×" whole and inside the panel, clear of the
// scroll bar drawn over the list: "hide ×" was cut at the panel's right edge.
TEST_F(IndicatorPickerViews, ActiveRowsShowTheirNameAndControlsWholeInsideThePanel) {
  using app::inspector::default_indicator;
  using core::IndicatorKind;
  using core::IndicatorTarget;
  core::IndicatorInstance corr =
      default_indicator(IndicatorKind::RollingCorrelation, IndicatorTarget::Separate);
  corr.params["against"] = "QQQ";
  const Indicators list{default_indicator(IndicatorKind::Sma, IndicatorTarget::Main),
                        default_indicator(IndicatorKind::Macd, IndicatorTarget::Separate),
                        default_indicator(IndicatorKind::BollingerBands, IndicatorTarget::Main),
                        default_indicator(IndicatorKind::Rsi, IndicatorTarget::Separate), corr};
  // The width the other tests use, and a narrower one where names and controls compete for the
  // space.
  for (const int width : {320, 240}) {
    SCOPED_TRACE(width);
    inspector::PickerArgs args = picker_args(true, list);
    QWidget* host = nullptr;
    scope.run([&] {
      auto* frame = new toolkit::View(toolkit::Axis::Column);
      frame->add(inspector::indicator_picker(args));
      host = show(frame, QSize(width, 420));  // short enough that the list scrolls
    });
    settle();
    auto* area = host->findChild<QScrollArea*>(QStringLiteral("indicator-scroll"));
    ASSERT_TRUE(area);
    // In the window's pixels: the viewport's right edge, or the scroll bar's left one.
    QWidget* viewport = area->viewport();
    // The point at x = width lies one pixel past the right edge. Rows are measured the same way,
    // so a row that ends exactly at the limit passes: with a scroll bar starting at 312, a row
    // ending at 312 is accepted and one ending at 313 is not.
    int limit = viewport->mapTo(host, QPoint(viewport->width(), 0)).x();
    if (area->verticalScrollBar()->isVisible())
      limit = std::min(limit, area->verticalScrollBar()->mapTo(host, QPoint(0, 0)).x());
    for (size_t i = 0; i < list.size(); ++i) {
      auto* row = host->findChild<QWidget*>(QStringLiteral("indicator-row-%1").arg(i));
      ASSERT_TRUE(row) << i;
      const int right = row->mapTo(host, QPoint(row->width(), 0)).x();
      EXPECT_LE(right, limit) << "row " << i << " reaches under the scroll bar or past the panel";
      for (auto* text : row->findChildren<toolkit::TextLabel*>()) {
        // The two checks catch different failures: a label shortened to fit its space, and a label
        // drawn whole that runs under the scroll bar.
        EXPECT_FALSE(text->is_cut()) << text->text().toStdString() << " in row " << i;
        EXPECT_LE(text->mapTo(host, QPoint(text->width(), 0)).x(), limit) << text->text().toStdString();
      }
      auto* title = row->findChild<toolkit::TextLabel*>(QStringLiteral("indicator-title"));
      ASSERT_TRUE(title);
      EXPECT_EQ(title->text().toStdString(), app::inspector::indicator_name(list[i]));
      auto* toggle = row->findChild<toolkit::TextLabel*>(QStringLiteral("indicator-visibility-%1").arg(i));
      auto* remove = row->findChild<toolkit::TextLabel*>(QStringLiteral("indicator-remove-%1").arg(i));
      ASSERT_TRUE(toggle && remove) << i;
      EXPECT_EQ(toggle->text(), QStringLiteral("hide"));
      // A control narrower than its size hint has been squeezed by the layout, even if it still
      // ends inside the panel. The name is the part that has to give way.
      EXPECT_GE(toggle->width(), toggle->sizeHint().width());
      EXPECT_GE(remove->width(), remove->sizeHint().width());
    }
    // The first panel is destroyed and its posted events are run before the next width is tried,
    // so nothing is left of it when the second one is measured.
    widgets.clear();
    settle();
  }
}

// A person reads the catalog, then clicks SMA, RSI and BB where they saw them: each pick grows
// the Active list above the catalog, and the rows must not move under the pointer.
TEST_F(IndicatorPickerViews, ConsecutivePicksLandOnTheRowsAimedAtWhileActiveGrows) {
  inspector::PickerArgs args = picker_args(true, Indicators{});
  QWidget* host = show_picker(args);
  settle();
  const auto row = [&](const char* abbreviation) {
    return host->findChild<QWidget*>(QStringLiteral("catalog-row-") + QString::fromLatin1(abbreviation));
  };
  auto* viewport = host->findChild<QWidget*>(QStringLiteral("indicator-scroll"));
  ASSERT_TRUE(viewport);
  // The visible part of the list in window coordinates, the same system as the click points, so
  // the two can be compared directly.
  const QRect shown(viewport->mapTo(host, QPoint(0, 0)), viewport->size());
  const std::vector<std::pair<const char*, core::IndicatorKind>> aims{
      {"SMA", core::IndicatorKind::Sma},
      {"RSI", core::IndicatorKind::Rsi},
      {"BB", core::IndicatorKind::BollingerBands}};
  // All the points are taken before the first pick and never updated. Looking a row up again
  // before its click would follow it wherever it had moved and hide the very shift this test is
  // about.
  std::vector<QPoint> points;
  for (const auto& [abbreviation, kind] : aims) {
    ASSERT_TRUE(row(abbreviation)) << abbreviation;
    points.push_back(test_support::centre_in_window(row(abbreviation)));
    ASSERT_TRUE(shown.contains(points.back())) << abbreviation << " is on screen before the first pick";
  }

  std::vector<core::IndicatorKind> expected;
  for (size_t i = 0; i < aims.size(); ++i) {
    const auto& [abbreviation, kind] = aims[i];
    // The widget under a point may be a label inside the row, so the search climbs through the
    // parents to the first catalog row. It ends at null when the point is not over one, and the
    // assertion then reports which pick missed.
    const QWidget* under = test_support::widget_at(host, points[i]);
    while (under && !under->objectName().startsWith(QStringLiteral("catalog-row-")))
      under = under->parentWidget();
    ASSERT_TRUE(under) << "no catalog row under the point where " << abbreviation << " was";
    EXPECT_EQ(under->objectName().toStdString(), std::string("catalog-row-") + abbreviation)
        << "the row under the pointer at pick " << i + 1;
    test_support::pointer_click(host, points[i]);
    settle();
    // The list must grow by exactly one entry per pick and in click order: SMA, then SMA and RSI,
    // then SMA, RSI and BB. A pick that was lost, doubled or put in front would fail here.
    expected.push_back(kind);
    std::vector<core::IndicatorKind> added;
    for (const core::IndicatorInstance& ind : args.pane_indicators.get_untracked()) added.push_back(ind.kind);
    EXPECT_EQ(added, expected) << "after the pick aimed at " << abbreviation;
  }
  ASSERT_TRUE(host->findChild<QWidget*>(QStringLiteral("indicator-active")));
}

TEST_F(IndicatorPickerViews, AClickInsideTheCardKeepsItAndTheBackdropClosesIt) {
  std::unique_ptr<state::AppState> s;
  QWidget* window = nullptr;
  scope.run([&] {
    s = std::make_unique<state::AppState>(state::AppState::create_empty(clock));
    window = show(new QWidget, QSize(1200, 900));
    inspector::install_docs_layer(window, s->chart);
  });
  // Setting the kind is all it takes: the layer reacts by setting `indicator_docs_open`. The kind
  // is stored as a byte so that `kNoDocumentation` can stand beside the real kinds.
  s->chart.documentation_kind.set(static_cast<uint8_t>(core::IndicatorKind::Macd));
  QApplication::processEvents();
  ASSERT_TRUE(s->chart.indicator_docs_open.get_untracked());
  auto* card = window->findChild<toolkit::View*>(QStringLiteral("indicator-docs-card"));
  ASSERT_TRUE(card);
  auto* title = card->findChild<toolkit::TextLabel*>(QStringLiteral("indicator-docs-title"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), QStringLiteral("Moving Average Convergence/Divergence (MACD)"));
  // The click starts on a label inside the card, so it must be stopped before it reaches the
  // backdrop's handler, which would close the card.
  title->dispatch_click();
  QApplication::processEvents();
  EXPECT_TRUE(s->chart.indicator_docs_open.get_untracked());
  auto* backdrop = window->findChild<toolkit::View*>(QStringLiteral("indicator-docs-backdrop"));
  ASSERT_TRUE(backdrop);
  backdrop->dispatch_click();
  QApplication::processEvents();
  EXPECT_FALSE(s->chart.indicator_docs_open.get_untracked());
  // Closing forgets the indicator; asking for it again opens the card again.
  EXPECT_EQ(s->chart.documentation_kind.get_untracked(), state::kNoDocumentation);
  s->chart.documentation_kind.set(static_cast<uint8_t>(core::IndicatorKind::Macd));
  QApplication::processEvents();
  EXPECT_TRUE(s->chart.indicator_docs_open.get_untracked());
}

namespace chart_objects_view_test {

// All the price fields get the same value, so the drawing has a price whichever of them its kind
// reads. The 100 lies within the fixture's prices, which run from 95 to 106.8.
core::Drawing drawing(core::Drawing::Kind kind, const std::string& id, bool locked = false) {
  core::Drawing d;
  d.kind = kind;
  d.id = core::DrawingId(id);
  d.locked = locked;
  d.from.price = d.to.price = d.y = core::dec("100");
  return d;
}

// Joins a real page state to the Objects tab and, where a test asks for it, to a chart pane. A
// click in the tab calls a setter in `in`, which goes through `context` to the save hook; the hook
// writes the workspace signal that both views read. The selection is one shared signal too, so a
// change made in the tab reaches the chart.
class ChartObjectsView : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    scope.run([&] {
      app_state = std::make_unique<state::AppState>(state::AppState::create_empty(clock));
      page = app::chart::make_page_state(*app_state);
    });
    core::Security sec;
    // The id and the ticker are the same text, so the pane's symbol and the key of the cached
    // series both lead to this security.
    sec.id = core::SecurityId("AAA");
    sec.ticker = "AAA";
    sec.name = "Triple A";
    app_state->portfolio.securities.set({sec});
    state::CachedSeries series;
    // Rounds down to the start of the UTC day: the remainder is 80,000 seconds, which gives
    // 1,699,920,000. Each later bar is then exactly one day on.
    const int64_t first = 1'700'000'000 - 1'700'000'000 % 86400;
    for (int i = 0; i < 60; ++i) {
      // Closes rise from 95 by 0.2 a day to 106.8 on the 60th bar and pass 100 at index 25, so the
      // drawings at 100 fall inside the charted range.
      const double close = 95 + i * 0.2;
      series.points.push_back({first + i * 86400, close});
      series.bars.push_back({first + i * 86400, close, close + 1, close - 1, close, 1000});
    }
    app_state->history.series.set(state::series_cache_of(
        std::map<state::SeriesKey, state::CachedSeries>{{{state::SeriesKind::Security, "AAA"}, series}}));

    core::ChartWorkspace ws;
    ws.id = core::WorkspaceId("w1");
    ws.layout = core::LayoutPreset::Single;
    ws.time_range = {core::TimeRange::Kind::All};
    core::Pane p;
    p.symbols = {{core::PaneSubject::Kind::Ticker, "AAA"}};
    p.drawings = {drawing(core::Drawing::Kind::Horizontal, "d-1"),
                  drawing(core::Drawing::Kind::Horizontal, "d-2"),
                  drawing(core::Drawing::Kind::Horizontal, "d-3", true)};
    p.indicators = {app::inspector::default_indicator(core::IndicatorKind::Sma, core::IndicatorTarget::Main),
                    app::inspector::default_indicator(core::IndicatorKind::Ema, core::IndicatorTarget::Main)};
    ws.panes = {p};
    page.open_workspaces.set({{ws.id, ws}});
    page.current_workspace_id.set(ws.id);
    page.workspace.set(ws);
    // Every drawing but d-3 selected, as a marquee leaves them.
    page.selected_drawings.set({{{ws.id, 0}, {core::DrawingId("d-1"), core::DrawingId("d-2")}}});

    context.page = page;
    context.clock = clock;
    // Takes the place of saving: it notes the action of each audit event and publishes the new
    // workspace to the views. An empty `actions` therefore means that nothing was saved.
    context.hooks.save_with_audit_many = std::make_shared<const std::function<void(
        const core::ChartWorkspace&, const std::vector<app::workspace::ChartAuditEvent>&)>>(
        [this](const core::ChartWorkspace& w, const std::vector<app::workspace::ChartAuditEvent>& events) {
          for (const auto& e : events) actions.push_back(e.action);
          page.workspace.set(w);
        });
    ctx.deps.scheduler = scheduler;
    ctx.deps.clock = clock;
    // Assigned only after the hook is in place, so that the pane's context carries it as well.
    ctx.workspace = context;
    // Gives each request an indicator cache of its own, so no computed values are carried from one
    // to the next.
    ctx.body_inputs = [this](size_t i) {
      return app::chart_pane::window_inputs(*app_state, page.workspace, i,
                                            std::make_shared<app::indicator_cache::IndicatorCache>());
    };
    // These are the page's own signals and not copies of their values, which is what keeps the tab
    // and the chart pane in step.
    in.workspace = page.workspace;
    in.workspace_id = page.current_workspace_id;
    in.securities = app_state->portfolio.securities;
    in.holding_rows = app_state->portfolio.holding_rows;
    in.selection = page.selected_drawings;
    // The setter receives the pane's complete new list and not a single change, so a deletion
    // arrives as a list that is one shorter.
    in.set_drawings = [this](size_t pane, std::vector<core::Drawing> l) {
      app::workspace::set_pane_drawings(context, pane, std::move(l));
    };
    in.set_indicators = [this](size_t pane, std::vector<core::IndicatorInstance> l) {
      app::workspace::set_pane_indicators(context, pane, std::move(l));
    };
    in.show_indicators_tab = [this] { ++edits; };
  }
  void TearDown() override {
    widgets.clear();
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  QWidget* show(QWidget* w, QSize size) {
    widgets.emplace_back(w);
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->setFixedSize(size);
    w->show();
    QApplication::processEvents();
    return w;
  }
  // Drawing rows share one object name and are told apart by their `drawing_id` property. Hidden
  // ones are skipped, because a replaced row can outlive its replacement's arrival until its
  // deletion is processed.
  QWidget* row_of(QWidget* tab, const QString& id) const {
    for (QWidget* w : tab->findChildren<QWidget*>(QStringLiteral("objects-drawing-row")))
      if (w->property("drawing_id").toString() == id && w->isVisible()) return w;
    return nullptr;
  }
  // Returns a copy taken from the page's map of open workspaces, not from the signal the save hook
  // writes, so it shows that an edit reached the map as well.
  std::vector<core::Drawing> drawings() const {
    return page.open_workspaces.get_untracked().at(core::WorkspaceId("w1")).panes[0].drawings;
  }

  std::unique_ptr<state::AppState> app_state;
  app::chart::ChartPageState page;
  app::workspace::Context context;
  ui::chart::PaneViewContext ctx;
  inspector::ObjectsTabInputs in;
  std::vector<std::string> actions;
  int edits = 0;
  std::vector<std::unique_ptr<QWidget>> widgets;
};

TEST_F(ChartObjectsView, ARowClickSelectsOnlyItsDrawingOnTheChartToo) {
  // The pane fills in this model, which lets the test read the spec the chart draws from without
  // inspecting pixels.
  app::chart_pane::PaneModel v;
  QWidget* view = scope.run([&] { return ui::chart::pane_view(0, 1, page, ctx, &v); });
  show(view, {800, 500});
  QWidget* tab = show(scope.run([&] { return inspector::objects_tab_body(in, true); }), {320, 600});
  // The spec is null until scheduled work has produced it. Each round empties the scheduler and
  // then lets the widgets react, since that may schedule more; 20 rounds is the cap.
  for (int i = 0; i < 20 && !v.shared_spec.get_untracked(); ++i) {
    while (scheduler->fire()) {}
    QApplication::processEvents();
  }
  ASSERT_TRUE(v.shared_spec.get_untracked());
  EXPECT_EQ(v.shared_spec.get_untracked()->selected_drawings, (std::set<std::string>{"d-1", "d-2"}));

  // A `QPointer` turns null when its widget is destroyed, so the later check on `row` can tell a
  // restyled row from one that was rebuilt.
  QPointer<QWidget> row = row_of(tab, QStringLiteral("d-2"));
  ASSERT_TRUE(row);
  // Aimed at the row's own area and not at one of its buttons, which would edit the drawing and
  // not select it.
  QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(30, row->height() / 2));
  QApplication::processEvents();
  // Both d-1 and d-2 were selected before, so this shows that a plain click replaces the
  // selection: toggling would have removed d-2, and adding would have kept d-1.
  EXPECT_EQ(page.selected_drawings.get_untracked().at({core::WorkspaceId("w1"), 0}),
            std::set<core::DrawingId>{core::DrawingId("d-2")});
  // The chart's spec marks only that drawing, so only its handles are drawn.
  EXPECT_EQ(v.shared_spec.get_untracked()->selected_drawings, std::set<std::string>{"d-2"});
  // A selection change restyles the rows; the list is not rebuilt.
  EXPECT_TRUE(row);
  EXPECT_EQ(row_of(tab, QStringLiteral("d-2")), row.data());
  // A selection is not an edit of the workspace, so it must neither save nor leave an audit entry.
  EXPECT_TRUE(actions.empty());
}

// One drawing's change rebuilds its own row; the other rows and the indicators stay the
// views they were.
TEST_F(ChartObjectsView, HidingOneDrawingRebuildsOnlyItsRow) {
  QWidget* tab = show(scope.run([&] { return inspector::objects_tab_body(in, true); }), {320, 600});
  QPointer<QWidget> first = row_of(tab, QStringLiteral("d-1"));
  QPointer<QWidget> second = row_of(tab, QStringLiteral("d-2"));
  QPointer<QWidget> third = row_of(tab, QStringLiteral("d-3"));
  ASSERT_TRUE(first && second && third);
  std::vector<QPointer<QWidget>> indicators;
  for (QWidget* w : tab->findChildren<QWidget*>(QStringLiteral("objects-indicator-row")))
    indicators.emplace_back(w);
  ASSERT_EQ(indicators.size(), 2u);

  // The button's name is the same in every row, so it is looked up inside d-2's row.
  QTest::mouseClick(second->findChild<QWidget*>(QStringLiteral("objects-visibility")), Qt::LeftButton,
                    Qt::NoModifier, QPoint(10, 10));
  QApplication::processEvents();
  ASSERT_TRUE(drawings().at(1).hidden);
  QWidget* rebuilt = row_of(tab, QStringLiteral("d-2"));
  ASSERT_TRUE(rebuilt);
  // This holds whether the old row is already destroyed, when the pointer is null, or is hidden
  // and still waiting for deletion. The pointers for d-1 and d-3 must still match, which rules out
  // a rebuild of the whole list.
  EXPECT_NE(rebuilt, second.data()) << "its own row is built anew";
  EXPECT_EQ(row_of(tab, QStringLiteral("d-1")), first.data());
  EXPECT_EQ(row_of(tab, QStringLiteral("d-3")), third.data());
  for (const auto& w : indicators) EXPECT_TRUE(w && w->isVisible()) << "the indicator rows stay";
  // A new widget is easily appended at the end of a layout, so its position between its neighbours
  // is checked too.
  EXPECT_LT(first->y(), rebuilt->y()) << "in its place";
  EXPECT_LT(rebuilt->y(), third->y());
}

TEST_F(ChartObjectsView, LockedRowsDoNotDeleteAndUnlockedOnesDo) {
  QWidget* tab = show(scope.run([&] { return inspector::objects_tab_body(in, true); }), {320, 600});
  QWidget* locked = row_of(tab, QStringLiteral("d-3"));
  ASSERT_TRUE(locked);
  // A locked row carries a differently named control in place of the delete button, so the lock
  // shows in the structure of the row and not only in what a click does.
  EXPECT_FALSE(locked->findChild<QWidget*>(QStringLiteral("objects-delete")));
  QWidget* inert = locked->findChild<QWidget*>(QStringLiteral("objects-delete-locked"));
  ASSERT_TRUE(inert);
  QTest::mouseClick(inert, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QApplication::processEvents();
  EXPECT_EQ(drawings().size(), 3u);
  EXPECT_TRUE(actions.empty());

  // Unlocked from its padlock, the row comes back with a working delete.
  QTest::mouseClick(locked->findChild<QWidget*>(QStringLiteral("objects-lock")), Qt::LeftButton,
                    Qt::NoModifier, QPoint(10, 10));
  QApplication::processEvents();
  EXPECT_EQ(actions, std::vector<std::string>{"chart.drawing_updated"});
  // Unlocking changed the drawing and so rebuilt its row. The pointer in `locked` may no longer be
  // valid, and the row has to be looked up again.
  QWidget* unlocked = row_of(tab, QStringLiteral("d-3"));
  ASSERT_TRUE(unlocked);
  QWidget* del = unlocked->findChild<QWidget*>(QStringLiteral("objects-delete"));
  ASSERT_TRUE(del);
  QTest::mouseClick(del, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QApplication::processEvents();
  ASSERT_EQ(drawings().size(), 2u);
  EXPECT_EQ(actions.back(), "chart.drawing_deleted");
  EXPECT_FALSE(row_of(tab, QStringLiteral("d-3")));
  // An unselected drawing's delete leaves the selection as it was.
  EXPECT_EQ(page.selected_drawings.get_untracked().at({core::WorkspaceId("w1"), 0}).size(), 2u);
}

TEST_F(ChartObjectsView, AHiddenIndicatorComesBackDimmedAndEditOpensTheIndicatorsTab) {
  QWidget* tab = show(scope.run([&] { return inspector::objects_tab_body(in, true); }), {320, 600});
  auto rows = tab->findChildren<toolkit::View*>(QStringLiteral("objects-indicator-row"));
  ASSERT_EQ(rows.size(), 2);
  QTest::mouseClick(rows[1]->findChild<QWidget*>(QStringLiteral("objects-visibility")), Qt::LeftButton,
                    Qt::NoModifier, QPoint(10, 10));
  QApplication::processEvents();
  // Copied by value, because the workspace it is read from is a temporary snapshot that may not
  // outlive this statement.
  const auto list = page.workspace.get_untracked()->panes[0].indicators;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].style.visible);
  EXPECT_FALSE(list[1].style.visible);
  // The rows are fetched again because the change may have replaced them. The old ones can still
  // be children of the tab, so the hidden ones are left out before counting.
  rows = tab->findChildren<toolkit::View*>(QStringLiteral("objects-indicator-row"));
  QList<toolkit::View*> shown;
  for (auto* r : rows)
    if (r->isVisible()) shown.push_back(r);
  ASSERT_EQ(shown.size(), 2);
  auto* label = shown[1]->findChild<toolkit::TextLabel*>();
  ASSERT_TRUE(label);
  // Dimming is tested through the label's colour: a hidden indicator's name uses the tertiary text
  // colour, while its row stays in the list so that it can be shown again.
  EXPECT_EQ(label->base_style().color, app::theme::color(app::theme::ThemeToken::TextTertiary));

  // The edit button calls `show_indicators_tab` within the click, so the counter goes from 0 to 1
  // with no events processed in between.
  QTest::mouseClick(shown[0]->findChild<QWidget*>(QStringLiteral("objects-edit")), Qt::LeftButton,
                    Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(edits, 1);
}

}  // namespace chart_objects_view_test

}  // namespace
}  // namespace vek::app::ui
