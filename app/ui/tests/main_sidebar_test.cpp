// The main sidebar's inline rename in a shown window, and the sidebar tried as a new user
// would on the seeded M portfolio: "+" makes a workspace current on the Chart page, a double
// click renames it, its menu pins it, a recent security opens, and after a restart the name,
// the pin and the sections' flags are kept; and on the seeded S portfolio the page entries:
// a click highlights its entry at once and the page follows, the entry's tooltip names the
// page and its shortcut, and behind unsaved settings a click only leaves the page waiting.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/components/tooltips.h"
#include "app/logic/pages/sidebar/navigation.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/sidebar_section.h"
#include "app/ui/kit/components/sparkline_view.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/sidebar/main_sidebar_view.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/main_window.h"
#include "data/repo/workspaces.h"

namespace vek::app::ui {
namespace {

using state::View;
using Pin = core::config::SidebarPinConfig;

// Tests the sidebar at two depths. The MainSidebar fixture shows it over an empty state with two
// workspaces put in by hand, and a callback collects each saved workspace, so a rename can be
// checked without a database. The end-to-end tests run the application on a seeded portfolio,
// where results arrive through the event loop and are polled for; one of them starts it twice to
// see what was kept. The lookup helpers skip hidden widgets and return null when nothing fits,
// which lets a test poll with them and look a row up again after the sidebar may have rebuilt it.
QWidget* workspace_row(QWidget* root, const std::string& id) {
  for (QWidget* w : root->findChildren<QWidget*>(QStringLiteral("sidebar-workspace-row")))
    if (w->isVisible() && w->property("workspace_id").toString().toStdString() == id) return w;
  return nullptr;
}

// Null also tells that no row is being edited, which is how the tests see that a rename has ended.
QLineEdit* rename_field(QWidget* root) {
  for (auto* e : root->findChildren<QLineEdit*>(QStringLiteral("sidebar-rename-field")))
    if (e->isVisible()) return e;
  return nullptr;
}

bool shows_text(QWidget* root, const QString& text) {
  for (auto* l : root->findChildren<toolkit::TextLabel*>())
    if (l->isVisible() && l->text() == text) return true;
  return false;
}

// Holds the sidebar in a 260 by 820 window. The state is filled before the sidebar is built, and
// TearDown deletes the window before the base class takes down what the sidebar was built in.
class MainSidebar : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    s = scope.run([] { return state::AppState::create_empty(); });
    // Each save is copied into saved, so a test can check both the name written and how often it
    // was written.
    s.shared->callbacks.jobs.workspaces.save_workspace =
        std::make_shared<const std::function<void(const core::ChartWorkspace&)>>(
            [this](const core::ChartWorkspace& ws) { saved.push_back(ws); });
    // The state keeps workspaces twice, as an ordered list of summaries and as a map of whole
    // workspaces by id. Both get the same ids and names, so that a row in the list has its
    // workspace in the map.
    std::vector<data::repo::WorkspaceSummary> list;
    std::map<core::WorkspaceId, core::ChartWorkspace> map;
    for (const char* id : {"ws-a", "ws-b"}) {
      core::ChartWorkspace ws;
      ws.id = core::WorkspaceId(id);
      ws.name = std::string("Name ") + id;
      ws.panes.resize(1);
      list.push_back({ws.id, ws.name, {}});
      map.emplace(ws.id, ws);
    }
    s.chart.workspace_list.set(list);
    s.chart.workspaces.set(map);
    window = new QWidget;
    window->resize(260, 820);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope.run([&] { return sidebar::main_sidebar(s); }));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window);
    settle();
  }
  void TearDown() override {
    delete window;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  // Handling one event can post another, so a single pass may leave work behind. The number of
  // passes is fixed, so events that keep coming cannot hang the test.
  static void settle() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  }
  // A failed ASSERT leaves just this helper and not the test that called it, so the callers check
  // for the field themselves.
  void begin_rename(const std::string& id) {
    QWidget* row = workspace_row(window, id);
    ASSERT_TRUE(row);
    QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(30, row->height() / 2));
    settle();
  }

  state::AppState s;
  QWidget* window = nullptr;
  std::vector<core::ChartWorkspace> saved;
};

