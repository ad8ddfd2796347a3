// Chart drawings on the line chart's plot, the marks of selected drawings, and the defaults
// new drawings take from the settings.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "app/logic/kit/charts/drawing_defaults.h"
#include "app/logic/kit/charts/drawings.h"
#include "app/logic/tests/chart_fixture.h"
#include "core/chart/range.h"
#include "core/config/config.h"

namespace vek::app::charts {
namespace {

using core::dec;
using core::Drawing;
using K = core::Drawing::Kind;
using testing::fake_measure;
using testing::ops_of;
using testing::test_look;

// Takes the time in seconds since the epoch and the price as text, so the decimal is exact. On
// kScale the seconds are also the x pixel.
core::BarAnchor anchor(int64_t t, const char* price) {
  return {"", core::Instant(std::chrono::seconds(t)), dec(price)};
}

// A rising segment from (10 s, 20) to (60 s, 70), which kScale turns into pixels (10, 80) and (60,
// 30). Both anchors are set for any kind; tests fill in the further fields a kind reads, such as
// `y`, `at`, `width` or `levels`.
Drawing drawing(K kind) {
  Drawing d;
  d.kind = kind;
  d.id = core::DrawingId("d1");
  d.from = anchor(10, "20");
  d.to = anchor(60, "70");
  return d;
}

// 100 × 100 px at (0, 0) over 0..100 s and 0..100: (t, v) sits at (t, 100 − v).
const ChartScale kScale{0, 0, 100, 100, 0, 100, 0, 100, false};

// Paints one drawing into an empty scene and returns the points of its stroked paths in paint
// order. Fills and text are dropped here, so tests that care about labels or plates paint their
// own scene.
std::vector<std::vector<Point>> paths(const Drawing& d, bool extend = false) {
  Scene scene;
  line_chart::paint_drawing(scene, kScale, d, false, extend, 12, test_look(), fake_measure());
  std::vector<std::vector<Point>> out;
  for (const auto& p : ops_of<StrokePath>(scene)) out.push_back(p.points);
  return out;
}

TEST(ChartDrawingGeometry, EveryKindAgainstHandComputedPoints) {
  using P = std::vector<std::vector<Point>>;
  EXPECT_EQ(paths(drawing(K::TrendLine)), (P{{{10, 80}, {60, 30}}}));

  // A horizontal line takes its price from `y` and ignores the two anchors: 100 − 25 = 75, across
  // the whole plot width.
  Drawing horizontal = drawing(K::Horizontal);
  horizontal.y = dec("25");
  EXPECT_EQ(paths(horizontal), (P{{{0, 75}, {100, 75}}}));

  // Just the time of `at` matters here; the line runs from the plot's top to its bottom whatever
  // the price is.
  Drawing vertical = drawing(K::Vertical);
  vertical.at = anchor(40, "0");
  EXPECT_EQ(paths(vertical), (P{{{40, 0}, {40, 100}}}));

  Drawing rect = drawing(K::Rect);
  // With the corners given in reverse, the path must still begin at the top left and go round the
  // same way, so the result doesn't depend on the direction the user dragged.
  std::swap(rect.from, rect.to);
  EXPECT_EQ(paths(rect), (P{{{10, 30}, {60, 30}, {60, 80}, {10, 80}}}));

  Drawing channel = drawing(K::ParallelChannel);
  // The width is in price units. Ten units up the scale are 10 px less in y, so the second line
  // runs from 80 − 10 = 70 to 30 − 10 = 20.
  channel.width = dec("10");
  EXPECT_EQ(paths(channel), (P{{{10, 80}, {60, 30}}, {{10, 70}, {60, 20}}}));

  Drawing fib = drawing(K::Fib);
  fib.from = anchor(60, "20");  // to the right of `to`: the lines still start at the left anchor
  fib.to = anchor(10, "70");
  // Level 0 is the price of `from` and level 1 that of `to`. Level 0.5 is 20 + 0.5 × 50 = 45,
  // which sits at y 55.
  fib.levels = {dec("0"), dec("0.5"), dec("1")};
  EXPECT_EQ(paths(fib), (P{{{10, 80}, {60, 80}}, {{10, 55}, {60, 55}}, {{10, 30}, {60, 30}}}));
  // Extending moves the right end of the lines to the plot's edge at x 100; the left end and the
  // heights stay.
  EXPECT_EQ(paths(fib, true), (P{{{10, 80}, {100, 80}}, {{10, 55}, {100, 55}}, {{10, 30}, {100, 30}}}));
  Scene fib_scene;
  line_chart::paint_drawing(fib_scene, kScale, fib, false, false, 12, test_look(), fake_measure());
  const auto labels = ops_of<DrawText>(fib_scene);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].text, "0.000");
  // The x of 14 is 4 px to the right of the left anchor at x 10, although that anchor is `to` in
  // this drawing.
  EXPECT_EQ(labels[0].top_left, (Point{14, 62})) << "its plate ends above the line";
  EXPECT_EQ(labels[2].text, "1.000");
  // An empty level list draws nothing; the painter doesn't put default levels in its place.
  fib.levels.clear();
  EXPECT_TRUE(paths(fib).empty());

