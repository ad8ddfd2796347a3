// A chart pane view's rules without a display: its settings, heights and width classes,
// selection by click, the per-pane callbacks, the drawing gesture's reset, the crosshair
// mirrored between panes and its ticker, the range a drag settles on, the legend's change
// over it, the crosshair overlay's paint and the readout's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/chart/pane_footer.h"
#include "app/logic/pages/chart/pane_model.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/tests/chart_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "core/config/config.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app {
namespace {
namespace chart_pane_view_test {

using chart_pane::PaneWidthClass;
using state::PaneSelection;
using TK = core::TimeRange::Kind;
using Span = std::optional<std::pair<double, double>>;

// Puts the parsed text in the user layer and leaves the other layers as they are by default. A
// text that doesn't parse fails the test here, and the caller still gets layers to go on with.
core::config::LayeredConfig layers_of(std::string_view toml) {
  core::config::LayeredConfig layers;
  auto table = core::config::parse_toml(toml);
  EXPECT_TRUE(table.ok()) << toml;
  if (table.ok()) layers.user = *table;
  return layers;
}

// Runs what is due in time order as the manual clock moves on.
class TimedScheduler final : public animation::Scheduler {
 public:
  explicit TimedScheduler(std::shared_ptr<data::ManualClock> clock) : clock_(std::move(clock)) {}
  // The due time is fixed now, from the manual clock. The sequence number records the order of the
  // calls, so callbacks due at the same time run first in, first out.
  void schedule_once(std::chrono::milliseconds delay, std::function<void()> fn) override {
    pending_.push_back({clock_->now() + delay, seq_++, std::move(fn)});
  }
  // Moves the clock to `until`, firing each callback when its time comes.
  void run_for(std::chrono::milliseconds span) {
    const auto until = clock_->now() + span;
    while (true) {
      // Searched afresh on each turn, since the callback just run may have scheduled something due
      // before the rest.
      auto it = std::min_element(pending_.begin(), pending_.end(), [](const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
      });
      // An entry due exactly at the end still runs, which is why run_for with 0 ms fires the
      // callbacks scheduled without a delay.
      if (it == pending_.end() || it->due > until) break;
      // Taken out of the list before it is called: the callback may schedule again, and that
      // push_back could move the vector's storage and leave the iterator dangling.
      Entry e = std::move(*it);
      pending_.erase(it);
      // The callback sees its own due time and not the end of the span, so a chain that
      // reschedules itself keeps its exact spacing.
      clock_->advance_to(e.due);
      e.fn();
    }
    // Covers the rest of the span, also when nothing was due, so later delays count from the right
    // moment.
    clock_->advance_to(until);
  }
  // Counts what is scheduled and hasn't run, which lets a test tell one chain of timers from two.
  size_t pending() const { return pending_.size(); }

 private:
  struct Entry {
    data::Clock::TimePoint due;
    uint64_t seq;
    std::function<void()> fn;
  };
  // The panes under test get this same clock, so the time they read and the time their callbacks
  // run at move together.
  std::shared_ptr<data::ManualClock> clock_;
  std::vector<Entry> pending_;
  uint64_t seq_ = 0;
};

// The panes are left at their defaults, with no range of their own, so they take the workspace's
// one year.
core::ChartWorkspace workspace(size_t panes, core::LayoutPreset layout = core::LayoutPreset::Single) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("w1");
  ws.layout = layout;
  ws.time_range = {TK::Year1};
  for (size_t i = 0; i < panes; ++i) ws.panes.emplace_back();
  return ws;
}

// The page's signals a pane view reads, over a root scope.
class PaneView : public ::testing::Test {
 protected:
  // Gives the page only the signals these tests touch. They are made inside the scope that
  // TearDown disposes of.
  void SetUp() override {
    panic_hook::set_main_thread();
    scope = reactive::Scope::root().child();
    scope.run([&] {
      using reactive::create_signal;
      page.config = create_signal(core::config::LayeredConfig{});
      page.workspace = create_signal(std::optional<core::ChartWorkspace>(workspace(3)));
      page.selection = create_signal(PaneSelection{});
      page.active_tool = create_signal(uint8_t{0});
      page.crosshair_span = create_signal(Span());
      page.crosshair_active = create_signal(false);
      page.crosshair_channel = create_signal(std::optional<chart::PointerMessage>());
      page.legend_forced_compact = create_signal(false);
    });
  }
  void TearDown() override { scope.dispose(); }

  // The range callback records the pane and its range in `ranges` and drops the flag. The
  // reference returned points into a vector, so another add_pane may leave it dangling; tests with
  // several panes go through panes[i] instead.
  chart_pane::PaneModel& add_pane(size_t index, size_t count = 3) {
    scope.run([&] {
      chart_pane::PaneModelDeps deps{
          scheduler, clock, [this](int64_t pane, core::TimeRange r, bool) { ranges.emplace_back(pane, r); }};
      panes.push_back(
          chart_pane::make_pane_model(page, chart_pane::make_pane_inputs(index), index, count, deps));
    });
    return panes.back();
  }

