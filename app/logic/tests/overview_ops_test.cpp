// The overview widget list's operations, each as the grid and its menus call it: what the
// list becomes and whether it was saved.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/tests/overview_fixture.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/window/catalog/catalog.h"

namespace vek::app::overview_grid::ops {
namespace {

using data::config::WidgetPref;
using layout::MoveDirection;
using testing::widget;
using enum data::config::WidgetSize;

// saved(key) empties as it is read: the symbols test below gets 1, then nothing, then 2 without
// clearing in between. Layouts put in place with set_layout do not count as saves.
class OverviewOps : public testing::OverviewStateTest {};

// Each row is independent: a starting list, one operation, then the list, the number of saves and
// the result expected. The after strings read id:kind:size, with (hidden) appended for an
// invisible widget.
TEST_F(OverviewOps, EachOperationOnTheList) {
  struct Case {
    const char* name;
    std::vector<WidgetPref> before;
    // Only add_widget reports success or refusal, so the shared signature returns an optional and
    // the void operations yield nullopt.
    std::function<std::optional<bool>(const state::AppState&)> op;
    std::vector<std::string> after;
    size_t saves;
    // Rows built with run omit this field. The nullopt default must match what run returns, or
    // each of them would fail the last check.
    std::optional<bool> result = std::nullopt;
  };
  // The inner lambda captures by copy because it is called from the table loop, long after this
  // helper's parameters are gone.
  const auto add = [](const char* kind, std::optional<std::string> after = std::nullopt) {
    return [=](const state::AppState& s) -> std::optional<bool> { return add_widget(s, kind, after); };
  };
  const auto run = [](std::function<void(const state::AppState&)> f) {
    return [=](const state::AppState& s) -> std::optional<bool> {
      f(s);
      return std::nullopt;
    };
  };
  // New ids go one past the largest w number but start at 100: w250 leads to w251, while w7 still
  // gives w100, and market-2 carries no number that counts. Moves work on the visible cells: with
  // four columns, a to d fill the first row and e starts the second, directly below a. Moving e up
  // puts it in a's place and shifts the rest to e, a, b, c, d, while h1 and h2 keep list positions
  // 1 and 5.
  const Case cases[] = {
      {"first id", {}, add("risk"), {"w100:risk:S"}, 1, true},
      {"after the largest number",
       {widget("w100", "tags"), widget("w250", "income")},
       add("metric"),
       {"w100:tags:S", "w250:income:S", "w251:metric:S"},
       1,
       true},
      {"ids without a number, and a small one",
       {widget("perf", "tags"), widget("market-2", "income"), widget("w7", "risk")},
       add("performance"),
       {"perf:tags:S", "market-2:income:S", "w7:risk:S", "w100:performance:M"},
       1,
       true},
      {"a second single-instance kind, even hidden",
       {widget("a", "risk", M, false)},
       add("risk"),
       {"a:risk:M(hidden)"},
       0,
       false},
      {"an unknown kind", {}, add("Risk"), {}, 0, false},
      {"a second metric tile",
       {widget("a", "metric")},
       add("metric", "a"),
       {"a:metric:S", "w100:metric:S"},
       1,
       true},
      {"after an anchor",
       {widget("a", "tags"), widget("b", "risk")},
       add("holdings", "a"),
       {"a:tags:S", "w100:holdings:M", "b:risk:S"},
       1,
       true},
      {"after an unknown anchor",
       {widget("a", "tags")},
       add("income", "zz"),
       {"a:tags:S", "w100:income:S"},
       1,
       true},
      {"a size the kind does not take",
       {widget("a", "metric")},
       run([](const state::AppState& s) { set_widget_size(s, "a", M); }),
       {"a:metric:S"},
       1},
      {"a size it takes, on the first of a duplicate id",
       {widget("a", "risk"), widget("a", "risk")},
       run([](const state::AppState& s) { set_widget_size(s, "a", M); }),
       {"a:risk:M", "a:risk:S"},
       1},
      {"a size for an unknown id",
       {widget("a", "risk")},
       run([](const state::AppState& s) { set_widget_size(s, "b", M); }),
       {"a:risk:S"},
       1},
      {"removing a duplicate id takes both",
       {widget("a", "risk"), widget("b", "tags"), widget("a", "metric")},
       run([](const state::AppState& s) { remove_widget(s, "a"); }),
       {"b:tags:S"},
       1},
      {"removing an unknown id still saves",
       {widget("b", "tags")},
       run([](const state::AppState& s) { remove_widget(s, "a"); }),
       {"b:tags:S"},
       1},
      {"reordering around a hidden widget",
       {widget("a", "tags"), widget("h", "risk", S, false), widget("b", "income")},
       run([](const state::AppState& s) {
         // The order names visible widgets only. They are dealt into the slots visible widgets
         // held, 0 and 2, so h stays at index 1.
         reorder_widgets(s, {"b", "a"});
       }),
       {"b:income:S", "h:risk:S(hidden)", "a:tags:S"},
       1},
      {"reordering into the same order saves nothing",
       {widget("a", "tags"), widget("b", "income")},
       run([](const state::AppState& s) {
         // The unknown zz is skipped, which leaves a, b, the order already in place. Unlike the
         // size and remove operations, reordering skips the save when nothing changes.
         reorder_widgets(s, {"a", "zz", "b"});
       }),
       {"a:tags:S", "b:income:S"},
       0},
      {"an empty order",
       {widget("a", "tags"), widget("b", "income")},
       run([](const state::AppState& s) { reorder_widgets(s, {}); }),
       {"a:tags:S", "b:income:S"},
       0},
      {"moving the last of five up in four columns",
       {widget("a", "metric"), widget("h1", "tags", S, false), widget("b", "metric"), widget("c", "metric"),
        widget("d", "metric"), widget("h2", "risk", S, false), widget("e", "metric")},
       run([](const state::AppState& s) { move_widget(s, "e", MoveDirection::Up, 4); }),
       {"e:metric:S", "h1:tags:S(hidden)", "a:metric:S", "b:metric:S", "c:metric:S", "h2:risk:S(hidden)",
        "d:metric:S"},
       1},
      {"moving a hidden widget",
       {widget("a", "tags"), widget("h", "risk", S, false)},
       run([](const state::AppState& s) { move_widget(s, "h", MoveDirection::Up, 4); }),
       {"a:tags:S", "h:risk:S(hidden)"},
       0},
      {"moving where nothing lies",
       {widget("a", "performance", M), widget("b", "holdings", M)},
       run([](const state::AppState& s) { move_widget(s, "b", MoveDirection::Up, 4); }),
       {"a:performance:M", "b:holdings:M"},
       0},
  };
  for (const Case& c : cases) {
    set_layout(c.before);
    // Emptying the record after the layout is in place leaves only the operation's own writes to
    // be counted.
    settings.clear();
    const std::optional<bool> result = c.op(s);
    // These are EXPECTs, so one failing row does not stop the others; the streamed name tells
    // which row broke.
    EXPECT_EQ(layout_summary(), c.after) << c.name;
    EXPECT_EQ(saved("overview.layout").size(), c.saves) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
  }
}

TEST_F(OverviewOps, AddedWidgetsTakeTheKindsDefaults) {
  set_layout({});
  // Without an anchor the widget goes to the end. The ASSERT guards the at(0) below, which would
  // throw on an empty list.
  ASSERT_TRUE(add_widget(s, "market"));
  const WidgetPref added = layout().at(0);
  EXPECT_TRUE(added.visible);
  // Comparing the serialized lists covers the id, size and options in one go. The expected id is
  // w100 because the list was empty.
  EXPECT_EQ(WidgetPref::write_list({added}), WidgetPref::write_list({[] {
              WidgetPref w = widget("w100", "market");
              w.options = catalog::default_card_options("market");
              return w;
            }()}));
}

TEST_F(OverviewOps, OptionsReplaceEarlierValuesAndUnknownIdsDropThem) {
  set_layout({widget("a", "tags"), widget("a", "tags")});
  // The setter returns a writer bound to widget and key; the second pair of parentheses is what
  // writes the value.
  set_widget_option_text(s, "a", "sort")("exp");
  set_widget_option_list(s, "a", "show")({"x", "y"});
  set_widget_option_text(s, "a", "sort")("name");
  // No widget has the id zz, so the value reaches neither a nor its duplicate, but the call still
  // counts among the four saves below.
  set_widget_option(s, "zz", "sort", text_value("day"));
  const auto list = layout();
  EXPECT_EQ(testing::json_text(list[0].options.at("sort")), "\"name\"");
  EXPECT_EQ(testing::json_text(list[0].options.at("show")), "[\"x\",\"y\"]");
  EXPECT_TRUE(list[1].options.empty()) << "only the first of a duplicate id";
  EXPECT_EQ(saved("overview.layout").size(), 4u) << "every write saves, a dropped one too";
}

TEST_F(OverviewOps, TypedSymbolsAreTrimmedUpperCasedAndListedOnce) {
  set_layout({widget("m", "market")});
  // Signals are created inside the fixture's scope so that it owns them.
  scope.run([&] {
    // The highlight starts at 3 and the query is filled, so that the resets after a successful add
    // can be seen.
    const SymbolEntry entry{set_widget_option_list(s, "m", "symbols"),
                            reactive::create_signal(std::vector<std::string>{"QQQ"}),
                            reactive::create_signal(std::string(" spy ")), reactive::create_signal(size_t{3}),
                            reactive::create_signal(std::vector<std::string>{})};
    // " spy " becomes SPY, which is not yet chosen, so it is appended after QQQ and the whole list
    // is written once.
    add_symbol_to_option(entry, entry.query.get_untracked());
    EXPECT_EQ(entry.chosen.get_untracked(), (std::vector<std::string>{"QQQ", "SPY"}));
    EXPECT_EQ(entry.query.get_untracked(), "");
    EXPECT_EQ(entry.highlighted.get_untracked(), 0u);
    EXPECT_EQ(testing::json_text(layout()[0].options.at("symbols")), "[\"QQQ\",\"SPY\"]");
    EXPECT_EQ(saved("overview.layout").size(), 1u);

    // Both fields get values that differ from the reset state, so that an unwanted reset would
    // show.
    entry.query.set(" spy ");
    entry.highlighted.set(2);
    // After trimming and upper-casing this is SPY again, already listed. The next call trims to
    // nothing. Both return before touching the signals or the store.
    add_symbol_to_option(entry, entry.query.get_untracked());
    add_symbol_to_option(entry, " \t ");
    EXPECT_EQ(entry.chosen.get_untracked().size(), 2u);
    EXPECT_EQ(entry.query.get_untracked(), " spy ") << "a listed symbol leaves the entry as it was";
    EXPECT_EQ(entry.highlighted.get_untracked(), 2u);
    EXPECT_TRUE(saved("overview.layout").empty());

    // The signal and the stored option change together: QQQ swaps with SPY below it. The repeated
    // call finds QQQ at the end and leaves the order alone.
    move_symbol_down("QQQ", entry.chosen, entry.store);
    EXPECT_EQ(entry.chosen.get_untracked(), (std::vector<std::string>{"SPY", "QQQ"}));
    move_symbol_down("QQQ", entry.chosen, entry.store);
    EXPECT_EQ(entry.chosen.get_untracked(), (std::vector<std::string>{"SPY", "QQQ"})) << "the last stays";
    EXPECT_EQ(saved("overview.layout").size(), 2u) << "stored either way";
  });
}

TEST_F(OverviewOps, TheGalleryAddsOnceClosesAndAnnounces) {
  // Toasts left by an earlier test would otherwise be counted here.
  testing::drain_toasts();
  set_layout({widget("a", "tags")});
  s.layout.widget_gallery_open.set(true);
  // A tags widget is already in the list and the kind allows one instance, so the add is refused
  // without closing the gallery or raising a toast.
  gallery_add_widget(s, "tags", "Tags", false);
  EXPECT_TRUE(s.layout.widget_gallery_open.get_untracked()) << "refused: the gallery stays open";
  // The last argument says the card is shown as added. It alone stops the call, since no risk
  // widget is in the list yet.
  gallery_add_widget(s, "risk", "Risk & ratios", true);
  EXPECT_EQ(layout().size(), 1u) << "a card shown as added does nothing";
  EXPECT_TRUE(testing::drain_toasts().empty());

  // The same call with the flag off goes through: the widget is appended, the gallery closes and
  // one toast appears.
  gallery_add_widget(s, "risk", "Risk & ratios", false);
  EXPECT_EQ(layout_summary(), (std::vector<std::string>{"a:tags:S", "w100:risk:S"}));
  EXPECT_FALSE(s.layout.widget_gallery_open.get_untracked());
  const auto toasts = testing::drain_toasts();
  // ASSERT, because the lines below index the first toast.
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].kind, toast::ToastKind::Success);
  // The title uses the label passed in, not the kind's id.
  EXPECT_EQ(toasts[0].title, "Added Risk & ratios");
  EXPECT_EQ(toasts[0].body, "Right-click the card to configure it.");
}

}  // namespace
}  // namespace vek::app::overview_grid::ops
