// The chart inspector's Events tab off screen: a note row's delete icon and then "Delete" call
// the delete job once and the row goes with the next list; a layer switch calls the page and
// follows the stored value without rebuilding its row; "Add note" opens the editor slot on a
// new note linked to the pane's ticker. And as a new user meets it in the real window on the
// seeded M portfolio: a held ticker's notes newest first with their via captions, "Dividends"
// switched off stored with one "chart.events_toggled", "Add note" opening the editor.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/chart/inspector/events_panel_view.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/main_window.h"
#include "data/repo/repository.h"

namespace vek::app::ui {
namespace {

using K = core::PaneSubject::Kind;
using toolkit::TextLabel;

// Tests the Events tab at two levels. The fixture builds the panel alone on hand-made signals,
// with callbacks that only record what they were given; a test then plays the page's part by
// writing the result back into args and checks that the panel follows. The last test runs the
// whole window on seeded data, where changes travel through the real state and repository, so it
// polls with wait_until instead of pumping events. Both levels find widgets by object name among
// the visible ones, so a missing widget and a hidden one look the same.
core::Date ymd(int y, unsigned m, unsigned d) {
  return core::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

// Links the note directly to one security, so it reaches that ticker's pane without any tag; a
// test that wants a tag link replaces links afterwards.
core::UserEvent note(const std::string& id, core::Date date, const std::string& symbol) {
  core::UserEvent n;
  n.id = core::UserEventId(id);
  n.event_date = date;
  n.title = "Note " + id;
  n.links = {core::NoteLinkTarget::security(core::SecurityId(symbol))};
  return n;
}

// Searches all descendants but not root itself, and root must not be null. isVisible() is also
// false when an ancestor is hidden, so a null result serves as the proof that something is closed
// or gone.
QWidget* named(QWidget* root, const QString& name) {
  for (QWidget* w : root->findChildren<QWidget*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

// Holds the panel's inputs and the logs of its callbacks. The callbacks change no signal, so the
// panel shows a new value only once a test stores it in args.
class EventsTabViews : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    scope.run([&] {
      core::ChartWorkspace ws;
      ws.id = core::WorkspaceId("ws-1");
      core::Pane pane;
      pane.symbols = {{K::Ticker, "AAPL"}};
      ws.panes.push_back(pane);
      args.set_visibility = [this](size_t pane_index, const core::EventVisibility& v) {
        applied.emplace_back(pane_index, v);
      };
      args.pointer_time = reactive::create_signal(std::optional<double>());
      args.pane = reactive::create_signal(size_t{0});
      args.pane_label = reactive::create_signal(std::string("Pane 1 \u2014 AAPL"));
      args.workspace = reactive::create_signal(std::optional<core::ChartWorkspace>(ws));
      // Given oldest first, the opposite of the order on screen, so the tab has to sort them
      // itself.
      args.notes = reactive::create_signal(std::vector<core::UserEvent>{
          note("n-1", ymd(2024, 1, 1), "AAPL"), note("n-2", ymd(2024, 2, 1), "AAPL")});
      args.tags = reactive::create_signal(std::vector<core::Tag>());
      args.symbol_tags = reactive::create_signal(state::SymbolTagMap());
      // Only logs the id. The note stays in args.notes, and so in the list, until the test removes
      // it.
      args.delete_note = std::make_shared<const std::function<void(const std::string&)>>(
          [this](const std::string& id) { deleted.push_back(id); });
      args.range_setter = reactive::create_signal(app::inspector::RangeSetter());
      args.time_range = reactive::create_signal(core::TimeRange{});
      args.note_request = reactive::create_signal(std::optional<state::ChartNoteDraft>());
      // A fixed day keeps the tests independent of the real clock.
      args.today = [] { return ymd(2024, 5, 10); };
      // Stands in for the note editor: the spec records what the tab asked for, and the named
      // empty view shows that the slot was filled.
      args.editor_view = [this](const inspector::PaneNoteEditorSpec& spec) -> QWidget* {
        specs.push_back(spec);
        auto* v = new toolkit::View;
        v->setObjectName(QStringLiteral("stand-in-editor"));
        return v;
      };
      tab.reset(inspector::events_panel(args));
    });
    tab->setAttribute(Qt::WA_DontShowOnScreen);
    tab->setFixedSize(320, 900);
    tab->show();
    QApplication::processEvents();
  }
  // The panel is destroyed before the fixture's members, because its callbacks capture this and
  // write into them.
  void TearDown() override {
    tab.reset();
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  // Clicks the middle of the widget, then runs the event loop so that the effects of the click are
  // done when it returns. The ASSERT leaves only this helper: on a null widget the failure is
  // recorded and the calling test carries on.
  static void click(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2));
    QApplication::processEvents();
  }

  inspector::EventsPanelArgs args;
  std::vector<std::pair<size_t, core::EventVisibility>> applied;
  std::vector<std::string> deleted;
  std::vector<inspector::PaneNoteEditorSpec> specs;
  std::unique_ptr<QWidget> tab;
};

TEST_F(EventsTabViews, DeleteAsksFirstThenCallsTheJobOnceAndTheRowGoesWithTheNextList) {
  QWidget* row = named(tab.get(), QStringLiteral("note-row-n-2"));
  ASSERT_TRUE(row) << "the newer note is listed";
  click(named(row, QStringLiteral("note-row-delete")));
  ASSERT_TRUE(named(row, QStringLiteral("note-row-confirm"))) << "the row asks";
  // Compares pointers, not just presence: a rebuilt list would hold a new widget under the same
  // name. The later steps also depend on this, as they keep using row.
  EXPECT_EQ(named(tab.get(), QStringLiteral("note-row-n-2")), row) << "restyled, the list not rebuilt";
  click(named(named(tab.get(), QStringLiteral("note-row-n-1")), QStringLiteral("note-row-delete")));
  EXPECT_FALSE(named(row, QStringLiteral("note-row-confirm"))) << "asking on another row ends this one";
  click(named(row, QStringLiteral("note-row-delete")));
  EXPECT_FALSE(named(row, QStringLiteral("note-row-reveal")));
  // By now two rows have asked and one has been answered by asking elsewhere, yet nothing may be
  // deleted before the confirming click.
  EXPECT_TRUE(deleted.empty());
  click(named(row, QStringLiteral("note-row-confirm-delete")));
  EXPECT_EQ(deleted, std::vector<std::string>{"n-2"});
  EXPECT_TRUE(named(row, QStringLiteral("note-row-reveal"))) << "the question closes";

  // Plays the store's part. n-2 is last in the list though first on screen, so pop_back() removes
  // the deleted note.
  args.notes.update([](auto& notes) { notes.pop_back(); });
  QApplication::processEvents();
  EXPECT_FALSE(named(tab.get(), QStringLiteral("note-row-n-2")));
  EXPECT_TRUE(named(tab.get(), QStringLiteral("note-row-n-1")));
  EXPECT_EQ(deleted.size(), 1u);
}

TEST_F(EventsTabViews, ALayerSwitchCallsThePageAndFollowsTheStoredValueInPlace) {
  // Layer 1 is the dividends layer, as the checks on events.dividends below show.
  QWidget* row = named(tab.get(), QStringLiteral("events-layer-1"));
  QWidget* knob_host = named(tab.get(), QStringLiteral("events-layer-switch-1"));
  ASSERT_TRUE(row && knob_host);
  click(knob_host);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].first, 0u);
  // The callback gets the whole visibility value with the one change already made, not a toggle
  // command.
  EXPECT_FALSE(applied[0].second.dividends);
  EXPECT_TRUE(args.workspace.get_untracked()->panes[0].events.dividends)
      << "the switch itself stores nothing";

