// The pane legend's, menus' and footer's rules without a display: the hidden flag and what
// it stores, the strip's limits, a series row's texts, the indicator chips, the pane menu
// with its submenus, a legend row's menu and its actions, wheel deltas, the footer's labels,
// and when a pointer move repaints a chart.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/charts/chart_area.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/chart/legend.h"
#include "app/logic/pages/chart/pane_footer.h"
#include "app/logic/pages/chart/pane_menu.h"
#include "app/logic/support/panic_hook.h"
#include "reactive/reactive.h"

namespace vek::app {
namespace {
namespace chart_legend_test {

using core::theme::ThemeToken;
using Writes = std::vector<std::pair<std::string, std::string>>;

class Deferred final : public animation::Scheduler {
 public:
  void schedule_once(std::chrono::milliseconds, std::function<void()> fn) override {
    queue.push_back(std::move(fn));
  }
  void run() {
    auto q = std::move(queue);
    queue.clear();
    for (auto& fn : q) fn();
  }
  std::vector<std::function<void()>> queue;
};

class ScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panic_hook::set_main_thread();
    scope = reactive::Scope::root().child();
  }
  void TearDown() override { scope.dispose(); }
  chart_pane::SettingWriter writer() {
    return std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
        [this](const std::string& k, const std::string& v) { writes.emplace_back(k, v); });
  }
  reactive::Scope scope;
  Writes writes;
};

TEST_F(ScopeTest, LegendFlagIsStoredAsTrueThenFalse) {
  scope.run([&] {
    auto hidden = reactive::create_signal(false);
    chart_pane::toggle_legend(hidden, writer());
    EXPECT_TRUE(hidden.get_untracked());
    chart_pane::toggle_legend(hidden, writer());
    EXPECT_FALSE(hidden.get_untracked());
    EXPECT_EQ(writes, (Writes{{"chart.legend_hidden", "true"}, {"chart.legend_hidden", "false"}}));
    // Without a writer the flag still changes, and nothing is stored.
    chart_pane::hide_legend(hidden, nullptr);
    EXPECT_TRUE(hidden.get_untracked());
    chart_pane::show_legend(hidden, nullptr);
    EXPECT_FALSE(hidden.get_untracked());
    EXPECT_EQ(writes.size(), 2u);
  });
}

TEST(ChartLegendStrip, PillScrollCapAndOverflow) {
  EXPECT_EQ(chart_pane::legend_count_label(3), "3 \u25B8");
  EXPECT_FALSE(chart_pane::legend_pill_shown(true, 0));  // nothing to count
  EXPECT_TRUE(chart_pane::legend_pill_shown(true, 2));
  EXPECT_FALSE(chart_pane::legend_pill_shown(false, 2));
  // The overflow limit is the room: a content just over it overflows.
  EXPECT_FALSE(chart_pane::legend_overflow(499, false, 499.0));
  EXPECT_TRUE(chart_pane::legend_overflow(500, false, 499.0));
  EXPECT_FALSE(chart_pane::legend_overflow(5000, false, chart_pane::legend_room(std::nullopt, std::nullopt)));
  EXPECT_TRUE(chart_pane::legend_overflow(0, true, 600.0));
}

// The strip, 8 px into the pane, ends short of the value axis's labels right of the plot,
// wherever the plot ends and whether or not the overflow chip and the hide button show: the
// strip covered the axis's top label in every pane.
TEST(ChartLegendStrip, TheStripEndsClearOfTheValueAxisLabels) {
  // The strip's parts past its entries: padding 8 a side, gaps of 8 before the chip's place
  // and the hide button, the button 18 wide; the chip with its gap 48 at most.
  const auto strip_right = [](double cap, bool overflow) {
    return 8 + 8 + cap + 8 + (overflow ? 48.0 - 8 : 0.0) + 8 + 18 + 8;
  };
  for (const double plot_right : {180.0, 420.0, 737.0, 1500.0})
    for (const bool overflow : {false, true}) {
      const double cap = chart_pane::legend_scroll_cap(chart_pane::legend_room(plot_right, 2000.0), overflow);
      EXPECT_LE(strip_right(cap, overflow), plot_right - 4)
          << plot_right << (overflow ? " with the chip" : "");
      EXPECT_GE(strip_right(cap, overflow), plot_right - 20) << plot_right << ": room given away";
    }
  // Before the chart has drawn: the axis's least width off the pane's.
  EXPECT_EQ(chart_pane::legend_room(std::nullopt, 600.0), chart_pane::legend_room(540.0, std::nullopt));
  EXPECT_EQ(chart_pane::legend_room(30.0, 600.0), 0);  // a pane too narrow for any entry
}