  reactive::Scope scope;
  chart::ChartPageState page;
  // Must stay above the scheduler, whose initialiser copies this pointer: members are initialised
  // in the order they are declared.
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  std::shared_ptr<TimedScheduler> scheduler = std::make_shared<TimedScheduler>(clock);
  std::vector<chart_pane::PaneModel> panes;
  std::vector<std::pair<int64_t, core::TimeRange>> ranges;
};

// The height is read from text, trimmed and held between 80 and 280. Text that is no number gives
// 140, and so does 0.2, which a plain clamp would have raised to 80. "inf" does parse, so it ends
// at the upper limit.
TEST(PaneViewSettings, SubPaneHeightAndTextSize) {
  struct Case {
    const char* toml;
    double want;
  };
  for (const Case& c : std::vector<Case>{
           {R"([charts.indicator_panel]
sub_pane_height_pct = "0.2")",
            140},
           {R"([charts.indicator_panel]
sub_pane_height_pct = "50")",
            80},
           {R"([charts.indicator_panel]
sub_pane_height_pct = "500")",
            280},
           {R"([charts.indicator_panel]
sub_pane_height_pct = "abc")",
            140},
           {R"([charts.indicator_panel]
sub_pane_height_pct = " 120 ")",
            120},
           {R"([charts.indicator_panel]
sub_pane_height_pct = "inf")",
            280},
           {"", 140},
       })
    EXPECT_EQ(chart_pane::sub_pane_height_setting(layers_of(c.toml)), c.want) << c.toml;

  // Unlike the height, an unusable text size isn't moved to a limit: zero, a negative and infinity
  // each give the default of 12. The quoted 16 does too, because this setting has to be a TOML
  // number.
  for (const char* toml :
       {"[charts.drawings]\ntext_size_px = 0", "[charts.drawings]\ntext_size_px = -3.5",
        "[charts.drawings]\ntext_size_px = inf", "[charts.drawings]\ntext_size_px = \"16\""})
    EXPECT_EQ(chart_pane::text_size_setting(layers_of(toml)), 12.0) << toml;
  EXPECT_EQ(chart_pane::text_size_setting(layers_of("[charts.drawings]\ntext_size_px = 16.5")), 16.5);

  const auto s = chart_pane::pane_settings(layers_of(
      "[charts]\nshow_grid = false\nbenchmark_symbol = \" qqq \"\n[charts.drawings.fib]\nextend_to_end = "
      "\"yes\"\n[charts.types.log_line]\nclip_non_positive = false"));
  EXPECT_FALSE(s.show_grid);
  EXPECT_FALSE(s.clip_non_positive);
  EXPECT_FALSE(s.fib_extend_to_end);  // not a bool: the default
  EXPECT_EQ(s.benchmark_symbol, "QQQ");
}

TEST(PaneViewSizes, PlotHeightsWidthClassesAndViewCounts) {
  // Two sub-panes of 140 px and the 2 px gap between them take 282 px, and 2 px more set them
  // apart from the main plot: 600 - 282 - 2 = 316. Without sub-panes only those last 2 px go.
  EXPECT_EQ(chart_pane::main_plot_height(600, 2, 140), 316);
  // Three sub-panes of 280 px don't fit, so they shrink to (600 - 180 - 2 - 4) / 3 = 138 px each,
  // and the main plot gets exactly its 180.
  EXPECT_EQ(chart_pane::main_plot_height(600, 3, 280), 180);
  EXPECT_EQ(chart_pane::main_plot_height(600, 0, 140), 598);
  // A height of 0 or less, as before the first layout, still gives the main plot its minimum.
  EXPECT_EQ(chart_pane::main_plot_height(0, 0, 140), 180);
  EXPECT_EQ(chart_pane::main_plot_height(-5, 1, 140), 180);
  EXPECT_EQ(chart_pane::sub_pane_column_height(2, 140), 282);
  EXPECT_EQ(chart_pane::sub_pane_column_height(0, 140), 0);
  EXPECT_EQ(chart_pane::sub_pane_column_height(1, 20), 80);

  // Sub-panes share what the pane has: each takes the setting while the main plot keeps
  // min(180, half) of the pane, else an equal part of the rest, never under 40; together
  // they always fit the pane. A short pane's prices keep the larger part (two sub-panes in
  // 300 px leave them 150 px, not 120).
  struct Share {
    double pane;
    size_t n;
    double setting, each;
  };
  // The gaps come off before the division: five in 600 px get (600 - 180 - 2 - 8) / 5 = 82. In 300
  // px the main plot keeps half, so two get (300 - 150 - 2 - 2) / 2 = 73. Five would get 28 there
  // and are raised to 40, which the main plot pays for.
  for (const Share& c : std::initializer_list<Share>{{600, 2, 140, 140},
                                                     {600, 5, 140, 82},
                                                     {520, 5, 140, 66},
                                                     {300, 5, 140, 40},
                                                     {300, 2, 140, 73},
                                                     {900, 5, 500, 142},
                                                     {0, 5, 140, 140},
                                                     {600, 1, 20, 80}}) {
    EXPECT_EQ(chart_pane::sub_pane_share(c.pane, c.n, c.setting), c.each) << c.pane << " / " << c.n;
    // A pane without a height has nothing to divide. Its sub-panes got the plain setting, so
    // asking whether they fit has no meaning.
    if (c.pane <= 0) continue;
    const double column = chart_pane::sub_pane_column_height(c.n, c.setting, c.pane);
    EXPECT_EQ(column, (c.n - 1) * 2.0 + c.n * c.each);
    // The 2 px are the gap between the main plot and the column. Five sub-panes in 300 px make a
    // column of 208, which leaves the main plot about 90.
    EXPECT_LE(chart_pane::main_plot_height(c.pane, c.n, c.setting) + column + 2, c.pane + 0.5)
        << c.pane << " / " << c.n << " overflows";
  }
  EXPECT_EQ(chart_pane::sub_pane_entry_style(4, 5, 140, 520).height, theme::Length::px(66));
  EXPECT_EQ(chart_pane::main_plot_height(300, 2, 140), 150);

  // Each call starts from the class before it, so c is carried from one width to the next and the
  // order of the widths matters.
  PaneWidthClass c = chart_pane::initial_width_class(600);
  EXPECT_EQ(c, PaneWidthClass::Medium);
  // Leaving a class and coming back have different limits, so a width that wavers about one limit
  // doesn't switch the layout to and fro. On the way down 370 is still medium and 359 is narrow;
  // on the way up 379 stays narrow and 380 is medium again.
  const std::vector<std::pair<double, PaneWidthClass>> steps{
      {700, PaneWidthClass::Wide},   {645, PaneWidthClass::Wide},   {639, PaneWidthClass::Medium},
      {370, PaneWidthClass::Medium}, {359, PaneWidthClass::Narrow}, {379, PaneWidthClass::Narrow},
      {380, PaneWidthClass::Medium}};
  for (const auto& [w, want] : steps) {
    c = chart_pane::width_class(c, w);
    EXPECT_EQ(c, want) << w;
  }
  EXPECT_EQ(chart_pane::width_class(PaneWidthClass::Narrow, 700), PaneWidthClass::Wide);
  // Once the presets and the date button are measured to take 392 px, a footer narrower than
  // that switches to the one range button instead of cutting "YTD" and "MAX" short, and
  // comes back only 20 px past it.
  const std::vector<std::pair<double, PaneWidthClass>> measured{
      {400, PaneWidthClass::Medium}, {392, PaneWidthClass::Medium}, {391, PaneWidthClass::Narrow},
      {380, PaneWidthClass::Narrow}, {411, PaneWidthClass::Narrow}, {412, PaneWidthClass::Medium},
      {700, PaneWidthClass::Wide},   {391, PaneWidthClass::Narrow}};
  for (const auto& [w, want] : measured) {
    c = chart_pane::width_class(c, w, 392);
    EXPECT_EQ(c, want) << w;
  }

  using L = core::LayoutPreset;
  // As many views as the preset has places, but no more than there are panes, and at least one, so
  // a workspace without panes still gets a view.
  EXPECT_EQ(chart_pane::pane_view_count(L::TwoByTwo, 3), 3u);
  EXPECT_EQ(chart_pane::pane_view_count(L::TwoByTwo, 0), 1u);
  EXPECT_EQ(chart_pane::pane_view_count(L::Single, 4), 1u);
  EXPECT_EQ(chart_pane::pane_view_count(L::Three, 4), 3u);
  EXPECT_EQ(chart_pane::layout_key(std::nullopt), std::pair(L::Single, size_t{0}));

  core::ChartWorkspace ws = workspace(2);
  ws.panes[1].time_range = core::TimeRange{TK::Month3};
  ws.panes[1].indicators.emplace_back();
  // A pane's own range wins over the workspace's. A pane without one, or an index past the panes,
  // gets the workspace's, and with no workspace at all the range is everything.
  EXPECT_EQ(chart_pane::effective_time_range(std::nullopt, 0).kind, TK::All);
  EXPECT_EQ(chart_pane::effective_time_range(ws, 0).kind, TK::Year1);
  EXPECT_EQ(chart_pane::effective_time_range(ws, 1).kind, TK::Month3);
  EXPECT_EQ(chart_pane::effective_time_range(ws, 5).kind, TK::Year1);
  EXPECT_EQ(chart_pane::pane_list_at(ws, 1).size(), 1u);
  EXPECT_TRUE(chart_pane::pane_list_at(ws, 2).empty());
}