  // Stores the requested value as the page would. Without this step the master click below would
  // still start from dividends switched on.
  args.workspace.update([&](auto& ws) { ws->panes[0].events = applied[0].second; });
  QApplication::processEvents();
  EXPECT_EQ(named(tab.get(), QStringLiteral("events-layer-1")), row) << "restyled, not rebuilt";

  click(named(tab.get(), QStringLiteral("events-master-switch")));
  ASSERT_EQ(applied.size(), 2u);
  // The master switch clears only enabled; dividends stays off because of the value stored above,
  // so switching the master back on can restore the same layers.
  EXPECT_FALSE(applied[1].second.enabled);
  EXPECT_FALSE(applied[1].second.dividends) << "the master keeps the layers";
}

TEST_F(EventsTabViews, AddNoteOpensTheEditorOnANewNoteOfThePanesTicker) {
  EXPECT_FALSE(named(tab.get(), QStringLiteral("stand-in-editor")));
  // Midnight UTC of that day. It differs from the fixture's today, 2024-05-10, so the date in the
  // spec shows which of the two was used.
  args.pointer_time.set(1710460800.0);  // 2024-03-15
  click(named(tab.get(), QStringLiteral("events-add-note")));
  ASSERT_TRUE(named(tab.get(), QStringLiteral("stand-in-editor")));
  ASSERT_EQ(specs.size(), 1u);
  // No note in the spec means a new one; the date and the links are then what the editor starts
  // from.
  EXPECT_FALSE(specs[0].note);
  EXPECT_EQ(specs[0].date, ymd(2024, 3, 15));
  EXPECT_EQ(specs[0].links,
            std::vector<core::NoteLinkTarget>{core::NoteLinkTarget::security(core::SecurityId("AAPL"))});

  // A row's click opens that note in the slot instead; its row shows selected.
  click(named(named(tab.get(), QStringLiteral("note-row-n-1")), QStringLiteral("note-row-open")));
  ASSERT_EQ(specs.size(), 2u);
  ASSERT_TRUE(specs[1].note);
  EXPECT_EQ(specs[1].note->id.str(), "n-1");
  EXPECT_TRUE(specs[1].hooks.remove) << "an existing note can be deleted from the editor";
}

