#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/charts/bar_chart.h"
#include "app/logic/kit/charts/bar_feed.h"
#include "app/logic/kit/charts/column_chart.h"
#include "app/logic/kit/charts/donut.h"
#include "app/logic/kit/charts/treemap.h"
#include "app/logic/kit/charts/value_format.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/tests/chart_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "data/themes/load.h"

namespace vek::app::charts {
namespace {

using testing::all_finite;
using testing::fake_measure;
using testing::has_text;
using testing::kBlue;
using testing::kRed;
using testing::ops_of;
using testing::test_look;
using testing::texts_of;

constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kBlack{0, 0, 0, 255};

// Amounts are hidden or shown through the window's flag, as the views read it.
class ChartMasking : public testing::UiContextTest {};

// --- column chart ---

ColumnChart two_series(std::vector<ColumnGroup> groups, ChartValueKind kind = ChartValueKind::plain()) {
  return ColumnChart{std::move(groups), {"In", "Out"}, {kRed, kBlue}, kind};
}

std::vector<FillRoundedRect> columns_of(const Scene& scene) {
  std::vector<FillRoundedRect> out;
  for (const auto& r : ops_of<FillRoundedRect>(scene)) {
    if (r.rect.y0 >= 32) out.push_back(r);  // legend swatches sit above the plot
  }
  return out;
}

TEST(ColumnChart, PlotAndNothingWhenTooSmall) {
  EXPECT_FALSE(column_plot(19, 200));
  EXPECT_FALSE(column_plot(200, 39));
  EXPECT_FALSE(column_plot(70, 200));  // plot 10 px wide
  EXPECT_EQ(column_plot(300, 200), (Rect{8, 32, 248, 178}));
  const ColumnChart chart = two_series({{"Jan", {1.0, 2.0}, {}}});
  EXPECT_TRUE(column_chart_scene(chart, 19, 200, std::nullopt, test_look(), fake_measure()).empty());
}

TEST(ColumnChart, RoundTicksWithZeroLabelled) {
  const ChartLook look = test_look();
  struct Case {
    std::vector<std::optional<double>> values;
    std::vector<std::string> labels;  // bottom to top
    double zero_y;
  };
  // A 146 px plot asks for at most four intervals.
  const std::vector<Case> cases = {
      {{0.0, 100.0}, {"0", "50", "100"}, 178},                   // 0 to 108 after the padding
      {{0.0, 0.0}, {"0", "0.25", "0.50", "0.75", "1.00"}, 178},  // 0 to 1, one precision
      {{-50.0, -25.0}, {"-40", "-20", "0"}, 32},                 // -54 to 0
  };
  for (const Case& c : cases) {
    const Scene scene =
        column_chart_scene(two_series({{"Jan", c.values, {}}}), 300, 200, std::nullopt, look, fake_measure());
    const auto texts = texts_of(scene);
    ASSERT_GE(texts.size(), c.labels.size());
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + static_cast<long>(c.labels.size())),
              c.labels);
    const auto zero = ops_of<FillRect>(scene);
    ASSERT_FALSE(zero.empty());
    EXPECT_EQ(zero[0].rect, (Rect{8, c.zero_y - 0.5, 248, c.zero_y + 0.5}));
    // Zero's label sits on the zero line.
    for (const DrawText& t : ops_of<DrawText>(scene)) {
      if (t.text == "0") {
        EXPECT_DOUBLE_EQ(t.top_left.y + t.style.size * 1.25 / 2, c.zero_y);
      }
    }
  }
}

// Short, and at one precision down the axis: "$5.00K" beside "$2.50K".
TEST(ColumnChart, MoneyTicksAreRoundAndShort) {
  ColumnChart chart = two_series(
      {{"Jul", {4200.0, -1300.0}, {}}, {"Oct", {1800.0, -3900.0}, {}}, {"Jan", {6100.0, -450.0}, {}}});
  chart.kind = ChartValueKind::money(core::Currency::USD);
  const auto texts = texts_of(column_chart_scene(chart, 520, 240, std::nullopt, test_look(), fake_measure()));
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4),
            (std::vector<std::string>{"-$2.50K", "$0", "$2.50K", "$5.00K"}));
}

// Yen have no fraction to mark: small yen columns step by whole yen, each label once.
TEST(ColumnChart, YenTicksAreWholeYen) {
  for (const auto& values : {std::vector<std::optional<double>>{0.0, 0.0}, {0.0, 2.0}, {-1.0, 0.4}}) {
    ColumnChart chart = two_series({{"Jan", values, {}}});
    chart.kind = ChartValueKind::money(core::Currency::JPY);
    const auto texts =
        texts_of(column_chart_scene(chart, 300, 200, std::nullopt, test_look(), fake_measure()));
    std::set<std::string> seen;
    for (const std::string& t : texts) {
      if (t.find("\u00a5") == std::string::npos) continue;  // the legend and the month
      EXPECT_EQ(t.find('.'), std::string::npos) << t;
      EXPECT_TRUE(seen.insert(t).second) << t << " twice";
    }
    EXPECT_GE(seen.size(), 2u);
  }
}

TEST(ColumnChart, ColumnsRiseAndHangFromTheZeroLine) {
  // One group over 240 px: side gap 45.6, two columns of 73.4 px, 2 px apart.
  const Scene scene = column_chart_scene(two_series({{"Jan", {100.0, -100.0}, {}}}), 300, 200, std::nullopt,
                                         test_look(), fake_measure());
  const auto cols = columns_of(scene);
  ASSERT_EQ(cols.size(), 2u);
  const double zero = 178 - 146 * (0 + 116.0) / 232.0;
  EXPECT_NEAR(cols[0].rect.x0, 8 + 45.6, 1e-9);
  EXPECT_DOUBLE_EQ(cols[0].rect.y1, zero);
  EXPECT_LT(cols[0].rect.y0, zero);
  EXPECT_NEAR(cols[1].rect.x0, 8 + 45.6 + 73.4 + 2, 1e-9);
  EXPECT_DOUBLE_EQ(cols[1].rect.y0, zero);
  EXPECT_EQ(cols[0].radii, uniform_radii(3));

  // All zero: every column is a 1-px mark on the zero line at the plot bottom.
  const Scene flat = column_chart_scene(two_series({{"Jan", {0.0, 0.0}, {}}}), 300, 200, std::nullopt,
                                        test_look(), fake_measure());
  EXPECT_TRUE(columns_of(flat).empty());
  const auto marks = ops_of<FillRect>(flat);
  ASSERT_EQ(marks.size(), 3u);  // the zero line and two marks
  EXPECT_EQ(marks[1].rect.y0, 177.5);
  EXPECT_EQ(marks[1].color, kRed);
}

