#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/platform/ui_waker.h"
#include "app/logic/kit/toast/notifications.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/settings/frame.h"
#include "app/logic/pages/settings/pages.h"
#include "app/logic/pages/settings/sections.h"
#include "app/logic/support/config/config.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/view_switch.h"
#include "core/config/readers.h"
#include "data/clock.h"
#include "data/search/index.h"
#include "reactive/reactive.h"

namespace vek::app::settings {
namespace {

using core::config::ConfigValue;
using core::config::LayeredConfig;
using state::View;

// The window's state, the settings page's signals and one bound switch, as a page holds
// them; saves go through a writer the test controls, toasts into a sink of the test's.
class SettingsFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panic_hook::set_main_thread();
    toasts = std::make_shared<toast::ToastSink>(nullptr, std::make_shared<data::ManualClock>());
    // A test that ran before may hold the process-wide sink for the rest of the run: then
    // read from that one, emptied first, and leave it installed.
    owns_sink = toast::install(toasts);
    if (!owns_sink) {
      toasts = toast::installed();
      toasts->take();
    }
    scope = reactive::Scope::root().child();
    scope.run([&] {
      s = state::AppState::create_empty();
      s.nav.current_view.set(View::Settings);
    });
  }
  void TearDown() override {
    scope.dispose();
    if (owns_sink) toast::release(toasts);
  }

  // Builds the page's signals and effects, with a switch bound to `key` (on).
  void build(const std::string& key = "notifications.price_refresh") {
    scope.run([&] {
      f = create_frame_signals(s.nav, s.prefs, s.flows);
      install_frame_effects(f, s.keys.keymap, [this](const std::vector<std::string>& names) {
        loads.push_back(names);
        return core::keymap::Keymap{};
      });
      price = reactive::create_signal(true);
      bind_live_switch(f.draft, f.config, price, true, key);
    });
  }

  SaveActions saving(std::vector<SaveFailure> failures) {
    SaveActions a;
    a.write = [this, failures](const Changes&) {
      ++writes;
      return failures;
    };
    a.reload = [this] {
      ++reloads;
      return f.config.get_untracked();
    };
    a.switch_vault = [this] { ++vault_switches; };
    return a;
  }

  std::vector<std::string> toast_titles() {
    for (const auto& t : toasts->take()) seen.push_back(t.title + (t.body ? " | " + *t.body : ""));
    return seen;
  }

  std::shared_ptr<toast::ToastSink> toasts;
  bool owns_sink = false;
  reactive::Scope scope;
  state::AppState s;
  SettingsFrameSignals f;
  reactive::Signal<bool> price;
  std::vector<std::vector<std::string>> loads;
  std::vector<std::string> seen;
  int writes = 0, reloads = 0, vault_switches = 0;
};

