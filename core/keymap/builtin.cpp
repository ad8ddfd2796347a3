/*
 * Supplies the key bindings that ship inside the program, in two independent forms. builtin_text
 * hands out a TOML layer by name as a view of constant text, while initial_bindings builds a
 * smaller Keymap directly in code without reading any TOML. Nothing here parses the text or merges
 * layers; that is left to the callers. Because the two forms share no data, a change to a shortcut
 * in one does not reach the other: SyncNow, for example, is on meta+r in the default text and on
 * meta+shift+s in the coded table.
 */
#include "core/keymap/builtin.h"

namespace vek::core::keymap {

namespace builtin_detail {
namespace {

// The raw string runs up to the closing delimiter, so quotes and backslashes reach the TOML reader
// as typed: the key written with two backslashes is a TOML escape for a single one. Lines starting
// with # are TOML comments and part of the text. Each bind table has either key with optional
// mods, or keys for a sequence, and a table without context is one of the Global group. The same
// chord may appear under several contexts, as meta+s does for Global, InList and InView:settings.
// A single "g" must stay unbound, or it would compete with the sequences that start with it.
constexpr std::string_view kDefaultText = R"toml(# The default keymap, always the first layer.
#
# "meta" is the primary modifier (Command on macOS, Control elsewhere): Control typed on
# the keyboard arrives as meta, so one table serves every platform.
# Views open with two-key sequences ("g" then a letter), which leaves meta+digit free.
# Single keys without modifiers are bound only in a context (InList, InChart, a view),
# never Global, except "/", Escape and the leading "g", so typing in a text input never
# triggers them.
# The notes view resolves as InList: meta+e and meta+s there mean reading view and save,
# and keep their Global meaning everywhere else because an exact context match wins.

# ---- Global
[[bind]]
key = "k"
mods = ["meta"]
action = "TogglePalette"
[[bind]]
key = "Escape"
action = "ClosePalette"
[[bind]]
key = "p"
mods = ["meta"]
action = "TogglePaletteSymbols"
[[bind]]
key = "t"
mods = ["meta", "shift"]
action = "OpenThemePicker"
[[bind]]
key = "b"
mods = ["meta"]
action = "ToggleSidebar"
[[bind]]
key = "e"
mods = ["meta"]
action = "CustomizeOverview"
[[bind]]
key = "j"
mods = ["meta"]
action = "ToggleActivityLog"
[[bind]]
key = "m"
mods = ["meta", "shift"]
action = "ToggleAmountVisibility"
[[bind]]
key = "r"
mods = ["meta"]
action = "SyncNow"
[[bind]]
key = "i"
mods = ["meta", "shift"]
action = "ImportCsv"
[[bind]]
key = "/"
action = "FilterFocus"
[[bind]]
key = "n"
mods = ["meta"]
action = "NewWorkspace"
[[bind]]
key = "s"
mods = ["meta"]
action = "SaveWorkspace"
[[bind]]
key = "o"
mods = ["meta"]
action = "OpenWorkspace"
[[bind]]
key = ","
mods = ["meta"]
action = "OpenView"
action_arg = "Settings"
[[bind]]
key = "."
mods = ["meta"]
action = "RunToastAction"
[[bind]]
key = "Tab"
mods = ["meta"]
action = "NavigateBack"
[[bind]]
key = "Tab"
mods = ["meta", "shift"]
action = "NavigateForward"
[[bind]]
keys = [{ key = "g" }, { key = "o" }]
action = "OpenView"
action_arg = "Overview"
[[bind]]
keys = [{ key = "g" }, { key = "h" }]
action = "OpenView"
action_arg = "Holdings"
[[bind]]
keys = [{ key = "g" }, { key = "a" }]
action = "OpenView"
action_arg = "Allocation"
[[bind]]
keys = [{ key = "g" }, { key = "p" }]
action = "OpenView"
action_arg = "Performance"
[[bind]]
keys = [{ key = "g" }, { key = "c" }]
action = "OpenView"
action_arg = "Charts"
[[bind]]
keys = [{ key = "g" }, { key = "x" }]
action = "OpenView"
action_arg = "Transactions"
[[bind]]
keys = [{ key = "g" }, { key = "n" }]
action = "OpenView"
action_arg = "Accounts"
[[bind]]
keys = [{ key = "g" }, { key = "m" }]
action = "OpenView"
action_arg = "Notes"
[[bind]]
keys = [{ key = "g" }, { key = "s" }]
action = "OpenView"
action_arg = "Settings"
[[bind]]
keys = [{ key = "g" }, { key = "t" }]
action = "OpenView"
action_arg = "Tags"

# ---- InList
[[bind]]
key = "Down"
context = "InList"
action = "HoldingsRowDown"
[[bind]]
key = "Up"
context = "InList"
action = "HoldingsRowUp"
[[bind]]
key = "Enter"
context = "InList"
action = "HoldingsRowOpen"
[[bind]]
key = "c"
context = "InList"
action = "HoldingsRowOpenChart"
[[bind]]
key = "Left"
context = "InList"
action = "ListRowLeft"
[[bind]]
key = "Right"
context = "InList"
action = "ListRowRight"
[[bind]]
key = "Menu"
context = "InList"
action = "ListRowContextMenu"
[[bind]]
key = "F10"
mods = ["shift"]
context = "InList"
action = "ListRowContextMenu"
[[bind]]
key = "Escape"
context = "InList"
action = "HoldingsCloseDrawer"
[[bind]]
key = "t"
context = "InList"
action = "OpenTagPicker"

# ---- InView:security
[[bind]]
key = "t"
context = "InView:security"
action = "OpenTagPicker"

# ---- InChart
[[bind]]
key = "]"
context = "InChart"
action = "ChartCycleRangeForward"
[[bind]]
key = "["
context = "InChart"
action = "ChartCycleRangeBackward"
[[bind]]
key = "i"
context = "InChart"
action = "ChartToggleIndicatorPanel"
[[bind]]
key = "a"
context = "InChart"
action = "ChartAddSymbol"
[[bind]]
key = "Left"
context = "InChart"
action = "ChartSelectPaneLeft"
[[bind]]
key = "Right"
context = "InChart"
action = "ChartSelectPaneRight"
[[bind]]
key = "Up"
context = "InChart"
action = "ChartSelectPaneUp"
[[bind]]
key = "Down"
context = "InChart"
action = "ChartSelectPaneDown"
[[bind]]
key = "Left"
mods = ["shift"]
context = "InChart"
action = "ChartExtendSelectionLeft"
[[bind]]
key = "Right"
mods = ["shift"]
context = "InChart"
action = "ChartExtendSelectionRight"
[[bind]]
key = "Up"
mods = ["shift"]
context = "InChart"
action = "ChartExtendSelectionUp"
[[bind]]
key = "Down"
mods = ["shift"]
context = "InChart"
action = "ChartExtendSelectionDown"
[[bind]]
key = "t"
context = "InChart"
action = "ChartCycleTypeForward"
[[bind]]
key = "t"
mods = ["shift"]
context = "InChart"
action = "ChartCycleTypeBackward"
[[bind]]
key = "n"
context = "InChart"
action = "ChartCycleNormalize"
[[bind]]
key = "Tab"
mods = ["meta"]
context = "InChart"
action = "ChartCycleTabForward"
[[bind]]
key = "Tab"
mods = ["meta", "shift"]
context = "InChart"
action = "ChartCycleTabBackward"
[[bind]]
key = "1"
mods = ["meta"]
context = "InChart"
action = "ChartSetType"
action_arg = "line"
[[bind]]
key = "2"
mods = ["meta"]
context = "InChart"
action = "ChartSetType"
action_arg = "candles"
[[bind]]
key = "3"
mods = ["meta"]
context = "InChart"
action = "ChartSetType"
action_arg = "hollow_candles"
[[bind]]
key = "4"
mods = ["meta"]
context = "InChart"
action = "ChartSetType"
action_arg = "area"
[[bind]]
key = "5"
mods = ["meta"]
context = "InChart"
action = "ChartSetType"
action_arg = "baseline"
[[bind]]
key = "6"
mods = ["meta"]
context = "InChart"
action = "ChartSetType"
action_arg = "log_line"
[[bind]]
key = "7"
mods = ["meta"]
context = "InChart"
action = "ChartSetType"
action_arg = "ohlc"
[[bind]]
key = "8"
mods = ["meta"]
context = "InChart"
action = "ChartSetType"
action_arg = "bar"
[[bind]]
key = "l"
context = "InChart"
action = "ChartDrawTool"
action_arg = "trendline"
[[bind]]
key = "h"
context = "InChart"
action = "ChartDrawTool"
action_arg = "horizontal"
[[bind]]
key = "v"
context = "InChart"
action = "ChartDrawTool"
action_arg = "vertical"
[[bind]]
key = "r"
context = "InChart"
action = "ChartDrawTool"
action_arg = "rect"
[[bind]]
key = "c"
context = "InChart"
action = "ChartDrawTool"
action_arg = "channel"
[[bind]]
key = "f"
context = "InChart"
action = "ChartDrawTool"
action_arg = "fib"
[[bind]]
key = "x"
context = "InChart"
action = "ChartDrawTool"
action_arg = "text"
[[bind]]
key = "m"
context = "InChart"
action = "ChartDrawTool"
action_arg = "measurement"
[[bind]]
key = "Escape"
context = "InChart"
action = "ChartClearTool"
[[bind]]
key = "Delete"
context = "InChart"
action = "ChartDeleteSelectedDrawing"
[[bind]]
key = "Backspace"
context = "InChart"
action = "ChartDeleteSelectedDrawing"
[[bind]]
key = "c"
mods = ["meta"]
context = "InChart"
action = "ChartCopyDrawings"
[[bind]]
key = "v"
mods = ["meta"]
context = "InChart"
action = "ChartPasteDrawings"
[[bind]]
key = "z"
mods = ["meta"]
context = "InChart"
action = "ChartUndoDrawing"
[[bind]]
key = "z"
mods = ["meta", "shift"]
context = "InChart"
action = "ChartRedoDrawing"

# ---- InView:allocation
[[bind]]
key = "Escape"
context = "InView:allocation"
action = "ClearSessionFilter"
[[bind]]
key = "Backspace"
context = "InView:allocation"
action = "AllocationBreadcrumbBack"

# ---- InView:import_review
[[bind]]
key = "Enter"
mods = ["meta"]
context = "InView:import_review"
action = "ImportCommit"
[[bind]]
key = "Escape"
context = "InView:import_review"
action = "ImportCancel"

# ---- InView:settings
# The Settings page saves its edits on meta+s, where it would otherwise export a workspace.
[[bind]]
key = "s"
mods = ["meta"]
context = "InView:settings"
action = "SettingsSave"

# ---- InList
[[bind]]
key = "e"
mods = ["meta"]
context = "InList"
action = "NotesToggleReadingView"
[[bind]]
key = "\\"
mods = ["meta"]
context = "InList"
action = "NotesToggleList"
[[bind]]
key = "s"
mods = ["meta"]
context = "InList"
action = "NotesSaveNow"
[[bind]]
key = "a"
mods = ["meta", "shift"]
context = "InList"
action = "NotesFocusProperties"
[[bind]]
key = "l"
mods = ["meta"]
context = "InList"
action = "NotesAddLink"
)toml";

// Several entries reuse a chord and context that the default text also binds, so this layer gives
// them another action. In InList, Enter, c and Escape move from the Holdings actions to the List
// ones. In InChart, h and l select panes here, while the default text uses them for the horizontal
// and trendline tools. Before adding a chord, look it up in the default text under the same
// context and under Global. Shifted letters are written as capitals together with the shift
// modifier, as in "G" for ListRowBottom.
constexpr std::string_view kVimText =
    R"toml(# Vim-style list and chart navigation, an opt-in layer over the default keymap.
#
# "g, g" works only because no single "g" is bound in InList (it would fire before the
# sequence completes). Control-d and control-u are meta chords (Control arrives as meta);
# control-f and control-b are left out because meta+b is the Global sidebar toggle and an
# InList binding would shadow it whenever a list has focus: PageDown and PageUp cover the
# full-page motion. h and l walk a grid of cards across, as Left and Right do. Escape in a
# list unwinds one level; ":" opens the command palette.

# ---- InList
[[bind]]
key = "j"
context = "InList"
action = "ListRowDown"
[[bind]]
key = "k"
context = "InList"
action = "ListRowUp"
[[bind]]
key = "h"
context = "InList"
action = "ListRowLeft"
[[bind]]
key = "l"
context = "InList"
action = "ListRowRight"
[[bind]]
keys = [{ key = "g" }, { key = "g" }]
context = "InList"
action = "ListRowTop"
[[bind]]
key = "G"
mods = ["shift"]
context = "InList"
action = "ListRowBottom"
[[bind]]
key = "c"
context = "InList"
action = "ListRowOpenChart"
[[bind]]
key = "/"
context = "InList"
action = "FilterFocus"
[[bind]]
key = "Enter"
context = "InList"
action = "ListRowOpen"
[[bind]]
key = "d"
mods = ["meta"]
context = "InList"
action = "ListHalfPageDown"
[[bind]]
key = "u"
mods = ["meta"]
context = "InList"
action = "ListHalfPageUp"
[[bind]]
key = "PageDown"
context = "InList"
action = "ListPageDown"
[[bind]]
key = "PageUp"
context = "InList"
action = "ListPageUp"
[[bind]]
key = "Escape"
context = "InList"
action = "ListClearFocus"
[[bind]]
key = ":"
mods = ["shift"]
context = "InList"
action = "TogglePalette"

# ---- InChart
[[bind]]
key = "h"
context = "InChart"
action = "ChartSelectPaneLeft"
[[bind]]
key = "l"
context = "InChart"
action = "ChartSelectPaneRight"
[[bind]]
key = "k"
context = "InChart"
action = "ChartSelectPaneUp"
[[bind]]
key = "j"
context = "InChart"
action = "ChartSelectPaneDown"
[[bind]]
key = "H"
mods = ["shift"]
context = "InChart"
action = "ChartExtendSelectionLeft"
[[bind]]
key = "L"
mods = ["shift"]
context = "InChart"
action = "ChartExtendSelectionRight"
[[bind]]
key = "K"
mods = ["shift"]
context = "InChart"
action = "ChartExtendSelectionUp"
[[bind]]
key = "J"
mods = ["shift"]
context = "InChart"
action = "ChartExtendSelectionDown"
)toml";

}  // namespace
}  // namespace builtin_detail