  Drawing text = drawing(K::Text);
  text.at = anchor(30, "50");
  text.content = "Hi";
  Scene text_scene;
  // The font size is 16 here instead of 12, so the style check below proves that the argument
  // reaches the text.
  line_chart::paint_drawing(text_scene, kScale, text, false, false, 16, test_look(), fake_measure());
  ASSERT_EQ(ops_of<DrawText>(text_scene).size(), 1u);
  EXPECT_EQ(ops_of<DrawText>(text_scene)[0].top_left, (Point{30, 50}));
  EXPECT_EQ(ops_of<DrawText>(text_scene)[0].style.size, 16);
  // The plate: 4 px around the text across, 2 px above and below (fake text: 2 × 8 by 20).
  EXPECT_EQ(ops_of<FillRect>(text_scene)[0].rect, (Rect{26, 48, 50, 72}));

  Drawing measure = drawing(K::Measurement);
  Scene m_scene;
  line_chart::paint_drawing(m_scene, kScale, measure, false, false, 12, test_look(), fake_measure());
  // The measured line is the first stroke, ahead of any others the measurement may add. The label
  // below shows the time between the anchors, 60 − 10 = 50 s, and starts at their middle, x 35.
  EXPECT_EQ(ops_of<StrokePath>(m_scene)[0].points, (std::vector<Point>{{10, 80}, {60, 30}}));
  ASSERT_EQ(ops_of<DrawText>(m_scene).size(), 1u);
  EXPECT_EQ(ops_of<DrawText>(m_scene)[0].text, "\u0394t " + core::range::span_label(50));
  EXPECT_EQ(ops_of<DrawText>(m_scene)[0].top_left, (Point{35, 43}));
}