TEST_F(SettingsFrameTest, TheGuardHoldsBackEveryWayOutWhileEditsAreUnsaved) {
  build();
  // Clean: a section and a page change at once.
  select_section(f, SettingsSection::Search);
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::Search);
  EXPECT_TRUE(f.page_open.get_untracked());
  window::switch_view(s.nav, View::Holdings);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Holdings);
  window::switch_view(s.nav, View::Settings);

  // An edit: the dirty flag follows, a section choice and a page change open the dialog.
  price.set(false);
  EXPECT_TRUE(s.nav.settings_dirty.get_untracked());
  EXPECT_FALSE(nothing_to_save(f));
  select_section(f, SettingsSection::Notifications);
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::Search);
  EXPECT_TRUE(f.dialog_open.get_untracked());
  EXPECT_EQ(f.pending.get_untracked(), PendingNavigation::to_section(SettingsSection::Notifications));
  // The section already shown opens its page without asking.
  keep_editing(f);
  f.page_open.set(false);
  select_section(f, SettingsSection::Search);
  EXPECT_TRUE(f.page_open.get_untracked());
  EXPECT_FALSE(f.dialog_open.get_untracked());

  window::switch_view(s.nav, View::Holdings);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Settings);
  EXPECT_EQ(s.nav.view_request.get_untracked(), std::optional<View>(View::Holdings));
  EXPECT_TRUE(f.dialog_open.get_untracked());
  EXPECT_EQ(f.pending.get_untracked(), PendingNavigation::to_page(View::Holdings));

  // Keep editing drops the request: a later clean state goes nowhere by itself.
  keep_editing(f);
  EXPECT_FALSE(f.dialog_open.get_untracked());
  EXPECT_EQ(f.pending.get_untracked(), std::nullopt);
  EXPECT_EQ(s.nav.view_request.get_untracked(), std::nullopt);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Settings);
  EXPECT_FALSE(price.get_untracked());

  // A failing Save keeps the dialog and the page asked for; Discard then leaves with the
  // saved value back in the switch and in the live configuration.
  window::switch_view(s.nav, View::Holdings);
  guard_save(f, saving({{"notifications.price_refresh", "disk full"}}));
  EXPECT_TRUE(f.dialog_open.get_untracked());
  EXPECT_EQ(f.pending.get_untracked(), PendingNavigation::to_page(View::Holdings));
  EXPECT_EQ(reloads, 0);
  EXPECT_EQ(toast_titles().back(), "Couldn't save settings | notifications.price_refresh: disk full");
  guard_discard(f);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Holdings);
  EXPECT_EQ(s.nav.view_request.get_untracked(), std::nullopt);
  EXPECT_FALSE(f.dialog_open.get_untracked());
  EXPECT_TRUE(price.get_untracked());
  EXPECT_TRUE(toast::notification_enabled(f.config.get_untracked(), "price_refresh"));
  EXPECT_FALSE(s.nav.settings_dirty.get_untracked());

  // Save then leaves: written, reloaded, the vault switched, "Settings saved".
  window::switch_view(s.nav, View::Settings);
  price.set(false);
  select_section(f, SettingsSection::About);
  guard_save(f, saving({}));
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::About);
  EXPECT_FALSE(f.dialog_open.get_untracked());
  EXPECT_EQ(std::make_tuple(reloads, vault_switches), std::make_tuple(1, 1));
  EXPECT_EQ(toast_titles().back(), "Settings saved");
  EXPECT_FALSE(s.nav.settings_dirty.get_untracked());

  // Changing a value and back clears the flag: leaving no longer asks.
  price.set(true);
  EXPECT_TRUE(s.nav.settings_dirty.get_untracked());
  price.set(false);
  EXPECT_FALSE(s.nav.settings_dirty.get_untracked());
  EXPECT_TRUE(nothing_to_save(f));
  window::switch_view(s.nav, View::Overview);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Overview);
}

TEST_F(SettingsFrameTest, TheFooterSavesAndDiscardsWithoutLeaving) {
  build();
  price.set(false);
  save_changes(f, saving({{"notifications.price_refresh", "x"}, {"b", "y"}}));
  EXPECT_EQ(toast_titles().back(), "Couldn't save settings | notifications.price_refresh: x; b: y");
  EXPECT_TRUE(s.nav.settings_dirty.get_untracked());
  discard_changes(f);
  EXPECT_TRUE(price.get_untracked());
  EXPECT_TRUE(nothing_to_save(f));
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Settings);
}

// The save key saves as the footer's button does, and does nothing with nothing to save; a
// request made before the page was built is not taken for one.
TEST_F(SettingsFrameTest, TheSaveKeySavesAsTheButtonDoes) {
  s.nav.settings_save_request.set(3);
  build();
  scope.run([&] { install_save_key(f, s.nav.settings_save_request, saving({})); });
  EXPECT_EQ(writes, 0);
  s.nav.settings_save_request.set(4);
  EXPECT_EQ(writes, 0) << "nothing to save";
  EXPECT_TRUE(toast_titles().empty());
  price.set(false);
  EXPECT_FALSE(nothing_to_save(f));
  s.nav.settings_save_request.set(5);
  EXPECT_EQ(writes, 1);
  EXPECT_TRUE(nothing_to_save(f));
  EXPECT_EQ(toast_titles().back(), "Settings saved");
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Settings);
}

