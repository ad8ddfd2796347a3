/*
 * Puts tooltips, selects, sidebar rows, shortcut hints and popovers into a shown window and drives
 * them with synthetic pointer and key events or with theme and keymap changes. A test builds its
 * view inside scope.run, passes it to show(), which parents it to window_, and then checks the
 * widgets together with the signals or counters behind them. A tooltip's delay goes through the
 * fixture's scheduler, so it ends when the test calls scheduler->fire() and not when time passes.
 * Open lists and cards are looked up under window_, so their labels are told from the trigger's
 * own by parent or by text. Tests that call show() repeatedly delete window_ and null it between
 * rounds.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/components/tooltips.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/components/anchored_popover.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/chips.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/components/sidebar_section.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/tooltip.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/tests/widget_suite.h"
#include "core/keymap/keymap.h"
#include "core/theme/theme.h"
#include "data/themes/load.h"

namespace vek::app::ui {
namespace {

using core::keymap::Key;
using core::keymap::KeyBinding;
using core::keymap::KeyChord;
using core::keymap::KeyContext;
using core::keymap::Keymap;
using core::keymap::KeymapAction;
using core::theme::ThemeToken;
using namespace std::chrono_literals;

// Shared views in a shown window, with theme and keymap cells the test can change.
class SharedViews : public test_support::WidgetSuite {
 protected:
  static void SetUpTestSuite() {
    WidgetSuite::SetUpTestSuite();
    install_keymap(std::make_shared<Keymap>());
  }
  void SetUp() override {
    UiContextTest::SetUp();
    // The theme and keymap cells outlast a single test, so both are put back here; otherwise a
    // light theme or a binding set by one test would carry into the next.
    theme_signal().set(core::theme::built_in_default());
    keymap_signal().set(std::make_shared<Keymap>());
  }
  void TearDown() override {
    // Deleting null is harmless, so a test that has deleted the window itself must also set
    // window_ to null to avoid a second delete.
    delete window_;
    UiContextTest::TearDown();
  }
  // Takes over `content` by parenting it to a new window. An earlier window_ is not deleted here,
  // so a caller that shows twice has to delete it first.
  void show(QWidget* content) {
    window_ = new QWidget;
    content->setParent(window_);
    // The window has no layout, so the content gets its place and size by hand. At (10, 10), a
    // point in the content differs from the same point in the window by 10 px each way.
    content->move(10, 10);
    content->adjustSize();
    window_->resize(400, 300);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }
  // A select over `options` whose trigger reads the bound value.
  toolkit::View* plain_select(std::vector<app::components::SelectOption> options,
                              reactive::Signal<std::string> value) {
    return scope.run([&] {
      components::SelectSpec spec;
      spec.options = std::move(options);
      spec.value = value;
      // Reading the value with get() makes the trigger's text follow the signal. It shows the raw
      // value, "max" and not "All time". No on_change is set, so a choice is seen through `value`.
      spec.trigger_text = [value] { return value.get(); };
      return components::select(std::move(spec));
    });
  }
  // Sends the event straight to the widget, so hovering does not depend on where a real pointer
  // is.
  static void enter(QWidget* w) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &e);
  }
  static void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
  }
  QWidget* window_ = nullptr;
};

// Changes three tokens of the default theme to colours that differ from one another, so a label's
// colour tells which token it took.
core::theme::Theme light_theme() {
  core::theme::Theme t = core::theme::built_in_default();
  t.name = "Light test";
  t.kind = core::theme::ThemeKind::Light;
  t.tokens[ThemeToken::TextSecondary] = core::theme::Color{20, 30, 40, 255};
  t.tokens[ThemeToken::TextTertiary] = core::theme::Color{50, 60, 70, 255};
  t.tokens[ThemeToken::BgElevated] = core::theme::Color{250, 250, 250, 255};
  return t;
}

TEST_F(SharedViews, AThemeSwitchRestylesTheSameViewsAndSwapsTheLogoInPlace) {
  toolkit::View* row = nullptr;
  scope.run([&] {
    row = new toolkit::View(toolkit::Axis::Row);
    row->add(components::muted_label("SECTORS"));
    row->add(components::key_stat_cell("Market cap", [] { return std::string("—"); }));
    row->add(components::name_date_caption(
        std::nullopt, {std::chrono::year{2026}, std::chrono::March, std::chrono::day{5}}, 9));
    row->add(components::logo_mark(20));
  });
  show(row);
  // A QPointer turns null when its label is deleted. A plain pointer could go unnoticed if a
  // rebuilt label landed at the same address.
  std::vector<QPointer<toolkit::TextLabel>> labels;
  for (auto* l : row->findChildren<toolkit::TextLabel*>()) labels.emplace_back(l);
  // The heading gives one label, the statistic two (its name and its value) and the caption one,
  // so index 2 is the "—" value and index 3 the date.
  ASSERT_EQ(labels.size(), 4U);
  auto* logo = row->findChild<toolkit::ImageView*>();
  ASSERT_NE(logo, nullptr);
  // The pixels are kept from before the switch. The same ImageView has to draw a different picture
  // afterwards, which shows the logo was swapped without replacing the widget.
  const QImage dark_logo = logo->grab().toImage();

  theme_signal().set(light_theme());
  QApplication::processEvents();
  const auto now = row->findChildren<toolkit::TextLabel*>();
  ASSERT_EQ(now.size(), 4);
  for (size_t i = 0; i < labels.size(); ++i) {
    ASSERT_TRUE(labels[i]) << "label " << i << " was rebuilt";
    EXPECT_EQ(now[static_cast<qsizetype>(i)], labels[i].data());
  }
  const core::theme::Color tertiary{50, 60, 70, 255};
  // A section's label is read: the secondary tone.
  EXPECT_EQ(labels[0]->effective_style().color, (core::theme::Color{20, 30, 40, 255})) << "muted label";
  EXPECT_EQ(labels[2]->effective_style().color, tertiary) << "missing key statistic";
  EXPECT_EQ(labels[3]->effective_style().color, (core::theme::Color{20, 30, 40, 255}))
      << "date caption, 9 days";
  EXPECT_EQ(row->findChild<toolkit::ImageView*>(), logo);
  EXPECT_NE(logo->grab().toImage(), dark_logo);
}

TEST_F(SharedViews, TheKeyCapFollowsTheBindingAndLeavesNoRoomWhenUnbound) {
  const auto action = KeymapAction::plain(KeymapAction::Kind::AddAccount);
  toolkit::View* hint = nullptr;
  QWidget* control = nullptr;
  scope.run([&] {
    control = components::caption_label("Add account");
    hint = components::with_shortcut_hint(control, action);
  });
  show(hint);
  // The key cap comes after the control among the hint's direct children, so the last label is the
  // cap.
  auto* cap = hint->findChildren<toolkit::TextLabel*>(Qt::FindDirectChildrenOnly).back();
  ASSERT_NE(cap, control);
  EXPECT_TRUE(cap->isHidden());
  // This width is taken while the cap is hidden and serves as the baseline for both later
  // comparisons.
  const int alone = hint->sizeHint().width();

  auto map = std::make_shared<Keymap>();
  // This chord, 'a' with its last two flags set, is the one the cap shows as "Ctrl+Shift+A".
  map->bindings.push_back(
      KeyBinding{{KeyChord{Key::character('a'), false, false, true, true}}, KeyContext::global(), action});
  keymap_signal().set(map);
  EXPECT_FALSE(cap->isHidden());
  EXPECT_EQ(cap->text(), QStringLiteral("Ctrl+Shift+A"));
  EXPECT_GT(hint->sizeHint().width(), alone + 8);

  // Going back to an empty map must restore exactly the first width, so neither the cap nor the
  // gap beside it may keep any room.
  keymap_signal().set(std::make_shared<Keymap>());
  EXPECT_TRUE(cap->isHidden());
  EXPECT_EQ(hint->sizeHint().width(), alone);
}

TEST_F(SharedViews, AHintTooltipOpensAfterTheRestOrAtOnceOnAClickAndLeavesWithThePointer) {
  toolkit::View* wrapped = nullptr;
  scope.run([&] {
    wrapped = components::hint_tooltip(components::caption_label("Source"), "Data source and age");
  });
  show(wrapped);
  auto* controller = wrapped->findChild<toolkit::TooltipController*>();
  ASSERT_NE(controller, nullptr);

  enter(wrapped);
  // Entering queues one task and opens nothing yet; fire() then stands in for the 220 ms rest.
  ASSERT_EQ(scheduler->pending.size(), 1U);
  EXPECT_EQ(scheduler->pending.back().delay, 220ms);
  EXPECT_FALSE(controller->is_open());
  scheduler->fire();
  ASSERT_TRUE(controller->is_open());
  auto* host = toolkit::OverlayHost::find(window_);
  ASSERT_NE(host, nullptr);
  const auto shown = window_->findChildren<toolkit::TextLabel*>();
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                          [](auto* l) { return l->text() == QStringLiteral("Data source and age"); }));
  leave(wrapped);
  EXPECT_FALSE(controller->is_open());

  // A click opens it without waiting; the opening still scheduled finds it open.
  enter(wrapped);
  // A press without a release is enough to open the tooltip. The task queued by enter() is still
  // pending, so the later fire() must not add a second overlay.
  QTest::mousePress(wrapped, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(controller->is_open());
  EXPECT_EQ(host->size(), 1U);
  scheduler->fire();
  EXPECT_EQ(host->size(), 1U);
}

// What the windowing system does when a widget appears under a resting pointer: the widget
// below is left. Tooltips take no pointer, so showing one must not do that to its anchor.
class PointerResting final : public QObject {
 public:
  PointerResting(QWidget* anchor, QPoint pointer_in_window) : anchor_(anchor), pointer_(pointer_in_window) {
    // Installed on the application, the filter sees the Show event of any widget, including a
    // tooltip created later. The destructor removes it, so it acts within one round of the loop.
    qApp->installEventFilter(this);
  }
  ~PointerResting() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    // The shown widget must be a direct child of the window, so its geometry is in the same
    // coordinates as pointer_ and the two can be compared. A widget that lets the mouse through
    // does not count as covering the anchor.
    if (event->type() == QEvent::Show && w && anchor_ && w != anchor_ &&
        w->parentWidget() == anchor_->window() && !w->testAttribute(Qt::WA_TransparentForMouseEvents) &&
        w->geometry().contains(pointer_)) {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(anchor_, &leave);
    }
    // False lets the event carry on to its receiver; the filter adds a Leave and blocks nothing.
    return false;
  }

 private:
  // One of the cases deletes the anchor while the filter is still installed, so the pointer has to
  // turn null on its own.
  QPointer<QWidget> anchor_;
  QPoint pointer_;
};

TEST_F(SharedViews, ATooltipGoesWithThePointerItsAnchorAKeyOrAClickElsewhere) {
  struct Case {
    const char* what;
    std::function<void(QWidget* anchor, QWidget* elsewhere)> act;
  };
  const Case cases[] = {
      {"the pointer leaves", [](QWidget* anchor, QWidget*) { leave(anchor); }},
      {"the anchor hides", [](QWidget* anchor, QWidget*) { anchor->hide(); }},
      {"the anchor goes", [](QWidget* anchor, QWidget*) { delete anchor; }},
      {"a key is pressed", [](QWidget*, QWidget* elsewhere) { QTest::keyClick(elsewhere, Qt::Key_A); }},
      {"a click elsewhere",
       [](QWidget*, QWidget* elsewhere) { QTest::mouseClick(elsewhere, Qt::LeftButton); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* row = scope.run([] { return new toolkit::View(toolkit::Axis::Row); });
    toolkit::View* anchor = nullptr;
    scope.run([&] {
      anchor = components::hint_tooltip(components::caption_label("Source"), "Data source and age");
    });
    auto* elsewhere = new QWidget;
    elsewhere->setFixedSize(40, 20);
    elsewhere->setFocusPolicy(Qt::StrongFocus);
    row->add(anchor);
    row->add(elsewhere);
    show(row);
    row->move(0, 0);  // the tooltip would first show at the window's corner, over the anchor
    QApplication::processEvents();
    // Created once the row is in its final place, because the resting point is worked out here and
    // kept. From this line on, a widget that covers the anchor's centre makes the anchor receive a
    // Leave.
    const PointerResting pointer(anchor, anchor->mapTo(window_, anchor->rect().center()));

    enter(anchor);
    ASSERT_TRUE(scheduler->fire());
    auto* controller = anchor->findChild<toolkit::TooltipController*>();
    ASSERT_TRUE(controller->is_open()) << "showing it left the anchor";
    // Looks for a visible label with the tooltip's text on each call and keeps no pointer, since
    // the label may be gone after the action.
    auto tip = [&]() -> toolkit::TextLabel* {
      for (auto* l : window_->findChildren<toolkit::TextLabel*>()) {
        if (l->text() == QStringLiteral("Data source and age") && l->isVisible()) return l;
      }
      return nullptr;
    };
    ASSERT_NE(tip(), nullptr);
    EXPECT_FALSE(QRect(anchor->mapTo(window_, QPoint(0, 0)), anchor->size()).intersects(tip()->geometry()))
        << "below its anchor";
    auto shown = [&] { return tip() != nullptr; };

    // The "anchor goes" case deletes the anchor here and its controller with it, so the checks
    // below ask the window and the overlay host instead.
    c.act(anchor, elsewhere);
    EXPECT_FALSE(shown());
    auto* host = toolkit::OverlayHost::find(window_);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->size(), 0u);
    // The next round's show() makes a new window, so this one is deleted now. Nulling the member
    // keeps TearDown from deleting it again should a later round stop early.
    delete window_;
    window_ = nullptr;
  }
}

TEST_F(SharedViews, AClickOnAnAnchorThatOpensByClickKeepsItsTooltip) {
  toolkit::View* wrapped = nullptr;
  scope.run([&] { wrapped = components::hint_tooltip(components::caption_label("Source"), "Data source"); });
  show(wrapped);
  auto* controller = wrapped->findChild<toolkit::TooltipController*>();
  QTest::mouseClick(wrapped, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(controller->is_open());
  // A second click on the anchor must not work as a toggle. The tooltip stays until Escape, which
  // is sent to the window and not to the anchor.
  QTest::mouseClick(wrapped, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(controller->is_open());
  QTest::keyClick(window_, Qt::Key_Escape);
  EXPECT_FALSE(controller->is_open());
}

// A heading that does nothing on a press is no stop for Tab: the settings list's GENERAL took
// the focus ring, and Enter on it did nothing.
TEST_F(SharedViews, TabPassesOverASidebarHeadingThatDoesNothing) {
  int opened = 0;
  toolkit::View* list = scope.run([&] {
    auto* column = new toolkit::View(toolkit::Axis::Column);
    // The heading gets no on_click and the entry below gets one; that difference decides which of
    // them Tab may stop on.
    components::SidebarRowSpec heading;
    heading.title = "General";
    heading.kind = app::components::SidebarRowKind::SectionHeader;
    column->add(components::sidebar_section(std::move(heading)));
    components::SidebarRowSpec entry;
    entry.title = "Appearance";
    entry.on_click = std::make_shared<const std::function<void()>>([&] { ++opened; });
    column->add(components::sidebar_section(std::move(entry)));
    return column;
  });
  show(list);
  list->resize(220, 60);
  window_->activateWindow();
  // Without an active window QApplication::focusWidget() is null, and the lookup after Tab would
  // have nothing to report.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  // Tab walks through the window's router, as in the window.
  toolkit::EventRouter router(nullptr);
  // Focus starts on the window itself, so a single Tab goes to the first stop in the list. The
  // heading is above the entry, so landing on "Appearance" proves it was passed over.
  window_->setFocus();
  QTest::keyClick(window_, Qt::Key_Tab);
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  const auto titles = focused->findChildren<toolkit::TextLabel*>(Qt::FindDirectChildrenOnly);
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.front()->text(), QStringLiteral("Appearance"));
  QTest::keyClick(focused, Qt::Key_Return);
  EXPECT_EQ(opened, 1);
  // Nor does the pointing hand mark it, which Tab counts as a control too.
  const std::vector<QWidget*> controls = toolkit::controls_in_reading_order(window_);
  ASSERT_EQ(controls.size(), 1U);
  EXPECT_EQ(controls.front(), focused);
}

TEST_F(SharedViews, SidebarRowClicksDisclosureAndContextMenu) {
  std::vector<std::string> events;
  auto expanded = scope.run([] { return reactive::create_signal(true); });
  components::SidebarRowSpec spec;
  spec.title = "Charts";
  spec.kind = app::components::SidebarRowKind::SectionHeader;
  spec.leading = components::SidebarDisclosure{expanded, nullptr};
  spec.on_click = std::make_shared<const std::function<void()>>([&] { events.push_back("click"); });
  spec.on_context_menu = std::make_shared<const std::function<void(double, double)>>([&](double x, double y) {
    events.push_back("menu " + std::to_string(static_cast<int>(x)) + "," +
                     std::to_string(static_cast<int>(y)));
  });
  toolkit::View* row = scope.run([&] { return components::sidebar_section(std::move(spec)); });
  show(row);
  row->resize(220, 22);
  QApplication::processEvents();

  auto* title = row->findChildren<toolkit::TextLabel*>(Qt::FindDirectChildrenOnly).front();
  // The section header kind shows the title in capitals: "Charts" becomes "CHARTS".
  EXPECT_EQ(title->text(), QStringLiteral("CHARTS"));
  // The header's chevron box shows only while the pointer is over the row.
  toolkit::View* box = nullptr;
  // The box is recognised by its 16 px base width among the row's direct children. Changing that
  // width in the view means changing it here too.
  for (auto* v : row->findChildren<toolkit::View*>(Qt::FindDirectChildrenOnly)) {
    if (v->base_style().width == app::theme::Length::px(16)) box = v;
  }
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isHidden());
  enter(row);
  EXPECT_FALSE(box->isHidden());
  EXPECT_EQ(title->effective_style().color, app::theme::color(ThemeToken::TextPrimary)) << "read, and hot";

  // The box has just become visible, so pending layout work is run before it is clicked.
  QApplication::processEvents();
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_FALSE(expanded.get_untracked());
  EXPECT_TRUE(events.empty()) << "the toggle's click stops at the box";

  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(30, 5));
  // The menu opens on the press of the right button, with no release needed. It reports window
  // coordinates: the row sits at (10, 10), so its point (30, 5) arrives as "menu 40,15".
  QTest::mousePress(row, Qt::RightButton, {}, QPoint(30, 5));
  const QPoint at = row->mapTo(window_, QPoint(30, 5));
  EXPECT_EQ(events, (std::vector<std::string>{
                        "click", "menu " + std::to_string(at.x()) + "," + std::to_string(at.y())}));
  leave(row);
  EXPECT_TRUE(box->isHidden());
}

TEST_F(SharedViews, SelectHighlightsOnlyTheExactValueAndReportsEveryChoice) {
  const std::vector<app::components::SelectOption> ranges = {
      {"1m", "One month"}, {"1y", "One year"}, {"max", "All time"}};
  // "1M" differs from the option "1m" by case alone. It matches no option, so the trigger falls
  // back to the raw value and no row is highlighted.
  auto value = scope.run([] { return reactive::create_signal(std::string("1M")); });
  std::vector<std::string> changes;
  toolkit::View* trigger = scope.run([&] {
    components::SelectSpec spec;
    spec.options = ranges;
    spec.value = value;
    // The options and the signal are captured by value, so the text function does not depend on
    // locals of the code that builds the spec.
    spec.trigger_text = [ranges, value] { return app::components::label_or_value(ranges, value.get()); };
    spec.on_change = [&](const std::string& v) { changes.push_back(v); };
    return components::select(std::move(spec));
  });
  show(trigger);
  const auto texts = trigger->findChildren<toolkit::TextLabel*>(Qt::FindDirectChildrenOnly);
  EXPECT_EQ(texts.front()->text(), QStringLiteral("1M")) << "a hand-edited value shows raw";

  // Collects the visible labels outside the trigger, which are the rows of an open list. An empty
  // result means the list is closed.
  auto rows_shown = [&] {
    std::vector<toolkit::TextLabel*> rows;
    for (auto* l : window_->findChildren<toolkit::TextLabel*>()) {
      if (l->parentWidget() != trigger && l->isVisible()) rows.push_back(l);
    }
    return rows;
  };
  trigger->dispatch_click();
  auto rows = rows_shown();
  ASSERT_EQ(rows.size(), 3U);
  const auto selected = app::theme::color(ThemeToken::BgSelected);
  for (auto* r : rows)
    EXPECT_NE(r->effective_style().background, selected) << "no row for a value not listed";

  // Row 1 is "1y". on_change merely records, so it is the select itself that writes the new value
  // into the signal.
  QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(value.get_untracked(), "1y");
  EXPECT_EQ(texts.front()->text(), QStringLiteral("One year"));
  QApplication::processEvents();
  EXPECT_TRUE(rows_shown().empty()) << "choosing closes the list";

  trigger->dispatch_click();
  rows = rows_shown();
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[1]->effective_style().background, selected);
  EXPECT_NE(rows[0]->effective_style().background, selected);
  // Keys: Down from no row takes the first; Enter chooses it.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QWidget* list = QApplication::focusWidget();
  ASSERT_NE(list, nullptr) << "the open list has the keys";
  // The current value "1y" is highlighted in row 1, yet Down goes to row 0. The keys start from no
  // row, not from the selected one.
  QApplication::sendEvent(list, &down);
  QApplication::sendEvent(list, &enter);
  EXPECT_EQ(value.get_untracked(), "1m");
  // Choosing the current option again still reports it.
  trigger->dispatch_click();
  rows = rows_shown();
  ASSERT_EQ(rows.size(), 3U);
  QTest::mouseClick(rows[0], Qt::LeftButton, {}, QPoint(4, 4));
  // One entry for each choice: "1y" by the mouse, "1m" by the keys, then "1m" again by the mouse
  // although the value did not change.
  EXPECT_EQ(changes, (std::vector<std::string>{"1y", "1m", "1m"}));
}

// With the pointer resting on one row, the keys walk another: in every built-in theme the
// walked row alone carries the accent bar (3:1 on its row and on the row the pointer
// rests on), its text reads at 4.5:1, the hovered row only its hover, and Return takes the
// walked row.
TEST_F(SharedViews, TheRowTheKeysWalkedToLooksApartFromTheOneUnderThePointer) {
  const std::vector<app::components::SelectOption> ranges = {
      {"1m", "One month"}, {"1y", "One year"}, {"max", "All time"}};
  for (const core::theme::Theme& theme : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(theme.name);
    theme_signal().set(theme);
    // With "max" as the value, row 2 is the current choice and also the row the pointer will rest
    // on. Row 0, reached by the keys, is neither.
    auto value = scope.run([] { return reactive::create_signal(std::string("max")); });
    toolkit::View* trigger = plain_select(ranges, value);
    show(trigger);
    test_support::pointer_click(window_, test_support::centre_in_window(trigger));
    QApplication::processEvents();
    std::vector<toolkit::TextLabel*> rows;
    for (auto* l : window_->findChildren<toolkit::TextLabel*>())
      if (l->parentWidget() != trigger && l->isVisible()) rows.push_back(l);
    ASSERT_EQ(rows.size(), 3U);
    test_support::pointer_move(window_, test_support::centre_in_window(rows[2]));
    QApplication::processEvents();
    ASSERT_TRUE(rows[2]->states().hovered);
    // The keys go to whichever widget has the focus once the list is open, or to the window when
    // none has it.
    QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : window_;
    // A single Down from no row lands on row 0 while the pointer stays on row 2.
    QTest::keyClick(keys, Qt::Key_Down);
    QApplication::processEvents();

    // A row with no border colour counts as alpha 0, so "has no bar" and "has a transparent bar"
    // compare alike.
    const auto bar = [](const toolkit::TextLabel* r) {
      return r->effective_style().border_left.color.value_or(core::theme::Color{0, 0, 0, 0});
    };
    // A row without a background of its own is measured against BgElevated, the colour taken to
    // lie behind the list.
    const auto ground = [](const toolkit::TextLabel* r) {
      return r->effective_style().background.value_or(app::theme::color(ThemeToken::BgElevated));
    };
    EXPECT_EQ(bar(rows[0]).a, 255) << "the walked row";
    EXPECT_EQ(bar(rows[1]).a, 0);
    EXPECT_EQ(bar(rows[2]).a, 0) << "the row under the pointer";
    EXPECT_EQ(rows[0]->effective_style().border_left.width, rows[1]->effective_style().border_left.width)
        << "the bar takes no room of its own";
    // The bar is drawn on row 0 but measured against the ground of all three rows, the selected
    // and hovered row 2 included.
    for (const toolkit::TextLabel* beside : {rows[0], rows[1], rows[2]})
      EXPECT_GE(app::theme::contrast_ratio(bar(rows[0]), ground(beside)), 3.0);
    EXPECT_GE(app::theme::contrast_ratio(*rows[0]->effective_style().color, ground(rows[0])), 4.5);

    QTest::keyClick(keys, Qt::Key_Return);
    EXPECT_EQ(value.get_untracked(), "1m") << "the walked row, not the one under the pointer";
    // Each theme gets its own window and select, so this one goes before the next show().
    delete window_;
    window_ = nullptr;
  }
}

// Escape with the pointer resting on a row closes the open list, choosing nothing.
TEST_F(SharedViews, EscapeClosesAnOpenListAloneAndChoosesNothing) {
  const std::vector<app::components::SelectOption> ranges = {
      {"1m", "One month"}, {"1y", "One year"}, {"max", "All time"}};
  auto value = scope.run([] { return reactive::create_signal(std::string("max")); });
  toolkit::View* trigger = plain_select(ranges, value);
  show(trigger);
  const auto rows_shown = [&] {
    std::vector<toolkit::TextLabel*> rows;
    for (auto* l : window_->findChildren<toolkit::TextLabel*>())
      if (l->parentWidget() != trigger && l->isVisible()) rows.push_back(l);
    return rows;
  };
  test_support::pointer_click(window_, test_support::centre_in_window(trigger));
  QApplication::processEvents();
  auto rows = rows_shown();
  ASSERT_EQ(rows.size(), 3U);
  test_support::pointer_move(window_, test_support::centre_in_window(rows[0]));
  QApplication::processEvents();
  QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : window_;
  // The Down comes first so that Escape has a walked row and a hovered row to ignore. Either of
  // them as a result would be "1m", while the value has to stay "max".
  QTest::keyClick(keys, Qt::Key_Down);
  QTest::keyClick(keys, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(rows_shown().empty()) << "Escape closes the list";
  EXPECT_EQ(value.get_untracked(), "max") << "neither the walked row nor the one under the pointer";
  // Opening again with the same trigger shows that Escape left it ready for a new click.
  test_support::pointer_click(window_, test_support::centre_in_window(trigger));
  QApplication::processEvents();
  EXPECT_EQ(rows_shown().size(), 3U) << "the trigger opens it again";
}

// A hundred options (a peer set per tag) keep each row its own height and scroll inside
// the list; the keys walk down to a row out of sight and bring it into view.
TEST_F(SharedViews, AListOfManyOptionsScrollsInsteadOfSqueezingItsRows) {
  std::vector<app::components::SelectOption> many;
  // Values run from "t0" to "t99" with matching titles, so a row's index can be read off the value
  // it gives.
  for (int i = 0; i < 100; ++i) many.push_back({"t" + std::to_string(i), "Theme " + std::to_string(i)});
  auto value = scope.run([] { return reactive::create_signal(std::string("t0")); });
  toolkit::View* trigger = plain_select(many, value);
  show(trigger);
  test_support::pointer_click(window_, test_support::centre_in_window(trigger));
  QApplication::processEvents();
  std::vector<toolkit::TextLabel*> rows;
  // The trigger shows the raw value, and rows are picked by the "Theme " prefix, so rows scrolled
  // out of sight belong to the count of 100.
  for (auto* l : window_->findChildren<toolkit::TextLabel*>())
    if (l->parentWidget() != trigger && l->text().startsWith(QStringLiteral("Theme "))) rows.push_back(l);
  ASSERT_EQ(rows.size(), 100U);
  // A row lower than its own size hint has been squeezed. This would happen if the list fitted all
  // hundred into its height instead of scrolling.
  for (const toolkit::TextLabel* r : rows)
    ASSERT_GE(r->height(), r->sizeHint().height()) << r->text().toStdString();
  // Three parents up from a row: the widget that holds the rows, the scroll area's viewport, then
  // the scroll area. Another layer in between makes the cast give null, and the ASSERT below stops
  // the test.
  auto* area = qobject_cast<QScrollArea*>(rows[0]->parentWidget()->parentWidget()->parentWidget());
  ASSERT_NE(area, nullptr);
  EXPECT_LE(area->height(), window_->height());

  QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : window_;
  // The first Down takes row 0, so 40 presses end on row 39, and Return below gives "t39".
  for (int i = 0; i < 40; ++i) QTest::keyClick(keys, Qt::Key_Down);
  QApplication::processEvents();
  const QRect seen = area->viewport()->rect();
  // The row's rectangle is mapped into the viewport, where anything outside the viewport's own
  // rectangle is scrolled out of sight.
  const QRect walked(rows[39]->mapTo(area->viewport(), QPoint(0, 0)), rows[39]->size());
  EXPECT_TRUE(seen.contains(walked)) << "the walked row is in view";
  QTest::keyClick(keys, Qt::Key_Return);
  EXPECT_EQ(value.get_untracked(), "t39");
}

// A select near the window's bottom, as the review's security decisions sit, opens its
// list above the trigger, inside the window; one near the top opens below.
TEST_F(SharedViews, ASelectListStaysInsideTheWindow) {
  std::vector<app::components::SelectOption> options;
  for (const char* o : {"Create new", "Map to held", "Skip rows", "Use CUSIP", "Look up", "Ignore"})
    options.push_back({o, o});
  auto value = scope.run([] { return reactive::create_signal(std::string("Create new")); });
  toolkit::View* trigger = plain_select(options, value);
  show(trigger);
  // Unites the rectangles of the visible rows in window coordinates. With no list open nothing is
  // added and the rectangle stays empty, so it also tells open from closed.
  auto list_rect = [&] {
    QRect r;
    for (auto* l : window_->findChildren<toolkit::TextLabel*>())
      if (l->parentWidget() != trigger && l->isVisible())
        r = r.united(QRect(l->mapTo(window_, QPoint(0, 0)), l->size()));
    return r;
  };
  // In a window 300 px high, y = 10 leaves room below the trigger. At y = 270 at most 30 px
  // remain, too few for six rows, so the list has to go above.
  for (const int y : {10, 270}) {
    SCOPED_TRACE(y);
    trigger->move(10, y);
    QApplication::processEvents();
    QTest::mouseClick(trigger, Qt::LeftButton, {}, trigger->rect().center());
    QApplication::processEvents();
    const QRect list = list_rect();
    ASSERT_FALSE(list.isEmpty()) << "the list opened";
    EXPECT_GE(list.top(), 0);
    EXPECT_LE(list.bottom(), window_->height());
    if (y == 10)
      EXPECT_GE(list.top(), trigger->geometry().bottom()) << "below";
    else
      EXPECT_LE(list.bottom(), trigger->geometry().top()) << "above";
    toolkit::TextLabel* row = nullptr;
    // After the first round the trigger reads "Skip rows" as well, so the parent is checked along
    // with the text to find the row in the list.
    for (auto* l : window_->findChildren<toolkit::TextLabel*>())
      if (l->parentWidget() != trigger && l->isVisible() && l->text() == QStringLiteral("Skip rows")) row = l;
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, 4));
    QApplication::processEvents();
    EXPECT_EQ(value.get_untracked(), "Skip rows");
    // Fatal on purpose: the next round moves the trigger and clicks it, expecting to start from a
    // closed list.
    ASSERT_TRUE(list_rect().isEmpty()) << "choosing closed it";
  }
}

TEST_F(SharedViews, APopoverLayerCatchesTheClickAndEscapeClosesOnlyTheTopmost) {
  int pressed = 0;
  toolkit::View* page = scope.run([&] {
    auto* p = new toolkit::View(toolkit::Axis::Column);
    components::ButtonSpec b;
    b.label = std::string("Delete");
    b.on_click = std::make_shared<const std::function<void()>>([&] { ++pressed; });
    p->add(components::button(std::move(b)));
    p->add(components::caption_label("Filter"));
    return p;
  });
  show(page);
  window_->resize(400, 300);
  QApplication::processEvents();
  auto* button = page->findChildren<toolkit::View*>(Qt::FindDirectChildrenOnly).front();
  auto* anchor = page->findChildren<toolkit::View*>(Qt::FindDirectChildrenOnly).back();
  // Kept in window coordinates so that the same spot can be clicked later, when a popover's layer
  // may lie over the button.
  const QPoint on_button = button->mapTo(window_, button->rect().center());
  // A click where the pointer is: on the topmost widget under it.
  auto click_at = [&](QPoint at) {
    // Asks the window which widget is on top at that point. Sending the click to the button
    // directly would go past a layer covering it, and the layer's catching of clicks would not be
    // tested.
    QWidget* target = window_->childAt(at);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window_, at));
  };
  click_at(on_button);
  ASSERT_EQ(pressed, 1) << "the button answers while no popover is open";

  // Each signal holds the id of its open overlay and is empty while that popover is closed, so the
  // two can be checked apart.
  auto first = scope.run([] { return reactive::create_signal(std::optional<toolkit::OverlayId>()); });
  auto second = scope.run([] { return reactive::create_signal(std::optional<toolkit::OverlayId>()); });
  int closed = 0;
  auto spec = [&] {
    components::AnchoredPopoverSpec s;
    s.content = [](std::function<void()>) { return components::caption_label("Card"); };
    s.on_close = [&] { ++closed; };
    return s;
  };
  components::toggle_anchored_popover(anchor, first, spec());
  // Opened second, so this one is the topmost and the first to go on Escape.
  components::toggle_anchored_popover(button, second, spec());
  auto* host = toolkit::OverlayHost::find(window_);
  ASSERT_EQ(host->size(), 2U);
  // Keys go through the window's router, whose handler closes its own overlay.
  toolkit::EventRouter router(nullptr);
  window_->setFocus();
  QTest::keyClick(window_, Qt::Key_Escape);
  EXPECT_EQ(host->size(), 1U);
  EXPECT_FALSE(second.get_untracked());
  EXPECT_TRUE(first.get_untracked());
  QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  // Calls the key handler of the popover that is left. A key it has no use for must come back as
  // Continue, so that others can still handle it.
  EXPECT_EQ(host->topmost()->spec.on_key(other), app::components::EventFlow::Continue);

  // The card sits 4 px under its anchor, at the anchor's left edge.
  QApplication::processEvents();
  const auto cards = window_->findChildren<toolkit::TextLabel*>();
  QPoint card_at;
  // Only a visible card counts, as the one closed by Escape may still be waiting for deletion. The
  // label's parent is the card, and its corner is the position being checked.
  for (auto* l : cards) {
    if (l->text() == QStringLiteral("Card") && l->isVisible())
      card_at = l->parentWidget()->mapTo(window_, QPoint(0, 0));
  }
  const QPoint anchor_at = anchor->mapTo(window_, QPoint(0, 0));
  // For example, an anchor at (10, 40) and 18 px high puts the card at (10, 62).
  EXPECT_EQ(card_at, QPoint(anchor_at.x(), anchor_at.y() + anchor->height() + 4));

  click_at(on_button);
  QApplication::processEvents();
  EXPECT_EQ(pressed, 1) << "the click outside the card closed the popover and went no further";
  EXPECT_EQ(host->size(), 0U);
  EXPECT_FALSE(first.get_untracked());
  // Both popovers share this counter: one close came from Escape and the other from the click
  // outside.
  EXPECT_EQ(closed, 2);
}

// The opener can go (its page left by a key) while its popover stays shown and takes keys:
// Escape then closes the card without reading the opener's signal, which went with it.
TEST_F(SharedViews, APopoverWhoseOpenerWentClosesOnEscape) {
  toolkit::View* page = scope.run([] {
    auto* p = new toolkit::View(toolkit::Axis::Column);
    p->add(components::caption_label("Filter"));
    return p;
  });
  show(page);
  window_->resize(400, 300);
  QApplication::processEvents();
  auto* anchor = page->findChildren<toolkit::View*>(Qt::FindDirectChildrenOnly).front();
  // The signal lives in a child scope, so it can be disposed alone while the page, the anchor and
  // the window stay as they are.
  reactive::Scope opener = scope.child();
  auto open = opener.run([] { return reactive::create_signal(std::optional<toolkit::OverlayId>()); });
  int closed = 0;
  components::AnchoredPopoverSpec spec;
  spec.content = [](std::function<void()>) { return components::caption_label("Card"); };
  spec.on_close = [&] { ++closed; };
  components::toggle_anchored_popover(anchor, open, std::move(spec));
  auto* host = toolkit::OverlayHost::find(window_);
  ASSERT_EQ(host->size(), 1U);
  // Disposal ends the signal but does not close the popover, so the Escape below meets a card
  // whose open state can no longer be read or written.
  opener.dispose();
  ASSERT_FALSE(open.is_alive());
  toolkit::EventRouter router(nullptr);
  window_->setFocus();
  QTest::keyClick(window_, Qt::Key_Escape);
  // Closing has to go through the overlay host alone. Touching the dead signal or calling on_close
  // would reach into state whose owner is gone, hence the count of 0 below.
  EXPECT_EQ(host->size(), 0U) << "the card went with the Escape";
  EXPECT_EQ(closed, 0) << "the opener's callback went with the opener";
}

}  // namespace
}  // namespace vek::app::ui