// A level's label never covers its own line nor another label, and stays inside the plot.
TEST(ChartDrawingGeometry, FibLabelsClearTheirLinesEachOtherAndThePlotEdges) {
  Drawing fib = drawing(K::Fib);
  // Prices 0 to 100 fill the scale, so a level L lies at y = 100 − 100 × L.
  fib.from = anchor(10, "0");
  fib.to = anchor(60, "100");
  // Lines at y 100 (the plot's bottom), 90, 85, 50 and 0 (its top); the fake text is 20 high.
  fib.levels = {dec("0"), dec("0.1"), dec("0.15"), dec("0.5"), dec("1")};
  Scene scene;
  line_chart::paint_drawing(scene, kScale, fib, false, false, 12, test_look(), fake_measure());
  const auto plates = ops_of<FillRect>(scene);
  const auto texts = ops_of<DrawText>(scene);
  // Plates and texts come in the same order, one plate to a text. The loop below relies on it when
  // it uses one index for the plate, its text and its line.
  ASSERT_EQ(plates.size(), texts.size());
  std::vector<std::string> shown;
  for (const auto& t : texts) shown.push_back(t.text);
  // 0.100 and 0.150 find no room above or below that 0.000's plate or the plot leaves them;
  // 1.000, on the plot's top edge, goes below its line.
  EXPECT_EQ(shown, (std::vector<std::string>{"0.000", "0.500", "1.000"}));
  // The y of the lines that kept a label: level 0 at 100, 0.5 at 50 and 1 at 0. The list must
  // follow `shown` when the levels change.
  const std::vector<double> own_line = {100, 50, 0};
  for (size_t i = 0; i < plates.size(); ++i) {
    const Rect& r = plates[i].rect;
    EXPECT_GE(r.y0, kScale.top) << shown[i];
    EXPECT_LE(r.y1, kScale.bottom) << shown[i];
    // A plate that merely touches its own line counts as covering it, while two plates in the
    // check below may share an edge.
    EXPECT_FALSE(r.y0 <= own_line[i] && own_line[i] <= r.y1) << shown[i] << " covers its line";
    for (size_t j = 0; j < i; ++j)
      EXPECT_FALSE(r.y0 < plates[j].rect.y1 && plates[j].rect.y0 < r.y1) << shown[i] << " on " << shown[j];
  }
  EXPECT_GT(plates[2].rect.y0, 0) << "below the top line";
}

TEST(ChartDrawingGeometry, TextAndMeasurementLabelsStayInsideThePlot) {
  Drawing text = drawing(K::Text);
  // The anchor maps to x 95 and y 100 + 40 = 140, so the label has to be moved up into the plot
  // and left until its end fits.
  text.at = anchor(95, "-40");  // past the plot's right and bottom edges
  text.content = "Breakout?";
  Drawing span = drawing(K::Measurement);
  // Both ends lie at y 150, below the plot, but their times span the whole range. A price outside
  // the scale pushes the label inside; it doesn't remove it, as a time outside the range does in
  // the next test.
  span.from = anchor(0, "-50");
  span.to = anchor(100, "-50");
  for (const Drawing* d : {&text, &span}) {
    Scene scene;
    line_chart::paint_drawing(scene, kScale, *d, false, false, 12, test_look(), fake_measure());
    // at(0) throws when no plate was painted, which fails the test instead of reading past the end
    // of the list.
    const Rect plate = ops_of<FillRect>(scene).at(0).rect;
    EXPECT_GE(plate.x0, kScale.left);
    EXPECT_LE(plate.x1, kScale.right);
    EXPECT_GE(plate.y0, kScale.top);
    EXPECT_LE(plate.y1, kScale.bottom);
  }
}