TEST_F(MainSidebar, ADoubleClickRenamesTheRowAndEnterSavesTheNameOnce) {
  begin_rename("ws-a");
  QLineEdit* field = rename_field(window);
  ASSERT_TRUE(field);
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(field->text(), "Name ws-a");
  // With the old name selected, typing replaces it; otherwise the letters would be added to "Name
  // ws-a".
  field->selectAll();
  QTest::keyClicks(field, "Income");
  QTest::keyClick(field, Qt::Key_Return);
  settle();
  EXPECT_FALSE(rename_field(window));
  EXPECT_TRUE(shows_text(window, "Income"));
  // Enter also takes the field away, and that end of editing must not count as a second commit.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].name, "Income");

  begin_rename("ws-b");
  ASSERT_TRUE(rename_field(window));
  QTest::keyClick(rename_field(window), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(rename_field(window));
  EXPECT_TRUE(shows_text(window, "Name ws-b"));
  // The one save is still the earlier "Income": Escape drops the edit without calling the
  // callback.
  EXPECT_EQ(saved.size(), 1u);
}

TEST_F(MainSidebar, APressOutsideTheFieldCommitsTheRename) {
  begin_rename("ws-b");
  QLineEdit* field = rename_field(window);
  ASSERT_TRUE(field);
  field->selectAll();
  QTest::keyClicks(field, "Semis");
  QWidget* other = workspace_row(window, "ws-a");
  ASSERT_TRUE(other);
  // The press goes to another workspace's row, so the rename has to end by the press outside and
  // not by a key.
  QTest::mousePress(other, Qt::LeftButton, {}, QPoint(30, other->height() / 2));
  QTest::mouseRelease(other, Qt::LeftButton, {}, QPoint(30, other->height() / 2));
  settle();
  EXPECT_FALSE(s.chart.renaming_workspace.get_untracked());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].name, "Semis");
}

// A sync stored a year back reads whole in the footer, online and offline, as the status
// bar writes it: the line runs under the buttons, not beside them.
TEST_F(MainSidebar, ASyncStoredLongAgoReadsWholeInTheFooterOnlineAndOffline) {
  s.status.last_sync_at.set(std::string("2025-03-15T14:03:00Z"));
  auto* line = window->findChild<toolkit::TextLabel*>(QStringLiteral("sidebar-sync-status"));
  ASSERT_TRUE(line);
  auto* footer = window->findChild<QWidget*>(QStringLiteral("sidebar-footer"));
  ASSERT_TRUE(footer);
  for (uint8_t network : {uint8_t{1}, uint8_t{2}}) {
    s.status.network_state.set(network);
    settle();
    const std::string text = line->text().toStdString();
    EXPECT_TRUE(text.ends_with(", 2025")) << text;
    EXPECT_EQ(text.starts_with("Offline · synced "), network == 2) << text;
    // A label narrower than its size hint would cut the text. The next check maps the label's
    // right edge into the footer, since a label can be wide enough and still run out of its
    // parent.
    EXPECT_GE(line->width(), line->sizeHint().width()) << text << " is cut";
    EXPECT_LE(line->mapTo(footer, QPoint(line->width(), 0)).x(), footer->width()) << text;
  }
}

// The card's sparkline draws the portfolio's total: the history of the held securities
// arriving one by one (after a range reaches back) paints it no more, a new total does.
TEST_F(MainSidebar, TheCardsSparklinePaintsForTheTotalOnly) {
  auto* spark = window->findChild<components::AreaSparklineView*>();
  ASSERT_TRUE(spark);
  // Puts one series into a copy of the cache and sets the copy, so the other series stay and the
  // signal gets a new map each time. The first call finds no map and starts an empty one. For v =
  // 100 the points are 100, 101 and 99.
  auto with = [&](state::SeriesKey key, double v) {
    const state::SeriesCache now = s.history.series.get_untracked();
    auto next = now ? std::make_shared<state::SeriesMap>(*now) : std::make_shared<state::SeriesMap>();
    state::CachedSeries c;
    c.points = state::DatedSeries{{86400, v}, {2 * 86400, v + 1}, {3 * 86400, v - 1}};
    (*next)[key] = std::make_shared<const state::CachedSeries>(std::move(c));
    s.history.series.set(std::move(next));
  };
  const state::SeriesKey total{state::SeriesKind::Total, {}};
  with(total, 100);
  QTRY_VERIFY(spark->isVisible());
  // The paints caused by the sparkline's first appearance are let through before counting starts.
  settle();
  struct Paints : QObject {
    int count = 0;
    // Returning false passes the event on, so the sparkline still paints while it is counted.
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++count;
      return false;
    }
  } paints;
  spark->installEventFilter(&paints);
  // Each round replaces the whole map while the total in it stays the same, so a sparkline that
  // repainted on any change of the cache would be caught. Settling inside the loop lets such a
  // paint arrive before the count is read.
  for (int i = 0; i < 3; ++i) {
    with({state::SeriesKind::Security, "sec-" + std::to_string(i)}, 10.0 + i);
    settle();
  }
  EXPECT_EQ(paints.count, 0);
  with(total, 200);
  QTRY_VERIFY(paints.count > 0);
  spark->removeEventFilter(&paints);
}