// The match is exact and case-sensitive: "vim" gives the Vim layer, while "Vim" gives nullopt. An
// unknown name is thus told apart from a layer with empty text, and callers have to test the
// result before using it. The returned view points at constant data that lives as long as the
// program, so it can be kept without copying. A new built-in layer needs both its text above and a
// line here, as no other table of names exists.
std::optional<std::string_view> builtin_text(std::string_view layer) {
  if (layer == "default") return builtin_detail::kDefaultText;
  if (layer == "vim") return builtin_detail::kVimText;
  return std::nullopt;
}

// Builds a fresh Keymap on every call and returns it by value, so a caller may alter its copy
// without touching later calls. The local helpers make chords, contexts and one-chord bindings,
// and the list below combines them. This table has no two-key sequences, so the "g" shortcuts for
// opening views come only from the TOML text.
Keymap initial_bindings() {
  using A = KeymapAction;
  using K = KeymapAction::Kind;
  // Makes a chord for a character key. The flags are positional, meta first and shift second, so
  // shift alone has to be written with an explicit false: chr(U't', false, true) is shift+t, and
  // chr(U'z', true, true) is meta+shift+z. The character stays lower case even when shift is set,
  // since the flag carries that information.
  auto chr = [](char32_t c, bool meta = false, bool shift = false) {
    KeyChord k{Key::character(c)};
    k.meta = meta;
    k.shift = shift;
    return k;
  };
  // The same for keys without a character, such as Escape or Down. It takes only meta, which is
  // enough for the one modified entry, meta+Enter for ImportCommit; a shifted named key would need
  // another parameter here.
  auto named = [](NamedKey n, bool meta = false) {
    KeyChord k{Key::named(n)};
    k.meta = meta;
    return k;
  };
  // Each context is built once and shared by the entries below. The strings given to in_view are
  // the lower-case names that follow "InView:" in the TOML text, as in InView:import_review. They
  // differ from the capitalized arguments of OpenView, such as "Allocation", so the two spellings
  // can't be swapped.
  const KeyContext g = KeyContext::global(), list = KeyContext::in_list(), chart = KeyContext::in_chart();
  const KeyContext alloc = KeyContext::in_view("allocation"), review = KeyContext::in_view("import_review");
  const KeyContext settings = KeyContext::in_view("settings");
  // The inner braces turn the single chord into a sequence of length one, the form that a longer
  // key sequence would also take. The context and action come in by value, so the moves empty only
  // this call's copies, and shared contexts such as g and list stay intact for the following
  // entries.
  auto one = [](KeyChord c, KeyContext ctx, KeymapAction a) {
    return KeyBinding{{c}, std::move(ctx), std::move(a)};
  };
  Keymap km;
  // Within one context each chord appears once, so the order of entries doesn't have to settle a
  // conflict; keep it that way when adding one. Across contexts chords do repeat: meta+s is
  // SaveWorkspace globally, SettingsSave in settings and NotesSaveNow in a list, and Escape has
  // Global, allocation and import review entries. Such pairs depend on the rule stated in the
  // default text, that an exact context match wins over Global. Paired actions pass their
  // direction as an argument to cycle, where the TOML text uses two names, such as
  // ChartCycleRangeForward and ChartCycleRangeBackward.
  km.bindings = {
      one(chr(U'k', true), g, A::plain(K::TogglePalette)),
      one(named(NamedKey::Escape), g, A::plain(K::ClosePalette)),
      one(chr(U's', true, true), g, A::plain(K::SyncNow)),
      one(chr(U'p', true, true), g, A::plain(K::TogglePaletteSymbols)),
      one(chr(U't', true), g, A::plain(K::ChartOpenSymbolPicker)),
      one(chr(U'/'), g, A::plain(K::FilterFocus)),
      one(chr(U'b', true), g, A::plain(K::ToggleSidebar)),
      one(chr(U'e', true), g, A::plain(K::CustomizeOverview)),
      one(chr(U'n', true), g, A::plain(K::NewWorkspace)),
      one(chr(U's', true), g, A::plain(K::SaveWorkspace)),
      one(named(NamedKey::Down), list, A::plain(K::ListRowDown)),
      one(named(NamedKey::Up), list, A::plain(K::ListRowUp)),
      one(named(NamedKey::Enter), list, A::plain(K::ListRowOpen)),
      one(named(NamedKey::Left), list, A::plain(K::ListRowLeft)),
      one(named(NamedKey::Right), list, A::plain(K::ListRowRight)),
      one(named(NamedKey::Menu), list, A::plain(K::ListRowContextMenu)),
      one(chr(U']'), chart, A::cycle(K::ChartCycleRange, CycleDirection::Forward)),
      one(chr(U'['), chart, A::cycle(K::ChartCycleRange, CycleDirection::Backward)),
      one(chr(U'i'), chart, A::plain(K::ChartToggleIndicatorPanel)),
      one(chr(U'a'), chart, A::plain(K::ChartAddSymbol)),
      one(chr(U't'), chart, A::cycle(K::ChartCycleType, CycleDirection::Forward)),
      one(chr(U't', false, true), chart, A::cycle(K::ChartCycleType, CycleDirection::Backward)),
      one(chr(U'n'), chart, A::plain(K::ChartCycleNormalize)),
      one(chr(U'z', true), chart, A::plain(K::ChartUndoDrawing)),
      one(chr(U'z', true, true), chart, A::plain(K::ChartRedoDrawing)),
      one(named(NamedKey::Escape), alloc, A::plain(K::ClearSessionFilter)),
      one(named(NamedKey::Backspace), alloc, A::plain(K::AllocationBreadcrumbBack)),
      one(named(NamedKey::Enter, true), review, A::plain(K::ImportCommit)),
      one(named(NamedKey::Escape), review, A::plain(K::ImportCancel)),
      one(chr(U's', true), settings, A::plain(K::SettingsSave)),
      one(chr(U'e', true), list, A::plain(K::NotesToggleReadingView)),
      one(chr(U'\\', true), list, A::plain(K::NotesToggleList)),
      one(chr(U's', true), list, A::plain(K::NotesSaveNow)),
      one(chr(U'a', true, true), list, A::plain(K::NotesFocusProperties)),
      one(chr(U'l', true), list, A::plain(K::NotesAddLink)),
  };
  return km;
}

}  // namespace vek::core::keymap