// After a pan, a drawing wholly before or after the shown range leaves no label pinned at
// the plot's edge; one reaching into the range keeps its label inside.
TEST(ChartDrawingGeometry, LabelsOfDrawingsOutsideTheShownRangeAreNotDrawn) {
  Drawing text = drawing(K::Text);
  text.content = "Earnings";
  Drawing span = drawing(K::Measurement);
  Drawing fib = drawing(K::Fib);
  fib.levels = {dec("0"), dec("0.5"), dec("1")};
  // `d` points at one of the three drawings above, which the cases share and the loop rewrites
  // before painting.
  struct Case {
    const char* name;
    Drawing* d;
    int64_t from, to;  // seconds; a text sits at `from`
    bool labelled;
  };
  // The shown range is 0 to 100 s with its ends included: a text at exactly 100 s keeps its label.
  // For spans and fibs it is enough that some part between the anchors lies inside.
  const Case cases[] = {
      {"text after the range", &text, 180, 180, false},
      {"text before it", &text, -50, -50, false},
      {"text at the right edge", &text, 100, 100, true},
      {"span after", &span, 120, 200, false},
      {"span before", &span, -90, -10, false},
      {"span across the edge", &span, 80, 150, true},
      {"fib after", &fib, 130, 190, false},
      {"fib before", &fib, -60, -20, false},
      {"fib reaching in", &fib, -60, 20, true},
  };
  for (const Case& c : cases) {
    // Setting all three anchors on each pass keeps the previous case from leaking in. The text
    // reads `at`, the others `from` and `to`; the prices 20, 50 and 70 stay on the scale, so time
    // alone decides.
    c.d->from = anchor(c.from, "20");
    c.d->to = anchor(c.to, "70");
    c.d->at = anchor(c.from, "50");
    Scene scene;
    line_chart::paint_drawing(scene, kScale, *c.d, false, false, 12, test_look(), fake_measure());
    EXPECT_EQ(!ops_of<DrawText>(scene).empty(), c.labelled) << c.name;
    // For the fib that starts at −60 s this shows that the label moves to the plot's left edge
    // instead of staying at its off-screen anchor.
    for (const auto& plate : ops_of<FillRect>(scene)) {
      EXPECT_GE(plate.rect.x0, kScale.left) << c.name;
      EXPECT_LE(plate.rect.x1, kScale.right) << c.name;
    }
  }
  // A fib drawn to the end of the chart still shows while its start is before the range.
  fib.from = anchor(-60, "20");
  fib.to = anchor(-20, "70");
  Scene extended;
  // Both anchors end before 0 s, but with extending on the lines run on to x 100 and cross the
  // plot, so their labels are wanted again.
  line_chart::paint_drawing(extended, kScale, fib, false, true, 12, test_look(), fake_measure());
  EXPECT_FALSE(ops_of<DrawText>(extended).empty());
}

TEST(ChartDrawingGeometry, FibLevelOutsideTheDecimalRangeIsLeftOut) {
  Drawing fib = drawing(K::Fib);
  // The price of this level would be 20 + 50 × the largest decimal, which overflows. That level is
  // skipped and the two around it are still drawn.
  fib.levels = {dec("0"), core::Decimal::max_value(), dec("1")};
  EXPECT_EQ(paths(fib).size(), 2u);
}

TEST(ChartDrawingStroke, ColourWidthDashAndPreview) {
  const ChartLook look = test_look();
  const Color accent = token_color(look, ThemeToken::TextAccent);
  core::DrawingStyle style;
  // Six hex digits are read with or without the leading #. The short form #f80 isn't expanded; it
  // falls back to the theme's accent, as a missing colour does.
  style.color = "#ff8800";
  EXPECT_EQ(line_chart::drawing_stroke(style, false, look).color, (Color{0xff, 0x88, 0, 255}));
  style.color = "ff8800";
  EXPECT_EQ(line_chart::drawing_stroke(style, false, look).color, (Color{0xff, 0x88, 0, 255}));
  // A preview keeps the colour and lowers its alpha to 140.
  EXPECT_EQ(line_chart::drawing_stroke(style, true, look).color.a, 140);
  style.color = "#f80";
  EXPECT_EQ(line_chart::drawing_stroke(style, false, look).color, accent);
  style.color.reset();
  EXPECT_EQ(line_chart::drawing_stroke(style, false, look).color, accent);

  // Widths below 0.5 are raised to 0.5, and NaN must end there too. Any ordering comparison with
  // NaN is false, so a floor written the wrong way round would let it through.
  for (double w : {std::nan(""), 0.2, -1.0}) {
    style.width = w;
    EXPECT_EQ(line_chart::drawing_stroke(style, false, look).width, 0.5) << w;
  }
  style.width = 2;
  // The preview flag changes the alpha and leaves the width alone.
  EXPECT_EQ(line_chart::drawing_stroke(style, true, look).width, 2);
  style.dash = core::LineDash::Dashed;
  EXPECT_EQ(line_chart::drawing_stroke(style, false, look).dash, (std::vector<double>{6, 4}));
  style.dash = core::LineDash::Dotted;
  EXPECT_EQ(line_chart::drawing_stroke(style, false, look).dash, (std::vector<double>{2, 3}));
}