// Entries wider than their room are cut between entries, never through one: "+23.60" was
// shown without its "%", and a row's symbol without its figures beside the next row.
TEST(ChartLegendStrip, EntriesAreCutWholeAndAFirstEntryKeepsItsLeadingParts) {
  // Two rows of remove, swatch, symbol, value, change; then a chip of a dot and a name.
  const std::vector<chart_pane::LegendPart> entries = {{0, 214}, {230, 450}, {466, 540}};
  const std::vector<chart_pane::LegendPart> parts = {
      {0, 20},    {28, 40},   {48, 84},   {96, 160},  {168, 214},  // × ■ AAPL $189.00 +23.60%
      {230, 250}, {258, 270}, {278, 318}, {330, 398}, {406, 450},  // × ■ MSFT …
      {472, 480}, {482, 534},                                      // ● SMA(20)
  };
  const std::pair<double, double> cases[] = {
      {1000, 540}, {540, 540}, {539.8, 540},  // all fit, within half a pixel
      {538, 450},  {480, 450},                // the chip goes whole, not its dot alone
      {449, 214},  {300, 214}, {214, 214},    // the second row goes whole, not "× ■"
      {200, 160},                             // the first row alone: its change goes, not "+23.60"
      {100, 84},   {30, 20},   {10, 0},
  };
  for (const auto& [cap, cut] : cases) EXPECT_EQ(chart_pane::legend_cut(entries, parts, cap), cut) << cap;
  EXPECT_EQ(chart_pane::legend_cut({}, {}, 100), 0);
}

TEST(ChartLegendRows, ValueChangeSpinnerAndPulse) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    bool has_data;
    double last;
    double change;
    bool hidden;
    std::string value;
    std::string change_text;
    ThemeToken token;
    bool in_window = true;
  };
  const Case cases[] = {
      {"no data", false, 10, 1, false, "no data", "", ThemeToken::TextTertiary},
      {"zero change", true, 1234.5, 0.0, false, "$1.23K", "0.00%", ThemeToken::TextSecondary},
      {"a fall that rounds to zero", true, 10, -0.004, false, "$10.00", "0.00%", ThemeToken::TextSecondary},
      {"a fall", true, 10, -1.234, false, "$10.00", "-1.23%", ThemeToken::TextNegative},
      {"amounts hidden", true, 10, 2.5, true, "", "+2.50%", ThemeToken::TextPositive},
      {"infinite value", true, inf, 1, false, "", "+1.00%", ThemeToken::TextPositive},
      {"NaN value", true, nan, -1, false, "", "-1.00%", ThemeToken::TextNegative},
      {"loading, no bar yet", true, 0, 0, false, "", "", ThemeToken::TextTertiary, false},
  };
  for (const Case& c : cases) {
    chart_pane::LegendRow row;
    row.label = "AAPL";
    row.has_data = c.has_data;
    row.last = c.last;
    row.change_pct = c.change;
    row.in_window = c.in_window;
    const auto t = chart_pane::legend_row_texts(row, c.hidden);
    EXPECT_EQ(t.value, c.value) << c.what;
    EXPECT_EQ(t.change, c.change_text) << c.what;
    EXPECT_EQ(t.change_token, c.token) << c.what;
    EXPECT_EQ(t.dimmed, !c.has_data) << c.what;
  }
  EXPECT_EQ(chart_pane::spinner_glyph(0), "\u280B");
  EXPECT_EQ(chart_pane::spinner_glyph(10), "\u280B");
  std::vector<int> alphas;
  for (uint64_t p = 0; p < 5; ++p) alphas.push_back(chart_pane::pulse_alpha(p));
  EXPECT_EQ(alphas, (std::vector<int>{64, 104, 144, 104, 64}));
  EXPECT_EQ(chart_pane::pending_text("+1.00%", true, false), "\u00B7\u00B7\u00B7");
  EXPECT_EQ(chart_pane::pending_text("", true, true), "");  // a row without data never pulses
  EXPECT_EQ(chart_pane::pending_text("+1.00%", false, false), "+1.00%");
}