// A window too short for every section: the list scrolls above the portfolio card and no tag
// row shows under it, the card keeps its whole height and sits on the footer.
TEST_F(MainSidebar, AShortWindowScrollsTheListAboveAWholeCard) {
  s.prefs.sidebar_tags_expanded.set(true);
  sidebar::SidebarInputs in;
  // The section's body is supplied by the test, so there are six rows with a known object name
  // whatever tags the state holds.
  in.tags_body = [] {
    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const char* tag : {"Theme 1", "Watching", "Theme 2", "Theme 3", "Income", "Growth"}) {
      components::SidebarRowSpec spec;
      spec.title = tag;
      QWidget* row = components::sidebar_section(std::move(spec));
      row->setObjectName(QStringLiteral("test-tag-row"));
      layout->addWidget(row);
    }
    return rows;
  };
  // The body is handed over when the sidebar is built, so this test needs a second sidebar in a
  // window of its own, which it deletes at the end.
  auto* tall = new QWidget;
  tall->resize(260, 820);
  auto* tall_layout = new QVBoxLayout(tall);
  tall_layout->setContentsMargins(0, 0, 0, 0);
  tall_layout->addWidget(scope.run([&] { return sidebar::main_sidebar(s, in); }));
  tall->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(tall));
  settle();
  // Gives a widget's place in the window's coordinates, so that parts with different parents can
  // be compared. A missing or hidden widget gives an empty rectangle of height 0, which the check
  // on the card's height below refuses.
  const auto rect_in = [](QWidget* top, const QString& name) {
    QWidget* w = top->findChild<QWidget*>(name);
    return w && w->isVisible() ? QRect(w->mapTo(top, QPoint(0, 0)), w->size()) : QRect();
  };
  // The height at 820 px is the measure for the three shorter windows.
  const int card_height = rect_in(tall, "sidebar-portfolio-card").height();
  ASSERT_GT(card_height, 0);

  for (const int height : {600, 480, 380}) {
    SCOPED_TRACE(height);
    tall->resize(260, height);
    settle();
    const QRect card = rect_in(tall, "sidebar-portfolio-card");
    // The card's first layout item is measured apart from the card around it: the outer widget
    // must touch the footer, while the gap to the list is counted down to the inner one.
    QWidget* box =
        tall->findChild<QWidget*>(QStringLiteral("sidebar-portfolio-card"))->layout()->itemAt(0)->widget();
    const QRect card_box(box->mapTo(tall, QPoint(0, 0)), box->size());
    const QRect footer = rect_in(tall, "sidebar-footer");
    auto* scroll = tall->findChild<QAbstractScrollArea*>(QStringLiteral("sidebar-scroll"));
    ASSERT_TRUE(scroll);
    const QRect viewport(scroll->viewport()->mapTo(tall, QPoint(0, 0)), scroll->viewport()->size());
    EXPECT_EQ(card.height(), card_height) << "the card stays whole";
    // QRect::bottom() is the last row of pixels inside, top + height - 1, hence the 1 here and
    // below: in a window 600 high the footer ends at 599.
    EXPECT_EQ(card.bottom() + 1, footer.top());
    EXPECT_EQ(footer.bottom(), tall->height() - 1);
    EXPECT_LT(viewport.bottom(), card.top()) << "the list ends above the card";
    QRect last_shown;
    for (QWidget* row : tall->findChildren<QWidget*>(QStringLiteral("test-tag-row"))) {
      // Cutting the row's rectangle with the viewport leaves the part on screen, and nothing for a
      // row scrolled out of sight. The rows were added from top to bottom, so the last one with
      // something left is the lowest shown.
      const QRect shown = QRect(row->mapTo(tall, QPoint(0, 0)), row->size()) & viewport;
      if (!shown.isEmpty()) last_shown = shown;
    }
    // At 600 px the list is cut inside the tags; shorter, above them.
    if (height == 600) {
      ASSERT_FALSE(last_shown.isEmpty()) << "a tag row shows";
    }
    // With no tag row on screen there is no lower edge to measure from; at 600 px the assertion
    // above has already ruled this out.
    if (last_shown.isEmpty()) continue;
    EXPECT_FALSE(last_shown.intersects(card_box)) << "the last tag row shown runs under the card";
    // The list stops short of the card by a gap, so a row cut by the scroll reads as scrolled.
    EXPECT_GE(card_box.top() - last_shown.bottom() - 1, 6);
  }
  delete tall;
}