struct MarkCounts {
  size_t lines = 0;     // trend line strokes
  size_t frames = 0;    // dashed selection frames
  size_t handles = 0;   // filled handle squares
  size_t padlocks = 0;  // padlock discs
};

// Paints the drawings with their selection marks and sorts the result by appearance, as scene ops
// don't say what they stand for. `pending` is the drawing still being made, null when there is
// none.
MarkCounts marks(const std::vector<Drawing>& drawings, const std::set<std::string>& selected,
                 const Drawing* pending = nullptr) {
  Scene scene;
  line_chart::paint_drawings(scene, kScale, drawings, selected, pending, false, 12, test_look(),
                             fake_measure());
  MarkCounts c;
  for (const auto& p : ops_of<StrokePath>(scene)) {
    // The 3, 3 dash marks a selection frame. It differs from the 6, 4 and 2, 3 patterns of the
    // drawing styles, so a dashed line isn't taken for a frame.
    if (p.dash == std::vector<double>{3, 3}) {
      ++c.frames;
    } else if (!p.closed && p.points.size() == 2) {
      ++c.lines;
    }
  }
  // Counting every filled rectangle as a handle holds for trend lines, which have no label plate.
  // Kinds with a plate, such as text or fib, would spoil the count.
  c.handles = ops_of<FillRect>(scene).size();
  // One padlock is painted as two rounded rectangles, hence the division.
  c.padlocks = ops_of<FillRoundedRect>(scene).size() / 2;
  return c;
}

TEST(ChartDrawingMarks, HiddenSelectedLockedAndPending) {
  Drawing a = drawing(K::TrendLine);
  Drawing b = drawing(K::TrendLine);
  // Both lines share their anchors, so the id is what tells them apart for the selection.
  b.id = core::DrawingId("d2");
  auto check = [](MarkCounts c, size_t lines, size_t frames, size_t handles, size_t padlocks) {
    EXPECT_EQ(c.lines, lines);
    EXPECT_EQ(c.frames, frames);
    EXPECT_EQ(c.handles, handles);
    EXPECT_EQ(c.padlocks, padlocks);
  };
  check(marks({a, b}, {}), 2, 0, 0, 0);
  // A single selected line gets a frame and two handles, one at each anchor.
  check(marks({a, b}, {"d1"}), 2, 1, 2, 0);
  check(marks({a, b}, {"d1", "d2"}), 2, 2, 0, 0);  // two selected: no handles
  a.locked = true;
  // A locked drawing stays selectable and framed, but a padlock takes the place of its handles.
  check(marks({a, b}, {"d1"}), 2, 1, 0, 1);
  a.hidden = true;
  // Hiding wins over selection and lock: the line and its marks vanish, and the one line left is
  // the second drawing.
  check(marks({a, b}, {"d1"}), 1, 0, 0, 0);

  Scene scene;
  line_chart::paint_drawings(scene, kScale, {}, {}, &b, false, 12, test_look(), fake_measure());
  ASSERT_EQ(ops_of<StrokePath>(scene).size(), 1u);
  EXPECT_EQ(ops_of<StrokePath>(scene)[0].color.a, 140) << "the pending drawing is a preview";

  // The selection frame: the anchors' box grown by 2 px.
  Scene framed;
  const std::vector<Drawing> only_b = {b};
  line_chart::paint_drawings(framed, kScale, only_b, {"d2"}, nullptr, false, 12, test_look(), fake_measure());
  const auto strokes = ops_of<StrokePath>(framed);
  ASSERT_GE(strokes.size(), 2u);
  // Index 0 is the line itself, and the frame is painted after it. The anchors' box is x 10 to 60
  // and y 30 to 80.
  EXPECT_EQ(strokes[1].points, (std::vector<Point>{{8, 28}, {62, 28}, {62, 82}, {8, 82}}));
}

