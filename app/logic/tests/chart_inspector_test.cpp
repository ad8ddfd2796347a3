// The chart inspector without a display: its width setting, where its panel sits while it
// opens and closes, the readers and handlers of the page, the effects that feed the
// inspector, the brush and the ribbon, and the refresh of aged daily history.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/chart/inspector.h"
#include "app/logic/pages/chart/page_readers.h"
#include "app/logic/pages/chart/shell/freshness.h"
#include "app/logic/pages/chart/shell/inspector_effects.h"
#include "app/logic/pages/chart/shell/workspace_body.h"
#include "app/logic/tests/chart_workspace_fixture.h"
#include "core/config/config.h"

namespace vek::app::testing {
namespace {

using core::PaneSubject;
using K = core::PaneSubject::Kind;

// A parse error fails the test with the text shown, by EXPECT because ASSERT can't be used in a
// function that returns a value. The layers then stay empty, so the caller reads defaults. Only
// the user layer is filled.
core::config::LayeredConfig layers_of(std::string_view toml) {
  core::config::LayeredConfig layers;
  auto table = core::config::parse_toml(toml);
  EXPECT_TRUE(table.ok()) << toml;
  if (table.ok()) layers.user = *table;
  return layers;
}

// The text keeps its case, so a test can pass "msft" and see whether it is matched to the security
// MSFT.
PaneSubject ticker(std::string t) { return {K::Ticker, std::move(t)}; }

// Id and ticker are the same text, so a pane's "AAPL" and the history under key_of("AAPL") meet in
// one security.
core::Security security(const std::string& id) {
  core::Security s;
  s.id = core::SecurityId(id);
  s.ticker = id;
  s.name = id + " Inc.";
  return s;
}

state::SeriesKey key_of(const std::string& id) { return {state::SeriesKind::Security, id}; }

// Daily points ending at `last`, one a day.
state::CachedSeries daily(int64_t last, int days = 5) {
  state::CachedSeries s;
  // Counting down puts the oldest point first, so times rise and the last one is exactly `last`.
  // With 3 days the points are last - 172,800 at 102, last - 86,400 at 101 and last at 100. Zero
  // days leave the series without points.
  for (int i = days - 1; i >= 0; --i) s.points.push_back({last - i * 86'400, 100.0 + i});
  return s;
}

state::SeriesCache cache_of(std::map<state::SeriesKey, state::CachedSeries> map) {
  return state::series_cache_of(std::move(map));
}

// Each inner list becomes one pane, in order, and its first subject is the pane's first symbol.
// The other pane settings keep their defaults.
core::ChartWorkspace workspace_of(std::vector<std::vector<PaneSubject>> panes) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-1");
  for (auto& subjects : panes) {
    core::Pane p;
    p.symbols = std::move(subjects);
    ws.panes.push_back(std::move(p));
  }
  return ws;
}

TEST(ChartInspectorWidth, ReadsTextOrNumberAndHoldsItInBounds) {
  struct Case {
    const char* toml;
    double width;
  };
  // The bounds are 240 and 560, and 320 stands in for what can't be read. Infinity counts as
  // unreadable, not as very large: clamping it would give 560, and "-inf" would give 240, but both
  // cases expect 320. Text is trimmed before it is read, as " 300 " shows.
  const Case cases[] = {
      {"", 320},
      {"[charts.indicator_panel]\ndefault_width_px = \"600\"", 560},
      {"[charts.indicator_panel]\ndefault_width_px = \" 300 \"", 300},
      {"[charts.indicator_panel]\ndefault_width_px = 100", 240},
      {"[charts.indicator_panel]\ndefault_width_px = 1000", 560},
      {"[charts.indicator_panel]\ndefault_width_px = 400.5", 400.5},
      {"[charts.indicator_panel]\ndefault_width_px = \"abc\"", 320},
      {"[charts.indicator_panel]\ndefault_width_px = nan", 320},
      {"[charts.indicator_panel]\ndefault_width_px = inf", 320},
      {"[charts.indicator_panel]\ndefault_width_px = \"-inf\"", 320},
  };
  for (const Case& c : cases) EXPECT_EQ(inspector::default_width(layers_of(c.toml)), c.width) << c.toml;
}

TEST(ChartInspectorPanel, DocksAtOnceAndSlidesWhileFloating) {
  using chart_shell::panel_placement;
  using chart_shell::PanelPlacement;
  // Docked: the column is there while open, gone at once when closed whatever the slide.
  EXPECT_EQ(panel_placement(true, true, 320, 0.2), (PanelPlacement{true, false, 320, 0}));
  // The slide is still at 0.7 here, yet a closed docked panel gives back its whole width at once,
  // so the chart beside it doesn't wait for the animation.
  EXPECT_EQ(panel_placement(true, false, 320, 0.7), (PanelPlacement{false, false, 0, 0}));
  // Floating: pushed right by what is left of the slide, hidden once slid out.
  EXPECT_EQ(panel_placement(false, true, 320, 0.25), (PanelPlacement{true, true, 320, 240}));
  // A closing panel is still shown while some slide is left. The offset is width × (1 - slide):
  // 320 × 0.5 = 160, and 320 × 0.75 = 240 in the case above.
  EXPECT_EQ(panel_placement(false, false, 320, 0.5), (PanelPlacement{true, true, 320, 160}));
  // The cut-off is exclusive: at 0.001 the panel is gone, at 0.0011 it is still drawn.
  EXPECT_FALSE(panel_placement(false, false, 320, 0.001).shown);
  EXPECT_TRUE(panel_placement(false, false, 320, 0.0011).shown);
  EXPECT_EQ(panel_placement(false, true, 320, 1).offset_x, 0);

  // A slide that stops just short of 1 must still count as open: 0.999 does, 0.99 does not. A
  // docked panel doesn't count, even at slide 1, because this question is about the floating one.
  EXPECT_TRUE(chart_shell::fully_open(panel_placement(false, true, 320, 0.999), 0.999));
  EXPECT_FALSE(chart_shell::fully_open(panel_placement(false, true, 320, 0.99), 0.99));
  EXPECT_FALSE(chart_shell::fully_open(panel_placement(true, false, 320, 1), 1));

  // Only the current tab's content takes room.
  EXPECT_EQ(chart_shell::tab_content_style(false).display, theme::Display::None);
  // Checked against None alone, so the visible tab's layout can change without touching this test.
  EXPECT_NE(chart_shell::tab_content_style(true).display, theme::Display::None);
}

class ChartInspectorPage : public ChartWorkspaceTest {};

TEST_F(ChartInspectorPage, ReadersFallBackWithoutAPane) {
  using namespace chart_page;
  const std::vector<core::Security> securities{security("AAPL"), security("MSFT")};
  const std::vector<state::HoldingRow> rows;
  // No workspace, and an index past the last pane, read the same.
  for (const Workspace& ws : {Workspace{}, Workspace{workspace_of({{ticker("AAPL")}})}}) {
    // Index 3 is past the single pane of the second workspace. Without a workspace even index 0
    // has no pane.
    const size_t index = ws ? 3 : 0;
    // Titles count from one, so index 3 reads "Pane 4" and index 0 reads "Pane 1", with no dash or
    // subject after it.
    EXPECT_EQ(pane_title(index, ws, securities, rows), "Pane " + std::to_string(index + 1));
    EXPECT_EQ(primary_subject_count(state::single_pane(index), ws), 0u);
    EXPECT_EQ(primary_chart_type(state::single_pane(index), ws), core::ChartType{});
    EXPECT_TRUE(pane_drawings(index, ws).empty());
    EXPECT_EQ(chart_shell::selected_pane_symbol_count(ws, index), 0u);
    EXPECT_TRUE(chart_shell::companion_symbols(ws, index, securities).empty());
  }

  // One subject lists no companions, even a ticker.
  const Workspace one{workspace_of({{ticker("AAPL")}})};
  EXPECT_EQ(pane_title(0, one, securities, rows), "Pane 1 \u2014 AAPL");
  // A tag then a ticker lists the ticker; the ticker first and the tag second lists none.
  const Workspace mixed{
      workspace_of({{{K::Tag, "tech"}, ticker("msft")}, {ticker("AAPL"), {K::Tag, "tech"}}})};
  // The list takes the security's own spelling: the pane holds "msft" and the result is "MSFT".
  EXPECT_EQ(chart_shell::companion_symbols(mixed, 0, securities), std::vector<std::string>{"MSFT"});
  EXPECT_TRUE(chart_shell::companion_symbols(mixed, 1, securities).empty());
  const Workspace three{workspace_of({{{K::Portfolio, ""}, ticker("AAPL"), ticker("MSFT")}})};
  // Two subjects are named and the third becomes the ellipsis. A portfolio subject has an empty id
  // here and is still titled "Portfolio".
  EXPECT_EQ(pane_title(0, three, securities, rows), "Pane 1 \u2014 Portfolio, AAPL, \u2026");
}

TEST_F(ChartInspectorPage, TrackersIgnoreHalfPixels) {
  using namespace chart_page;
  // Signals are created inside the scope so that they have an owner.
  scope.run([&] {
    auto width = reactive::create_signal(100.0);
    // A change must be more than half a pixel to be stored. 100 to 100.5 is exactly half and is
    // dropped; 100.6 differs by 0.6 and is kept. This spares everything that reads the width a
    // rerun for rounding noise.
    track_width(width, 0, 100.5, false);
    EXPECT_EQ(width.get_untracked(), 100.0);
    track_width(width, 0, 100.6, false);
    EXPECT_DOUBLE_EQ(width.get_untracked(), 100.6);
    track_width(width, 10, 11, true);  // 1 px is not a width
    EXPECT_DOUBLE_EQ(width.get_untracked(), 100.6);
    // The width is right minus left, 12 - 10 = 2, the smallest one accepted here.
    track_width(width, 10, 12, true);
    EXPECT_EQ(width.get_untracked(), 2.0);
  });
}

TEST_F(ChartInspectorPage, EventLayerSwitchKeptRecordsNothing) {
  std::vector<workspace::ChartAuditEvent> events;
  // Old and new value are both true, so there is no change to put in the audit trail.
  workspace::events_toggled_event(events, "ws-1", 0, "trades", true, true);
  EXPECT_TRUE(events.empty());
  workspace::events_toggled_event(events, "ws-1", 2, "splits", false, true);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].action, "chart.events_toggled");
  // The detail gives the pane's index as passed, counted from zero, unlike the pane titles. The
  // old value comes before the new one.
  EXPECT_EQ(events[0].detail, "workspace ws-1 pane 2 splits false->true");
}

TEST_F(ChartInspectorPage, ResetClearsTheWindowsAndRunsEveryListener) {
  scope.run([&] {
    auto first = reactive::create_signal(chart_shell::Window(std::pair(1.0, 2.0)));
    auto second = reactive::create_signal(chart_shell::Window(std::pair(3.0, 4.0)));
    auto flag = reactive::create_signal(true);
    std::vector<size_t> ran;
    // The map is shared between the range callback and the reset action below, so both run the
    // same listeners. They are added as 2 and then 0, but a std::map is walked by key, which is
    // why the expected order is 0, 2.
    auto listeners = std::make_shared<std::map<size_t, std::function<void()>>>();
    (*listeners)[2] = [&] { ran.push_back(2); };
    (*listeners)[0] = [&] { ran.push_back(0); };
    std::vector<core::TimeRange> applied;
    auto note = chart_shell::note_range_callback([&](const core::TimeRange& r) { applied.push_back(r); },
                                                 first, second, flag, listeners);
    (*note)(core::TimeRange{core::TimeRange::Kind::Month3});
    // The range is also handed on to the wrapped function; the clearing comes on top of that and
    // doesn't replace it.
    EXPECT_EQ(applied, std::vector<core::TimeRange>{core::TimeRange{core::TimeRange::Kind::Month3}});
    EXPECT_FALSE(first.get_untracked() || second.get_untracked() || flag.get_untracked());
    EXPECT_EQ(ran, (std::vector<size_t>{0, 2}));

    // One window is set again to give the plain reset something to clear. It has no range to pass
    // on, but runs both listeners once more, which brings the count from 2 to 4.
    first.set(std::pair(5.0, 6.0));
    (*chart_shell::window_reset_action(first, second, flag, listeners))();
    EXPECT_FALSE(first.get_untracked());
    EXPECT_EQ(ran.size(), 4u);
  });
}

TEST_F(ChartInspectorPage, IndicatorsTabShownOnceAndRemembered) {
  scope.run([&] {
    // Starting on another tab makes the first call a real change, so it has something to save.
    auto tab = reactive::create_signal(state::InspectorTab::Objects);
    inspector::show_indicators_tab(tab, ctx.page.config, std::nullopt);
    EXPECT_EQ(tab.get_untracked(), state::InspectorTab::Indicators);
    EXPECT_EQ(
        core::config::get_string(ctx.page.config.get_untracked(), "charts.inspector.last_tab").value_or(""),
        "indicators");
    // The current tab again rewrites nothing.
    ctx.page.config.set(core::config::LayeredConfig{});
    // The config was emptied just before, so a second write would be visible. The tab is already
    // Indicators, the call leaves the key absent, and value_or turns that into "".
    inspector::show_indicators_tab(tab, ctx.page.config, std::nullopt);
    EXPECT_EQ(
        core::config::get_string(ctx.page.config.get_untracked(), "charts.inspector.last_tab").value_or(""),
        "");
  });
}

// --- the refresh of aged history ---------------------------------------------------------

TEST(ChartStaleHistory, AsksOnceAnHourPerTickerGroupedByWindow) {
  using freshness::due_requests;
  using freshness::Request;
  const std::vector<core::Security> securities{security("AAPL"), security("MSFT"), security("NVDA")};
  const int64_t now = 1'750'000'000;
  const auto at = [](int64_t s) { return core::Instant(std::chrono::seconds(s)); };

  // The portfolio and an account never ask.
  {
    // Each block has its own log, because an entry left by an earlier block would hold back the
    // same ticker for an hour.
    freshness::RequestLog log;
    const auto ws = workspace_of({{{K::Portfolio, ""}}, {{K::Account, "acc-1"}}});
    // The total series is 900,000 s old, over ten days, so its age alone would call for a request.
    // It is the kind of subject that rules it out.
    EXPECT_TRUE(due_requests(ws, securities,
                             cache_of({{{state::SeriesKind::Total, ""}, daily(now - 900'000)}}), now, log)
                    .empty());
  }
  // Exactly a day old is fresh; a second older is asked for, once for three panes.
  {
    freshness::RequestLog log;
    const auto ws = workspace_of({{ticker("AAPL")}, {ticker("AAPL")}, {ticker("AAPL"), ticker("MSFT")}});
    // AAPL is one second past the day and MSFT exactly at it, so the pair pins the limit of 86,400
    // s as exclusive.
    const auto cache =
        cache_of({{key_of("AAPL"), daily(now - 86'401)}, {key_of("MSFT"), daily(now - 86'400)}});
    const auto requests = due_requests(ws, securities, cache, now, log);
    ASSERT_EQ(requests.size(), 1u);
    // The window starts 432,000 s, five days, before the last bar, so the new bars overlap the old
    // ones, and it ends at now.
    EXPECT_EQ(requests[0], (Request{{{"AAPL", "AAPL"}}, at(now - 86'401 - 432'000), at(now)}));
    // due_requests writes the log itself, and just for the tickers it asks for. MSFT is absent, so
    // it can still be asked for as soon as it ages.
    EXPECT_EQ(log, (freshness::RequestLog{{"AAPL", now}}));

    // Within the hour AAPL is not asked again (MSFT has aged past its day meanwhile); at
    // 3,600 s it is.
    const auto later = due_requests(ws, securities, cache, now + 3'599, log);
    ASSERT_EQ(later.size(), 1u);
    // MSFT's last bar is now 86,400 + 3,599 = 89,999 s old and it has no log entry. AAPL was asked
    // for 3,599 s ago, one second short of the hour.
    EXPECT_EQ(later[0].pairs, (freshness::Pairs{{"MSFT", "MSFT"}}));
    const auto hour = due_requests(ws, securities, cache, now + 3'600, log);
    ASSERT_EQ(hour.size(), 1u);
    // The hour is inclusive: 3,600 s after its request AAPL is due again. MSFT was asked for one
    // second earlier, so it is left out.
    EXPECT_EQ(hour[0].pairs, (freshness::Pairs{{"AAPL", "AAPL"}}));
  }
  // The same last bar shares a request; another last bar asks apart; empty history and no
  // security are skipped.
  {
    freshness::RequestLog log;
    const auto ws =
        workspace_of({{ticker("AAPL"), ticker("msft")}, {ticker("NVDA"), ticker("ZZZZ"), {K::Tag, "tech"}}});
    // NVDA is given zero days, so its series exists but has no last bar to measure an age from.
    // ZZZZ has no matching security, and the tag is not a ticker.
    const auto cache = cache_of({{key_of("AAPL"), daily(now - 200'000)},
                                 {key_of("MSFT"), daily(now - 200'000)},
                                 {key_of("NVDA"), daily(now - 300'000, 0)}});
    const auto requests = due_requests(ws, securities, cache, now, log);
    ASSERT_EQ(requests.size(), 1u);
    // A pair holds the security's spelling first and the pane's second, hence "MSFT" with "msft".
    EXPECT_EQ(requests[0].pairs, (freshness::Pairs{{"AAPL", "AAPL"}, {"MSFT", "msft"}}));

    const auto apart =
        cache_of({{key_of("AAPL"), daily(now - 200'000)}, {key_of("NVDA"), daily(now - 300'000)}});
    // The first log already holds AAPL at this same `now`. Using it again would hold AAPL back and
    // leave one request instead of two.
    freshness::RequestLog fresh_log;
    const auto two = due_requests(ws, securities, apart, now, fresh_log);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].pairs, (freshness::Pairs{{"AAPL", "AAPL"}}));
    EXPECT_EQ(two[1].pairs, (freshness::Pairs{{"NVDA", "NVDA"}}));
    // Each group's start is counted from its own last bar, so NVDA's older history gets the longer
    // window.
    EXPECT_EQ(two[1].start, at(now - 300'000 - 432'000));
  }
}

TEST_F(ChartInspectorPage, StaleRefreshRunsOnTheCacheAndTheManualClock) {
  // Ages are built from the manual clock that the refresh is given, so the test doesn't depend on
  // the real time.
  const int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(clock->wall().time_since_epoch()).count();
  std::vector<freshness::Pairs> asked;
  scope.run([&] {
    auto workspace =
        reactive::create_signal(std::optional(workspace_of({{ticker("AAPL")}, {ticker("AAPL")}})));
    auto securities = reactive::create_signal(std::vector<core::Security>{security("AAPL")});
    auto history = reactive::create_signal(cache_of({{key_of("AAPL"), daily(now - 3 * 86'400)}}));
    freshness::StaleInputs in;
    in.workspace = workspace;
    in.securities = securities;
    in.history = history;
    in.clock = clock;
    in.fetch = [&](freshness::Pairs pairs, core::Instant, core::Instant) {
      asked.push_back(std::move(pairs));
    };
    // Before the window's queue is there nothing is asked, and nothing is logged either.
    bool ready = false;
    // `ready` is a plain bool and not a signal, so turning it true wakes nothing. The history must
    // be set again below before the refresh looks anew.
    in.ready = [&] { return ready; };
    freshness::install_stale_refresh(in);
    EXPECT_TRUE(asked.empty());
    // An entry written while nothing could be fetched would block the ticker for an hour without
    // any bars being asked for.
    EXPECT_TRUE(in.log->empty());
    ready = true;
    history.set(cache_of({{key_of("AAPL"), daily(now - 3 * 86'400)}}));
    EXPECT_EQ(asked.size(), 1u);
    // Another pane within the hour asks nothing more.
    workspace.update([](auto& ws) { ws->panes.push_back(ws->panes.front()); });
    // The new pane makes the refresh run again over bars that are still old; the log entry for
    // AAPL is what stops a second request.
    EXPECT_EQ(asked.size(), 1u);
    // The bars arrive: fresh, nothing more even past the hour.
    clock->advance(std::chrono::hours(2));
    // The clock was moved first, to now + 7,200, so this last bar is one hour old when the refresh
    // reads it.
    history.set(cache_of({{key_of("AAPL"), daily(now + 3'600)}}));
    EXPECT_EQ(asked.size(), 1u);
  });
}

// --- the inspector's effects ------------------------------------------------------------

struct SyncRig {
  chart_shell::InspectorSync sync;
  // These lists record every call the effects make, in order, so a test can check that nothing was
  // sent as well as what was sent. The callback's bool is not kept.
  std::vector<std::pair<int64_t, core::TimeRange>> range_calls;
  std::vector<std::vector<std::string>> symbol_calls;
  std::vector<std::pair<size_t, std::vector<core::IndicatorInstance>>> indicator_calls;
};

// The callbacks hold a reference to `rig`, so it is filled in place and must stay where it is for
// as long as the effects can run. Call this inside a scope and before the effects are installed,
// since they need the signals.
void make_rig(SyncRig& rig, core::ChartWorkspace ws) {
  using reactive::create_signal;
  auto& s = rig.sync;
  s.chart_range = create_signal(core::TimeRange{core::TimeRange::Kind::Year1});
  // This differs from the chart's Year1 on purpose: the first copy from chart to inspector is then
  // visible, and a copy the wrong way would show as a range call.
  s.inspector_range = create_signal(core::TimeRange{core::TimeRange::Kind::All});
  s.range_change = [&rig](int64_t pane, const core::TimeRange& r, bool) {
    rig.range_calls.emplace_back(pane, r);
  };
  s.workspace = create_signal(std::optional(std::move(ws)));
  s.selection = create_signal(state::single_pane(0));
  s.inspector_open = create_signal(true);
  s.securities = create_signal(std::vector<core::Security>{security("AAPL"), security("MSFT")});
  s.holding_rows = create_signal(state::HoldingRows());
  s.symbols = create_signal(std::vector<std::string>{});
  s.symbols_changed = [&rig](const std::vector<std::string>& v) { rig.symbol_calls.push_back(v); };
  s.indicators = create_signal(std::vector<core::IndicatorInstance>{});
  s.set_indicators = [&rig](size_t pane, std::vector<core::IndicatorInstance> list) {
    rig.indicator_calls.emplace_back(pane, std::move(list));
  };
  s.history = create_signal(state::SeriesCache{});
  // The events, brush and ribbon stores start as null pointers, as before any data has arrived.
  s.events = create_signal(events_store::SharedEventsStore{});
  s.market_events = create_signal(state::MarketEventMap{});
  s.brush = create_signal(brush::SharedBrushData{});
  s.markers = create_signal(std::vector<events_store::EventMarker>{});
  s.committed_window = create_signal(std::optional<std::pair<double, double>>());
  s.ribbon = create_signal(ribbon::SharedRibbonData{});
  // The day is fixed and matches the last bar of the brush tests, so ranges counted back from
  // today stay the same on any date.
  s.today = [] { return core::Date(std::chrono::year{2025} / 6 / 1); };
}

events_store::EventMarker marker(std::string id, events_store::EventMarkerKind kind, int64_t ts) {
  events_store::EventMarker m;
  m.id = std::move(id);
  m.kind = kind;
  m.ts = ts;
  m.security = "AAPL";
  return m;
}

TEST_F(ChartInspectorPage, RangeAndSymbolsAndIndicatorsStayInStep) {
  SyncRig rig;
  scope.run([&] {
    make_rig(rig, workspace_of({{ticker("MSFT"), ticker("AAPL")}, {ticker("aapl")}}));
    chart_shell::install_inspector_effects(rig.sync);
  });
  const auto& s = rig.sync;
  // The mirror copied the chart's range: the broadcast had nothing to do.
  EXPECT_EQ(s.inspector_range.get_untracked(), core::TimeRange{core::TimeRange::Kind::Year1});
  // Order matters at install: if the inspector's starting All were sent out before the chart's
  // range was copied in, it would appear here as a call and overwrite Year1.
  EXPECT_TRUE(rig.range_calls.empty());
  s.inspector_range.set(core::TimeRange{core::TimeRange::Kind::Year1});
  EXPECT_TRUE(rig.range_calls.empty());
  s.inspector_range.set(core::TimeRange{core::TimeRange::Kind::Month6});
  // One edit gives one call. The chart's range changes with it and is mirrored back, but the
  // inspector already holds that value, so the loop ends there.
  ASSERT_EQ(rig.range_calls.size(), 1u);
  EXPECT_EQ(rig.range_calls[0].first, -1);
  // The rig's range_change merely records, so it is the effect itself that writes the chart's
  // range.
  EXPECT_EQ(s.chart_range.get_untracked(), core::TimeRange{core::TimeRange::Kind::Month6});

  // A ticker in two panes is listed once, sorted; an unchanged list tells nobody.
  EXPECT_EQ(s.symbols.get_untracked(), (std::vector<std::string>{"AAPL", "MSFT"}));
  // The single call comes from the install, when the list went from empty to two symbols.
  ASSERT_EQ(rig.symbol_calls.size(), 1u);
  s.workspace.update([](auto& ws) { ws->panes[1].normalize = core::Normalize::Percent; });
  EXPECT_EQ(rig.symbol_calls.size(), 1u);

  // The pane's indicators come in; an edit goes back to the primary pane.
  const auto sma = indicator(core::IndicatorKind::Sma, "period", "20");
  s.workspace.update([&](auto& ws) { ws->panes[0].indicators = {sma}; });
  EXPECT_EQ(s.indicators.get_untracked(), std::vector<core::IndicatorInstance>{sma});
  // Copying the pane's list into the inspector must not count as an edit, or each load would write
  // the same list back to the workspace.
  EXPECT_TRUE(rig.indicator_calls.empty());
  s.indicators.set({sma, indicator(core::IndicatorKind::Ema, "period", "9")});
  ASSERT_EQ(rig.indicator_calls.size(), 1u);
  EXPECT_EQ(rig.indicator_calls[0].first, 0u);
  // The whole list is sent, SMA and EMA, not just the one that was added, so the receiver can
  // replace the pane's list with it.
  EXPECT_EQ(rig.indicator_calls[0].second.size(), 2u);
}

TEST_F(ChartInspectorPage, BrushAndRibbonFollowTheDataAndTheCommittedWindow) {
  const int64_t last = 1'748'736'000;  // 2025-06-01
  SyncRig rig;
  scope.run([&] {
    auto ws = workspace_of({{ticker("AAPL")}, {ticker("MSFT")}});
    ws.panes[1].events.trades = false;
    make_rig(rig, ws);
    rig.sync.chart_range.set(core::TimeRange{core::TimeRange::Kind::All});
    rig.sync.history.set(cache_of({{key_of("AAPL"), daily(last, 300)}, {key_of("MSFT"), daily(last, 300)}}));
    auto store = std::make_shared<events_store::EventsStore>();
    // The data starts 299 days before `last`. "buy-1" at 10 days lies inside it, and "old" at 900
    // days falls before it.
    store->per_security["AAPL"] = {marker("buy-1", events_store::EventMarkerKind::Buy, last - 10 * 86'400),
                                   marker("old", events_store::EventMarkerKind::Buy, last - 900 * 86'400)};
    // Five days back is inside the data, so its time can't be what keeps this buy off the ribbon.
    auto msft = marker("buy-2", events_store::EventMarkerKind::Buy, last - 5 * 86'400);
    msft.security = "MSFT";
    store->per_security["MSFT"] = {msft};
    rig.sync.events.set(store);
    // Installed after the inputs are set, so the first run already sees histories and events and
    // the results can be read straight away.
    chart_shell::install_inspector_effects(rig.sync);
  });
  const auto& s = rig.sync;
  const auto brush = s.brush.get_untracked();
  ASSERT_TRUE(brush);
  // The 300 daily points are thinned to 120 for drawing. The domain below still has the ends of
  // the full data.
  EXPECT_EQ(brush->points.size(), 120u);
  EXPECT_EQ(brush->domain, std::pair(last - 299 * 86'400, last));
  // With the range All the selection covers the whole domain.
  EXPECT_EQ(brush->selection, std::pair(last - 299 * 86'400, last));
  // The second pane hides trades: its buy is not on the ribbon; the one before the data neither.
  ASSERT_EQ(s.markers.get_untracked().size(), 1u);
  EXPECT_EQ(s.markers.get_untracked()[0].id, "buy-1");
  auto ribbon = s.ribbon.get_untracked();
  ASSERT_TRUE(ribbon);
  // No window is committed yet, so the ribbon takes the brush's selection.
  EXPECT_EQ(ribbon->start, static_cast<double>(last - 299 * 86'400));
  EXPECT_EQ(ribbon->events.size(), 1u);

  s.committed_window.set(std::pair(double(last - 20 * 86'400), double(last - 10 * 86'400)));
  ribbon = s.ribbon.get_untracked();
  EXPECT_EQ(ribbon->start, double(last - 20 * 86'400));
  EXPECT_EQ(ribbon->end, double(last - 10 * 86'400));
  // A window that is not one falls back to the brush's.
  s.committed_window.set(std::pair(5.0, 5.0));
  // From 5 to 5 has no width, so the ribbon goes back to the full 299 days instead of keeping the
  // last good window.
  EXPECT_EQ(s.ribbon.get_untracked()->start, static_cast<double>(last - 299 * 86'400));
}

// The brush reads the primary and the selected panes' histories only: one arriving for
// another subject, or for a pane not selected, keeps the brush as it was; the primary's
// own history draws it anew.
TEST_F(ChartInspectorPage, OnlyTheHistoriesOfTheSpannedPanesDrawTheBrushAgain) {
  const int64_t last = 1'748'736'000;  // 2025-06-01
  SyncRig rig;
  scope.run([&] {
    make_rig(rig, workspace_of({{ticker("AAPL")}, {ticker("MSFT")}}));
    rig.sync.chart_range.set(core::TimeRange{core::TimeRange::Kind::All});
    rig.sync.history.set(cache_of({{key_of("AAPL"), daily(last, 300)}, {key_of("MSFT"), daily(last, 300)}}));
    chart_shell::install_inspector_effects(rig.sync);
  });
  const auto& s = rig.sync;
  const auto with = [&](const std::string& id, int days) {
    // The map is copied and one entry replaced, so the other subjects keep the very same series
    // objects. A change in one history can then be told from a mere change of the cache.
    auto next = std::make_shared<state::SeriesMap>(*s.history.get_untracked());
    (*next)[key_of(id)] = std::make_shared<const state::CachedSeries>(daily(last, days));
    s.history.set(std::move(next));
  };
  // This is a shared pointer, so the comparisons below ask whether the brush is the same object,
  // not just equal. Keeping it here also stops its address from being used again for a new one.
  const brush::SharedBrushData first = s.brush.get_untracked();
  ASSERT_TRUE(first);
  with("NVDA", 50);
  EXPECT_EQ(s.brush.get_untracked(), first) << "a subject in no pane";
  with("MSFT", 80);
  EXPECT_EQ(s.brush.get_untracked(), first) << "a pane not selected";
  with("AAPL", 50);
  ASSERT_NE(s.brush.get_untracked(), first);
  // 50 daily points span 49 days.
  EXPECT_EQ(s.brush.get_untracked()->domain, std::pair(last - 49 * 86'400, last));
  // Pane 0 stays the primary and pane 1 joins the selection. No history changes here, so the
  // selection alone must make the brush draw again.
  s.selection.set(state::PaneSelection{0, {0, 1}});
  // MSFT's 80 points, which left the brush alone when they arrived, are read now. They start 79
  // days back against AAPL's 49, and the earlier start wins.
  EXPECT_EQ(s.brush.get_untracked()->domain, std::pair(last - 79 * 86'400, last))
      << "both panes selected: the span over both";
}

}  // namespace
}  // namespace vek::app::testing
