/*
 * Drives the filter bar, a filter chip, the tab bar and the month calendar with real mouse and key
 * events in a shown window, then checks the signals and callbacks they feed. Each test builds its
 * view, hands it to show(), which puts it in a window the fixture deletes, and calls settle()
 * after an input before looking at rebuilt widgets. Because a rebuild replaces widgets, labels and
 * editors are looked up again by text or type after it. The tab tests share a small page that
 * keeps its state in signals and builds the row again when they change.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/components/filter_bar.h"
#include "app/ui/kit/components/month_calendar.h"
#include "app/ui/kit/components/tabs.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/widget_suite.h"
#include "core/theme/theme.h"

namespace vek::app::ui {
namespace {

namespace lc = app::components;
namespace c = ui::components;

class FilterTabsViews : public test_support::WidgetSuite {
 protected:
  // The window goes first and takes its content with it, so no view is left when the base tears
  // down. A test that never called show() deletes a null pointer, which does nothing.
  void TearDown() override {
    delete window_;
    UiContextTest::TearDown();
  }
  // Takes the content over: the window becomes its parent and deletes it. The content is sized to
  // its hint, so a test that needs another width resizes it after this call. A failed ASSERT here
  // leaves this helper, not the test that called it.
  void show(QWidget* content, QSize size = {900, 500}) {
    window_ = new QWidget;
    content->setParent(window_);
    content->move(10, 10);
    content->adjustSize();
    window_->resize(size);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    settle();
  }
  // processEvents() alone does not carry out a pending deleteLater(), so deferred deletes are sent
  // explicitly. A rebuild or a delete can queue further layout work, hence three rounds and not
  // one.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // Finds the first label with exactly this text that is not hidden within w, or null. Skipping
  // hidden ones matters where a view keeps a label but does not show it.
  static toolkit::TextLabel* label(QWidget* w, const QString& text) {
    for (auto* l : w->findChildren<toolkit::TextLabel*>())
      if (l->text() == text && l->isVisibleTo(w)) return l;
    return nullptr;
  }
  // A window without an overlay host counts as zero open overlays.
  size_t overlays() const {
    toolkit::OverlayHost* host = toolkit::OverlayHost::find(window_);
    return host ? host->size() : 0;
  }
  QWidget* window_ = nullptr;
};

// Makes a new label on each call, so the action can be built again when the bar changes its
// layout. The pointer is captured as it is, so text has to outlive the action, as the string
// literals passed here do.
c::FilterAction text_action(const char* text, bool overflow) {
  return {[text](bool) -> QWidget* { return new toolkit::TextLabel(QString::fromUtf8(text)); }, overflow};
}

// Walks the bar through the widths 559, 560 and 720. At 559 the overflow action is in a menu and
// the chips are behind "Filters"; at 560 the action is inline again; at 720 the chips are back as
// well.
TEST_F(FilterTabsViews, CrossingFiveSixtyRebuildsTheActionsAndClosesAnOpenOverflowMenu) {
  auto range_min = reactive::create_signal(std::string());
  auto range_max = reactive::create_signal(std::string());
  auto items = [=] {
    return std::vector<c::FilterItem>{lc::RangeItem{"P", std::nullopt, range_min, range_max, "Value", {}}};
  };
  c::FilterBarView* bar =
      c::filter_bar(c::FilterItems{items}, {text_action("Export CSV", false), text_action("Columns", true)});
  show(bar);
  // One pixel below the limit, so that this step and the later 560 pin down on which side the
  // limit itself falls.
  bar->resize(559, 40);
  settle();
  EXPECT_TRUE(bar->compact().get_untracked());
  EXPECT_TRUE(bar->narrow().get_untracked());
  EXPECT_EQ(label(bar, "Columns"), nullptr) << "the collapsible action left the bar";
  ASSERT_NE(label(bar, "Filters"), nullptr);

  toolkit::SvgIcon* more = nullptr;
  // The menu's button has no text to search for, so it is picked out as the visible icon 16 pixels
  // wide.
  for (auto* icon : bar->findChildren<toolkit::SvgIcon*>())
    if (icon->isVisibleTo(bar) && icon->width() == 16) more = icon;
  ASSERT_NE(more, nullptr);
  QTest::mouseClick(more, Qt::LeftButton, {}, QPoint(4, 4));
  settle();
  ASSERT_EQ(overlays(), 1u);
  // Searched from the window, as the menu is not inside the bar, where the same label was just
  // found missing.
  EXPECT_NE(label(window_, "Columns"), nullptr) << "shown in the menu";

  // The menu is still open here. Widening removes the icon it hangs from, and the menu must close
  // with it.
  bar->resize(560, 40);
  settle();
  EXPECT_FALSE(bar->narrow().get_untracked());
  EXPECT_EQ(overlays(), 0u) << "the menu went with its anchor";
  EXPECT_NE(label(bar, "Columns"), nullptr) << "back inline";

  bar->resize(720, 40);
  settle();
  EXPECT_EQ(label(bar, "Filters"), nullptr);
  EXPECT_NE(label(bar, "Value"), nullptr) << "the chips return at 720";
}

// Two of five options are chosen, which gives the text "Account: 2 of 5 selected". Clicks on the
// text and then on the chip open and close the popover, while the clear glyph inside the chip must
// not pass its click on to it.
TEST_F(FilterTabsViews, AChipOpensItsPopoverAndItsClearGlyphOnlyClears) {
  auto selected = reactive::create_signal(std::vector<std::string>{"a", "b"});
  std::vector<std::vector<std::string>> changes;
  c::FilterItem item = lc::MultiSelectItem{selected,
                                           0,
                                           "Account",
                                           [&](const std::vector<std::string>& v) { changes.push_back(v); },
                                           {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}, {"e", "E"}}};
  toolkit::View* chip = c::filter_chip(item);
  show(chip);
  ASSERT_NE(label(chip, "Account: 2 of 5 selected"), nullptr);
  QTest::mouseClick(label(chip, "Account: 2 of 5 selected"), Qt::LeftButton, {}, QPoint(3, 3));
  settle();
  EXPECT_EQ(overlays(), 1u);
  QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(3, 3));
  settle();
  EXPECT_EQ(overlays(), 0u) << "a second click closes";

  QTest::mouseClick(label(chip, QStringLiteral("\u00d7")), Qt::LeftButton, {}, QPoint(1, 3));
  settle();
  EXPECT_EQ(overlays(), 0u) << "clearing opens nothing";
  EXPECT_TRUE(selected.get_untracked().empty());
  // One report holding an empty selection, not an empty list of reports: the inner braces are a
  // single empty vector.
  EXPECT_EQ(changes, std::vector<std::vector<std::string>>{{}});
  EXPECT_NE(label(chip, "Account"), nullptr);
}

// The chart page's way of using the bar: it rebuilds the row from its signals.
struct TabPage {
  reactive::Signal<std::vector<lc::TabItem>> items =
      reactive::create_signal(std::vector<lc::TabItem>{{"w1", "Main"}, {"w2", "Macro"}, {"w3", "Fixed"}});
  reactive::Signal<std::optional<std::string>> active =
      reactive::create_signal(std::optional<std::string>("w1"));
  // Kept on the page and not in the bar, because starting an edit builds the row again and the new
  // row has to find the editing and drag state of the old one.
  lc::TabSignals signals{
      reactive::create_signal(std::optional<std::string>()), reactive::create_signal(std::string()),
      reactive::create_signal(std::optional<size_t>()), reactive::create_signal(std::optional<size_t>())};
  std::vector<std::pair<std::string, std::string>> renames;
  std::vector<std::pair<size_t, size_t>> moves;
  c::TabRegistry registry = std::make_shared<c::TabRegistry::element_type>();

  toolkit::View* host() {
    auto* view = new toolkit::View(toolkit::Axis::Row);
    toolkit::dyn_child(view, [this]() -> QWidget* {
      // These three reads are what the row depends on: its tabs, the active id and the tab being
      // edited. The rest runs untracked, so a signal read while the bar is built, such as the drag
      // state, does not build the row again.
      lc::TabList list{items.get(), active.get(), signals.editing.get()};
      return reactive::untrack([&] {
        c::TabBarOptions options;
        options.callbacks.on_select = [this](const std::string& id) { active.set(id); };
        // Records the pair and accepts it, but leaves items alone, so the tab still reads "Macro"
        // after its rename to "Rates".
        options.callbacks.on_rename = [this](const std::string& id, const std::string& label) {
          renames.emplace_back(id, label);
          return true;
        };
        // Applies the move as well as recording it. Setting items builds the row again in the new
        // order.
        options.callbacks.on_reorder = [this](size_t from, size_t to) {
          moves.emplace_back(from, to);
          items.set(lc::move_tab(items.get_untracked(), from, to));
        };
        options.signals = signals;
        options.registry = registry;
        options.flags.renamable = true;
        options.flags.reorderable = true;
        return c::tab_bar(std::move(options), std::move(list));
      });
    });
    return view;
  }
};

// Opens the editor three times and ends it in three ways: Enter, Escape and a press elsewhere. The
// rename list grows by one, by none and by one.
TEST_F(FilterTabsViews, RenameInPlaceCommitsOnEnterOrAClickElsewhereAndEscapeDiscards) {
  TabPage page;
  toolkit::View* host = page.host();
  show(host);
  QTest::mouseDClick(label(host, "Macro"), Qt::LeftButton, {}, QPoint(3, 3));
  settle();
  auto* editor = host->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "Macro");
  editor->setFocus();
  // Selecting the text makes the typing replace it. The spaces around "  Rates " are trimmed
  // before the callback sees the name.
  editor->selectAll();
  QTest::keyClicks(editor, "  Rates ");
  QTest::keyClick(editor, Qt::Key_Return);
  settle();
  EXPECT_EQ(page.renames, (std::vector<std::pair<std::string, std::string>>{{"w2", "Rates"}}));
  EXPECT_EQ(host->findChild<QLineEdit*>(), nullptr);

  QTest::mouseDClick(label(host, "Main"), Qt::LeftButton, {}, QPoint(3, 3));
  settle();
  // Looked up again: the earlier editor went away with its commit.
  editor = host->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setFocus();
  QTest::keyClicks(editor, " typed");
  QTest::keyClick(editor, Qt::Key_Escape);
  settle();
  EXPECT_EQ(page.renames.size(), 1u) << "Escape reports nothing";
  EXPECT_EQ(page.signals.editing.get_untracked(), std::nullopt);

  QTest::mouseDClick(label(host, "Main"), Qt::LeftButton, {}, QPoint(3, 3));
  settle();
  editor = host->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "Core");
  // A press on another tab lies outside the input: the rename commits, then the click selects.
  QTest::mouseClick(label(host, "Fixed"), Qt::LeftButton, {}, QPoint(3, 3));
  settle();
  EXPECT_EQ(page.renames.back(), (std::pair<std::string, std::string>{"w1", "Core"}));
  EXPECT_EQ(page.renames.size(), 2u) << "one commit, though focus left the input too";
  EXPECT_EQ(page.active.get_untracked(), std::optional<std::string>("w3"));
}

// Press, move and release all go to the first tab, as the pressed widget keeps receiving the mouse
// during a drag. Which tab is under the pointer follows from the position.
TEST_F(FilterTabsViews, DraggingTheFirstTabOntoTheThirdReportsThePair) {
  TabPage page;
  toolkit::View* host = page.host();
  show(host);
  QWidget* first = label(host, "Main")->parentWidget();
  QWidget* third = label(host, "Fixed")->parentWidget();
  // A point inside the third tab, expressed in the first tab's coordinates by way of the screen.
  const QPoint target = first->mapFromGlobal(third->mapToGlobal(QPoint(5, 5)));
  QTest::mousePress(first, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(page.signals.drag_from.get_untracked(), std::optional<size_t>(0));
  QTest::mouseMove(first, target);
  // A move sent by hand with the left button held and no button as its cause, which is what a drag
  // step looks like to the widget.
  QMouseEvent move(QEvent::MouseMove, QPointF(target), first->mapToGlobal(QPointF(target)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(first, &move);
  EXPECT_EQ(page.signals.drag_over.get_untracked(), std::optional<size_t>(2));
  QTest::mouseRelease(first, Qt::LeftButton, {}, target);
  settle();
  EXPECT_EQ(page.moves, (std::vector<std::pair<size_t, size_t>>{{0, 2}}));
  EXPECT_EQ(page.signals.drag_from.get_untracked(), std::nullopt);
  ASSERT_EQ(page.items.get_untracked().size(), 3u);
  // "w1" went from index 0 to index 2, so the second number is the place it ends up in.
  EXPECT_EQ(page.items.get_untracked()[2].id, "w1");
}

TEST_F(FilterTabsViews, TheActiveTabIsScrolledIntoViewWhenItChanges) {
  TabPage page;
  // Seven tabs, set before the row is built, so that it is wider than the 160 pixel area and has
  // somewhere to scroll.
  page.items.set({{"w1", "Main"},
                  {"w2", "Macro"},
                  {"w3", "Fixed"},
                  {"w4", "Income"},
                  {"w5", "Semis"},
                  {"w6", "Energy"},
                  {"w7", "Rates"}});
  auto* area = new QScrollArea;
  area->setWidgetResizable(true);
  area->setWidget(page.host());
  area->resize(160, 80);
  c::keep_active_tab_visible(area, page.registry, page.active);
  show(area, {400, 200});
  // Repeated because show() adjusted the area to its own hint, which may be wide enough to leave
  // nothing to scroll.
  area->resize(160, 80);
  settle();
  EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
  page.active.set("w7");
  settle();
  EXPECT_GT(area->horizontalScrollBar()->value(), 0);
  QWidget* last = c::registered_tab(page.registry, "w7");
  ASSERT_NE(last, nullptr);
  // The tab's rectangle in the viewport's coordinates. Intersecting asks that part of the tab is
  // visible, not the whole of it.
  const QRect shown(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
  EXPECT_TRUE(area->viewport()->rect().intersects(shown));
  // The row is built again for this change too, so the check also shows that the scroll position
  // survives a rebuild.
  page.active.set("gone");
  settle();
  EXPECT_GT(area->horizontalScrollBar()->value(), 0) << "an unknown id leaves the view where it is";
}

TEST_F(FilterTabsViews, TheCalendarStepsMonthsAndIgnoresDaysOfTheNeighbouringMonths) {
  using namespace std::chrono;
  std::vector<c::Date> picked;
  // Opens on June 2025, the month of both dates given. The day "26" occurs twice in that grid, and
  // the lookup returns the first, which belongs to May.
  toolkit::View* calendar = c::month_calendar(year{2025} / June / day{15}, year{2025} / June / day{15},
                                              [&](c::Date d) { picked.push_back(d); });
  show(calendar);
  ASSERT_NE(label(calendar, "June 2025"), nullptr);
  // The first row opens on Monday 26 May.
  QTest::mouseClick(label(calendar, "26"), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(picked.empty());
  QTest::mouseClick(label(calendar, "\u2039"), Qt::LeftButton, {}, QPoint(2, 2));
  settle();
  EXPECT_NE(label(calendar, "May 2025"), nullptr);
  // The same text now names a day of the month shown, so this click is reported where the earlier
  // one was not.
  QTest::mouseClick(label(calendar, "26"), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(picked, std::vector<c::Date>{year{2025} / May / day{26}});
}

}  // namespace
}  // namespace vek::app::ui