TEST(ChartLegendRows, PlaceholderAndRangeGroupBorderWithoutTheThemesKey) {
  const auto placeholder = chart_pane::remove_slot_placeholder_style();
  EXPECT_EQ(placeholder.width, theme::Length::px(0));
  EXPECT_EQ(placeholder.flex_shrink, 0);

  // A theme without BorderStrong or BgSurface: the border is opaque grey, while the
  // background still falls back to BgPrimary.
  static const auto installed =
      reactive::Scope::root().run([] { return reactive::create_signal(core::theme::built_in_default()); });
  theme::install_theme_signal(installed);
  core::theme::Theme bare = core::theme::built_in_default();
  const auto primary = core::theme::token_color(bare, ThemeToken::BgPrimary);
  ASSERT_TRUE(primary);
  bare.tokens.erase(ThemeToken::BorderStrong);
  bare.tokens.erase(ThemeToken::BgSurface);
  installed.set(bare);
  const auto group = chart_pane::range_preset_group_style();
  installed.set(core::theme::built_in_default());
  EXPECT_EQ(group.border_left.color, (core::theme::Color{60, 60, 60, 255}));
  EXPECT_EQ(group.border_top.width, 1);
  EXPECT_EQ(group.background, primary);
  EXPECT_EQ(group.radius, 6);
  // With the key the theme's own colour is used.
  EXPECT_EQ(chart_pane::range_preset_group_style().border_left.color,
            core::theme::token_color(core::theme::built_in_default(), ThemeToken::BorderStrong));
}

TEST(ChartLegendIndicators, ChipsPerOutputLineAndToggle) {
  core::IndicatorInstance sma;
  sma.params = {{"window", "20"}};
  core::IndicatorInstance macd;
  macd.kind = core::IndicatorKind::Macd;
  macd.params = {{"fast", "12"}, {"slow", "26"}, {"signal", "9"}};
  core::IndicatorInstance bands;
  bands.kind = core::IndicatorKind::BollingerBands;
  bands.style.visible = false;
  const auto chips = chart_pane::indicator_output_lines({sma, macd, bands});
  std::vector<std::string> labels;
  for (const auto& c : chips) labels.push_back(c.label);
  EXPECT_EQ(labels,
            (std::vector<std::string>{"SMA(20)", "MACD(12,26,9)", "MACD(12,26,9) signal",
                                      "MACD(12,26,9) hist", "BB(20,2) upper", "BB(20,2)", "BB(20,2) lower"}));
  EXPECT_EQ(chips[0].color.a, 255);
  EXPECT_EQ(chips[4].color.a, 90);
  EXPECT_FALSE(chips[5].visible);
  EXPECT_EQ(chips[6].index, 2u);
  EXPECT_TRUE(chart_pane::indicator_output_lines({}).empty());

  const auto shown = chart_pane::toggle_legend_indicator({sma, macd, bands}, 2);
  ASSERT_TRUE(shown);
  EXPECT_TRUE((*shown)[2].style.visible);
  EXPECT_EQ((*shown)[0], sma);
  EXPECT_EQ((*shown)[1], macd);
  EXPECT_FALSE(chart_pane::toggle_legend_indicator({sma}, 3));
}