// At the inspector's least width, with notes reaching the pane through a tag of a long name:
// every switch and every row's buttons lie whole inside the tab, none under its edge.
TEST_F(EventsTabViews, AtItsLeastWidthEverySwitchAndButtonShowsWhole) {
  core::Tag theme;
  theme.id = core::TagId("t-1");
  theme.name = "Semiconductors and their suppliers";
  args.tags.set({theme});
  // Built through a mutable pointer and filled before it is put into the signal, so the panel
  // never sees a half-filled map.
  auto members = std::make_shared<
      std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>();
  (*members)[core::SecurityId("AAPL")] =
      std::make_shared<const std::vector<core::TagId>>(std::vector{theme.id});
  args.symbol_tags.set(members);
  core::UserEvent through = note("n-3", ymd(2024, 12, 14), "MSFT");
  through.title = "A note reached through the tag";
  // Replaces the MSFT link from note(), leaving the tag as the only way this note can reach the
  // AAPL pane.
  through.links = {core::NoteLinkTarget::tag(theme.id)};
  args.notes.update([&](std::vector<core::UserEvent>& notes) { notes.push_back(through); });
  // Narrower than the fixture's 320, with a long tag name in the caption competing with the
  // buttons for the row's width.
  tab->setFixedSize(240, 900);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();

  ASSERT_TRUE(named(tab.get(), QStringLiteral("note-row-via"))) << "the tag's note says how it got here";
  const QRect inside = tab->rect();
  size_t checked = 0;
  for (QWidget* w : tab->findChildren<QWidget*>()) {
    const QString name = w->objectName();
    const bool control =
        name.startsWith(QStringLiteral("events-layer-switch")) ||
        name == QStringLiteral("events-master-switch") || name == QStringLiteral("events-show-all") ||
        name == QStringLiteral("note-row-reveal") || name == QStringLiteral("note-row-delete");
    // Hidden controls are skipped here, so a control that vanished is caught by the count after
    // the loop, not inside it.
    if (!control || !w->isVisible()) continue;
    ++checked;
    const QRect at(w->mapTo(tab.get(), QPoint()), w->size());
    EXPECT_TRUE(inside.contains(at)) << name.toStdString() << " runs past the inspector's edge";
    EXPECT_FALSE(w->visibleRegion().isEmpty()) << name.toStdString() << " is hidden";
    // visibleRegion() leaves out what ancestors clip, so a control whose rectangle fits the tab
    // but is cut by an inner container still fails here.
    EXPECT_EQ(w->visibleRegion().boundingRect().size(), w->size()) << name.toStdString() << " is cut";
  }
  // Comes to 14, and keeps the loop from passing without having found anything.
  EXPECT_EQ(checked, 6u + 1 + 1 + 3 * 2) << "six layers and the master, Show all, three rows' two buttons";
}

// --- In the real window -------------------------------------------------------------------

size_t events_toggles(data::SqliteRepository& repo) {
  auto conn = repo.connection();
  // A missing connection or a failed query counts as 0 rows, which the caller's wait takes as not
  // written yet.
  if (!conn) return 0;
  auto rows = (*conn)->query("SELECT action FROM audit_log WHERE action = 'chart.events_toggled'");
  return rows ? rows->size() : 0;
}