TEST(PaneViewStyles, FrameAndLegendBox) {
  const PaneSelection sel{1, {0, 1}};
  // The primary pane and the other selected one share a colour, so only the width, 2 against 1.5,
  // and the z index set the primary apart.
  const auto primary = chart_pane::frame_style(sel, 1, 3);
  const auto member = chart_pane::frame_style(sel, 0, 3);
  const auto other = chart_pane::frame_style(sel, 2, 3);
  EXPECT_EQ(primary.border_top.width, 2);
  EXPECT_EQ(primary.z_index, 2);
  EXPECT_EQ(member.border_top.width, 1.5);
  EXPECT_EQ(member.border_top.color, primary.border_top.color);
  EXPECT_EQ(other.border_top.width, 1);
  EXPECT_NE(other.border_top.color, primary.border_top.color);
  // A lone pane gets no border width although it is selected: there is no other pane to tell it
  // from.
  EXPECT_FALSE(chart_pane::frame_style(sel, 0, 1).border_top.width.has_value());

  // The box keeps 16 px less than the pane but never goes below 256, so a pane of 200 px gives 256
  // and not 184. An unknown width gives a limit too large to cut anything.
  EXPECT_EQ(chart_pane::legend_box_style(1000).max_width, theme::Length::px(984));
  EXPECT_EQ(chart_pane::legend_box_style(200).max_width, theme::Length::px(256));
  EXPECT_EQ(chart_pane::legend_box_style(std::nullopt).max_width, theme::Length::px(100000));
  // Index 3 isn't one of the two entries, so it takes no height. Below, the setting of 500 is held
  // to the 280 maximum.
  EXPECT_EQ(chart_pane::sub_pane_entry_style(3, 2, 140).height, theme::Length::px(0));
  EXPECT_EQ(chart_pane::sub_pane_entry_style(1, 2, 500).height, theme::Length::px(280));
}

TEST_F(PaneView, ClickSelectionAndSecondaryPress) {
  struct Case {
    PaneSelection before;
    size_t pane;
    bool shift;
    PaneSelection want;
  };
  for (const Case& c : std::vector<Case>{
           {{0, {0}}, 0, true, {0, {0}}},         // the only one stays
           {{1, {0, 1}}, 1, true, {0, {0}}},      // the primary goes, the other takes over
           {{0, {0, 1}}, 1, true, {0, {0}}},      // a member goes, the primary stays
           {{0, {0}}, 2, true, {2, {0, 2}}},      // added and made primary
           {{0, {0, 1, 2}}, 1, false, {1, {1}}},  // a plain click: only this one
       }) {
    // Set afresh for each case, so no case depends on the selection the one before it left behind.
    page.selection.set(c.before);
    chart_pane::pane_click_select(page.selection, c.pane, c.shift);
    EXPECT_EQ(page.selection.get_untracked(), c.want) << c.pane << (c.shift ? " shift" : "");
  }

  std::optional<chart::ContextTarget> target;
  std::optional<state::WindowPoint> at;
  scope.run([&] {
    auto t = reactive::create_signal(std::optional<chart::ContextTarget>());
    auto p = reactive::create_signal(std::optional<state::WindowPoint>());
    page.selection.set({0, {0, 1}});
    // Pane 1 is already selected beside pane 0. The press still narrows the selection to pane 1
    // alone, and it stores the time under the pointer and the place in the window, each in its own
    // signal.
    chart_pane::pane_secondary_press(page.selection, t, p, 1, 1.7e9, {320, 240});
    target = t.get_untracked();
    at = p.get_untracked();
  });
  EXPECT_EQ(page.selection.get_untracked(), (PaneSelection{1, {1}}));
  EXPECT_EQ(target, (chart::ContextTarget{1, 1.7e9}));
  EXPECT_EQ(at, (state::WindowPoint{320, 240}));
}

