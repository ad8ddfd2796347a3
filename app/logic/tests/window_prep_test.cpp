// Start-up's preparation of the window after its state exists: the chart workspaces, the
// preferences of the configuration and of the settings table, the mailbox effect with
// the history requests, the saved views and the agent folder's safe form.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/logic/pages/settings/frame.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/startup/chart_workspaces.h"
#include "app/logic/startup/preference_restore.h"
#include "app/logic/startup/startup.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/state/default_prefs.h"
#include "core/config/config.h"
#include "data/repo/repository.h"
#include "data/repo/settings.h"
#include "data/repo/workspaces.h"
#include "log/log.h"

namespace vek::app::services {
namespace {

namespace fs = std::filesystem;
using data::config::MetricPref;
using testing::TempHome;

// Makes the folders first, because an ofstream does not create missing parents. The stream is a
// temporary, so it is flushed and closed when the statement ends and the text is on disk on
// return. It replaces an earlier user.toml whole. Call it before startup::run when the start
// itself is to read the text.
void write_user_toml(const TempHome& home, const std::string& text) {
  fs::create_directories(home.home() / ".config" / "vek");
  std::ofstream(home.home() / ".config" / "vek" / "user.toml") << text;
}

// Two starts share one TempHome, so the second opens the store the first one wrote. The checks run
// inside during_loop, while the window's state is alive; an ASSERT there leaves only the lambda,
// and the loop and the test carry on. What the second start needs is kept in locals outside the
// context.
TEST(ChartWorkspacesAtStartup, AnEmptyStoreSeedsOneStoredDefaultWorkspaceThatIsShown) {
  TempHome home;
  core::WorkspaceId seeded;
  startup::StartupContext first;
  home.host.during_loop = [&](startup::StartupContext& c) {
    const state::AppState& s = *c.window->state;
    const auto list = s.chart.workspace_list.get_untracked();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Unnamed workspace");
    // Must stop here when no workspace is current, since the next line dereferences the optional.
    ASSERT_TRUE(s.chart.current_workspace.get_untracked());
    seeded = *s.chart.current_workspace.get_untracked();
    EXPECT_EQ(seeded, list[0].id);
    const core::ChartWorkspace ws = s.chart.workspaces.get_untracked().at(seeded);
    EXPECT_EQ(ws.layout, core::LayoutPreset::Single);
    EXPECT_EQ(ws.interval.kind, core::Interval::Kind::Daily);
    EXPECT_EQ(ws.time_range.kind, core::TimeRange::Kind::All);
    EXPECT_TRUE(ws.auto_named);
    ASSERT_EQ(ws.panes.size(), 1u);
    EXPECT_EQ(ws.panes[0].chart_type.kind, core::ChartType::Kind::Area);
    EXPECT_EQ(ws.panes[0].normalize, core::Normalize::Absolute);
    EXPECT_TRUE(ws.panes[0].symbols.empty());
    EXPECT_EQ(ws.panes[0].time_range, std::nullopt);
    EXPECT_EQ(ws.panes[0].events, core::EventVisibility{});
    // Stored, and the chart page's save hook is in place.
    auto stored = data::repo::load_workspace(*c.repository, seeded);
    // Reads back through the repository and compares the whole document with the one in memory, so
    // a field that is shown but lost on the way to the store would fail here.
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(*stored, ws);
    EXPECT_TRUE(s.shared->callbacks.jobs.workspaces.save_workspace);
  };
  ASSERT_EQ(startup::run(home.platform(), first), 0);

  // The next start shows the stored one and seeds nothing more.
  startup::StartupContext second;
  // The hook is replaced before the second run; otherwise the first start's checks would run
  // again, this time against the second context.
  home.host.during_loop = [&](startup::StartupContext& c) {
    const state::AppState& s = *c.window->state;
    ASSERT_EQ(s.chart.workspace_list.get_untracked().size(), 1u);
    EXPECT_EQ(s.chart.current_workspace.get_untracked(), seeded);
  };
  ASSERT_EQ(startup::run(home.platform(), second), 0);
}

// Takes three starts: the first stores a good workspace, the second stores another and spoils it,
// the third loads both. The spoiling has to happen in an earlier start's loop, because the
// workspaces are read while a start prepares its window. The checks go by id and not by list size,
// as the first start also seeds a workspace of its own.
TEST(ChartWorkspacesAtStartup, AStoredWorkspaceThatNoLongerLoadsIsLeftOutWithAWarning) {
  TempHome home;
  core::WorkspaceId older;
  core::WorkspaceId newer;
  startup::StartupContext first;
  home.host.during_loop = [&](startup::StartupContext& c) {
    // The test relies on default_chart_workspace giving a new id at each call: were older and
    // newer the same id, the third start could not both show the one and leave out the other.
    core::ChartWorkspace a = startup::default_chart_workspace();
    a.name = "Older";
    ASSERT_TRUE(data::repo::save_workspace(*c.repository, a).ok());
    older = a.id;
  };
  ASSERT_EQ(startup::run(home.platform(), first), 0);
  startup::StartupContext second;
  home.host.during_loop = [&](startup::StartupContext& c) {
    core::ChartWorkspace b = startup::default_chart_workspace();
    // Saved in good form first, so that a complete row exists; the UPDATE below then breaks only
    // its spec and moves its time.
    ASSERT_TRUE(data::repo::save_workspace(*c.repository, b).ok());
    newer = b.id;
    auto conn = c.db_pool->acquire();
    ASSERT_TRUE(conn.ok());
    // Saved later, so the listing puts it first; its document no longer parses.
    ASSERT_TRUE((*conn)
                    ->execute("UPDATE chart_workspaces SET spec = 'not [toml', updated_at = updated_at + 60 "
                              "WHERE id = ?",
                              {newer.str()})
                    .ok());
  };
  ASSERT_EQ(startup::run(home.platform(), second), 0);

  // The capture begins after the two preparing starts, so the count at the end belongs to the
  // third start alone.
  vek::log::Capture cap;
  startup::StartupContext third;
  home.host.during_loop = [&](startup::StartupContext& c) {
    const state::AppState& s = *c.window->state;
    EXPECT_EQ(s.chart.workspaces.get_untracked().count(newer), 0u);
    // The good workspace must survive although the broken one comes before it in the listing: one
    // bad document is skipped and does not end the loading.
    EXPECT_EQ(s.chart.workspaces.get_untracked().count(older), 1u);
    for (const auto& w : s.chart.workspace_list.get_untracked()) EXPECT_NE(w.id, newer);
  };
  ASSERT_EQ(startup::run(home.platform(), third), 0);
  // The expected text names the id and stops after the colon, which leaves the wording of the
  // parser's reason free to change.
  EXPECT_EQ(cap.count("failed to load workspace " + newer.str() + ": "), 1u);
}

// Needs no full start: the records are applied to a bare AppState. Its signals are created inside
// a child scope, which is disposed at the end. All three calls act on the same state and log into
// the same capture.
TEST(PreferenceRecords, TheConfigurationTablesReachTheirSignalsAndOnlyAnUnknownThemeWarns) {
  auto scope = reactive::Scope::root().child();
  scope.run([] {
    auto s = state::AppState::create_empty();
    std::vector<core::theme::Theme> themes(2);
    themes[0].name = "One Dark Vek";
    themes[1].name = "Solarized Dark";
    // Fills the user layer only and leaves the others as constructed, so each value checked below
    // comes from this text or from a default.
    auto layers = [](const std::string& user) {
      core::config::LayeredConfig l;
      l.user = core::config::parse_toml(user).value();
      return l;
    };
    vek::log::Capture cap;
    // The lists hold entries that must be dropped beside one that must stay. Of the two pins, the
    // one whose symbol is two spaces goes and AAPL remains, hence a size of 1; the only recent
    // security has an empty symbol, so that list ends up empty. The session filter has no third
    // part and gets the label "Filtered".
    startup::apply_preference_records(s, layers(R"(
[ui]
theme = "Solarized Dark"
hide_amounts = true
sidebar_tags_expanded = false
[palette]
favorites = ["a", "b"]
[[sidebar.pins]]
kind = "security"
symbol = "  "
name = "blank"
[[sidebar.pins]]
kind = "security"
symbol = "AAPL"
name = "Apple"
[[sidebar.recent_securities]]
symbol = ""
name = "nothing"
[allocation]
last_session_filter = "sector|Technology"
)"),
                                      themes);
    EXPECT_EQ(s.prefs.theme.get_untracked().name, "Solarized Dark");
    EXPECT_TRUE(s.prefs.hide_amounts.get_untracked());
    EXPECT_FALSE(s.prefs.sidebar_tags_expanded.get_untracked());
    EXPECT_EQ(s.prefs.palette_favorites.get_untracked(), (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(s.prefs.sidebar_pins.get_untracked().size(), 1u);
    EXPECT_TRUE(s.prefs.recent_securities.get_untracked().empty());
    EXPECT_EQ(s.holdings.session_filter.get_untracked(),
              (state::SessionFilter{state::SessionDimension::Sector, "Technology", "Filtered"}));
    EXPECT_EQ(cap.count("persisted theme not found"), 0u);

    // Letter case matters; an empty setting keeps the default without a word.
    startup::apply_preference_records(s, layers("[ui]\ntheme = \"solarized dark\"\n"), themes);
    EXPECT_EQ(cap.count("persisted theme not found, keeping default"), 1u);
    startup::apply_preference_records(s, layers("[ui]\ntheme = \"\"\n"), themes);
    // The capture keeps counting across the calls: 0 after the good name, 1 after the wrong case,
    // and still 1 here, which shows that the empty name added no warning.
    EXPECT_EQ(cap.count("persisted theme not found, keeping default"), 1u);
  });
  scope.dispose();
}

// The text is dimension, value and an optional label, split by "|". Dimension names are matched by
// exact case, so "Sector" is refused where "sector" is taken.
TEST(PreferenceRecords, ASessionFilterNeedsAKnownDimensionAndAValue) {
  using D = state::SessionDimension;
  // A missing label and an empty one differ: "sector|Tech" gets "Filtered", while "currency|EUR|"
  // keeps the empty label it was given. "sector|" has a separator but no value and yields nothing,
  // as does "sector" without one.
  const std::pair<std::string_view, std::optional<state::SessionFilter>> cases[] = {
      {"sector|Tech", state::SessionFilter{D::Sector, "Tech", "Filtered"}},
      {"account_type|roth_ira|Roth IRA", state::SessionFilter{D::AccountType, "roth_ira", "Roth IRA"}},
      {"currency|EUR|", state::SessionFilter{D::Currency, "EUR", ""}},
      {"sector|", std::nullopt},
      {"Sector|Tech", std::nullopt},
      {"planet|Mars", std::nullopt},
      {"sector", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(startup::parse_session_filter(text), want) << text;
}

// The settings-table preferences of a full start whose table holds `rows`.
template <class F>
void restored_with(const std::map<std::string, std::string>& rows, F&& check) {
  // Runs a real start to get an open repository and a runtime, but restores into a second, fresh
  // AppState and not into the window's. The window was prepared before the rows were stored, so
  // its own state would not show them. Each call has its own home, so no rows carry over from one
  // call to the next.
  TempHome home;
  startup::StartupContext ctx;
  home.host.during_loop = [&](startup::StartupContext& c) {
    for (const auto& [k, v] : rows) ASSERT_TRUE(data::repo::set_setting(*c.repository, k, v).ok());
    auto scope = reactive::Scope::root().child();
    scope.run([&] {
      auto s = state::AppState::create_empty();
      std::vector<std::pair<std::string, std::string>> saved;
      // The save hook has to be in place before the restore, so that a write made by the restore
      // itself would land in `saved`. The lambda holds `saved` by reference and is therefore good
      // only within this scope's run.
      s.shared->callbacks.jobs.preferences.save_research_controls =
          std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
              [&](const std::string& k, const std::string& v) { saved.emplace_back(k, v); });
      startup::restore_settings_preferences(s, c.runtime_handle, *c.repository);
      // Runs before the scope is disposed, so a check may also set signals and watch what the
      // restore left listening to them.
      check(s, saved);
    });
    scope.dispose();
  };
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
}

TEST(SettingsPreferences, StoredListsAreReconciledWithTheBuildsDefaults) {
  auto defaults = window::default_overview_metric_prefs();
  const std::string first = defaults[1].id;
  // Each row stands for one way a record can differ from the defaults: only unknown ids, one known
  // id out of many, text that is not JSON, and a preset name that is not taken. The known id is
  // read from the default list, so the test follows that list when it changes.
  restored_with({{"overview.metric_prefs", R"([{"id":"no_such_metric","visible":true,"collapsed":false}])"},
                 {"performance.metric_prefs", "[" + std::string(R"({"id":")") +
                                                  window::default_performance_metric_prefs()[2].id +
                                                  R"(","visible":true,"collapsed":false}])"},
                 {"security.modules", "not json"},
                 {"overview.preset", "focus"}},
                [&](const state::AppState& s, const auto&) {
                  // Nothing this build knows: the defaults whole.
                  EXPECT_EQ(s.layout.overview_metric_prefs.get_untracked(), defaults);
                  // The stored entry first, the others appended hidden.
                  const auto perf = s.layout.performance_metric_prefs.get_untracked();
                  // An equal size shows that the stored entry was moved and not added twice: the
                  // default at index 2 comes to index 0 and the remaining ones follow it.
                  ASSERT_EQ(perf.size(), window::default_performance_metric_prefs().size());
                  EXPECT_EQ(perf[0].id, window::default_performance_metric_prefs()[2].id);
                  EXPECT_TRUE(perf[0].visible);
                  // The appended entries are hidden whatever their default says, so a metric the
                  // user's record does not mention stays out of view.
                  for (size_t i = 1; i < perf.size(); ++i) EXPECT_FALSE(perf[i].visible) << perf[i].id;
                  EXPECT_EQ(s.layout.security_modules.get_untracked(), window::default_security_modules());
                  // Compared with a fresh state and not with a literal, so the test states only
                  // that "focus" changed nothing.
                  EXPECT_EQ(s.layout.overview_preset.get_untracked(),
                            state::AppState::create_empty().layout.overview_preset.get_untracked());
                });
}

// One JSON record feeds several signals. For each case the test checks first what was restored,
// then that nothing was saved, and only then makes a change; the last two steps cannot be swapped.
TEST(SettingsPreferences, ResearchControlsReadTheRecordOrFallBackToItsDefaults) {
  struct Case {
    std::string text;
    uint8_t freq;
    uint8_t range;
    size_t peer_sets;
    std::string scatter_x;  // "": kept
  };
  // The first case covers the accepted forms of a peer set: a bare word, an object with a value,
  // one with a list and one with null, four entries in all. "Ttm" gives 2 and "Max" gives 4,
  // against defaults of 1 and 1. A repeated key refuses the record: with "freq" given twice the
  // result is 1, not the 2 of "Ttm". An unknown scatter_x leaves that field as it was.
  const Case cases[] = {
      {R"({"freq":"Ttm","range":"Max","peer_sets":{"AAPL":"Related","MSFT":{"Tag":"t1"},"NVDA":{"AdHoc":["AMD"]},"X":{"Related":null}},"scatter_x":"pe","header_stats_minimized":true})",
       2, 4, 4, "pe"},
      {"{}", 1, 1, 0, ""},
      {R"({"freq":"Ttm","freq":"Annual"})", 1, 1, 0, ""},
      {"", 1, 1, 0, ""},
      {R"({"scatter_x":"nonsense"})", 1, 1, 0, ""},
  };
  for (const Case& c : cases) {
    restored_with({{"security.module_state", c.text}}, [&](const state::AppState& s, const auto& saved) {
      // The value a state has before any restore, which is what an empty scatter_x in the table
      // above is compared with.
      const std::string before = state::AppState::create_empty().layout.scatter_x.get_untracked();
      EXPECT_EQ(s.layout.security_statement_freq.get_untracked(), c.freq) << c.text;
      EXPECT_EQ(s.layout.security_price_range.get_untracked(), c.range) << c.text;
      EXPECT_EQ(s.layout.peer_sets.get_untracked().size(), c.peer_sets) << c.text;
      EXPECT_EQ(s.layout.scatter_x.get_untracked(), c.scatter_x.empty() ? before : c.scatter_x) << c.text;
      // Restoring writes nothing back; a change writes the record once.
      EXPECT_TRUE(saved.empty()) << c.text;
      // Picks a value that surely differs from the present one: 4 or 1 becomes 0, and 0 would
      // become 3. Setting an equal value would save nothing, as the second set below shows, and
      // the count would stay at 0.
      s.layout.security_price_range.set(s.layout.security_price_range.get_untracked() == 0 ? 3 : 0);
      EXPECT_EQ(saved.size(), 1u) << c.text;
      s.layout.security_price_range.set(s.layout.security_price_range.get_untracked());
      EXPECT_EQ(saved.size(), 1u) << c.text;
    });
  }
}

// The preferences and the window's flags come from one round of reads: each stored row lands
// on its own signal, none on its neighbour's.
TEST(SettingsPreferences, EachStoredRowOfTheOneRoundReachesItsOwnPlace) {
  // Settings that share a kind of value get different words where they can, so a swap would show:
  // "treemap" must arrive as 2 in one chart kind and "bar" as 1 in the other.
  restored_with({{"customize.hint_seen", "true"},
                 {"overview.preset", "Research"},
                 {"performance.metrics_minimized", "true"},
                 {"performance.widgets_visible", "true"},
                 {"chart.rail.drawings_collapsed", "true"},
                 {"chart.rail.tools_collapsed", "true"},
                 {"chart.legend_hidden", "true"},
                 {"performance.trades_view", "chart"},
                 {"allocation.chart_kind", "treemap"},
                 {"allocation.sector_chart_kind", "bar"},
                 {"performance.widget_selected", "dividends"},
                 {"performance.widget_timeframes", R"({"movers":"YTD"})"}},
                [](const state::AppState& s, const auto&) {
                  EXPECT_TRUE(s.layout.customize_hint_seen.get_untracked());
                  EXPECT_EQ(s.layout.overview_preset.get_untracked(), "Research");
                  EXPECT_TRUE(s.layout.performance_metrics_minimized.get_untracked());
                  EXPECT_TRUE(s.layout.performance_widgets_visible.get_untracked());
                  EXPECT_TRUE(s.chart.drawings_rail_collapsed.get_untracked());
                  EXPECT_TRUE(s.chart.tools_rail_collapsed.get_untracked());
                  EXPECT_TRUE(s.chart.legend_hidden.get_untracked());
                  EXPECT_TRUE(s.layout.performance_trades_chart.get_untracked());
                  EXPECT_EQ(s.layout.allocation_chart_kind.get_untracked(), 2u);
                  EXPECT_EQ(s.layout.allocation_sector_chart_kind.get_untracked(), 1u);
                  EXPECT_EQ(s.layout.performance_widget_selected.get_untracked(), 3u);
                  // "movers" is the first of the four widgets, so its timeframe is found at index
                  // 0.
                  EXPECT_EQ(s.layout.performance_widget_timeframes.get_untracked()[0], "YTD");
                });
}

TEST(SettingsPreferences, PerformanceChoicesTakeOnlyTheirOwnWords) {
  restored_with({{"performance.widget_selected", "trades"}, {"performance.trades_view", "chart"}},
                [](const state::AppState& s, const auto&) {
                  EXPECT_EQ(s.layout.performance_widget_selected.get_untracked(), 2u);
                  EXPECT_TRUE(s.layout.performance_trades_chart.get_untracked());
                });
  // A second full start with an empty table, so the "trades" accepted above cannot linger.
  // "Trades" differs only in case and leaves the default selection; "list" means the trades are
  // not shown as a chart.
  restored_with({{"performance.widget_selected", "Trades"}, {"performance.trades_view", "list"}},
                [](const state::AppState& s, const auto&) {
                  EXPECT_EQ(
                      s.layout.performance_widget_selected.get_untracked(),
                      state::AppState::create_empty().layout.performance_widget_selected.get_untracked());
                  EXPECT_FALSE(s.layout.performance_trades_chart.get_untracked());
                });
}

// Two outcomes must be kept apart. Text that parses gives a full set of four, with the defaults
// wherever an entry is missing or unknown; text of the wrong shape gives nullopt, and the caller
// then leaves its signal alone.
TEST(SettingsPreferences, WidgetTimeframesTakeKnownNamesPerWidgetOrRefuseTheWholeText) {
  using Frames = std::array<std::string, 4>;
  // The places are movers 0, flows 1, trades 2 and dividends 3 over defaults of 1M, YTD, 3M and
  // 1Y. So flows "MAX" changes only index 1, and the unknown "sparkles" is passed over. A repeated
  // key is allowed here and the last one wins: "5D" then "6M" gives "6M". Names are matched by
  // case, so "ytd" is ignored, but a number as value or text after the closing brace refuses
  // everything.
  const std::pair<std::string, std::optional<Frames>> cases[] = {
      {R"({"flows":"MAX","sparkles":"5D"})", Frames{"1M", "MAX", "3M", "1Y"}},
      {R"(  {"movers":"5D","movers":"6M","dividends":"YTD"}  )", Frames{"6M", "YTD", "3M", "YTD"}},
      {R"({"trades":"ytd","movers":"2Y"})", window::default_performance_widget_timeframes()},
      {"{}", window::default_performance_widget_timeframes()},
      {R"({"flows":3})", std::nullopt},
      {R"({"flows":"MAX"} x)", std::nullopt},
      {R"(["MAX"])", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, want] : cases)
    EXPECT_EQ(startup::performance_widget_timeframes(text), want) << text;
}

TEST(SettingsPreferences, TheHintIsSeenOnlyForTrueAndTheTimeframesKeepTheirDefaultOnABadRecord) {
  TempHome home;
  startup::StartupContext ctx;
  home.host.during_loop = [&](startup::StartupContext& c) {
    const data::SqliteRepository& repo = *c.repository;
    // A stored text, or none for a missing row; the flag starts on, so off is written.
    const std::pair<std::optional<std::string>, bool> hints[] = {
        {"true", true}, {"True", false}, {" true", false}, {"1", false}, {std::nullopt, false}};
    const std::pair<std::string, std::array<std::string, 4>> timeframes[] = {
        {R"({"flows":"MAX","other":"6M"})", {"1M", "MAX", "3M", "1Y"}},
        {R"({"flows":3,"movers":"5D"})", {"5D", "5D", "5D", "5D"}},  // untouched
    };
    // Five rounds over one repository, with the two timeframe records taking turns: rounds 0, 2
    // and 4 use the good one, 1 and 3 the bad one.
    for (size_t i = 0; i < std::size(hints); ++i) {
      const auto& [hint, seen] = hints[i];
      if (hint)
        ASSERT_TRUE(data::repo::set_setting(repo, "customize.hint_seen", *hint).ok());
      else
        ASSERT_TRUE(data::repo::delete_setting(repo, "customize.hint_seen").ok());
      // The missing row had to be made by deleting, because the rounds before it left a value
      // stored under the same key.
      const auto& [frames, want] = timeframes[i % 2];
      ASSERT_TRUE(data::repo::set_setting(repo, "performance.widget_timeframes", frames).ok());
      auto scope = reactive::Scope::root().child();
      scope.run([&] {
        auto s = state::AppState::create_empty();
        EXPECT_EQ(s.layout.performance_widget_timeframes.get_untracked(),
                  window::default_performance_widget_timeframes());
        // Both signals are moved off their defaults before the restore. Without that, a restore
        // that did nothing would look the same as one that wrote false or kept the old timeframes.
        s.layout.customize_hint_seen.set(true);
        s.layout.performance_widget_timeframes.set({"5D", "5D", "5D", "5D"});
        startup::restore_settings_preferences(s, c.runtime_handle, repo);
        EXPECT_EQ(s.layout.customize_hint_seen.get_untracked(), seen) << hint.value_or("(missing)");
        // A good record is laid over the defaults and not over the present values, so the "5D"
        // entries give way to 1M, MAX, 3M and 1Y. The record with a number in it leaves all four
        // at "5D".
        EXPECT_EQ(s.layout.performance_widget_timeframes.get_untracked(), want) << frames;
      });
      scope.dispose();
    }
  };
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
}

// Works on the window's real wiring during the loop. The hooks are asserted before they are
// called, since a degraded start leaves the history one empty.
TEST(WindowEffectsAtStartup, TheMailboxDrainsOnAWakeAndHistoryRequestsAreDeduplicated) {
  TempHome home;
  startup::StartupContext ctx;
  home.host.during_loop = [&](startup::StartupContext& c) {
    WindowWiring& w = *c.window;
    const state::AppState& s = *w.state;
    ASSERT_TRUE(w.mailbox_wake);
    w.mailbox.write([](window::UiMailbox& m) { m.last_sync_label = "Last sync: 14:03:09"; });
    // The write alone only fills the mailbox; the notify makes the effect move it into the
    // signals. That happens within the call, so the label can be read on the next line without a
    // turn of the loop.
    w.mailbox_wake->notify();
    EXPECT_EQ(s.status.last_sync_label.get_untracked(), "Last sync: 14:03:09");

    ASSERT_TRUE(w.history.fetch);
    // The requests below repeat the same symbol, start and end, and so count as one request.
    const core::Instant from{}, to = from + std::chrono::hours(24);
    w.history.fetch({{"AAPL", "AAPL"}}, from, to);
    w.history.fetch({{"AAPL", "AAPL"}}, from, to);
    // At most one, not exactly one: the first request may already have left the queue by now, and
    // the bound holds either way.
    EXPECT_LE(w.history_queue->waiting(), 1u);
    // The views ask through the window's slot, de-duplicated with the window's own fetches.
    ASSERT_NE(s.shared->callbacks.history.history_fetch, nullptr);
    ASSERT_NE(s.shared->callbacks.history.history_stale_refresh, nullptr);
    (*s.shared->callbacks.history.history_fetch)({{"AAPL", "AAPL"}}, from, to);
    EXPECT_LE(w.history_queue->waiting(), 1u);
    // The agent asks through its own hook, which is set once.
    ASSERT_NE(c.agent, nullptr);
    ASSERT_NE(c.agent->history_hook->get(), nullptr);
  };
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
}

// A Save leaves the window's thread at once, behind a write of user.toml still running, and
// the quit waits for both: what the window showed saved is in the file after it.
TEST(WindowEffectsAtStartup, ASettingsSaveQueuedBehindASlowWriteIsInTheFileAfterTheQuit) {
  TempHome home;
  startup::StartupContext ctx;
  home.host.during_loop = [&](startup::StartupContext& c) {
    const state::AppState& s = *c.window->state;
    ASSERT_TRUE(s.shared->config_writes);
    ASSERT_TRUE(s.shared->window_work);
    // Occupies the queue of config writes for 300 ms, so the Save that follows finds a write ahead
    // of it.
    s.shared->config_writes([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    auto scope = reactive::Scope::root().child();
    scope.run([&] {
      const settings::SettingsFrameSignals f = settings::create_frame_signals(s.nav, s.prefs, s.flows);
      auto price = reactive::create_signal(true);
      // The switch starts as true and is bound to the draft before it is set. The change to false
      // is then a real one and passes through the binding, which gives the Save something to
      // store.
      settings::bind_live_switch(f.draft, f.config, price, true, "notifications.price_refresh");
      price.set(false);
      const auto started = std::chrono::steady_clock::now();
      settings::save_changes(f, settings::run_save_actions(s.shared.get()));
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300))
          << "the Save did not wait for the write before it";
      // Holds as soon as save_changes returns, so the frame counts the change as saved while the
      // file may still be waiting its turn.
      EXPECT_TRUE(settings::nothing_to_save(f));
    });
    scope.dispose();
  };
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
  // Opened only after run has returned. Reading inside the loop could find the file without the
  // change, as the write is still queued there.
  std::ifstream in(home.home() / ".config" / "vek" / "user.toml");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("price_refresh = false"), std::string::npos) << text.str();
}

TEST(WindowEffectsAtStartup, TheNetworkSettingsReachTheBackgroundLoopWithoutARestart) {
  TempHome home;
  // Written before the start, so that 60 comes from the file and the later 300 can only come from
  // the change made in the loop.
  write_user_toml(home, "[network]\nsync_interval_secs = 60\n");
  startup::StartupContext ctx;
  home.host.during_loop = [&](startup::StartupContext& c) {
    WindowWiring& w = *c.window;
    ASSERT_NE(w.sync_cells, nullptr);
    EXPECT_EQ(w.sync_cells->interval_secs.load(), 60u);
    core::config::LayeredConfig layers = w.state->prefs.config.get_untracked();
    // Replaces the user layer whole, so the 60 of the file is gone; the other layers are kept from
    // the copy. An interval of 0 is not passed on as it is but becomes 300.
    layers.user =
        core::config::parse_toml("[network]\nsync_interval_secs = 0\nmarket_hours = \"24/7\"\n").value();
    w.state->prefs.config.set(layers);
    EXPECT_EQ(w.sync_cells->interval_secs.load(), 300u);
    EXPECT_TRUE(w.sync_cells->round_the_clock.load());
    // Looks through the background loop's own pointer, to show that the new interval reaches the
    // side that uses it and not just the window's cells.
    EXPECT_EQ(w.background->sync_interval_secs->load(), 300u);
  };
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
}

// Without HOME the start goes on in degraded mode and still returns 0. The mailbox effect must
// work there too, as it needs no store.
TEST(WindowEffectsAtStartup, ADegradedStartDrainsTheMailboxWithoutHistoryRequests) {
  TempHome home;
  home.env.set("HOME", std::nullopt);
  startup::StartupContext ctx;
  home.host.during_loop = [&](startup::StartupContext& c) {
    WindowWiring& w = *c.window;
    ASSERT_TRUE(w.mailbox_wake);
    EXPECT_FALSE(w.history.fetch);
    // Either a null slot or one that holds an empty function counts as no history. The null test
    // comes first because the second half dereferences the slot.
    EXPECT_TRUE(!w.state->shared->callbacks.history.history_fetch ||
                !*w.state->shared->callbacks.history.history_fetch);
    w.mailbox.write([](window::UiMailbox& m) { m.last_sync_label = "Last sync: now"; });
    w.mailbox_wake->notify();
    EXPECT_EQ(w.state->status.last_sync_label.get_untracked(), "Last sync: now");
  };
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(ctx.mode, startup::Mode::Degraded);
}

TEST(SavedViewsAtStartup, TheyAreListedNewestFirstAndTheConfigWatcherRuns) {
  TempHome home;
  startup::StartupContext first;
  home.host.during_loop = [&](startup::StartupContext& c) {
    auto conn = c.db_pool->acquire();
    ASSERT_TRUE(conn.ok());
    // Inserted as 10, 30, 20, an order that is neither the expected one nor its reverse, so a
    // listing by insertion in either direction would fail. The rows go in during the first start,
    // since the list is read when the second prepares its window.
    for (const auto& [id, at] : {std::pair{"v10", 10}, {"v30", 30}, {"v20", 20}})
      ASSERT_TRUE(
          (*conn)
              ->execute("INSERT INTO saved_views (id, scope, name, spec, starred, created_at, updated_at) "
                        "VALUES (?, 'holdings', ?, '', 0, ?, ?)",
                        {std::string(id), std::string(id), int64_t(at), int64_t(at)})
              .ok());
  };
  ASSERT_EQ(startup::run(home.platform(), first), 0);
  startup::StartupContext second;
  home.host.during_loop = [&](startup::StartupContext& c) {
    const auto rows = c.window->state->holdings.saved_views.get_untracked();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, "v30");
    EXPECT_EQ(rows[1].id, "v20");
    EXPECT_EQ(rows[2].id, "v10");
    EXPECT_TRUE(c.window->config_watcher.has_value());
  };
  ASSERT_EQ(startup::run(home.platform(), second), 0);
}

TEST(SavedViewsAtStartup, AConfigFolderThatCannotBeMadeLeavesNoLiveReload) {
  TempHome home;
  // A plain file stands where a parent folder would be needed, so creating "blocked/vek" fails.
  // This holds for root as well, whom a folder without write permission would not stop.
  std::ofstream(home.home() / "blocked") << "a file";
  home.env.set("VEK_CONFIG_DIR", (home.home() / "blocked" / "vek").string());
  vek::log::Capture cap;
  startup::StartupContext ctx;
  home.host.during_loop = [](startup::StartupContext& c) {
    EXPECT_FALSE(c.window->config_watcher.has_value());
  };
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(cap.count("could not create the config dir; live reload disabled: "), 1u);
}

// Uses lstat, so a link would report itself and not its target; callers pass the real folder. The
// mask keeps the permission, set-id and sticky bits and drops the file type. If the call fails,
// the expectation is recorded and the zeroed struct gives 0.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Both cases put something unsuitable at the "agent" path before the start, and each has a home of
// its own. The start must refuse it without touching its mode, and the window must still open.
TEST(AgentFolderAtStartup, ALinkOrAFolderOfAnotherUserIsRefusedAndLeftAsItWas) {
  for (bool link : {true, false}) {
    TempHome home;
    fs::create_directories(home.data_dir());
    const fs::path elsewhere = home.home() / "elsewhere";
    fs::create_directories(elsewhere);
    // Set outright, because the mode of a newly created folder depends on the umask, and the check
    // at the end needs a known value.
    fs::permissions(elsewhere, fs::perms(0755));
    if (link) {
      fs::create_directory_symlink(elsewhere, home.data_dir() / "agent");
    } else {
      // Only root can give a folder away; elsewhere this case has nothing to show.
      if (::geteuid() != 0) continue;
      fs::create_directory(home.data_dir() / "agent");
      fs::permissions(home.data_dir() / "agent", fs::perms(0755));
      ASSERT_EQ(::chown((home.data_dir() / "agent").c_str(), 65534, 65534), 0);
    }
    vek::log::Capture cap;
    startup::StartupContext ctx;
    ASSERT_EQ(startup::run(home.platform(), ctx), 0);
    EXPECT_EQ(ctx.agent, nullptr) << link;
    EXPECT_EQ(cap.count("agent socket directory setup failed; agent server disabled: "), 1u) << link;
    // In the link case the target is examined, since a chmod through the link would change the
    // folder it points to.
    EXPECT_EQ(mode_of(link ? elsewhere : home.data_dir() / "agent"), 0755u) << link;
    // The loop ran once although the agent is missing: its refusal costs the agent server and not
    // the start.
    EXPECT_EQ(home.host.runs, 1);
  }
}

}  // namespace
}  // namespace vek::app::services
