/*
 * Checks the words people read for keymap actions and key presses, and how the window's keymap is
 * put together from its layers. The title tests build actions with the KeymapAction factories and
 * compare both the name and argument a keymap file uses and the title shown. The display test
 * turns chords into hint text. The layering test writes configuration files into a temporary home
 * and calls load_configured after each change, so its steps depend on the files that earlier steps
 * left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/keymap/action_titles.h"
#include "log/log.h"

namespace vek::app::palette {
namespace {

using core::ChartType;
// Named apart from the palette's own CycleDirection, which a test beside this one in its
// batch brings in.
using KeyCycle = core::keymap::CycleDirection;
using core::keymap::DrawTool;
using core::keymap::KeymapAction;
using core::keymap::PaneDirection;
using Kind = core::keymap::KeymapAction::Kind;

// Sets the kind alone; the rest of the ChartType, such as the baseline anchor, keeps its defaults.
ChartType at_type(ChartType::Kind kind) {
  ChartType t;
  t.kind = kind;
  return t;
}

// Every action with the name and argument a keymap file writes and the title people read.
TEST(ActionTitles, EveryActionHasItsTitleBesideItsFileName) {
  const auto plain = [](Kind k) { return KeymapAction::plain(k); };
  const auto text = [](Kind k, std::string t) { return KeymapAction::with_text(k, std::move(t)); };
  // An empty arg means that the file writes the action without an argument. A cycle or pane
  // direction is part of the name instead, as in "ChartCycleRangeBackward", while texts, chart
  // types and drawing tools go into arg in their file spelling, such as "hollow_candles".
  struct Row {
    KeymapAction action;
    const char* name;
    std::optional<std::string> arg;
    const char* title;
  };
  // A title cannot be worked out from the file name: SyncNow reads "Refresh Prices" and
  // SaveWorkspace reads "Export Workspace". Texts are treated in three ways. OpenView and Custom
  // show the text alone, OpenSettingsCategory puts "Settings: " before it, and actions such as
  // OpenTag, OpenNote and RecallSavedView leave it out, so an id like "t-1" does not reach the
  // reader.
  const Row rows[] = {
      {text(Kind::OpenView, "Accounts"), "OpenView", "Accounts", "Accounts"},
      {plain(Kind::NavigateBack), "NavigateBack", {}, "Navigate Back"},
      {plain(Kind::NavigateForward), "NavigateForward", {}, "Navigate Forward"},
      {plain(Kind::TogglePalette), "TogglePalette", {}, "Command Palette"},
      {plain(Kind::ClosePalette), "ClosePalette", {}, "Close Palette"},
      {plain(Kind::TogglePaletteSymbols), "TogglePaletteSymbols", {}, "Symbol Search"},
      {plain(Kind::ChartOpenSymbolPicker), "ChartOpenSymbolPicker", {}, "Add Symbol to Chart"},
      {plain(Kind::ToggleSidebar), "ToggleSidebar", {}, "Toggle Sidebar"},
      {plain(Kind::ToggleActivityLog), "ToggleActivityLog", {}, "Toggle Activity Log"},
      {plain(Kind::CustomizeOverview), "CustomizeOverview", {}, "Customize Overview"},
      {plain(Kind::SyncNow), "SyncNow", {}, "Refresh Prices"},
      {plain(Kind::ChartAddSymbol), "ChartAddSymbol", {}, "Add Symbol"},
      {KeymapAction::cycle(Kind::ChartCycleRange, KeyCycle::Backward),
       "ChartCycleRangeBackward",
       {},
       "Cycle Chart Range"},
      {KeymapAction::pane(Kind::ChartSelectPane, PaneDirection::Left),
       "ChartSelectPaneLeft",
       {},
       "Select Chart Pane"},
      {KeymapAction::pane(Kind::ChartExtendSelection, PaneDirection::Up),
       "ChartExtendSelectionUp",
       {},
       "Extend Pane Selection"},
      {plain(Kind::ChartToggleIndicatorPanel), "ChartToggleIndicatorPanel", {}, "Toggle Indicator Panel"},
      {KeymapAction::chart_type(at_type(ChartType::Kind::HollowCandlestick)), "ChartSetType",
       "hollow_candles", "Chart Type: Hollow Candles"},
      {KeymapAction::cycle(Kind::ChartCycleType, KeyCycle::Forward),
       "ChartCycleTypeForward",
       {},
       "Cycle Chart Type"},
      {plain(Kind::ChartCycleNormalize), "ChartCycleNormalize", {}, "Cycle Normalize Mode"},
      {KeymapAction::cycle(Kind::ChartCycleTab, KeyCycle::Forward),
       "ChartCycleTabForward",
       {},
       "Next Chart Tab"},
      {KeymapAction::draw_tool(DrawTool::TrendLine), "ChartDrawTool", "trendline", "Drawing: Trend Line"},
      {plain(Kind::ChartClearTool), "ChartClearTool", {}, "Drawing: Clear Tool"},
      {plain(Kind::ChartDeleteSelectedDrawing), "ChartDeleteSelectedDrawing", {}, "Drawing: Delete Selected"},
      {plain(Kind::ChartCopyDrawings), "ChartCopyDrawings", {}, "Drawing: Copy"},
      {plain(Kind::ChartPasteDrawings), "ChartPasteDrawings", {}, "Drawing: Paste"},
      {plain(Kind::ChartUndoDrawing), "ChartUndoDrawing", {}, "Drawing: Undo"},
      {plain(Kind::ChartRedoDrawing), "ChartRedoDrawing", {}, "Drawing: Redo"},
      {plain(Kind::ListRowUp), "ListRowUp", {}, "List: Move Up"},
      {plain(Kind::ListRowDown), "ListRowDown", {}, "List: Move Down"},
      {plain(Kind::ListRowTop), "ListRowTop", {}, "List: Jump to Top"},
      {plain(Kind::ListRowBottom), "ListRowBottom", {}, "List: Jump to Bottom"},
      {plain(Kind::ListRowOpen), "ListRowOpen", {}, "List: Open Row"},
      {plain(Kind::ListRowOpenChart), "ListRowOpenChart", {}, "List: Open Row in Chart"},
      {plain(Kind::ListRowContextMenu), "ListRowContextMenu", {}, "List: Row Menu"},
      {plain(Kind::ListRowLeft), "ListRowLeft", {}, "List: Move Left"},
      {plain(Kind::ListRowRight), "ListRowRight", {}, "List: Move Right"},
      {plain(Kind::ListPageDown), "ListPageDown", {}, "List: Page Down"},
      {plain(Kind::ListPageUp), "ListPageUp", {}, "List: Page Up"},
      {plain(Kind::ListHalfPageDown), "ListHalfPageDown", {}, "List: Half Page Down"},
      {plain(Kind::ListHalfPageUp), "ListHalfPageUp", {}, "List: Half Page Up"},
      {plain(Kind::ListClearFocus), "ListClearFocus", {}, "List: Clear Focus"},
      {plain(Kind::HoldingsCloseDrawer), "HoldingsCloseDrawer", {}, "Holdings: Close Drawer"},
      {plain(Kind::FilterFocus), "FilterFocus", {}, "Focus Filter"},
      {plain(Kind::SaveHoldingsView), "SaveHoldingsView", {}, "Holdings: Save View"},
      {text(Kind::RecallSavedView, "v1"), "RecallSavedView", "v1", "Holdings: Recall Saved View"},
      {text(Kind::ToggleUiPref, "overview.metrics:ytd"), "ToggleUiPref", "overview.metrics:ytd",
       "Toggle UI Preference"},
      {text(Kind::ResetUiPrefs, "security.modules"), "ResetUiPrefs", "security.modules",
       "Reset UI Preferences"},
      {plain(Kind::ToggleAmountVisibility), "ToggleAmountVisibility", {}, "Toggle Privacy"},
      {plain(Kind::ImportCsv), "ImportCsv", {}, "Import statement (CSV or OFX)"},
      {plain(Kind::ImportCommit), "ImportCommit", {}, "Import: Commit"},
      {plain(Kind::ImportCancel), "ImportCancel", {}, "Import: Cancel"},
      {plain(Kind::AddAccount), "AddAccount", {}, "Add account manually"},
      {plain(Kind::OpenWorkspace), "OpenWorkspace", {}, "Open Workspace"},
      {plain(Kind::NewWorkspace), "NewWorkspace", {}, "New Workspace"},
      {plain(Kind::SaveWorkspace), "SaveWorkspace", {}, "Export Workspace"},
      {plain(Kind::ClearSessionFilter), "ClearSessionFilter", {}, "Clear Session Filter"},
      {plain(Kind::AllocationBreadcrumbBack), "AllocationBreadcrumbBack", {}, "Allocation: Breadcrumb Back"},
      {plain(Kind::ReplayOnboarding), "ReplayOnboarding", {}, "Replay Onboarding"},
      {plain(Kind::OpenTagPicker), "OpenTagPicker", {}, "Tag Selected Holding"},
      {text(Kind::OpenTag, "t-1"), "OpenTag", "t-1", "Open Tag"},
      {text(Kind::OpenSettingsCategory, "AI Agents"), "OpenSettingsCategory", "AI Agents",
       "Settings: AI Agents"},
      {plain(Kind::OpenThemePicker), "OpenThemePicker", {}, "Theme"},
      {plain(Kind::ChartToggleTradeMarkers), "ChartToggleTradeMarkers", {}, "Chart: Toggle Trade Markers"},
      {plain(Kind::ChartToggleDividendMarkers),
       "ChartToggleDividendMarkers",
       {},
       "Chart: Toggle Dividend Markers"},
      {plain(Kind::ChartToggleEarningsBadges),
       "ChartToggleEarningsBadges",
       {},
       "Chart: Toggle Earnings Badges"},
      {plain(Kind::ChartToggleSplitBadges), "ChartToggleSplitBadges", {}, "Chart: Toggle Split Badges"},
      {plain(Kind::ChartToggleFilingBadges), "ChartToggleFilingBadges", {}, "Chart: Toggle Filing Badges"},
      {plain(Kind::ChartOpenIndicators), "ChartOpenIndicators", {}, "Chart: Open Indicators"},
      {plain(Kind::ChartOpenEvents), "ChartOpenEvents", {}, "Chart: Open Events"},
      {plain(Kind::ChartOpenObjects), "ChartOpenObjects", {}, "Chart: Open Objects"},
      {plain(Kind::ChartToggleFocusMode), "ChartToggleFocusMode", {}, "Chart: Toggle Focus Mode"},
      {plain(Kind::ChartPinNoteOnDate), "ChartPinNoteOnDate", {}, "Chart: Pin Note on Date"},
      {plain(Kind::ChartToggleMyNotes), "ChartToggleMyNotes", {}, "Chart: Toggle My Notes"},
      {text(Kind::OpenNote, "ue-1"), "OpenNote", "ue-1", "Open Note"},
      {plain(Kind::NotesToggleReadingView), "NotesToggleReadingView", {}, "Notes: Toggle Reading View"},
      {plain(Kind::NotesToggleList), "NotesToggleList", {}, "Notes: Toggle List Pane"},
      {plain(Kind::NotesSaveNow), "NotesSaveNow", {}, "Notes: Save Now"},
      {plain(Kind::NotesFocusProperties), "NotesFocusProperties", {}, "Notes: Focus Properties"},
      {plain(Kind::NotesAddLink), "NotesAddLink", {}, "Notes: Add Link"},
      {plain(Kind::SettingsSave), "SettingsSave", {}, "Settings: Save Changes"},
      {plain(Kind::RunToastAction), "RunToastAction", {}, "Run Toast Action"},
      {text(Kind::Custom, "My macro"), "Custom", "My macro", "My macro"},
  };
  std::set<Kind> kinds;
  for (const Row& r : rows) {
    const auto named = core::keymap::action_toml_name(r.action);
    EXPECT_EQ(named.name, r.name);
    EXPECT_EQ(named.arg, r.arg) << r.name;
    EXPECT_EQ(action_title(r.action), r.title) << r.name;
    kinds.insert(r.action.kind);
  }
  // The set holds a kind once however many rows use it, so its size reaches kCount only when every
  // kind has a row. A kind added to the enum without one fails here.
  EXPECT_EQ(kinds.size(), KeymapAction::kCount);
  // Actions without text never have an empty title, whatever their payload.
  for (size_t k = 0; k < KeymapAction::kCount; ++k) {
    // The cast relies on the kinds being numbered from 0 to kCount - 1 without gaps.
    const auto kind = static_cast<Kind>(k);
    // The title of these two is their own text, and plain gives them none, so an empty title is
    // right for them.
    if (kind == Kind::OpenView || kind == Kind::Custom) continue;
    // plain also builds kinds that normally carry a payload, such as ChartSetType or
    // ChartCycleTab, without setting one. Their titles still have to say something.
    EXPECT_FALSE(action_title(KeymapAction::plain(kind)).empty()) << core::keymap::action_kind_name(kind);
  }
}

TEST(ActionTitles, PayloadsThatShareOrSplitATitle) {
  core::ChartType on_date = at_type(ChartType::Kind::Baseline);
  // The anchor changes what the baseline is measured from, not what the chart type is called, so
  // both baseline actions read the same.
  on_date.anchor.kind = core::BaselineAnchor::Kind::ExactDate;
  EXPECT_EQ(action_title(KeymapAction::chart_type(on_date)), "Chart Type: Baseline");
  EXPECT_EQ(action_title(KeymapAction::chart_type(at_type(ChartType::Kind::Baseline))),
            "Chart Type: Baseline");
  EXPECT_EQ(action_title(KeymapAction::chart_type(at_type(ChartType::Kind::Ohlc))), "Chart Type: OHLC");
  // The chart tab is the cycle whose title depends on direction: forward reads "Next Chart Tab" in
  // the table above, backward "Previous Chart Tab". The range cycle below has one title for both
  // ways.
  EXPECT_EQ(action_title(KeymapAction::cycle(Kind::ChartCycleTab, KeyCycle::Backward)), "Previous Chart Tab");
  EXPECT_EQ(action_title(KeymapAction::cycle(Kind::ChartCycleRange, KeyCycle::Forward)),
            action_title(KeymapAction::cycle(Kind::ChartCycleRange, KeyCycle::Backward)));
  EXPECT_EQ(action_title(KeymapAction::pane(Kind::ChartSelectPane, PaneDirection::Down)),
            "Select Chart Pane");
  EXPECT_EQ(action_title(KeymapAction::with_text(Kind::OpenSettingsCategory, "Notes vault")),
            "Settings: Notes vault");
  // Indexed by the numeric value of DrawTool, so the order here has to follow the enum: 0 is the
  // cursor, 1 the trend line, 8 the measurement. A tool inserted in the middle shifts the titles
  // after it and needs its entry at the same place.
  const char* tools[] = {"Drawing: Cursor",        "Drawing: Trend Line", "Drawing: Horizontal Line",
                         "Drawing: Vertical Line", "Drawing: Rectangle",  "Drawing: Parallel Channel",
                         "Drawing: Fibonacci",     "Drawing: Text",       "Drawing: Measurement"};
  for (int t = 0; t < 9; ++t)
    EXPECT_EQ(action_title(KeymapAction::draw_tool(static_cast<DrawTool>(t))), tools[t]);
}

}  // namespace
}  // namespace vek::app::palette

namespace vek::app::keymap {
namespace {

using core::keymap::Key;
using core::keymap::KeyChord;
using core::keymap::NamedKey;

// The flags are bare bools in the order ctrl, alt, shift, meta. Mixing up ctrl and meta would not
// show in the text, since both read "Ctrl".
KeyChord kt_chord(Key key, bool ctrl, bool alt, bool shift, bool meta) {
  return KeyChord{key, ctrl, alt, shift, meta};
}

// Every shortcut hint in this platform's words: control and meta both read "Ctrl".
TEST(KeySequenceDisplay, ModifiersInTheirOrderThenTheKey) {
  const Key k = Key::character(U'k');
  struct Case {
    std::vector<KeyChord> chords;
    const char* text;
  };
  const Case cases[] = {
      {{kt_chord(k, false, false, false, true)}, "Ctrl+K"},
      {{kt_chord(k, true, true, true, true)}, "Ctrl+Alt+Shift+K"},
      {{kt_chord(Key::character(U'g'), false, false, false, false),
        kt_chord(Key::character(U's'), false, false, false, false)},
       "G S"},
      {{kt_chord(k, false, false, false, true), kt_chord(Key::character(U'p'), false, false, true, false)},
       "Ctrl+K Shift+P"},
      {{kt_chord(Key::character(U'/'), false, false, true, false)}, "Shift+/"},
      {{kt_chord(Key::character(U'\u00E9'), false, false, false, false)}, "\u00E9"},
      {{kt_chord(Key::named(NamedKey::Delete), false, false, false, true)}, "Ctrl+Del"},
      {{kt_chord(Key::named(NamedKey::Escape), false, false, false, false)}, "Esc"},
      {{kt_chord(Key::named(NamedKey::F12), false, false, false, false)}, "F12"},
      {{kt_chord(Key::character(U'x'), true, false, false, false)}, "Ctrl+X"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_key_sequence(c.chords), c.text);
}

// The layers the window runs with: the configuration's list over "default", the user's file last.
TEST(KeymapLayering, ConfiguredListsAndTheUserFile) {
  testing::TempHome home;
  const auto dir = home.home() / "config";
  // Makes both the configuration folder and its keymaps folder. They must exist before the writes
  // below, because an ofstream creates a file but no folders.
  std::filesystem::create_directories(dir / "keymaps");
  home.env.set("VEK_CONFIG_DIR", dir.string());
  // Opening the stream truncates the file, so each write replaces the earlier content. The stream
  // is a temporary and closes at the end of the statement, so the text is on disk before the next
  // load_configured reads it.
  const auto write = [](const std::filesystem::path& p, std::string_view text) { std::ofstream(p) << text; };
  // Taken before any file is written, so this is the size of the default layer alone and the
  // measure for the later counts.
  const size_t default_only = load_configured().bindings.size();
  // Two files share the name user.toml. This one, in the configuration folder, lists the layers;
  // the one under keymaps holds the user's own bindings.
  write(dir / "user.toml", "keymap = [\"vim\"]\n");
  const size_t with_vim = load_configured().bindings.size();
  EXPECT_GT(with_vim, default_only);

  // The user's file goes last, however often it or "default" is named; vim twice is vim.
  write(dir / "keymaps" / "user.toml", "[[bind]]\nkey = \"k\"\nmods = [\"meta\"]\naction = \"SyncNow\"\n");
  write(dir / "user.toml", "keymap = [\"user\", \"vim\", \"default\", \"vim\"]\n");
  const auto layered = load_configured();
  // The user's file has one binding, meta+K, yet the count is the same as without it, so it takes
  // the place of a binding that was already there instead of adding to the list. The second "vim"
  // adds nothing either.
  EXPECT_EQ(layered.bindings.size(), with_vim);
  EXPECT_EQ(layered.bindings[0].action,
            core::keymap::KeymapAction::plain(core::keymap::KeymapAction::Kind::SyncNow));
  // An empty list still leaves the default layer and the user's file, which remains from the step
  // above. Its one binding again replaces another, so the count is that of the default layer.
  write(dir / "user.toml", "keymap = []\n");
  EXPECT_EQ(load_configured().bindings.size(), default_only) << "default and the user's file";

  // A user file that does not parse drops every configured layer, with one warning.
  write(dir / "keymaps" / "user.toml", "[[bind]]\nkey = \"PgUp\"\naction = \"SyncNow\"\n");
  // vim is listed so that the fallback can be seen: had the bad file alone been left out, the
  // count would be with_vim and not default_only.
  write(dir / "user.toml", "keymap = [\"vim\"]\n");
  // Has to be in place before the load, since the warning is logged during it.
  log::Capture capture;
  const auto fallback = load_configured();
  EXPECT_EQ(fallback.bindings.size(), default_only);
  EXPECT_EQ(capture.count("configured keymap failed to load, falling back to default"), 1u);
  // The warning's layers field lists the full order that was tried: "default" first and "user"
  // last, though the configuration names only vim. This shows that both are added around the
  // configured list.
  bool names_layers = false;
  for (const auto& r : capture.records())
    for (const auto& [key, value] : r.fields)
      if (key == "layers" && value == "default, vim, user") names_layers = true;
  EXPECT_TRUE(names_layers);
}

}  // namespace
}  // namespace vek::app::keymap