// Save shows the edits saved at once and writes them where the config writer runs, in the
// order asked; the outcome lands back on the window: a failure says so and the key is
// unsaved again, and the quit's write queues behind the saves before it.
TEST_F(SettingsFrameTest, SavesWriteAwayFromTheWindowInOrderAndAFailureUnsavesTheKey) {
  build();
  testing::TempDir dir;
  std::filesystem::path folder = dir.path();
  std::vector<std::function<void()>> posted, answers;
  SaveActions a;
  a.write = [&folder](const Changes& changes) { return write_changes(folder, changes); };
  a.reload = [&folder] { return config::load_or_empty(folder); };
  a.post = [&](std::function<void()> work) { posted.push_back(std::move(work)); };
  a.answer = [&](std::function<void()> work) { answers.push_back(std::move(work)); };
  const auto run_all = [](std::vector<std::function<void()>>& queue) {
    for (auto& work : std::exchange(queue, {})) work();
  };
  const auto stored = [&]() -> std::optional<bool> {
    const auto read =
        core::config::get_bool(config::load_or_empty(dir.path()), "notifications.price_refresh");
    return read.get() ? std::optional<bool>(*read.get()) : std::nullopt;
  };

  price.set(false);
  save_changes(f, a);
  EXPECT_TRUE(nothing_to_save(f)) << "shown saved at once";
  price.set(true);
  save_changes(f, a);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(dir / "user.toml")) << "nothing written on the window's thread";
  EXPECT_TRUE(toast_titles().empty());
  run_all(posted);
  EXPECT_EQ(stored(), std::optional<bool>(true)) << "the last Save wins";
  ASSERT_EQ(answers.size(), 2u);
  // An edit made while the files were written keeps its preview through the reload.
  price.set(false);
  run_all(answers);
  EXPECT_EQ(toast_titles(), (std::vector<std::string>{"Settings saved", "Settings saved"}));
  EXPECT_FALSE(toast::notification_enabled(f.config.get_untracked(), "price_refresh"));
  EXPECT_FALSE(nothing_to_save(f));

  // A folder that cannot be written: the failure comes back and the key is unsaved again.
  std::ofstream(dir / "blocked") << "x";
  folder = dir / "blocked" / "config";
  save_changes(f, a);
  EXPECT_TRUE(nothing_to_save(f));
  run_all(posted);
  run_all(answers);
  const std::vector<toast::Toast> said = toasts->take();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].title, "Couldn't save settings");
  EXPECT_EQ(said[0].body.value_or("").rfind("notifications.price_refresh: ", 0), 0u)
      << said[0].body.value_or("");
  EXPECT_FALSE(nothing_to_save(f));
  EXPECT_TRUE(s.nav.settings_dirty.get_untracked());
  // Saved again once the folder can be written: the word about the failure gives way to it.
  folder = dir.path();
  save_changes(f, a);
  run_all(posted);
  run_all(answers);
  const std::vector<toast::Toast> again = toasts->take();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].title, "Settings saved");
  EXPECT_EQ(again[0].subject, said[0].subject) << "the newer word replaces the older";
  EXPECT_TRUE(nothing_to_save(f));

  // The quit writes what is still pending behind a Save not yet written.
  price.set(true);
  save_changes(f, a);
  price.set(false);
  keep_pending_at_quit(f, a);
  ASSERT_EQ(posted.size(), 2u);
  run_all(posted);
  EXPECT_EQ(stored(), std::optional<bool>(false));
}

TEST_F(SettingsFrameTest, SectionRequestsAtTheBuildAndLater) {
  struct Case {
    std::optional<std::string> request;
    SettingsSection first;
  };
  for (const Case& c :
       {Case{"Network", SettingsSection::Network}, Case{"tags", SettingsSection::Appearance},
        Case{"AI Agents", SettingsSection::AiAgents}, Case{std::nullopt, SettingsSection::Appearance}}) {
    scope.run([&] {
      s.nav.settings_section.set(c.request);
      const SettingsFrameSignals built = create_frame_signals(s.nav, s.prefs, s.flows);
      EXPECT_EQ(built.section.get_untracked(), c.first) << c.request.value_or("none");
      EXPECT_EQ(s.nav.settings_section.get_untracked(), std::nullopt);
    });
  }
  build();
  price.set(false);
  s.nav.current_view.set(View::Overview);
  s.nav.settings_section.set(std::string("Sync"));
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::Sync);
  EXPECT_FALSE(f.dialog_open.get_untracked());
  EXPECT_EQ(s.nav.settings_section.get_untracked(), std::optional<std::string>("Sync"));
  s.nav.settings_section.set(std::string("sync"));
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::Sync);
}