TEST(ColumnChart, EmptyDataPaintsOnlyTheBaselineAndLegend) {
  for (const ColumnChart& chart : {two_series({}), two_series({{"Jan", {std::nullopt}, {}}}),
                                   ColumnChart{{{"Jan", {1.0}, {}}}, {}, {}, ChartValueKind::plain()}}) {
    const Scene scene = column_chart_scene(chart, 300, 200, std::nullopt, test_look(), fake_measure());
    const auto rects = ops_of<FillRect>(scene);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect, (Rect{8, 177.5, 248, 178.5}));
    EXPECT_EQ(ops_of<StrokeLine>(scene).size(), 0u);
  }
}

TEST(ColumnChart, NonFiniteValuesNeverReachThePainter) {
  const double inf = std::numeric_limits<double>::infinity();
  const ColumnChart chart = two_series({{"Jan", {std::nan(""), 10.0}, {}}, {"Feb", {inf, -inf}, {}}});
  const Scene still = column_chart_scene(chart, 300, 200, std::nullopt, test_look(), fake_measure());
  EXPECT_TRUE(all_finite(still));
  EXPECT_EQ(columns_of(still).size(), 1u);
  const Scene hovered = column_chart_scene(chart, 300, 200, Point{50, 100}, test_look(), fake_measure());
  EXPECT_TRUE(all_finite(hovered));
  EXPECT_TRUE(has_text(hovered, "10.00"));
}

TEST(ColumnChart, GroupLabelsCountFromTheRight) {
  EXPECT_EQ(group_label_step(20, 45), 3u);
  EXPECT_EQ(group_label_step(20, 0), 1u);
  EXPECT_EQ(group_label_step(20, 10), 1u);
  std::vector<ColumnGroup> groups;
  for (int i = 1; i <= 12; ++i) groups.push_back({"G" + std::to_string(i), {1.0, 2.0}, {}});
  // 12 groups in a 240 px plot; every label 45 px wide.
  const MeasureText measure = [](std::string_view, const TextStyle& s) { return TextSize{45, s.size}; };
  const Scene scene = column_chart_scene(two_series(groups), 300, 200, std::nullopt, test_look(), measure);
  std::vector<std::string> labelled;
  for (const auto& t : ops_of<DrawText>(scene)) {
    if (t.text[0] == 'G') labelled.push_back(t.text);
  }
  EXPECT_EQ(labelled, (std::vector<std::string>{"G3", "G6", "G9", "G12"}));
}

// Monthly groups over spans from a quarter to ten years, in narrow and wide views: the
// written labels stay inside the view, never touch (8 px apart at least), never repeat,
// and the latest month is always among them. A wide "M" makes "May 2016" the widest label
// though "Jun 2016" has as many letters.
TEST(ColumnChart, MonthLabelsNeverTouchOrRepeatOverAnySpan) {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const MeasureText measure = [](std::string_view text, const TextStyle& st) {
    TextSize size = testing::fake_text_size(text, st);
    size.width += 4 * static_cast<double>(std::count(text.begin(), text.end(), 'M'));
    return size;
  };
  struct Span {
    int months;
    double width;
  };
  // Short spans, and every count from eight to eleven years: some of those put a label on
  // the very first month, where the chart's left edge pushes it toward the next.
  std::vector<Span> spans;
  for (const double width : {300.0, 380.0, 600.0, 900.0, 1600.0}) {
    for (const int months : {3, 12, 24, 60}) spans.push_back({months, width});
    for (int months = 96; months <= 132; ++months) spans.push_back({months, width});
  }
  for (const Span& span : spans) {
    SCOPED_TRACE(std::to_string(span.months) + " months at " + std::to_string(span.width) + " px");
    std::vector<ColumnGroup> groups;
    for (int i = 0; i < span.months; ++i) {
      const int month = (5 + i) % 12;  // from Jun 2016
      groups.push_back(
          {std::string(kMonths[static_cast<size_t>(month)]) + " " + std::to_string(2016 + (5 + i) / 12),
           {1000.0 + i, -400.0},
           {}});
    }
    const Scene scene =
        column_chart_scene(two_series(groups), span.width, 220, std::nullopt, test_look(), measure);
    const double label_top = column_plot(span.width, 220)->y1 + 6;
    std::vector<DrawText> labels;
    for (const DrawText& t : ops_of<DrawText>(scene))
      if (t.top_left.y == label_top) labels.push_back(t);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back().text, groups.back().label) << "the latest month is labelled";
    std::set<std::string> seen;
    for (size_t i = 0; i < labels.size(); ++i) {
      const double w = measure(labels[i].text, labels[i].style).width;
      EXPECT_GE(labels[i].top_left.x, 0);
      EXPECT_LE(labels[i].top_left.x + w, span.width);
      EXPECT_TRUE(seen.insert(labels[i].text).second) << labels[i].text << " twice";
      if (i == 0) continue;
      const double previous_right =
          labels[i - 1].top_left.x + measure(labels[i - 1].text, labels[i - 1].style).width;
      EXPECT_GE(labels[i].top_left.x - previous_right, 8) << labels[i - 1].text << " | " << labels[i].text;
    }
  }
}

TEST(ColumnChart, HoverSelectsAGroupNearThePlot) {
  const Rect plot{8, 32, 248, 178};
  EXPECT_EQ(hovered_group(plot, 12, Point{9, 30}), 0u);  // above the plot, within 4 px
  EXPECT_EQ(hovered_group(plot, 12, Point{7, 100}), std::nullopt);
  EXPECT_EQ(hovered_group(plot, 12, Point{28, 100}), 1u);  // a shared edge belongs to the right
  EXPECT_EQ(hovered_group(plot, 12, Point{247.9, 194}), 11u);
  EXPECT_EQ(hovered_group(plot, 12, Point{248, 100}), std::nullopt);  // the right edge ends the last group
  EXPECT_EQ(hovered_group(plot, 12, Point{248, 195}), std::nullopt);
  EXPECT_EQ(hovered_group(plot, 12, Point{100, 27}), std::nullopt);
}

TEST(ColumnChart, HoverBrightensItsGroupAndTheTooltipShowsADashForAMissingValue) {
  const ColumnChart chart = two_series({{"Jan", {10.0}, {{"Fees", 2.0}}}, {"Feb", {20.0, 5.0}, {}}});
  const Scene scene = column_chart_scene(chart, 300, 200, Point{50, 100}, test_look(), fake_measure());
  const auto cols = columns_of(scene);
  ASSERT_GE(cols.size(), 3u);
  EXPECT_EQ(cols[0].color, brighten(kRed, 1.15f));
  EXPECT_EQ(cols[1].color.a, 115);  // 255 × 0.45 = 114.75
  const auto texts = texts_of(scene);
  for (const char* t : {"Jan", "In", "10.00", "Out", "\u2014", "Fees", "2.00"})
    EXPECT_TRUE(has_text(scene, t)) << t;
}

