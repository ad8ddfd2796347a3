/*
 * Tests how filter, sort and layout settings on the holdings page become a stored view and come
 * back from one. Most tests drive free functions that take the state's preference and holdings
 * signals, then read those signals back untracked and look at what the recording writers received.
 * Stored views live in one list signal shared by several scopes, next to a selected id and a flag
 * that says the filters differ from the selection. Deferred work runs on a fake scheduler, so a
 * test decides when the next tick happens. The closing tests cover the row actions, the table's
 * sort handle and the context menus.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/holdings/holdings_actions.h"
#include "app/logic/pages/holdings/saved_view_tracking.h"
#include "app/logic/pages/holdings/saved_views.h"
#include "app/logic/pages/holdings/view_spec.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/config.h"

namespace vek::app::holdings {
namespace {
namespace saved_views_test {

using components::table::TableSort;
using state::SavedViewRow;

// Produces the text form that a stored row keeps in its spec field, so tests can plant a view
// without going through the name form. A spec that can't be written gives an empty string instead
// of a failure, the same value a row has when its spec was left unset.
std::string text_of_spec(const core::SavedViewSpec& spec) {
  auto text = core::config::write_pretty(core::saved_view::serialize_spec(spec));
  return text.ok() ? *text : std::string();
}

// Leaves spec, created_at and updated_at at their defaults. Later checks lean on this: an
// updated_at that differs from a default Instant means an action touched the row, and an empty
// spec means nothing was stored in it.
SavedViewRow view(std::string id, std::string name, bool starred = false, std::string scope = "holdings") {
  SavedViewRow r;
  r.id = std::move(id);
  r.scope = std::move(scope);
  r.name = std::move(name);
  r.starred = starred;
  return r;
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the content.
std::vector<std::string> names(const std::vector<SavedViewRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.name);
  return out;
}

// A fixed time handed in by the tests, which makes ids predictable: a view created at this instant
// gets "holdings-" followed by the milliseconds, 1733000000123. The odd 123 at the end would
// expose rounding to whole seconds.
const core::Instant kNow = core::Instant(std::chrono::milliseconds(1'733'000'000'123));

// The window's state with recording writers and the default columns ("market_value" is the
// fifth displayed one).
struct SavedViews : ::testing::Test {
  // The order matters. The configuration directory is pointed into the temporary home before the
  // state is created, and the form is made last because it is built from the state's holdings
  // signals. State, sort and form are all created inside the child scope, so disposing that scope
  // ends them together.
  void SetUp() override {
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    // Not yet connected to the page: a test that needs the table's sort has to put this handle
    // into holdings.sort_state itself.
    sort = scope.run([] { return reactive::create_signal(std::optional<TableSort>()); });
    form = scope.run([&] { return make_view_name_form(s.holdings); });
    auto& jobs = s.shared->callbacks.jobs;
    // The three writers capture the fixture and append to its vectors, so a test can check how
    // often and with what a writer was called. They are held through shared pointers, which lets a
    // later test swap in null to stand for no writer.
    jobs.saved_views.save_saved_view =
        std::make_shared<const std::function<void(const data::views::SavedView&)>>(
            [this](const data::views::SavedView& v) { upserts.push_back(v); });
    jobs.saved_views.delete_saved_view = std::make_shared<const std::function<void(const std::string&)>>(
        [this](const std::string& id) { deletes.push_back(id); });
    jobs.saved_views.star_saved_view = std::make_shared<const std::function<void(const std::string&)>>(
        [this](const std::string& id) { stars.push_back(id); });
  }
  void TearDown() override { scope.dispose(); }
  // Read without tracking, since the tests look at values from outside an effect and want no
  // subscription.
  std::optional<std::string> selected() const { return s.holdings.active_saved_view.get_untracked(); }
  bool dirty() const { return s.holdings.filters_active.get_untracked(); }

  // Declared first and so destroyed last: the temporary home outlives the state and the signals
  // below it.
  testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
  SortSignal sort;
  ViewNameForm form;
  std::vector<data::views::SavedView> upserts;
  std::vector<std::string> deletes;
  std::vector<std::string> stars;
};

// Starred "b" leads, then the names by byte value: "B" (0x42) comes before "a" (0x61), and "a"
// before its longer form "ab". The starred "z" would come second if scope were ignored, but it
// belongs to transactions and drops out.
TEST(SavedViewOrder, StarredFirstThenNamesBytewiseAndOnlyHoldings) {
  const std::vector<SavedViewRow> rows = {view("1", "c"),       view("2", "a"),
                                          view("3", "b", true), view("4", "ab"),
                                          view("5", "B"),       view("6", "z", true, "transactions")};
  EXPECT_EQ(names(holdings_saved_views(rows)), (std::vector<std::string>{"b", "B", "a", "ab", "c"}));
  EXPECT_TRUE(has_holdings_views(rows));
  EXPECT_FALSE(has_holdings_views({view("6", "z", true, "transactions")}));
}

// The divider after the section follows it: nothing to separate without a holdings view,
// a difference from the selected view or the open name form.
TEST_F(SavedViews, TheSectionShowsWithAViewAChangeOrTheOpenForm) {
  // Each of the three reasons is switched on alone and the flag or dialog switched off again
  // before the next, so every EXPECT_TRUE here rests on a single condition.
  EXPECT_FALSE(saved_views_section_shown(s.holdings));
  s.holdings.saved_views.set({view("t1", "Other page", false, "transactions")});
  EXPECT_FALSE(saved_views_section_shown(s.holdings)) << "another page's views";
  s.holdings.filters_active.set(true);
  EXPECT_TRUE(saved_views_section_shown(s.holdings));
  s.holdings.filters_active.set(false);
  s.holdings.save_view_dialog_open.set(true);
  EXPECT_TRUE(saved_views_section_shown(s.holdings));
  s.holdings.save_view_dialog_open.set(false);
  s.holdings.saved_views.set({view("h1", "Mine")});
  EXPECT_TRUE(saved_views_section_shown(s.holdings));
}

// Captures the page into a spec, sends it through its text form, alters it and applies it. The
// alterations are chosen so that values left over on the page can't be mistaken for applied ones.
TEST_F(SavedViews, CaptureAndApplyRoundTripTheFiltersButNeverTheColumns) {
  // Connects the table's sort to the page. Capture and apply both reach the sort through this
  // handle.
  s.holdings.sort_state.set(sort);
  s.holdings.min_weight.set(" 5 ");
  s.holdings.max_weight.set("ten");
  s.holdings.search_text.set(" #growth ");
  s.holdings.account_filter.set({"b", "a"});
  // Column indexes count from zero over the displayed columns, so 4 is the fifth one,
  // "market_value". The spec stores the column's key rather than its index.
  sort.set(TableSort{4, true});
  core::SavedViewSpec spec = current_view_spec(s.prefs, s.holdings);
  EXPECT_EQ(spec.filters.weight_min, core::Decimal::parse("5").value());
  EXPECT_EQ(spec.filters.weight_max, std::nullopt) << "a lettered weight is no bound";
  EXPECT_EQ(spec.filters.search, " #growth ") << "kept as typed";
  EXPECT_EQ(spec.sort, (core::SortSpec{"market_value", true}));

  auto parsed = parse_view_spec(text_of_spec(spec));
  ASSERT_TRUE(parsed);
  // Replaces the captured columns with one the page doesn't show, to prove that applying a spec
  // leaves the configured columns alone.
  parsed->columns = {"pe"};
  parsed->sort = core::SortSpec{"pe", false};  // not a displayed column
  // Emptied before applying, so the "5" expected below can only come from the spec. It also comes
  // back without the blanks of the typed " 5 ", because the spec holds a number and not the text.
  s.holdings.min_weight.set("");
  apply_view_spec(s.prefs, s.holdings, *parsed);
  EXPECT_EQ(s.holdings.min_weight.get_untracked(), "5");
  // The page still held "ten" here. A spec without an upper bound overwrites it with an empty
  // field, so applying replaces old filters instead of merging with them.
  EXPECT_EQ(s.holdings.max_weight.get_untracked(), "");
  EXPECT_EQ(s.holdings.account_filter.get_untracked(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(sort.get_untracked(), std::nullopt) << "a hidden column leaves the table unsorted";
  EXPECT_EQ(current_view_spec(s.prefs, s.holdings).columns.front(), "ticker")
      << "the configured columns stay";
}

// Follows one view through three clicks: apply, clear, apply. The saved spec sets many filters to
// values other than their cleared state, so a field that clearing forgot would show up.
TEST_F(SavedViews, APillClickOnTheSelectedViewClearsItAndASecondAppliesItAgain) {
  core::SavedViewSpec saved;
  saved.filters.accounts = {"acct-1"};
  saved.filters.asset_types = {"etf"};
  saved.filters.weight_min = core::Decimal::parse("2").value();
  saved.filters.direction = 1;
  saved.filters.search = "vti";
  saved.view_mode = "flat";
  saved.sort = core::SortSpec{"market_value", false};
  SavedViewRow v = view("v1", "Mine");
  // The row carries the spec as text, so toggling has to parse it before it can apply anything.
  v.spec = text_of_spec(saved);
  s.holdings.saved_views.set({v});
  s.holdings.sort_state.set(sort);

  toggle_saved_view(s.prefs, s.holdings, "v1");
  EXPECT_EQ(selected(), "v1");
  EXPECT_TRUE(s.holdings.flat_view.get_untracked());
  // The reverse of the capture: the key "market_value" is looked up among the displayed columns
  // and becomes index 4, with the direction flag carried over.
  EXPECT_EQ(sort.get_untracked(), (TableSort{4, false}));

  toggle_saved_view(s.prefs, s.holdings, "v1");
  // Clearing drops the selection and resets filters and sort, but doesn't restore what the page
  // showed before the first click. The layout is the exception and remains flat.
  EXPECT_EQ(selected(), std::nullopt);
  EXPECT_TRUE(s.holdings.account_filter.get_untracked().empty());
  EXPECT_TRUE(s.holdings.type_filter.get_untracked().empty());
  EXPECT_EQ(s.holdings.min_weight.get_untracked(), "");
  EXPECT_EQ(s.holdings.direction.get_untracked(), 0u);
  EXPECT_EQ(s.holdings.search_text.get_untracked(), "");
  EXPECT_EQ(sort.get_untracked(), std::nullopt);
  EXPECT_TRUE(s.holdings.flat_view.get_untracked()) << "the layout stays";
  // With no view selected and the filters cleared there is no difference left to save, so the flag
  // must be down.
  EXPECT_FALSE(dirty());

  // The stored row is untouched by the clearing, so a further click finds it and applies it in
  // full.
  toggle_saved_view(s.prefs, s.holdings, "v1");
  EXPECT_EQ(selected(), "v1");
  EXPECT_EQ(s.holdings.search_text.get_untracked(), "vti");
}

// Walks one form through its outcomes in sequence: blank name, refused name, new view, rename,
// rename of a missing view, escape. The steps build on each other, so the upsert counts below are
// running totals.
TEST_F(SavedViews, TheNameFormStoresANewViewOrARenameAndNothingOnEscape) {
  s.holdings.search_text.set("apple");
  // The form opens for a new view only while this flag is set; the last lines of the test show
  // that it stays closed otherwise.
  s.holdings.filters_active.set(true);
  open_save_view_form(s.holdings, form);
  ASSERT_TRUE(form.open.get_untracked());

  form.name.set("   ");
  submit_view_name(s.prefs, s.holdings, s.shared, form, kNow);
  EXPECT_TRUE(form.open.get_untracked()) << "a blank name is ignored";
  EXPECT_EQ(form.name.get_untracked(), "   ");
  EXPECT_TRUE(upserts.empty());

  // A name the name rule refuses is said in the section; the form keeps its text.
  form.name.set("Two\u202eaccounts");
  submit_view_name(s.prefs, s.holdings, s.shared, form, kNow);
  EXPECT_TRUE(form.open.get_untracked());
  EXPECT_TRUE(upserts.empty());
  EXPECT_EQ(s.holdings.saved_view_notice.get_untracked(),
            std::optional<std::string>("View name contains text direction characters (U+202E)"));

  form.name.set(" Two accounts ");
  submit_view_name(s.prefs, s.holdings, s.shared, form, kNow);
  // A successful submit also removes the notice left by the refused name, so an old complaint
  // doesn't stay beside a stored view.
  EXPECT_EQ(s.holdings.saved_view_notice.get_untracked(), std::nullopt);
  const auto listed = s.holdings.saved_views.get_untracked();
  ASSERT_EQ(listed.size(), 1u);
  // The id is built from the scope and the time passed in: kNow gives "holdings-1733000000123".
  EXPECT_EQ(listed[0].id, "holdings-1733000000123");
  EXPECT_EQ(listed[0].name, "Two accounts");
  EXPECT_EQ(listed[0].created_at, kNow);
  // Storing a new view selects it and clears the difference flag, since the page now shows exactly
  // what was stored.
  EXPECT_EQ(selected(), listed[0].id);
  EXPECT_FALSE(dirty());
  EXPECT_FALSE(form.open.get_untracked());
  EXPECT_EQ(form.name.get_untracked(), "");
  // Still the first call: neither the blank nor the refused name reached the writer.
  ASSERT_EQ(upserts.size(), 1u);
  EXPECT_EQ(upserts[0].name, "Two accounts");
  const auto stored = parse_view_spec(listed[0].spec);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->filters.search, "apple");

  // A rename changes the name and time only; the selection and the flag stay.
  rename_saved_view(form, listed[0]);
  EXPECT_EQ(form.name.get_untracked(), "Two accounts");
  form.name.set("Renamed");
  // Deselected first, so a rename that wrongly selected its view would be noticed at the check
  // below.
  s.holdings.active_saved_view.set(std::nullopt);
  // A later time than the creation, to show that updated_at comes from the time passed to this
  // call.
  submit_view_name(s.prefs, s.holdings, s.shared, form, kNow + std::chrono::seconds(5));
  EXPECT_EQ(s.holdings.saved_views.get_untracked()[0].name, "Renamed");
  EXPECT_EQ(s.holdings.saved_views.get_untracked()[0].updated_at, kNow + std::chrono::seconds(5));
  EXPECT_EQ(selected(), std::nullopt);
  ASSERT_EQ(upserts.size(), 2u);

  // Renaming a view that was deleted meanwhile stores nothing and closes the form.
  rename_saved_view(form, view("gone", "Gone"));
  form.name.set("Back");
  // The id "gone" matches no row. The total stays at 2 because the submit doesn't fall back to
  // creating a new view under the typed name.
  submit_view_name(s.prefs, s.holdings, s.shared, form, kNow);
  EXPECT_EQ(upserts.size(), 2u);
  EXPECT_FALSE(form.open.get_untracked());

  // Escape closes without storing; without a difference the button opens nothing.
  s.holdings.filters_active.set(true);
  open_save_view_form(s.holdings, form);
  form.name.set("Never");
  keymap::KeyPress escape;
  escape.key = keymap::ToolkitKey::Escape;
  // Stop keeps the key press from travelling on to other handlers once the form has used it.
  EXPECT_EQ(on_view_name_key(s.prefs, s.holdings, s.shared, form, escape, kNow), components::EventFlow::Stop);
  EXPECT_FALSE(form.open.get_untracked());
  EXPECT_EQ(upserts.size(), 2u);
  s.holdings.filters_active.set(false);
  open_save_view_form(s.holdings, form);
  EXPECT_FALSE(form.open.get_untracked());
}

// Calls the actions behind the menu directly, one after another on the same list, so each step
// starts from what the last one left.
TEST_F(SavedViews, TheMenuActionsChangeTheListAndCallTheirWriters) {
  SavedViewRow a = view("a", "A", true);
  a.spec = text_of_spec(core::SavedViewSpec{});
  s.holdings.saved_views.set({a, view("b", "B"), view("t", "T", true, "transactions")});

  // The star moves from "a" to "b". One star per scope is the rule: the loop counts exactly one
  // among holdings and finds the transactions star still in place. The writer gets one call with
  // the new default's id, none for the view that lost its star.
  set_default_saved_view(s.holdings, s.shared, "b");
  int starred = 0;
  for (const auto& r : s.holdings.saved_views.get_untracked()) {
    if (r.scope == "holdings" && r.starred) {
      ++starred;
      EXPECT_EQ(r.id, "b");
    }
    if (r.scope == "transactions") {
      EXPECT_TRUE(r.starred) << "another scope is left alone";
    }
  }
  EXPECT_EQ(starred, 1);
  EXPECT_EQ(stars, (std::vector<std::string>{"b"}));

  // Updating selects the view and clears the flag, even when it was not selected.
  s.holdings.search_text.set("msft");
  s.holdings.filters_active.set(true);
  // Captures the current page into the row with this id. The row stays at index 0, which the
  // checks below rely on.
  update_saved_view_filters(s.prefs, s.holdings, s.shared, "a", kNow);
  EXPECT_EQ(selected(), "a");
  EXPECT_FALSE(dirty());
  ASSERT_EQ(upserts.size(), 1u);
  EXPECT_EQ(parse_view_spec(s.holdings.saved_views.get_untracked()[0].spec)->filters.search, "msft");
  // A state that could not be written keeps the stored spec.
  const std::string before = s.holdings.saved_views.get_untracked()[0].spec;
  // An empty text means there is no usable spec. The row keeps its old one, yet the save writer is
  // still called, which takes the total from 1 to the 2 expected below; the unknown id after it
  // adds nothing.
  store_view_spec(s.holdings, s.shared, "a", "", kNow);
  EXPECT_EQ(s.holdings.saved_views.get_untracked()[0].spec, before);
  update_saved_view_filters(s.prefs, s.holdings, s.shared, "missing", kNow);
  EXPECT_EQ(upserts.size(), 2u) << "an unknown view stores nothing";

  // The selection is dropped only when the deleted id is the selected one, so the order "b" then
  // "a" shows both outcomes.
  delete_saved_view(s.holdings, s.shared, "b");
  EXPECT_EQ(selected(), "a") << "deleting another view keeps the selection";
  delete_saved_view(s.holdings, s.shared, "a");
  EXPECT_EQ(selected(), std::nullopt);
  EXPECT_EQ(names(s.holdings.saved_views.get_untracked()), (std::vector<std::string>{"T"}));
  EXPECT_EQ(deletes, (std::vector<std::string>{"b", "a"}));

  // Built for a view that isn't in the list: the entries and their order don't depend on finding
  // it. Other tests pick entries by position, so this order matters to them as well.
  const auto entries = saved_view_menu_entries(s.prefs, s.holdings, s.shared, form, view("x", "X"));
  std::vector<std::string> labels;
  for (const auto& e : entries) labels.push_back(e.label);
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Rename", "Update with current filters", "Set as default", "Delete"}));
}

// Checks the tracking effect together with its delay: changing a filter away from the selected
// view deselects it, but on the next tick and not at once.
TEST_F(SavedViews, TypingInTheSearchDeselectsOnTheNextTickThroughTheInstalledTracking) {
  auto timers = std::make_shared<testing::FakeScheduler>();
  // Installed inside the fixture's scope, so the effect ends with it at tear-down.
  scope.run([&] { holdings::install_saved_view_tracking_effect(s.prefs, s.holdings, timers); });
  SavedViewRow v = view("v1", "V");
  core::SavedViewSpec grouped;
  grouped.view_mode = "grouped";
  v.spec = text_of_spec(grouped);
  s.holdings.saved_views.set({v});
  apply_saved_view(s.prefs, s.holdings, "v1");
  // Runs everything pending until the scheduler has nothing left. This shows that applying a view
  // doesn't count as a change to it, and it leaves no earlier callback that could blur the typing
  // step.
  while (timers->fire()) {}
  EXPECT_EQ(selected(), "v1");
  EXPECT_FALSE(dirty());

  s.holdings.search_text.set("a");
  EXPECT_EQ(selected(), "v1") << "not before the tick";
  while (timers->fire()) {}
  // The filter text stays as typed; what goes is the link to the view, and the flag comes up
  // because the page now differs from it.
  EXPECT_EQ(selected(), std::nullopt);
  EXPECT_TRUE(dirty()) << "the Save view button shows";
}

// The two flags at the end of activate_holding_row choose the target: with the first set the
// security page opens, and with only the second set the drawer does. With neither, nothing opens.
TEST_F(SavedViews, RowActionsOpenTheDrawerOrTheSecurityPageAndTheMenuTagsOrNotes) {
  state::HoldingRow row;
  row.security_id = "sec-vti";
  row.account_id = "acct-1";
  row.ticker = "VTI";
  row.name = "Total Market";
  state::HoldingRow value = row;
  // An id of this form marks a row that has only a value and no security behind it. It is ignored
  // even with both flags set, so the view and the drawer stay as they were.
  value.security_id = "acct-1:VALUE";

  s.nav.current_view.set(state::View::Holdings);
  activate_holding_row(s.nav, s.overlays, s.subject, value, true, true);
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings) << "a value-only row opens nothing";
  activate_holding_row(s.nav, s.overlays, s.subject, row, false, false);
  EXPECT_EQ(s.overlays.holdings_drawer_target.get_untracked(), std::nullopt) << "drawer disabled";
  activate_holding_row(s.nav, s.overlays, s.subject, row, false, true);
  // The pair holds the account first and the security second.
  EXPECT_EQ(s.overlays.holdings_drawer_target.get_untracked(),
            std::pair(std::string("acct-1"), std::string("sec-vti")));
  activate_holding_row(s.nav, s.overlays, s.subject, row, true, true);
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Security);
  // The page left behind is remembered, so the security page has a view to return to.
  EXPECT_EQ(s.nav.security_return_view.get_untracked(), state::View::Holdings);
  EXPECT_EQ(s.subject.open_security.get_untracked()->symbol, "VTI");

  // Opens the menu at the given point by filling the overlay's items and position; nothing else
  // happens until an item's action is called.
  holding_row_menu(s.nav, s.overlays, s.notes, row, {12, 34});
  const auto items = s.overlays.context_menu_items.get_untracked();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].label, "Tags\u2026");
  EXPECT_EQ(items[1].label, "Add note");
  EXPECT_EQ(s.overlays.context_menu_position.get_untracked(), (state::WindowPoint{12, 34}));
  (*items[0].action)();
  EXPECT_EQ(s.nav.tag_picker_target.get_untracked()->security_id, "sec-vti");
  // A leftover link from another note. Adding a note must replace the list rather than append to
  // it, so the result below holds the row's security and account and no tag.
  s.notes.new_note_links.set({core::NoteLinkTarget::tag(core::TagId("t1"))});
  (*items[1].action)();
  EXPECT_TRUE(s.notes.new_note.get_untracked());
  EXPECT_EQ(s.notes.new_note_links.get_untracked(),
            (std::vector{core::NoteLinkTarget::security(core::SecurityId("sec-vti")),
                         core::NoteLinkTarget::account(core::AccountId("acct-1"))}));
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Notes);
}

// When a page is left and entered again within one tick, the old table's delayed clean-up runs
// after the new table has registered. It must compare handles at the time it runs, not when it was
// scheduled.
TEST_F(SavedViews, AnOldTablesCleanUpLeavesANewerTablesHandle) {
  auto timers = std::make_shared<testing::FakeScheduler>();
  // Both signals hold an empty sort, so their contents can't tell them apart; the check has to go
  // by which signal it is.
  const SortSignal newer = scope.run([] { return reactive::create_signal(std::optional<TableSort>()); });
  s.holdings.sort_state.set(sort);
  schedule_clear_if_current(s.holdings, sort, timers);
  s.holdings.sort_state.set(newer);  // the page was entered again before the tick
  while (timers->fire()) {}
  EXPECT_EQ(s.holdings.sort_state.get_untracked(), newer);
  // The counterpart: when the handle is still the current one, the tick does clear it.
  schedule_clear_if_current(s.holdings, newer, timers);
  while (timers->fire()) {}
  EXPECT_EQ(s.holdings.sort_state.get_untracked(), std::nullopt);
}

// The four menu entries over one list each: what the list, the selection and the dirty flag
// hold afterwards and how many writers were called. A record reads "id", "*" when starred
// and "^" when its spec was updated.
TEST_F(SavedViews, MenuEntriesOverTheirEdgeCases) {
  // Condenses a row into a short text. A starred row "b" that was updated reads "b*^", so a whole
  // list can be compared in one line.
  const auto marks = [](const std::vector<SavedViewRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows)
      out.push_back(r.id + (r.starred ? "*" : "") + (r.updated_at != core::Instant{} ? "^" : ""));
    return out;
  };
  const SavedViewRow other_scope = view("t", "T", true, "transactions");
  // Shares its id with another row in the update case, to show which of two equal ids is changed.
  SavedViewRow second_b = view("b", "B again");
  // One run of one entry. Every case starts with the flag set, so a false dirty_after marks an
  // update that found its view. Setting a default for an id that is gone still takes the star from
  // "a" and calls its writer, whereas updating such an id calls none. Deleting a doubled id
  // removes both rows with a single call. Without a writer the list changes just the same.
  struct Case {
    const char* name;
    std::vector<SavedViewRow> before;
    std::optional<std::string> active;
    size_t entry;  // 1 update, 2 set as default, 3 delete
    std::string id;
    bool callbacks;
    std::vector<std::string> after;
    std::optional<std::string> active_after;
    bool dirty_after;
    size_t calls;
  } cases[] = {
      {"default among holdings only",
       {view("a", "A", true), view("b", "B"), other_scope},
       "a",
       2,
       "b",
       true,
       {"a", "b*", "t*"},
       "a",
       true,
       1},
      {"default of a view gone",
       {view("a", "A", true), view("b", "B"), other_scope},
       std::nullopt,
       2,
       "x",
       true,
       {"a", "b", "t*"},
       std::nullopt,
       true,
       1},
      {"default without a writer",
       {view("a", "A", true), view("b", "B")},
       std::nullopt,
       2,
       "b",
       false,
       {"a", "b*"},
       std::nullopt,
       true,
       0},
      {"delete the active view",
       {view("a", "A"), view("b", "B")},
       "a",
       3,
       "a",
       true,
       {"b"},
       std::nullopt,
       true,
       1},
      {"delete another view", {view("a", "A"), view("b", "B")}, "a", 3, "b", true, {"a"}, "a", true, 1},
      {"delete both of a doubled id",
       {view("d", "D"), view("b", "B"), view("d", "D2")},
       "b",
       3,
       "d",
       true,
       {"b"},
       "b",
       true,
       1},
      {"delete without a writer",
       {view("a", "A"), view("b", "B")},
       "a",
       3,
       "a",
       false,
       {"b"},
       std::nullopt,
       true,
       0},
      {"update a view not active",
       {view("a", "A"), view("b", "B", true), second_b},
       "a",
       1,
       "b",
       true,
       {"a", "b*^", "b"},
       "b",
       false,
       1},
      {"update without a writer", {view("a", "A")}, std::nullopt, 1, "a", false, {"a^"}, "a", false, 0},
      {"update a view gone", {view("a", "A")}, "a", 1, "x", true, {"a"}, "a", true, 0},
  };
  // A copy, not a reference: the loop puts null into the live callbacks, and both the later cases
  // and the restore at the end need the recording writers back.
  const auto jobs = s.shared->callbacks.jobs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied per case, so the call count compared below belongs to this case alone.
    upserts.clear();
    deletes.clear();
    stars.clear();
    auto& live = s.shared->callbacks.jobs;
    live.saved_views.save_saved_view = c.callbacks ? jobs.saved_views.save_saved_view : nullptr;
    live.saved_views.delete_saved_view = c.callbacks ? jobs.saved_views.delete_saved_view : nullptr;
    live.saved_views.star_saved_view = c.callbacks ? jobs.saved_views.star_saved_view : nullptr;
    std::vector<SavedViewRow> before = c.before;
    // Gives every row a known creation time, so a rebuilt row with a default time would fail the
    // check further down.
    for (auto& r : before) r.created_at = kNow;
    s.holdings.saved_views.set(before);
    s.holdings.active_saved_view.set(c.active);
    s.holdings.filters_active.set(true);

    // Passes a row that shares only its id with the list. Its name "Any" must not end up in a
    // stored view, so the actions have to look the row up by id.
    const auto entries = saved_view_menu_entries(s.prefs, s.holdings, s.shared, form, view(c.id, "Any"));
    // An assertion rather than an expectation, because c.entry is used as an index right after.
    ASSERT_EQ(entries.size(), 4u);
    for (const auto& e : entries) {
      EXPECT_FALSE(e.keep_open) << e.label;
      EXPECT_FALSE(e.separator) << e.label;
    }
    (*entries[c.entry].action)();

    const auto after = s.holdings.saved_views.get_untracked();
    EXPECT_EQ(marks(after), c.after);
    EXPECT_EQ(selected(), c.active_after);
    EXPECT_EQ(dirty(), c.dirty_after);
    // Summed over all three writers, so a call to the wrong one can't hide next to a missing call
    // to the right one.
    EXPECT_EQ(upserts.size() + deletes.size() + stars.size(), c.calls);
    // Whatever stays keeps its name, scope and creation time.
    for (const auto& r : after) {
      EXPECT_EQ(r.created_at, kNow) << r.id;
      EXPECT_FALSE(r.name.empty()) << r.id;
    }
    // Holds for just one case, the update of "b" with a second row of the same id. That case has
    // three rows, which makes index 2 valid.
    if (c.entry == 1 && c.calls == 1) {
      ASSERT_EQ(upserts.size(), 1u);
      EXPECT_EQ(upserts[0].name, "B") << "the first record with the id, its name kept";
      EXPECT_EQ(after[2].name, "B again");
      EXPECT_TRUE(after[2].spec.empty()) << "records after the first match are not looked at";
    }
  }
  s.shared->callbacks.jobs = jobs;
}

// A secondary press opens the menu at the pointer and neither applies nor selects the view;
// "Rename" fills the name form for this view.
TEST_F(SavedViews, TheMenuOpensWhereItWasPressedAndRenameFillsTheForm) {
  // The menu is opened for "b" while "a" is selected, so any accidental selecting or applying
  // would change the selection.
  s.holdings.saved_views.set({view("a", "A"), view("b", "Bonds")});
  s.holdings.active_saved_view.set("a");
  saved_view_menu(s.prefs, s.overlays, s.holdings, s.shared, form, s.holdings.saved_views.get_untracked()[1],
                  {40, 12});
  EXPECT_EQ(s.overlays.context_menu_position.get_untracked(), (state::WindowPoint{40, 12}));
  EXPECT_EQ(s.overlays.context_menu_items.get_untracked().size(), 4u);
  EXPECT_EQ(selected(), "a");
  (*s.overlays.context_menu_items.get_untracked()[0].action)();
  EXPECT_TRUE(form.open.get_untracked());
  EXPECT_EQ(form.name.get_untracked(), "Bonds");
  // The form keeps the id of the view being renamed. This is what separates a rename from storing
  // a new view when the name is submitted.
  EXPECT_EQ(form.editing.get_untracked(), std::optional<std::string>("b"));
}

}  // namespace saved_views_test
}  // namespace
}  // namespace vek::app::holdings