TEST_F(PaneView, SizeTrackerAndCallbackEntries) {
  scope.run([&] {
    auto width = reactive::create_signal(600.0);
    int runs = 0;
    // An effect runs once when it is created, so the count starts at 1 and each notice adds one.
    reactive::create_effect([&] {
      width.track();
      ++runs;
    });
    // Half a pixel is swallowed and the stored width stays 600. The next change is measured from
    // there, so 600.6 is 0.6 away and gets through; measured from 600.5 it would have been lost.
    chart_pane::track_size(width, 600.5);
    EXPECT_EQ(runs, 1);
    chart_pane::track_size(width, 600.6);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(width.get_untracked(), 600.6);
  });

  chart_pane::CallbackMap map;
  int older = 0;
  int newer = 0;
  // Both calls register for pane 0 and the second takes the first one's place. The value each call
  // returns tells later whose entry it is.
  const auto first = chart_pane::register_pane_callback(map, 0, scheduler, [&] { ++older; });
  const auto second = chart_pane::register_pane_callback(map, 0, scheduler, [&] { ++newer; });
  // This value no longer matches the entry, so nothing is removed. Without that check a view that
  // goes after its successor has registered would take the successor's callback with it.
  chart_pane::unregister_pane_callback(map, 0, first);  // the older view goes
  ASSERT_EQ(map.count(0), 1u);
  map.at(0)();
  EXPECT_EQ(newer, 0);  // on the next turn, not inside the caller
  // No time needs to pass, only a turn of the scheduler: the entry in the map schedules the real
  // callback with no delay.
  scheduler->run_for(std::chrono::milliseconds(0));
  EXPECT_EQ(newer, 1);
  EXPECT_EQ(older, 0);
  chart_pane::unregister_pane_callback(map, 0, second);
  EXPECT_TRUE(map.empty());
}

TEST_F(PaneView, DrawingResetEmptiesTheGestureAndKeepsPointerAndDrag) {
  scope.run([&] {
    const chart_pane::DrawingInteraction d = chart_pane::make_drawing_interaction();
    d.pointer.set(charts::Point{10, 20});
    d.anchor_start.set(chart_pane::ChartAnchor{1, 2});
    d.anchors.set({{1, 2}, {3, 4}});
    d.anchor_end.set(chart_pane::ChartAnchor{3, 4});
    d.preview.set(core::Drawing{});
    d.dragged.set(core::DrawingId("d1"));
    d.grabbed_handle.set(1);
    d.press_at.set(charts::Point{1, 1});
    d.channel_offset.set(4.0);
    d.drag_origin.set(charts::Point{2, 2});
    d.drawing_edits.set({core::Drawing{}});
    // Index 0 is the first drawing and not "none". The check against 0u after the reset tells it
    // from an emptied optional.
    d.hovered_drawing.set(0);
    d.text_entry.set(chart::TextEntry{5, 6, 14});
    d.typed_text.set("note");
    d.selected_drawing.set(2);
    int notified = 0;
    // Runs once now and once for each reset. The second reset finds the preview already empty and
    // still notifies, which makes the 3 expected below.
    reactive::create_effect([&] {
      d.preview.track();
      ++notified;
    });
    chart_pane::reset_drawing_interaction(d);
    EXPECT_FALSE(
        d.anchor_start.get_untracked() || d.anchor_end.get_untracked() || d.preview.get_untracked() ||
        d.grabbed_handle.get_untracked() || d.press_at.get_untracked() || d.channel_offset.get_untracked() ||
        d.text_entry.get_untracked() || d.typed_text.get_untracked() || d.selected_drawing.get_untracked());
    EXPECT_TRUE(d.anchors.get_untracked().empty());
    // What belongs to the pointer and to the drag of an existing drawing is left alone, so a reset
    // during a drag loses neither its origin nor its edits.
    EXPECT_EQ(d.pointer.get_untracked(), (charts::Point{10, 20}));
    EXPECT_EQ(d.dragged.get_untracked(), core::DrawingId("d1"));
    EXPECT_EQ(d.drag_origin.get_untracked(), (charts::Point{2, 2}));
    EXPECT_EQ(d.drawing_edits.get_untracked().size(), 1u);
    EXPECT_EQ(d.hovered_drawing.get_untracked(), 0u);
    chart_pane::reset_drawing_interaction(d);  // again: only the notices
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(d.drawing_edits.get_untracked().size(), 1u);
  });
}

TEST_F(PaneView, SelectedPanesMirrorThePageCrosshair) {
  // All three panes are made before one is used, since add_pane may move the vector's elements.
  for (size_t i = 0; i < 3; ++i) add_pane(i);
  page.selection.set({0, {0, 2}});
  int span_runs = 0;
  scope.run([&] {
    // The signal is captured by value. The copy is a handle to the same state, so the effect
    // doesn't depend on where the pane lies in the vector.
    reactive::create_effect([&, s = panes[2].crosshair_span] {
      s.track();
      ++span_runs;
    });
  });
  page.crosshair_span.set(std::pair(1.7e9, 1.7e9));
  EXPECT_EQ(panes[0].crosshair_span.get_untracked(), Span(std::pair(1.7e9, 1.7e9)));
  EXPECT_EQ(panes[2].crosshair_span.get_untracked(), Span(std::pair(1.7e9, 1.7e9)));
  EXPECT_TRUE(panes[2].mirroring.get_untracked());
  EXPECT_TRUE(panes[2].crosshair_shown.get_untracked());
  EXPECT_FALSE(panes[1].crosshair_span.get_untracked());
  EXPECT_FALSE(panes[1].mirroring.get_untracked());
  // One run when the effect was created and one for the new span. Setting the same span again
  // below must add none.
  EXPECT_EQ(span_runs, 2);
  page.crosshair_span.set(std::pair(1.7e9, 1.7e9));  // the same position again
  EXPECT_EQ(span_runs, 2);

  // The page's span is untouched here. Leaving the selection has to clear the pane's copy by
  // itself, or a stale crosshair would stay in a pane that no longer follows.
  page.selection.set({0, {0}});  // pane 2 leaves the selection
  EXPECT_FALSE(panes[2].crosshair_span.get_untracked());
  EXPECT_FALSE(panes[2].mirroring.get_untracked());
  EXPECT_FALSE(panes[2].crosshair_shown.get_untracked());
  page.crosshair_span.set(std::nullopt);
  EXPECT_FALSE(panes[0].crosshair_span.get_untracked());
  EXPECT_FALSE(panes[0].mirroring.get_untracked());
}