TEST_F(ChartMasking, ColumnMoneyLabelsFollowTheHideAmountsSwitch) {
  const ColumnChart chart =
      two_series({{"Jan", {1500.0, 200.0}, {}}}, ChartValueKind::money(core::Currency::USD));
  const Scene shown = column_chart_scene(chart, 300, 200, Point{100, 100}, test_look(), fake_measure());
  EXPECT_TRUE(has_text(shown, "$1.50K"));
  // The tooltip writes both amounts whole, in one form.
  EXPECT_TRUE(has_text(shown, "$1,500.00"));
  EXPECT_TRUE(has_text(shown, "$200.00"));
  const ColumnChart yen =
      two_series({{"Jan", {6100.0, -450.0}, {}}}, ChartValueKind::money(core::Currency::JPY));
  const Scene in_yen = column_chart_scene(yen, 300, 200, Point{100, 100}, test_look(), fake_measure());
  EXPECT_TRUE(has_text(in_yen, "\u00a56,100"));
  EXPECT_TRUE(has_text(in_yen, "-\u00a5450"));
  hidden.set(true);
  const Scene masked = column_chart_scene(chart, 300, 200, Point{100, 100}, test_look(), fake_measure());
  for (const std::string& t : texts_of(masked)) EXPECT_EQ(t.find('$'), std::string::npos) << t;
  EXPECT_TRUE(has_text(masked, "\u2022\u2022\u2022\u2022\u2022"));
}

// --- bar chart ---

std::vector<BarEntry> three_entries() {
  return {{"A", {}, 0.5, kRed}, {"B", {}, 0.3, kBlue}, {"C", {}, 0.2, kWhite}};
}

std::vector<FillRoundedRect> blocks_of(const Scene& scene) {
  auto all = ops_of<FillRoundedRect>(scene);
  return std::vector<FillRoundedRect>(all.begin() + 1, all.end());  // after the track
}

TEST(BarChart, SingleBarBlocksAndCorners) {
  EXPECT_TRUE(
      bar_chart_scene(three_entries(), false, 9, 240, std::nullopt, test_look(), fake_measure()).empty());
  EXPECT_TRUE(bar_chart_scene({}, false, 216, 240, std::nullopt, test_look(), fake_measure()).empty());
  const Scene scene =
      bar_chart_scene(three_entries(), false, 216, 240, std::nullopt, test_look(), fake_measure());
  const auto blocks = blocks_of(scene);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].rect, (Rect{8, 8, 107, 52}));
  EXPECT_EQ(blocks[0].radii, (CornerRadii{8, 0, 0, 8}));
  EXPECT_EQ(blocks[1].rect, (Rect{109, 8, 167, 52}));
  EXPECT_EQ(blocks[1].radii, (CornerRadii{}));
  EXPECT_EQ(blocks[2].rect, (Rect{169, 8, 208, 52}));
  EXPECT_EQ(blocks[2].radii, (CornerRadii{0, 8, 8, 0}));
  // One place, as the tooltip and the legend write a weight.
  EXPECT_TRUE(has_text(scene, "A  50.0%"));  // 8 × 5.5 + 16 ≤ 100
}

TEST(BarChart, SingleBarHoverBand) {
  const auto entries = three_entries();
  EXPECT_EQ(bar_hit(entries, false, 216, Point{120, 53}), std::nullopt);
  EXPECT_EQ(bar_hit(entries, false, 216, Point{120, 52}), (BarHover{1, std::nullopt}));
  EXPECT_EQ(bar_hit(entries, false, 216, Point{108, 30}), (BarHover{1, std::nullopt}));  // start ≤ x < end
  const Scene scene = bar_chart_scene(entries, false, 216, 240, Point{120, 30}, test_look(), fake_measure());
  const auto blocks = blocks_of(scene);
  EXPECT_EQ(blocks[1].color, brighten(kBlue, 1.18f));
  EXPECT_EQ(blocks[0].color.a, 140);  // 255 × 0.55 = 140.25
  EXPECT_TRUE(has_text(scene, "30.0%"));
}

TEST(BarChart, RowModeGeometry) {
  std::vector<BarEntry> entries = three_entries();
  const Scene scene = bar_chart_scene(entries, true, 216, 240, std::nullopt, test_look(), fake_measure());
  const auto texts = ops_of<DrawText>(scene);
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[4].text, "C");
  EXPECT_EQ(texts[4].top_left.y, 124);
  const auto rects = ops_of<FillRoundedRect>(scene);
  // Each row: its track, then its bar.
  EXPECT_EQ(rects[4].rect, (Rect{8, 142, 208, 168}));
  EXPECT_EQ(rects[5].rect, (Rect{8, 142, 48, 168}));
}

TEST(BarChart, SegmentsNarrowerThanAPixelTakeTheirPlaceButNoSpan) {
  const BarEntry entry{"Equity", {{"US", "", 0.2, kRed}, {"EU", "", 0.002, kBlue}}, 0.202, kRed};
  const SegmentSpans spans = segment_spans(entry, 400);
  EXPECT_NEAR(spans.length, 80.8, 1e-9);
  ASSERT_EQ(spans.spans.size(), 1u);
  EXPECT_EQ(spans.spans[0].index, 0u);
  EXPECT_EQ(spans.spans[0].start, 8);
  EXPECT_NEAR(spans.spans[0].width, 80, 1e-9);
  const Scene scene = bar_chart_scene({entry}, true, 416, 240, std::nullopt, test_look(), fake_measure());
  const auto rects = ops_of<FillRoundedRect>(scene);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[1].radii, uniform_radii(5));  // first and last at once

  const BarEntry no_segments{"Cash", {{"x", "", 0, kRed}}, 0.5, kRed};
  EXPECT_TRUE(segment_spans(no_segments, 400).spans.empty());
  EXPECT_EQ(segment_spans(BarEntry{"Neg", {}, -0.5, kRed}, 400).length, 0);
}