TEST(MainSidebarEndToEnd, ANewWorkspaceIsRenamedPinnedAndKeptWithTheSectionFlags) {
  // Both runs use this one harness, so the second start reads what the first one stored. The
  // workspace's id is kept outside the runs to find it again.
  testing::Harness harness(testing::Seed::M);
  std::string id;
  const testing::Ended first = harness.run([&](testing::Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(View::Holdings);
    // The portfolio may bring workspaces of its own, so the test looks for one more than before
    // and not for a fixed number.
    const size_t before = s.chart.workspace_list.get_untracked().size();
    auto* plus = app.window().findChild<QWidget*>(QStringLiteral("sidebar-new-workspace"));
    ASSERT_TRUE(plus);
    QTest::mouseClick(plus, Qt::LeftButton);
    ASSERT_TRUE(app.wait_until([&] {
      return s.chart.workspace_list.get_untracked().size() == before + 1 &&
             s.nav.current_view.get_untracked() == View::Chart;
    }));
    id = s.chart.current_workspace.get_untracked().value_or(core::WorkspaceId()).str();
    EXPECT_EQ(s.chart.workspace_list.get_untracked().back().id.str(), id);

    QWidget* row = nullptr;
    // The search is repeated on each poll and leaves the row it found in the variable, since the
    // row may appear later than the state changes.
    ASSERT_TRUE(app.wait_until([&] { return (row = workspace_row(&app.window(), id)) != nullptr; }));
    QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(30, row->height() / 2));
    QLineEdit* field = nullptr;
    ASSERT_TRUE(app.wait_until([&] { return (field = rename_field(&app.window())) && field->hasFocus(); }));
    field->selectAll();
    QTest::keyClicks(field, "Sidebar picks");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(app.wait_until([&] { return shows_text(&app.window(), "Sidebar picks"); }));

    // The rename may have rebuilt the row, so the pointer from before is not used again.
    row = workspace_row(&app.window(), id);
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::RightButton, {}, QPoint(30, row->height() / 2));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Pin to sidebar") != nullptr; }));
    ASSERT_TRUE(app.click_text("Pin to sidebar"));
    ASSERT_TRUE(app.wait_until([&] { return shows_text(&app.window(), "PINNED"); }));

    // A recent security opens its page from the Research section.
    const auto rows = s.portfolio.holding_rows.get_untracked();
    // A holding may have no ticker, and the entry is looked for and clicked by that text.
    auto held = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return !r.ticker.empty(); });
    ASSERT_NE(held, rows.end());
    s.prefs.recent_securities.set({{held->ticker, held->name.value_or(held->ticker), std::nullopt}});
    ASSERT_TRUE(
        app.wait_until([&] { return shows_text(&app.window(), QString::fromStdString(held->ticker)); }));
    ASSERT_TRUE(app.click_text(QString::fromStdString(held->ticker)));
    // Both parts are waited for: the page alone could be showing another security, and the
    // security alone could be set before the page has changed.
    ASSERT_TRUE(app.wait_until([&] {
      const auto open = s.subject.open_security.get_untracked();
      return s.nav.current_view.get_untracked() == View::Security && open && open->symbol == held->ticker;
    }));

    s.prefs.sidebar_overview_expanded.set(false);
    s.prefs.sidebar_tags_expanded.set(false);
    // The window shows the new name before this proves it stored, so the repository itself is
    // asked. Ending the run earlier could lose the save that the second start looks for.
    ASSERT_TRUE(app.wait_until([&] {
      auto listed = data::repo::list_workspaces(app.repository());
      return listed && std::any_of(listed->begin(), listed->end(), [&](const auto& w) {
               return w.id.str() == id && w.name == "Sidebar picks";
             });
    }));
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;

  const testing::Ended second = harness.run([&](testing::Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    const auto list = s.chart.workspace_list.get_untracked();
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& w) { return w.id.str() == id; });
    ASSERT_NE(it, list.end());
    EXPECT_EQ(it->name, "Sidebar picks");
    const auto pins = s.prefs.sidebar_pins.get_untracked();
    EXPECT_NE(std::find(pins.begin(), pins.end(), Pin{Pin::Workspace{id}}), pins.end());
    EXPECT_FALSE(s.prefs.sidebar_overview_expanded.get_untracked());
    EXPECT_FALSE(s.prefs.sidebar_tags_expanded.get_untracked());
    // This section was left alone in the first run while the other two were closed, so the flags
    // must be kept one by one.
    EXPECT_TRUE(s.prefs.sidebar_charts_expanded.get_untracked());
    EXPECT_TRUE(app.wait_until([&] { return shows_text(&app.window(), "PINNED"); }));
  });
  ASSERT_TRUE(second.clean()) << second.error << " status " << second.status;
}