// The pane menu over a workspace of `panes` panes, the first with `symbols` symbols.
class PaneMenuTest : public ScopeTest {
 protected:
  chart_pane::PaneMenu menu(size_t panes, size_t symbols = 1, core::Normalize n = core::Normalize::Absolute) {
    chart_pane::PaneMenu m;
    scope.run([&] {
      core::ChartWorkspace ws;
      ws.panes.resize(panes);
      for (size_t i = 0; i < symbols; ++i)
        ws.panes[0].symbols.push_back({core::PaneSubject::Kind::Ticker, "T"});
      ws.panes[0].normalize = n;
      m.workspace = reactive::create_signal(std::optional<core::ChartWorkspace>(ws));
      m.legend_hidden = reactive::create_signal(false);
      m.inspector_open = reactive::create_signal(false);
      m.inspector_tab = reactive::create_signal(state::InspectorTab::Objects);
      m.entries = reactive::create_signal(chart_pane::MenuItems());
    });
    m.writer = writer();
    m.scheduler = deferred;
    m.actions.close_pane = [this](size_t i) { closed.push_back(i); };
    m.actions.set_normalize = [this](size_t, core::Normalize v) { scales.push_back(v); };
    m.actions.set_chart_type = [this](size_t, const core::ChartType& t) { types.push_back(t.kind); };
    return m;
  }
  static std::vector<std::string> labels(const chart_pane::MenuItems& items) {
    std::vector<std::string> out;
    for (const auto& i : items)
      out.push_back(i.separator ? "-" : i.label + (i.detail ? " " + *i.detail : ""));
    return out;
  }
  std::shared_ptr<Deferred> deferred = std::make_shared<Deferred>();
  std::vector<size_t> closed;
  std::vector<core::Normalize> scales;
  std::vector<core::ChartType::Kind> types;
};

TEST_F(PaneMenuTest, EntriesByPaneCount) {
  EXPECT_EQ(labels(chart_pane::pane_menu_entries(menu(1))),
            (std::vector<std::string>{"Add symbol\u2026", "Add indicator\u2026", "-",
                                      "Chart type: Line\u2003\u203A", "Scale: Linear\u2003\u203A", "-",
                                      "Hide legend"}));
  const auto two = chart_pane::pane_menu_entries(menu(2));
  ASSERT_EQ(two.size(), 8u);
  EXPECT_EQ(two.back().label, "Close pane");
  (*two.back().action)();
  EXPECT_EQ(closed, (std::vector<size_t>{0}));

  // A Baseline of any anchor is named plainly.
  auto m = menu(1);
  scope.run([&] {
    auto ws = *m.workspace.get_untracked();
    ws.panes[0].chart_type = {core::ChartType::Kind::Baseline, {core::BaselineAnchor::Kind::FirstBar}};
    m.workspace.set(ws);
  });
  EXPECT_EQ(chart_pane::pane_menu_entries(m)[3].label, "Chart type: Baseline\u2003\u203A");
}

TEST_F(PaneMenuTest, SubmenusReplaceTheEntriesOnTheNextTurn) {
  auto m = menu(1, 1, core::Normalize::Percent);
  const auto entries = chart_pane::pane_menu_entries(m);
  EXPECT_TRUE(entries[4].keep_open);
  (*entries[4].action)();
  EXPECT_TRUE(m.entries.get_untracked().empty()) << "replaced while its row still runs";
  deferred->run();
  EXPECT_EQ(labels(m.entries.get_untracked()),
            (std::vector<std::string>{"\u2039 Back", "-", "Linear", "Percent change \u2713", "Logarithmic"}));
  (*m.entries.get_untracked()[4].action)();
  EXPECT_EQ(scales, (std::vector<core::Normalize>{core::Normalize::LogScale}));
  // Back restores the pane's entries.
  (*m.entries.get_untracked()[0].action)();
  deferred->run();
  EXPECT_EQ(m.entries.get_untracked().size(), 7u);

  // A missing pane marks Linear.
  auto gone = menu(1);
  gone.pane_index = 5;
  EXPECT_EQ(labels(chart_pane::scale_submenu(gone))[2], "Linear \u2713");

  // Two symbols offer only the line types; the current one is checked.
  EXPECT_EQ(labels(chart_pane::chart_type_submenu(menu(1, 2))),
            (std::vector<std::string>{"\u2039 Back", "-", "Line \u2713", "Log Line"}));
  const auto all = chart_pane::chart_type_submenu(menu(1));
  EXPECT_EQ(all.size(), 10u);
  (*all[3].action)();
  EXPECT_EQ(types, (std::vector<core::ChartType::Kind>{core::ChartType::Kind::Candlestick}));
}

