// A window narrower than the width where the sidebar hides itself, with the sidebar shown
// again by its key: each page fits the room beside it. The overview's cards and the notes'
// columns once kept the width they needed without the sidebar, so they ran past the window's
// edge (amounts cut there) or pushed the window wider than the person had made it. The page
// once kept only 440 px beside the sidebar, which cut its toolbars; the window now widens to
// the page's least width beside the sidebar instead.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <string>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/event_counter.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {
namespace sidebar_shown_narrow_tests {

// What a widget reads, for a message.
std::string described(const QWidget* w) {
  std::string out = w->metaObject()->className();
  if (!w->objectName().isEmpty()) out += " " + w->objectName().toStdString();
  if (const auto* label = qobject_cast<const ui::toolkit::TextLabel*>(w))
    out += " \"" + label->text().toStdString() + "\"";
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (!p->objectName().isEmpty()) return out + " in " + p->objectName().toStdString();
  return out;
}

// Every shown widget under `root` whose right edge lies past the room it is shown in (the
// window's width, or the viewport of a scroll area it sits in), outermost first: what lies
// inside one is not named again. A scroll area that scrolls sideways (its bar shown) holds
// what it holds; only the area itself must fit.
std::vector<std::string> past_their_room(QWidget* root) {
  QWidget* window = root->window();
  struct Open {
    QWidget* w;
    int room;  // the right edge, in the window, that `w` may reach
  };
  std::vector<std::string> out;
  std::vector<Open> open = {{root, window->width()}};
  while (!open.empty()) {
    const Open at = open.back();
    open.pop_back();
    if (!at.w->isVisible() || at.w->width() <= 0) continue;
    const int right = at.w->mapTo(window, QPoint(at.w->width(), 0)).x();
    if (right > at.room) {
      out.push_back(described(at.w) + " ends at " + std::to_string(right) + " past " +
                    std::to_string(at.room));
      continue;
    }
    // A table's header row moves with its body's sideways scroll: only the header must fit.
    if (at.w->objectName() == QStringLiteral("table-header")) continue;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(at.w)) {
      if (area->horizontalScrollBar()->isVisible()) continue;
      QWidget* viewport = area->viewport();
      open.push_back({viewport, viewport->mapTo(window, QPoint(viewport->width(), 0)).x()});
      continue;
    }
    for (QWidget* c : at.w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) open.push_back({c, at.room});
  }
  return out;
}

// Laid out, and still: a toast sliding in from the window's edge has arrived.
void settle(Running& app) {
  app.wait_until([] { return false; }, std::chrono::milliseconds(500));
  app.wait_until([] {
    const auto clock = ui_context::frame_clock();
    return !clock || clock->active == 0;
  });
}