// A block's label reads 4.5:1 on every built-in theme's category and palette colours and the
// shades segments take; the light themes' fallback keys pick white text on a dark block.
TEST(BarChart, LabelsReadOnEveryThemesBlocks) {
  for (const core::theme::Theme& theme : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(theme.name);
    const ChartLook look = look_of(theme, "Inter");
    std::vector<Color> blocks = theme.chart_palette;
    for (const auto token :
         {ThemeToken::ChartCategoryEquity, ThemeToken::ChartCategoryEtf, ThemeToken::ChartCategoryCash,
          ThemeToken::ChartCategoryFixedIncome, ThemeToken::ChartCategoryOther})
      blocks.push_back(token_color(look, token));
    const size_t whole = blocks.size();
    for (size_t i = 0; i < whole; ++i)
      for (const float factor : {0.8F, 1.1F, 1.2F}) blocks.push_back(brighten(blocks[i], factor));
    blocks.push_back(kWhite);
    blocks.push_back(kBlack);
    for (const Color block : blocks)
      EXPECT_GE(theme::contrast_ratio(contrast_color(block, look), Color{block.r, block.g, block.b, 255}),
                4.5)
          << int(block.r) << "," << int(block.g) << "," << int(block.b);
  }
  const ChartLook dark = test_look();
  EXPECT_LT(theme::relative_luminance(contrast_color(kWhite, dark)), 0.05) << "dark text on white";
  EXPECT_GT(theme::relative_luminance(contrast_color(kBlack, dark)), 0.8) << "light text on black";
}

// Each text of a scene with the colour under its middle: the fills painted before it, laid
// one over another on the card they all sit on.
std::vector<std::pair<DrawText, Color>> texts_on_what_is_under_them(const Scene& scene, Color card) {
  std::vector<std::pair<DrawText, Color>> out;
  for (size_t i = 0; i < scene.size(); ++i) {
    const DrawText* text = std::get_if<DrawText>(&scene[i]);
    if (!text) continue;
    const TextSize size = testing::fake_text_size(text->text, text->style);
    const Point middle{text->top_left.x + size.width / 2, text->top_left.y + size.height / 2};
    Color under = card;
    for (size_t j = 0; j < i; ++j) {
      const auto* fill = std::get_if<FillRoundedRect>(&scene[j]);
      if (fill && fill->rect.x0 <= middle.x && middle.x < fill->rect.x1 && fill->rect.y0 <= middle.y &&
          middle.y < fill->rect.y1)
        under = theme::laid_over(fill->color, under);
    }
    out.emplace_back(*text, under);
  }
  return out;
}

// The colours blocks and tiles take in a theme: its palette and its category keys.
std::vector<Color> block_colours(const core::theme::Theme& theme, const ChartLook& look) {
  std::vector<Color> out = theme.chart_palette;
  for (const auto token :
       {ThemeToken::ChartCategoryEquity, ThemeToken::ChartCategoryEtf, ThemeToken::ChartCategoryCash,
        ThemeToken::ChartCategoryFixedIncome, ThemeToken::ChartCategoryOther})
    out.push_back(token_color(look, token));
  return out;
}

// A block's label reads on the block as it is painted: brighter under the pointer, dimmed over
// the track while another one is hovered.
TEST(BarChart, LabelsReadOnTheBlockAsPaintedHoveredOrDimmed) {
  for (const core::theme::Theme& theme : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(theme.name);
    const ChartLook look = look_of(theme, "Inter");
    const Color card = token_color(look, ThemeToken::BgSurface);
    const std::vector<Color> colours = block_colours(theme, look);
    for (size_t i = 0; i < colours.size(); ++i) {
      const Color a = colours[i], b = colours[(i + 1) % colours.size()];
      const std::vector<BarEntry> rows = {{"Equity", {{"US", "", 0.6, a}, {"EU", "", 0.4, b}}, 0.9, a},
                                          {"Bonds", {{"Treasury", "", 1.0, b}}, 0.5, b}};
      const std::vector<BarEntry> single = {{"Stocks", {}, 0.5, a}, {"Bonds", {}, 0.5, b}};
      // Rows 416 wide: row 0's track spans y 26 to 52, its first segment x 8 to 224. The single
      // bar 1016 wide, so the tooltip beside a block leaves the other's label free: its first
      // block x 8 to 508, y 8 to 52.
      const std::pair<bool, Point> hovers[] = {
          {true, Point{50, 40}}, {true, Point{300, 40}}, {false, Point{50, 30}}, {false, Point{700, 30}}};
      for (const auto& [in_rows, at] : hovers) {
        const Scene scene = bar_chart_scene(in_rows ? rows : single, in_rows, in_rows ? 416 : 1016, 200, at,
                                            look, fake_measure());
        size_t labels = 0;
        for (const auto& [text, under] : texts_on_what_is_under_them(scene, card)) {
          labels += text.text == "Treasury" || text.text.starts_with("Bonds  ");
          EXPECT_GE(theme::contrast_ratio(text.color, under), 4.5)
              << text.text << " colour " << i << (in_rows ? " in rows" : " single") << " at " << at.x;
        }
        EXPECT_EQ(labels, 1u) << "the dimmed or hovered block's label is drawn";
      }
    }
  }
}

TEST(BarChart, HoveringASegmentDimsEveryOtherRow) {
  const std::vector<BarEntry> entries = {
      {"Equity", {{"US", "$1,000", 0.3, kRed}, {"EU", "", 0.2, kBlue}}, 0.5, kRed}, {"Cash", {}, 0.5, kBlue}};
  // Row 0's track spans y 26 to 52; its first span x 8 to 8 + 100.
  EXPECT_EQ(bar_hit(entries, true, 416, Point{50, 40}), (BarHover{0, 0u}));
  EXPECT_EQ(bar_hit(entries, true, 416, Point{50, 25}), std::nullopt);
  const Scene scene = bar_chart_scene(entries, true, 416, 240, Point{50, 40}, test_look(), fake_measure());
  const auto rects = ops_of<FillRoundedRect>(scene);
  // track, US, EU, track, Cash bar, then the tooltip.
  EXPECT_EQ(rects[1].color, brighten(kRed, 1.18f));
  EXPECT_EQ(rects[2].color.a, 140);
  EXPECT_EQ(rects[4].color.a, 140);
  EXPECT_TRUE(has_text(scene, "$1,000"));
  EXPECT_TRUE(has_text(scene, "30.0%"));
}