// The shown label reading `text` inside the shown widget named `within`.
toolkit::TextLabel* label_within(QWidget& window, const QString& within, const QString& text) {
  for (QWidget* area : window.findChildren<QWidget*>(within)) {
    if (!area->isVisible()) continue;
    for (auto* label : area->findChildren<toolkit::TextLabel*>())
      if (label->isVisible() && label->text() == text) return label;
  }
  return nullptr;
}

// A null widget gives false, so asserting the result of a click also asserts that its target was
// found.
bool click(QWidget* w) {
  if (!w) return false;
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  return true;
}

TEST(MainSidebarEndToEnd, PageEntriesHighlightAtOnceNameTheirShortcutAndWaitBehindUnsavedSettings) {
  testing::Harness harness(testing::Seed::S);
  const testing::Ended ended = harness.run([&](testing::Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    window.resize(1280, 820);  // wide enough for the sidebar
    app.open(View::Holdings);
    ASSERT_TRUE(app.wait_until([&] {
      return s.nav.current_view.get_untracked() == View::Holdings &&
             label_within(window, "sidebar", "Accounts") != nullptr;
    }));

    ASSERT_TRUE(click(label_within(window, "sidebar", "Accounts")));
    // Nothing is waited for between the click and this check, so the highlight cannot depend on
    // the page having changed.
    EXPECT_TRUE(app::sidebar::page_entry_is_active(s, View::Accounts)) << "active on the click itself";
    EXPECT_FALSE(app::sidebar::page_entry_is_active(s, View::Holdings));
    // Once the page has followed, the selection made by the click must be cleared. The check after
    // this one then shows that the entry is active through the current page alone.
    ASSERT_TRUE(app.wait_until([&] {
      return s.nav.current_view.get_untracked() == View::Accounts && !s.nav.sidebar_selection.get_untracked();
    }));
    EXPECT_TRUE(app::sidebar::page_entry_is_active(s, View::Accounts));

    // The pointer resting on the entry: its tooltip names the page and its shortcut. The
    // label may be rebuilt by a late answer, so it is found again each time.
    const QString tip = QString::fromStdString(app::components::nav_item_label(View::Accounts));
    EXPECT_EQ(tip, QStringLiteral("Accounts   G N"));
    // Each poll looks for the tooltip first and otherwise moves the pointer onto the entry again,
    // so a label replaced in the meantime gets its own hover.
    ASSERT_TRUE(app.wait_until([&] {
      if (app.find_text(tip)) return true;
      QWidget* entry = label_within(window, "sidebar", "Accounts");
      if (entry) QTest::mouseMove(entry, entry->rect().center());
      return false;
    }));

    // Unsaved settings: a click on Performance stays on Settings and leaves it waiting.
    app.open(View::Settings);
    ASSERT_TRUE(
        app.wait_until([&] { return label_within(window, "settings-nav", "Notifications") != nullptr; }));
    ASSERT_TRUE(click(label_within(window, "settings-nav", "Notifications")));
    QWidget* toggle = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      toggle = window.findChild<QWidget*>("settings-switch-notifications.price_refresh");
      return toggle && toggle->isVisible();
    }));
    ASSERT_TRUE(click(toggle));
    ASSERT_TRUE(s.nav.settings_dirty.get_untracked());
    ASSERT_TRUE(click(label_within(window, "sidebar", "Performance")));
    // The click is recorded as a request while the current page stays. Unlike the click on
    // Accounts above, it must not highlight its entry while the dialog is open.
    EXPECT_EQ(s.nav.view_request.get_untracked(), View::Performance);
    ASSERT_TRUE(app.wait_until(
        [&] { return label_within(window, "settings-unsaved-dialog", "Discard") != nullptr; }));
    EXPECT_EQ(s.nav.current_view.get_untracked(), View::Settings);
    EXPECT_FALSE(app::sidebar::page_entry_is_active(s, View::Performance));
    // Discard gives up the edits and lets the waiting request through: Performance opens without a
    // second click in the sidebar.
    ASSERT_TRUE(click(label_within(window, "settings-unsaved-dialog", "Discard")));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == View::Performance; }));
  });
  ASSERT_TRUE(ended.clean()) << ended.error << " status " << ended.status;
}

}  // namespace
}  // namespace vek::app::ui