// Looks up the current id in the workspace map. Either one can still be absent while the window
// loads, so both cases give nullopt and a wait can simply ask again.
std::optional<core::ChartWorkspace> shown_workspace(const state::AppState& s) {
  const auto id = s.chart.current_workspace.get_untracked();
  if (!id) return std::nullopt;
  const auto map = s.chart.workspaces.get_untracked();
  const auto it = map.find(*id);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

QWidget* shown_in(QWidget& root, const QString& name) { return named(&root, name); }

// The titles of the listed rows, top to bottom.
std::vector<std::string> listed_titles(QWidget& window) {
  std::vector<std::string> out;
  QWidget* rows = shown_in(window, QStringLiteral("events-note-rows"));
  if (!rows) return out;
  // findChildren() follows the order of the children, so the titles come out top to bottom as long
  // as the rows are added in that order.
  for (TextLabel* l : rows->findChildren<TextLabel*>(QStringLiteral("note-row-title")))
    if (l->isVisible()) out.push_back(l->text().toStdString());
  return out;
}

TEST(ChartEventsTabEndToEnd, AHeldTickersNotesItsLayersAndANewNote) {
  app::testing::Harness harness(app::testing::Seed::M);
  EXPECT_TRUE(
      harness
          .run([&](app::testing::Running& app) {
            ASSERT_TRUE(app.wait_for_startup());
            const state::AppState& s = app.state();
            // The held ticker with the most notes reached through a tag.
            std::string target;
            std::vector<app::inspector::PaneNoteRow> expected;
            {
              const auto notes = s.subject.notes.get_untracked();
              const auto memberships = s.subject.symbol_tags.get_untracked();
              const auto tags = s.subject.tags.get_untracked();
              size_t best = 0;
              for (const core::Security& sec : s.portfolio.securities.get_untracked()) {
                if (!sec.ticker || sec.kind != core::SecurityKind::Held) continue;
                auto rows =
                    app::inspector::pane_note_rows(notes, {{K::Ticker, *sec.ticker}}, memberships, false);
                size_t via = 0;
                for (const auto& r : rows) via += app::inspector::via_label(r, tags) ? 1 : 0;
                // The empty check accepts the first held ticker even with no tag notes, so the two
                // ASSERTs below can tell "no held ticker" from "no note through a tag". A tie
                // keeps the earlier one: counts of 0, 2, 2 pick the second.
                if (target.empty() || via > best) {
                  best = via;
                  target = *sec.ticker;
                  expected = std::move(rows);
                }
              }
              ASSERT_FALSE(target.empty());
              ASSERT_GT(best, 0u) << "the seeded notes reach some held ticker through a tag";
            }
            app.open(state::View::Chart);
            QWidget& window = app.window();
            ASSERT_TRUE(app.wait_until([&] { return shown_in(window, QStringLiteral("chart-tab-row")); }));
            s.chart.symbol_request.set(target);
            // The request is answered later, so wait until the shown workspace has a single pane
            // with just this ticker. The sizes are tested before the indexing, since a workspace
            // seen in between may differ.
            ASSERT_TRUE(app.wait_until([&] {
              const auto ws = shown_workspace(s);
              return ws && ws->panes.size() == 1 && ws->panes[0].symbols.size() == 1 &&
                     ws->panes[0].symbols[0].text == target;
            }));
            s.chart.inspector_tab.set(state::InspectorTab::Events);
            s.chart.inspector_open.set(true);
            // Newest first, as many rows as the pane's notes; re-read after each wait, as a
            // late note list rebuilds the rows.
            ASSERT_TRUE(app.wait_until([&] { return listed_titles(window).size() == expected.size(); }));
            std::vector<std::string> titles;
            for (const auto& r : expected) titles.push_back(r.note.title);
            // The wait above only matched the number of rows; this compares the titles and their
            // order too.
            EXPECT_EQ(listed_titles(window), titles);
            QWidget* rows = shown_in(window, QStringLiteral("events-note-rows"));
            ASSERT_TRUE(rows);
            size_t captions = 0;
            for (TextLabel* l : rows->findChildren<TextLabel*>(QStringLiteral("note-row-via")))
              if (l->isVisible() && l->text().startsWith(QStringLiteral("via #"))) ++captions;
            EXPECT_GT(captions, 0u);

            // Read before the click, because the count covers the whole audit log and may not
            // start at zero.
            const size_t toggles_before = events_toggles(app.repository());
            QWidget* dividends = shown_in(window, QStringLiteral("events-layer-switch-1"));
            ASSERT_TRUE(dividends);
            QTest::mouseClick(dividends, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
            ASSERT_TRUE(app.wait_until([&] {
              const auto ws = shown_workspace(s);
              return ws && !ws->panes[0].events.dividends;
            }));
            // A separate wait from the one on the state, so the test does not assume that the
            // audit row is already there when the switch's new value shows.
            ASSERT_TRUE(
                app.wait_until([&] { return events_toggles(app.repository()) == toggles_before + 1; }));

            QWidget* add = shown_in(window, QStringLiteral("events-add-note"));
            ASSERT_TRUE(add);
            QTest::mouseClick(add, Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
            ASSERT_TRUE(
                app.wait_until([&] { return shown_in(window, QStringLiteral("events-note-editor")); }));
            QWidget* editor = shown_in(window, QStringLiteral("events-note-editor"));
            // Looks for the ticker as a label inside a link chip, since the same text elsewhere in
            // the editor would not prove a link.
            bool linked = false;
            for (QWidget* chip : editor->findChildren<QWidget*>(QStringLiteral("link-chip")))
              for (TextLabel* l : chip->findChildren<TextLabel*>())
                if (l->text() == QString::fromStdString(target)) linked = true;
            EXPECT_TRUE(linked) << "the new note carries the ticker's link";
          })
          .clean());
}

}  // namespace
}  // namespace vek::app::ui