TEST_F(PaneView, PointerOverOnePaneIsDrawnInTheOtherSelectedPane) {
  add_pane(0, 2);
  add_pane(1, 2);
  page.selection.set({0, {0, 1}});
  // Both panes cover 1000 to 2000 s, but at 100 and 200 px wide and over different values, so a
  // position in pixels can't simply be copied from one to the other.
  const charts::ChartScale a{0, 0, 100, 100, 1000, 2000, 10, 20};
  const charts::ChartScale b{0, 0, 200, 100, 1000, 2000, 50, 60};
  panes[0].plot_frame.set(a);
  panes[1].plot_frame.set(b);
  // Both coordinates change in one batch, so effects run once with the two of them together and
  // never see x without y.
  reactive::batch([&] {
    panes[0].hover_x.set(25.0);
    panes[0].hover_y.set(50.0);
  });
  const auto message = page.crosshair_channel.get_untracked();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->kind, 1);
  EXPECT_EQ(message->pane, 0u);
  // x 25 of 100 px is a quarter of the way, 1000 + 250 s. y 50 of 100 px is the middle of 10 to
  // 20.
  EXPECT_DOUBLE_EQ(message->time, 1250);
  EXPECT_DOUBLE_EQ(message->value, 15);
  ASSERT_TRUE(panes[1].hover_x.get_untracked());
  // The time is turned back into pixels on the receiving pane's own scale: 250 / 1000 of 200 px is
  // 50.
  EXPECT_DOUBLE_EQ(*panes[1].hover_x.get_untracked(), 50);  // 1250 s on the wider pane
  // Only the time crosses over. The value 15 lies outside this pane's range of 50 to 60.
  EXPECT_FALSE(panes[1].hover_y.get_untracked());

  reactive::batch([&] {  // the pointer leaves
    panes[0].hover_x.set(std::nullopt);
    panes[0].hover_y.set(std::nullopt);
  });
  // Leaving is sent as a message of kind 0, not by emptying the channel, and the other pane's
  // hover goes with it.
  EXPECT_EQ(page.crosshair_channel.get_untracked()->kind, 0);
  EXPECT_FALSE(page.crosshair_span.get_untracked());
  EXPECT_FALSE(panes[1].hover_x.get_untracked());
}

TEST_F(PaneView, CrosshairTicksEvery160msInOneChain) {
  auto& pane = add_pane(0);
  page.crosshair_active.set(true);
  page.selection.set({0, {0}});
  page.crosshair_span.set(std::pair(1.0, 1.0));  // mirroring too: still one chain
  EXPECT_EQ(scheduler->pending(), 1u);
  scheduler->run_for(std::chrono::milliseconds(1000));
  // Ticks fall at 160, 320 and so on up to 960 ms, which makes six. The seventh is due at 1120 ms
  // and is the one still pending.
  EXPECT_EQ(pane.crosshair_tick.get_untracked(), 6u);
  EXPECT_EQ(scheduler->pending(), 1u);
  page.crosshair_active.set(false);
  page.crosshair_span.set(std::nullopt);
  // These 200 ms reach to 1200 ms, past the tick due at 1120. Both reasons for ticking are gone by
  // then, so it may neither count nor schedule another.
  scheduler->run_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(pane.tick_running.get_untracked());
  EXPECT_EQ(scheduler->pending(), 0u);
  EXPECT_EQ(pane.crosshair_tick.get_untracked(), 6u);
}

TEST_F(PaneView, RangeNoticeFiresOnRealChangesOnly) {
  add_pane(0);
  const core::TimeRange custom{
      TK::Custom, core::Date{std::chrono::year(2024), std::chrono::month(1), std::chrono::day(2)},
      core::Date{std::chrono::year(2024), std::chrono::month(3), std::chrono::day(4)}};
  // Making the pane reported nothing. The first notice comes with this change to the workspace's
  // range, which the pane inherits.
  page.workspace.update([&](auto& ws) { ws->time_range = custom; });
  ASSERT_EQ(ranges.size(), 1u);
  // Writing an equal range isn't a change. The comparison takes in the dates too, as the end moved
  // by a single day below is reported.
  page.workspace.update([&](auto& ws) { ws->time_range = custom; });  // the same range
  EXPECT_EQ(ranges.size(), 1u);
  core::TimeRange later = custom;
  later.to = core::Date{std::chrono::year(2024), std::chrono::month(3), std::chrono::day(5)};
  page.workspace.update([&](auto& ws) { ws->time_range = later; });
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[1].first, 0);
  EXPECT_EQ(ranges[1].second.to, later.to);
}

