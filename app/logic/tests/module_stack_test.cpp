/*
 * Checks how a saved list of modules and a measured width become bands of columns, and when that
 * work is repeated. The table tests call plain functions: layout and width give a visible key, key
 * and slots give bands, and picture() writes them as text to compare. StackKey puts the same
 * inputs into signals and counts the runs of an effect on the key. CardFocus follows a request
 * signal through highlight, scroll and a timer that the tests fire by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/customize/helpers.h"
#include "app/logic/window/modules/module_card.h"
#include "app/logic/window/modules/module_grid.h"
#include "app/logic/window/modules/module_stack.h"

namespace vek::app::modules {
namespace {

// Gives the slots the ids A, B, C and on, so {8, 4} becomes A with span 8 and B with span 4.
// Single letters matter because picture() joins ids without a separator.
std::vector<ModuleSlot> slots_of(const std::vector<int>& spans) {
  std::vector<ModuleSlot> out;
  for (size_t i = 0; i < spans.size(); ++i)
    out.push_back({std::string(1, static_cast<char>('A' + i)), static_cast<uint8_t>(spans[i])});
  return out;
}

std::vector<MetricPref> shown(const std::vector<std::string>& ids) {
  std::vector<MetricPref> out;
  for (const auto& id : ids) out.push_back({id, true, false});
  return out;
}

std::vector<MetricPref> all_shown(const std::vector<ModuleSlot>& slots) {
  std::vector<MetricPref> out;
  for (const auto& s : slots) out.push_back({s.id, true, false});
  return out;
}

// "[A:12] [B:8|C:4]": bands, their columns (modules top to bottom) and each column's span.
std::string picture(const std::vector<GridBand>& bands, const std::vector<ModuleSlot>& slots) {
  std::string out;
  for (const GridBand& band : bands) {
    if (!out.empty()) out += ' ';
    out += '[';
    for (size_t c = 0; c < band.columns.size(); ++c) {
      if (c) out += '|';
      // These are indexes into slots, so slots must be the list the grid was built from.
      for (size_t m : band.columns[c].modules) out += slots[m].id;
      out += ':' + std::to_string(band.columns[c].span);
    }
    out += ']';
  }
  return out;
}

TEST(ModuleGrid, PacksFirstFitAndMergesBandsOfEqualSpans) {
  struct Case {
    const char* name;
    std::vector<int> spans;
    std::optional<std::vector<MetricPref>> layout;  // none: every slot shown in order
    double width;
    const char* expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"the worked example",
       {12, 8, 4, 7, 12, 7, 5, 6, 6, 6, 6, 6},
       std::nullopt,
       1280,
       "[A:12] [B:8|C:4] [D:7|G:5] [E:12] [F:7] [HJ:6|IK:6] [L:6]"},
      {"7, 7, 5: the third fills the first row", {7, 7, 5}, std::nullopt, 1280, "[A:7|C:5] [B:7]"},
      {"6, 6 over 6, 6 merge", {6, 6, 6, 6}, std::nullopt, 1280, "[AC:6|BD:6]"},
      {"6, 6 over 4, 8 do not", {6, 6, 4, 8}, std::nullopt, 1280, "[A:6|B:6] [C:4|D:8]"},
      {"6, 12, 6", {6, 12, 6}, std::nullopt, 1280, "[A:6|C:6] [B:12]"},
      {"span 0 counts 1, 13 counts 12", {0, 13}, std::nullopt, 1280, "[A:1] [B:12]"},
      {"a duplicate id is listed twice", {6, 6}, shown({"A", "A", "B"}), 1280, "[A:6|A:6] [B:6]"},
      {"unknown and hidden ids take no place",
       {6, 6},
       std::vector<MetricPref>{{"Z", true, false}, {"A", false, false}, {"B", true, false}},
       1280,
       "[B:6]"},
      {"no shown module: no band", {6, 6}, std::vector<MetricPref>{}, 1280, ""},
      {"halves: twelve alone, the others half", {12, 8, 4, 5}, std::nullopt, 900, "[A:12] [B:6|C:6] [D:6]"},
      {"single: one column", {12, 8, 4}, std::nullopt, 800, "[ABC:12]"},
      {"not measured yet: free", {8, 4}, std::nullopt, 0, "[A:8|B:4]"},
      {"not a number: free", {8, 4}, std::nullopt, nan, "[A:8|B:4]"},
  };
  for (const Case& c : cases) {
    const auto slots = slots_of(c.spans);
    // A missing layout falls back to all slots, while an empty one counts as given and shows
    // nothing.
    const VisibleModules key = visible_modules(c.layout.value_or(all_shown(slots)), slots, c.width);
    EXPECT_EQ(picture(module_grid(key, slots), slots), c.expected) << c.name;
  }
}

TEST(ModuleGrid, TheWidthClassChangesAt860And1180) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each limit belongs to the wider class: 859.9 is Single, 860 already Halves. Widths that are
  // zero, negative or not a number get Free, as the widest stacks do.
  const std::pair<double, ModuleLayoutMode> cases[] = {
      {0, ModuleLayoutMode::Free},        {-3, ModuleLayoutMode::Free},      {nan, ModuleLayoutMode::Free},
      {1, ModuleLayoutMode::Single},      {859.9, ModuleLayoutMode::Single}, {860, ModuleLayoutMode::Halves},
      {1179.9, ModuleLayoutMode::Halves}, {1180, ModuleLayoutMode::Free},    {4000, ModuleLayoutMode::Free},
  };
  for (const auto& [width, mode] : cases) EXPECT_EQ(layout_mode(width), mode) << width;
}

TEST(ModuleGrid, ABandStandsSideBySideOnlyWhileItsColumnsLeastWidthsFit) {
  struct Case {
    double width;
    std::vector<double> leasts;
    bool side_by_side;
    const char* why;
  };
  // With the gap of 12, two columns need 562 + 12 + 517 = 1091, so 1091 fits and 1090 does not.
  const Case cases[] = {
      {997, {562, 517}, false, "a table and a card of 517 in a narrow stack"},
      {1424, {562, 517}, true, "both have their room"},
      {1091, {562, 517}, true, "exactly their widths and the gap"},
      {1090, {562, 517}, false, "one pixel short"},
      {640, {2000}, true, "a lone column is the band"},
      {0, {800, 800}, true, "not laid out yet"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(band_fits_side_by_side(c.width, 12, c.leasts), c.side_by_side) << c.why;
}

// A stack's layout and width with its visible key, counting the grids it would build.
class StackKey : public testing::UiContextTest {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    auto specs = std::make_shared<std::vector<ModuleSlot>>();
    for (const auto& p : main_defaults()) specs->push_back({p.id, 6});
    scope.run([&] {
      layout = reactive::create_signal(main_defaults());
      width = reactive::create_signal(0.0);
      // The effect reads only the key, not the two signals behind it. It runs once when created,
      // so grids starts at 1 and then rises when the key changes, not at each write to layout or
      // width.
      auto key = visible_key(specs, layout, width);
      reactive::create_effect([this, key] {
        key.get();
        ++grids;
      });
    });
    persist = std::make_shared<const std::function<void(const std::vector<MetricPref>&)>>(
        [this](const std::vector<MetricPref>&) { ++saves; });
  }
  static std::vector<MetricPref> main_defaults() { return *catalog::default_items("security.modules"); }

  Layout layout;
  reactive::Signal<double> width;
  customize::Persist persist;
  int grids = 0;
  int saves = 0;
};

TEST_F(StackKey, OnlyShownIdsAndTheWidthClassRebuildTheGrid) {
  EXPECT_EQ(grids, 1);
  store_width(width, 900);  // first measure: free to halves
  EXPECT_EQ(grids, 2);
  store_width(width, 1000);
  EXPECT_EQ(grids, 2) << "900 to 1000 stays in one class";
  store_width(width, 859);
  EXPECT_EQ(grids, 3) << "crossing 860";
  customize::toggle_collapsed(layout, "chart", persist);
  EXPECT_EQ(grids, 3) << "a collapse rebuilds no grid";
  customize::toggle_hidden(layout, "financials", persist);
  EXPECT_EQ(grids, 4);
  customize::move_later(layout, "chart", persist);
  EXPECT_EQ(grids, 5);
  customize::reset_to_defaults(main_defaults(), layout, persist);
  EXPECT_EQ(grids, 6);
  // Collapse, hide, move and reset save once each; the collapse counts although it rebuilt
  // nothing, and width changes save nothing.
  EXPECT_EQ(saves, 4);
}

TEST_F(StackKey, AResizeOfOnePixelOrLessIsNotStored) {
  store_width(width, 900);
  // The comparison is with the stored width, not the last one offered: 901 is 1 away from 900 and
  // dropped, 901.5 is 1.5 away and stored. Small steps thus get through once they add up.
  store_width(width, 901);
  EXPECT_EQ(width.get_untracked(), 900);
  store_width(width, 901.5);
  EXPECT_EQ(width.get_untracked(), 901.5);
}

TEST_F(StackKey, TheCollapsedFlagFollowsTheFirstEntryAndIsWrittenOnChange) {
  int writes = 0;
  reactive::Signal<bool> collapsed;
  scope.run([&] {
    layout.set({{"A", true, true}, {"A", true, false}});
    collapsed = reactive::create_signal(false);
    // Comes before the counting effect, so the first change from false to true is not counted and
    // writes starts at 1.
    follow_collapsed("A", layout, collapsed);
    reactive::create_effect([&] {
      collapsed.get();
      ++writes;
    });
  });
  EXPECT_TRUE(collapsed.get_untracked());
  layout.update([](auto& l) { l.push_back({"B", true, false}); });
  EXPECT_EQ(writes, 1) << "another entry's change writes nothing";
  EXPECT_FALSE(module_is_collapsed("B", layout));
  EXPECT_FALSE(module_is_collapsed("gone", layout));
  customize::toggle_collapsed(layout, "A", persist);
  EXPECT_FALSE(collapsed.get_untracked());
  EXPECT_EQ(writes, 2);
  EXPECT_TRUE(layout.get_untracked()[1].collapsed == false) << "the second record is left alone";
}

class CardFocus : public testing::UiContextTest {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    scope.run([&] {
      request = reactive::create_signal(std::optional<std::string>());
      // highlight belongs to this child scope and request to the outer one, so a test can dispose
      // the card and keep the request.
      card = scope.child();
      card.run([&] {
        highlight = reactive::create_signal(false);
        focus_module_card(
            request, "chart", highlight, [this] { ++scrolls; }, scheduler);
      });
    });
  }
  FocusRequest request;
  reactive::Scope card;
  reactive::Signal<bool> highlight;
  int scrolls = 0;
};

TEST_F(CardFocus, IsConsumedHighlightsScrollsAndClearsAfterTwoPointTwoSeconds) {
  request.set(std::string("chart"));
  EXPECT_FALSE(request.get_untracked().has_value());
  EXPECT_TRUE(highlight.get_untracked());
  EXPECT_EQ(scrolls, 1);
  ASSERT_EQ(scheduler->pending.size(), 1u);
  EXPECT_EQ(scheduler->pending[0].delay, std::chrono::milliseconds(2200));
  scheduler->fire();
  EXPECT_FALSE(highlight.get_untracked());

  request.set(std::string("chart"));  // the same id again, after it was consumed
  EXPECT_TRUE(highlight.get_untracked());
  EXPECT_EQ(scrolls, 2);
}

TEST_F(CardFocus, ASecondRequestIsEndedByTheFirstTimer) {
  request.set(std::string("chart"));
  // The first request was consumed at once, so this one is taken too and adds its own timer; the
  // earlier one is not cancelled.
  request.set(std::string("chart"));
  ASSERT_EQ(scheduler->pending.size(), 2u);
  scheduler->fire();
  EXPECT_FALSE(highlight.get_untracked()) << "the first timer ends the highlight early";
  scheduler->fire();
  EXPECT_FALSE(highlight.get_untracked());
}

TEST_F(CardFocus, AnotherIdStaysPendingAndAGoneCardsTimerDoesNothing) {
  request.set(std::string("peers"));
  // A request for another id is left in the signal, and starts neither highlight nor timer.
  EXPECT_EQ(request.get_untracked(), std::optional<std::string>("peers"));
  EXPECT_FALSE(highlight.get_untracked());
  EXPECT_TRUE(scheduler->pending.empty());

  request.set(std::string("chart"));
  // highlight goes with the card's scope while the timer is still queued, so its callback meets a
  // disposed signal.
  card.dispose();
  EXPECT_TRUE(scheduler->fire()) << "the timer runs on a disposed signal without fault";
}

}  // namespace
}  // namespace vek::app::modules
