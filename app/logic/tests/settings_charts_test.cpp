// The Charts section's values through the draft: the rows' starting values and fallbacks, the
// drawings group's restore and a cleared Fibonacci list, the export folder's prompt and the
// workspace export and import hand-offs.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/pages/chart/pane_layout.h"
#include "app/logic/pages/settings/charts.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/support/config/config.h"
#include "app/logic/tests/settings_draft_fixture.h"
#include "app/logic/tests/settings_save.h"
#include "core/config/config.h"
#include "core/config/readers.h"

namespace vek::app::settings {
namespace {
namespace charts_section_test {

// Builds layers that hold a user layer alone. TOML that does not parse leaves that layer empty
// without failing the test, so a mistyped case shows up as fallback values.
core::config::LayeredConfig charts_user_layer(const std::string& toml) {
  core::config::LayeredConfig layers;
  if (auto u = core::config::parse_toml(toml); u.ok()) layers.user = *u;
  return layers;
}

// Reads the whole file as text. A file that cannot be opened gives an empty string, so a caller's
// search for a key then fails instead of throwing.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Finds the row's record by its dotted key. An unknown key marks the test as failed but still
// returns the first record, so the caller can run on; the table therefore must not be empty.
const TextKey& text_key(std::string_view key) {
  for (const TextKey& k : chart_text_keys())
    if (k.key == key) return k;
  ADD_FAILURE() << key;
  return chart_text_keys().front();
}

}  // namespace charts_section_test
using namespace charts_section_test;

// Checks two things for each row: the text the control starts with, and the label its select shows
// for that text. They can differ, because a stored value the select does not offer is kept as it
// is.
TEST(ChartsSection, RowsStartFromTheStoredTextOrTheirFallback) {
  struct Case {
    const char* toml;
    const char* key;
    const char* value;
    const char* label;  // as the select shows it
  };
  // The range rows separate the kinds of fallback: an empty string and the integer 5 both give
  // "1Y", while "MAX" is taken as stored. "renko" is a non-empty string, so it stays the value
  // although the label falls to the first choice, "Line".
  const Case cases[] = {
      {"", "charts.default_type", "line", "Line"},
      {"[charts]\ndefault_type = \"renko\"\n", "charts.default_type", "renko", "Line"},  // kept, first label
      {"[charts]\ndefault_range = \"\"\n", "charts.default_range", "1Y", "1 Year"},
      {"[charts]\ndefault_range = 5\n", "charts.default_range", "1Y", "1 Year"},
      {"[charts]\ndefault_range = \"MAX\"\n", "charts.default_range", "MAX", "Max"},
      {"", "charts.defaults.single_symbol_short_range", "candles", "Candles"},
      {"[charts.defaults]\nmulti_symbol = \"auto\"\n", "charts.defaults.multi_symbol", "auto",
       "Auto (use Default Chart Type)"},
      {"", "charts.defaults.short_range_cutoff", "6M", "6 Months"},
      {"", "charts.indicator_panel.sub_pane_height_pct", "140", "Default (140px)"},
  };
  // Pairs each key with the function that builds its choices. A case whose key is not listed here
  // has its value checked but not its label, so a new key in `cases` needs an entry here too.
  const std::vector<std::pair<std::string_view, const Options& (*)()>> lists = {
      {"charts.default_type", chart_type_options},
      {"charts.default_range", time_range_options},
      {"charts.defaults.single_symbol_short_range", smart_default_options},
      {"charts.defaults.multi_symbol", smart_default_options},
      {"charts.defaults.short_range_cutoff", short_range_cutoff_options},
      {"charts.indicator_panel.sub_pane_height_pct", sub_pane_height_options},
  };
  for (const Case& c : cases) {
    // The text goes from here straight into the label lookup below, so the label is checked
    // against what the row really starts with and not against the expected value.
    const std::string value = starting_text(charts_user_layer(c.toml), text_key(c.key));
    EXPECT_EQ(value, c.value) << c.toml;
    for (const auto& [key, list] : lists) {
      if (key == c.key) {
        EXPECT_EQ(components::current_label(list(), value).label, c.label) << c.toml;
      }
    }
  }
}

// Settings and the chart pane read a switch through one record: a row starts from what a
// fresh chart draws.
TEST(ChartsSection, SwitchesStartFromTheValueTheChartsDraw) {
  struct Case {
    const char* toml;
    config::SwitchKey key;
    bool value;
  };
  // A value of the wrong kind counts as no value: the string "yes" leaves the grid at its built-in
  // true, where the boolean false is obeyed. The Fibonacci switch is the one here whose built-in
  // value is false.
  const Case cases[] = {
      {"", config::kShowGrid, true},
      {"[charts]\nshow_grid = \"yes\"\n", config::kShowGrid, true},
      {"[charts]\nshow_grid = false\n", config::kShowGrid, false},
      {"", config::kCrosshairSync, true},
      {"[charts]\ndefault_crosshair_sync = false\n", config::kCrosshairSync, false},
      {"", config::kClipNonPositive, true},
      {"", config::kFibExtendToEnd, false},
  };
  for (const Case& c : cases) {
    const core::config::LayeredConfig layers = charts_user_layer(c.toml);
    EXPECT_EQ(config::switch_setting(layers, c.key), c.value) << c.key.key << " " << c.toml;
  }
  // Asks the chart pane's own readers the same question with nothing stored. If their answer
  // parted from the first case above, the settings row would show one state and a fresh chart draw
  // another.
  EXPECT_TRUE(chart_pane::show_grid_setting(charts_user_layer("")));
  EXPECT_TRUE(chart_pane::pane_settings(charts_user_layer("")).show_grid);
}

TEST(ChartsSection, DrawingsStartFromTheirKeysWithTheBuiltInsAsFallback) {
  // With no keys stored each field takes its built-in value, and the numbers are already text,
  // because the controls edit text.
  const DrawingFields none = starting_drawings(charts_user_layer(""));
  EXPECT_EQ(none.color.get_untracked(), "");
  EXPECT_EQ(none.width.get_untracked(), "1.5");
  EXPECT_EQ(none.snap.get_untracked(), "bar");
  EXPECT_EQ(none.text_size.get_untracked(), "12");
  EXPECT_EQ(none.fib_levels.get_untracked(), kDefaultFibLevels);
  EXPECT_FALSE(none.extend.get_untracked());

  // The stored numbers are of the other kind than the text they become: the integer 3 is shown as
  // "3.0" and the float 16.0 as "16". The width is written with one decimal and the text size with
  // none, whichever way the file spells them.
  const DrawingFields set = starting_drawings(charts_user_layer(
      "[charts.drawings]\ndefault_color = \"\"\ndefault_width = 3\nsnap = \"None\"\ntext_size_px = 16.0\n"
      "fib = { levels = \"\", extend_to_end = true }\n"));
  EXPECT_EQ(set.color.get_untracked(), "") << "a stored empty colour is kept";
  EXPECT_EQ(set.width.get_untracked(), "3.0");
  EXPECT_EQ(set.snap.get_untracked(), "None") << "kept as stored";
  // The stored "None" is no choice of the select, so the trigger shows the first label while the
  // signal still holds the stored text.
  EXPECT_EQ(components::current_label(snap_options(), set.snap.get_untracked()).label, "Bar");
  EXPECT_EQ(set.text_size.get_untracked(), "16");
  EXPECT_EQ(set.fib_levels.get_untracked(), kDefaultFibLevels) << "an empty list reads as the built-in one";
  EXPECT_TRUE(set.extend.get_untracked());
}

// Adds the drawings group's bound signals to the fixture. Each test calls `build` first, since
// until then `d` has no signals and the draft no bindings.
class ChartsDraft : public SettingsDraftFixture {
 protected:
  // The drawings group's signals over the folder's user.toml, bound as the page binds them.
  void build(const std::string& toml) {
    // Loading comes before binding because it replaces both `live` and `draft`; bindings made
    // earlier would belong to the ones replaced.
    load(toml);
    scope.run([&] {
      // Created inside the test's scope, so the signals and the bindings on them end together when
      // the fixture disposes it.
      d = starting_drawings(live.get_untracked());
      bind_live_text(draft, live, d.color, d.color.get_untracked(), kDrawingColorKey);
      // Each binding gets the signal's own current text as its starting value, so that opening the
      // group counts as no change. For the numbers, the count is the decimals a discard writes
      // back, and the last argument is the value a cleared field stands for.
      bind_live_number(draft, live, d.width, d.width.get_untracked(), kDrawingWidthKey, 1,
                       kDefaultDrawingWidth);
      bind_live_text(draft, live, d.snap, d.snap.get_untracked(), kDrawingSnapKey);
      bind_live_number(draft, live, d.text_size, d.text_size.get_untracked(), kDrawingTextSizeKey, 0,
                       kDefaultDrawingTextSize);
      bind_live_text(draft, live, d.fib_levels, d.fib_levels.get_untracked(), kFibLevelsKey);
      bind_live_switch(draft, live, d.extend, d.extend.get_untracked(), config::kFibExtendToEnd.key);
    });
  }
  DrawingFields d;
};

// The width has no key in any file here, yet a discard still has something to return to: the
// starting "1.5" given when the field was bound.
TEST_F(ChartsDraft, AWidthIsPreviewedAtOnceAndDiscardPutsItBack) {
  build("");
  d.width.set("3.0");
  // A missing key would read as 0, so this also proves that the preview put the key there.
  EXPECT_EQ(core::config::get_f64(live.get_untracked(), kDrawingWidthKey).value_or(0), 3.0);
  discard(draft, live);
  EXPECT_EQ(d.width.get_untracked(), "1.5");
  EXPECT_FALSE(has_unsaved_changes(draft));
}

TEST_F(ChartsDraft, RestoreAfterSixEditsBringsTheBuiltInsBackAndSaveWritesThoseThatDiffer) {
  // Only the colour and the snap are stored, with values that differ from the built-ins; the other
  // four fields start from their built-ins.
  build("[charts.drawings]\ndefault_color = \"#ff0000\"\nsnap = \"price\"\n");
  d.color.set("#00ff00");
  d.width.set("2.0");
  d.snap.set("off");
  d.text_size.set("16");
  d.fib_levels.set("0.5");
  d.extend.set(true);
  // Restoring goes to the built-in values and not to the saved ones: the colour ends empty, where
  // a discard would have put "#ff0000" back. It edits the fields like a person would, so the draft
  // still needs a save.
  restore_drawing_defaults(d);
  EXPECT_EQ(d.color.get_untracked(), "");
  EXPECT_EQ(d.width.get_untracked(), "1.5");
  EXPECT_EQ(d.snap.get_untracked(), "bar");
  EXPECT_EQ(d.text_size.get_untracked(), "12");
  EXPECT_EQ(d.fib_levels.get_untracked(), kDefaultFibLevels);
  EXPECT_FALSE(d.extend.get_untracked());
  EXPECT_TRUE(has_unsaved_changes(draft)) << "the colour and the snap differ from the saved ones";
  // The returned list holds one line for each key that could not be written, so an empty one means
  // the save went through.
  ASSERT_TRUE(save_into(draft, dir.path()).empty());
  const std::string text = read_file(dir / "user.toml");
  // The empty colour has to be written out. Left alone, the file would keep "#ff0000" and the next
  // load would bring the red back.
  EXPECT_NE(text.find("default_color = \"\""), std::string::npos) << text;
  EXPECT_NE(text.find("snap = \"bar\""), std::string::npos) << text;
}

TEST_F(ChartsDraft, AClearedFibonacciListIsRecordedEmpty) {
  build("");
  d.fib_levels.set("");
  ASSERT_TRUE(save_into(draft, dir.path()).empty());
  // The "x" tells a missing key from a stored empty one. The empty text is what gets saved, and
  // starting_drawings later reads it as the built-in list.
  EXPECT_EQ(core::config::get_string(config::load_or_empty(dir.path()), kFibLevelsKey).value_or("x"), "");
}

// Records what a panel was asked and answers with the queued folder.
class FolderChooser final : public platform::FileChooser {
 public:
  // Empty until a test sets it, which stands for a panel the person cancelled.
  std::optional<std::filesystem::path> answer;
  std::string title;
  std::optional<std::filesystem::path> save_file(const std::string&) override { return std::nullopt; }
  std::optional<std::filesystem::path> folder_panel(const platform::FilePanel& panel) override {
    // Kept before answering, so the title can be checked for a cancelled panel as well.
    title = panel.title;
    return answer;
  }
};

TEST(ChartsWorkspaces, TheFolderBoxAndTheHandOffsToTheJobs) {
  auto scope = reactive::Scope::root().child();
  scope.run([&] {
    auto folder = reactive::create_signal(std::string());
    // An empty folder means none was chosen, and the box then shows its prompt instead of a path.
    EXPECT_EQ(export_folder_text(folder.get_untracked()), "Choose folder\u2026 (system default)");
    FolderChooser chooser;
    choose_export_folder(&chooser, folder);
    EXPECT_EQ(chooser.title, "Choose Export Directory");
    EXPECT_EQ(folder.get_untracked(), "") << "a cancelled panel changes nothing";
    chooser.answer = std::filesystem::path("/home/x/Charts");
    choose_export_folder(&chooser, folder);
    EXPECT_EQ(export_folder_text(folder.get_untracked()), "/home/x/Charts");

    std::vector<std::string> calls;
    // The job appends to a local vector by reference, and the test reads it right after the calls,
    // so it relies on the hand-offs calling the job directly.
    auto job = std::make_shared<
        const std::function<void(const core::WorkspaceId&, const std::string&, const std::string&)>>(
        [&](const core::WorkspaceId& id, const std::string& name, const std::string& start) {
          calls.push_back(id.str() + "|" + name + "|" + start);
        });
    // The suggested file name comes from the workspace's name: "Tech & Growth!" becomes
    // "tech-growth". A name of symbols alone, such as "***", leaves nothing to use, so the id
    // takes its place and two such workspaces still get different names.
    export_saved_workspace(job, {core::WorkspaceId("ws-1"), "Tech & Growth!", {}}, folder.get_untracked());
    export_saved_workspace(job, {core::WorkspaceId("ws-2"), "***", {}}, "");
    export_saved_workspace(job, {core::WorkspaceId("ws-3"), "***", {}}, "");
    // Without a job the export does nothing: the list below has three entries for four calls.
    export_saved_workspace(nullptr, {core::WorkspaceId("ws-4"), "x", {}}, "");
    EXPECT_EQ(calls, (std::vector<std::string>{"ws-1|tech-growth.toml|/home/x/Charts",
                                               "ws-2|workspace-ws-2.toml|", "ws-3|workspace-ws-3.toml|"}));
    // Starts as "none" so that a call with an empty start folder can be told from no call at all.
    std::string imported = "none";
    import_saved_workspace(std::make_shared<const std::function<void(const std::string&)>>(
                               [&](const std::string& start) { imported = start; }),
                           "");
    EXPECT_EQ(imported, "");
    // A missing import job must be passed over just as quietly as a missing export job.
    import_saved_workspace(nullptr, "/x");
  });
  scope.dispose();
}

}  // namespace
}  // namespace vek::app::settings