TEST_F(PaneView, DragCommitsOnce150msAfterTheLastStepInEitherDirection) {
  auto& pane = add_pane(0);
  // Starts the record from empty, so the counts below hold only what this drag commits.
  ranges.clear();
  const chart_pane::RangeSettle settle{
      pane.body.interaction,
      pane.pane_range,
      0,
      [this](int64_t p, core::TimeRange r, bool) { ranges.emplace_back(p, r); },
      scheduler,
      clock};
  const double jan2 = 1704153600;          // 2024-01-02
  const double mar4 = 1709510400;          // 2024-03-04
  // Each step brings the right edge an hour nearer to 4 March and comes 17 ms after the one
  // before, well within the 150 ms, so each one puts the commit off again.
  for (int step = 0; step < 60; ++step) {  // a second of dragging, a step each 16 ms or so
    chart_pane::push_settle(settle, {jan2, mar4 - (60 - step) * 3600.0});
    scheduler->run_for(std::chrono::milliseconds(17));
  }
  chart_pane::push_settle(settle, {jan2, mar4});
  EXPECT_TRUE(ranges.empty());
  // The drag has lasted more than a second by now. 149 ms is just short of the delay and 151 just
  // past it, so the wait counts from the last push and not from the first.
  scheduler->run_for(std::chrono::milliseconds(149));
  EXPECT_TRUE(ranges.empty());
  scheduler->run_for(std::chrono::milliseconds(2));
  ASSERT_EQ(ranges.size(), 1u);
  const core::TimeRange forward = ranges[0].second;
  EXPECT_EQ(forward.kind, TK::Custom);
  EXPECT_EQ(forward.from, (core::Date{std::chrono::year(2024), std::chrono::month(1), std::chrono::day(2)}));
  EXPECT_EQ(forward.to, (core::Date{std::chrono::year(2024), std::chrono::month(3), std::chrono::day(4)}));
  EXPECT_FALSE(pane.body.interaction.drag_in_progress.get_untracked());
  // The committed window keeps the exact seconds, while the range reported above holds whole days
  // only.
  EXPECT_EQ(pane.body.interaction.committed_window.get_untracked(), Span(std::pair(jan2, mar4)));
  // There were 61 pushes for a single commit. Waiting another second shows that no timer of an
  // earlier push commits a second time.
  scheduler->run_for(std::chrono::milliseconds(1000));
  EXPECT_EQ(ranges.size(), 1u);

  // The ends are put in order before the dates are taken, so the range equals the one before. It
  // is reported all the same: a finished drag isn't dropped for giving the range already set.
  chart_pane::push_settle(settle, {mar4, jan2});  // right to left
  scheduler->run_for(std::chrono::milliseconds(151));
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_TRUE(chart_pane::same_range(ranges[1].second, forward));
  EXPECT_TRUE(chart_pane::same_range(pane.pane_range.get_untracked(), forward));
}

TEST_F(PaneView, TenWheelEventsZoomLiveAndCommitOnce) {
  auto& pane = add_pane(0);
  ranges.clear();
  const double jan1 = 1704067200;   // 2024-01-01
  const double dec31 = 1735603200;  // 2024-12-31
  // Uses the settle the pane was made with, so commits reach `ranges` through the callback from
  // add_pane.
  const chart_pane::WheelInputs in = chart_pane::wheel_inputs(pane, pane.settle);
  // The year lies across 500 px, so the wheel events at x 250 act on its middle.
  scope.run([&] { pane.plot_frame.set(charts::ChartScale{0, 0, 500, 300, jan1, dec31, 0, 1, false}); });

  // Before any data there are no bounds: only the flags and the drawing pointer move.
  pane.drawing.pointer.set(charts::Point{5, 5});
  EXPECT_FALSE(chart_pane::on_wheel(in, 250, {0, -60}, false));
  EXPECT_TRUE(pane.wheel_used.get_untracked());
  EXPECT_TRUE(pane.wheel_started_unzoomed.get_untracked());
  EXPECT_FALSE(pane.drawing.pointer.get_untracked());
  EXPECT_FALSE(pane.body.interaction.drag_window.get_untracked());

  pane.body.data_extent.set(
      std::pair<int64_t, int64_t>{static_cast<int64_t>(jan1), static_cast<int64_t>(dec31)});
  // The full year is the first bound, so the very first event already has to narrow the window,
  // and each later one has to narrow it further.
  double last_span = dec31 - jan1;
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(chart_pane::on_wheel(in, 250, {0, -60}, false));
    const auto window = pane.body.interaction.drag_window.get_untracked();
    ASSERT_TRUE(window);
    EXPECT_LT(window->second - window->first, last_span) << "event " << i << " did not narrow the window";
    last_span = window->second - window->first;
    // 50 ms is shorter than the settle delay, so each event restarts the wait. The pause after the
    // last event counts as well: 50 + 99 makes the 149 ms below.
    scheduler->run_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(ranges.empty());
  scheduler->run_for(std::chrono::milliseconds(99));  // 149 ms after the last
  EXPECT_TRUE(ranges.empty());
  scheduler->run_for(std::chrono::milliseconds(2));
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].second.kind, TK::Custom);
  scheduler->run_for(std::chrono::milliseconds(1000));
  EXPECT_EQ(ranges.size(), 1u);
  // Nothing plotted: the wheel does nothing.
  scope.run([&] { pane.plot_frame.set(std::nullopt); });
  EXPECT_FALSE(chart_pane::on_wheel(in, 250, {0, -60}, false));
}

charts::ChartSeries line(std::string key, charts::PointList points) {
  charts::ChartSeries s;
  s.key = std::move(key);
  s.points = charts::share_points(std::move(points));
  return s;
}