// Puts the parsed text in the user layer and leaves the others at their defaults. ASSERT can't be
// used in a function that returns a value, so the `if` keeps a failed parse from being
// dereferenced.
core::config::LayeredConfig layers_of(std::string_view toml) {
  auto table = core::config::parse_toml(toml);
  EXPECT_TRUE(table.ok()) << toml;
  core::config::LayeredConfig layers;
  if (table.ok()) layers.user = *table;
  return layers;
}

TEST(DrawingDefaults, SettingsAndTheirFallbacks) {
  const DrawingDefaults d = DrawingDefaults::from_config(layers_of(""));
  EXPECT_EQ(d.fib_levels, (std::vector<core::Decimal>{dec("0"), dec("0.236"), dec("0.382"), dec("0.5"),
                                                      dec("0.618"), dec("0.786"), dec("1")}));
  EXPECT_FALSE(d.default_color);
  EXPECT_EQ(d.default_width, 1.5);
  EXPECT_EQ(d.snap, DrawingSnap::Bar);

  // These are all valid TOML, nan and inf included, so parsing succeeds and it is from_config that
  // turns down zero, negative, non-finite and non-numeric widths.
  for (const char* width : {"0", "-2", "nan", "inf", "\"wide\""}) {
    const auto cfg = layers_of(std::string("[charts.drawings]\ndefault_width = ") + width);
    EXPECT_EQ(DrawingDefaults::from_config(cfg).default_width, 1.5) << width;
  }
  EXPECT_EQ(DrawingDefaults::from_config(layers_of("[charts.drawings]\ndefault_width = 0.75")).default_width,
            0.75);

  // The inner quotes are part of the TOML. Words are trimmed and matched without regard to case,
  // "none" means the same as "off", and an unknown word or a number gives the default, Bar.
  const std::pair<const char*, DrawingSnap> snaps[] = {{"\" Price \"", DrawingSnap::Price},
                                                       {"\"OFF\"", DrawingSnap::Off},
                                                       {"\"none\"", DrawingSnap::Off},
                                                       {"\"grid\"", DrawingSnap::Bar},
                                                       {"3", DrawingSnap::Bar}};
  for (const auto& [text, snap] : snaps) {
    EXPECT_EQ(DrawingDefaults::from_config(layers_of(std::string("[charts.drawings]\nsnap = ") + text)).snap,
              snap)
        << text;
  }

  // A list without a single usable number brings back the seven built-in levels instead of leaving
  // fibs without lines.
  for (const char* levels : {"\"\"", "\"abc, ,\"", "\"inf, nan\""}) {
    const auto cfg = layers_of(std::string("[charts.drawings.fib]\nlevels = ") + levels);
    EXPECT_EQ(DrawingDefaults::from_config(cfg).fib_levels.size(), 7u) << levels;
  }
  // One good entry is enough to replace the defaults: the unreadable and empty parts are dropped,
  // and levels above 1 are accepted.
  EXPECT_EQ(DrawingDefaults::from_config(layers_of("[charts.drawings.fib]\nlevels = \" 0.5 ,x,, 1.618\""))
                .fib_levels,
            (std::vector<core::Decimal>{dec("0.5"), dec("1.618")}));

  EXPECT_FALSE(
      DrawingDefaults::from_config(layers_of("[charts.drawings]\ndefault_color = \"\"")).default_color);
  // Unlike the snap word, a colour is passed on as written, leading space included, without a
  // check that it is a colour.
  EXPECT_EQ(
      DrawingDefaults::from_config(layers_of("[charts.drawings]\ndefault_color = \" tomato\"")).default_color,
      " tomato");
}

}  // namespace
}  // namespace vek::app::charts
