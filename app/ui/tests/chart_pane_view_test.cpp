// The chart pane views off screen: how many are built and when they are rebuilt, clicks
// and Shift-clicks restyling the frames, and the annotation editor's Escape and focus loss.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/logic/pages/chart/page_state.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/tooltip.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/chart/legend_view.h"
#include "app/ui/pages/chart/pane_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui {
namespace {

namespace cp = app::chart_pane;

// The pane count and the layout are set apart from each other, so a test can ask for a mismatch:
// three panes in a two-by-two layout, or a layout with no panes at all. The panes are default
// ones.
core::ChartWorkspace workspace(size_t panes, core::LayoutPreset layout) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("w1");
  ws.layout = layout;
  for (size_t i = 0; i < panes; ++i) ws.panes.emplace_back();
  return ws;
}

// One page state and one view context serve each test. The scope, clock and scheduler come from
// the base suite. Tests build views inside the scope, hand them to `show` for ownership and
// layout, then change the page's signals and read the widgets back.
class ChartPaneViews : public test_support::WidgetSuite {
 protected:
  // The base must be set up first: the scope, the clock and the scheduler are all used here.
  void SetUp() override {
    WidgetSuite::SetUp();
    scope.run([&] {
      app_state = std::make_unique<state::AppState>(state::AppState::create_empty(clock));
      page = app::chart::make_page_state(*app_state);
    });
    // The views get the suite's scheduler, so a test runs delayed work by hand with `fire()`
    // instead of waiting in real time.
    ctx.deps.scheduler = scheduler;
    ctx.deps.clock = clock;
    // Drawings are only recorded here and not written back into the workspace, so a test checks
    // what the pane reported, not a changed chart.
    ctx.drawings_changed = [this](size_t pane, std::vector<core::Drawing> list) {
      changes.emplace_back(pane, std::move(list));
    };
  }
  // The widgets go before the base is torn down, since they were built on the page's signals and
  // on the suite's scheduler and clock.
  void TearDown() override {
    widgets.clear();
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  // Takes ownership, so the widget must not have a parent that would delete it as well. The
  // attribute lets Qt treat it as shown, with layout and `isVisible()` working, without putting a
  // window on the screen. Events are pumped before returning so that sizes and positions can be
  // read at once.
  QWidget* show(QWidget* w, QSize size = {800, 500}) {
    widgets.emplace_back(w);
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->setFixedSize(size);
    w->show();
    QApplication::processEvents();
    return w;
  }
  // Counts from 0 and gives null when there is no such frame, which is how a test checks that a
  // pane was not built.
  toolkit::View* frame(QWidget* root, int i) {
    return root->findChild<toolkit::View*>(QStringLiteral("pane-frame-%1").arg(i));
  }

  std::unique_ptr<state::AppState> app_state;
  app::chart::ChartPageState page;
  ui::chart::PaneViewContext ctx;
  // One entry for each report: the pane's index and the list of drawings it handed over.
  std::vector<std::pair<size_t, std::vector<core::Drawing>>> changes;
  // Declared last, so that even without `TearDown` the widgets are destroyed before the context,
  // the page and the app state above.
  std::vector<std::unique_ptr<QWidget>> widgets;
};

// `built` is a running total that rebuilds add to, not the number of views now standing: 3, then 3
// + 2 = 5, then 5 + 1 = 6, then 6 + 1 = 7.
TEST_F(ChartPaneViews, BuildsThePresetsCountAndRebuildsOnlyOnLayoutOrPaneCount) {
  page.workspace.set(workspace(3, core::LayoutPreset::TwoByTwo));
  QWidget* host = scope.run([&] { return chart::pane_views(page, ctx); });
  show(host);
  EXPECT_EQ(*ctx.built, 3u);
  EXPECT_TRUE(frame(host, 2));
  EXPECT_FALSE(frame(host, 3));

  page.workspace.update([](auto& ws) {  // another change of the workspace: no rebuild
    ws->panes[1].chart_type.kind = core::ChartType::Kind::Candlestick;
    ws->name = "Renamed";
  });
  // Pumped before the count is read, so that a rebuild left waiting in the event loop would be
  // noticed too.
  QApplication::processEvents();
  EXPECT_EQ(*ctx.built, 3u);

  // The workspace still holds three panes, but this layout has room for two, so two are built. No
  // events are pumped from here on: the rebuild has to happen within the signal's change.
  page.workspace.update([](auto& ws) { ws->layout = core::LayoutPreset::TwoHorizontal; });
  EXPECT_EQ(*ctx.built, 5u);
  page.workspace.set(std::nullopt);  // nothing shown: one view
  EXPECT_EQ(*ctx.built, 6u);
  // A workspace without panes still gets one view. The number of views stays at one, yet going
  // from no workspace to this one counts as a rebuild.
  page.workspace.set(workspace(0, core::LayoutPreset::TwoByTwo));
  EXPECT_EQ(*ctx.built, 7u);
}

// At every width a pane's footer either shows the eight presets whole or the one range
// button: never "YTD" or "MAX" cut to "Y…" or a bare "…". Wide, it shows the presets.
TEST_F(ChartPaneViews, ThePresetsShowWholeOrGiveWayToTheRangeButton) {
  page.workspace.set(workspace(1, core::LayoutPreset::Single));
  bool presets_seen = false, button_seen = false;
  // Each width gets a newly built pane, so no result depends on the footer having been resized
  // from an earlier width.
  for (const int width : {340, 370, 385, 400, 420, 450, 500, 700, 900}) {
    cp::PaneModel v;
    QWidget* pane = show(scope.run([&] { return chart::pane_view(0, 1, page, ctx, &v); }), {width, 420});
    // What the footer shows depends on the width it was laid out at, so a few more passes let it
    // settle before it is read.
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    QWidget* button = pane->findChild<QWidget*>(QStringLiteral("range-button"));
    const auto presets = pane->findChildren<toolkit::TextLabel*>(QStringLiteral("range-preset"));
    // The button may exist while hidden, so finding it is not enough. When it does show, the
    // presets must be gone from the tree, not merely hidden.
    if (button && button->isVisible()) {
      button_seen = true;
      EXPECT_TRUE(presets.empty()) << width;
      continue;
    }
    ASSERT_EQ(presets.size(), 8) << width;
    presets_seen = true;
    // A label narrower than its size hint has no room for its full text and would be cut.
    for (toolkit::TextLabel* p : presets)
      EXPECT_GE(p->width(), p->sizeHint().width()) << width << " " << p->text().toStdString();
  }
  // Without these two checks the loop would pass even if every width took the same branch.
  EXPECT_TRUE(presets_seen);
  EXPECT_TRUE(button_seen);
}

TEST_F(ChartPaneViews, ClickAndShiftClickRestyleTheFrames) {
  page.workspace.set(workspace(2, core::LayoutPreset::TwoHorizontal));
  QWidget* host = show(scope.run([&] { return chart::pane_views(page, ctx); }));
  toolkit::View* a = frame(host, 0);
  toolkit::View* b = frame(host, 1);
  ASSERT_TRUE(a && b);
  // The top border's width shows the state: 2 for the active pane, 1.5 for one that is selected
  // but not active, 1 for the rest. The first pane starts out active.
  EXPECT_EQ(a->base_style().border_top.width, 2);
  EXPECT_EQ(b->base_style().border_top.width, 1);

  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_EQ(page.selection.get_untracked(), state::single_pane(1));
  EXPECT_EQ(b->base_style().border_top.width, 2);
  EXPECT_EQ(a->base_style().border_top.width, 1);

  // Shift adds the clicked pane to the selection and makes it the active one, so pane 1 stays
  // selected but drops from 2 to 1.5. Both keep the same border color.
  QTest::mouseClick(a, Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 20));
  EXPECT_EQ(page.selection.get_untracked(), (state::PaneSelection{0, {0, 1}}));
  EXPECT_EQ(a->base_style().border_top.width, 2);
  EXPECT_EQ(b->base_style().border_top.width, 1.5);
  EXPECT_EQ(a->base_style().border_top.color, b->base_style().border_top.color);
}