TEST(SidebarShownNarrowEndToEnd, EachPageFitsBesideTheSidebarShownByItsKey) {
  Harness harness(HarnessOptions{.seed = Seed::M, .user_toml = "[general]\nbase_currency = \"EUR\"\n"});
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    // The pages built ahead follow the first snapshot: measured once they are all built.
    ASSERT_TRUE(app.wait_until([&] { return s.nav.warmup_done.get_untracked(); }));
    QWidget* window = app.window().window();
    for (const int width : {800, 890}) {
      SCOPED_TRACE(width);
      window->resize(width, 820);
      if (width == 800) {
        ASSERT_TRUE(app.wait_until([&] { return !s.nav.sidebar_visible.get_untracked(); }))
            << "hides below 900";
      }
      if (!s.nav.sidebar_visible.get_untracked()) {
        QTest::keyClick(window->windowHandle(), Qt::Key_B, Qt::ControlModifier);
      }
      ASSERT_TRUE(app.wait_until([&] { return s.nav.sidebar_visible.get_untracked(); }))
          << "its key shows it";
      // The page's least width (660) beside the sidebar's 220 and its rule.
      const int shown_width = std::max(width, 881);
      ASSERT_TRUE(app.wait_until([&] { return window->width() == shown_width; })) << window->width();

      struct Page {
        const char* name;
        state::View view;
        QString shows;  // a text the page shows once its figures are in
      };
      for (const Page& page : {Page{"overview", state::View::Overview, QStringLiteral("TOTAL VALUE")},
                               Page{"tags", state::View::Tags, QStringLiteral("PINNED")},
                               Page{"a tag", state::View::Tag, QStringLiteral("Peer Comparison")},
                               Page{"notes", state::View::Notes, QStringLiteral("+ New")}}) {
        SCOPED_TRACE(page.name);
        if (page.view == state::View::Tag) {
          for (const core::Tag& t : s.subject.tags.get_untracked())
            if (t.name == "Theme 1") s.subject.selected_tag.set(t.id);
        }
        app.open(page.view);
        ASSERT_TRUE(app.wait_until([&] { return app.find_text(page.shows) != nullptr; }));
        settle(app);
        EXPECT_EQ(window->width(), shown_width) << "the page widened the window";
        for (const std::string& past : past_their_room(window)) ADD_FAILURE() << past;
        window->resize(width, 820);
      }
    }
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// The window goes no smaller than its least size, and there every page fits beside the
// hidden sidebar (it hides itself below 900): nothing runs past the window's edge, and the
// page does not widen the window. The top bar's search field reads.
TEST(SidebarShownNarrowEndToEnd, AtTheLeastSizeEveryPageFitsBesideTheHiddenSidebar) {
  Harness harness(HarnessOptions{.seed = Seed::M});
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] { return s.nav.warmup_done.get_untracked(); }));
    QWidget* window = app.window().window();
    window->resize(300, 200);
    ASSERT_TRUE(app.wait_until([&] { return !s.nav.sidebar_visible.get_untracked(); }));
    const QSize least = window->size();
    EXPECT_EQ(least, QSize(660, 440)) << "no smaller than its least size";
    // The search field gives way to the bar's buttons, and stays wide enough to read.
    QWidget* trigger = window->findChild<QWidget*>(QStringLiteral("palette-trigger"));
    QWidget* refresh = window->findChild<QWidget*>(QStringLiteral("refresh-prices"));
    ASSERT_TRUE(trigger && refresh);
    EXPECT_LE(trigger->width(), 420);
    EXPECT_GE(trigger->width(), 160);
    EXPECT_LE(trigger->mapTo(window, QPoint(trigger->width(), 0)).x(),
              refresh->mapTo(window, QPoint(0, 0)).x());

    for (const state::View page :
         {state::View::Overview, state::View::Holdings, state::View::Allocation, state::View::Performance,
          state::View::Chart, state::View::Transactions, state::View::Accounts, state::View::Settings,
          state::View::Tags, state::View::Notes}) {
      SCOPED_TRACE(std::string(state::view_label(page)));
      app.open(page);
      settle(app);
      EXPECT_EQ(window->size(), least) << "the page widened the window";
      for (const std::string& past : past_their_room(window)) ADD_FAILURE() << past;
      window->resize(least);
    }
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// The sidebar shown by its key in a window narrower than the page's least width beside it
// widens the window to that width, and the window goes no narrower while it shows; hidden
// again, the window may be made as narrow as the page alone allows.
TEST(SidebarShownNarrowEndToEnd, TheSidebarShownByItsKeyKeepsThePageAtItsLeastWidth) {
  Harness harness(HarnessOptions{.seed = Seed::M});
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] { return s.nav.warmup_done.get_untracked(); }));
    QWidget* window = app.window().window();
    window->resize(700, 820);
    ASSERT_TRUE(app.wait_until([&] { return !s.nav.sidebar_visible.get_untracked(); }));
    EXPECT_EQ(window->width(), 700);
    QTest::keyClick(window->windowHandle(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(app.wait_until([&] { return s.nav.sidebar_visible.get_untracked(); }));
    // The page's least width (660) beside the sidebar's 220 and its rule.
    ASSERT_TRUE(app.wait_until([&] { return window->width() == 881; })) << window->width();
    EXPECT_EQ(window->minimumWidth(), 881);
    window->resize(700, 820);
    app.wait_until([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_EQ(window->width(), 881) << "no narrower while the sidebar shows";
    EXPECT_TRUE(s.nav.sidebar_visible.get_untracked()) << "its own width crossed no threshold";
    QWidget* sidebar = window->findChild<QWidget*>(QStringLiteral("sidebar"));
    ASSERT_TRUE(sidebar);
    EXPECT_GE(window->width() - sidebar->mapTo(window, QPoint(sidebar->width(), 0)).x(), 660)
        << "the page beside it keeps its least width";

    QTest::keyClick(window->windowHandle(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(app.wait_until([&] { return !s.nav.sidebar_visible.get_untracked(); }));
    EXPECT_EQ(window->minimumWidth(), 660);
    window->resize(660, 820);
    ASSERT_TRUE(app.wait_until([&] { return window->width() == 660; })) << window->width();
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// Beside the sidebar shown by its key the overview is at its narrowest, where the header's
// tiles once went beside the total at widths that had no room for them there: the page then
// asked for more width than it had, was given it, put the tiles below and gave it back, one
// resize inside the other until the stack ran out. At each width the page settles, and fits.
TEST(SidebarShownNarrowEndToEnd, TheOverviewSettlesAtEveryWidthBesideTheSidebar) {
  Harness harness(HarnessOptions{.seed = Seed::M});
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] { return s.nav.warmup_done.get_untracked(); }));
    QWidget* window = app.window().window();
    window->resize(700, 820);
    ASSERT_TRUE(app.wait_until([&] { return !s.nav.sidebar_visible.get_untracked(); }));
    QTest::keyClick(window->windowHandle(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(app.wait_until([&] { return s.nav.sidebar_visible.get_untracked(); }));
    app.open(state::View::Overview);
    ASSERT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("TOTAL VALUE")) != nullptr; }));
    auto* area = window->findChild<QScrollArea*>(QStringLiteral("overview-scroll"));
    ASSERT_TRUE(area && area->widget());
    ui::test_support::EventCounter count(QEvent::Resize);
    area->widget()->installEventFilter(&count);
    for (const int height : {440, 600, 820}) {
      // Below 900 the sidebar stays as the key left it; from 881 up the page has its least width.
      for (int width = 899; width >= 881; width -= 2) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        window->resize(width, height);
        app.wait_until([] { return false; }, std::chrono::milliseconds(150));
        count.count = 0;
        app.wait_until([] { return false; }, std::chrono::milliseconds(150));
        EXPECT_EQ(count.count, 0) << "still laying itself out";
        EXPECT_LE(area->widget()->width(), area->viewport()->width()) << "wider than its area";
      }
      settle(app);
      for (const std::string& past : past_their_room(window)) ADD_FAILURE() << past;
    }
    area->widget()->removeEventFilter(&count);
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace sidebar_shown_narrow_tests
}  // namespace
}  // namespace vek::app::testing