TEST_F(PaneMenuTest, ChartTypeListByPaneTypeAndSubjects) {
  using K = core::ChartType::Kind;
  using A = core::BaselineAnchor::Kind;
  const std::vector<std::string> all = {"Line",     "Candles",  "Hollow Candles", "Area",
                                        "Baseline", "Log Line", "OHLC",           "Bar"};
  struct Case {
    const char* name;
    size_t symbols;
    core::ChartType type;
    size_t pane_index;
    std::vector<std::string> shown;  // after "‹ Back" and the divider
    const char* checked;             // none: nothing checked
  } cases[] = {
      {"area, one subject", 1, {K::Area, {}}, 0, all, "Area"},
      {"candles over two subjects", 2, {K::Candlestick, {}}, 0, {"Line", "Log Line"}, nullptr},
      {"log line over three subjects", 3, {K::LogLine, {}}, 0, {"Line", "Log Line"}, "Log Line"},
      {"baseline on an exact date", 1, {K::Baseline, {A::ExactDate}}, 0, all, "Baseline"},
      {"a pane that is gone", 2, {K::Ohlc, {}}, 4, all, "Line"},
  };
  for (const Case& c : cases) {
    auto m = menu(1, c.symbols);
    m.pane_index = c.pane_index;
    scope.run([&] {
      auto ws = *m.workspace.get_untracked();
      ws.panes[0].chart_type = c.type;
      m.workspace.set(ws);
    });
    const auto items = chart_pane::chart_type_submenu(m);
    ASSERT_GE(items.size(), 2u) << c.name;
    EXPECT_EQ(items[0].label, "\u2039 Back") << c.name;
    EXPECT_TRUE(items[0].keep_open) << c.name;
    EXPECT_TRUE(items[1].separator) << c.name;
    std::vector<std::string> shown;
    std::vector<std::string> checked;
    for (size_t i = 2; i < items.size(); ++i) {
      shown.push_back(items[i].label);
      EXPECT_FALSE(items[i].keep_open) << c.name << ": choosing a type closes the menu";
      if (items[i].detail) checked.push_back(items[i].label);
    }
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(checked, c.checked ? std::vector<std::string>{c.checked} : std::vector<std::string>{})
        << c.name;
  }

  // Choosing Baseline again on an exact-date baseline starts it from the range's start.
  auto m = menu(1);
  std::vector<core::ChartType> chosen;
  m.actions.set_chart_type = [&](size_t, const core::ChartType& t) { chosen.push_back(t); };
  scope.run([&] {
    auto ws = *m.workspace.get_untracked();
    ws.panes[0].chart_type = {K::Baseline, {A::ExactDate}};
    m.workspace.set(ws);
  });
  (*chart_pane::chart_type_submenu(m)[6].action)();
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].kind, K::Baseline);
  EXPECT_EQ(chosen[0].anchor.kind, A::RangeStart);
}

TEST_F(PaneMenuTest, TheTypeListShowsOnTheNextTurnAndBackReadsTheWorkspaceThen) {
  using K = core::ChartType::Kind;
  auto m = menu(2);
  const auto entries = chart_pane::pane_menu_entries(m);
  ASSERT_TRUE(entries[3].keep_open);
  (*entries[3].action)();
  EXPECT_TRUE(m.entries.get_untracked().empty()) << "not while the chosen row still runs";
  deferred->run();
  const auto list = m.entries.get_untracked();
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list[2].detail, std::optional<std::string>("\u2713"));

  // The pane turns to candles and the second pane goes before "‹ Back" is chosen.
  scope.run([&] {
    auto ws = *m.workspace.get_untracked();
    ws.panes[0].chart_type = {K::Candlestick, {}};
    ws.panes.resize(1);
    m.workspace.set(ws);
  });
  (*list[0].action)();
  deferred->run();
  const auto back = labels(m.entries.get_untracked());
  ASSERT_EQ(back.size(), 7u) << "no \"Close pane\" for the last pane";
  EXPECT_EQ(back[3], "Chart type: Candles\u2003\u203A");
}

