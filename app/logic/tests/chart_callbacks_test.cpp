/*
 * Drives the handlers behind the chart page's controls directly, passing in signals and recording
 * lambdas, then checks both the signals' end state and what was reported. The fixture gives each
 * test a fresh child scope, and tests that create signals put their body inside run so that it
 * executes in that scope. Many cases check the quiet path as well: an unknown id, an index past
 * the end or an unchanged choice must not reach the callback. Several tests chain calls on the
 * same signals, so their steps depend on the order they are written in.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/chart_shell/control_styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/chart/chart_inputs.h"
#include "app/logic/pages/chart/inspector.h"
#include "app/logic/pages/chart/objects.h"
#include "app/logic/pages/chart/pane_notes.h"
#include "app/logic/pages/chart/resolver.h"
#include "app/logic/pages/symbol_picker/symbol_picker.h"
#include "app/logic/window/catalog/key_stats.h"

namespace vek::app {
namespace {
namespace chart_callbacks_test {

using components::EventFlow;
using reactive::create_signal;

class ChartCallbacks : public ::testing::Test {
 protected:
  // gtest calls TearDown even when an ASSERT has ended the body early, so the child is disposed
  // after failing tests too.
  void SetUp() override { scope = reactive::Scope::root().child(); }
  void TearDown() override { scope.dispose(); }
  template <class F>
  void run(F&& f) {
    // A failed ASSERT inside the passed lambda returns from that lambda only. Anything placed
    // after run in a test body would therefore still execute.
    scope.run(std::forward<F>(f));
  }
  // Holds the root only until SetUp replaces it with a child. TearDown disposes whatever is stored
  // here, so the replacement must happen first or the root itself would be disposed.
  reactive::Scope scope = reactive::Scope::root();
};

core::Date ymd(int y, unsigned m, unsigned d) {
  return core::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

TEST_F(ChartCallbacks, ChoiceSelectHandsTheMappedChoiceOn) {
  run([] {
    std::vector<std::string> changes;
    // The selected value 1 goes through the mapping first, so the handler receives "anchor 1".
    // Comparing the whole vector also proves that it fires exactly once.
    chart_shell::choice_select<std::string>(
        1, [](uint8_t v) { return "anchor " + std::to_string(v); },
        [&](std::string s) { changes.push_back(s); });
    EXPECT_EQ(changes, std::vector<std::string>{"anchor 1"});
  });
}

TEST_F(ChartCallbacks, ExpandingARailWritesItsKey) {
  run([] {
    std::vector<std::pair<std::string, std::string>> writes;
    auto writer = [&](const std::string& k, const std::string& v) { writes.emplace_back(k, v); };
    // True means collapsed for both rails, so expanding has to bring each signal to false.
    auto tools = create_signal(true);
    auto drawings = create_signal(true);
    chart_shell::expand_rail(drawings, chart_shell::Rail::Drawings, writer);
    // A null writer is allowed: the signal still changes, and nothing is stored. That is why two
    // expansions leave a single write.
    chart_shell::expand_rail(tools, chart_shell::Rail::Tools, nullptr);
    EXPECT_FALSE(drawings.get_untracked());
    EXPECT_FALSE(tools.get_untracked());
    ASSERT_EQ(writes.size(), 1u);
    // The stored text is the new collapsed state, so expanding a rail writes "false".
    EXPECT_EQ(writes[0], std::make_pair(std::string("chart.rail.drawings_collapsed"), std::string("false")));
  });
}

TEST_F(ChartCallbacks, ControlStylesFollowTheTheme) {
  // Expected colours are read from the theme instead of being written out, so a palette change
  // does not break these checks. The width and z-index below are pinned to literal numbers.
  const theme::Color border = theme::color(theme::ThemeToken::BorderStrong);
  const auto square = chart_shell::square_28_button_style();
  EXPECT_EQ(square.border_top.color, border);
  EXPECT_EQ(square.hover->border_left.color, theme::color(theme::ThemeToken::BorderFocus));
  const theme::Color red{239, 68, 68, 255};
  EXPECT_EQ(chart_shell::legend_swatch_style(red).background, red);
  EXPECT_EQ(chart_shell::floating_card_style().width, theme::Length::px(580));
  EXPECT_EQ(chart_shell::tooltip_label_style().z_index, 2000);
}

TEST_F(ChartCallbacks, KeyStatisticsTheUserChose) {
  const auto catalog = catalog::key_stat_options();
  // Indices 0 to 2 are read below, so a shorter catalogue must stop the test here.
  ASSERT_GE(catalog.items.size(), 3u);
  const std::string a = catalog.items[0].id, b = catalog.items[2].id;
  // The preferences list the third catalogue entry before the first, with an unknown id and a
  // hidden entry between them. The result must be b then a: preference order wins over catalogue
  // order, and the other two drop out.
  std::vector<data::config::MetricPref> prefs = {
      {b, true}, {"not_a_stat", true}, {catalog.items[1].id, false}, {a, true}};
  const auto picked = key_stats::selected_options(prefs);
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(picked[0].id, b);
  EXPECT_EQ(picked[0].label, catalog.items[2].label);
  EXPECT_EQ(picked[1].id, a);
  // Hiding everything must give an empty list, with no fallback to a default set.
  for (auto& p : prefs) p.visible = false;
  EXPECT_TRUE(key_stats::selected_options(prefs).empty());
}

// The three kinds differ so that a test can tell from the kinds left over which entry was removed.
std::vector<core::IndicatorInstance> three_indicators() {
  std::vector<core::IndicatorInstance> list(3);
  list[0].kind = core::IndicatorKind::Sma;
  list[1].kind = core::IndicatorKind::Ema;
  list[2].kind = core::IndicatorKind::RollingCorrelation;
  return list;
}

TEST_F(ChartCallbacks, TheIndicatorEditorsRows) {
  run([] {
    auto rows = create_signal(inspector::ParamRows{});
    struct Step {
      size_t row;
      inspector::ParamRows after;
    };
    // The steps build on one signal. Row 1 opens, closes with its index kept, and opens again;
    // toggling row 2 while row 1 is open then moves the opening to row 2, so one row at most is
    // open.
    const Step steps[] = {{1, {true, 1}}, {1, {false, 1}}, {1, {true, 1}}, {2, {true, 2}}};
    for (const Step& s : steps) {
      inspector::toggle_param_row(rows, s.row);
      EXPECT_EQ(rows.get_untracked(), s.after) << s.row;
    }

    auto working = create_signal(three_indicators());
    // Selection and open row are positions in the list, so a removal makes them stale: after entry
    // 0 goes, index 2 is past the end of the two left. Both are cleared, not shifted.
    auto selected = create_signal(std::optional<size_t>(2));
    auto expanded = create_signal(inspector::ParamRows{true, 0});
    inspector::remove_edited_indicator(working, 0, selected, expanded);
    ASSERT_EQ(working.get_untracked().size(), 2u);
    EXPECT_EQ(working.get_untracked()[0].kind, core::IndicatorKind::Ema);
    EXPECT_EQ(working.get_untracked()[1].kind, core::IndicatorKind::RollingCorrelation);
    EXPECT_FALSE(selected.get_untracked());
    EXPECT_FALSE(inspector::open_param_row(expanded.get_untracked()));
    // A remove after the list shrank changes nothing but still clears both.
    selected.set(1);
    expanded.set(inspector::ParamRows{true, 1});
    inspector::remove_edited_indicator(working, 5, selected, expanded);
    EXPECT_EQ(working.get_untracked().size(), 2u);
    EXPECT_FALSE(selected.get_untracked());
    EXPECT_FALSE(inspector::open_param_row(expanded.get_untracked()));

    // After the removal above, index 1 is the rolling correlation, which is the entry that takes
    // the companion symbol below.
    inspector::toggle_edited_visibility(working, 1);
    EXPECT_FALSE(working.get_untracked()[1].style.visible);
    auto text = create_signal(std::string());
    // The pick must land in two places: the text signal and the indicator's "against" parameter.
    inspector::pick_companion_symbol("QQQ", text, working, 1);
    EXPECT_EQ(text.get_untracked(), "QQQ");
    EXPECT_EQ(working.get_untracked()[1].params.at("against"), "QQQ");
  });
}

TEST_F(ChartCallbacks, TheInspectorTabRowReportsOnlyAChange) {
  run([] {
    auto tab = create_signal(state::InspectorTab::Indicators);
    std::vector<state::InspectorTab> changed;
    auto report = [&](state::InspectorTab t) { changed.push_back(t); };
    // Indicators is already the current tab, so this call must stay silent. Of the three calls
    // only the second changes the tab, hence one report.
    inspector::select_tab(tab, state::InspectorTab::Indicators, report);
    inspector::select_tab(tab, state::InspectorTab::Objects, report);
    inspector::select_tab(tab, state::InspectorTab::Objects, report);
    EXPECT_EQ(changed, std::vector<state::InspectorTab>{state::InspectorTab::Objects});
    EXPECT_EQ(tab.get_untracked(), state::InspectorTab::Objects);
  });
}

TEST_F(ChartCallbacks, ObjectRowsChangeACopyOfThePaneList) {
  auto list = three_indicators();
  std::vector<std::vector<core::IndicatorInstance>> applied;
  // Returns a copy, and apply only records, so list keeps its three entries throughout. Each call
  // below starts from the same state, whatever the earlier ones did.
  auto get = [&] { return list; };
  auto apply = [&](const std::vector<core::IndicatorInstance>& l) { applied.push_back(l); };
  objects::toggle_indicator(get, apply, 2);
  objects::remove_indicator(get, apply, 0);
  // Index 3 is one past the last entry, so apply must not be called at all, not even with an
  // unchanged list.
  objects::remove_indicator(get, apply, 3);
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_FALSE(applied[0][2].style.visible);
  // The toggle worked on the copy, so the source entry is still visible.
  EXPECT_TRUE(list[2].style.visible);
  EXPECT_EQ(applied[1].size(), 2u);

  std::vector<core::Drawing> drawings(2);
  drawings[0].id = core::DrawingId("d-1");
  drawings[1].id = core::DrawingId("d-2");
  std::vector<std::vector<core::Drawing>> stored;
  auto get_d = [&] { return drawings; };
  auto apply_d = [&](const std::vector<core::Drawing>& l) { stored.push_back(l); };
  objects::toggle_drawing_lock(get_d, apply_d, core::DrawingId("d-2"));
  // Drawings are found by id, not by position. An id that matches nothing leads to no apply call.
  objects::toggle_drawing_lock(get_d, apply_d, core::DrawingId("d-gone"));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(stored[0][1].locked);
  EXPECT_FALSE(stored[0][0].locked);
}

TEST_F(ChartCallbacks, DeletingTheNoteInTheEditorClosesIt) {
  run([] {
    std::vector<std::string> deleted;
    // The question starts with note n-1 open in the editor and n-2 awaiting confirmation. The
    // callback refers to deleted, which is declared first and so outlives q.
    pane_notes::DeleteQuestion q{std::make_shared<const std::function<void(const std::string&)>>(
                                     [&](const std::string& id) { deleted.push_back(id); }),
                                 create_signal(true), create_signal(std::optional<std::string>("n-1")),
                                 create_signal(std::optional<std::string>("n-2"))};
    // The deleted note is not the one being edited, so the editor keeps n-1 open and only the
    // pending id is cleared.
    pane_notes::confirm_delete(q, "n-2");
    EXPECT_EQ(deleted, std::vector<std::string>{"n-2"});
    EXPECT_TRUE(q.editor_open.get_untracked());
    EXPECT_EQ(q.edited_note.get_untracked(), "n-1");
    EXPECT_FALSE(q.pending_delete.get_untracked());
    // The first confirmation cleared the pending id, so it is set again, this time to the note in
    // the editor.
    q.pending_delete.set("n-1");
    pane_notes::confirm_delete(q, "n-1");
    EXPECT_FALSE(q.editor_open.get_untracked());
    EXPECT_FALSE(q.edited_note.get_untracked());
    q.pending_delete.set("n-3");
    // Cancelling clears the pending id without calling the delete callback, so the count stays at
    // two.
    pane_notes::cancel_delete(q);
    EXPECT_FALSE(q.pending_delete.get_untracked());
    EXPECT_EQ(deleted.size(), 2u);
  });
}

TEST_F(ChartCallbacks, TypedDatesAndValuesCommit) {
  run([] {
    using chart_inputs::TypedEdit;
    // Holds the edit expected from each commit function for one text; nullopt means that function
    // must refuse it.
    struct Case {
      const char* text;
      std::optional<TypedEdit> date;
      std::optional<TypedEdit> value;
    };
    const auto d = TypedEdit{chart_inputs::kDateEdit, ymd(2024, 3, 5)};
    const auto v = [](const char* t) {
      return TypedEdit{chart_inputs::kValueEdit, core::Decimal::parse(t).value()};
    };
    // Slashed dates are month first, so 3/5/2024 is 5 March. 02/30/2024 is refused, not rolled
    // into March, and a year-first date needs dashes. Outer spaces are ignored, and exponent
    // notation such as 1e3 is no value.
    const Case cases[] = {
        {"2024-03-05", d, std::nullopt},
        {" 03/05/2024 ", d, std::nullopt},
        {"3/5/2024", d, std::nullopt},
        {"5 March 2024", std::nullopt, std::nullopt},
        {"2024/03/05", std::nullopt, std::nullopt},
        {"02/30/2024", std::nullopt, std::nullopt},
        {" 101.5 ", std::nullopt, v("101.5")},
        {"-2.5", std::nullopt, v("-2.5")},
        {"abc", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
      std::vector<TypedEdit> applied;
      // The middle function returns the edit unchanged, so applied shows exactly what was parsed.
      // Both commits read the same text signal, so a refused date must leave the text usable for
      // the value attempt.
      chart_inputs::Commit<TypedEdit> commit{create_signal(std::string(c.text)),
                                             [](const TypedEdit& e) { return e; },
                                             [&](TypedEdit e) { applied.push_back(e); }};
      EXPECT_EQ(chart_inputs::commit_date(commit), c.date.has_value()) << c.text;
      EXPECT_EQ(chart_inputs::commit_value(commit), c.value.has_value()) << c.text;
      // Stays empty when both are refused, which checks that a refusal never reaches apply.
      std::vector<TypedEdit> expected;
      if (c.date) expected.push_back(*c.date);
      if (c.value) expected.push_back(*c.value);
      EXPECT_EQ(applied, expected) << c.text;
    }
    // Enter commits; Enter with a modifier, and other keys, go on without committing.
    core::keymap::KeyChord enter{core::keymap::Key::named(core::keymap::NamedKey::Enter)};
    // Differs from enter in shift alone, so the refusal below can only come from the modifier.
    core::keymap::KeyChord shift_enter = enter;
    shift_enter.shift = true;
    EXPECT_TRUE(chart_inputs::plain_enter(enter));
    EXPECT_FALSE(chart_inputs::plain_enter(shift_enter));
    EXPECT_FALSE(chart_inputs::plain_enter(core::keymap::KeyChord{core::keymap::Key::character('a')}));
  });
}

TEST_F(ChartCallbacks, SmallInputCallbacks) {
  run([] {
    auto width = create_signal(0.0);
    // The width is the second edge minus the first: 940 - 40 = 900.
    chart_inputs::record_width(width, 40, 940);
    EXPECT_EQ(width.get_untracked(), 900);

    std::vector<std::string> broadcasts;
    // Absent flags count as no broadcast, which the first call below relies on.
    const std::function<bool(std::optional<core::keymap::ChordFlags>)> broadcast =
        [](std::optional<core::keymap::ChordFlags> m) { return m && m->shift; };
    // Spells its three inputs into the result, so one string shows what was passed: pane 1 with
    // "x" gives "1x", and pane 2 with "y" and shift held gives "2y*".
    const std::function<std::string(const int&, const std::string&, bool)> edit =
        [](const int& pane, const std::string& v, bool all) {
          return std::to_string(pane) + v + (all ? "*" : "");
        };
    const std::function<void(std::string)> apply = [&](std::string s) { broadcasts.push_back(s); };
    chart_inputs::apply_with_broadcast(broadcast, edit, 1, std::string("x"), apply, std::nullopt);
    chart_inputs::apply_with_broadcast(broadcast, edit, 2, std::string("y"), apply,
                                       core::keymap::ChordFlags{false, false, true, false});
    EXPECT_EQ(broadcasts, (std::vector<std::string>{"1x", "2y*"}));
  });
}

TEST_F(ChartCallbacks, FavouritesToggleInAsciiCase) {
  run([] {
    auto favorites = create_signal(std::vector<std::string>{"MSFT", "AAPL"});
    // Lower-case "aapl" matches the stored "AAPL" and removes it. Toggling again appends the
    // symbol as given, at the end and still in lower case.
    symbol_picker::toggle_favorite("aapl", favorites);
    EXPECT_EQ(favorites.get_untracked(), std::vector<std::string>{"MSFT"});
    symbol_picker::toggle_favorite("aapl", favorites);
    EXPECT_EQ(favorites.get_untracked(), (std::vector<std::string>{"MSFT", "aapl"}));

    auto open = create_signal(true);
    auto query = create_signal(std::string("ap"));
    std::vector<std::string> picked;
    // One pick does three things: hands the result on, closes the picker and empties the query.
    symbol_picker::pick_result<std::string>([&](const std::string& r) { picked.push_back(r); }, open, query,
                                            std::string("AAPL"));
    EXPECT_EQ(picked, std::vector<std::string>{"AAPL"});
    EXPECT_FALSE(open.get_untracked());
    EXPECT_EQ(query.get_untracked(), "");
  });
}

TEST_F(ChartCallbacks, SecurityLabelsFromTheHoldingsRows) {
  auto row = [](const char* id, const char* ticker, std::optional<std::string> name) {
    state::HoldingRow r;
    r.security_id = id;
    r.ticker = ticker;
    r.name = std::move(name);
    return r;
  };
  // Two rows share the id AAPL with different tickers and names; the first one must win.
  const std::vector<state::HoldingRow> rows = {row("AAPL", "AAPL", "Apple Inc."), row("AAPL", "XX", "Other"),
                                               row("VTI", "VTI", std::nullopt),
                                               row("CUSIP1", "", std::nullopt), row("NONAME", "", "Fund")};
  struct Case {
    const char* id;
    resolver::SecurityLabels labels;
  };
  // Ids match by exact case, so "aapl" finds no row and serves as both labels. A missing name
  // falls back to the row's ticker, and an empty ticker falls back to the id for the first label
  // only. CUSIP1 has neither, so it gives "CUSIP1" and an empty name.
  const Case cases[] = {
      {"AAPL", {"AAPL", "Apple Inc."}}, {"aapl", {"aapl", "aapl"}},     {"VTI", {"VTI", "VTI"}},
      {"CUSIP1", {"CUSIP1", ""}},       {"NONAME", {"NONAME", "Fund"}},
  };
  for (const Case& c : cases) EXPECT_EQ(resolver::security_labels(c.id, rows), c.labels) << c.id;
}

}  // namespace chart_callbacks_test
}  // namespace
}  // namespace vek::app
