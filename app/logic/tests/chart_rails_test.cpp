/*
 * Checks the chart page's tool rail, colour swatches, layout icons, export file name and
 * chart-type menu by calling their functions directly, with nothing drawn. Tests that change state
 * run their body inside a reactive scope and read the signals back untracked. Callbacks are local
 * lambdas that count or record, so a test sees both the new signal value and what was handed
 * outward. Expected key names follow the built-in default keymap, so changing those bindings
 * changes the texts expected here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/chart/shell/chart_type_menu.h"
#include "app/logic/pages/chart/shell/rails.h"
#include "app/logic/pages/chart/workspace.h"
#include "core/keymap/builtin.h"
#include "reactive/reactive.h"

namespace vek::app {
namespace {

namespace cs = chart_shell;
namespace dt = drawing_toolbar;
namespace ctm = chart_type_menu;
using core::ChartType;
using AnchorKind = core::BaselineAnchor::Kind;

core::keymap::Keymap default_keymap() {
  // Both the lookup and the parse result are unwrapped unchecked: the tests that call this rely on
  // a built-in keymap named "default" that exists and parses.
  return core::keymap::parse_toml(*core::keymap::builtin_text("default")).value();
}

struct ChartRailSignals : ::testing::Test {
  // gtest builds a new fixture object for every test, so signals created in one test's scope are
  // not shared with the next.
  reactive::Scope scope = reactive::Scope::root().child();
};

TEST(ChartRails, ToolTooltipsNameTheBoundKeyOrTheToolAlone) {
  const core::keymap::Keymap keymap = default_keymap();
  // Indexed by tool number, so tool 7 expects X and tool 8 expects M. Entry 0 is null because tool
  // 0 takes the other branch below. A new tool needs an entry here as well.
  const char* keys[] = {nullptr, "L", "H", "V", "R", "C", "F", "X", "M"};
  for (const dt::ToolRecord& tool : dt::kTools) {
    SCOPED_TRACE(std::string(tool.name));
    const std::string text = dt::shortcut_tooltip_text(tool.name, dt::tool_action(tool.tool), keymap);
    if (tool.tool == 0) {
      // The cursor's key is looked up, not spelled out, so this branch checks the joining of name
      // and key whatever text the key has. The ASSERT must come before the optional is
      // dereferenced.
      const auto escape = keymap::shortcut_for_action(dt::tool_action(0), keymap.bindings);
      ASSERT_TRUE(escape.has_value());
      EXPECT_EQ(text, "Cursor · " + *escape);
    } else {
      EXPECT_EQ(text, std::string(tool.name) + " · " + keys[tool.tool]);
    }
  }
  EXPECT_EQ(dt::shortcut_tooltip_text("Trend line", dt::tool_action(1), keymap), "Trend line · L");
  // Bindings removed: the bare names.
  core::keymap::Keymap bare;
  // Both kinds have to go, because the loop below expects the bare name for tool 0 as well as for
  // the drawing tools. The other bindings stay, which shows that an unrelated key never ends up in
  // a tool's tooltip.
  for (const auto& b : keymap.bindings)
    if (b.action.kind != core::keymap::KeymapAction::Kind::ChartDrawTool &&
        b.action.kind != core::keymap::KeymapAction::Kind::ChartClearTool)
      bare.bindings.push_back(b);
  for (const dt::ToolRecord& tool : dt::kTools)
    EXPECT_EQ(dt::shortcut_tooltip_text(tool.name, dt::tool_action(tool.tool), bare), tool.name);
}

TEST(ChartRails, HexColoursReadSixDigitsAfterAnyHashes) {
  const core::theme::Color teal{0x3b, 0x82, 0xf6, 255};
  // Outer spaces go first, then any leading hashes, and exactly six hex digits of either case must
  // remain. Five or eight digits are refused, and "# 3b82f6" fails because the space after the
  // hash is not trimmed.
  const std::pair<const char*, std::optional<core::theme::Color>> cases[] = {
      {"#3b82f6", teal},          {"3B82F6", teal},         {"##3b82f6", teal},
      {"  #3B82F6\t", teal},      {"#3b82f", std::nullopt}, {"#3b82f6ff", std::nullopt},
      {"", std::nullopt},         {"   ", std::nullopt},    {"#3g82f6", std::nullopt},
      {"# 3b82f6", std::nullopt},
  };
  for (const auto& [text, want] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(theme::parse_hex_color(text), want);
  }
}

TEST_F(ChartRailSignals, TheLastToolChosenIsTheOnlyOneActive) {
  scope.run([] {
    auto active = reactive::create_signal<uint8_t>(0);
    // One number holds the choice, so picking a tool replaces the last one with no separate
    // switch-off: 7 and then 0 leaves 0.
    dt::choose_tool(active, 7);
    dt::choose_tool(active, 0);
    EXPECT_EQ(active.get_untracked(), 0);
    dt::choose_tool(active, 6);
    dt::choose_tool(active, 6);  // the active tool stays active
    EXPECT_EQ(active.get_untracked(), 6);
  });
}

TEST(ChartRails, StubGlyphAndFloatingPlace) {
  EXPECT_EQ(cs::stub_glyph(0), "↖");
  EXPECT_EQ(cs::stub_glyph(6), "F");
  EXPECT_EQ(cs::stub_glyph(8), "⇔");
  // A number far beyond the tools still gets a glyph, the same one as tool 8.
  EXPECT_EQ(cs::stub_glyph(200), "⇔");
  // The tool rail's copy opens to the stub's left, its card 4 px apart, but keeps 8 px from
  // the window's edge however near it the stub is.
  components::PopoverOptions left;
  left.open_left = true;
  const double w = cs::kFloatingWidth;
  // The window is tall enough not to matter: a copy opened at y 192 ends at 492, well above 800,
  // so only the left edge can move it.
  const components::PopoverSize copy{w, 300}, window{1000, 800};
  // The expected x is stub_x - w - 4, but at least 8. A stub at w + 12 gives exactly 8, w + 13
  // gives 9, and 30 or 0 would go negative or too near the edge and stop at 8.
  for (const auto& [stub_x, want] :
       {std::pair{800.0, 800.0 - w - 4}, {w + 12, 8.0}, {w + 13, 9.0}, {30.0, 8.0}, {0.0, 8.0}}) {
    // The first position knows only the width, the placed one the full size. They have to agree on
    // x, or the copy would shift sideways once measured.
    EXPECT_EQ(components::initial_popover_position({stub_x, 156, 44, 32}, left, w).x, want) << stub_x;
    const auto placed = components::place_popover({stub_x, 156, 44, 32}, left, copy, window);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->x, want) << stub_x;
    // Stub top 156 plus its height 32 plus the 4 px gap.
    EXPECT_EQ(placed->y, 192);
  }
}

TEST_F(ChartRailSignals, CollapseThenExpandWritesUnderTheRailsOwnKey) {
  scope.run([] {
    auto collapsed = reactive::create_signal(false);
    std::vector<std::pair<std::string, std::string>> writes;
    cs::SettingWriter writer = [&](const std::string& k, const std::string& v) { writes.emplace_back(k, v); };
    cs::collapse_rail(collapsed, cs::Rail::Drawings, writer);
    EXPECT_TRUE(collapsed.get_untracked());
    cs::expand_rail(collapsed, cs::Rail::Drawings, writer);
    EXPECT_FALSE(collapsed.get_untracked());
    // Flags are stored as the words true and false under one key per rail, so the later write
    // replaces the earlier.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"chart.rail.drawings_collapsed", "true"}, {"chart.rail.drawings_collapsed", "false"}};
    EXPECT_EQ(writes, want);
    // Without a writer the flag changes in memory only.
    cs::collapse_rail(collapsed, cs::Rail::Tools, nullptr);
    EXPECT_TRUE(collapsed.get_untracked());
    // A click on a rail already collapsed writes again: the action never reads the flag.
    writes.clear();
    cs::collapse_rail(collapsed, cs::Rail::Tools, writer);
    EXPECT_TRUE(collapsed.get_untracked());
    EXPECT_EQ(writes,
              (std::vector<std::pair<std::string, std::string>>{{"chart.rail.tools_collapsed", "true"}}));
  });
}

TEST_F(ChartRailSignals, SwatchesStoreTheirTextAndApplyOnce) {
  scope.run([] {
    auto color = reactive::create_signal(std::optional<std::string>("#10B981"));
    int applied = 0, closed = 0;
    // The apply action sits behind a shared pointer, which lets a null pointer mean that there is
    // none, as in the last call below.
    auto apply = std::make_shared<const std::function<void()>>([&] { ++applied; });
    auto close = [&] { ++closed; };
    cs::choose_swatch(cs::kSwatches[1], color, apply, close);
    EXPECT_EQ(color.get_untracked(), std::optional<std::string>("#EF4444"));
    // Default stores none, not an empty text, and still applies.
    cs::choose_swatch(cs::kSwatches[6], color, apply, close);
    EXPECT_EQ(color.get_untracked(), std::nullopt);
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(closed, 2);
    // No apply action: the colour changes and the list closes.
    cs::choose_swatch(cs::kSwatches[4], color, nullptr, close);
    EXPECT_EQ(color.get_untracked(), std::optional<std::string>("#8B5CF6"));
    EXPECT_EQ(closed, 3);
  });
  for (const cs::Swatch& s : cs::kSwatches) {
    // The Default swatch has no text, so there is nothing to parse.
    if (!s.text) continue;
    SCOPED_TRACE(std::string(s.name));
    EXPECT_TRUE(theme::parse_hex_color(*s.text).has_value());
    // Swatch texts keep to upper-case hex letters, although the parser would take either case.
    for (char c : *s.text) EXPECT_FALSE(c >= 'a' && c <= 'f');
  }
}

TEST(ChartRails, OnlyTheOpenTabIsHighlightedAndIconsFollowThePreset) {
  using state::InspectorTab;
  // The flag must be true and the two tabs equal. The next two lines break one condition each.
  EXPECT_TRUE(cs::inspector_button_selected(true, InspectorTab::Events, InspectorTab::Events));
  EXPECT_FALSE(cs::inspector_button_selected(false, InspectorTab::Events, InspectorTab::Events));
  EXPECT_FALSE(cs::inspector_button_selected(true, InspectorTab::Objects, InspectorTab::Events));
  using L = core::LayoutPreset;
  using Cells = std::vector<std::vector<uint8_t>>;
  // The numbers add up to the panes in the layout: 1, then 1 + 2 = 3, then 1 + 1 + 1 + 1 = 4.
  EXPECT_EQ(cs::layout_icon_cells(L::Single), (Cells{{1}}));
  EXPECT_EQ(cs::layout_icon_cells(L::Three), (Cells{{1, 2}}));
  EXPECT_EQ(cs::layout_icon_cells(L::TwoByTwo), (Cells{{1, 1}, {1, 1}}));
}

TEST(ChartRails, TheSaveButtonProposesTheNamesSlugOrTheId) {
  std::vector<std::string> files;
  auto exporter = std::make_shared<
      const std::function<void(const core::WorkspaceId&, const std::string&, const std::string&)>>(
      [&](const core::WorkspaceId&, const std::string& file, const std::string&) { files.push_back(file); });
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-7");
  ws.name = "My Tech / AI 2024!";
  // Letters are lowered and a run of other characters becomes one hyphen, with none left at the
  // end: " / " turns into a single "-" and the "!" disappears.
  workspace::export_file_name(ws, exporter, std::nullopt);
  // No letter or digit is left to build a slug from, so the name falls back to "workspace-" and
  // the id.
  ws.name = "!! / ?";
  workspace::export_file_name(ws, exporter, std::nullopt);
  EXPECT_EQ(files, (std::vector<std::string>{"my-tech-ai-2024.toml", "workspace-ws-7.toml"}));
}

// --- the chart-type menu ---------------------------------------------------------------------

core::ChartWorkspace workspace_of(std::vector<std::pair<ChartType, size_t>> panes) {
  core::ChartWorkspace ws;
  for (const auto& [type, subjects] : panes) {
    core::Pane p;
    p.chart_type = type;
    // Only the number of subjects matters to the tests; a count of 2 gives S0 and S1.
    for (size_t i = 0; i < subjects; ++i)
      p.symbols.push_back({core::PaneSubject::Kind::Ticker, "S" + std::to_string(i)});
    ws.panes.push_back(std::move(p));
  }
  return ws;
}

TEST(ChartTypeMenu, TwoSubjectsDimAllButTheLineTypes) {
  for (size_t subjects : {size_t{0}, size_t{1}, size_t{2}, size_t{3}}) {
    size_t dimmed = 0;
    for (const ChartType& row : ctm::kRows) dimmed += ctm::row_disabled(row, subjects) ? 1 : 0;
    // The limit lies between one and two subjects: 0 and 1 dim nothing, 2 and 3 dim the same six
    // rows.
    EXPECT_EQ(dimmed, subjects > 1 ? 6u : 0u) << subjects;
  }
  EXPECT_FALSE(ctm::row_disabled(ctm::kRows[0], 2));
  EXPECT_FALSE(ctm::row_disabled(ctm::kRows[5], 2));
}

TEST(ChartTypeMenu, TheButtonShowsTheSelectedPanesType) {
  const ChartType baseline_value = ctm::baseline({AnchorKind::Value, {}, core::dec("100")});
  const auto ws = workspace_of({{{ChartType::Kind::LogLine, {}}, 1}, {baseline_value, 1}});
  // Line is the fallback both without a workspace and for index 2, which is past the two panes
  // built above.
  EXPECT_EQ(ctm::type_label(ctm::pane_type(std::nullopt, 0)), "Line");
  EXPECT_EQ(ctm::type_label(ctm::pane_type(ws, 0)), "Log Line");
  EXPECT_EQ(ctm::type_label(ctm::pane_type(ws, 1)), "Baseline");
  EXPECT_EQ(ctm::type_label(ctm::pane_type(ws, 2)), "Line");
  EXPECT_EQ(ctm::pane_subjects(ws, 2), 0u);
  // No workspace: Line is the highlighted row; a value-anchored Baseline highlights none.
  size_t lit = 0;
  for (const ChartType& row : ctm::kRows) lit += ctm::row_selected(row, ctm::pane_type(std::nullopt, 0));
  EXPECT_EQ(lit, 1u);
  EXPECT_TRUE(ctm::row_selected(ctm::kRows[0], ctm::pane_type(std::nullopt, 0)));
  for (const ChartType& row : ctm::kRows) EXPECT_FALSE(ctm::row_selected(row, baseline_value));
}

TEST(ChartTypeMenu, TheTooltipNamesTheCycleKey) {
  const core::keymap::Keymap keymap = default_keymap();
  EXPECT_EQ(ctm::button_tooltip(keymap), "Chart type · T");
  // With no binding the separator goes too, not just the key.
  EXPECT_EQ(ctm::button_tooltip(core::keymap::Keymap{}), "Chart type");
}

TEST_F(ChartRailSignals, RowClicksChooseOpenTheAnchorPageOrDoNothing) {
  scope.run([] {
    auto page = reactive::create_signal(false);
    std::vector<ChartType> chosen;
    int closed = 0;
    auto choose = [&](const ChartType& t) { chosen.push_back(t); };
    auto close = [&] { ++closed; };
    // Row 1 is dimmed for two subjects, so this click reaches neither callback. The empty list and
    // zero count below cover it together with the anchor click.
    EXPECT_EQ(ctm::click_row(ctm::kRows[1], 2, page, choose, close), ctm::RowClick::Ignored);
    // Row 4 needs an anchor first, so the click only turns the page signal on and the menu stays
    // open.
    EXPECT_EQ(ctm::click_row(ctm::kRows[4], 1, page, choose, close), ctm::RowClick::AnchorPage);
    EXPECT_TRUE(page.get_untracked());
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(ctm::click_row(ctm::kRows[1], 1, page, choose, close), ctm::RowClick::Chosen);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].kind, ChartType::Kind::Candlestick);
    EXPECT_EQ(closed, 1);
  });
}

TEST_F(ChartRailSignals, AnchorEditorsToggleAndCommitWhatReads) {
  scope.run([] {
    auto mode = reactive::create_signal<uint8_t>(ctm::kNoEditor);
    ctm::toggle_editor(mode, ctm::kDateEditor);
    ctm::toggle_editor(mode, ctm::kDateEditor);
    EXPECT_EQ(mode.get_untracked(), ctm::kNoEditor);
    // One signal holds the open editor, so opening the value editor replaces the date editor
    // without closing it first.
    ctm::toggle_editor(mode, ctm::kDateEditor);
    ctm::toggle_editor(mode, ctm::kValueEditor);
    EXPECT_EQ(mode.get_untracked(), ctm::kValueEditor);
  });
  std::vector<ChartType> picked;
  int closed = 0;
  auto pick = [&](const ChartType& t) { picked.push_back(t); };
  auto close = [&] { ++closed; };
  const core::Date march15 = core::parse_date("2024-03-15").value();
  for (const char* text : {" 2024-03-15 ", "03/15/2024"}) {
    picked.clear();
    EXPECT_TRUE(ctm::commit_date(text, pick, close)) << text;
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], ctm::baseline({AnchorKind::ExactDate, march15, {}}));
  }
  // A refused text returns false and calls neither callback, which is why closed is still 2 after
  // these three.
  for (const char* text : {"15.03.2024", "", "soon"})
    EXPECT_FALSE(ctm::commit_date(text, pick, close)) << text;
  EXPECT_EQ(closed, 2);
  picked.clear();
  EXPECT_TRUE(ctm::commit_value("100", pick, close));
  EXPECT_TRUE(ctm::commit_value(" 99.5 ", pick, close));
  for (const char* text : {"", "abc"}) EXPECT_FALSE(ctm::commit_value(text, pick, close)) << text;
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(picked[0].anchor.value, core::dec("100"));
  EXPECT_EQ(picked[1].anchor.value, core::dec("99.5"));
  EXPECT_EQ(closed, 4);
  // Range start and first bar pick and close the whole menu.
  ctm::pick_anchor(AnchorKind::FirstBar, pick, close);
  // An anchor that needs no date or value leaves both empty.
  EXPECT_EQ(picked.back(), ctm::baseline({AnchorKind::FirstBar, {}, {}}));
  EXPECT_EQ(closed, 5);
}

}  // namespace
}  // namespace vek::app