TEST(PaneSnapshot, CopiesThePaneOrNothing) {
  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([] {
    core::ChartWorkspace ws;
    ws.panes.resize(2);
    ws.panes[1].normalize = core::Normalize::Percent;
    auto held = reactive::create_signal(std::optional<core::ChartWorkspace>(ws));
    const auto copy = chart_pane::pane_snapshot(1, held);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->normalize, core::Normalize::Percent);
    EXPECT_FALSE(chart_pane::pane_snapshot(2, held));
    held.set(std::nullopt);
    EXPECT_FALSE(chart_pane::pane_snapshot(0, held));
  });
  scope.dispose();
}

TEST_F(PaneMenuTest, LegendEntryTogglesAndStores) {
  auto m = menu(1);
  (*chart_pane::pane_menu_entries(m)[6].action)();
  EXPECT_TRUE(m.legend_hidden.get_untracked());
  const auto again = chart_pane::pane_menu_entries(m);
  EXPECT_EQ(again[6].label, "Show legend");
  (*again[6].action)();
  EXPECT_EQ(writes, (Writes{{"chart.legend_hidden", "true"}, {"chart.legend_hidden", "false"}}));
  // "Add indicator…" opens the inspector on its indicators.
  (*again[1].action)();
  EXPECT_TRUE(m.inspector_open.get_untracked());
  EXPECT_EQ(m.inspector_tab.get_untracked(), state::InspectorTab::Indicators);
}

TEST_F(ScopeTest, LegendRowMenuEntriesActionsAndAnchor) {
  chart_pane::RowMenuSignals s;
  scope.run([&] {
    using reactive::create_signal;
    s.security_extra_selection = create_signal(std::vector<std::string>{"MSFT"});
    s.return_view = create_signal(std::optional<state::View>());
    s.open_security = create_signal(std::optional<state::RecentSecurity>());
    s.current_view = create_signal(state::View::Chart);
    s.tag_picker_target = create_signal(std::optional<state::SecurityTarget>());
    s.note_editor_request = create_signal(std::optional<state::NoteEditorRequest>());
    s.entries = create_signal(chart_pane::MenuItems());
    s.position = create_signal(std::optional<state::WindowPoint>());
  });
  chart_pane::LegendRow row;
  row.origin = {core::PaneSubject::Kind::Ticker, "AAPL"};
  row.label = "AAPL";
  row.secondary = "AAPL";
  std::vector<core::PaneSubject> removed;
  chart_pane::open_legend_row_menu(s, row, [&](const core::PaneSubject& p) { removed.push_back(p); },
                                   {210, 305});
  EXPECT_EQ(s.position.get_untracked(), (state::WindowPoint{210, 305}));
  const auto items = s.entries.get_untracked();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].label, "Open in research");
  EXPECT_EQ(items[1].label, "Tags\u2026");
  EXPECT_EQ(items[2].label, "Add note");
  EXPECT_TRUE(items[3].separator);
  EXPECT_EQ(items[4].label, "Remove from chart");

  (*items[0].action)();
  EXPECT_TRUE(s.security_extra_selection.get_untracked().empty());
  EXPECT_EQ(s.return_view.get_untracked(), state::View::Chart);
  EXPECT_EQ(s.open_security.get_untracked(), (state::RecentSecurity{"AAPL", "", "AAPL"}));
  EXPECT_EQ(s.current_view.get_untracked(), state::View::Security);
  (*items[1].action)();
  EXPECT_EQ(s.tag_picker_target.get_untracked(), (state::SecurityTarget{"AAPL", "AAPL", "AAPL"}));
  (*items[4].action)();
  EXPECT_EQ(removed, (std::vector<core::PaneSubject>{row.origin}));

  // The portfolio's row starts a note linked to the portfolio.
  chart_pane::LegendRow portfolio = row;
  portfolio.origin = {core::PaneSubject::Kind::Portfolio, ""};
  (*chart_pane::legend_row_menu_entries(s, portfolio, {})->at(2).action)();
  const auto request = s.note_editor_request.get_untracked();
  ASSERT_TRUE(request);
  EXPECT_FALSE(request->note_id);
  EXPECT_EQ(request->links, (std::vector<core::NoteLinkTarget>{core::NoteLinkTarget::portfolio()}));
  EXPECT_EQ(s.current_view.get_untracked(), state::View::Notes);

  // A row without a market symbol has no menu.
  chart_pane::LegendRow bare = row;
  bare.secondary.reset();
  s.position.set(std::nullopt);
  chart_pane::open_legend_row_menu(s, bare, {}, {1, 1});
  EXPECT_FALSE(s.position.get_untracked());
}

