/*
 * Checks the window's menu bar from three sides: the menus app_menu builds for a view and a list
 * of key bindings, the key or hint shown beside an item, and what run_menu_command does with an
 * item's command. Most tests build a menu, find an item by its path with am_item and compare its
 * fields. Tests that need live state use AmWorld, which owns a reactive scope and the application
 * state created in it; signals, effects and commands are created or run through that scope. The
 * last test leaves the menus and drives history_step directly on the back and forward stacks.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/pages/palette/catalog.h"
#include "app/logic/pages/settings/about.h"
#include "app/logic/startup/page_actions.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/frame/app_menu.h"
#include "app/logic/window/frame/command_bar.h"
#include "app/logic/window/frame/window_state.h"
#include "app/logic/window/keymap/view_lookups.h"
#include "app/logic/window/state/app_state.h"
#include "core/keymap/builtin.h"
#include "data/net/environment.h"
#include "reactive/reactive.h"

namespace vek::app::window {
namespace {

using core::keymap::KeyBinding;
using core::keymap::KeyChord;
using core::keymap::KeymapAction;
using Kind = core::keymap::KeymapAction::Kind;
using state::View;

// The item at a path of titles and labels ("File", "Export", "Transactions to CSV…").
const MenuItem* am_item(const AppMenu& menu, std::vector<std::string> path) {
  // Stays null when no menu has the first title, which skips the walk and returns null. The path
  // must not be empty, as its front is read. The result points into the menu passed in, so it is
  // good only as long as that menu lives.
  const std::vector<MenuEntry>* entries = nullptr;
  for (const Menu& m : menu)
    if (m.title == path.front()) entries = &m.entries;
  // The first part named the menu, so the walk starts at 1. For "File", "Export", "Transactions to
  // CSV…" step 1 finds the Export submenu and step 2 returns the item.
  for (size_t i = 1; entries && i < path.size(); ++i) {
    const std::vector<MenuEntry>* next = nullptr;
    for (const MenuEntry& e : *entries) {
      // An item counts only at the last step of the path; an item met earlier cannot lead any
      // deeper.
      if (const auto* item = std::get_if<MenuItem>(&e.v);
          item && item->label == path[i] && i + 1 == path.size())
        return item;
      if (const auto* sub = std::get_if<Submenu>(&e.v); sub && sub->title == path[i]) next = &sub->entries;
    }
    // Null when no submenu had this title, which ends the loop. A path that stops on a submenu
    // also ends here and gives null, because only items are returned.
    entries = next;
  }
  return nullptr;
}

// Makes a binding of exactly one chord, in the global context unless told otherwise. Tests that
// need a second chord or a named key change the keys of the result.
KeyBinding am_bind(char32_t key, bool meta, bool shift, KeymapAction action,
                   core::keymap::KeyContext context = core::keymap::KeyContext::global()) {
  KeyChord c;
  c.key = core::keymap::Key::character(key);
  c.meta = meta;
  c.shift = shift;
  return KeyBinding{{c}, std::move(context), std::move(action)};
}

TEST(AppMenu, TheSevenMenusInOrderWithNestedSubmenus) {
  const AppMenu menu = app_menu(View::Overview, {});
  std::vector<std::string> titles;
  for (const Menu& m : menu) titles.push_back(m.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Vek", "File", "View", "Go", "Chart", "Window", "Help"}));
  // The fixed indexes rely on the order of titles just compared: 3 is Go and 4 is Chart.
  const auto& go = menu[3].entries;
  // An assertion that stops the test, because entries 4 and 10 are read by index next.
  ASSERT_EQ(go.size(), 13u);
  EXPECT_EQ(std::get<MenuItem>(go[4].v).label, "Charts");
  EXPECT_TRUE(std::holds_alternative<MenuSeparator>(go[10].v));
  // Gives null, not an exception, if the entry is no submenu, so the next check can stop the test
  // before the pointer is used.
  const auto* types = std::get_if<Submenu>(&menu[4].entries[1].v);
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(types->title, "Chart Type");
  ASSERT_EQ(types->entries.size(), 8u);
  EXPECT_EQ(std::get<MenuItem>(types->entries[5].v).label, "Log Line");
  const MenuItem* docs = am_item(menu, {"Help", "Vek Documentation"});
  ASSERT_NE(docs, nullptr);
  EXPECT_TRUE(
      std::get<::vek::app::window::menu_command::OpenUrl>(docs->command).address.ends_with("/guides"));
  EXPECT_TRUE(
      std::get<::vek::app::window::menu_command::OpenUrl>(docs->command).address.starts_with("https://"));
  // The test build's web host is a placeholder: no item opens it.
  const bool site = shown_web_host(data::net::kWebHost).has_value();
  // Both web items must agree with the host check, whichever way it comes out in this build.
  // Keyboard Shortcuts opens no web page and must be enabled in either case.
  EXPECT_EQ(docs->enabled, site);
  EXPECT_EQ(am_item(menu, {"Help", "Vek Website"})->enabled, site);
  EXPECT_TRUE(am_item(menu, {"Help", "Keyboard Shortcuts"})->enabled);
}

// Builds the menu for three views with an empty keymap, so that the view is the only thing that
// differs, and compares one flag per view for each path.
TEST(AppMenu, EnabledStatesFollowTheView) {
  struct Row {
    std::vector<std::string> path;
    bool overview, chart, transactions;
  };
  const Row rows[] = {
      {{"File", "Export Workspace\u2026"}, false, true, false},
      {{"File", "Export", "Transactions to CSV\u2026"}, false, false, true},
      {{"File", "Export", "Chart Workspace\u2026"}, false, true, false},
      {{"File", "New Chart Workspace"}, true, true, true},
      {{"View", "Customize Overview"}, true, false, false},
      {{"View", "Add Widget\u2026"}, true, false, false},
      {{"View", "Choose Overview Metrics\u2026"}, true, false, false},
      {{"View", "Reset Overview Layout"}, true, false, false},
      {{"View", "Hide Amounts"}, true, true, true},
      {{"Chart", "Add Symbol\u2026"}, false, true, false},
      {{"Chart", "Chart Type", "OHLC"}, false, true, false},
      {{"Chart", "Cycle Normalize"}, false, true, false},
      {{"Chart", "Events"}, false, true, false},
      {{"Chart", "Focus Mode"}, false, true, false},
      {{"Go", "Settings"}, true, true, true},
      {{"Window", "Minimize"}, true, true, true},
  };
  // The menus are kept in variables because the pointers from am_item point into them.
  const AppMenu overview = app_menu(View::Overview, {});
  const AppMenu chart = app_menu(View::Chart, {});
  const AppMenu transactions = app_menu(View::Transactions, {});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path.back());
    const MenuItem* o = am_item(overview, r.path);
    const MenuItem* c = am_item(chart, r.path);
    const MenuItem* t = am_item(transactions, r.path);
    // A path missing from even one menu stops the test here, before the pointers are read; the
    // trace above names the row by its last label.
    ASSERT_TRUE(o && c && t);
    EXPECT_EQ(o->enabled, r.overview);
    EXPECT_EQ(c->enabled, r.chart);
    EXPECT_EQ(t->enabled, r.transactions);
  }
}

// Each case is checked twice, by asking menu_key_equivalent directly and by reading the item in a
// built menu, so the two cannot drift apart.
TEST(AppMenu, KeyEquivalentsComeFromTheLastGlobalOneChordControlBinding) {
  const KeymapAction fresh = KeymapAction::plain(Kind::NewWorkspace);
  // Appending a vector's own element is well defined, so this gives Ctrl+N pressed twice.
  KeyBinding two_chords = am_bind(U'n', true, false, fresh);
  two_chords.keys.push_back(two_chords.keys.front());
  // Differs from an accepted binding in its key alone: control is held and the context is global,
  // so only the named key can be the reason for no equivalent.
  KeyBinding arrow = am_bind(U'n', true, false, fresh);
  arrow.keys[0].key = core::keymap::Key::named(core::keymap::NamedKey::Left);
  struct Case {
    std::string_view name;
    std::vector<KeyBinding> keymap;
    std::optional<KeyEquivalent> expected;
  };
  // In "the later of two" the bindings differ by shift alone and the expected value has shift,
  // which shows that the second one won. In "capital N" the letter is lowered to n and no shift is
  // added for it.
  const Case cases[] = {
      {"the later of two",
       {am_bind(U'n', true, false, fresh), am_bind(U'n', true, true, fresh)},
       KeyEquivalent{U'n', true, false, false}},
      {"in a context",
       {am_bind(U'n', true, false, fresh, core::keymap::KeyContext::in_chart())},
       std::nullopt},
      {"two chords", {two_chords}, std::nullopt},
      {"without control", {am_bind(U'n', false, false, fresh)}, std::nullopt},
      {"an arrow key", {arrow}, std::nullopt},
      {"capital N", {am_bind(U'N', true, false, fresh)}, KeyEquivalent{U'n', false, false, false}},
      {"another action",
       {am_bind(U'n', true, false, KeymapAction::plain(Kind::OpenWorkspace))},
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(menu_key_equivalent(fresh, c.keymap), c.expected) << c.name;
    // The temporary menu lives until the whole comparison is done, so reading through the returned
    // pointer is valid here. The path must exist, as the pointer is not tested.
    EXPECT_EQ(am_item(app_menu(View::Overview, c.keymap), {"File", "New Chart Workspace"})->key, c.expected)
        << c.name;
  }
  // An argument must match too: Go > Charts takes OpenView "Charts" only.
  const std::vector<KeyBinding> views = {
      am_bind(U'2', true, false, KeymapAction::with_text(Kind::OpenView, "Charts")),
      am_bind(U'3', true, false, KeymapAction::with_text(Kind::OpenView, "Holdings"))};
  // Both bindings have the kind OpenView. If only the kind were compared, the later one would win
  // and Charts would show 3 instead of 2.
  EXPECT_EQ(am_item(app_menu(View::Overview, views), {"Go", "Charts"})->key,
            (KeyEquivalent{U'2', false, false, false}));
  // A sequence no key equivalent can carry is told beside the label, as the sidebar tells it.
  KeyBinding g_h = am_bind(U'g', false, false, KeymapAction::with_text(Kind::OpenView, "Holdings"));
  // The copied chord brings the lack of modifiers with it; only its key is then replaced, which
  // makes the sequence G, then H.
  g_h.keys.push_back(g_h.keys.front());
  g_h.keys.back().key = core::keymap::Key::character(U'h');
  const std::vector<KeyBinding> sequence = {g_h};
  const AppMenu with_sequence = app_menu(View::Overview, sequence);
  const MenuItem* holdings = am_item(with_sequence, {"Go", "Holdings"});
  ASSERT_NE(holdings, nullptr);
  // An item carries its shortcut in one of two places: here the key is empty and the hint holds
  // the text, and in the Charts check below it is the other way round.
  EXPECT_EQ(holdings->key, std::nullopt);
  EXPECT_EQ(holdings->key_hint, "G H");
  EXPECT_EQ(am_item(app_menu(View::Overview, views), {"Go", "Charts"})->key_hint, "")
      << "a key equivalent instead";
  // Minimize keeps Ctrl+M whatever the keymap binds to it.
  const std::vector<KeyBinding> taken = {am_bind(U'm', true, false, fresh)};
  // The keymap gives Ctrl+M to New Chart Workspace, yet Minimize still shows it, so its key does
  // not come from the bindings.
  EXPECT_EQ(am_item(app_menu(View::Overview, taken), {"Window", "Minimize"})->key,
            (KeyEquivalent{U'm', false, false, false}));
}

// A key the bar shows for an item runs that item's action on the page shown, as the window's
// keys resolve it there: Ctrl+Tab is Back everywhere but on Charts, where it is the next chart
// tab; every page of the Go menu has its sequence, Notes too.
TEST(AppMenu, EveryKeyTheBarShowsRunsItsItemOnThePageShown) {
  // Uses the built-in default keymap instead of bindings made by hand, so a change to that keymap
  // is held to the same rule.
  const auto parsed = core::keymap::parse_toml(*core::keymap::builtin_text("default"));
  ASSERT_TRUE(parsed.ok());
  // A reference into the parse result, which therefore has to stay alive for the rest of the test.
  const core::keymap::Keymap& keymap = parsed.value();
  struct Item {
    std::vector<std::string> path;
    KeymapAction action;
  };
  // Pairs each path with the action its shown key must run. The pages of the Go menu are added
  // below, since their actions differ only in the text argument.
  std::vector<Item> items = {
      {{"Go", "Back"}, KeymapAction::plain(Kind::NavigateBack)},
      {{"Go", "Forward"}, KeymapAction::plain(Kind::NavigateForward)},
      {{"View", "Command Palette\u2026"}, KeymapAction::plain(Kind::TogglePalette)},
      {{"View", "Toggle Sidebar"}, KeymapAction::plain(Kind::ToggleSidebar)},
      {{"View", "Customize Overview"}, KeymapAction::plain(Kind::CustomizeOverview)},
      {{"File", "Export Workspace\u2026"}, KeymapAction::plain(Kind::SaveWorkspace)},
      {{"File", "New Chart Workspace"}, KeymapAction::plain(Kind::NewWorkspace)},
      {{"File", "Refresh Prices"}, KeymapAction::plain(Kind::SyncNow)},
  };
  // One string serves as both the menu label and the OpenView argument, so each page must be
  // spelled alike in both places.
  for (const char* page : {"Overview", "Holdings", "Allocation", "Performance", "Charts", "Transactions",
                           "Accounts", "Notes", "Tags", "Settings"})
    items.push_back({{"Go", page}, KeymapAction::with_text(Kind::OpenView, page)});
  // The text shown beside an item, whichever way the bar carries it.
  const auto shown = [](const MenuItem& item) -> std::string {
    // Without a key equivalent the hint is the shown text, and it may be empty when the item has
    // no shortcut on this page.
    if (!item.key) return item.key_hint;
    // Turns the equivalent back into a chord, so that it is written by the same formatter as the
    // bindings it is compared with.
    KeyChord c{core::keymap::Key::character(item.key->key)};
    // Control is not stored in the equivalent, because a binding without it never becomes one; it
    // has to be put back here or the text would lack "Ctrl+".
    c.meta = true;
    c.shift = item.key->shift;
    c.alt = item.key->alt;
    return keymap::format_key_sequence(std::span<const KeyChord>(&c, 1));
  };
  // Whether a binding of the action written `text` runs it there, chord by chord.
  const auto runs = [&](const KeymapAction& action, const std::string& text,
                        core::keymap::KeyContext context) {
    // Several bindings can share an action and a text but differ in context, so one that fails
    // does not end the search.
    for (const KeyBinding& b : keymap.bindings) {
      if (!(b.action == action) || keymap::format_key_sequence(b.keys) != text) continue;
      std::vector<KeyChord> typed;
      for (const KeyChord& c : b.keys) {
        typed.push_back(c);
        // Asks after each chord, as if it had just been typed. For G H the first question is G
        // alone, which must not match yet, and the second is G H, which must match.
        const auto m = keymap.match_sequence(typed, context);
        if (typed.size() < b.keys.size()) {
          // A shorter sequence already matches at this point, so the rest of this binding would
          // never be reached; the next binding is tried.
          if (m.kind == core::keymap::Keymap::SequenceMatch::Kind::Match) break;
          continue;
        }
        // A match alone is not enough: in this context the same keys may belong to another action,
        // as Ctrl+Tab does on Charts.
        if (m.kind == core::keymap::Keymap::SequenceMatch::Kind::Match && *m.action == action) return true;
      }
    }
    return false;
  };
  // Security and Tag are pages too, though the list above has no Go item for them; the bar shown
  // there must keep the same promise.
  for (const View view :
       {View::Overview, View::Holdings, View::Allocation, View::Performance, View::Chart, View::Transactions,
        View::Accounts, View::Notes, View::Tags, View::Settings, View::Security, View::Tag}) {
    SCOPED_TRACE(std::string(state::view_name(view)));
    const AppMenu menu = app_menu(view, keymap.bindings);
    for (const Item& i : items) {
      const MenuItem* item = am_item(menu, i.path);
      ASSERT_NE(item, nullptr) << i.path.back();
      const std::string text = shown(*item);
      // An item may show nothing, but what it does show must work. Only the pages of the Go menu
      // are required to show something.
      if (!text.empty()) {
        EXPECT_TRUE(runs(i.action, text, keymap::view_key_context(view)))
            << i.path.back() << " says " << text;
      }
      // Back and Forward are left out of this demand because Back shows no key on Charts.
      if (i.path.front() == "Go" && i.path.back() != "Back" && i.path.back() != "Forward") {
        EXPECT_FALSE(text.empty()) << i.path.back() << " has no key";
      }
    }
    const std::string back = shown(*am_item(menu, {"Go", "Back"}));
    EXPECT_EQ(back, view == View::Chart ? "" : "Ctrl+Tab");
  }
  EXPECT_EQ(am_item(app_menu(View::Overview, keymap.bindings), {"Go", "Notes"})->key_hint, "G M");
}

// A window state and the follower over a fresh application state.
struct AmWorld {
  // The scope comes first because the state's signals are created inside it. The two installs take
  // the finished state, and the update check test depends on the second.
  AmWorld() {
    scope = reactive::Scope::root().child();
    scope.run([&] { s = state::AppState::create_empty(); });
    palette::install_page_actions(s);
    settings::install_update_check(s);
    (void)app::testing::drain_toasts();
  }
  // The destructor's body runs before the members are destroyed, so the scope is disposed while
  // the state still exists.
  ~AmWorld() { scope.dispose(); }
  reactive::Scope scope;
  state::AppState s;
};

TEST(AppMenu, TheBarIsReplacedOnlyWhenTheViewOrKeymapChangesWhatItShows) {
  AmWorld w;
  // Declared before the window, whose callback keeps a reference to it, so that it is also
  // destroyed after the window.
  std::vector<AppMenu> shown;
  WindowState window(WindowConfig{}, [&](const AppMenu& m) { shown.push_back(m); });
  w.s.nav.current_view.set(View::Holdings);
  w.scope.run([&] { install_menu_follower(w.s, window.menu_model()); });
  // Counts from whatever the window and the follower have shown so far, so the checks below
  // measure only later changes.
  const size_t first = shown.size();
  w.s.nav.current_view.set(View::Holdings);
  // Sets the same keymap pointer again; like the repeated view, it must not bring a new menu.
  w.s.keys.keymap.set(w.s.keys.keymap.get_untracked());
  w.s.nav.current_view.set(View::Accounts);  // enables and disables nothing
  EXPECT_EQ(shown.size(), first);

  // The binding is added before the keymap is set, so the follower sees one change and shows one
  // new menu.
  auto keymap = std::make_shared<core::keymap::Keymap>();
  keymap->bindings.push_back(am_bind(U'n', true, false, KeymapAction::plain(Kind::NewWorkspace)));
  w.s.keys.keymap.set(keymap);
  // Stops the test on a wrong count, because the last menu shown is read next.
  ASSERT_EQ(shown.size(), first + 1);
  EXPECT_EQ(am_item(shown.back(), {"File", "New Chart Workspace"})->key,
            (KeyEquivalent{U'n', false, false, false}));
  // Accounts to Chart enables the chart items, so here a change of view alone is enough for one
  // more menu.
  w.s.nav.current_view.set(View::Chart);
  EXPECT_EQ(shown.size(), first + 2);
}

// Records the window calls by name and in order, so one comparison checks both which were made and
// their sequence.
struct AmWindow : WindowCommands {
  void minimize() override { calls.push_back("minimize"); }
  void zoom() override { calls.push_back("zoom"); }
  void quit() override { calls.push_back("quit"); }
  std::vector<std::string> calls;
};

TEST(AppMenu, CommandsReachTheStateTheWindowAndThePalette) {
  AmWorld w;
  AmWindow window;
  int exports = 0;
  const MenuRunContext c{w.s, &window};
  // Built once for Overview and kept while the commands below change the view. The helper ignores
  // the enabled flag: the CSV export is disabled on Overview but is still run here.
  const AppMenu menu = app_menu(View::Overview, {});
  const auto run = [&](std::vector<std::string> path) {
    const MenuItem* item = am_item(menu, path);
    // A failed assertion leaves only this lambda, not the test, so the later commands still run.
    ASSERT_NE(item, nullptr) << path.back();
    w.scope.run([&] { run_menu_command(c, item->command); });
  };

  run({"Go", "Holdings"});
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Holdings);
  run({"View", "Command Palette\u2026"});
  EXPECT_TRUE(w.s.nav.palette_open.get_untracked());
  const bool sidebar = w.s.nav.sidebar_visible.get_untracked();
  run({"View", "Toggle Sidebar"});
  EXPECT_EQ(w.s.nav.sidebar_visible.get_untracked(), !sidebar);
  run({"File", "Export", "Transactions to CSV\u2026"});  // no page: nothing
  // Fills the callback slot that was empty a moment ago. The same item now reaches it, and a count
  // of 1 after both runs shows that only the second did.
  w.s.shared->callbacks.pages.export_transactions_csv =
      std::make_shared<const std::function<void()>>([&] { ++exports; });
  run({"File", "Export", "Transactions to CSV\u2026"});
  EXPECT_EQ(exports, 1);
  run({"Help", "Keyboard Shortcuts"});
  EXPECT_EQ(w.s.nav.settings_section.get_untracked(), std::optional<std::string>("Keyboard"));
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Settings);
  run({"Window", "Minimize"});
  run({"Window", "Zoom"});
  run({"Vek", "Quit Vek"});
  EXPECT_EQ(window.calls, (std::vector<std::string>{"minimize", "zoom", "quit"}));
  // The stack is set by hand. The current view is still Settings from the shortcuts command, so
  // Back must go to Holdings and leave Settings on the forward stack.
  w.s.nav.back_history.set({View::Holdings});
  run({"Go", "Back"});
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Holdings);
  EXPECT_EQ(w.s.nav.forward_history.get_untracked(), std::vector<View>{View::Settings});
}

// The bar names palette entries by id; each one must be an entry the palette's catalog has.
void am_collect_entry_ids(const std::vector<MenuEntry>& entries, std::vector<std::string>& ids) {
  // Walks the submenus too and appends to one list. Separators, and items whose command is not a
  // palette entry, add nothing.
  for (const MenuEntry& e : entries) {
    if (const auto* item = std::get_if<MenuItem>(&e.v)) {
      if (const auto* entry = std::get_if<::vek::app::window::menu_command::PaletteEntry>(&item->command))
        ids.push_back(entry->id);
    } else if (const auto* sub = std::get_if<Submenu>(&e.v)) {
      am_collect_entry_ids(sub->entries, ids);
    }
  }
}

TEST(AppMenu, EveryPaletteEntryTheBarNamesIsInThePalette) {
  std::vector<std::string> ids;
  // The range expression keeps the temporary menu alive for the whole loop, and the ids are copied
  // out, so they stay valid after it.
  for (const Menu& m : app_menu(View::Chart, {})) am_collect_entry_ids(m.entries, ids);
  // Without this an empty list would let the loop below pass with nothing checked.
  ASSERT_FALSE(ids.empty());
  const std::vector<palette::PaletteEntry> catalog = palette::catalog::build_entries({});
  for (const std::string& id : ids) {
    const bool found = std::any_of(catalog.begin(), catalog.end(),
                                   [&](const palette::PaletteEntry& e) { return e.id == id; });
    EXPECT_TRUE(found) << id;
  }
}

TEST(AppMenu, CheckForUpdatesOpensAboutThenStartsOneCheckWhenOnline) {
  AmWorld w;
  int checks = 0;
  // Tracking the request signal makes the effect run again whenever a check is requested, and each
  // run adds one to the counter.
  reactive::Effect counter = w.scope.run([&] {
    return reactive::create_effect([&, t = w.s.update_check_request] {
      t.track();
      ++checks;
    });
  });
  // Creating the effect may already have run it, so later counts are compared with this value and
  // not with zero.
  const int before = checks;
  const MenuRunContext c{w.s};
  const auto check = [&] {
    w.scope.run([&] { run_menu_command(c, ::vek::app::window::menu_command::CheckForUpdates{}); });
  };

  // With 2 the command must still open About, but it leaves a message and requests no check.
  w.s.status.network_state.set(2);
  check();
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Settings);
  EXPECT_EQ(w.s.nav.settings_section.get_untracked(), std::optional<std::string>("About"));
  EXPECT_EQ(w.s.flows.update_check_message.get_untracked(),
            std::optional<std::string>("You appear to be offline."));
  EXPECT_FALSE(w.s.flows.update_checking.get_untracked());
  EXPECT_EQ(checks, before);

  w.s.status.network_state.set(0);
  // Leaves Settings again and goes online; the next call must clear the offline message and
  // request exactly one check.
  w.s.nav.current_view.set(View::Overview);
  check();
  EXPECT_FALSE(w.s.flows.update_check_message.get_untracked());
  EXPECT_TRUE(w.s.flows.update_checking.get_untracked());
  EXPECT_EQ(checks, before + 1);

  // While it runs, only the settings open.
  w.s.nav.current_view.set(View::Overview);
  // Nothing here ends the check started above, so this call finds it still running. The view was
  // moved away first, which shows that the settings open again.
  check();
  EXPECT_EQ(w.s.nav.current_view.get_untracked(), View::Settings);
  EXPECT_EQ(checks, before + 1);
  // The effect refers to the local counter, so it is ended while that variable still exists.
  counter.dispose();
}

TEST(NavigationHistory, StepsMoveBetweenTheStacksAndAnEmptyStackChangesNothing) {
  AmWorld w;
  const state::NavigationState& nav = w.s.nav;
  // Both flags start as true, so finding them false after the binding is installed shows that it
  // wrote them at once from the empty stacks.
  state::Signal<bool> back = w.scope.run([] { return reactive::create_signal(true); });
  state::Signal<bool> forward = w.scope.run([] { return reactive::create_signal(true); });
  w.scope.run([&] {
    install_history_enabled_binding(back, nav.back_history);
    install_history_enabled_binding(forward, nav.forward_history);
  });
  EXPECT_FALSE(back.get_untracked());
  EXPECT_FALSE(forward.get_untracked());
  EXPECT_FALSE(history_step(nav, HistoryDirection::Back));
  EXPECT_FALSE(history_step(nav, HistoryDirection::Forward));
  // This signal shares its name with the function and is still unset: a step that finds nothing
  // must not raise it.
  EXPECT_FALSE(nav.history_step.get_untracked());

  // Overview, then Holdings (the recorder puts Overview on the back stack).
  nav.current_view.set(View::Holdings);
  // The test fills the stack itself. The enabled flag must follow at once, with no step taken.
  nav.back_history.set({View::Overview});
  EXPECT_TRUE(back.get_untracked());
  // Back takes Overview off the back stack, makes it current and puts Holdings on the forward
  // stack, so the two enabled flags swap.
  EXPECT_TRUE(history_step(nav, HistoryDirection::Back));
  EXPECT_EQ(nav.current_view.get_untracked(), View::Overview);
  EXPECT_EQ(nav.forward_history.get_untracked(), std::vector<View>{View::Holdings});
  EXPECT_TRUE(nav.history_step.get_untracked());
  EXPECT_FALSE(back.get_untracked());
  EXPECT_TRUE(forward.get_untracked());

  // Kept for comparison: a refused step must not push the current view onto the other stack.
  const auto forward_before = nav.forward_history.get_untracked();
  EXPECT_FALSE(history_step(nav, HistoryDirection::Back)) << "a second Back on a one-entry stack";
  EXPECT_EQ(nav.current_view.get_untracked(), View::Overview);
  EXPECT_EQ(nav.forward_history.get_untracked(), forward_before);

  // Undoes the Back: Holdings is current again and Overview is back on the back stack.
  EXPECT_TRUE(history_step(nav, HistoryDirection::Forward));
  EXPECT_EQ(nav.current_view.get_untracked(), View::Holdings);
  EXPECT_EQ(nav.back_history.get_untracked(), std::vector<View>{View::Overview});
}

}  // namespace
}  // namespace vek::app::window
