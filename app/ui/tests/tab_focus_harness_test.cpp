// Tab over a page as a keyboard user meets it: the real `vek` on the generated S portfolio,
// the window narrow enough that the Allocation page folds its option switches into compact
// drop-downs, and real Tab, Space, Down and Return presses at the focused widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {

void settle() {
  for (int i = 0; i < 4; ++i) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

QWidget* press(QWidget* window, Qt::Key key) {
  QWidget* at = QApplication::focusWidget();
  QTest::keyClick(at ? at : window, key);
  settle();
  return QApplication::focusWidget();
}

bool takes_tab(const QWidget* w) {
  if (!w->isVisible() || !w->isEnabled() || w->focusProxy()) return false;
  if (qobject_cast<const QAbstractScrollArea*>(w)) return false;  // the focus scrolls it
  if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) return false;
  const auto* view = qobject_cast<const ui::toolkit::View*>(w);
  return !view || !view->states().disabled;
}

// Where a widget stands in what scrolls with it, so a scroll made by Tab moves nothing.
QRect place_of(const QWidget* w) {
  const QWidget* frame = w->window();
  for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
    if (const auto* area = qobject_cast<const QScrollArea*>(up); area && area->widget()) {
      frame = area->widget();
      break;
    }
  }
  return QRect(w->mapTo(frame, QPoint(0, 0)), w->size());
}

bool wears_ring(const QWidget* w) {
  const auto* view = qobject_cast<const ui::toolkit::View*>(w);
  if (!view) return true;  // a text field shows its own focus border
  const core::theme::Color ring = app::theme::color(core::theme::ThemeToken::BorderFocus);
  const auto& s = view->effective_style();
  return s.border_top.color == ring && s.border_left.color == ring && s.border_bottom.color == ring;
}