// The page beside the narrowed list is one the list holds: typing moves it to the first
// section kept when the shown one drops out, and a request from elsewhere clears a search that
// would hide the section it opens.
TEST_F(SettingsFrameTest, TheShownSectionFollowsTheSearch) {
  build();
  struct Step {
    const char* typed;
    SettingsSection shown;
  };
  const Step steps[] = {
      {"", SettingsSection::Appearance},
      {"theme", SettingsSection::Appearance},  // still listed: stays
      {"yahoo", SettingsSection::Sync},        // gone: the only one kept
      {"SnapTrade", SettingsSection::Sync},    // Accounts comes first, Sync is still listed
      {"vim", SettingsSection::Keyboard},      // Keyboard before Holdings in the list
      {"zzqx", SettingsSection::Keyboard},     // nothing found: the page stays
      {"  Performance ", SettingsSection::Performance},
      {"", SettingsSection::Performance},  // cleared: every section back, no jump
  };
  for (const Step& step : steps) {
    f.query.set(step.typed);
    EXPECT_EQ(f.section.get_untracked(), step.shown) << "typed \"" << step.typed << "\"";
    EXPECT_FALSE(f.dialog_open.get_untracked());
  }

  // With an edit pending the page still follows, and the edit stays pending.
  price.set(false);
  f.query.set("yahoo");
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::Sync);
  EXPECT_FALSE(f.dialog_open.get_untracked());
  EXPECT_TRUE(s.nav.settings_dirty.get_untracked());
  price.set(true);

  // A request for a section the search hides clears the search; one it keeps leaves it.
  f.query.set("yahoo");
  s.nav.settings_section.set(std::string("Charts"));
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::Charts);
  EXPECT_EQ(f.query.get_untracked(), "");
  f.query.set("snaptrade");
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::Accounts);
  s.nav.settings_section.set(std::string("Sync"));
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::Sync);
  EXPECT_EQ(f.query.get_untracked(), "snaptrade");
}

// The list's keys walk the sections the search leaves, in list order, and stop at its ends;
// in one column the list stays shown until Enter opens the page.
TEST_F(SettingsFrameTest, TheListKeysWalkTheListedSections) {
  build();
  const components::table::NavHandle keys = section_keys(f, nullptr);
  const auto down = [&](ptrdiff_t by) { (*keys.move_by)(by); };
  f.query.set("snaptrade");
  ASSERT_EQ(f.section.get_untracked(), SettingsSection::Accounts);
  down(1);
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::Sync);
  down(1);
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::Sync) << "the last one listed stays";
  down(-5);
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::Accounts);
  f.query.set("");
  (*keys.last)();
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::About);
  (*keys.page)(-1.0);
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::Accounts) << "twelve rows up the list";
  (*keys.first)();
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::Appearance);

  f.page_open.set(false);
  down(1);
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::Notifications);
  EXPECT_FALSE(f.page_open.get_untracked()) << "the one-column list stays";
  (*keys.open)();
  EXPECT_TRUE(f.page_open.get_untracked());

  // With an edit unsaved a key asks first, as a click does.
  price.set(false);
  down(1);
  EXPECT_TRUE(f.dialog_open.get_untracked());
  EXPECT_EQ(f.section.get_untracked(), SettingsSection::Notifications);
}

