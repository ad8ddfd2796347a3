/*
 * Runs the effects that save preferences against a real folder and checks the files, toasts and
 * log lines that result. In most tests a signal is set, the effect writes within that same call,
 * and written() reads user.toml into `last` and deletes it, so the next call reports only newer
 * writes. What is set before installation counts as the state at start-up, and what is set after
 * it as a change. Research controls and chart kinds go to a save callback instead of a file. The
 * last two tests install the effects together through install_root_effects, without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "app/logic/pages/holdings/saved_view_tracking.h"
#include "app/logic/support/config/preferences.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/allocation/chart_kinds.h"
#include "app/logic/window/effects/preference_effects.h"
#include "app/logic/window/effects/root_effects.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/readers.h"
#include "data/config/config_store.h"
#include "log/log.h"

namespace vek::app::window {
namespace {

using namespace std::chrono_literals;
using core::config::LayeredConfig;
using state::AppState;
using state::RecentSecurity;
using state::SessionDimension;
using state::SessionFilter;

// A configuration folder of its own, the state's reactive scope, and a toast sink on a
// clock the test moves.
struct PreferenceFixture : ::testing::Test {
  void SetUp() override {
    // Opening a file for writing does not create its parent folder, so the folder has to exist
    // before a test writes local.toml.
    std::filesystem::create_directories(folder());
    home.env.set("VEK_CONFIG_DIR", folder().string());
    scope = reactive::Scope::root().child();
    s = scope.run([] { return AppState::create_empty(); });
  }
  void TearDown() override { scope.dispose(); }

  std::filesystem::path folder() const { return home.home() / "config"; }
  std::filesystem::path user_toml() const { return folder() / "user.toml"; }
  // No poster is set here, so writes run inside the signal's set call and a test can look at the
  // file straight afterwards.
  ConfigWriteTarget target() const { return {folder(), toasts}; }

  // `loaded` stands for what the tables held at start-up. The effects compare the signals with it
  // on their first run, so a test that sets signals beforehand passes matching tables unless it
  // wants a write.
  void install(const LoadedPreferences& loaded = {}) {
    scope.run([&] { install_preference_effects(s, target(), loaded); });
  }
  // The layers as the files hold them now.
  LayeredConfig on_disk() const {
    auto layers = data::config::read_layers(folder());
    EXPECT_TRUE(layers.ok());
    return layers.ok() ? *layers : LayeredConfig{};
  }
  // True when something wrote user.toml since the last call; a write recreates the file.
  bool written() {
    bool exists = std::filesystem::exists(user_toml());
    // Read before the file is removed, or `last` would miss the new values. When nothing was
    // written, `last` keeps the layers of the previous write.
    if (exists) last = on_disk();
    std::filesystem::remove(user_toml());
    return exists;
  }
  // Makes every write fail: the folder's place is taken by a file (a read-only folder does
  // not stop root, which runs the tests here).
  void break_folder() {
    // The folder has to go first, since a file cannot be opened for writing at a path that is a
    // directory.
    std::filesystem::remove_all(folder());
    std::ofstream(folder()) << "not a folder";
  }

  testing::TempHome home;
  reactive::Scope scope;
  AppState s;
  // Shared with the toast sink, so advancing it is what lets the ten-second toast interval pass.
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  std::shared_ptr<toast::ToastSink> toasts = std::make_shared<toast::ToastSink>(nullptr, clock);
  LayeredConfig last;
};

TEST_F(PreferenceFixture, AUiTableIsWrittenWholeOnlyWhenAValueReallyChanges) {
  install();
  EXPECT_FALSE(written()) << "the installing run writes nothing when the signals match the table";

  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<bool(const core::config::UiConfig&)> holds;
  };
  // Each row moves a value away from its default. The hide-amounts row must stay first, because
  // the loop expects that value to be true after every row.
  const Case cases[] = {
      {"hide amounts", [&] { s.prefs.hide_amounts.set(true); }, [](auto& ui) { return ui.hide_amounts; }},
      {"font", [&] { s.prefs.ui_font_family.set("Inter"); },
       [](auto& ui) { return ui.font_family == "Inter"; }},
      {"overview section", [&] { s.prefs.sidebar_overview_expanded.set(false); },
       [](auto& ui) { return !ui.sidebar_overview_expanded; }},
      {"charts section", [&] { s.prefs.sidebar_charts_expanded.set(false); },
       [](auto& ui) { return !ui.sidebar_charts_expanded; }},
      {"tags section", [&] { s.prefs.sidebar_tags_expanded.set(false); },
       [](auto& ui) { return !ui.sidebar_tags_expanded; }},
      {"exclude cash", [&] { s.prefs.allocation_exclude_cash.set(true); },
       [](auto& ui) { return ui.allocation_exclude_cash; }},
  };
  for (const auto& c : cases) {
    c.change();
    ASSERT_TRUE(written()) << c.name;
    // The previous file was deleted, so a value set by an earlier row can be here only if this
    // write carried it again.
    auto ui = config::ui_config_from_config(last);
    EXPECT_TRUE(c.holds(ui)) << c.name;
    // The whole table: what earlier cases changed is still there.
    EXPECT_TRUE(ui.hide_amounts) << c.name;
    c.change();
    EXPECT_FALSE(written()) << c.name << ": the same value again writes nothing";
  }
  // Back to the default value: this too has to be written, not left out as unchanged.
  s.prefs.hide_amounts.set(false);
  ASSERT_TRUE(written());
  EXPECT_FALSE(config::ui_config_from_config(last).hide_amounts);
}

TEST_F(PreferenceFixture, ASignalThatDiffersFromTheLoadedTableIsWrittenAtOnce) {
  // Set before installation while the loaded table still has the default, so the first run finds a
  // difference and writes.
  s.prefs.hide_amounts.set(true);
  install();
  ASSERT_TRUE(written());
  EXPECT_TRUE(config::ui_config_from_config(last).hide_amounts);
}

TEST_F(PreferenceFixture, PreviewedThemesWaitUntilThePickerCloses) {
  install();
  auto theme = [](const char* name) {
    auto t = core::theme::built_in_default();
    t.name = name;
    return t;
  };
  const std::string opened_with = s.prefs.theme.get_untracked().name;
  s.prefs.theme_picker_open.set(true);
  // Five changes while the picker is open. Only the last should reach the file, once it closes.
  for (const char* name : {"A", "B", "C", "D", "E"}) s.prefs.theme.set(theme(name));
  EXPECT_FALSE(written()) << "previews are not written";
  s.prefs.theme_picker_open.set(false);
  ASSERT_TRUE(written());
  EXPECT_EQ(config::ui_config_from_config(last).theme, "E");

  // Back to the first theme through the picker: one write when it closes.
  s.prefs.theme_picker_open.set(true);
  s.prefs.theme.set(theme(opened_with.c_str()));
  // Ends on E, the theme last written, after passing through another. written() has deleted the
  // file by now, so the effect must be comparing with what it remembers and not with the file.
  s.prefs.theme.set(theme("E"));
  s.prefs.theme_picker_open.set(false);
  EXPECT_FALSE(written()) << "closing on the theme it opened with writes nothing";
}

TEST_F(PreferenceFixture, FailedWritesWarnEachTimeAndToastOncePerTenSeconds) {
  install();
  // Done after installation, so the failures below come from the changes and not from the first
  // run.
  break_folder();
  vek::log::Capture log;
  s.prefs.hide_amounts.set(true);
  s.prefs.hide_amounts.set(false);
  s.prefs.palette_favorites.set({"cmd.refresh"});  // another table, the same toast key
  EXPECT_EQ(log.count("failed to persist ui config: "), 2u);
  EXPECT_EQ(log.count("failed to persist palette config: "), 1u);
  // Three writes failed at the same instant, each with its own log line, but they share one toast.
  auto shown = toasts->take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Couldn't save setting");
  EXPECT_EQ(shown[0].body, "Your change may not survive a restart.");
  EXPECT_EQ(shown[0].kind, toast::ToastKind::Error);

  clock->advance(9s);
  // Nine seconds after the shown toast this failure stays silent. It does not restart the interval
  // either, or the one a second later would be silent too.
  s.prefs.hide_amounts.set(true);
  EXPECT_TRUE(toasts->take().empty());
  clock->advance(1s);
  s.prefs.hide_amounts.set(false);
  EXPECT_EQ(toasts->take().size(), 1u) << "ten seconds after the shown toast";

  // The search table only logs.
  s.prefs.search_favorites.set({"AAPL"});
  EXPECT_EQ(log.count("failed to persist search config: "), 1u);
  EXPECT_TRUE(toasts->take().empty());
  // Well past the interval, so the missing toast cannot be put down to the ten-second limit.
  clock->advance(20s);
  s.prefs.search_favorites.set({"MSFT"});
  EXPECT_TRUE(toasts->take().empty());
}

TEST_F(PreferenceFixture, AFavouriteAddedAfterAnEditKeepsTheEdit) {
  LoadedPreferences loaded;
  // The value at start-up, which differs from the one edited in below. Finding "auto" in the
  // written table would mean that the effect had used its stale copy.
  loaded.search.index_path = "auto";
  install(loaded);
  // Edited since start-up; the configuration signal follows the files.
  std::ofstream(folder() / "local.toml") << "[search]\nindex_path = \"/srv/index\"\nprefix_cache_size = 500\n"
                                            "prefix_cache_ttl_sec = 60\nrebuild_on_mismatch = false\n";
  // Nothing watches the files in this test, so the signal is brought up to date by hand.
  s.prefs.config.set(on_disk());
  s.prefs.search_favorites.set({"AAPL"});
  ASSERT_TRUE(written());
  // Looks at the user layer alone. In the merged layers the edited values would show up through
  // local.toml even if the write had dropped them.
  const auto* search = core::config::get_dotted(last.user, "search");
  ASSERT_NE(search, nullptr);
  const auto& t = *search->as_table();
  EXPECT_EQ(t.at("index_path"), core::config::ConfigValue("/srv/index")) << "written as text";
  EXPECT_EQ(t.at("prefix_cache_size"), core::config::ConfigValue(int64_t{500}));
  EXPECT_EQ(t.at("prefix_cache_ttl_sec"), core::config::ConfigValue(int64_t{60}));
  EXPECT_EQ(t.at("rebuild_on_mismatch"), core::config::ConfigValue(false));
  EXPECT_EQ(t.at("favorites"), core::config::ConfigValue(core::config::ConfigArray{"AAPL"}));
}

TEST(SearchTable, ACacheSizeTomlCannotHoldFailsTheBuild) {
  core::config::SearchConfig search;
  // 2^63 is one more than INT64_MAX, the largest integer a signed 64-bit TOML value can hold. The
  // limit itself is accepted below.
  search.prefix_cache_size = uint64_t{1} << 63;
  auto built = search_table(search);
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error().message, "u64 value was too large");
  search.prefix_cache_size = INT64_MAX;
  EXPECT_TRUE(search_table(search).ok());
}

TEST_F(PreferenceFixture, MotionScalesThatDifferOnlyByRoundingAreEqual) {
  install();
  auto motion = s.prefs.motion.get_untracked();
  motion.scale += 1e-17;
  s.prefs.motion.set(motion);
  EXPECT_FALSE(written());
  motion.scale = 0.5;
  s.prefs.motion.set(motion);
  ASSERT_TRUE(written());
  // 0.5 has an exact binary form, so the value read back can be compared without a tolerance.
  EXPECT_EQ(core::config::get_motion(last).value_or({}).scale, 0.5);
}

TEST_F(PreferenceFixture, OpeningSecuritiesKeepsTheFiveLatestOnceEach) {
  install();
  // Six opens for a list of five: the list runs from oldest to newest, so META pushes out AAPL at
  // the front.
  for (const char* symbol : {"AAPL", "MSFT", "NVDA", "AMZN", "GOOG", "META"})
    s.subject.open_security.set(RecentSecurity{symbol, std::string(symbol) + " Inc", "detail"});
  // Matches MSFT whatever the case, and the entry keeps its place at the front instead of moving
  // to the end. The blank symbol after it adds nothing.
  s.subject.open_security.set(RecentSecurity{"msft", "", {}});
  s.subject.open_security.set(RecentSecurity{"  ", "", {}});
  std::vector<std::string> symbols;
  for (const auto& r : s.prefs.recent_securities.get_untracked()) symbols.push_back(r.symbol);
  EXPECT_EQ(symbols, (std::vector<std::string>{"MSFT", "NVDA", "AMZN", "GOOG", "META"}));
  ASSERT_TRUE(written());
  auto sidebar = config::sidebar_config_from_config(last);
  ASSERT_EQ(sidebar.recent_securities.size(), 5u);
  EXPECT_EQ(sidebar.recent_securities.back(), (core::config::RecentSecurityConfig{"META", "META Inc"}));
}

// With a poster the window's thread only queues: each queued write takes the table as it is
// when it runs, so quick opens in a row are one write of the newest list.
TEST_F(PreferenceFixture, PostedWritesLeaveTheCallerAndQuickChangesMakeOneWrite) {
  std::vector<std::function<void()>> queued;
  ConfigWriteTarget posting = target();
  // Only stores the write, so the test decides when each one runs.
  posting.post = [&](std::function<void()> write) { queued.push_back(std::move(write)); };
  scope.run([&] { install_preference_effects(s, posting, {}); });
  for (const char* symbol : {"AAPL", "MSFT", "NVDA"})
    s.subject.open_security.set(RecentSecurity{symbol, symbol, {}});
  s.prefs.hide_amounts.set(true);
  EXPECT_FALSE(written()) << "nothing is written on the caller's thread";
  // Three opens and one setting: every change queues a write of its own, and they are merged only
  // when they run.
  ASSERT_EQ(queued.size(), 4u);

  // Queued by the AAPL open, but it reads the table now, when the list already holds all three
  // symbols.
  queued.front()();
  ASSERT_TRUE(written());
  const auto sidebar = config::sidebar_config_from_config(last);
  ASSERT_EQ(sidebar.recent_securities.size(), 3u) << "the first write takes the newest list";
  EXPECT_EQ(sidebar.recent_securities.back().symbol, "NVDA");
  queued[1]();
  queued[2]();
  EXPECT_FALSE(written()) << "the writes queued behind it have nothing left to write";
  // The settings table is separate from the sidebar's, so the earlier writes did not cover this
  // one.
  queued[3]();
  ASSERT_TRUE(written());
  EXPECT_TRUE(config::ui_config_from_config(last).hide_amounts);
}

TEST_F(PreferenceFixture, ALoadedProfileNamesEntriesSavedWithoutOne) {
  // Three cases: no name, a name that only repeats the symbol, and a real name. The first two
  // count as unnamed.
  s.prefs.recent_securities.set({{"AAPL", "", {}}, {"aapl", "AAPL", {}}, {"MSFT", "Microsoft", {}}});
  // The loaded sidebar holds the same three entries as the signal, so installing has nothing to
  // write.
  install({.sidebar = {{}, {{"AAPL", ""}, {"aapl", "AAPL"}, {"MSFT", "Microsoft"}}}});
  EXPECT_FALSE(written());
  auto profile = [](const char* symbol, const char* name) {
    auto p = std::make_shared<core::CompanyOverview>();
    p->symbol = symbol;
    p->name = name;
    return std::optional<std::shared_ptr<const core::CompanyOverview>>(p);
  };
  // One profile fills both the AAPL and the aapl entry, as symbols are matched without regard to
  // case.
  s.subject.security_profile.set(profile("AAPL", "Apple Inc."));
  s.subject.security_profile.set(profile("MSFT", "Microsoft Corporation"));
  auto list = s.prefs.recent_securities.get_untracked();
  EXPECT_EQ(list[0].name, "Apple Inc.");
  EXPECT_EQ(list[1].name, "Apple Inc.");
  EXPECT_EQ(list[2].name, "Microsoft") << "a name of its own stays";
  ASSERT_TRUE(written());
  EXPECT_EQ(config::sidebar_config_from_config(last).recent_securities[0].name, "Apple Inc.");
}

TEST_F(PreferenceFixture, TheSessionFilterIsWrittenOnlyAfterStartUpAndWhenAsked) {
  const SessionFilter sector{SessionDimension::Sector, "sector:tech", "Technology"};
  // Set before installation, as a filter restored at start-up would be.
  s.holdings.session_filter.set(sector);
  install();
  EXPECT_FALSE(written()) << "the first run only remembers";

  s.holdings.session_filter.set(SessionFilter{SessionDimension::AccountType, "rrsp", "RRSP"});
  ASSERT_TRUE(written());
  // The saved text joins the dimension, the key and the label with bars.
  EXPECT_EQ(core::config::get_string(last, "allocation.last_session_filter").value_or(""),
            "account_type|rrsp|RRSP");

  // Persistence off: changes are remembered but not written.
  std::ofstream(folder() / "local.toml") << "[allocation]\nsession_filter_persist = false\n"
                                            "session_filter_clear_on_view_switch = true\n";
  // The effects take the two switches from the configuration signal, so the new file has no effect
  // until this is set.
  s.prefs.config.set(on_disk());
  // Differs from the filter written last, so a write would be due here if persistence were on.
  s.holdings.session_filter.set(sector);
  EXPECT_FALSE(written());

  // Leaving the holdings page clears the filter; moving between other pages does not.
  s.nav.current_view.set(state::View::Holdings);
  s.nav.current_view.set(state::View::Overview);
  EXPECT_FALSE(s.holdings.session_filter.get_untracked());
  s.holdings.session_filter.set(sector);
  // Goes from Overview to Chart. The clearing depends on the view being left, so a filter set away
  // from the holdings page survives.
  s.nav.current_view.set(state::View::Chart);
  EXPECT_TRUE(s.holdings.session_filter.get_untracked());

  // With persistence on again, the clearing writes the empty text.
  std::ofstream(folder() / "local.toml") << "[allocation]\nsession_filter_clear_on_view_switch = true\n";
  // Opening the file again replaced its whole content, so the line that turned persistence off is
  // gone and the default applies.
  s.prefs.config.set(on_disk());
  s.nav.current_view.set(state::View::Holdings);
  s.nav.current_view.set(state::View::Tags);
  ASSERT_TRUE(written());
  // The "?" keeps a key that was never written from passing for a cleared filter.
  EXPECT_EQ(core::config::get_string(last, "allocation.last_session_filter").value_or("?"), "");
}

TEST_F(PreferenceFixture, PaletteListsWriteBothListsAndNothingWhenUnchanged) {
  s.prefs.palette_favorites.set({"a"});
  // The loaded lists match the signals, so the first run has no difference to write.
  install({.palette = {{"a"}, {}}});
  EXPECT_FALSE(written());
  s.prefs.palette_favorites.set({"a"});
  EXPECT_FALSE(written()) << "the list it already holds";
  s.prefs.palette_favorites.set({"a", "b"});
  s.prefs.palette_recents.set({"c"});
  ASSERT_TRUE(written());
  // `last` comes from the write for the recents, which must carry the changed favourites as well.
  auto palette = config::palette_config_from_config(last);
  EXPECT_EQ(palette.favorites, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(palette.recents, (std::vector<std::string>{"c"}));
}

TEST_F(PreferenceFixture, ResearchControlsAreSavedAsOneJsonRowOnEveryChange) {
  std::vector<std::pair<std::string, std::string>> saved;
  scope.run([&] {
    install_research_controls_effect(
        s.layout, [&](std::string key, std::string value) { saved.emplace_back(key, value); });
  });
  ASSERT_EQ(saved.size(), 1u) << "the installing run writes";
  // One entry for each kind, as their JSON forms differ: Related is a bare string, Tag an object
  // with the id, and AdHoc an object with the tickers.
  s.layout.peer_sets.set({{"AAPL", {state::PeerSetChoice::Kind::Related, {}, {}}},
                          {"MSFT", {state::PeerSetChoice::Kind::Tag, "tag-1", {}}},
                          {"NVDA", {state::PeerSetChoice::Kind::AdHoc, {}, {"AMD", "INTC"}}}});
  // Ranges and frequencies are held as numbers but saved by name: 4 becomes "Max", and 2 in the
  // next call becomes "Ttm".
  s.layout.security_price_range.set(4);
  s.layout.security_statement_freq.set(2);
  s.layout.financials_metrics.set({"revenue"});
  // The quotes inside the value check that it is escaped in the row.
  s.layout.valuation_multiple.set("pe \"ltm\"");
  // One save at installation and one for each of the five changes. Nothing is merged, and each row
  // holds the whole state.
  ASSERT_EQ(saved.size(), 6u);
  EXPECT_EQ(saved.back().first, "security.module_state");
  EXPECT_EQ(
      saved.back().second,
      R"({"range":"Max","freq":"Ttm","financials_metrics":["revenue"],"valuation_multiple":"pe \"ltm\"",)"
      R"("peer_sets":{"AAPL":"Related","MSFT":{"Tag":"tag-1"},"NVDA":{"AdHoc":["AMD","INTC"]}},)"
      R"("scatter_x":"rev_cagr_3y","scatter_y":"tev_ebitda","header_stats_minimized":false})");
}

TEST_F(PreferenceFixture, AllocationChartKindsAreSavedByNameAsTheyChangeAndNotAtInstall) {
  std::vector<std::pair<std::string, std::string>> saved;
  s.layout.allocation_chart_kind.set(2);  // as a start that read "treemap"
  scope.run([&] {
    install_allocation_chart_kind_effects(
        s.layout, [&](std::string key, std::string value) { saved.emplace_back(key, value); });
  });
  EXPECT_TRUE(saved.empty()) << "what was read is not written back";
  s.layout.allocation_chart_kind.set(2);
  EXPECT_TRUE(saved.empty()) << "the kind it already holds";
  // The two charts take turns, which shows that each change saves only its own key and that the
  // saves keep their order.
  s.layout.allocation_chart_kind.set(1);
  s.layout.allocation_sector_chart_kind.set(2);
  s.layout.allocation_chart_kind.set(0);
  EXPECT_EQ(saved,
            (std::vector<std::pair<std::string, std::string>>{{"allocation.chart_kind", "bar"},
                                                              {"allocation.sector_chart_kind", "treemap"},
                                                              {"allocation.chart_kind", "donut"}}));
}

TEST(AllocationChartKinds, NamesReadBackAndUnknownRowsLeaveTheDefault) {
  for (size_t kind = 0; kind < 3; ++kind)
    EXPECT_EQ(allocation::chart_kind_from_name(allocation::chart_kind_name(kind)), kind);
  // A number outside the three kinds gets the name of kind 0.
  EXPECT_EQ(allocation::chart_kind_name(7), "donut");
  // Names must match exactly: another case, a trailing space or the number as text gives no kind,
  // which leaves the choice of a default to the caller.
  for (std::string_view text : {"", "Treemap", "2", "treemap ", "pie"})
    EXPECT_EQ(allocation::chart_kind_from_name(text), std::nullopt) << text;
}

}  // namespace
}  // namespace vek::app::window

namespace vek::app::window {
namespace {

// The installer over a configuration folder found the way a run finds it.
TEST(RootEffects, PreferencesReachUserTomlInTheXdgFolderAndFailuresToastOncePerTenSeconds) {
  testing::TempHome home;
  // The folder is looked up from this variable, with "vek" added below it, so it must be set
  // before config_folder() is called.
  home.env.set("XDG_CONFIG_HOME", (home.home() / "xdg").string());
  const auto folder = data::config::config_folder();
  ASSERT_EQ(folder, home.home() / "xdg" / "vek");
  std::filesystem::create_directories(folder);
  const auto user_toml = folder / "user.toml";

  auto scope = reactive::Scope::root().child();
  auto s = scope.run([] { return AppState::create_empty(); });
  auto clock = std::make_shared<data::ManualClock>();
  auto toasts = std::make_shared<toast::ToastSink>(nullptr, clock);
  int drains = 0;
  scope.run([&] {
    RootEffectsInput in;
    in.config_writes = {folder, toasts};
    // Taken from the same state the effects will watch, so signals and tables agree and installing
    // writes nothing.
    in.loaded = loaded_preferences(s.prefs.config.get_untracked());
    in.followers.base_currency = std::make_shared<BaseCurrencyCell>();
    in.mailbox_wake = reactive::create_trigger();
    in.drain = [&] { ++drains; };
    in.mailbox.clock = clock;
    in.mailbox.trace = false;
    in.clock = clock;
    install_root_effects(s, std::move(in));
  });
  EXPECT_EQ(drains, 1) << "the mailbox is drained once at installation";
  EXPECT_FALSE(std::filesystem::exists(user_toml)) << "installing writes nothing";

  int rewrites = 0;
  for (bool hidden : {true, false}) {
    s.prefs.hide_amounts.set(hidden);
    auto layers = data::config::read_layers(folder);
    ASSERT_TRUE(layers.ok());
    EXPECT_EQ(config::ui_config_from_config(*layers).hide_amounts, hidden);
    // remove() returns true only if there was a file, so a total of two proves that each change
    // wrote user.toml anew.
    rewrites += std::filesystem::remove(user_toml) ? 1 : 0;
  }
  EXPECT_EQ(rewrites, 2);

  // A folder nothing can be written to. Root, which runs the tests here, writes into a
  // read-only folder all the same, so then a file takes the folder's place.
  if (::geteuid() != 0) {
    // Without write permission on the folder no file can be created in it, while it can still be
    // read and entered.
    std::filesystem::permissions(folder,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  } else {
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "in the way";
  }
  std::vector<size_t> shown;
  for (int second = 0; second < 25; ++second) {
    // The loop above ended on false, so the value flips every second from the first pass on and
    // each pass causes one failed write.
    s.prefs.hide_amounts.set(second % 2 == 0);
    shown.push_back(toasts->take().size());
    clock->advance(1s);
  }
  // 25 failures give three toasts, because the interval runs from the last toast shown and not
  // from the last failure.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 1u), 3) << "at 0, 10 and 20 s";
  EXPECT_EQ(shown[0], 1u);
  EXPECT_EQ(shown[10], 1u);
  EXPECT_EQ(shown[20], 1u);
  // Gives the owner full rights again, so that a run without root can delete what lies below.
  // Adding them leaves the other permission bits alone.
  std::filesystem::permissions(home.home(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
  // In a run as root the path is now a plain file, which needs no change.
  if (std::filesystem::is_directory(folder))
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  scope.dispose();
}

// The page, drawer and saved-view effects come with the installer and act from its run.
TEST(RootEffects, DrawersChartRequestsAndSavedViewsFollowTheWindowState) {
  testing::TempHome home;
  home.env.set("XDG_CONFIG_HOME", (home.home() / "xdg").string());
  auto scope = reactive::Scope::root().child();
  auto s = scope.run([] { return AppState::create_empty(); });
  std::vector<std::string> loads;
  // The callback takes the security first and the account second, while the drawer's target pair
  // holds them the other way round: ("acct-1", "AAPL") has to arrive as "AAPL@acct-1".
  s.shared->callbacks.reads.load_position_drawer =
      std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
          [&](const std::string& security, const std::string& account) {
            loads.push_back(security + "@" + account);
          });
  auto timers = std::make_shared<testing::FakeScheduler>();
  scope.run([&] {
    RootEffectsInput in;
    in.config_writes = {data::config::config_folder(), nullptr};
    in.loaded = loaded_preferences(s.prefs.config.get_untracked());
    in.followers.base_currency = std::make_shared<BaseCurrencyCell>();
    in.mailbox_wake = reactive::create_trigger();
    in.drain = [] {};
    in.mailbox.trace = false;
    in.scheduler = timers;
    install_root_effects(s, std::move(in));
    holdings::install_saved_view_effects(s.prefs, s.holdings, timers);  // as start-up installs it beside them
  });

  s.overlays.holdings_drawer_target.set(std::pair<std::string, std::string>("acct-1", "AAPL"));
  EXPECT_EQ(loads, std::vector<std::string>{"AAPL@acct-1"});

  // One request with two symbols switches to the chart page and opens a single workspace, not one
  // for each symbol.
  s.chart.symbols_request.set(std::vector<std::string>{"AAPL", "MSFT"});
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Chart);
  EXPECT_EQ(s.chart.workspaces.get_untracked().size(), 1u);

  s.holdings.search_text.set("apple");
  // The fake scheduler is not moved forward in this test, so the flag has to follow the search
  // text without waiting for a timer.
  EXPECT_TRUE(s.holdings.filters_active.get_untracked());
  scope.dispose();
}

}  // namespace
}  // namespace vek::app::window
