/*
 * Tests the sidebar's operations on an AppState: pins and recents, page switching, workspaces,
 * menus and the footer texts. Navigation mostly has two steps: a click sets the pending selection
 * at once, and the page changes when the scheduler's deferred task runs. The fixture therefore
 * passes in a fake scheduler which the tests fire by hand, with a manual clock and callbacks that
 * record saves and removals. The workspace list and the map of loaded workspaces are separate
 * signals, and several tests depend on an id missing from one of them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/sidebar/footer.h"
#include "app/logic/pages/sidebar/main_sidebar.h"
#include "app/logic/pages/sidebar/navigation.h"
#include "app/logic/pages/sidebar/pins.h"
#include "app/logic/pages/sidebar/workspace_ops.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/charts/workspace_menu.h"
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/tags/tag_state.h"
#include "core/chart/workspace_toml.h"
#include "core/config/config.h"

namespace vek::app {
namespace {
namespace sidebar_test {

using core::config::SidebarPinConfig;
using state::View;
using Pin = SidebarPinConfig;
using namespace std::chrono;

// Pins are told apart by kind as well as text, so a workspace pin and a security pin with the same
// text are different values.
Pin ws_pin(const std::string& id) { return {Pin::Workspace{id}}; }
Pin sec_pin(const std::string& symbol, const std::string& name = "") { return {Pin::Security{symbol, name}}; }

class Sidebar : public testing::UiContextTest {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    s = scope.run([] { return state::AppState::create_empty(); });
    // The context keeps the fake scheduler, so a deferred page switch waits in its queue until a
    // test fires it.
    c = sidebar::context_of(s, fake);
    // The clock stands at 14:00 UTC on May 1, 2024 and does not move by itself, so time stamps can
    // be compared exactly.
    c.clock = std::make_shared<data::ManualClock>(sys_days(year{2024} / 5 / 1) + 14h);
    // Nothing is written to a store; a test sees a save or a removal as an entry in these vectors.
    c.save = std::make_shared<const std::function<void(const core::ChartWorkspace&)>>(
        [this](const core::ChartWorkspace& ws) { saved.push_back(ws); });
    c.remove = std::make_shared<const std::function<void(const core::WorkspaceId&)>>(
        [this](const core::WorkspaceId& id) { removed.push_back(id.str()); });
  }

  // Lists and loads workspaces of one pane each, the first current.
  void seed(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::vector<data::repo::WorkspaceSummary> list;
    std::map<core::WorkspaceId, core::ChartWorkspace> map;
    for (const auto& [id, name] : rows) {
      core::ChartWorkspace ws;
      ws.id = core::WorkspaceId(id);
      ws.name = name;
      // One pane is enough for the operations that read or copy panes[0].
      ws.panes.resize(1);
      list.push_back({ws.id, name, {}});
      map.emplace(ws.id, ws);
    }
    s.chart.workspace_list.set(list);
    s.chart.workspaces.set(map);
    // With no rows the current workspace is left as it was, because there is no first id to take.
    if (!rows.empty()) s.chart.current_workspace.set(core::WorkspaceId(rows.front().first));
  }
  // Joins id and name, so a single comparison checks order, identity and label together.
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    for (const auto& r : s.chart.workspace_list.get_untracked()) out.push_back(r.id.str() + "=" + r.name);
    return out;
  }
  std::string current() {
    // No current workspace reads as a default id, which lets the tests compare plain strings.
    return s.chart.current_workspace.get_untracked().value_or(core::WorkspaceId()).str();
  }
  // Returns false when nothing was waiting, so the tests can also use it to prove that no switch
  // was scheduled.
  bool run_deferred() { return fake->fire(); }

  std::shared_ptr<testing::FakeScheduler> fake = std::make_shared<testing::FakeScheduler>();
  state::AppState s;
  sidebar::Context c;
  std::vector<core::ChartWorkspace> saved;
  std::vector<std::string> removed;
};

// Pinned rows and pins.

TEST_F(Sidebar, PinnedRowsSkipStalePinsAndKeepTheirOrderAndStoredText) {
  // The list holds one workspace; a pin to any other id is stale and gives no row. The ids WS-A
  // and ws-a differ, unlike security symbols, which are matched without regard to case elsewhere.
  const std::vector<data::repo::WorkspaceSummary> list{{core::WorkspaceId("ws-a"), "Growth", {}}};
  struct Case {
    const char* name;
    std::vector<Pin> pins;
    std::vector<std::string> labels;
  } cases[] = {
      {"no pins", {}, {}},
      {"only stale workspace pins", {ws_pin("ws-gone"), ws_pin("ws-old")}, {}},
      {"two pins of one workspace",
       {ws_pin("ws-a"), sec_pin("msft", "Microsoft"), ws_pin("ws-a")},
       {"Growth", "msft", "Growth"}},
      {"ids compare exactly", {ws_pin("WS-A")}, {}},
  };
  for (const Case& k : cases) {
    std::vector<std::string> labels;
    // A workspace row takes its label from the list, a security row from the pinned symbol: msft
    // stays in small letters and the name Microsoft is not used as the label.
    for (const auto& row : sidebar::pinned_rows(k.pins, list)) labels.push_back(row.label);
    EXPECT_EQ(labels, k.labels) << k.name;
  }
  const auto rows = sidebar::pinned_rows({sec_pin("msft", "Microsoft")}, list);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].security, (state::RecentSecurity{"msft", "Microsoft", std::nullopt}))
      << "opened as stored";
}

TEST_F(Sidebar, WorkspacePinsToggleByIdAndNeverTouchSecurityPins) {
  // The security pin has the workspace's id as its symbol, to show that the pin's kind is checked
  // before the text.
  s.prefs.sidebar_pins.set({ws_pin("ws-a"), sec_pin("ws-a"), ws_pin("ws-a")});
  seed({{"ws-a", "Growth"}});
  const auto rows =
      sidebar::pinned_rows(s.prefs.sidebar_pins.get_untracked(), s.chart.workspace_list.get_untracked());
  ASSERT_EQ(rows.size(), 3u);
  sidebar::unpin_row(s, rows[0]);  // one of two pins of the workspace: both go
  EXPECT_EQ(s.prefs.sidebar_pins.get_untracked(), (std::vector<Pin>{sec_pin("ws-a")}));
  // The first call adds the pin, the second removes it, and the security pin is untouched by both.
  sidebar::toggle_workspace_pin(s.prefs.sidebar_pins, "ws-a");
  sidebar::toggle_workspace_pin(s.prefs.sidebar_pins, "ws-a");
  EXPECT_EQ(s.prefs.sidebar_pins.get_untracked(), (std::vector<Pin>{sec_pin("ws-a")}))
      << "pinning twice unpins";
}

TEST_F(Sidebar, SecurityPinsAndRecentsFoldAsciiCase) {
  s.prefs.sidebar_pins.set({sec_pin("msft", "Microsoft"), ws_pin("MSFT")});
  // A pin for msft exists, so MSFT adds nothing. The workspace pin with the text MSFT is not what
  // stops it.
  pins::add_security_pin(s.prefs.sidebar_pins, "MSFT", "Microsoft Corp");
  EXPECT_EQ(s.prefs.sidebar_pins.get_untracked().size(), 2u) << "a pin in another case exists";

  const state::RecentSecurity recent{"MSFT", "Microsoft", std::nullopt};
  // The first label is decided when the list is built, from the pins at that moment. After the
  // action has run, the items must be built again to show the opposite label.
  auto items = sidebar::recent_menu_items(s, recent);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].label, "Unpin from sidebar");
  EXPECT_EQ(items[1].label, "Remove from recents");
  (*items[0].action)();
  EXPECT_EQ(s.prefs.sidebar_pins.get_untracked(), (std::vector<Pin>{ws_pin("MSFT")}))
      << "workspace pins stay";
  EXPECT_EQ(sidebar::recent_menu_items(s, recent)[0].label, "Pin to sidebar");

  // Two spellings of one symbol surround another one. Removing MSFT drops both and leaves AAPL,
  // whatever their positions.
  s.prefs.recent_securities.set(
      {{"msft", "", std::nullopt}, {"AAPL", "Apple", std::nullopt}, {"MSFT", "", std::nullopt}});
  (*items[1].action)();
  ASSERT_EQ(s.prefs.recent_securities.get_untracked().size(), 1u);
  EXPECT_EQ(s.prefs.recent_securities.get_untracked()[0].symbol, "AAPL");

  // The Pinned section's Unpin removes exactly its own pin.
  s.prefs.sidebar_pins.set({sec_pin("msft", "Microsoft"), sec_pin("MSFT", "Microsoft")});
  // These two pins differ only in case and were set directly, since adding the second through the
  // pin function would be refused.
  const auto rows = sidebar::pinned_rows(s.prefs.sidebar_pins.get_untracked(), {});
  // Built from the second row, so its Unpin must compare the symbol exactly. The recents menu
  // folds case instead and would take both pins away.
  auto unpin = sidebar::pinned_menu_items(s, rows[1]);
  ASSERT_EQ(unpin.size(), 1u);
  EXPECT_EQ(unpin[0].label, "Unpin");
  (*unpin[0].action)();
  EXPECT_EQ(s.prefs.sidebar_pins.get_untracked(), (std::vector<Pin>{sec_pin("msft", "Microsoft")}));
}

// Navigation.

TEST_F(Sidebar, APageEntryHighlightsAtOnceAndSwitchesOnTheNextTurn) {
  s.nav.current_view.set(View::Holdings);
  // Asking for the page already shown schedules nothing and sets no selection, so no highlight is
  // left waiting for a switch that will not come.
  sidebar::request_page(c, View::Holdings);
  EXPECT_FALSE(s.nav.sidebar_selection.get_untracked()) << "the page already shown";
  EXPECT_TRUE(fake->pending.empty());

  // Between the click and the next turn the selection names Accounts while Holdings is still
  // shown. The highlight follows the selection, so the click is seen at once, however slow the new
  // page is to build.
  sidebar::request_page(c, View::Accounts);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Holdings);
  EXPECT_TRUE(sidebar::page_entry_is_active(s, View::Accounts));
  EXPECT_FALSE(sidebar::page_entry_is_active(s, View::Holdings)) << "the selection alone decides";
  ASSERT_TRUE(run_deferred());
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Accounts);
  // The deferred task clears the selection with the switch; from then on the highlight comes from
  // the shown page again.
  EXPECT_FALSE(s.nav.sidebar_selection.get_untracked());
  EXPECT_TRUE(sidebar::page_entry_is_active(s, View::Accounts));

  // Behind unsaved settings only the request is kept.
  s.nav.current_view.set(View::Settings);
  // With edits pending on the Settings page, a request goes to view_request and the page stays, so
  // leaving can be confirmed first.
  s.nav.settings_dirty.set(true);
  sidebar::request_page(c, View::Notes);
  EXPECT_EQ(s.nav.view_request.get_untracked(), View::Notes);
  EXPECT_FALSE(s.nav.sidebar_selection.get_untracked());
  EXPECT_TRUE(fake->pending.empty());
  seed({{"ws-a", "A"}, {"ws-b", "B"}});
  // A workspace click behind the same guard differs: the current workspace changes at once, and
  // only the move to the chart page waits.
  sidebar::open_workspace(c, core::WorkspaceId("ws-b"));
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Settings);
  EXPECT_EQ(s.nav.view_request.get_untracked(), View::Chart);
  EXPECT_EQ(current(), "ws-b");
}

TEST_F(Sidebar, PageEntriesReadThePendingTargetBeforeTheShownPage) {
  using Sel = state::SidebarSelection;
  // A target, when there is one, decides alone; the shown page counts only when the target is
  // empty.
  struct Case {
    const char* name;
    std::optional<Sel> target;
    View shown;
    std::vector<View> active;
  } cases[] = {
      {"no target: the shown page", std::nullopt, View::Holdings, {View::Holdings}},
      {"a page target wins over the shown page",
       Sel{Sel::Kind::View, View::Accounts, {}},
       View::Holdings,
       {View::Accounts}},
      {"a workspace target: no page", Sel{Sel::Kind::Workspace, View::Overview, "ws-a"}, View::Holdings, {}},
      {"a security target: no page", Sel{Sel::Kind::Security, View::Overview, "AAPL"}, View::Notes, {}},
      {"a tag target: no page, not even the shown one",
       Sel{Sel::Kind::Tag, View::Overview, "t1"},
       View::Tags,
       {}},
  };
  // These are the entries the loop asks about. Tags is not among them, so the tag case expects an
  // empty result.
  const View entries[] = {View::Holdings, View::Allocation, View::Performance, View::Accounts, View::Notes};
  for (const Case& k : cases) {
    s.nav.current_view.set(k.shown);
    s.nav.sidebar_selection.set(k.target);
    std::vector<View> active;
    for (View v : entries)
      if (sidebar::page_entry_is_active(s, v)) active.push_back(v);
    EXPECT_EQ(active, k.active) << k.name;
  }

  // A page without a title of its own returns no value, which is different from an empty title.
  struct Title {
    View page;
    std::optional<std::string_view> title;
  } titles[] = {{View::Holdings, "Holdings"}, {View::Chart, "Charts"},
                {View::Accounts, "Accounts"}, {View::Settings, "Settings"},
                {View::Notes, "Notes"},       {View::Overview, std::nullopt},
                {View::Tags, std::nullopt},   {View::ImportReview, std::nullopt}};
  for (const Title& t : titles)
    EXPECT_EQ(sidebar::page_entry_title(t.page), t.title) << state::view_name(t.page);
}

TEST_F(Sidebar, APageClickBehindUnsavedSettingsOnlyWritesThePendingPage) {
  s.nav.current_view.set(View::Settings);
  s.nav.settings_dirty.set(true);
  sidebar::request_page(c, View::Performance);
  // There is one slot for the waiting page and no queue: the second click overwrites the first, so
  // Performance is forgotten.
  sidebar::request_page(c, View::Accounts);
  EXPECT_EQ(s.nav.view_request.get_untracked(), View::Accounts) << "the latest click waits";
  EXPECT_FALSE(s.nav.sidebar_selection.get_untracked()) << "no entry highlights";
  // A highlight here would point to a page the user may never reach, as the edits can still keep
  // them on Settings.
  EXPECT_FALSE(sidebar::page_entry_is_active(s, View::Accounts));
  EXPECT_FALSE(run_deferred()) << "nothing scheduled";
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Settings);

  // Once the edits are settled a click switches on the next turn again.
  s.nav.settings_dirty.set(false);
  // Settings is still shown when the click returns; lifting the guard restores the deferred
  // switch, not an immediate one.
  sidebar::request_page(c, View::Performance);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Settings);
  ASSERT_TRUE(run_deferred());
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Performance);
}

TEST_F(Sidebar, SectionHeadersExpandTheirSectionButTagsKeepsItsFlag) {
  s.prefs.sidebar_charts_expanded.set(false);
  s.prefs.sidebar_tags_expanded.set(false);
  // The section's flag is raised during the click, not in the deferred task, so the section opens
  // before the page changes.
  sidebar::open_section_page(c, View::Chart, s.prefs.sidebar_charts_expanded);
  EXPECT_TRUE(s.prefs.sidebar_charts_expanded.get_untracked());
  ASSERT_TRUE(run_deferred());
  // The flag is set to true and not flipped. The page is already shown by now, so this call
  // schedules nothing either.
  sidebar::open_section_page(c, View::Chart, s.prefs.sidebar_charts_expanded);
  EXPECT_TRUE(s.prefs.sidebar_charts_expanded.get_untracked()) << "a second click does not collapse";
  EXPECT_TRUE(fake->pending.empty());

  s.nav.current_view.set(View::Settings);
  s.nav.settings_dirty.set(true);
  // This path does not look at settings_dirty, so it switches although the edits are unsaved. It
  // leaves the expanded flag alone too, unlike the charts header above.
  sidebar::open_tags_page(c);  // no guard on this path
  ASSERT_TRUE(run_deferred());
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Tags);
  EXPECT_FALSE(s.prefs.sidebar_tags_expanded.get_untracked());
}

TEST_F(Sidebar, AWorkspaceClickHighlightsItsRowsAndNotTheChartsHeader) {
  seed({{"ws-a", "A"}, {"ws-b", "B"}});
  s.nav.current_view.set(View::Chart);
  // With no pending selection, a workspace row is active when its workspace is the current one on
  // the chart page.
  EXPECT_TRUE(sidebar::workspace_row_is_active(s, core::WorkspaceId("ws-a")));
  sidebar::open_workspace(c, core::WorkspaceId("ws-a"));
  EXPECT_TRUE(fake->pending.empty()) << "already shown";

  // The chart page is already shown, but the workspace differs, so a switch is scheduled. Until it
  // runs, the pending selection moves the highlight from ws-a to ws-b while ws-a stays current.
  sidebar::open_workspace(c, core::WorkspaceId("ws-b"));
  EXPECT_TRUE(sidebar::workspace_row_is_active(s, core::WorkspaceId("ws-b")));
  EXPECT_FALSE(sidebar::workspace_row_is_active(s, core::WorkspaceId("ws-a")));
  // The pending target is a workspace, and a workspace target lights no page entry. Once the
  // selection is cleared, the shown page lights the header again.
  EXPECT_FALSE(sidebar::page_entry_is_active(s, View::Chart)) << "a workspace selection";
  EXPECT_EQ(current(), "ws-a");
  ASSERT_TRUE(run_deferred());
  EXPECT_EQ(current(), "ws-b");
  EXPECT_TRUE(sidebar::page_entry_is_active(s, View::Chart));

  s.nav.current_view.set(View::Holdings);
  // ws-b is still the current workspace, yet the page is another one, so the shortcut for "already
  // shown" must test both.
  sidebar::open_workspace(c, core::WorkspaceId("ws-b"));
  ASSERT_TRUE(run_deferred());
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Chart);
}

TEST_F(Sidebar, OpeningASecurityKeepsTheTabOnlyFromTheSecurityPage) {
  // The third text is set here so that the comparison after the switch fails if it is dropped on
  // the way.
  const state::RecentSecurity msft{"MSFT", "Microsoft", std::string("extra")};
  s.nav.security_history.set({{"AAPL", "Apple", std::nullopt}});
  s.subject.security_tab.set(3);
  s.nav.current_view.set(View::Holdings);
  sidebar::open_security(c, msft);
  // The pending row matches msft against MSFT, while the open security below is compared exactly.
  // The two checks must not be exchanged.
  EXPECT_TRUE(sidebar::security_row_is_active(s, "msft")) << "the pending highlight upper-cases";
  ASSERT_TRUE(run_deferred());
  // Coming from another page starts on the first tab and empties the trail, since a way back from
  // AAPL has no meaning for a fresh visit.
  EXPECT_EQ(s.subject.security_tab.get_untracked(), 0) << "from another page";
  EXPECT_TRUE(s.nav.security_history.get_untracked().empty());
  EXPECT_EQ(s.subject.open_security.get_untracked(), msft) << "the third text is carried";
  EXPECT_TRUE(sidebar::security_is_open(s, "MSFT"));
  EXPECT_FALSE(sidebar::security_is_open(s, "msft")) << "byte for byte";

  s.subject.security_tab.set(2);
  s.nav.security_history.set({{"AAPL", "Apple", std::nullopt}});
  // The same security on the same page is ignored as a whole. The tab stays at 2 and the trail
  // keeps its one entry, where a real opening would clear it.
  sidebar::open_security(c, msft);
  EXPECT_TRUE(fake->pending.empty()) << "already shown: tab and trail stay";
  EXPECT_EQ(s.nav.security_history.get_untracked().size(), 1u);
  // The lower-case symbol differs from the open one byte for byte, so this is a real switch: the
  // trail is emptied, but the tab is kept because the security page was already shown.
  sidebar::open_security(c, {"msft", "Microsoft", std::nullopt});
  ASSERT_TRUE(run_deferred()) << "another case is another security here";
  EXPECT_EQ(s.subject.security_tab.get_untracked(), 2) << "kept on the security page";
  EXPECT_TRUE(s.nav.security_history.get_untracked().empty());
}

// Workspace operations.

TEST_F(Sidebar, APlusMakesABlankWorkspaceCurrentOnTheChartPageFromAnyPage) {
  seed({{"ws-a", "A"}});
  s.nav.current_view.set(View::Notes);
  s.prefs.sidebar_charts_expanded.set(false);
  // The clock stands still, so both workspaces are made at the same instant. An id built from the
  // time alone would repeat, and the second would replace the first in the map.
  sidebar::new_blank_workspace(c);
  sidebar::new_blank_workspace(c);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_NE(saved[0].id, saved[1].id) << "the counter part differs within one nanosecond";
  EXPECT_EQ(current(), saved[1].id.str());
  // No deferred task has been fired here: a new workspace becomes current and shows the chart page
  // within the call, from Notes as from anywhere else.
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Chart);
  EXPECT_TRUE(s.prefs.sidebar_charts_expanded.get_untracked());
  EXPECT_EQ(listed().back(), saved[1].id.str() + "=Unnamed workspace");
  EXPECT_EQ(s.chart.workspace_list.get_untracked().back().updated_at, sys_days(year{2024} / 5 / 1) + 14h);

  // Written out and read back, because the blank workspace must survive storage: a default that
  // the writer leaves out has to come back from the parser unchanged.
  const auto text = core::workspace_toml::write(saved[0]);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find("splits"), std::string::npos) << *text;
  const auto back = core::workspace_toml::parse(*text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->interval.kind, core::Interval::Kind::Daily);
  EXPECT_EQ(back->time_range.kind, core::TimeRange::Kind::All);
  ASSERT_EQ(back->panes.size(), 1u);
  EXPECT_EQ(back->panes[0].chart_type.kind, core::ChartType::Kind::Area);
  EXPECT_TRUE(back->panes[0].symbols.empty());
  EXPECT_TRUE(back->auto_named);
}

TEST_F(Sidebar, DuplicatesGoRightAfterTheirSourceWithFreshDrawingIds) {
  seed({{"ws-a", "Growth"}, {"ws-b", "Other"}});
  core::Drawing line;
  line.id = core::DrawingId("d-1-1");
  // The source is changed in the map of loaded workspaces and not in the list, because the copy is
  // made from the loaded one. It gets a drawing and the auto_named flag, the two things a copy
  // must not take over as they are.
  s.chart.workspaces.update([&](auto& map) {
    auto& ws = map.at(core::WorkspaceId("ws-a"));
    ws.auto_named = true;
    ws.panes[0].drawings.push_back(line);
  });
  s.nav.current_view.set(View::Holdings);
  sidebar::duplicate_workspace(c, core::WorkspaceId("ws-a"));
  ASSERT_EQ(saved.size(), 1u);
  const core::ChartWorkspace copy = saved[0];
  // The copy goes between its source and the next row, where the user looks for it, and not at the
  // end of the list.
  EXPECT_EQ(listed(),
            (std::vector<std::string>{"ws-a=Growth", copy.id.str() + "=Growth (copy)", "ws-b=Other"}));
  EXPECT_FALSE(copy.auto_named) << "its name stays when symbols change";
  ASSERT_EQ(copy.panes[0].drawings.size(), 1u);
  // Two drawings with one id would share a stored row, so saving the copy could overwrite or take
  // away the source's drawing.
  EXPECT_NE(copy.panes[0].drawings[0].id, line.id) << "drawing ids key the stored rows";
  EXPECT_EQ(current(), copy.id.str());
  // The copy becomes current, but the page stays, unlike with a new blank workspace.
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Holdings);

  // A copy can itself be copied at once, so it must be in the map and not only in the list. The
  // suffix is added again without looking for an earlier one.
  sidebar::duplicate_workspace(c, copy.id);
  EXPECT_EQ(saved.back().name, "Growth (copy) (copy)");
  // An id with no loaded workspace has nothing to copy, so no third save appears.
  sidebar::duplicate_workspace(c, core::WorkspaceId("ws-unloaded"));
  EXPECT_EQ(saved.size(), 2u);
}

TEST_F(Sidebar, CommittingARenameTrimsRefusesBlanksAndAlwaysLeavesRenameMode) {
  seed({{"ws-a", "Growth"}, {"ws-b", "Other"}});
  // Kept for its id only. The name in this copy goes stale after the last case, so the loop reads
  // the list again each time.
  const data::repo::WorkspaceSummary row = s.chart.workspace_list.get_untracked()[0];
  struct Case {
    const char* text;
    const char* name_after;
    // The cases run on one state in this order: the first two leave Growth in place, and the third
    // trims "  Income  " to Income and saves once. An unchanged name is not saved, so it costs no
    // write.
    size_t saves;
  } cases[] = {{"   ", "Growth", 0}, {"Growth", "Growth", 0}, {"  Income  ", "Income", 1}};
  for (const Case& k : cases) {
    saved.clear();
    sidebar::start_row_rename(c, s.chart.workspace_list.get_untracked()[0]);
    EXPECT_EQ(s.chart.renaming_workspace.get_untracked(), row.id);
    s.chart.rename_text.set(k.text);
    sidebar::commit_rename(c, row.id);
    // Rename mode ends even when the text is refused; a blank entry must not leave the row stuck
    // as a text field.
    EXPECT_FALSE(s.chart.renaming_workspace.get_untracked()) << k.text;
    EXPECT_EQ(s.chart.workspace_list.get_untracked()[0].name, k.name_after) << k.text;
    EXPECT_EQ(saved.size(), k.saves) << k.text;
  }
  // A name typed by the user turns automatic naming off, or a later change of symbols could
  // replace it.
  EXPECT_FALSE(saved.back().auto_named);
  sidebar::start_row_rename(c, s.chart.workspace_list.get_untracked()[0]);
  EXPECT_EQ(s.chart.rename_text.get_untracked(), "Income") << "the field starts on the current name";
}

TEST_F(Sidebar, DeleteRefusesTheLastAndHandsTheCurrentToItsNeighbour) {
  struct Case {
    const char* name;
    const char* gone;
    const char* current_before;
    const char* current_after;
  } cases[] = {
      {"the current first of three", "ws-1", "ws-1", "ws-2"},
      {"the current third of three", "ws-3", "ws-3", "ws-2"},
      {"one that is not current", "ws-2", "ws-3", "ws-3"},
  };
  // Seeded afresh for each case, since a deletion shortens the list. When the current one goes,
  // the row after it takes over, or the row before it if it was last: ws-1 gives ws-2, and ws-3
  // gives ws-2 as well.
  for (const Case& k : cases) {
    seed({{"ws-1", "1"}, {"ws-2", "2"}, {"ws-3", "3"}});
    s.chart.current_workspace.set(core::WorkspaceId(k.current_before));
    // In the third case ws-2 goes while ws-3 is current, so the current workspace must not move.
    sidebar::delete_workspace(c, core::WorkspaceId(k.gone));
    EXPECT_EQ(current(), k.current_after) << k.name;
    EXPECT_EQ(listed().size(), 2u) << k.name;
    EXPECT_EQ(removed.back(), k.gone) << k.name;
  }
  seed({{"ws-1", "1"}});
  removed.clear();
  // The last workspace is refused before the callback is reached: neither the list nor the store
  // may lose it.
  sidebar::delete_workspace(c, core::WorkspaceId("ws-1"));
  EXPECT_EQ(listed().size(), 1u);
  EXPECT_TRUE(removed.empty());
}

TEST_F(Sidebar, SaveToFileSuggestsTheSlugAndTheDefaultFolderWhenSet) {
  seed({{"ws-a", "Growth & Income"}});
  std::vector<std::string> asked;
  // Records what the export is asked to do. The callback captures a local vector by reference,
  // which holds because the context is not used after this test.
  c.export_file = std::make_shared<
      const std::function<void(const core::WorkspaceId&, const std::string&, const std::string&)>>(
      [&](const core::WorkspaceId& id, const std::string& name, const std::string& folder) {
        asked.push_back(id.str() + "|" + name + "|" + folder);
      });
  sidebar::save_to_file(c, core::WorkspaceId("ws-a"));
  // An id that is not loaded makes no request, so it adds no entry between the two expected ones.
  sidebar::save_to_file(c, core::WorkspaceId("ws-unloaded"));
  auto layers = s.prefs.config.get_untracked();
  auto table = core::config::parse_toml("[workspaces.export]\ndefault_directory = \"/tmp/exports\"\n");
  ASSERT_TRUE(table.ok());
  // Only the user layer is replaced on a copy of the configuration, and the copy is then set on
  // the signal. The second export must therefore read the folder at the moment of the click.
  layers.user = *table;
  s.prefs.config.set(layers);
  sidebar::save_to_file(c, core::WorkspaceId("ws-a"));
  // The name is lower-cased, and the run " & " becomes a single hyphen: Growth & Income gives
  // growth-income.toml.
  EXPECT_EQ(asked,
            (std::vector<std::string>{"ws-a|growth-income.toml|", "ws-a|growth-income.toml|/tmp/exports"}));
}

TEST_F(Sidebar, RowAndHeaderMenusOfferTheirItems) {
  seed({{"ws-a", "Growth"}});
  s.prefs.sidebar_pins.set({ws_pin("ws-a")});
  const auto row = s.chart.workspace_list.get_untracked()[0];
  auto labels = [](const std::vector<state::ContextMenuItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.label);
    return out;
  };
  // The order matters to the rest of the test, which runs the entries by index: 0 is the pin, 4 is
  // Delete.
  auto items = sidebar::workspace_menu_items(c, row);
  EXPECT_EQ(labels(items), (std::vector<std::string>{"Unpin from sidebar", "Rename", "Duplicate",
                                                     "Save to file…", "Delete"}));
  (*items[0].action)();
  EXPECT_TRUE(s.prefs.sidebar_pins.get_untracked().empty());
  (*items[4].action)();  // the only workspace
  // Delete from the menu keeps the same rule as the direct call, so the only workspace stays.
  EXPECT_EQ(listed().size(), 1u);
  EXPECT_TRUE(removed.empty());

  EXPECT_EQ(labels(sidebar::charts_header_menu_items(c)), (std::vector<std::string>{"New blank workspace"}));
  std::vector<std::string> opened;
  // The entry for saved workspaces depends on this callback. It is absent from the list built
  // above, before the callback was set, and the menu has to be built again to gain it.
  c.open_saved = std::make_shared<const std::function<void(const std::string&)>>(
      [&](const std::string& folder) { opened.push_back(folder); });
  auto header = sidebar::charts_header_menu_items(c);
  EXPECT_EQ(labels(header), (std::vector<std::string>{"New blank workspace", "Open saved workspace"}));
  (*header[1].action)();
  EXPECT_EQ(opened, (std::vector<std::string>{""}));

  sidebar::open_menu(s, items, 10, 20);
  EXPECT_EQ(s.overlays.context_menu_position.get_untracked(), (state::WindowPoint{10, 20}));
}

// The workspace menu's refresh.

TEST_F(Sidebar, RefreshPricesHandsTheWorkspaceTickersOnceEach) {
  using core::PaneSubject;
  using K = PaneSubject::Kind;
  std::map<core::WorkspaceId, core::ChartWorkspace> map;
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-a");
  ws.panes.resize(2);
  // The symbols mix tickers with a portfolio, a tag and an account. Only tickers can have their
  // prices refreshed, so the other kinds must be left out of the request.
  ws.panes[0].symbols = {{K::Ticker, "AAPL"}, {K::Portfolio, ""}, {K::Ticker, "MSFT"}};
  ws.panes[1].symbols = {{K::Ticker, "AAPL"}, {K::Ticker, "XYZ"}, {K::Tag, "tech"}, {K::Account, "acc-1"}};
  map.emplace(ws.id, ws);
  core::ChartWorkspace tags_only;
  tags_only.id = core::WorkspaceId("ws-t");
  tags_only.panes.resize(1);
  tags_only.panes[0].symbols = {{K::Portfolio, ""}, {K::Tag, "tech"}};
  map.emplace(tags_only.id, tags_only);
  // The holdings provide the names. XYZ is not held, so its own ticker stands in for the name.
  std::vector<state::HoldingRow> rows(2);
  rows[0].ticker = "AAPL";
  rows[0].name = "Apple";
  rows[1].ticker = "MSFT";
  rows[1].name = "Microsoft";

  std::vector<chart_page::SymbolNames> calls;
  auto refresh = std::make_shared<const std::function<void(const chart_page::SymbolNames&)>>(
      [&](const chart_page::SymbolNames& list) { calls.push_back(list); });
  // AAPL is in both panes but goes out once; the result keeps first-seen order: AAPL, MSFT, XYZ.
  chart_page::refresh_workspace_prices(ws.id, refresh, map, rows);
  chart_page::refresh_workspace_prices(tags_only.id, refresh, map, rows);
  chart_page::refresh_workspace_prices(core::WorkspaceId("ws-gone"), refresh, map, rows);
  // Three calls were made and one reached the callback. A workspace without tickers and an id
  // missing from the map ask for nothing, rather than sending an empty list.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (chart_page::SymbolNames{{"AAPL", "Apple"}, {"MSFT", "Microsoft"}, {"XYZ", "XYZ"}}));

  // The tab menu offers the refresh only when the window has one.
  seed({{"ws-a", "Growth"}});
  // Made inside the fixture's scope so that they are released with it. The menu's Rename writes to
  // both: the id being edited and the text the field starts with.
  auto editing = scope.run([] { return reactive::create_signal(std::optional<std::string>()); });
  auto text = scope.run([] { return reactive::create_signal(std::string()); });
  // With a null refresh callback the item is left out entirely, so the menu does not offer an
  // entry that would do nothing.
  EXPECT_EQ(chart_page::workspace_tab_menu_items(s.portfolio, s.chart, ws.id, editing, text, nullptr).size(),
            1u);
  auto items = chart_page::workspace_tab_menu_items(s.portfolio, s.chart, ws.id, editing, text, refresh);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].label, "Refresh prices");
  (*items[0].action)();
  EXPECT_EQ(editing.get_untracked(), std::optional<std::string>("ws-a"));
  EXPECT_EQ(text.get_untracked(), "Growth");

  // A tab whose id is not listed still renames, from an empty text.
  const auto unknown = chart_page::workspace_tab_menu_items(
      s.portfolio, s.chart, core::WorkspaceId("ws-gone"), editing, text, refresh);
  ASSERT_EQ(unknown.size(), 2u);
  EXPECT_EQ(unknown[0].label, "Rename");
  (*unknown[0].action)();
  EXPECT_EQ(editing.get_untracked(), std::optional<std::string>("ws-gone"));
  // The text still held Growth from the rename before, so an unknown id must overwrite it;
  // otherwise the field would open with another workspace's name.
  EXPECT_EQ(text.get_untracked(), "");
}

// The footer.

TEST(SidebarFooter, SyncStatusTextsReadTheStoredInstantAsTheStatusBarWritesIt) {
  const auto may1 = year{2024} / 5 / 1;
  const auto may2 = year{2024} / 5 / 2;
  // 14:03 local on May 1, 2024, stored as UTC.
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so 124 and 4 stand for May 2024.
  t.tm_year = 124;
  t.tm_mon = 4;
  t.tm_mday = 1;
  t.tm_hour = 14;
  t.tm_min = 3;
  // A negative value leaves it to mktime to decide whether daylight saving applied on that day.
  t.tm_isdst = -1;
  // mktime reads the fields as local time, so the label must say 14:03 in whatever time zone the
  // test runs.
  const auto at = time_point_cast<nanoseconds>(system_clock::from_time_t(std::mktime(&t)));
  const std::string stored = core::format_rfc3339_offset(at);
  struct Case {
    std::optional<std::string> last;
    uint8_t network;
    year_month_day today;
    const char* shown;
  } cases[] = {
      {stored, 2, may1, "Offline · synced 14:03"},
      {stored, 2, year{2025} / 3 / 15, "Offline · synced May 1, 2024"},
      {std::nullopt, 2, may1, "Offline"},
      {"Last sync: 14:03", 2, may1, "Offline"},
      {std::nullopt, 0, may1, "Not synced"},
      {"Last sync: 14:03", 0, may1, "Not synced"},
      {stored, 0, may1, "Synced 14:03"},
      {stored, 0, may2, "Synced May 1"},
      {stored, 0, year{2025} / 1 / 1, "Synced May 1, 2024"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(sidebar::sync_status_text(k.last, k.network, k.today), k.shown) << k.last.value_or("none");
    // Only rows with a real instant can be compared with the status bar; the others have no moment
    // to share.
    if (k.last == stored) {
      const std::string moment =
          window::last_sync_label_text(at, k.today).substr(std::string("Last sync: ").size());
      // The match starts after the first letter because it is a capital in "Synced 14:03" and
      // small in "Offline · synced 14:03".
      EXPECT_TRUE(std::string_view(k.shown).ends_with("ynced " + moment))
          << "the footer and the status bar write the same moment, online or offline";
    }
  }
}

TEST(SidebarFooter, SettingsTooltipAndUpdateDot) {
  using core::theme::ThemeToken;
  // Either source alone, the release status or the updater, is enough for the tooltip and the dot.
  // With release status 2 the dot turns negative, and updater state 5 does not soften it to a
  // warning.
  struct Case {
    std::optional<state::ReleaseStatus> release;
    uint8_t updater;
    const char* tooltip;
    std::optional<ThemeToken> dot;
  } cases[] = {
      {std::nullopt, 0, "Settings", std::nullopt},
      {state::ReleaseStatus{0}, 0, "Settings", std::nullopt},
      {state::ReleaseStatus{1}, 0, "Settings — update available", ThemeToken::TextWarning},
      {std::nullopt, 2, "Settings — update available", ThemeToken::TextWarning},
      {state::ReleaseStatus{2}, 5, "Settings — update available", ThemeToken::TextNegative},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(sidebar::settings_tooltip_text(k.release, k.updater), k.tooltip);
    const auto style = sidebar::settings_badge_style(k.release, k.updater);
    // The badge always has a style. With no update it is hidden through its display value, and the
    // colour is then of no interest.
    if (!k.dot) {
      EXPECT_EQ(style.display, theme::Display::None) << k.tooltip;
    } else {
      EXPECT_NE(style.display, theme::Display::None);
      EXPECT_EQ(style.background, theme::color(*k.dot)) << k.tooltip;
    }
  }
}

}  // namespace sidebar_test
TEST(SidebarPortfolioCard, LoadingOrFailedIsNeverAZeroTotal) {
  // A total that is present is shown as it stands. Only an empty text leads to the other two
  // answers, and there the error decides between "Not loaded" and "Loading…".
  EXPECT_EQ(sidebar::portfolio_card_headline("\u20ac30,401,560.92", std::nullopt), "\u20ac30,401,560.92");
  EXPECT_EQ(sidebar::portfolio_card_headline("", std::nullopt), "Loading\u2026")
      << "before the first snapshot";
  EXPECT_EQ(sidebar::portfolio_card_headline("", std::string("disk I/O error")), "Not loaded");
  // A formatted zero is not an empty text, so a portfolio that really holds nothing shows its zero
  // and is not mistaken for one still loading.
  EXPECT_EQ(sidebar::portfolio_card_headline("\u20ac0.00", std::nullopt), "\u20ac0.00")
      << "a loaded empty portfolio";
}

}  // namespace
}  // namespace vek::app