TEST_F(ChartPaneViews, ARightPressFillsTheWindowMenuAndALeftPressOpensNothing) {
  page.workspace.set(workspace(2, core::LayoutPreset::TwoHorizontal));
  // The context is given the window's menu signals before the views are built from it; the pane's
  // menu is read back through them.
  ctx.context_menu_items = app_state->overlays.context_menu_items;
  ctx.context_menu_position = app_state->overlays.context_menu_position;
  QWidget* host = show(scope.run([&] { return chart::pane_views(page, ctx); }));
  toolkit::View* b = frame(host, 1);
  ASSERT_TRUE(b);
  // This click also selects pane 1, so the last check shows that the right press keeps the
  // selection, not that it makes one.
  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
  EXPECT_FALSE(app_state->overlays.context_menu_position.get_untracked());
  EXPECT_TRUE(app_state->overlays.context_menu_items.get_untracked().empty());

  // A press with no release: the menu is filled on the way down.
  QTest::mousePress(b, Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
  const auto at = app_state->overlays.context_menu_position.get_untracked();
  ASSERT_TRUE(at);
  // The menu's position is in window coordinates. The second pane does not start at the window's
  // left edge, so its own (40, 40) would be the wrong point.
  const QPoint expected = b->mapTo(b->window(), QPoint(40, 40));
  EXPECT_EQ(*at, (state::WindowPoint{static_cast<double>(expected.x()), static_cast<double>(expected.y())}));
  const auto items = app_state->overlays.context_menu_items.get_untracked();
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items.back().label, "Close pane");
  EXPECT_EQ(page.selection.get_untracked(), state::single_pane(1));
}