TEST_F(SettingsFrameTest, WidthBandsAndTheKeymapFollowingItsNames) {
  EXPECT_FALSE(is_narrow(720));
  EXPECT_TRUE(is_narrow(719));
  EXPECT_TRUE(is_narrow(0));
  EXPECT_FALSE(width_moved(800, 800.4));
  EXPECT_TRUE(width_moved(800, 800.6));

  build();
  EXPECT_TRUE(loads.empty());
  auto set_keymap = [&](std::optional<ConfigValue> value) {
    f.config.update([&](LayeredConfig& c) {
      if (value) core::config::set_dotted(c.user, "keymap", *value);
      core::config::set_dotted(c.user, "ui.theme", std::string("Light Vek"));
    });
  };
  set_keymap(std::nullopt);                     // an unrelated change
  set_keymap(ConfigValue(std::string("vim")));  // not a list: no names either
  EXPECT_TRUE(loads.empty());
  core::config::ConfigArray vim{ConfigValue(std::string("vim"))};
  set_keymap(ConfigValue(vim));
  set_keymap(ConfigValue(vim));
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0], std::vector<std::string>{"vim"});
  EXPECT_EQ(configured_keymaps(f.config.get_untracked()), std::vector<std::string>{"vim"});
}

TEST(SettingsSearch, TheListKeepsTheSectionsTheQueryFinds) {
  auto listed = [](std::string_view query) {
    std::vector<std::string> out;
    for (const NavGroup& g : filter_sections(query)) {
      for (SettingsSection s : g.sections)
        out.push_back(std::string(g.heading) + "/" + std::string(section_label(s)));
    }
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(listed("  ").size(), kSectionCount);
  EXPECT_EQ(filter_sections("").size(), 4u);
  EXPECT_EQ(listed("Vim mode"), V{"General/Keyboard"});
  EXPECT_EQ(listed("vim"), (V{"General/Keyboard", "Views/Holdings"}));
  EXPECT_EQ(listed("Yahoo"), V{"Data & Accounts/Sync"});
  EXPECT_EQ(listed("SnapTrade"), (V{"Data & Accounts/Accounts", "Data & Accounts/Sync"}));
  EXPECT_EQ(listed("Theme"), V{"General/Appearance"});
  EXPECT_EQ(listed("theme"), (V{"General/Appearance", "Views/Allocation"}));
  EXPECT_EQ(listed("THEME"), V{});
  EXPECT_EQ(listed("Performance"), (V{"Views/Performance", "Privacy & System/Usage"}));
  EXPECT_TRUE(filter_sections("zzqx").empty());
}

TEST(SettingsSearch, LabelsAndDots) {
  for (SettingsSection s : all_sections()) EXPECT_EQ(section_from_label(section_label(s)), s);
  EXPECT_EQ(section_from_label("Ai Agents"), std::nullopt);
  EXPECT_EQ(sync_nav_dot(std::nullopt), NavDot::None);
  EXPECT_EQ(sync_nav_dot(std::string("Reconnect")), NavDot::Warning);
  EXPECT_EQ(about_nav_dot(std::nullopt, 0), NavDot::None);
  EXPECT_EQ(about_nav_dot(state::ReleaseStatus{0}, 0), NavDot::None);
  EXPECT_EQ(about_nav_dot(state::ReleaseStatus{1}, 0), NavDot::Warning);
  EXPECT_EQ(about_nav_dot(state::ReleaseStatus{2}, 3), NavDot::Negative);
  EXPECT_EQ(about_nav_dot(std::nullopt, 2), NavDot::Warning);
}

TEST(SettingsPages, SearchPageTexts) {
  EXPECT_EQ(document_count_text(std::nullopt), "\u2014");
  EXPECT_EQ(document_count_text(0), "0");
  EXPECT_EQ(document_count_text(1), "0");
  EXPECT_EQ(document_count_text(42), "41");
  EXPECT_EQ(index_location_text(false, std::filesystem::path("/d")), "unavailable (no data directory)");
  EXPECT_EQ(index_location_text(true, std::nullopt), "auto");
  EXPECT_EQ(index_location_text(true, std::filesystem::path("/d")), "/d/index");

  std::map<std::string, std::string> vars{{"VEK_DATA_DIR", "/data/vek"}, {"HOME", "/home/u"}};
  data::Env env;
  env.var = [&](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  env.user_db_home = [] { return std::optional<std::string>(); };
  EXPECT_EQ(search_data_dir(env), std::filesystem::path("/data/vek"));
  vars.erase("VEK_DATA_DIR");
  EXPECT_EQ(search_data_dir(env), std::filesystem::path("/home/u/.local/share/vek"));

  LayeredConfig c;
  EXPECT_EQ(cache_size_text(c), "200");
  EXPECT_EQ(cache_ttl_text(c), "300");
  core::config::set_dotted(c.user, "search.prefix_cache_size", ConfigValue(int64_t{0}));
  core::config::set_dotted(c.user, "search.prefix_cache_ttl_sec", ConfigValue(std::string("soon")));
  EXPECT_EQ(cache_size_text(c), "200");
  EXPECT_EQ(cache_ttl_text(c), "300");
  core::config::set_dotted(c.user, "search.prefix_cache_size", ConfigValue(int64_t{64}));
  EXPECT_EQ(cache_size_text(c), "64");

  EXPECT_TRUE(notification_switch_on(c, "notifications.export"));
  core::config::set_dotted(c.user, "notifications.export", ConfigValue(std::string("no")));
  EXPECT_TRUE(notification_switch_on(c, "notifications.export"));
  core::config::set_dotted(c.user, "notifications.export", ConfigValue(false));
  EXPECT_FALSE(notification_switch_on(c, "notifications.export"));
}

// The count the Search page shows follows the index: an import's securities, once the
// index commits them, show while the page stays open; a page gone is told nothing more.
TEST(SettingsPages, TheIndexedDocumentsFollowEachCommitWhileThePageLives) {
  testing::TempDir dir;
  auto opened = data::search::Index::open(dir.path());
  ASSERT_TRUE(opened.ok()) << opened.error().fmt();
  const std::shared_ptr<data::search::Index> index = opened->index;
  ASSERT_TRUE(index->write_schema_version());
  ASSERT_TRUE(index->commit());

  // The window's thread: a wake queues the call until the test runs it.
  struct Waker final : platform::UiWaker {
    std::function<void()> on_main;
    std::vector<std::function<void()>>* queue = nullptr;
    void wake() override { queue->push_back(on_main); }
  };
  std::vector<std::function<void()>> queued;
  auto shared = std::make_shared<state::SharedHandles>();
  shared->search_document_count = [index] { return index->document_count(); };
  shared->watch_search_commits = [index](std::function<void()> told) {
    return index->watch_commits(std::move(told));
  };
  shared->main_thread_waker = [&queued](std::function<void()> on_main) {
    auto w = std::make_shared<Waker>();
    w->on_main = std::move(on_main);
    w->queue = &queued;
    return std::shared_ptr<platform::UiWaker>(w);
  };
  SettingsContext ctx;
  ctx.shared = shared;
  reactive::Scope page = reactive::Scope::root().child();
  const auto count = page.run([&] { return live_document_count(ctx); });
  EXPECT_EQ(document_count_text(count.get_untracked()), "0");

  ASSERT_TRUE(
      index->add_security_doc(core::SecurityId("AAPL"), "AAPL", "Apple Inc.", core::SecurityKind::Held));
  ASSERT_TRUE(
      index->add_security_doc(core::SecurityId("MSFT"), "MSFT", "Microsoft", core::SecurityKind::Held));
  ASSERT_TRUE(index->commit());
  ASSERT_EQ(queued.size(), 1u) << "the commit wakes the window's thread";
  EXPECT_EQ(document_count_text(count.get_untracked()), "0") << "read there, not on the committing thread";
  for (auto& run : std::exchange(queued, {})) run();
  EXPECT_EQ(document_count_text(count.get_untracked()), "2");

  page.dispose();
  ASSERT_TRUE(index->add_security_doc(core::SecurityId("TSLA"), "TSLA", "Tesla", core::SecurityKind::Held));
  ASSERT_TRUE(index->commit());
  EXPECT_TRUE(queued.empty()) << "a page gone is told nothing";
}

}  // namespace
}  // namespace vek::app::settings