// The box stands beside the hovered piece, inside the view, and no label shows cut by it.
TEST(BarChart, TheTooltipLeavesTheHoveredLabelWholeAndStaysInTheView) {
  const std::vector<BarEntry> entries = {
      {"Equity", {{"US", "$40,000.00", 0.33, kRed}, {"Europe", "$18,000.00", 0.15, kBlue}}, 0.58, kRed},
      {"Bonds", {{"Treasury", "$22,000.00", 0.25, kBlue}}, 0.25, kBlue}};
  struct Case {
    bool rows;
    double height;
    Point pointer;
    const char* hovered_label;
  };
  for (const Case& c :
       {Case{false, 66, {200, 30}, "Equity  58.0%"}, Case{false, 66, {420, 30}, "Bonds  25.0%"},
        Case{true, 240, {60, 40}, "US"}, Case{true, 240, {250, 40}, "Europe"}}) {
    SCOPED_TRACE(c.hovered_label);
    const Scene scene =
        bar_chart_scene(entries, c.rows, 520, c.height, c.pointer, test_look(), fake_measure());
    EXPECT_TRUE(has_text(scene, c.hovered_label));
    // The tooltip's box is the last filled rounded rectangle but its swatch.
    const auto rects = ops_of<FillRoundedRect>(scene);
    ASSERT_GE(rects.size(), 2u);
    const Rect box = rects[rects.size() - 2].rect;
    EXPECT_GE(box.x0, 0);
    EXPECT_LE(box.x1, 520);
    EXPECT_GE(box.y0, 0);
    EXPECT_LE(box.y1 + 6, c.height) << "its shadow too";
    for (const DrawText& t : ops_of<DrawText>(scene)) {
      const TextSize size = testing::fake_text_size(t.text, t.style);
      const Rect r{t.top_left.x, t.top_left.y, t.top_left.x + size.width, t.top_left.y + size.height};
      const bool inside = r.x0 >= box.x0 && r.x1 <= box.x1 && r.y0 >= box.y0 && r.y1 <= box.y1;
      const bool apart = r.x1 <= box.x0 || box.x1 <= r.x0 || r.y1 <= box.y0 || box.y1 <= r.y0;
      EXPECT_TRUE(inside || apart) << t.text << " is cut by the box";
    }
  }
}

TEST_F(ChartMasking, BarTooltipMasksTheSegmentAmount) {
  hidden.set(true);
  const std::vector<BarEntry> entries = {{"Equity", {{"US", "$1,000", 0.3, kRed}}, 0.5, kRed}};
  const Scene scene = bar_chart_scene(entries, true, 416, 240, Point{50, 40}, test_look(), fake_measure());
  EXPECT_FALSE(has_text(scene, "$1,000"));
  EXPECT_TRUE(has_text(scene, "\u2022\u2022\u2022\u2022\u2022"));
}

// --- bar feed ---

TEST(BarFeed, EntriesAndSegmentsFromTreemapItems) {
  const Color base{100, 200, 40, 255};
  const std::vector<TreemapItem> items = {
      {"Equity",
       "75%",
       "$3,000.00",
       "",
       {{"", "US", "25%", 1000}, {"", "EU", "2.5%", 100}, {"", "??", "n/a"}},
       base,
       3000},
      {"Cash", "25%", "$1,000.00", "", {}, base, 1000},
  };
  const auto entries = bar_entries(items);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_DOUBLE_EQ(entries[0].share, 0.75);
  EXPECT_TRUE(entries[1].segments.empty());
  ASSERT_EQ(entries[0].segments.size(), 3u);
  EXPECT_DOUBLE_EQ(entries[0].segments[0].share, 0.25);
  EXPECT_EQ(entries[0].segments[0].color, base);
  EXPECT_DOUBLE_EQ(entries[0].segments[1].share, 0.025);
  EXPECT_EQ(entries[0].segments[1].color, brighten(base, 0.85f));
  EXPECT_EQ(entries[0].segments[2].share, 0);
  EXPECT_EQ(entries[0].segments[2].color, brighten(base, 0.8f));
  // The shares as the host wrote them, so a bar reads what its table row reads.
  EXPECT_EQ(entries[0].share_text, "75%");
  EXPECT_EQ(entries[0].segments[1].share_text, "2.5%");

  const auto zero =
      bar_entries({{"A", "", "n/a", "", {{"", "x", "10%", 5}}, base}, {"B", "", "0", "", {}, base}});
  EXPECT_EQ(zero[0].share, 0);
  EXPECT_EQ(zero[1].share, 0);
  EXPECT_EQ(zero[0].segments[0].share, 0) << "no whole, no share";
}

// A share the chart writes itself follows the weights' rule: there but under a tenth says so.
TEST(ShareText, OnePlaceAndASmallShareSaysSo) {
  const std::pair<double, const char*> cases[] = {{12.34, "12.3%"}, {0.04, "<0.1%"},
                                                  {0, "0.0%"},      {-0.04, ">-0.1%"},
                                                  {100, "100.0%"},  {std::nan(""), "\u2014"}};
  for (const auto& [percent, text] : cases) EXPECT_EQ(share_percent_text(percent), text) << percent;
}

// --- donut ---

DonutState donut(std::vector<DonutSlice> slices, double size = 200) {
  DonutState s;
  s.slices = std::move(slices);
  s.width = size;
  s.height = size;
  return s;
}

Point at_angle(const DonutGeometry& g, double theta, double radius) {
  return {g.cx + radius * std::sin(theta), g.cy - radius * std::cos(theta)};
}

TEST(Donut, GeometryArcsAndGap) {
  EXPECT_TRUE(donut_scene(donut({{"A", {}, 1, kRed}}, 20), test_look(), fake_measure()).empty());
  const DonutGeometry g = donut_geometry(200, 200);
  EXPECT_DOUBLE_EQ(g.outer, 96);
  EXPECT_DOUBLE_EQ(g.inner, 69.12);
  const Scene scene =
      donut_scene(donut({{"A", {}, 3, kRed}, {"B", {}, 1, kBlue}}), test_look(), fake_measure());
  const auto polys = ops_of<FillPolygon>(scene);
  ASSERT_EQ(polys.size(), 3u);  // the track, two slices
  const double gap = 2 / ((96 + 69.12) / 2);
  const double sweep = 1.5 * std::numbers::pi - gap;
  const auto& a = polys[1].points;
  EXPECT_EQ(a.size(), 2u * (72 + 1));
  EXPECT_NEAR(a.front().x, 100, 1e-9);
  EXPECT_NEAR(a.front().y, 4, 1e-9);
  EXPECT_NEAR(a[72].x, 100 + 96 * std::cos(-std::numbers::pi / 2 + sweep), 1e-9);
  EXPECT_NEAR(a[72].y, 100 + 96 * std::sin(-std::numbers::pi / 2 + sweep), 1e-9);
  const auto& b = polys[2].points;  // the second slice starts after the full share
  EXPECT_NEAR(b.front().x, 100 + 96 * std::cos(std::numbers::pi), 1e-9);
  EXPECT_EQ(polys[1].color, kRed);

  // One slice: no gap, the whole turn.
  const Scene one = donut_scene(donut({{"A", {}, 5, kRed}}), test_look(), fake_measure());
  const auto whole = ops_of<FillPolygon>(one);
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_NEAR(whole[1].points[96].x, whole[1].points[0].x, 1e-9);
  EXPECT_NEAR(whole[1].points[96].y, whole[1].points[0].y, 1e-9);
}