// A series row without a remove action keeps a 0 px first child, so its gaps put the swatch
// 16 px in; with one, "×" comes first and the swatch moves right by its width.
TEST_F(ChartPaneViews, ASymbolRowsSwatchSitsSixteenPixelsInWithoutItsRemoveButton) {
  page.workspace.set(workspace(1, core::LayoutPreset::Single));
  cp::PaneModel v;
  // The pane is built for its model: `pane_view` fills in `v`, which the legend context needs.
  show(scope.run([&] { return chart::pane_view(0, 1, page, ctx, &v); }));
  cp::LegendRow row;
  row.origin = {core::PaneSubject::Kind::Ticker, "AAPL"};
  row.label = "AAPL";
  row.change_pct = -0.4;
  const auto children = [&](bool removable) {
    chart::LegendContext lc;
    lc.v = v;
    lc.legend_hidden = page.legend_hidden;
    // Whether the callback is set decides if the row gets its "×". It is never called here, so an
    // empty one will do.
    if (removable) lc.remove_subject = [](size_t, const core::PaneSubject&) {};
    QWidget* built = scope.run([&] { return chart::symbol_change_row(lc, row, 0); });
    QWidget* r = show(built, built->sizeHint());  // as the legend strip lays it: its own width
    // Only direct children, in order: 0 is the remove button's place, 2 the swatch and 5 the
    // change. The count is checked before these indexes are used.
    return r->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  };
  const auto plain = children(false);
  ASSERT_EQ(plain.size(), 6u);
  EXPECT_EQ(plain[0]->width(), 0);
  EXPECT_EQ(plain[2]->x(), 16);
  EXPECT_EQ(plain[2]->width(), 12);
  auto* change = qobject_cast<toolkit::TextLabel*>(plain[5]);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->text(), QStringLiteral("-0.40%"));

  const auto removable = children(true);
  ASSERT_EQ(removable.size(), 6u);
  auto* remove = qobject_cast<toolkit::TextLabel*>(removable[0]);
  ASSERT_TRUE(remove);
  EXPECT_EQ(remove->text(), QStringLiteral("\u00D7"));
  EXPECT_GE(remove->width(), 20);
  EXPECT_LT(remove->width(), 40);
  // The same 16 px as before, now counted from the button's right edge: a button 24 px wide would
  // put the swatch at 40.
  EXPECT_EQ(removable[2]->x(), remove->width() + 16);
}