TEST(ChartPaneFooter, WheelDeltasLabelsAndTooltip) {
  // A notch up narrows the window; pixel deltas win over angles.
  EXPECT_EQ(chart_pane::wheel_delta(0, 0, 0, 120), (chart_pane::WheelDelta{0, -60}));
  EXPECT_EQ(chart_pane::wheel_delta(3, -8, 0, 120), (chart_pane::WheelDelta{-3, 8}));
  EXPECT_EQ(chart_pane::range_label({core::TimeRange::Kind::Custom, {}, {}}), "Custom");
  EXPECT_EQ(chart_pane::range_label({core::TimeRange::Kind::All, {}, {}}), "MAX");
  std::vector<std::string> presets;
  for (const auto& p : chart_pane::range_presets()) presets.emplace_back(p.label);
  EXPECT_EQ(presets, (std::vector<std::string>{"5D", "1M", "3M", "6M", "YTD", "1Y", "5Y", "MAX"}));
  EXPECT_EQ(chart_pane::scale_tooltip_text({}), "Y-axis scale");
}

TEST(ChartPaneFooter, ADragMovesTheWindowWithThePointerInsideTheData) {
  const charts::ChartScale frame{0, 0, 400, 300, 0, 400000, 0, 1, false};
  const std::pair<int64_t, int64_t> bounds{0, 1000000};
  // 100 px to the left over a 400 px plot of 400,000 s: 100,000 s later.
  EXPECT_EQ(chart_pane::dragged_window({0, 400000}, 300, 200, frame, bounds),
            (std::pair<double, double>{100000, 500000}));
  // Right past the data's start stops at it.
  EXPECT_EQ(chart_pane::dragged_window({0, 400000}, 100, 300, frame, bounds),
            (std::pair<double, double>{0, 400000}));
}

TEST(ChartHoverRepaint, OnlyNearWhatThePointerChanges) {
  charts::HoverTargets quiet;
  quiet.pins = {{100, 50}};
  quiet.ref_xs = {300};
  using P = std::optional<charts::Point>;
  struct Case {
    P before;
    P after;
    bool repaint;
  };
  const Case cases[] = {
      {P({10, 10}), P({20, 10}), false},    // open plot
      {P({10, 10}), P({105, 50}), true},    // onto a pin
      {P({106, 50}), P({200, 10}), true},   // off a pin
      {P({200, 10}), P({303, 90}), true},   // onto a reference line
      {P({200, 10}), P({305, 90}), false},  // past its reach
      {P({20, 10}), std::nullopt, false},   // leaving from the open plot
      {P({101, 51}), std::nullopt, true},   // leaving from a pin
  };
  for (const Case& c : cases)
    EXPECT_EQ(charts::hover_changes_scene(quiet, c.before, c.after), c.repaint)
        << (c.after ? c.after->x : -1);
  charts::HoverTargets own;
  own.everywhere = true;  // the view draws its own crosshair
  EXPECT_TRUE(charts::hover_changes_scene(own, P({1, 1}), P({2, 1})));
  EXPECT_FALSE(charts::hover_changes_scene(own, P({1, 1}), P({1, 1})));
}

}  // namespace chart_legend_test
}  // namespace
}  // namespace vek::app
