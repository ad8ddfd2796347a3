/*
 * Drives the multi-select list, the search select and the glossary card with real clicks and keys,
 * or by dispatching a click to a view. Each test builds its component inside the fixture's scope,
 * puts it or its trigger into a 500 by 400 window, then acts and reads the outcome from the
 * signals, the callbacks and the window's overlay host. Popovers open only once their trigger is
 * in a shown window, so show() comes first. Where a check depends on posted work, such as layout
 * or a deferred deletion, settle() runs before it.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/widget_suite.h"
#include "core/theme/theme.h"

namespace vek::app::ui {
namespace {

using app::components::SelectOption;

class OptionPopovers : public test_support::WidgetSuite {
 protected:
  void TearDown() override {
    // The window owns the content given to show(), so both go before the base's teardown. With
    // show() never called the pointer is null and the delete does nothing.
    delete window_;
    UiContextTest::TearDown();
  }
  // The content is parented before the window is shown, because a child added to a window already
  // shown stays hidden. No layout holds it, so adjustSize gives it its size.
  void show(QWidget* content) {
    window_ = new QWidget;
    content->setParent(window_);
    content->move(10, 10);
    content->adjustSize();
    window_->resize(500, 400);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }
  static void settle() {
    QApplication::processEvents();
    // processEvents alone can leave deleteLater requests waiting, as they normally run when
    // control returns to the event loop. Sending them here makes closed views really go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Looks only at labels that would show with `w`, so a row hidden by a filter is not found. Gives
  // null when no label matches.
  static toolkit::TextLabel* label(QWidget* w, const QString& text) {
    for (auto* l : w->findChildren<toolkit::TextLabel*>())
      if (l->text() == text && l->isVisibleTo(w)) return l;
    return nullptr;
  }
  // The rows' labels of the open list, in order.
  static std::vector<std::string> row_labels(QWidget* layer, const std::vector<SelectOption>& options) {
    std::vector<std::string> out;
    // The order is that of the child widgets. Labels that match no option, such as a button's, are
    // left out.
    for (auto* l : layer->findChildren<toolkit::TextLabel*>()) {
      if (!l->isVisibleTo(layer)) continue;
      for (const SelectOption& o : options)
        if (l->text().toStdString() == o.label) out.push_back(o.label);
    }
    return out;
  }
  QWidget* window_ = nullptr;
};

TEST_F(OptionPopovers, MultiSelectTogglesInClickOrderAndClearsEverything) {
  auto selection = scope.run([] { return reactive::create_signal(std::vector<std::string>{}); });
  std::vector<std::vector<std::string>> changes;
  int cleared = 0;
  toolkit::View* list = scope.run([&] {
    components::MultiSelectSpec spec;
    spec.options = {{"a", "A"}, {"b", "B"}, {"c", "C"}};
    spec.selection = selection;
    spec.on_change = [&](std::vector<std::string> v) { changes.push_back(std::move(v)); };
    spec.option_count = 3;
    spec.on_cleared = [&] { ++cleared; };
    return components::multi_select_list(std::move(spec));
  });
  show(list);
  auto row_of = [&](const char* text) {
    return qobject_cast<toolkit::View*>(label(list, QString::fromUtf8(text))->parentWidget());
  };
  EXPECT_NE(label(list, QStringLiteral("Clear all")), nullptr) << "nothing chosen";
  // Seven labels in all: three option names, the button's text and three marks. Taking off the
  // first four leaves the marks.
  EXPECT_EQ(list->findChildren<toolkit::TextLabel*>().count() - 4, 3) << "three marks";

  row_of("B")->dispatch_click();
  row_of("A")->dispatch_click();
  // The selection keeps the order of the clicks, B then A, not the order of the options.
  EXPECT_EQ(selection.get_untracked(), (std::vector<std::string>{"b", "a"}));
  // Each call gets the whole selection after the click, not just the value that changed.
  EXPECT_EQ(changes, (std::vector<std::vector<std::string>>{{"b"}, {"b", "a"}}));
  EXPECT_NE(label(list, QStringLiteral("Select all")), nullptr);
  EXPECT_NE(label(list, QStringLiteral("▣")), nullptr);
  row_of("B")->dispatch_click();
  EXPECT_EQ(selection.get_untracked(), std::vector<std::string>{"a"});

  // Four values against three options, one of them offered by no row. Clearing has to drop that
  // one too, though it has no row to click.
  selection.set({"a", "b", "c", "gone"});
  auto* button = label(list, QStringLiteral("Clear all"));
  ASSERT_NE(button, nullptr) << "more chosen than offered";
  // Forgets the calls made by the row clicks, so the check below sees one call with an empty list,
  // made by the button.
  changes.clear();
  button->dispatch_click();
  EXPECT_TRUE(selection.get_untracked().empty());
  EXPECT_EQ(changes, std::vector<std::vector<std::string>>{{}});
  EXPECT_EQ(cleared, 1);
}

TEST_F(OptionPopovers, ALongMultiSelectStaysInsideItsWindowAndTabReachesItsLastRow) {
  // Forty accounts in a 400 px window: the rows scroll inside the list instead of running
  // past the window's edge, where the last ones could be neither seen nor reached.
  auto selection = scope.run([] { return reactive::create_signal(std::vector<std::string>{}); });
  std::vector<SelectOption> options;
  for (int i = 1; i <= 40; ++i) options.push_back({"a" + std::to_string(i), "Account " + std::to_string(i)});
  toolkit::View* list = scope.run([&] {
    components::MultiSelectSpec spec;
    spec.options = options;
    spec.selection = selection;
    spec.option_count = options.size();
    return components::multi_select_list(std::move(spec));
  });
  show(list);
  settle();
  EXPECT_LE(list->height(), static_cast<int>(app::components::kOptionListHeight) + 60);
  // The list sits at y 10 in a window 400 px high, so forty rows laid out in full would run past
  // the bottom.
  EXPECT_LE(list->geometry().bottom(), window_->height());

  auto row_of = [&](const char* text) {
    return qobject_cast<toolkit::View*>(label(list, QString::fromUtf8(text))->parentWidget());
  };
  toolkit::View* first = row_of("Account 1");
  toolkit::View* last = row_of("Account 40");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  // isVisible would be true even for a row scrolled away. The visible region also counts clipping
  // by the parents, so it is empty here.
  EXPECT_TRUE(last->visibleRegion().isEmpty()) << "the last row waits below, out of sight";
  first->setFocus(Qt::TabFocusReason);
  // From row 1 it takes 39 tabs to reach row 40, so the walk fails if a row needs more than one
  // tab or something else in between takes the focus.
  for (int i = 0; i < 39 && QApplication::focusWidget() != last; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
  }
  ASSERT_EQ(QApplication::focusWidget(), last);
  EXPECT_FALSE(last->visibleRegion().isEmpty()) << "the row the keys reached is shown";

  QTest::keyClick(last, Qt::Key_Space);
  settle();
  EXPECT_EQ(selection.get_untracked(), std::vector<std::string>{"a40"});
}

TEST_F(OptionPopovers, DownWalksALongOpenMultiSelectToItsLastRowInSight) {
  // Opened over the window, the arrows walk the rows: the list's scrolling lets them pass
  // on instead of scrolling it a line under a focus that stays put out of sight. The
  // window's key routing binds nothing here; the keys the overlay lets go reach it.
  struct NoBindings final : toolkit::KeyDispatcher {
    app::components::EventFlow dispatch(const keymap::KeyPress&) override {
      return app::components::EventFlow::Continue;
    }
  };
  toolkit::EventRouter router{std::make_shared<NoBindings>()};
  toolkit::View* trigger = nullptr;
  toolkit::View* page = scope.run([&] {
    auto* p = new toolkit::View(toolkit::Axis::Column);
    components::ButtonSpec b;
    b.label = std::string("Accounts");
    b.on_click = std::make_shared<const std::function<void()>>([] {});
    trigger = components::button(std::move(b));
    p->add(trigger);
    return p;
  });
  show(page);
  auto selection = scope.run([] { return reactive::create_signal(std::vector<std::string>{}); });
  // Holds the overlay's id while the popover is open and is empty when it is closed; the opener is
  // handed this signal along with the trigger.
  auto open = scope.run([] { return reactive::create_signal(std::optional<toolkit::OverlayId>()); });
  std::vector<SelectOption> options;
  for (int i = 1; i <= 30; ++i) options.push_back({"a" + std::to_string(i), "Account " + std::to_string(i)});
  scope.run([&] {
    components::MultiSelectSpec spec;
    spec.options = options;
    spec.selection = selection;
    spec.option_count = options.size();
    components::open_multi_select(trigger, open, std::move(spec));
  });
  settle();
  auto* host = toolkit::OverlayHost::find(window_);
  ASSERT_NE(host, nullptr);
  QWidget* layer = host->topmost()->view;
  toolkit::TextLabel* last_label = label(layer, QStringLiteral("Account 30"));
  ASSERT_NE(last_label, nullptr);
  QWidget* last = last_label->parentWidget();
  // Forty presses for thirty rows leave some to spare for getting the focus into the list; the
  // loop stops as soon as the last row has it.
  for (int i = 0; i < 40 && QApplication::focusWidget() != last; ++i) {
    // With no widget focused, the key goes to the window, since keyClick needs a widget to send it
    // to.
    QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : window_;
    QTest::keyClick(at, Qt::Key_Down);
    settle();
  }
  ASSERT_EQ(QApplication::focusWidget(), last);
  EXPECT_FALSE(last->visibleRegion().isEmpty()) << "the row the keys reached is shown";
  QTest::keyClick(last, Qt::Key_Space);
  settle();
  EXPECT_EQ(selection.get_untracked(), std::vector<std::string>{"a30"});
}

TEST_F(OptionPopovers, SearchSelectNarrowsChoosesWithEnterAndABackdropClickPressesNothing) {
  const std::vector<SelectOption> options = {
      {"AUD", "Australian dollar"}, {"EUR", "Euro"}, {"USD", "US dollar"}, {"RUB", "Russian rouble"}};
  int pressed = 0;
  toolkit::View* trigger = nullptr;
  toolkit::View* page = scope.run([&] {
    auto* p = new toolkit::View(toolkit::Axis::Column);
    components::ButtonSpec b;
    b.label = std::string("Delete");
    b.on_click = std::make_shared<const std::function<void()>>([&] { ++pressed; });
    trigger = components::button(std::move(b));
    p->add(trigger);
    return p;
  });
  show(page);
  auto open = scope.run([] { return reactive::create_signal(std::optional<toolkit::OverlayId>()); });
  auto value = scope.run([] { return reactive::create_signal(std::string("EUR")); });
  auto listed = scope.run([&] { return reactive::create_signal(options); });
  std::vector<std::string> chosen;
  // Builds a fresh spec for each of the three openings, while all of them share the same option,
  // value and open signals.
  auto spec = [&] {
    components::SearchSelectSpec s;
    s.options = listed;
    s.value = value;
    // Adds " open" when the popover is still open during the call, so the recorded text shows
    // whether the callback ran before the closing.
    s.on_change = [&](const std::string& v) { chosen.push_back(v + (open.get_untracked() ? " open" : "")); };
    s.placeholder = "Search currencies";
    return s;
  };
  scope.run([&] { components::open_search_select(trigger, open, spec()); });
  settle();
  auto* host = toolkit::OverlayHost::find(window_);
  ASSERT_TRUE(open.get_untracked());
  QWidget* layer = host->topmost()->view;
  EXPECT_EQ(row_labels(layer, options),
            (std::vector<std::string>{"Australian dollar", "Euro", "US dollar", "Russian rouble"}));
  auto* field = layer->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->placeholderText(), QStringLiteral("Search currencies"));
  // "us" ignores case: it begins "US dollar" and lies inside "Australian dollar" and "Russian
  // rouble", while "Euro" lacks it and drops out.
  QTest::keyClicks(field, QStringLiteral("us"));
  settle();
  EXPECT_EQ(row_labels(layer, options),
            (std::vector<std::string>{"US dollar", "Australian dollar", "Russian rouble"}))
      << "prefix first, then the others in order";
  // An option that arrives while the list is open is filtered in.
  listed.update([](std::vector<SelectOption>& all) { all.push_back({"USC", "US cent"}); });
  settle();
  EXPECT_EQ(row_labels(layer, listed.get_untracked()),
            (std::vector<std::string>{"US dollar", "US cent", "Australian dollar", "Russian rouble"}));
  // Enter in the field takes the first row, "US dollar", without any arrow key, and its value
  // "USD" is stored.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(value.get_untracked(), "USD");
  EXPECT_EQ(chosen, std::vector<std::string>{"USD open"}) << "value, then the callback, then closing";
  EXPECT_FALSE(open.get_untracked());
  settle();

  // Enter on an empty result chooses nothing and keeps it open; a click outside closes it
  // without reaching the button under the backdrop.
  scope.run([&] { components::open_search_select(trigger, open, spec()); });
  settle();
  // The first popover was closed, so its layer and field must not be used again; both are looked
  // up anew.
  layer = host->topmost()->view;
  field = layer->findChild<QLineEdit*>();
  QTest::keyClicks(field, QStringLiteral("zzz"));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_TRUE(open.get_untracked());
  EXPECT_EQ(chosen.size(), 1U);
  const QPoint on_button = trigger->mapTo(window_, trigger->rect().center());
  // The topmost widget over the button's centre takes the click, as a pointer would have it.
  // Clicking the trigger itself would skip the backdrop and prove nothing.
  QWidget* target = window_->childAt(on_button);
  ASSERT_NE(target, nullptr);
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window_, on_button));
  EXPECT_FALSE(open.get_untracked());
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(chosen.size(), 1U);

  // Escape closes without choosing.
  scope.run([&] { components::open_search_select(trigger, open, spec()); });
  settle();
  QTest::keyClick(host->topmost()->view->findChild<QLineEdit*>(), Qt::Key_Escape);
  EXPECT_FALSE(open.get_untracked());
  EXPECT_EQ(chosen.size(), 1U);
}

TEST_F(OptionPopovers, AGlossaryTermTogglesItsCardWhichClosesWhenTheTermMovesOrGoes) {
  toolkit::View* page = nullptr;
  // A QPointer turns null when the term is deleted, so it does not dangle after the last step.
  QPointer<toolkit::View> term;
  scope.run([&] {
    page = new toolkit::View(toolkit::Axis::Column);
    term = components::glossary_term("Beta", "How much the holding moves with the market.");
    page->add(term);
  });
  show(page);
  term->dispatch_click();
  settle();
  auto* host = toolkit::OverlayHost::find(window_);
  ASSERT_EQ(host->size(), 1U);
  EXPECT_NE(label(host->topmost()->view, QStringLiteral("How much the holding moves with the market.")),
            nullptr);
  term->dispatch_click();
  EXPECT_EQ(host->size(), 0U) << "a second click closes";

  term->dispatch_click();
  ASSERT_EQ(host->size(), 1U);
  // Only the page moves: the term keeps its place within its parent but shifts in the window, and
  // that must close the card too.
  page->move(page->pos() + QPoint(0, 30));  // the page scrolled
  settle();
  EXPECT_EQ(host->size(), 0U);

  term->dispatch_click();
  ASSERT_EQ(host->size(), 1U);
  // There is no settle() before the check, so the card has to leave the host while the term is
  // being destroyed, not in a later event.
  delete term.data();
  EXPECT_EQ(host->size(), 0U) << "the card goes with its term";
}

}  // namespace
}  // namespace vek::app::ui
