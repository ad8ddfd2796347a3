// The overview layout: how the widget list is saved, what a preset does to it and to the
// metric strip, and how the visible widgets pack onto the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/tests/overview_fixture.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/customize/overview_layout.h"
#include "app/logic/window/state/default_prefs.h"

namespace vek::app::overview_grid::layout {
namespace {

using data::config::MetricPref;
using testing::widget;
using enum data::config::WidgetSize;

// Adds nothing to the fixture but a suite name of its own. Inside vek::app the name testing finds
// the program's own namespace, so GoogleTest's has to be written with a leading ::.
class OverviewLayoutStore : public testing::OverviewStateTest {};

TEST_F(OverviewLayoutStore, SavesTheWholeListCompactlyAndItReadsBack) {
  auto perf = widget("a", "performance", L);
  // Set in the opposite order to the one expected in the saved text, where "mode" comes before
  // "range".
  perf.options["range"] = ops::text_value("1Y");
  perf.options["mode"] = ops::text_value("value");
  set_layout({perf, widget("b", "tags", S, false)});
  save_overview_layout(s);
  const std::vector<std::string> rows = saved("overview.layout");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(
      rows[0],
      R"([{"id":"a","kind":"performance","size":"L","visible":true,"options":{"mode":"value","range":"1Y"}},)"
      R"({"id":"b","kind":"tags","size":"S","visible":false}])")
      << "options in key order, none written when empty";

  // The second widget was written without an options field, and reading it back gives empty
  // options rather than an error.
  auto back = WidgetPref::parse_list(rows[0]);
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE((*back)[1].options.empty());
  auto lean = WidgetPref::parse_list(R"([{"id":"c","kind":"risk","size":"M"}])");
  ASSERT_TRUE(lean.ok());
  EXPECT_TRUE((*lean)[0].visible) << "a missing \"visible\" reads as shown";
  EXPECT_TRUE((*lean)[0].options.empty());
}

TEST_F(OverviewLayoutStore, WithoutASaverEveryEditStaysInMemory) {
  // Null savers are a state the edits have to cope with: each one still changes the list on screen
  // and reports success, and nothing is recorded.
  remove_savers();
  set_layout({widget("a", "tags")});
  EXPECT_TRUE(ops::add_widget(s, "risk"));
  ops::set_widget_size(s, "a", M);
  apply_overview_preset(s, "Focus");
  EXPECT_EQ(layout().size(), 4u) << "the preset's list is shown";
  EXPECT_TRUE(settings.empty());
  EXPECT_TRUE(metric_saves.empty());
}

TEST_F(OverviewLayoutStore, PresetsReorderTheMetricStrip) {
  // Every metric starts visible, so a "-" in the results below comes from the preset; the flag in
  // each pair is only whether the metric is folded.
  const auto strip = [](std::initializer_list<std::pair<const char*, bool>> entries) {
    std::vector<MetricPref> out;
    for (auto [id, collapsed] : entries) out.push_back({id, true, collapsed});
    return out;
  };
  const auto shown = [](const std::vector<MetricPref>& list) {
    std::string out;
    for (const MetricPref& m : list) out += m.id + (m.visible ? "+ " : "- ");
    return out;
  };
  struct Case {
    const char* preset;
    std::vector<MetricPref> before;
    const char* after;
  };
  // The preset's own metrics come first, shown and in the preset's order, and the rest follow
  // hidden in the order they had. Focus thus turns day_change, total_gl, holdings into total_gl
  // first, then the other two. A metric missing from the list is not added, so an empty list stays
  // empty.
  const Case cases[] = {
      {"Focus", strip({{"day_change", false}, {"total_gl", false}, {"holdings", false}}),
       "total_gl+ day_change- holdings- "},
      {"Focus", strip({{"total_gl", false}, {"cash", false}}), "cash+ total_gl+ "},
      // Names are exact: "focus" is the default preset.
      {"focus", strip({{"holdings", false}, {"cash", false}, {"xirr", false}, {"unrealized", false}}),
       "cash+ unrealized+ holdings+ xirr- "},
      {"Research", strip({{"annualized", false}, {"alpha", false}, {"total_gl", false}, {"cash", false}}),
       "total_gl+ alpha+ annualized+ cash- "},
      {"Research", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(preset_metric_prefs(c.before, c.preset)), c.after) << c.preset;

  const auto kept = preset_metric_prefs(strip({{"cash", true}, {"sharpe", true}}), "Focus");
  EXPECT_TRUE(kept[0].collapsed && kept[1].collapsed) << "folding is kept, shown or hidden";
}

TEST_F(OverviewLayoutStore, ApplyingAPresetReplacesAndSavesBothLists) {
  set_layout({widget("mine", "metric")});
  // reapply_overview_preset takes the name from this signal, so it has to be set before the call.
  s.layout.overview_preset.set("Research");
  reapply_overview_preset(s);
  // The expected list goes through the same completion with default options; comparing with the
  // bare preset would fail on the options it fills in.
  const auto research = catalog::resolve_layout(window::default_overview_layout("Research"));
  EXPECT_EQ(WidgetPref::write_list(layout()), WidgetPref::write_list(research));
  EXPECT_EQ(layout()[0].options.at("mode").text, "return") << "the preset's own options stay";
  EXPECT_TRUE(layout()[0].options.count("style")) << "completed with the kind's defaults";

  const std::vector<MetricPref> strip = s.layout.overview_metric_prefs.get_untracked();
  ASSERT_EQ(metric_saves.size(), 1u);
  EXPECT_EQ(metric_saves[0], strip);
  EXPECT_EQ(strip.size(), 26u);
  EXPECT_EQ(strip[0].id, "total_gl");
  EXPECT_EQ(strip[4].id, "annualized");
  // The preset's metrics lead the strip, so the first hidden entry here marks where they end.
  EXPECT_FALSE(strip[5].visible);

  apply_overview_preset(s, "Research");
  EXPECT_EQ(s.layout.overview_metric_prefs.get_untracked(), strip) << "twice in a row: the same lists";
  // One row from reapplying and one from applying; saved() returns both because it was not called
  // in between.
  const auto rows = saved("overview.layout");
  ASSERT_EQ(rows.size(), 2u) << "and saved both times";
  EXPECT_EQ(rows[0], rows[1]);
  EXPECT_EQ(metric_saves.size(), 2u);

  // A name that is no preset gives the default one, not an error and not an unchanged layout.
  apply_overview_preset(s, "anything");
  EXPECT_EQ(WidgetPref::write_list(layout()),
            WidgetPref::write_list(catalog::resolve_layout(window::default_overview_layout("Default"))));
}

// --- packing ----------------------------------------------------------------------------

std::string placed(const std::vector<WidgetPlacement>& list) {
  std::string out;
  for (const auto& p : list)
    out += "(" + std::to_string(p.row) + "," + std::to_string(p.column) + "," +
           std::to_string(p.column_span) + "," + std::to_string(p.row_span) + ")";
  return out;
}

TEST(OverviewPacking, FirstFitExamples) {
  struct Case {
    std::vector<WidgetSize> sizes;
    uint8_t columns;
    const char* expected;
  };
  // In columns by rows, S takes 1 × 2, M 2 × 2, T 1 × 4, L 2 × 4 and XL 4 × 4. In the second case
  // the tall pair fills columns 2 and 3 down to row 3, so the last M goes to row 2 under the
  // first. Spans are cut to the grid: an XL on two columns is 2 wide, and 0 columns count as one.
  const Case cases[] = {
      {{}, 4, ""},
      {{M, T, T, M}, 4, "(0,0,2,2)(0,2,1,4)(0,3,1,4)(2,0,2,2)"},
      {{S, S, S, S, M}, 4, "(0,0,1,2)(0,1,1,2)(0,2,1,2)(0,3,1,2)(2,0,2,2)"},
      // A later small widget fills the hole left above a wide one.
      {{M, XL, S}, 4, "(0,0,2,2)(2,0,4,4)(0,2,1,2)"},
      {{XL}, 2, "(0,0,2,4)"},
      {{XL, M, S}, 0, "(0,0,1,4)(4,0,1,2)(6,0,1,2)"},
      {{L, S, S}, 2, "(0,0,2,4)(4,0,1,2)(4,1,1,2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(placed(pack_widgets(c.sizes, c.columns)), c.expected) << c.expected;
}

TEST(OverviewPacking, ColumnsFollowTheGridWidth) {
  EXPECT_EQ(grid_columns(1179.9), 2);
  EXPECT_EQ(grid_columns(1180), 4);
  EXPECT_EQ(grid_columns(0), 2);
  // A comparison with NaN is false, so an unusable width ends up with four columns; a width of 0
  // is an ordinary small one and gives two.
  EXPECT_EQ(grid_columns(std::numeric_limits<double>::quiet_NaN()), 4);
}

// The packing rule as stated, with nothing shared: every origin in reading order is
// tried against the set of taken cells, far enough down that one always fits.
std::vector<WidgetPlacement> brute_force_pack(const std::vector<WidgetSize>& sizes, int columns) {
  const int n = std::max(columns, 1);
  std::set<std::pair<int, int>> taken;
  int depth = 0;
  std::vector<WidgetPlacement> out;
  for (WidgetSize size : sizes) {
    // The width is cut to the grid, so the column loop below has at least one origin to try.
    const int w = std::min(size == M || size == L ? 2 : size == XL ? 4 : 1, n);
    const int h = size == S || size == M ? 2 : 4;
    // depth adds up the heights including this widget's, so the rows searched reach past
    // everything placed so far, and a free origin is found before the loop runs out.
    depth += h;
    bool done = false;
    for (int r = 0; r <= depth && !done; ++r) {
      for (int c = 0; c + w <= n && !done; ++c) {
        bool free = true;
        for (int dr = 0; dr < h; ++dr)
          for (int dc = 0; dc < w; ++dc) free = free && !taken.count({r + dr, c + dc});
        if (!free) continue;
        for (int dr = 0; dr < h; ++dr)
          for (int dc = 0; dc < w; ++dc) taken.insert({r + dr, c + dc});
        out.push_back({static_cast<uint16_t>(r), static_cast<uint8_t>(c), static_cast<uint8_t>(w),
                       static_cast<uint8_t>(h)});
        done = true;
      }
    }
  }
  return out;
}

TEST(OverviewPacking, AgreesWithABruteForcePackerOnRandomLists) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> length(0, 24), size(0, 4), columns(0, 5);
  for (int round = 0; round < 400; ++round) {
    std::vector<WidgetSize> sizes(static_cast<size_t>(length(rng)));
    // Relies on the five sizes being numbered 0 to 4, as the drawn range is. The column range
    // includes 0 and 5 to cover the cut-off and a grid wider than the usual four.
    for (auto& s : sizes) s = static_cast<WidgetSize>(size(rng));
    const int n = columns(rng);
    ASSERT_EQ(placed(pack_widgets(sizes, static_cast<uint8_t>(n))), placed(brute_force_pack(sizes, n)))
        << "round " << round << ", " << n << " columns";
  }
}

// The move search as stated, over the brute-force packer and whole lists.
std::optional<size_t> literal_move_target(const std::vector<WidgetSize>& sizes, size_t index, int columns,
                                          MoveDirection d) {
  if (index >= sizes.size()) return std::nullopt;
  const WidgetPlacement from = brute_force_pack(sizes, columns)[index];
  std::vector<WidgetSize> rest = sizes;
  // Taken out first, so k below is the widget's index in the finished list, not a gap in the old
  // one.
  rest.erase(rest.begin() + static_cast<long>(index));
  std::optional<std::pair<int, size_t>> best;
  for (size_t k = 0; k < sizes.size(); ++k) {
    if (k == index) continue;
    std::vector<WidgetSize> list = rest;
    list.insert(list.begin() + static_cast<long>(k), sizes[index]);
    const WidgetPlacement to = brute_force_pack(list, columns)[k];
    const int r = to.row, c = to.column, r0 = from.row, c0 = from.column;
    // Two half-open ranges overlap when each starts before the other ends. A move up or down has
    // to stay over some of the same columns, one left or right beside some of the same rows.
    const bool cols = c < c0 + from.column_span && c0 < c + to.column_span;
    const bool rows = r < r0 + from.row_span && r0 < r + to.row_span;
    const bool vertical = d == MoveDirection::Up || d == MoveDirection::Down;
    const bool ok =
        (d == MoveDirection::Up && r < r0 && cols) || (d == MoveDirection::Down && r > r0 && cols) ||
        (d == MoveDirection::Left && c < c0 && rows) || (d == MoveDirection::Right && c > c0 && rows);
    if (!ok) continue;
    // Distance along the direction counts a thousandfold, so the sideways distance only decides
    // between equals. Grids of these lists stay far below 1,000 rows.
    const int score =
        vertical ? 1000 * std::abs(r - r0) + std::abs(c - c0) : 1000 * std::abs(c - c0) + std::abs(r - r0);
    // Strictly less, so the lowest index wins a tie. For S, S, M, M and the second S moving right,
    // indexes 2 and 3 both land in column 3 with a score of 2,000, and 2 is kept.
    if (!best || score < best->first) best = std::pair{score, k};
  }
  if (!best) return std::nullopt;
  return best->second;
}

TEST(OverviewPacking, MoveTargetsAgreeWithTheLiteralSearchOnRandomLists) {
  std::mt19937 rng(7);
  // Lists have at least one widget because the index is drawn from 0 to size − 1, which would wrap
  // for an empty list.
  std::uniform_int_distribution<int> length(1, 14), size(0, 4), columns(1, 4), direction(0, 3);
  for (int round = 0; round < 300; ++round) {
    std::vector<WidgetSize> sizes(static_cast<size_t>(length(rng)));
    for (auto& s : sizes) s = static_cast<WidgetSize>(size(rng));
    const int n = columns(rng);
    const size_t index = std::uniform_int_distribution<size_t>(0, sizes.size() - 1)(rng);
    const auto d = static_cast<MoveDirection>(direction(rng));
    ASSERT_EQ(move_target(sizes, index, static_cast<uint8_t>(n), d), literal_move_target(sizes, index, n, d))
        << "round " << round;
  }
}

TEST(OverviewPacking, PlacementsSkipHiddenWidgetsAndKeepTheLaterOfADuplicateId) {
  const std::vector<WidgetPref> list = {widget("a", "performance", M), widget("h", "tags", XL, false),
                                        widget("b", "risk", M), widget("a", "metric", S)};
  const auto map = placements(list, 1400);
  // Both widgets called "a" take space: the M fills the top left and the S lands in row 2. The map
  // has one entry per id, and the later one, the S, stays.
  EXPECT_EQ(map.size(), 2u);
  EXPECT_FALSE(map.count("h"));
  EXPECT_EQ(map.at("b"), (WidgetPlacement{0, 2, 2, 2})) << "the hidden XL shifts nothing";
  EXPECT_EQ(map.at("a"), (WidgetPlacement{2, 0, 1, 2}));
  // A width of 900 gives two columns, so the second M no longer fits beside the first.
  EXPECT_EQ(placements(list, 900).at("b"), (WidgetPlacement{2, 0, 2, 2}));
}

TEST(OverviewPacking, ReactiveReadersFollowTheLayoutWidthAndMode) {
  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([] {
    auto list =
        reactive::create_signal(std::vector<WidgetPref>{widget("a", "market", T), widget("b", "risk")});
    auto width = reactive::create_signal(1400.0);
    auto customizing = reactive::create_signal(false);
    auto items = reactive::create_signal(std::vector<GridItem>{});
    int runs = 0;
    std::map<std::string, WidgetPlacement> seen;
    reactive::create_effect([&] {
      ++runs;
      // Reading through these two functions is what subscribes the effect to list, width and
      // customizing. It writes items but does not read it, so that write does not start it again.
      seen = placement_map(list, width);
      items.set(visible_items(customizing, list));
    });
    EXPECT_EQ(seen.at("b"), (WidgetPlacement{0, 1, 1, 2}));
    width.set(800.0);
    customizing.set(true);
    list.update([](auto& l) { l[1].visible = false; });
    // One run on creation and one for each of the three changes, none merged and none doubled.
    EXPECT_EQ(runs, 4);
    EXPECT_EQ(seen.size(), 1u);
    // The widget just hidden is gone from the items even though customizing is on.
    EXPECT_EQ(items_snapshot(items), (std::vector<GridItem>{{"a", "market", true, T}}));
  });
  scope.dispose();
}

TEST(OverviewPacking, MoveTargets) {
  using enum MoveDirection;
  struct Case {
    std::vector<WidgetSize> sizes;
    size_t index;
    uint8_t columns;
    MoveDirection direction;
    std::optional<size_t> expected;
  };
  // The expected number is the widget's index after the move. With five S on four columns the last
  // one sits alone in row 2, so only index 0 puts it above its own column; no target, an empty
  // list and an index past the end all give nullopt.
  const Case cases[] = {
      {{M, M}, 1, 4, Left, 0},
      {{M, M}, 1, 4, Up, std::nullopt},  // no position puts it in an earlier row
      {{M, M}, 0, 4, Right, 1},
      {{M, M}, 0, 2, Down, 1},
      {{S, S, S, S, S}, 4, 4, Up, 0},
      {{S, S, S, S, S}, 0, 4, Down, 4},
      // Positions 2 and 3 both land two columns to the right: the lower one wins.
      {{S, S, M, M}, 1, 4, Right, 2},
      {{S}, 0, 4, Up, std::nullopt},
      {{}, 0, 4, Down, std::nullopt},
      {{S, S}, 2, 4, Left, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(move_target(c.sizes, c.index, c.columns, c.direction), c.expected)
        << c.sizes.size() << " widgets, index " << c.index << ", direction " << static_cast<int>(c.direction);
}

}  // namespace
}  // namespace vek::app::overview_grid::layout
