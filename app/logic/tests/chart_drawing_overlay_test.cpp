/*
 * Tests drawing on a chart pane, from pixel arithmetic up to whole pointer gestures. Plain tests
 * cover conversions, constructors, hit testing and painting. The fixture tests send press, move
 * and release events to an overlay or to the drawing tools, then read the signals, the workspace's
 * stored drawings and the recorded events. The overlay and the tools share the page state, the
 * plot transform and the list of bar times, so a test can change one of these and see both react.
 * A gesture depends on its order: press, then move, then release or escape.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/logic/pages/chart/drawing_menu.h"
#include "app/logic/pages/chart/drawing_overlay.h"
#include "app/logic/pages/chart/drawing_tools.h"
#include "app/logic/tests/chart_workspace_fixture.h"
#include "reactive/set_if_changed.h"

namespace vek::app {
namespace {
namespace chart_drawing_overlay_test {

using charts::ChartScale;
using drawing_overlay::DragMode;
using drawing_overlay::EventFlow;
using drawing_overlay::PointerEvent;
using drawing_tools::Tool;
using testing::did;
using K = core::Drawing::Kind;

core::Instant at_s(int64_t seconds) { return core::Instant(std::chrono::seconds(seconds)); }

// A plot where one pixel is one second across and one unit of value up: x = t, y = 400 − v.
ChartScale square() { return ChartScale{0, 0, 400, 400, 0, 400, 0, 400, false}; }

// Takes pixel positions in the square plot and stores the matching data. A y of 100 becomes the
// price 300, and x is cut to whole seconds. Tests can therefore press at the same numbers they
// built the drawing with.
core::Drawing trend_px(std::string id, double x0, double y0, double x1, double y1) {
  core::Drawing d;
  d.kind = K::TrendLine;
  d.id = did(std::move(id));
  d.from = {"AAPL", at_s(static_cast<int64_t>(x0)), *core::Decimal::from_double_shortest(400 - y0)};
  d.to = {"AAPL", at_s(static_cast<int64_t>(x1)), *core::Decimal::from_double_shortest(400 - y1)};
  return d;
}

// The two points are opposite corners of the box.
core::Drawing rect_px(std::string id, double x0, double y0, double x1, double y1) {
  core::Drawing d = trend_px(std::move(id), x0, y0, x1, y1);
  d.kind = K::Rect;
  return d;
}

// Button 0 selects, drags and draws in these tests, and button 1 opens the drawing menu. Alt with
// button 0 starts a note over a date range.
PointerEvent at(double x, double y, uint8_t button = 0, bool shift = false, bool alt = false) {
  PointerEvent e;
  e.x = x;
  e.y = y;
  e.button = button;
  e.shift = shift;
  e.alt = alt;
  return e;
}

// TEST: the construction helpers under a plot transform.
TEST(DrawingTools, ConversionsAndAnchors) {
  // The plot runs from x 100 to x 500, so x 300 is halfway and gives half of 400,000 seconds. In
  // the same way y 200 is the middle of the height and gives (10 + 1000) / 2 = 505.
  const ChartScale wide{100, 0, 500, 400, 0, 400'000, 10, 1000, false};
  EXPECT_DOUBLE_EQ(drawing_tools::time_at(wide, 300), 200'000);
  const auto a = drawing_tools::anchor_at(charts::DrawingSnap::Off, wide, {}, "AAPL", 300, 200);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->anchor.ts, at_s(200'000));  // 1970-01-03 07:33:20
  EXPECT_EQ(a->anchor.security, "AAPL");
  EXPECT_DOUBLE_EQ(a->price, 505);
  ChartScale log = wide;
  // On a log axis the middle of the height is the geometric mean, the square root of 10 × 1000,
  // which is 100.
  log.log = true;
  EXPECT_NEAR(drawing_tools::value_at(log, 200), 100, 1e-9);

  struct Case {
    double value;
    const char* cents;
  };
  // 0.125 is exact in binary, so it is a true tie between 0.12 and 0.13. The expected 0.12 shows
  // that a tie is not simply rounded up.
  for (const Case& c : {Case{101.234999, "101.23"}, Case{0.125, "0.12"}}) {
    // y such that the value comes out exactly: the plot maps value v to y = 400 − v.
    const ChartScale unit{0, 0, 400, 400, 0, 400, 0, 400, false};
    const auto p = drawing_tools::anchor_at(charts::DrawingSnap::Price, unit, {}, "", 10, 400 - c.value);
    ASSERT_TRUE(p) << c.value;
    EXPECT_EQ(p->anchor.price, core::dec(c.cents)) << c.value;
  }

  // Before 1970 the day goes back and the time of day stays positive.
  const ChartScale early{0, 0, 400, 400, -100'000, 300'000, 0, 400, false};
  const auto before = drawing_tools::anchor_at(charts::DrawingSnap::Off, early, {}, "", 50, 200);
  ASSERT_TRUE(before);
  const auto day = std::chrono::floor<std::chrono::days>(before->anchor.ts);
  EXPECT_EQ(core::Date{day}, core::Date{std::chrono::year{1969} / 12 / 31});
  EXPECT_GE((before->anchor.ts - day).count(), 0);

  // A value the plot cannot give a price for lands nowhere, not at 0.
  const ChartScale broken{0, 0, 400, 400, 0, 400, 0, std::numeric_limits<double>::infinity(), false};
  EXPECT_FALSE(drawing_tools::anchor_at(charts::DrawingSnap::Off, broken, {}, "", 10, 10));
  EXPECT_FALSE(drawing_tools::anchor_at(charts::DrawingSnap::Off, broken, {}, "", 10, 10).has_value());

  // A single-instant range puts every time at the middle.
  const ChartScale instant{100, 0, 500, 400, 5000, 5000, 0, 1, false};
  // The range has no length to divide by, so the result is (100 + 500) / 2 whatever time is asked
  // for.
  EXPECT_DOUBLE_EQ(drawing_tools::x_at(instant, 123456), 300);

  // Snapping to the nearest bar, the earlier of two equally near.
  const std::vector<core::Instant> bars{at_s(100), at_s(200)};
  // x 150 is 50 seconds from both bars, which makes this the tie case.
  const auto snapped = drawing_tools::anchor_at(charts::DrawingSnap::Bar, square(), bars, "", 150, 100);
  ASSERT_TRUE(snapped);
  EXPECT_EQ(snapped->anchor.ts, at_s(100));

  // Spaces are trimmed, and the empty part and the part that is no number are dropped without
  // losing the levels after them.
  EXPECT_EQ(charts::parse_fib_levels(" 0.5,,x,0.618"),
            (std::vector<core::Decimal>{core::dec("0.5"), core::dec("0.618")}));
}

TEST(DrawingTools, ConstructorsByTool) {
  const core::BarAnchor a{"AAPL", at_s(10), core::dec("1")};
  const core::BarAnchor b{"AAPL", at_s(20), core::dec("2")};
  const core::DrawingStyle style{"#112233", 2, core::LineDash::Solid};
  for (Tool t : {Tool::TrendLine, Tool::Rect, Tool::Measurement, Tool::Channel, Tool::Fib}) {
    // The levels are passed for every tool, though the other kinds have no use for them. The order
    // of the two anchors is kept: the first becomes from and the second becomes to.
    const auto d = drawing_tools::two_point_drawing(t, a, b, {core::dec("0.5")}, style);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->from, a);
    EXPECT_EQ(d->to, b);
    EXPECT_EQ(d->style, style);
    EXPECT_FALSE(d->locked || d->hidden);
  }
  // A channel gets a width of 20 from its two points alone. The third click of the gesture
  // replaces it with the real offset.
  EXPECT_EQ(drawing_tools::two_point_drawing(Tool::Channel, a, b, {}, style)->width, core::Decimal(20));
  EXPECT_EQ(drawing_tools::two_point_drawing(Tool::Fib, a, b, {core::dec("0.5")}, style)->levels.size(), 1u);
  // A horizontal line needs one point, so the two-point constructor gives nothing. Fib is the
  // opposite case further down. Callers must check the result before they use it.
  EXPECT_FALSE(drawing_tools::two_point_drawing(Tool::Horizontal, a, b, {}, style));
  EXPECT_EQ(drawing_tools::one_point_drawing(Tool::Horizontal, a, std::nullopt, style, 12.5)->y,
            core::dec("12.5"));
  // A price that is not a number turns into zero, and the drawing is still made.
  EXPECT_EQ(drawing_tools::one_point_drawing(Tool::Horizontal, a, std::nullopt, style, NAN)->y,
            core::Decimal());
  EXPECT_EQ(drawing_tools::one_point_drawing(Tool::Text, a, std::nullopt, style, 0)->content, "");
  EXPECT_FALSE(drawing_tools::one_point_drawing(Tool::Fib, a, std::nullopt, style, 0));
  // Fresh ids every time.
  EXPECT_NE(drawing_tools::two_point_drawing(Tool::TrendLine, a, b, {}, style)->id,
            drawing_tools::two_point_drawing(Tool::TrendLine, a, b, {}, style)->id);
}

TEST(DrawingTools, HitTest) {
  // This box is smaller than the other two and lies under the same point. It would win the first
  // check below if hidden drawings were not skipped.
  auto hidden = rect_px("hidden", 180, 180, 220, 220);
  hidden.hidden = true;
  const std::vector<core::Drawing> list{rect_px("large", 50, 50, 350, 350),
                                        rect_px("small", 150, 150, 250, 250), hidden};
  // Both visible boxes contain this point, and the smaller one is picked, so a drawing inside a
  // larger one can still be reached.
  EXPECT_EQ(drawing_tools::hit_test(square(), list, 200, 200), did("small"));
  EXPECT_EQ(drawing_tools::hit_test(square(), list, 100, 100), did("large"));
  // 6 px outside the box still hits, 7 px does not.
  EXPECT_EQ(drawing_tools::hit_test(square(), list, 356, 200), did("large"));
  EXPECT_FALSE(drawing_tools::hit_test(square(), list, 357, 200));
  // A hidden drawing alone under the point is not hit.
  EXPECT_FALSE(drawing_tools::hit_test(square(), std::vector<core::Drawing>{hidden}, 200, 200));
  // Equal boxes: the earlier wins.
  const std::vector<core::Drawing> twins{rect_px("first", 10, 10, 20, 20), rect_px("second", 10, 10, 20, 20)};
  EXPECT_EQ(drawing_tools::hit_test(square(), twins, 15, 15), did("first"));
  // A plot too small to map hits nothing.
  EXPECT_FALSE(drawing_tools::hit_test(ChartScale{0, 0, 0.5, 400, 0, 400, 0, 400, false}, list, 0, 200));

  // A line is hit on itself: inside its box but 40 px off it, the point is free (the
  // crosshair's tooltip stays); within 6 px, on its extent only.
  const std::vector<core::Drawing> line{trend_px("line", 50, 350, 350, 50)};
  EXPECT_EQ(drawing_tools::hit_test(square(), line, 200, 200), did("line"));
  EXPECT_EQ(drawing_tools::hit_test(square(), line, 204, 204), did("line"));
  EXPECT_FALSE(drawing_tools::hit_test(square(), line, 228, 228));
  EXPECT_FALSE(drawing_tools::hit_test(square(), line, 100, 100)) << "the box's corner beside the line";
  EXPECT_FALSE(drawing_tools::hit_test(square(), line, 40, 340)) << "past its end";
}

// The overlay and the tools over a workspace "ws-1" of two panes.
class OverlayTest : public testing::ChartWorkspaceTest {
 protected:
  // The base class must be set up first, because the scope and the page context used below come
  // from it. The signals are created inside the scope so that it owns them.
  void SetUp() override {
    ChartWorkspaceTest::SetUp();
    scope.run([&] {
      o.pane_index = 0;
      o.page = ctx;
      o.transform = reactive::create_signal(std::optional<ChartScale>(square()));
      o.hover_x = reactive::create_signal(std::optional<double>());
      o.hover_y = reactive::create_signal(std::optional<double>());
      o.spec = reactive::create_signal(std::shared_ptr<const charts::ChartSpec>());
      o.menu_items = reactive::create_signal(std::vector<state::ContextMenuItem>());
      o.menu_position = reactive::create_signal(std::optional<state::WindowPoint>());
      o.hovered_drawing = reactive::create_signal(std::optional<size_t>());
      // The bars are read again at each call, so a test may change the member after the setup and
      // the next event sees the change.
      o.bar_times = [this] { return bars; };
      o.open_note = [this](const std::string& id) { opened.push_back(id); };
      o.s = drawing_overlay::make_overlay_signals();
      // The tools get the page's own signals, not copies of their values. Setting the active tool,
      // the swatch colour or the configuration on the page therefore changes what the next press
      // does.
      creation.pane_index = 0;
      creation.tool = ctx.page.active_tool;
      creation.selection = ctx.page.selection;
      creation.transform = o.transform;
      creation.config = ctx.page.config;
      creation.colour = ctx.page.drawing_color;
      creation.text_entry = ctx.page.text_entry;
      creation.bar_times = [this] { return bars; };
      creation.symbol = [] { return std::string("AAPL"); };
      // Adds to a copy of the stored list and commits the whole list, so a finished drawing goes
      // through the workspace like any other change. New drawings end up last, and the tests rely
      // on that order.
      creation.append = [this](const core::Drawing& d) {
        auto list = pane(0).drawings;
        list.push_back(d);
        workspace::commit_pane_drawings(ctx, 0, std::move(list));
      };
      creation.gesture = drawing_tools::make_gesture();
    });
    // Gives the first pane a symbol. Notes made on that pane are linked to this security, and a
    // pane without symbols links them to the portfolio.
    edit([](core::ChartWorkspace& w) { w.panes[0].symbols = {{core::PaneSubject::Kind::Ticker, "AAPL"}}; });
  }
  // Replaces the whole list of the first pane and leaves the selection as it is.
  void put_drawings(std::vector<core::Drawing> list) {
    edit([&](core::ChartWorkspace& w) { w.panes[0].drawings = std::move(list); });
  }
  std::set<core::DrawingId> sel() const { return drawing_overlay::selection(o); }
  void select(std::set<core::DrawingId> ids) { drawing_overlay::commit_selection(o, std::move(ids)); }
  // Sends a single move straight to the end point. Shift is held for the press only.
  void drag(double x0, double y0, double x1, double y1, bool shift = false) {
    drawing_overlay::press(o, at(x0, y0, 0, shift));
    drawing_overlay::move(o, at(x1, y1));
    drawing_overlay::release(o, at(x1, y1));
  }
  // The result points into the list passed in, so a caller that passes a temporary must use or
  // copy it within the same statement. An unknown id records a failure and returns the first
  // drawing, which needs a list that is not empty.
  const core::Drawing& find(const std::vector<core::Drawing>& list, const std::string& id) {
    for (const auto& d : list)
      if (d.id.str() == id) return d;
    ADD_FAILURE() << id;
    return list.front();
  }
  void set_spec(charts::ChartSpec spec) {
    o.spec.set(std::make_shared<const charts::ChartSpec>(std::move(spec)));
  }

  drawing_overlay::Overlay o;
  drawing_tools::CreationInputs creation;
  // Bars every 100 seconds across the square plot. With bar snapping on, an x between two of them
  // moves to the nearer one.
  std::vector<core::Instant> bars{at_s(0), at_s(100), at_s(200), at_s(300), at_s(400)};
  std::vector<std::string> opened;
};

// TEST: the drawing tools' clicks.
TEST_F(OverlayTest, CreationGestures) {
  // The pointer tool makes nothing.
  EXPECT_FALSE(drawing_tools::draw_pointer_down(creation, 100, 100));
  EXPECT_FALSE(creation.gesture.pending.get_untracked());

  // Two clicks make one trend line; the first only arms the preview.
  ctx.page.active_tool.set(static_cast<uint8_t>(Tool::TrendLine));
  EXPECT_TRUE(drawing_tools::draw_pointer_down(creation, 100, 300));
  EXPECT_TRUE(pane(0).drawings.empty());
  // x 250 is equally far from the bars at 200 and 300, so the earlier one is expected in the
  // preview.
  drawing_tools::draw_pointer_move(creation, 250, 200);
  ASSERT_TRUE(creation.gesture.preview.get_untracked());
  EXPECT_EQ(creation.gesture.preview.get_untracked()->to.ts, at_s(200));  // snapped to the nearer bar
  // y 100 is the price 300, and x 300 lies right on a bar. The second click commits the line and
  // must also clear the pending point and the preview, or the next click would continue an old
  // gesture.
  EXPECT_TRUE(drawing_tools::draw_pointer_down(creation, 300, 100));
  ASSERT_EQ(pane(0).drawings.size(), 1u);
  const core::Drawing line = pane(0).drawings[0];
  EXPECT_EQ(line.kind, K::TrendLine);
  EXPECT_EQ(line.from.ts, at_s(100));
  EXPECT_EQ(line.to.price, core::dec("300"));
  EXPECT_EQ(line.from.security, "AAPL");
  EXPECT_FALSE(creation.gesture.pending.get_untracked());
  EXPECT_FALSE(creation.gesture.preview.get_untracked());

  // A pane that is not the focused one takes nothing, even mid-gesture.
  EXPECT_TRUE(drawing_tools::draw_pointer_down(creation, 100, 300));
  // The first point was taken while pane 0 had the focus. Moving the focus to pane 1 must stop the
  // second click from finishing the line.
  ctx.page.selection.set(state::single_pane(1));
  EXPECT_FALSE(drawing_tools::draw_pointer_down(creation, 300, 100));
  EXPECT_EQ(pane(0).drawings.size(), 1u);
  ctx.page.selection.set(state::single_pane(0));
  // Drops what is left of the unfinished line, so that the presses below start from a clean
  // gesture.
  drawing_tools::clear_gesture(creation.gesture);

  // Horizontal and vertical lines land on the first press; the swatch colour wins.
  set_config("[charts.drawings]\ndefault_color = \"#000000\"\nsnap = \"off\"\n");
  ctx.page.drawing_color.set("#ff0000");
  // With snapping off, x 150 stays at 150 seconds instead of moving to a bar. y 250 gives the
  // price 400 − 250 = 150. The trend line made earlier is still at index 0, so the two new lines
  // are at 1 and 2.
  for (Tool t : {Tool::Horizontal, Tool::Vertical}) {
    ctx.page.active_tool.set(static_cast<uint8_t>(t));
    EXPECT_TRUE(drawing_tools::draw_pointer_down(creation, 150, 250));
  }
  ASSERT_EQ(pane(0).drawings.size(), 3u);
  EXPECT_EQ(pane(0).drawings[1].y, core::dec("150"));
  EXPECT_EQ(pane(0).drawings[2].at.ts, at_s(150));
  EXPECT_EQ(pane(0).drawings[2].style.color, "#ff0000");

  // No data: nothing.
  bars.clear();
  EXPECT_FALSE(drawing_tools::draw_pointer_down(creation, 150, 250));
  o.transform.set(std::nullopt);
  bars = {at_s(0)};
  EXPECT_FALSE(drawing_tools::draw_pointer_down(creation, 150, 250));
  EXPECT_EQ(pane(0).drawings.size(), 3u);
}

TEST_F(OverlayTest, DefaultFibAndChannelOffsets) {
  // Without any setting, a Fib drawing gets seven levels, a width of 1.5 and no colour of its own.
  ctx.page.config.set({});
  ctx.page.active_tool.set(static_cast<uint8_t>(Tool::Fib));
  drawing_tools::draw_pointer_down(creation, 100, 300);
  drawing_tools::draw_pointer_down(creation, 300, 100);
  ASSERT_EQ(pane(0).drawings.size(), 1u);
  const core::Drawing fib = pane(0).drawings[0];
  EXPECT_EQ(fib.kind, K::Fib);
  EXPECT_EQ(fib.levels.size(), 7u);
  EXPECT_EQ(fib.levels[1], core::dec("0.236"));
  EXPECT_DOUBLE_EQ(fib.style.width, 1.5);
  EXPECT_FALSE(fib.style.color);

  // The third click on the base line gives 0.01; just below it −0.01.
  set_config("[charts.drawings]\nsnap = \"off\"\n");
  ctx.page.active_tool.set(static_cast<uint8_t>(Tool::Channel));
  struct Case {
    double y;
    const char* offset;
  };
  // The base line has the value 200 at x 200. Clicking at y 200 gives the offset 0, which is
  // stored as 0.01. At y 200.004 the value is 199.996, and −0.004 would round to zero, so −0.01 is
  // stored. At y 150 the value is 250 and the offset 50. The two edges of a channel thus stay
  // apart, and the sign keeps the side.
  for (const Case& c : {Case{200, "0.01"}, Case{200.004, "-0.01"}, Case{150, "50"}}) {
    const size_t before = pane(0).drawings.size();
    drawing_tools::draw_pointer_down(creation, 100, 300);  // (100, 100)
    drawing_tools::draw_pointer_down(creation, 300, 100);  // (300, 300): the base line v = t
    // After two clicks the preview is already a channel that follows the pointer. Nothing is
    // stored until the third click.
    drawing_tools::draw_pointer_move(creation, 200, 150);
    EXPECT_EQ(creation.gesture.preview.get_untracked()->kind, K::ParallelChannel);
    drawing_tools::draw_pointer_down(creation, 200, c.y);  // the line is at 200 there
    ASSERT_EQ(pane(0).drawings.size(), before + 1) << c.y;
    EXPECT_EQ(pane(0).drawings.back().width, core::dec(c.offset)) << c.y;
  }
}

// TEST: selecting, moving and reshaping.
TEST_F(OverlayTest, ClickSelectsTheSmallerAndDragsOnlyIt) {
  put_drawings({rect_px("big", 50, 50, 350, 350), rect_px("small", 150, 150, 250, 250)});
  // The press lies inside both boxes. The small one moves by 50 px, so its start goes from 150 to
  // 200 seconds, while the big one stays put.
  drag(200, 200, 250, 200);
  EXPECT_EQ(sel(), std::set{did("small")});
  EXPECT_EQ(find(pane(0).drawings, "small").from.ts, at_s(200));
  EXPECT_EQ(find(pane(0).drawings, "big").from.ts, at_s(50));
  ASSERT_FALSE(records->empty());
  // The whole drag is saved as one event, however many drawings or moves it contains.
  EXPECT_EQ(last_events().size(), 1u);
  EXPECT_NE(last_events()[0].find("chart.drawing_updated"), std::string::npos);
  EXPECT_FALSE(o.s.drag.get_untracked());
  EXPECT_FALSE(o.s.drag_preview.get_untracked());
}

TEST_F(OverlayTest, MultiSelectionMovesTogetherExceptLocked) {
  auto locked = trend_px("c", 300, 300, 350, 350);
  locked.locked = true;
  put_drawings({trend_px("a", 10, 10, 60, 60), trend_px("b", 100, 100, 150, 150), locked});
  select({did("a"), did("b"), did("c")});
  // The press hits b, which is already selected, so the selection of three is kept and the drag
  // applies to the group.
  drawing_overlay::press(o, at(125, 125));
  drawing_overlay::move(o, at(130, 125));
  const auto preview = o.s.drag_preview.get_untracked();
  ASSERT_TRUE(preview);
  // The locked drawing stays selected but is left out of the preview, since it will not move.
  EXPECT_EQ(preview->size(), 2u);
  // The shift is measured from the press: (145, 115) against (125, 125) is 20 seconds later and 10
  // higher. Adding up the moves would give 25 seconds. So a starts at 10 + 20 = 30 seconds and at
  // the price 390 + 10 = 400.
  drawing_overlay::move(o, at(145, 115));
  drawing_overlay::release(o, at(145, 115));
  const auto list = pane(0).drawings;
  EXPECT_EQ(find(list, "a").from.ts, at_s(30));
  EXPECT_EQ(find(list, "a").from.price, core::dec("400"));
  EXPECT_EQ(find(list, "b").to.ts, at_s(170));
  EXPECT_EQ(find(list, "c").from.ts, at_s(300));
  EXPECT_EQ(sel().size(), 3u);
}

TEST_F(OverlayTest, DragBackCommitsUnchangedAndShortPressCommitsNothing) {
  put_drawings({trend_px("a", 100, 100, 200, 200)});
  drawing_overlay::move(o, at(150, 150));
  // Hovering reports the drawing's index in the pane's list, not its id. It is cleared once the
  // pointer is over no drawing.
  EXPECT_EQ(o.hovered_drawing.get_untracked(), 0u);
  drawing_overlay::move(o, at(300, 20));
  EXPECT_FALSE(o.hovered_drawing.get_untracked());
  drawing_overlay::press(o, at(150, 150));
  drawing_overlay::move(o, at(152, 150));  // under 3 px
  drawing_overlay::release(o, at(152, 150));
  // The press has selected the drawing, but a move of 2 px is no drag, so nothing is saved.
  EXPECT_TRUE(records->empty());
  EXPECT_EQ(sel(), std::set{did("a")});

  drawing_overlay::press(o, at(150, 150));
  drawing_overlay::move(o, at(190, 150));
  // 40 px past the press the preview shows the start at 100 + 40 seconds. The stored drawing
  // changes on release, not before.
  EXPECT_EQ(o.s.drag_preview.get_untracked()->front().from.ts, at_s(140));
  drawing_overlay::move(o, at(150, 150));
  drawing_overlay::release(o, at(150, 150));
  EXPECT_EQ(pane(0).drawings[0].from.ts, at_s(100));  // committed as it was
  EXPECT_FALSE(o.s.drag_preview.get_untracked());
  EXPECT_FALSE(o.s.drag.get_untracked());
  EXPECT_TRUE(records->empty());  // an unchanged list is not saved
}

TEST_F(OverlayTest, HandleGrabAtEightPixels) {
  set_config("[charts.drawings]\nsnap = \"off\"\n");
  put_drawings({trend_px("a", 100, 100, 200, 200), rect_px("under", 90, 90, 120, 120)});
  select({did("a")});
  // The point is also inside the box named under. The handles of the selected drawing are tried
  // before other drawings, or the press would select the box and drag it.
  drawing_overlay::press(o, at(108, 100));  // 8 px from the From handle, over another drawing
  ASSERT_TRUE(o.s.drag.get_untracked());
  EXPECT_EQ(o.s.drag.get_untracked()->mode, DragMode::Reshape);
  drawing_overlay::move(o, at(60, 40));
  drawing_overlay::release(o, at(60, 40));
  EXPECT_EQ(find(pane(0).drawings, "a").from.ts, at_s(60));
  EXPECT_EQ(find(pane(0).drawings, "a").from.price, core::dec("360"));
  // Reshaping moves the grabbed end alone. The other end keeps its place.
  EXPECT_EQ(find(pane(0).drawings, "a").to.ts, at_s(200));

  // On the line, just past the handle's reach: the line moves.
  select({did("a")});
  const auto now = find(pane(0).drawings, "a");
  // The line now runs from (60, 40) to (200, 200), about 212.6 px long. A step of 8.5 px along it
  // gives about (65.6, 46.4), still on the line but outside the 8 px reach of the handle.
  const double along = 8.5 / std::hypot(140.0, 160.0);
  const double x = 60 + 140 * along, y = 40 + 160 * along;
  drawing_overlay::press(o, at(x, y));
  ASSERT_TRUE(o.s.drag.get_untracked());
  EXPECT_EQ(o.s.drag.get_untracked()->mode, DragMode::Move);
  drawing_overlay::release(o, at(x, y));
  // Releasing without a move leaves the drawing where it was.
  EXPECT_EQ(find(pane(0).drawings, "a").from, now.from);
}

TEST_F(OverlayTest, ReshapeSnapFollowsTheSetting) {
  struct Case {
    const char* toml;
    int64_t time;
    const char* price;
  };
  // The pointer is at 161.5 seconds. Without bar snapping the fraction is dropped, giving 161.
  // With it, the bar at 200 wins, being 38.5 seconds away against 61.5 for the bar at 100. Price
  // snapping rounds the price to cents and leaves the time alone. An unknown word acts like no
  // setting, which means bars, and the case of the letters does not matter.
  const Case cases[] = {
      {"[charts.drawings]\nsnap = \"PRICE\"\n", 161, "238.77"},
      {"[charts.drawings]\nsnap = \"none\"\n", 161, "238.7661"},
      {"[charts.drawings]\nsnap = \"off\"\n", 161, "238.7661"},
      {"[charts.drawings]\nsnap = \"magnet\"\n", 200, "238.7661"},
      {"", 200, "238.7661"},
  };
  for (const Case& c : cases) {
    // Each case needs the drawing back at its first place, as the drag before it moved the end
    // that is grabbed here.
    put_drawings({trend_px("a", 100, 100, 200, 200)});
    if (*c.toml)
      set_config(c.toml);
    else
      ctx.page.config.set({});
    select({did("a")});
    drawing_overlay::press(o, at(200, 200));  // the To handle
    // Writing y as 400 minus the price makes the pointer's value come out as 238.7661.
    drawing_overlay::move(o, at(161.5, 400 - 238.7661));
    drawing_overlay::release(o, at(161.5, 400 - 238.7661));
    const auto d = find(pane(0).drawings, "a");
    EXPECT_EQ(d.to.ts, at_s(c.time)) << c.toml;
    EXPECT_EQ(d.to.price, core::dec(c.price)) << c.toml;
  }
}

TEST_F(OverlayTest, MoveClampsTo36500Days) {
  // A vertical line uses the time of its single anchor, so the price can stay zero.
  core::Drawing v;
  v.kind = K::Vertical;
  v.id = did("v");
  v.at = {"AAPL", at_s(0), core::Decimal()};
  put_drawings({v});
  // A year a pixel: 200 years to the right in one drag.
  const double year = 86400.0 * 365;
  // x 200 is time 0, where the line stands. The drag covers 200 years of 365 days, or 73,000 days,
  // and is cut to the largest shift allowed. The cut keeps a far zoomed-out plot from throwing a
  // drawing out of reach.
  o.transform.set(ChartScale{0, 0, 400, 400, -200 * year, 200 * year, 0, 400, false});
  drawing_overlay::press(o, at(200, 200));
  drawing_overlay::move(o, at(400, 200));
  drawing_overlay::release(o, at(400, 200));
  EXPECT_EQ(pane(0).drawings[0].at.ts, at_s(drawing_overlay::kMaxShiftSeconds));
}

TEST_F(OverlayTest, MarqueeAndShiftOnEmptySpace) {
  auto hidden = trend_px("hidden", 20, 20, 30, 30);
  hidden.hidden = true;
  put_drawings({trend_px("edge", 100, 100, 150, 150), trend_px("out", 300, 300, 350, 350), hidden});
  select({did("out")});
  // Shift on empty space toggles the pane and keeps the selection.
  drawing_overlay::press(o, at(250, 50, 0, true));
  EXPECT_FALSE(o.s.drag.get_untracked());
  EXPECT_EQ(ctx.page.selection.get_untracked().selected, (std::set<size_t>{0}));  // the last pane stays
  // With the other pane selected, the same press adds this pane, as there is now something to
  // toggle.
  ctx.page.selection.set(state::single_pane(1));
  drawing_overlay::press(o, at(250, 50, 0, true));
  EXPECT_EQ(ctx.page.selection.get_untracked().selected, (std::set<size_t>{0, 1}));
  EXPECT_EQ(sel(), std::set{did("out")});

  // A rectangle from right to left touching only the edge of a box selects it.
  drawing_overlay::press(o, at(100, 10));
  drawing_overlay::move(o, at(50, 60));
  ASSERT_TRUE(o.s.marquee.get_untracked());
  // The rectangle now covers 10 to 100 both ways. It meets the box of edge, which runs from 100 to
  // 150, in the single corner (100, 100), and that counts as touching. The hidden drawing lies
  // fully inside and is still not selected.
  drawing_overlay::move(o, at(10, 100));
  drawing_overlay::release(o, at(10, 100));
  EXPECT_EQ(sel(), std::set{did("edge")});
  EXPECT_FALSE(o.s.marquee.get_untracked());

  // A rectangle under 3 px leaves the selection the press cleared.
  drawing_overlay::press(o, at(250, 50));
  drawing_overlay::move(o, at(251, 51));
  drawing_overlay::release(o, at(251, 51));
  EXPECT_TRUE(sel().empty());
  // An empty selection is removed from the page's map, not kept there as an empty set.
  EXPECT_TRUE(ctx.page.selected_drawings.get_untracked().empty());
}

TEST_F(OverlayTest, NoPlotOnlySelectsThePane) {
  o.transform.set(std::nullopt);
  ctx.page.selection.set(state::single_pane(1));
  put_drawings({trend_px("a", 100, 100, 200, 200)});
  // Without a transform no pixel can be matched to a drawing. The press still gives the pane the
  // focus and is used up by that.
  EXPECT_EQ(drawing_overlay::press(o, at(150, 150)), EventFlow::Stop);
  EXPECT_EQ(ctx.page.selection.get_untracked(), state::single_pane(0));
  EXPECT_FALSE(o.s.drag.get_untracked());
  EXPECT_TRUE(sel().empty());
}

// TEST: readout, pins and date-range notes.
charts::ChartSpec pin_spec() {
  charts::ChartSpec spec;
  charts::ChartSeries s;
  s.key = "AAPL";
  s.points = charts::share_points({{50, 200}, {350, 200}});  // a flat line at y 200
  spec.series.push_back(s);
  return spec;
}

// Without an end time, which a test may add afterwards, the pin marks a single instant.
charts::EventPin pin(charts::EventKind kind, int64_t time, std::string id = "") {
  charts::EventPin p;
  p.kind = kind;
  p.time = time;
  p.source_id = std::move(id);
  return p;
}

TEST_F(OverlayTest, ReadoutAndPinHover) {
  charts::ChartSpec spec = pin_spec();
  // The hovered signals hold positions in these two lists, so the order matters: Buy is 0, Sell is
  // 1 and Note is 2. The lane markers are counted from 0 on their own.
  spec.pins = {pin(charts::EventKind::Buy, 100), pin(charts::EventKind::Sell, 104),
               pin(charts::EventKind::Note, 200, "note-1")};
  spec.event_lines = {pin(charts::EventKind::Earnings, 300), pin(charts::EventKind::Filing, 303)};
  set_spec(spec);

  // The pointer is 1 px from the Sell pin and 3 px from the Buy pin. At x 102 further down it is 2
  // px from both.
  drawing_overlay::move(o, at(103, 200));
  EXPECT_EQ(o.hover_x.get_untracked(), 103);
  ASSERT_TRUE(o.s.cursor_readout.get_untracked());
  EXPECT_EQ(o.s.cursor_readout.get_untracked()->time, at_s(103));
  EXPECT_EQ(o.s.cursor_readout.get_untracked()->value, core::dec("200"));
  // The page also remembers the last pointer position for each workspace and pane, under the pair
  // of workspace id and pane index.
  EXPECT_EQ(ctx.page.paste_points.get_untracked().at({core::WorkspaceId("ws-1"), 0}).time, at_s(103));
  EXPECT_EQ(o.s.hovered_pin.get_untracked(), 1u);  // the nearer of two pins 4 px apart
  drawing_overlay::move(o, at(102, 200));
  EXPECT_EQ(o.s.hovered_pin.get_untracked(), 0u);  // equally near: the first

  // The note's flag, not its point, is what the pointer nears.
  drawing_overlay::move(o, at(203.5, 187.5 - 10));
  EXPECT_EQ(o.s.hovered_pin.get_untracked(), 2u);
  drawing_overlay::move(o, at(200, 200 + 9));
  EXPECT_FALSE(o.s.hovered_pin.get_untracked());

  // Lane markers: anywhere on the plot's height, within 6 px.
  drawing_overlay::move(o, at(306, 5));
  EXPECT_EQ(o.s.hovered_lane_marker.get_untracked(), 1u);
  EXPECT_FALSE(o.s.hovered_pin.get_untracked());
  drawing_overlay::move(o, at(310, 5));
  EXPECT_FALSE(o.s.hovered_lane_marker.get_untracked());
  drawing_overlay::move(o, at(300, 401));
  EXPECT_FALSE(o.s.hovered_lane_marker.get_untracked());

  drawing_overlay::leave(o);
  EXPECT_FALSE(o.hover_x.get_untracked());
  EXPECT_FALSE(o.s.hovered_pin.get_untracked());
}

TEST_F(OverlayTest, NoteSpanClippedToData) {
  charts::ChartSpec spec = pin_spec();
  auto note = pin(charts::EventKind::Note, 0, "span");
  // The note covers 0 to 100 but the data starts at 50, so the part that reacts is 50 to 100. x 75
  // is inside it. x 40 is inside the note but before the data. y 300 is far from the line at 200,
  // so the height does not matter within a span.
  note.end_time = 100;  // the data starts at 50
  spec.pins = {note};
  set_spec(spec);
  drawing_overlay::move(o, at(75, 300));
  EXPECT_EQ(o.s.hovered_pin.get_untracked(), 0u);
  drawing_overlay::move(o, at(40, 300));
  EXPECT_FALSE(o.s.hovered_pin.get_untracked());
  // A click on the span opens the note.
  EXPECT_EQ(drawing_overlay::press(o, at(75, 300)), EventFlow::Stop);
  EXPECT_EQ(opened, std::vector<std::string>{"span"});
}

TEST_F(OverlayTest, TradePinClickStartsARectangle) {
  charts::ChartSpec spec = pin_spec();
  spec.pins = {pin(charts::EventKind::Buy, 100)};
  set_spec(spec);
  // A trade pin has no note to open, so the press goes on as if on empty space and starts a
  // selection rectangle.
  drawing_overlay::press(o, at(100, 200));
  ASSERT_TRUE(o.s.drag.get_untracked());
  EXPECT_EQ(o.s.drag.get_untracked()->mode, DragMode::Marquee);
  EXPECT_TRUE(opened.empty());
}

TEST_F(OverlayTest, DateRangeNotes) {
  clock->advance(std::chrono::hours(0));
  struct Case {
    double from, to;
    core::Date date;
    std::optional<core::Date> end;
  };
  // Bars at 0, 100, … seconds all fall on 1970-01-01; a plot of days makes the dates differ.
  const double day = 86400;
  // One pixel is one day here, so the x of a pointer is also its number of days after 1 January
  // 1970.
  o.transform.set(ChartScale{0, 0, 400, 400, 0, 400 * day, 0, 400, false});
  // Making a note does not need any bars, unlike the drawing tools.
  bars = {};
  // Day 100 is 11 April 1970 and day 200 is 20 July 1970.
  const core::Date d100 = core::Date{std::chrono::sys_days{} + std::chrono::days(100)};
  const core::Date d200 = core::Date{std::chrono::sys_days{} + std::chrono::days(200)};
  const Case cases[] = {
      {100, 103, d100, std::nullopt},  // a 3 px drag is a click
      {100, 200, d100, d200},
      {200, 100, d100, d200},  // right to left
  };
  // Closed beforehand, so that finding it open after the loop shows that making a note opens it.
  ctx.page.inspector_open.set(false);
  for (const Case& c : cases) {
    // Cleared for each case, or the note of the case before could pass for the new one.
    ctx.page.pending_note.set(std::nullopt);
    EXPECT_EQ(drawing_overlay::press(o, at(c.from, 100, 0, false, true)), EventFlow::Stop);
    drawing_overlay::move(o, at(c.to, 100));
    // The band is expected from 4 px on. The first case moves 3 px and shows none, the other two
    // move 100 px.
    EXPECT_EQ(o.s.note_range_band.get_untracked().has_value(), std::abs(c.to - c.from) >= 4);
    EXPECT_EQ(drawing_overlay::release(o, at(c.to, 100)), EventFlow::Continue);
    const auto note = ctx.page.pending_note.get_untracked();
    ASSERT_TRUE(note) << c.from << " " << c.to;
    EXPECT_EQ(note->date, c.date);
    // The dates come out in order even when the drag runs from right to left, so the end is never
    // before the start.
    EXPECT_EQ(note->end_date, c.end);
    EXPECT_EQ(note->link, core::NoteLinkTarget::security(core::SecurityId("AAPL")));
    EXPECT_FALSE(o.s.note_range_start.get_untracked());
  }
  EXPECT_TRUE(ctx.page.inspector_open.get_untracked());
  EXPECT_EQ(ctx.page.inspector_tab.get_untracked(), state::InspectorTab::Events);

  // Escape cancels; without a gesture it passes.
  ctx.page.pending_note.set(std::nullopt);
  drawing_overlay::press(o, at(100, 100, 0, false, true));
  drawing_overlay::move(o, at(150, 100));
  EXPECT_EQ(drawing_overlay::escape(o), EventFlow::Stop);
  EXPECT_FALSE(o.s.note_range_band.get_untracked());
  // The release after Escape finds no gesture left and must not make a note.
  drawing_overlay::release(o, at(150, 100));
  EXPECT_FALSE(ctx.page.pending_note.get_untracked());
  EXPECT_EQ(drawing_overlay::escape(o), EventFlow::Continue);
}

TEST_F(OverlayTest, NoteFormKeepsTheLastTabWhenTheInspectorIsOpen) {
  ctx.page.inspector_open.set(true);
  ctx.page.inspector_tab.set(state::InspectorTab::Objects);
  const auto before = ctx.page.config.get_untracked();
  drawing_overlay::open_note_form(o, core::Date{std::chrono::year{2024} / 1 / 2}, std::nullopt);
  EXPECT_EQ(ctx.page.inspector_tab.get_untracked(), state::InspectorTab::Events);
  // The inspector was already open, so switching its tab changes the page but not the user's saved
  // settings. In the second half it is closed, and opening it does change them.
  EXPECT_EQ(ctx.page.config.get_untracked().user, before.user);

  ctx.page.inspector_open.set(false);
  edit([](core::ChartWorkspace& w) { w.panes[0].symbols.clear(); });
  drawing_overlay::open_note_form(o, core::Date{std::chrono::year{2024} / 1 / 2}, std::nullopt);
  EXPECT_NE(ctx.page.config.get_untracked().user, before.user);
  EXPECT_EQ(ctx.page.pending_note.get_untracked()->link, core::NoteLinkTarget::portfolio());
}

// TEST: the drawing menu.
std::vector<std::string> labels(const std::vector<state::ContextMenuItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.label);
  return out;
}

// Runs the action of the first item with that label. The item must carry an action, as it is
// called without a check. A label that is not found records a failure.
void choose(const std::vector<state::ContextMenuItem>& items, const std::string& label) {
  for (const auto& i : items)
    if (i.label == label) return (*i.action)();
  ADD_FAILURE() << label;
}

TEST_F(OverlayTest, MenuOnAnUnselectedDrawingSelectsItAlone) {
  put_drawings(
      {trend_px("a", 10, 10, 60, 60), trend_px("b", 100, 100, 150, 150), trend_px("c", 300, 300, 350, 350)});
  select({did("a"), did("c")});
  PointerEvent e = at(125, 125, 1);
  // The menu is placed in window coordinates: the origin plus the pointer, 1000 + 125 and 50 +
  // 125.
  e.origin = {1000, 50};
  EXPECT_EQ(drawing_overlay::press(o, e), EventFlow::Stop);
  EXPECT_EQ(sel(), std::set{did("b")});
  EXPECT_EQ(o.menu_position.get_untracked(), (state::WindowPoint{1125, 175}));
  EXPECT_EQ(
      labels(o.menu_items.get_untracked()),
      (std::vector<std::string>{"Lock", "Color: Blue", "Color: Red", "Color: Green", "Color: Amber",
                                "Color: Purple", "Color: White", "Color: Default", "Duplicate", "Delete"}));
  choose(o.menu_items.get_untracked(), "Color: Red");
  EXPECT_EQ(find(pane(0).drawings, "b").style.color, "#EF4444");
  // The colour items set the page's swatch as well as the drawing, so Default clears both and the
  // next drawing starts without a colour.
  choose(o.menu_items.get_untracked(), "Color: Default");
  EXPECT_FALSE(ctx.page.drawing_color.get_untracked());
  EXPECT_FALSE(find(pane(0).drawings, "b").style.color);
  choose(o.menu_items.get_untracked(), "Delete");
  EXPECT_EQ(pane(0).drawings.size(), 2u);

  // Empty space: the menu stays as it was and the press passes on.
  o.menu_items.set({});
  o.menu_position.set(std::nullopt);
  // The menu signals were emptied just before, so any write by this press would show.
  EXPECT_EQ(drawing_overlay::press(o, at(250, 30, 1)), EventFlow::Continue);
  EXPECT_TRUE(o.menu_items.get_untracked().empty());
  EXPECT_FALSE(o.menu_position.get_untracked());
}

TEST_F(OverlayTest, LockedDrawingMenuUnlocksAndDuplicates) {
  auto a = trend_px("a", 100, 100, 150, 150);
  a.locked = true;
  auto b = trend_px("b", 300, 300, 350, 350);
  b.locked = true;
  put_drawings({a, b});
  select({did("a"), did("b")});
  drawing_overlay::press(o, at(125, 125, 1));
  const auto items = o.menu_items.get_untracked();
  // When the selected drawings are locked, the first item offers to unlock them, and Delete no
  // longer ends the list.
  EXPECT_EQ(labels(items).front(), "Unlock");
  EXPECT_EQ(labels(items).back(), "Duplicate");

  choose(items, "Duplicate");
  const auto list = pane(0).drawings;
  ASSERT_EQ(list.size(), 4u);
  // The copies follow the originals in the same order, so the copy of a is at index 2 and the copy
  // of b at index 3.
  const core::Drawing& copy = list[2];
  EXPECT_NE(copy.id, a.id);
  EXPECT_FALSE(copy.locked);
  EXPECT_EQ(copy.from.ts, at_s(100 + 16));            // 4 % of 400 s
  EXPECT_EQ(copy.from.price, core::dec("300") - 16);  // 4 % lower
  // The copies replace the originals in the selection, ready to be moved.
  EXPECT_EQ(sel(), (std::set{list[2].id, list[3].id}));

  // Duplicate left the copies selected, so the originals must be selected again before Unlock can
  // reach them. The items were read from the menu earlier and still work.
  select({did("a"), did("b")});
  choose(items, "Unlock");
  EXPECT_FALSE(find(pane(0).drawings, "a").locked);
  EXPECT_FALSE(find(pane(0).drawings, "b").locked);

  // A single-instant range duplicates at the same time.
  o.transform.set(ChartScale{0, 0, 400, 400, 100, 100, 0, 400, false});
  // The offset is 4 % of the visible time, and 4 % of nothing is 0, so the copy keeps its start at
  // 100 seconds.
  select({did("a")});
  drawing_menu::duplicate_selected(o);
  EXPECT_EQ(pane(0).drawings.back().from.ts, at_s(100));
}

// TEST: the overlay's own paint and the shared state functions.
TEST(DrawingOverlayPaint, BandAndRectangle) {
  const charts::ChartLook look = charts::look_of(core::theme::built_in_default(), "Inter");
  const ChartScale t = square();
  auto with_alpha = [&](core::theme::Color c) { return c.a; };
  // The alpha is multiplied and rounded to the nearest whole number: 255 × 0.06 = 15.3 gives 15,
  // and 255 × 0.12 = 30.6 gives 31.
  EXPECT_EQ(with_alpha(drawing_overlay::scaled_alpha({1, 2, 3, 255}, 0.06)), 15);
  EXPECT_EQ(with_alpha(drawing_overlay::scaled_alpha({1, 2, 3, 255}, 0.12)), 31);
  EXPECT_EQ(with_alpha(drawing_overlay::scaled_alpha({1, 2, 3, 25}, 0.06)), 2);  // 1.5 rounds up

  const auto down =
      drawing_overlay::paint(std::nullopt, drawing_overlay::Marquee{10, 20, 110, 220}, std::nullopt, look);
  const auto up =
      drawing_overlay::paint(std::nullopt, drawing_overlay::Marquee{110, 220, 10, 20}, std::nullopt, look);
  ASSERT_EQ(down.size(), 2u);  // painted without a plot too
  const auto& fd = std::get<charts::FillRect>(down[0]);
  const auto& fu = std::get<charts::FillRect>(up[0]);
  // The corners are put in order before painting, so the direction of the drag does not change the
  // rectangle. The fill comes first and the dashed outline is drawn over it.
  EXPECT_EQ(fd.rect, fu.rect);
  EXPECT_EQ(std::get<charts::StrokePath>(down[1]).dash, (std::vector<double>{4, 3}));

  // The band takes its height from the plot, so without a transform there is nothing to paint.
  // With one, the ends 50 and 5 are swapped and the band fills the height from 0 to 400.
  EXPECT_TRUE(drawing_overlay::paint(std::pair(5.0, 50.0), std::nullopt, std::nullopt, look).empty());
  const auto band = drawing_overlay::paint(std::pair(50.0, 5.0), std::nullopt, t, look);
  ASSERT_EQ(band.size(), 1u);
  EXPECT_EQ(std::get<charts::FillRect>(band[0]).rect, (app::Rect{5, 0, 50, 400}));
}

TEST_F(OverlayTest, SelectionIsRememberedPerWorkspaceAndPane) {
  select({did("x")});
  EXPECT_EQ(ctx.page.selected_drawings.get_untracked().at({core::WorkspaceId("ws-1"), 0}),
            std::set{did("x")});
  select({});
  EXPECT_TRUE(ctx.page.selected_drawings.get_untracked().empty());
  // Without a workspace only the overlay's own set changes.
  ctx.page.current_workspace_id.set(std::nullopt);
  select({did("y")});
  EXPECT_EQ(o.s.selected.get_untracked(), std::set{did("y")});
  EXPECT_TRUE(ctx.page.selected_drawings.get_untracked().empty());

  // The same index twice notifies once.
  int runs = 0;
  // The effect runs once when it is created, once for the change to 3 and once for the change back
  // to nothing. The repeated 3 must not run it, which gives three runs in all.
  scope.run([&] {
    reactive::create_effect([&] {
      (void)o.s.hovered_pin.get();
      ++runs;
    });
  });
  reactive::set_if_changed(o.s.hovered_pin, 3);
  reactive::set_if_changed(o.s.hovered_pin, 3);
  reactive::set_if_changed(o.s.hovered_pin, std::nullopt);
  EXPECT_EQ(runs, 3);
}

}  // namespace chart_drawing_overlay_test
}  // namespace
}  // namespace vek::app