TEST(Donut, HitTestsAtTheRingEdges) {
  DonutState s = donut({{"A", {{"a1", "", 1, kRed}, {"a2", "", 1, kBlue}}, 3, kRed}, {"B", {}, 1, kBlue}});
  const DonutGeometry g = donut_geometry(200, 200);
  const double theta = 0.3;
  EXPECT_EQ(donut_hit(s, at_angle(g, theta, g.inner + 1e-9)), (DonutHit{0, std::nullopt}));
  EXPECT_EQ(donut_hit(s, at_angle(g, theta, g.inner - 1e-6)), std::nullopt);
  EXPECT_EQ(donut_hit(s, at_angle(g, theta, g.outer - 1e-9)), (DonutHit{0, std::nullopt}));
  EXPECT_EQ(donut_hit(s, at_angle(g, theta, g.outer + 0.01)), std::nullopt);
  EXPECT_EQ(donut_hit(s, at_angle(g, 1.6 * std::numbers::pi, 80)), (DonutHit{1, std::nullopt}));
  // The inner ring answers only while it is shown; between the rings nothing does.
  EXPECT_EQ(donut_hit(s, at_angle(g, theta, 50)), std::nullopt);
  s.show_children = true;
  EXPECT_EQ(donut_hit(s, at_angle(g, theta, 50)), (DonutHit{0, 0u}));
  EXPECT_EQ(donut_hit(s, at_angle(g, 1.0 * std::numbers::pi, 50)), (DonutHit{0, 1u}));
  EXPECT_EQ(donut_hit(s, at_angle(g, theta, g.inner - 2)), std::nullopt);
  EXPECT_EQ(donut_outer_hit(s, at_angle(g, theta, 50)), std::nullopt);

  EXPECT_TRUE(pointer_move(s, at_angle(g, theta, 50)));
  EXPECT_EQ(s.hovered_child, (std::pair<size_t, size_t>{0, 0}));
  EXPECT_FALSE(pointer_move(s, at_angle(g, theta + 0.01, 50)));
  set_show_children(s, false);
  EXPECT_FALSE(s.hovered_child);
  EXPECT_TRUE(pointer_move(s, at_angle(g, theta, 80)));
  EXPECT_EQ(s.hovered_slice, 0u);
  EXPECT_TRUE(pointer_leave(s));
  EXPECT_FALSE(s.hovered_slice);
}

// The keys stand where the pointer hovers and presses each slice; a slice without a share has
// no place, as the pointer finds none.
TEST(Donut, TheKeysStandOnEachSliceWithAShare) {
  DonutState s = donut({{"A", {{"a1", "", 1, kRed}}, 3, kRed}, {"None", {}, 0, kBlue}, {"B", {}, 1, kBlue}});
  s.show_children = true;
  const std::vector<Point> points = donut_key_points(s);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(donut_outer_hit(s, points[0]), 0u);
  EXPECT_EQ(donut_outer_hit(s, points[1]), 2u);
  EXPECT_TRUE(pointer_move(s, points[1]));
  EXPECT_EQ(s.hovered_slice, 2u) << "the hover the pointer gives, not a sub-slice's";
  EXPECT_TRUE(donut_key_points(donut({{"A", {}, 0, kRed}})).empty());
  EXPECT_TRUE(donut_key_points(donut({{"A", {}, 1, kRed}}, 0)).empty());
}

TEST(ChartKeys, TheCursorWrapsAtBothEnds) {
  struct Case {
    std::optional<size_t> at;
    size_t count;
    bool forward;
    std::optional<size_t> next;
  };
  const Case cases[] = {
      {std::nullopt, 3, true, 0},
      {std::nullopt, 3, false, 2},
      {0, 3, true, 1},
      {2, 3, true, 0},
      {0, 3, false, 2},
      {1, 3, false, 0},
      {5, 3, true, 0},
      {0, 1, true, 0},
      {std::nullopt, 0, true, std::nullopt},
      {1, 0, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.at) + " of " + std::to_string(c.count));
    EXPECT_EQ(step_key_cursor(c.at, c.count, c.forward), c.next);
  }
}

TEST(Donut, NoInnerRingWhenTooThinAndNothingForANonPositiveTotal) {
  DonutState s = donut({{"A", {{"a1", "", 1, kRed}}, 1, kRed}}, 26);  // R = 9
  s.show_children = true;
  EXPECT_EQ(ops_of<FillPolygon>(donut_scene(s, test_look(), fake_measure())).size(), 2u);
  DonutState zero = donut({{"A", {}, 0, kRed}, {"B", {}, std::nan(""), kRed}});
  const Scene scene = donut_scene(zero, test_look(), fake_measure());
  EXPECT_EQ(ops_of<FillPolygon>(scene).size(), 1u);  // the track only
  EXPECT_TRUE(all_finite(scene));
  EXPECT_EQ(donut_hit(zero, Point{100, 20}), std::nullopt);
}

TEST(Donut, CentreTexts) {
  EXPECT_EQ(center_lines(DonutCenterSummary::AmountFirst, "$1", "A", "5%"),
            (std::vector<std::string>{"$1", "A", "5%"}));
  EXPECT_EQ(center_lines(DonutCenterSummary::PercentFirst, "$1", "A", "5%"),
            (std::vector<std::string>{"5%", "A", "$1"}));
  EXPECT_EQ(center_lines(DonutCenterSummary::LabelFirst, "$1", "A", "5%"),
            (std::vector<std::string>{"A", "5%", "$1"}));
  DonutState s = donut({{"A", {}, 1, kRed}, {"B", {}, 1, kBlue}});
  s.center_subtitle = "2 groups";
  EXPECT_TRUE(ops_of<DrawText>(donut_scene(s, test_look(), fake_measure())).empty());
  s.center_title = "$2.00";
  EXPECT_EQ(texts_of(donut_scene(s, test_look(), fake_measure())),
            (std::vector<std::string>{"$2.00", "2 groups"}));
}

TEST(Donut, FitTextShrinksToEight) {
  const auto f = fit_text("abcdefghij", {"Inter", 15, 700}, 60, fake_measure());
  EXPECT_EQ(f.style.size, 12);  // 10 characters of 6 px
  EXPECT_EQ(fit_text("abcdefghij", {"Inter", 15, 700}, 10, fake_measure()).style.size, 8);
}