// The portfolio's change is its time-weighted return and its row says so where the figure
// is: resting the pointer on the change opens the hint. A price's change carries none, and
// an account's growth index shows no amount.
TEST_F(ChartPaneViews, ATimeWeightedChangeNamesItselfUnderThePointer) {
  page.workspace.set(workspace(1, core::LayoutPreset::Single));
  cp::PaneModel v;
  show(scope.run([&] { return chart::pane_view(0, 1, page, ctx, &v); }));
  chart::LegendContext lc;
  lc.v = v;
  lc.legend_hidden = page.legend_hidden;
  const auto build = [&](const cp::LegendRow& row) {
    QWidget* built = scope.run([&] { return chart::symbol_change_row(lc, row, 0); });
    return show(built, built->sizeHint());
  };
  cp::LegendRow price;
  price.origin = {core::PaneSubject::Kind::Ticker, "AAPL"};
  price.label = "AAPL";
  price.last = 190;
  price.change_pct = 4.2;
  // Each row starts as a copy of the one before, so all three share the 4.2 change, and the
  // account also keeps the portfolio's growth points.
  cp::LegendRow portfolio = price;
  portfolio.origin = {core::PaneSubject::Kind::Portfolio, {}};
  portfolio.label = "Portfolio";
  portfolio.last = 387858.5;
  // Growth from 1.0 to 1.042 over one day of 86,400 seconds is the same 4.2% as the change.
  portfolio.growth = app::charts::share_points({{0, 1.0}, {86400, 1.042}});
  cp::LegendRow account = portfolio;
  account.origin = {core::PaneSubject::Kind::Account, "acc-1"};
  account.label = "Brokerage";
  account.last = 1.042;
  account.shows_amount = false;

  QWidget* plain = build(price);
  EXPECT_EQ(plain->findChild<toolkit::TooltipController*>(), nullptr);

  for (const cp::LegendRow& row : {portfolio, account}) {
    SCOPED_TRACE(row.label);
    QWidget* r = build(row);
    auto* change = r->findChild<toolkit::TextLabel*>(QStringLiteral("legend-change"));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->text(), QStringLiteral("+4.20%"));
    // The hint belongs to the widget around the label, so the enter and leave events are sent
    // there and not to the label.
    auto* hint = change->parentWidget();
    auto* controller = hint->findChild<toolkit::TooltipController*>();
    ASSERT_TRUE(controller);
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(hint, &e);
    // Runs scheduled work until the hint opens, for at most 20 steps or until nothing is left to
    // fire. `is_open()` is asked first, so nothing more is fired once the hint is open.
    for (int i = 0; i < 20 && !controller->is_open() && scheduler->fire(); ++i) {}
    EXPECT_TRUE(controller->is_open());
    // Searched from the window down, as the hint's text need not lie inside the row.
    const auto labels = r->window()->findChildren<toolkit::TextLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](auto* l) { return l->text().toStdString() == cp::kTimeWeightedHint; }));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(hint, &leave);
    EXPECT_FALSE(controller->is_open());
    // The value beside the change: the portfolio's amount, none for a growth index.
    bool euro_or_dollar = false;
    // A "$" in any of the row's labels counts as an amount: expected for the portfolio, not for
    // the account, whose 1.042 is an index.
    for (auto* l : r->findChildren<toolkit::TextLabel*>())
      euro_or_dollar |= l->text().contains(QStringLiteral("$"));
    EXPECT_EQ(euro_or_dollar, row.shows_amount);
  }
}