TEST(PaneViewLegend, ChangeOverTheWindowAndOverflow) {
  charts::ChartSpec spec;
  spec.series = {line("AAPL", {{10, 100}, {20, 105}, {30, 112.345}}), line("MSFT", {{100, 50}, {110, 55}})};
  std::vector<chart_pane::LegendRow> rows(3);
  rows[0].label = "AAPL";
  rows[1].label = "MSFT";
  rows[1].change_pct = 7;
  rows[2].label = "Gone";
  rows[2].change_pct = 3;
  // The window comes reversed and is read as 5 to 35. AAPL goes from 100 to 112.345 in it, a
  // change of 12.345 %, rounded to 12.35. A row without a series, like "Gone", keeps its figure.
  EXPECT_TRUE(chart_pane::legend_change_over_window(rows, spec, {35, 5}));
  EXPECT_DOUBLE_EQ(rows[0].change_pct, 12.35);
  EXPECT_EQ(rows[1].change_pct, 7);  // no point inside: kept
  EXPECT_EQ(rows[2].change_pct, 3);
  // The same window the other way round gives the same figures, and false reports that no row
  // changed.
  EXPECT_FALSE(chart_pane::legend_change_over_window(rows, spec, {5, 35}));

  // Shown in percent without raw values: the change of the rebased values.
  charts::ChartSpec pct;
  // The values are percentages already and the first one is 0, so it can't serve as a divisor.
  // Taken as levels of 100 and 110, they give a change of 10.
  pct.value_kind = charts::ChartValueKind::signed_percent();
  pct.series = {line("AAPL", {{10, 0}, {20, 10}})};
  std::vector<chart_pane::LegendRow> one(1);
  one[0].label = "AAPL";
  chart_pane::legend_change_over_window(one, pct, {0, 100});
  EXPECT_DOUBLE_EQ(one[0].change_pct, 10);

  // Content exactly as large as its room fits, and 0.6 more is too much. The flag alone is enough
  // as well, even for a size of 0 in a room of 600.
  EXPECT_FALSE(chart_pane::legend_overflow(121, false, 121));
  EXPECT_TRUE(chart_pane::legend_overflow(121.6, false, 121));
  EXPECT_TRUE(chart_pane::legend_overflow(0, true, 600));
}

// Counts the text operations only, not the lines and shapes. A lower count is how the test below
// sees that the box with the values was left out.
size_t texts(const charts::Scene& scene) {
  return static_cast<size_t>(std::count_if(scene.begin(), scene.end(), [](const charts::PaintOp& op) {
    return std::holds_alternative<charts::DrawText>(op);
  }));
}

TEST(PaneViewOverlay, PaintsOnlyWithHoverAndFrameAndYieldsToDrawings) {
  charts::ChartSpec spec;
  spec.series = {line("AAPL", {{1000, 10}, {1500, 15}, {2000, 20}})};
  const charts::ChartLook look = testing::test_look();
  const charts::MeasureText measure = testing::fake_measure();
  chart_pane::OverlayInputs in;
  // On this frame a hover at x 50 and y 50 means 1500 s and a value of 15, which is the series'
  // middle point.
  in.frame = charts::ChartScale{0, 0, 100, 100, 1000, 2000, 10, 20};
  EXPECT_TRUE(chart_pane::paint_crosshair_overlay(in, &spec, look, measure).empty());  // no hover x
  in.hover_x = 50;
  in.hover_y = 50;
  // The hover, the series and the frame are each left out once. Whichever is missing, the scene is
  // empty and not painted in part.
  EXPECT_TRUE(chart_pane::paint_crosshair_overlay(in, nullptr, look, measure).empty());
  chart_pane::OverlayInputs unlaid = in;
  unlaid.frame.reset();
  EXPECT_TRUE(chart_pane::paint_crosshair_overlay(unlaid, &spec, look, measure).empty());
  // A selected drawing doesn't bring any painting back while the frame is missing.
  unlaid.selected_drawing = 0;
  EXPECT_TRUE(chart_pane::paint_crosshair_overlay(unlaid, &spec, look, measure).empty());

  const size_t with_box = texts(chart_pane::paint_crosshair_overlay(in, &spec, look, measure));
  in.selected_drawing = 0;
  const size_t selected = texts(chart_pane::paint_crosshair_overlay(in, &spec, look, measure));
  // Cleared before the next flag is set, so each count shows the effect of one cause alone.
  in.selected_drawing.reset();
  in.hovered_drawing = 1;
  const size_t hovered = texts(chart_pane::paint_crosshair_overlay(in, &spec, look, measure));
  in.hovered_drawing.reset();
  in.pin_hovered = true;  // a pin's details take the box's place
  const size_t pin = texts(chart_pane::paint_crosshair_overlay(in, &spec, look, measure));
  EXPECT_GT(with_box, selected);
  EXPECT_EQ(selected, hovered);
  EXPECT_EQ(selected, pin);
  EXPECT_GE(selected, 1u);  // the price label stays
}

TEST(PaneViewReadout, ValueTexts) {
  struct Case {
    std::optional<double> value;
    const char* want;
  };
  // The places follow the magnitude: none from 1000, two from 1 and four below that. The sign
  // doesn't matter, as -0.5 shows. The values 1000 and 1 lie right on the limits and take the
  // shorter form.
  for (const Case& c : std::vector<Case>{{1234.56, "1235"},
                                         {12.3456, "12.35"},
                                         {0.0123456, "0.0123"},
                                         {-0.5, "-0.5000"},
                                         {1000, "1000"},
                                         {1, "1.00"},
                                         {std::nullopt, "\u2014"}})
    EXPECT_EQ(chart_pane::readout_value_text(c.value), c.want);
}

// The footer reads as the legend beside it: one precision for a row of changes (not "-2.64"
// beside "-0.8006"), with "%", and money in its currency.
TEST(PaneViewReadout, TextsFollowTheChartsKind) {
  using charts::ChartValueKind;
  struct Case {
    ChartValueKind kind;
    std::optional<double> value;
    const char* want;
  };
  // A percentage keeps two places below 1 as well, where readout_value_text would write four.
  // -0.001 rounds to zero and is written without a sign, neither "-0.00%" nor "+0.00%".
  for (const Case& c : std::vector<Case>{
           {ChartValueKind::signed_percent(), -2.64, "-2.64%"},
           {ChartValueKind::signed_percent(), -0.8006, "-0.80%"},
           {ChartValueKind::signed_percent(), 23.6, "+23.60%"},
           {ChartValueKind::signed_percent(), -0.001, "0.00%"},
           {ChartValueKind::money(core::Currency::EUR), 105.64, "\u20ac105.64"},
           {ChartValueKind::money(core::Currency::USD), 752.08, "$752.08"},
           {ChartValueKind::plain(), 61.3345, "61.33"},
           {ChartValueKind::signed_percent(), std::nullopt, "\u2014"},
       })
    EXPECT_EQ(chart_pane::readout_text(c.kind, c.value), c.want) << c.want;
}