TEST_F(ChartMasking, DonutHoverLinesAndMaskedAmount) {
  // Big enough for the tooltip to stand clear of the centre's lines.
  DonutState s = donut({{"A", {}, 1, kRed}, {"B", {}, 1, kBlue}, {"C", {}, 2, kWhite}}, 320);
  s.center_summary = DonutCenterSummary::PercentFirst;
  s.hovered_slice = 2;
  const Scene shown = donut_scene(s, test_look(), fake_measure());
  const auto texts = texts_of(shown);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
            (std::vector<std::string>{"50.0%", "C", "$2.00"}));
  EXPECT_TRUE(has_text(shown, "50.0% of portfolio"));
  // A host's own share text is what the hover names, so it reads as the table beside it.
  s.slices[2].share_text = "50.1%";
  const Scene named = donut_scene(s, test_look(), fake_measure());
  EXPECT_EQ(texts_of(named).front(), "50.1%");
  EXPECT_TRUE(has_text(named, "50.1% of portfolio"));
  s.slices[2].share_text.clear();
  hidden.set(true);
  const auto masked = texts_of(donut_scene(s, test_look(), fake_measure()));
  EXPECT_EQ(masked[2], "\u2022\u2022\u2022\u2022\u2022");
  for (const std::string& t : masked) EXPECT_EQ(t.find('$'), std::string::npos);
}

// --- treemap ---

std::vector<TreemapInput> inputs(std::vector<double> weights) {
  std::vector<TreemapInput> out;
  for (double w : weights) out.push_back({"", "", "", w, kRed});
  return out;
}

Rect rect_of(const TreemapTile& t) { return {t.x0, t.y0, t.x1, t.y1}; }

TEST(Treemap, SquarifiedRows) {
  const auto two = layout_items(inputs({1, 3}), {0, 0, 400, 200});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].index, 0u);
  EXPECT_EQ(rect_of(two[0]), (Rect{303, 0, 400, 200}));
  EXPECT_EQ(rect_of(two[1]), (Rect{0, 0, 300, 200}));

  const auto four = layout_items(inputs({1, 1, 1, 1}), {0, 0, 100, 100});
  ASSERT_EQ(four.size(), 4u);
  EXPECT_EQ(rect_of(four[0]), (Rect{0, 0, 50, 47}));
  EXPECT_EQ(rect_of(four[1]), (Rect{0, 50, 50, 100}));
  // The rest (53, 0, 100, 100) is taller than wide: a band across its top.
  EXPECT_EQ(rect_of(four[2]), (Rect{53, 0, 100, 50}));
  EXPECT_EQ(rect_of(four[3]), (Rect{53, 53, 100, 100}));

  EXPECT_TRUE(layout_items(inputs({0, 0}), {0, 0, 100, 100}).empty());
  EXPECT_TRUE(layout_items(inputs({}), {0, 0, 100, 100}).empty());
  EXPECT_EQ(layout_items(inputs({2, 1}), {0, 0, 300, 0.5}).size(), 0u);  // too thin for two
}

TEST(Treemap, Weights) {
  // The sizes are the weights; the texts are only shown.
  const TreemapItem sized{"A", "12%", "\u20ac1.234,50", "", {{"", "a", "n/a", 2.5}}, Color{}, 1234.5};
  EXPECT_EQ(item_input(sized).weight, 1234.5);
  EXPECT_EQ(child_input(sized, 0).weight, 2.5);
  const TreemapItem item{
      "A",
      "",
      "",
      "",
      {{"", "a", "1%"}, {"", "b", "1%"}, {"", "c", "1%"}, {"", "d", "1%"}, {"", "e", "1%"}, {"", "f", "1%"}},
      Color{101, 101, 101, 200}};
  EXPECT_EQ(child_input(item, 0).color, (Color{65, 65, 65, 200}));
  EXPECT_EQ(child_input(item, 5).color, (Color{85, 85, 85, 200}));
}

TreemapState state(std::vector<TreemapItem> items, double w = 400, double h = 200) {
  TreemapState s;
  set_items(s, std::move(items));
  set_size(s, w, h);
  return s;
}

std::vector<TreemapItem> nested_items() {
  return {{"Equity",
           "75%",
           "$3,000",
           "",
           {{"US", "US stocks", "50%", 2000}, {"EU", "EU stocks", "25%", 1000}},
           kRed,
           3000},
          {"Cash", "25%", "$1,000", "", {}, kBlue, 1000}};
}

TEST(Treemap, ViewsTooSmallPaintNothing) {
  const TreemapState s = state(nested_items(), 300, 3);
  EXPECT_TRUE(s.tiles.empty());
  EXPECT_TRUE(treemap_scene(s, test_look(), fake_measure()).empty());
}

TEST(Treemap, NestedTilesHitTestsAndLabels) {
  TreemapState s = state(nested_items());
  ASSERT_EQ(s.tiles.size(), 2u);
  EXPECT_EQ(rect_of(s.tiles[0]), (Rect{0, 0, 300, 200}));
  ASSERT_EQ(s.child_tiles.size(), 2u);
  EXPECT_EQ(s.child_tiles[0].size(), 2u);
  EXPECT_TRUE(s.child_tiles[1].empty());
  EXPECT_EQ(treemap_hit(s, Point{10, 10}), (TreemapHover{TreemapHover::Kind::Child, 0, 0}));
  EXPECT_EQ(treemap_hit(s, Point{1, 1}), (TreemapHover{TreemapHover::Kind::Item, 0, 0}));  // the inset rim
  EXPECT_EQ(treemap_hit(s, Point{300, 100}), (TreemapHover{}));  // x1 is outside, the gap is nobody's
  EXPECT_EQ(treemap_hit(s, Point{303, 100}), (TreemapHover{TreemapHover::Kind::Item, 1, 0}));

  // An item without children is labelled as it is without nesting.
  const Scene nested = treemap_scene(s, test_look(), fake_measure());
  EXPECT_TRUE(has_text(nested, "US stocks"));
  EXPECT_TRUE(has_text(nested, "Cash  25%"));
  set_show_children(s, false);
  const Scene flat = treemap_scene(s, test_look(), fake_measure());
  EXPECT_TRUE(has_text(flat, "Cash  25%"));
  EXPECT_EQ(treemap_hit(s, Point{10, 10}), (TreemapHover{TreemapHover::Kind::Item, 0, 0}));
}

// The keys hover each tile itself, beside its children while they show, and its children
// while it is zoomed into.
TEST(Treemap, TheKeysStandOnEachTileItself) {
  TreemapState s = state(nested_items());
  std::vector<Point> points = treemap_key_points(s);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(treemap_hit(s, points[0]), (TreemapHover{TreemapHover::Kind::Item, 0, 0}));
  EXPECT_EQ(treemap_hit(s, points[1]), (TreemapHover{TreemapHover::Kind::Item, 1, 0}));
  set_show_children(s, false);
  points = treemap_key_points(s);
  EXPECT_EQ(treemap_hit(s, points[0]), (TreemapHover{TreemapHover::Kind::Item, 0, 0}));
  set_zoom_key(s, "Equity");
  points = treemap_key_points(s);
  ASSERT_EQ(points.size(), 2u);
  for (size_t k = 0; k < points.size(); ++k)
    EXPECT_EQ(treemap_hit(s, points[k]), (TreemapHover{TreemapHover::Kind::Child, 0, s.tiles[k].index}));
}