// The overflow popup lists every series row and, under them, a chip for each line of the
// pane's indicators, so an indicator chip the narrow strip dropped is reached there too; a
// click on one hides or shows its indicator as the strip's chip does.
TEST_F(ChartPaneViews, TheOverflowListNamesTheIndicatorsAndAClickOnOneHidesIt) {
  page.workspace.set(workspace(1, core::LayoutPreset::Single));
  cp::PaneModel v;
  show(scope.run([&] { return chart::pane_view(0, 1, page, ctx, &v); }));
  std::vector<cp::LegendRow> rows(2);
  rows[0].origin = {core::PaneSubject::Kind::Ticker, "AAPL"};
  rows[0].label = "AAPL";
  rows[1].origin = {core::PaneSubject::Kind::Ticker, "MSFT"};
  rows[1].label = "MSFT";
  std::vector<core::IndicatorInstance> indicators(2);
  // The kind is left at its default, which the chip's name below shows to be SMA.
  indicators[0].params["window"] = "20";
  indicators[1].kind = core::IndicatorKind::Macd;
  indicators[1].params = {{"fast", "12"}, {"slow", "26"}, {"signal", "9"}};
  indicators[1].target = core::IndicatorTarget::Separate;
  std::vector<std::pair<size_t, std::vector<core::IndicatorInstance>>> set;
  chart::LegendContext lc;
  lc.v = v;
  lc.legend_hidden = page.legend_hidden;
  lc.set_indicators = [&set](size_t pane, std::vector<core::IndicatorInstance> list) {
    set.emplace_back(pane, std::move(list));
  };
  QWidget* built = scope.run([&] { return chart::legend_overflow_list(lc, rows, indicators, 0); });
  QWidget* list = show(built, {static_cast<int>(cp::kOverflowPopupWidth), 400});
  EXPECT_EQ(list->findChildren<QWidget*>(QStringLiteral("legend-row")).size(), 2);
  std::vector<std::string> names;
  std::vector<QWidget*> chips;
  for (QWidget* chip : list->findChildren<QWidget*>(QStringLiteral("legend-indicator"))) {
    chips.push_back(chip);
    auto* label = chip->findChild<toolkit::TextLabel*>();
    names.push_back(label ? label->text().toStdString() : std::string());
  }
  // One chip for each line, not for each indicator: SMA has one, while MACD has its main line, its
  // signal and its histogram.
  EXPECT_EQ(names, (std::vector<std::string>{"SMA(20)", "MACD(12,26,9)", "MACD(12,26,9) signal",
                                             "MACD(12,26,9) hist"}));
  ASSERT_EQ(chips.size(), 4u);
  // The third chip is a line of the second indicator. Clicking it must hide that whole indicator,
  // because visibility is kept on the instance and not on its lines.
  QWidget* signal = chips[2];
  const QPoint at = signal->rect().center();
  QTest::mousePress(signal, Qt::LeftButton, {}, at);
  QTest::mouseRelease(signal, Qt::LeftButton, {}, at);
  // One click gives one call, carrying the pane's full indicator list with the untouched SMA still
  // in it.
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].first, 0u);
  ASSERT_EQ(set[0].second.size(), 2u);
  EXPECT_TRUE(set[0].second[0].style.visible);
  EXPECT_FALSE(set[0].second[1].style.visible) << "the chip's indicator hides";
}

TEST_F(ChartPaneViews, EscapeDropsTheAnnotationAndFocusLossAddsIt) {
  page.workspace.set(workspace(1, core::LayoutPreset::Single));
  cp::PaneModel v;
  QWidget* pane = show(scope.run([&] { return chart::pane_view(0, 1, page, ctx, &v); }));
  // A plot 400 wide and 200 high, over times 1000 to 2000 and values 10 to 20, gives the test a
  // known scale for turning a pixel into a time.
  v.plot_frame.set(app::charts::ChartScale{0, 0, 400, 200, 1000, 2000, 10, 20});

  // Pumps events first so that a change of `text_entry` can reach the widgets. Hidden line edits
  // are passed over, so one left from an earlier entry is not taken for the open editor.
  auto editor = [&]() -> QLineEdit* {
    QApplication::processEvents();
    for (QLineEdit* e : pane->findChildren<QLineEdit*>())
      if (e->isVisible()) return e;
    return nullptr;
  };
  v.drawing.text_entry.set(app::chart::TextEntry{100, 50, 14});
  QLineEdit* first = editor();
  ASSERT_TRUE(first);
  QTest::keyClicks(first, "Breakout");
  QTest::keyClick(first, Qt::Key_Escape);
  // Closing the editor can itself take the focus away. The extra passes give a late focus loss
  // time to arrive, and it must not add the dropped text.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(v.drawing.text_entry.get_untracked());

  v.drawing.text_entry.set(app::chart::TextEntry{200, 100, 14});
  QLineEdit* second = editor();
  ASSERT_TRUE(second);
  QTest::keyClicks(second, "Support");
  QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);  // a click elsewhere
  // The event is sent straight to the editor, so the test does not depend on the window really
  // holding the focus.
  QApplication::sendEvent(second, &out);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  // Exactly one report: closing the editor after the text is added must not add it a second time.
  ASSERT_EQ(changes.size(), 1u);
  ASSERT_EQ(changes[0].second.size(), 1u);
  const core::Drawing& d = changes[0].second[0];
  EXPECT_EQ(d.kind, core::Drawing::Kind::Text);
  EXPECT_EQ(d.content, "Support");
  // The entry's x of 200 is halfway across the 400 px plot, so its time is 1000 + 200 / 400 × 1000
  // = 1500 seconds.
  EXPECT_EQ(d.at.ts, core::Instant(std::chrono::seconds(1500)));
  EXPECT_FALSE(v.drawing.text_entry.get_untracked());
}

}  // namespace
}  // namespace vek::app::ui