// The compact drop-downs' triggers, top to bottom: the scheme's first, then the charts'.
std::vector<ui::toolkit::View*> compact_triggers(QWidget* window) {
  std::vector<ui::toolkit::View*> out;
  for (QWidget* host : window->findChildren<QWidget*>(QStringLiteral("allocation-option-selector"))) {
    if (!host->isVisible()) continue;
    for (auto* v : host->findChildren<ui::toolkit::View*>()) {
      if (takes_tab(v)) out.push_back(v);
    }
  }
  std::sort(out.begin(), out.end(), [](const QWidget* a, const QWidget* b) {
    const QRect pa = place_of(a), pb = place_of(b);
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  return out;
}

QString trigger_text(const ui::toolkit::View* trigger) {
  const auto labels = trigger->findChildren<ui::toolkit::TextLabel*>();
  return labels.empty() ? QString() : labels.front()->text();
}

constexpr size_t kMostControls = 2000;

// One round of Tab from wherever the focus is: the controls in the order reached, each
// once; every one of them wears the ring while it holds the focus. A control a rebuild
// replaced since reads null.
// A list or a table is one stop for Tab, its items walked by the arrows from there: the
// round goes down such a group with Down before it tabs on.
bool in_tab_group(const QWidget* w) { return w->property("vek-tab-group").isValid(); }

std::vector<QPointer<QWidget>> tab_round(QWidget* window, size_t most) {
  std::vector<QPointer<QWidget>> walk;
  std::set<QWidget*> seen;
  for (size_t i = 0; i < most + 2; ++i) {
    QWidget* at = press(window, Qt::Key_Tab);
    if (!at || !seen.insert(at).second) break;
    walk.emplace_back(at);
    EXPECT_TRUE(wears_ring(at)) << at->metaObject()->className() << " " << at->objectName().toStdString();
    for (size_t j = 0; j < most && in_tab_group(at); ++j) {
      QWidget* next = press(window, Qt::Key_Down);
      if (!next || next == at || !seen.insert(next).second) break;
      at = next;
      walk.emplace_back(at);
      EXPECT_TRUE(wears_ring(at)) << at->metaObject()->className() << " " << at->objectName().toStdString();
    }
  }
  return walk;
}

std::set<QWidget*> alive(const std::vector<QPointer<QWidget>>& walk) {
  std::set<QWidget*> out;
  for (const auto& w : walk)
    if (w) out.insert(w.data());
  return out;
}

// The views under `root` that turn the pointer into a hand and that neither Tab reaches
// nor sit inside a control it reaches.
std::vector<ui::toolkit::View*> unreached_views(QWidget* root, const std::set<QWidget*>& reached) {
  std::vector<ui::toolkit::View*> out;
  for (auto* v : root->findChildren<ui::toolkit::View*>()) {
    if (!v->isVisible() || v->states().disabled || v->effective_style().cursor != app::theme::Cursor::Pointer)
      continue;
    bool inside = false;
    for (QWidget* up = v; up && !inside; up = up->parentWidget()) inside = reached.contains(up);
    if (!inside) out.push_back(v);
  }
  return out;
}

std::vector<std::string> unreached(QWidget* root, const std::set<QWidget*>& reached) {
  std::vector<std::string> out;
  for (ui::toolkit::View* v : unreached_views(root, reached)) {
    const QPoint at = v->mapTo(root->window(), QPoint());
    const auto* text = qobject_cast<ui::toolkit::TextLabel*>(v);
    out.push_back(std::string(v->metaObject()->className()) + " " + v->objectName().toStdString() + " \"" +
                  (text ? text->text().toStdString() : std::string()) + "\" at (" + std::to_string(at.x()) +
                  "," + std::to_string(at.y()) + ")");
  }
  return out;
}

TEST(TabFocusHarness, TabWalksTheCompactDropDownsInReadingOrderAndSpaceOpensOne) {
  // No background cycles: a quote retry disables the refresh button while Tab goes past it.
  HarnessOptions options;
  options.platform = [](startup::Platform& p) { p.run_background = false; };
  Harness harness(std::move(options));
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    QWidget* window = &app.window();
    window->resize(700, 820);
    app.open(state::View::Allocation);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The scheme's and the chart's option switches fold into drop-downs in a page this narrow.
    ASSERT_TRUE(app.wait_until([&] { return compact_triggers(window).size() >= 3; }));
    settle();
    QWidget* page = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("allocation-page")))
      if (w->isVisible()) page = w;
    ASSERT_NE(page, nullptr);

    // Guarded: a view rebuilt while Tab goes round is gone, and its successor is checked below.
    std::vector<QPointer<QWidget>> stops;
    for (QWidget* w : window->findChildren<QWidget*>())
      if (takes_tab(w)) stops.emplace_back(w);
    const std::vector<ui::toolkit::View*> triggers = compact_triggers(window);

    // One round: every control once, each ringed while it holds the focus (tab_round), the
    // page's in reading order (a later one on a lower line, or on the same line further
    // right); whatever turns the pointer into a hand is among them, or inside one of them.
    const std::vector<QPointer<QWidget>> walk = tab_round(window, kMostControls);
    const std::set<QWidget*> seen = alive(walk);
    for (const QPointer<QWidget>& w : stops) {
      if (!w) continue;
      EXPECT_TRUE(seen.contains(w)) << "Tab never reaches " << w->metaObject()->className() << " "
                                    << w->objectName().toStdString();
    }
    for (const std::string& missed : unreached(window, seen)) ADD_FAILURE() << "Tab never reaches " << missed;
    std::map<QWidget*, QRect> placed;
    for (QWidget* w : seen) placed[w] = place_of(w);

    std::vector<QWidget*> in_page;
    for (const auto& w : walk)
      if (w && page->isAncestorOf(w)) in_page.push_back(w);
    for (size_t i = 1; i < in_page.size(); ++i) {
      const QRect a = placed[in_page[i - 1]];
      const QRect b = placed[in_page[i]];
      const bool same_line = b.top() < a.bottom() && a.top() < b.bottom();
      EXPECT_TRUE(same_line ? b.left() >= a.right() : b.top() > a.top())
          << "step " << i << " goes back: (" << a.x() << "," << a.y() << ") then (" << b.x() << "," << b.y()
          << ")";
    }
    std::vector<QWidget*> trigger_order;
    for (QWidget* w : in_page)
      if (std::find(triggers.begin(), triggers.end(), w) != triggers.end()) trigger_order.push_back(w);
    EXPECT_EQ(trigger_order, std::vector<QWidget*>(triggers.begin(), triggers.end()));

    // Space opens the scheme's list; Down and Return choose the next scheme and hand the
    // focus back to the trigger, ringed.
    ui::toolkit::View* scheme = triggers.front();
    for (size_t i = 0; i < kMostControls && QApplication::focusWidget() != scheme; ++i)
      press(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), scheme);
    const QString before = trigger_text(scheme);
    press(window, Qt::Key_Space);
    QWidget* list = QApplication::focusWidget();
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list, scheme);
    EXPECT_FALSE(page->isAncestorOf(list)) << "the list opens over the page";
    bool lists_before = false;
    for (auto* row : list->findChildren<ui::toolkit::TextLabel*>())
      lists_before |= row->isVisible() && row->text() == before;
    EXPECT_TRUE(lists_before) << "the open list names " << before.toStdString();
    press(window, Qt::Key_Down);
    press(window, Qt::Key_Down);
    press(window, Qt::Key_Return);
    EXPECT_NE(trigger_text(scheme), before);
    EXPECT_EQ(QApplication::focusWidget(), scheme);
    EXPECT_TRUE(wears_ring(scheme));
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// Each page's clickable views are reached by Tab: the overview's cards, chips and rows,
// the holdings' bar and table heads, the accounts page's buttons.
TEST(TabFocusHarness, TabReachesWhatAPersonCanClickOnEachPage) {
  // No background cycles: a quote retry a second after the start's failed refresh would
  // disable the refresh button while Tab goes past it.
  HarnessOptions options;
  options.platform = [](startup::Platform& p) { p.run_background = false; };
  Harness harness(std::move(options));
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    QWidget* window = &app.window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (const state::View page : {state::View::Overview, state::View::Holdings, state::View::Accounts}) {
      SCOPED_TRACE(static_cast<int>(page));
      app.open(page);
      settle();
      // The refresh button is no stop while the start's refresh runs (it is disabled then),
      // which a loaded machine can stretch into the round.
      ASSERT_TRUE(app.wait_until([&] { return !app.state().status.prices_refreshing.get_untracked(); }));
      // A view built while Tab went round (the status bar telling a refresh that ended meanwhile)
      // had no turn in it: such a round is walked again.
      std::set<QWidget*> reached;
      for (int round = 0; round < 3; ++round) {
        const auto before = window->findChildren<ui::toolkit::View*>();
        const std::set<QWidget*> existed(before.begin(), before.end());
        reached = alive(tab_round(window, kMostControls));
        const auto missed = unreached_views(window, reached);
        if (std::all_of(missed.begin(), missed.end(), [&](QWidget* v) { return existed.contains(v); })) break;
      }
      for (const std::string& missed : unreached(window, reached))
        ADD_FAILURE() << "Tab never reaches " << missed;
    }
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace
}  // namespace vek::app::testing