// While amounts are hidden the footer masks its money as the axis and the crosshair's card
// do (it showed "XACV $757.78" under a masked axis); a percent stays.
class PaneViewReadoutHidden : public testing::UiContextTest {};

TEST_F(PaneViewReadoutHidden, MoneyMasksAndPercentsStay) {
  using charts::ChartValueKind;
  hidden.set(true);
  EXPECT_EQ(chart_pane::readout_text(ChartValueKind::money(core::Currency::USD), 757.78), visibility::kMask);
  EXPECT_EQ(chart_pane::readout_text(ChartValueKind::signed_percent(), -2.64), "-2.64%");
  // The text is made anew on each call, so it follows the setting in both directions.
  hidden.set(false);
  EXPECT_EQ(chart_pane::readout_text(ChartValueKind::money(core::Currency::USD), 757.78), "$757.78");
}

// A sub-pane's label row writes its figures alike: MACD's three lines at the places the
// largest needs, not "MACD 1.75" beside "hist 0.5285".
TEST(PaneViewReadout, ASubPaneLabelRowWritesItsFiguresAtOnePrecision) {
  using charts::ChartValueKind;
  using Labels = std::vector<chart_pane::SubPaneLabel>;
  // Builds labels that all carry a value. A label with no value at all has to be written out as
  // Labels, as in the last two cases.
  const auto row = [](std::initializer_list<std::pair<const char*, double>> lines) {
    Labels out;
    for (const auto& [name, last] : lines) out.push_back({name, last, {}});
    return out;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Labels labels;
    ChartValueKind kind;
    std::vector<std::string> want;
  };
  // The row's largest magnitude sets the places: 1.7512 gives two to all three lines, and 1234.6
  // gives none, so 7.25 becomes 7. 0.01234 gives four, where -0.00002 rounds to zero and loses its
  // minus. Money shows no currency sign here. In compact form the unit is shared too, so 800000
  // beside 1260000 is 0.8M. A missing value doesn't count, so 0.25 beside one keeps four places.
  const Case cases[] = {
      {row({{"MACD", 1.7512}, {"MACD signal", 1.2227}, {"MACD hist", 0.5285}}),
       ChartValueKind::money(core::Currency::EUR),
       {"MACD 1.75", "MACD signal 1.22", "MACD hist 0.53"}},
      {row({{"MACD", 0.01234}, {"MACD signal", -0.0041}, {"MACD hist", -0.00002}}),
       ChartValueKind::money(core::Currency::USD),
       {"MACD 0.0123", "MACD signal -0.0041", "MACD hist 0.0000"}},
      {row({{"ATR", 1234.6}, {"other", 7.25}}), ChartValueKind::plain(), {"ATR 1235", "other 7"}},
      {row({{"RSI(14)", 55.234}}), ChartValueKind::plain(), {"RSI(14) 55.23"}},
      {row({{"OBV", 1260000}, {"VolMA(20)", 800000}}),
       ChartValueKind::compact(),
       {"OBV 1.3M", "VolMA(20) 0.8M"}},
      {row({{"OBV", 950}}), ChartValueKind::compact(), {"OBV 950"}},
      {row({{"Drawdown", -12.3456}}), ChartValueKind::signed_percent(), {"Drawdown -12.35%"}},
      {row({{"RSI(14)", nan}}), ChartValueKind::plain(), {"RSI(14) \u2014"}},
      // No bar in the window, or none on the hovered day: no value, never "0.0000".
      {Labels{{"RSI(14)", std::nullopt, {}}}, ChartValueKind::plain(), {"RSI(14) \u2014"}},
      {Labels{{"MACD", std::nullopt, {}}, {"MACD signal", 0.25, {}}},
       ChartValueKind::plain(),
       {"MACD \u2014", "MACD signal 0.2500"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chart_pane::sub_pane_label_texts(c.labels, c.kind), c.want) << c.want[0];
}

// A crosshair reads one bar: the point nearest the pointer, and every series' value at that
// bar, never the last bar before the pointer beside the nearest one after it.
TEST(ChartPaneReadout, TheLegendReadsTheBarTheTooltipNames) {
  const auto line = [](std::string key, std::vector<app::charts::Point> pts) {
    app::charts::ChartSeries s;
    s.key = std::move(key);
    s.points = app::charts::share_points(std::move(pts));
    return s;
  };
  // "late" has its only point at 20, so it has no value at the two earlier bars.
  const app::charts::ChartSpec spec = app::charts::ChartSpec::with_series(
      {line("close", {{0, 10}, {10, 11}, {20, 12}}), line("upper", {{0, 15}, {10, 16}, {20, 17}}),
       line("late", {{20, 30}})},
      false);
  struct Case {
    double t;
    std::map<std::string, double> want;
  } cases[] = {{7, {{"close", 11}, {"upper", 16}}},  // nearer day 10 than day 0
               {5, {{"close", 10}, {"upper", 15}}},  // a tie: the earlier day
               {19, {{"close", 12}, {"upper", 17}, {"late", 30}}},
               {-4, {{"close", 10}, {"upper", 15}}}};
  // At 7 the bar is 10, and "late" is left out instead of lending its 30 from 20. A time of -4
  // lies before the first bar and still reads that bar.
  for (const Case& c : cases) {
    EXPECT_EQ(chart_pane::values_at_bar(spec, c.t), c.want) << c.t;
    // A span whose ends are equal has to read the same bar as a single position, ties included.
    EXPECT_EQ(chart_pane::values_at_span(spec, {c.t, c.t}), c.want) << c.t;
  }
  // Over a span: as of its end, inside it.
  EXPECT_EQ(chart_pane::values_at_span(spec, {5, 15}),
            (std::map<std::string, double>{{"close", 11}, {"upper", 16}}));
}

}  // namespace chart_pane_view_test
}  // namespace
}  // namespace vek::app