TEST(Treemap, LabelSizeAndThreshold) {
  TreemapState s;
  s.width = 200;
  s.height = 100;
  s.show_children = false;
  s.items = {{"Ab", "5%", "1", "", {}, kRed}};
  s.tiles = {{"Ab", "5%", "5%", 0, 0, 40, 30, 0, kRed}};
  const auto labels = ops_of<DrawText>(treemap_scene(s, test_look(), fake_measure()));
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "Ab  5%");
  EXPECT_EQ(labels[0].style.size, 10);
  struct Case {
    const char* label;
    double width;
    double height;
    const char* shown;  // none: no label
  };
  const auto check = [&](const Case& c) {
    SCOPED_TRACE(c.label);
    s.items[0].label = c.label;
    s.tiles[0].x1 = c.width;
    s.tiles[0].y1 = c.height;
    const auto shown = ops_of<DrawText>(treemap_scene(s, test_look(), fake_measure()));
    if (c.shown) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, c.shown);
    } else {
      EXPECT_TRUE(shown.empty());
    }
  };
  // At 1,200 (above a twentieth of the view): too wide with its caption (60 px), the name
  // alone; longer still, cut; a tile too narrow for a letter and "…" gets none.
  for (const Case& c : {Case{"Abcdefgh", 40, 30, "Abcdefgh"}, Case{"Abcdefghijkl", 40, 30, "Abcdef\u2026"},
                        Case{"Abcdefghijkl", 9, 1200.0 / 9, nullptr}})
    check(c);
  // Below it (960) a tile shows what fits whole with 2 px to spare on either side and is
  // never cut; a tile shorter than its text (10 for a 12.5 line) shows none, however wide.
  for (const Case& c :
       {Case{"Ab", 40, 24, "Ab  5%"}, Case{"Abcdefg", 40, 24, "Abcdefg"}, Case{"Abcdefgh", 40, 24, nullptr},
        Case{"Abcdefghijkl", 40, 24, nullptr}, Case{"Ab", 200, 10, nullptr}})
    check(c);
}

// Every built-in theme's tile colours, as items (palette and category colours) and as the
// darker shades their children take, carry labels that read at 4.5:1 or better.
TEST(Treemap, LabelsReadOnEveryThemesTiles) {
  for (const core::theme::Theme& theme : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(theme.name);
    const ChartLook look = look_of(theme, "Inter");
    std::vector<Color> tiles = theme.chart_palette;
    for (const auto token :
         {ThemeToken::ChartCategoryEquity, ThemeToken::ChartCategoryEtf, ThemeToken::ChartCategoryCash,
          ThemeToken::ChartCategoryFixedIncome, ThemeToken::ChartCategoryOther, ThemeToken::TextPositive,
          ThemeToken::TextNegative})
      tiles.push_back(token_color(look, token));
    const size_t items = tiles.size();
    for (size_t i = 0; i < items; ++i) {
      for (size_t k = 0; k < 5; ++k) {
        const TreemapItem item{"x", "", "", "", std::vector<TreemapChild>(5, {"", "c", "1%", 1}), tiles[i]};
        tiles.push_back(child_input(item, k).color);
      }
    }
    for (const Color tile : tiles) {
      const Color text = tile_label_color(tile, look);
      EXPECT_GE(theme::contrast_ratio(text, Color{tile.r, tile.g, tile.b, 255}), 4.5)
          << int(tile.r) << "," << int(tile.g) << "," << int(tile.b);
    }
  }
}

// A tile's label reads on the tile as it is painted, the brighter hovered one included, nested
// or flat, in every built-in theme.
TEST(Treemap, LabelsReadOnTheTileAsPaintedHoveredOrNot) {
  for (const core::theme::Theme& theme : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(theme.name);
    const ChartLook look = look_of(theme, "Inter");
    const Color card = token_color(look, ThemeToken::BgSurface);
    for (const Color colour : block_colours(theme, look))
      for (const bool nested : {true, false}) {
        std::vector<TreemapItem> items = nested_items();
        items[0].color = colour;
        items[1].color = colour;
        TreemapState s = state(std::move(items));
        set_show_children(s, nested);
        // Over the first child (or the whole first item), then over the second item.
        for (const Point at : {Point{100, 100}, Point{350, 100}}) {
          pointer_move(s, at);
          ASSERT_NE(s.hover.kind, TreemapHover::Kind::None);
          for (const auto& [text, under] :
               texts_on_what_is_under_them(treemap_scene(s, look, fake_measure()), card))
            EXPECT_GE(theme::contrast_ratio(text.color, under), 4.5)
                << text.text << " on " << int(under.r) << "," << int(under.g) << "," << int(under.b);
        }
      }
  }
}

TEST(Treemap, ZoomFollowsThePath) {
  TreemapState s = state(nested_items());
  EXPECT_TRUE(pointer_move(s, Point{350, 100}));
  set_zoom_key(s, "Cash");  // no children: no zoom, but the hover resets
  EXPECT_FALSE(s.zoom);
  EXPECT_EQ(s.hover, TreemapHover{});
  set_zoom_key(s, "Equity");
  ASSERT_EQ(s.zoom, 0u);
  ASSERT_EQ(s.tiles.size(), 2u);
  EXPECT_TRUE(s.child_tiles.empty());
  EXPECT_EQ(treemap_hit(s, Point{10, 10}), (TreemapHover{TreemapHover::Kind::Child, 0, 0}));
  EXPECT_TRUE(pointer_move(s, Point{10, 10}));
  const Scene scene = treemap_scene(s, test_look(), fake_measure());
  EXPECT_TRUE(has_text(scene, "US stocks  50%"));
  EXPECT_TRUE(has_text(scene, "US"));  // the tooltip's detail row
  set_zoom_key(s, std::nullopt);
  EXPECT_FALSE(s.zoom);
  EXPECT_EQ(s.child_tiles.size(), 2u);
}

TEST_F(ChartMasking, TreemapTooltipMasksTheAmount) {
  TreemapState s = state(nested_items());
  set_show_children(s, false);
  pointer_move(s, Point{350, 100});
  EXPECT_TRUE(has_text(treemap_scene(s, test_look(), fake_measure()), "$1,000"));
  hidden.set(true);
  const Scene masked = treemap_scene(s, test_look(), fake_measure());
  EXPECT_FALSE(has_text(masked, "$1,000"));
  EXPECT_TRUE(has_text(masked, "Cash"));
}

}  // namespace
}  // namespace vek::app::charts
