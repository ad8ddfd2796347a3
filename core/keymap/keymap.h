#pragma once
// The keymap: bindings of one chord or a chord sequence, in a context, to an action;
// the TOML text form of keymaps and its parser; the lookups the key handler makes.
//
// `meta` is the primary modifier (Command on macOS, Control elsewhere): every spelling of
// Control, Command or Super in a keymap sets it, and key events fold a held Control into
// it too, so `ctrl` is false in every chord the system builds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/chart/chart_type.h"
#include "core/result.h"

namespace vek::core::keymap {

enum class NamedKey : uint8_t {
  Escape,
  Enter,
  Tab,
  Backspace,
  Delete,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Space,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Menu,  // the context-menu key
};
// "Escape", "PageUp", "F10" …
std::string_view named_key_name(NamedKey k);

// A character key (never an ASCII capital: "A" to "Z" are stored lower-case) or a named key.
struct Key {
  std::variant<char32_t, NamedKey> v;
  static Key character(char32_t c) { return Key{c}; }
  static Key named(NamedKey k) { return Key{k}; }
  friend bool operator==(const Key&, const Key&) = default;
};
// The written name: the NamedKey name or the character itself.
std::string key_name(const Key& key);

struct KeyChord {
  Key key;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
  friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

struct KeyContext {
  enum class Kind : uint8_t { Global, InView, InList, InChart, InTextInput };
  Kind kind = Kind::Global;
  std::string view;  // InView only, compared byte for byte

  static KeyContext global() { return {}; }
  static KeyContext in_view(std::string name) { return {Kind::InView, std::move(name)}; }
  static KeyContext in_list() { return {Kind::InList, {}}; }
  static KeyContext in_chart() { return {Kind::InChart, {}}; }
  static KeyContext in_text_input() { return {Kind::InTextInput, {}}; }
  friend bool operator==(const KeyContext& a, const KeyContext& b) {
    return a.kind == b.kind && (a.kind != Kind::InView || a.view == b.view);
  }
};
// "Global", "InList", "InChart", "InTextInput" or "InView:" and the name.
std::string context_name(const KeyContext& c);

enum class CycleDirection : uint8_t { Forward, Backward };
enum class PaneDirection : uint8_t { Up, Down, Left, Right };
enum class DrawTool : uint8_t {
  Cursor,
  TrendLine,
  Horizontal,
  Vertical,
  Rect,
  ParallelChannel,
  Fib,
  Text,
  Measurement,
};

// The 82 actions in order, with the payload each carries.
// clang-format off
#define VEK_KEYMAP_ACTIONS(X)                                                                 \
  X(OpenView, Text) X(NavigateBack, None) X(NavigateForward, None) X(TogglePalette, None)     \
  X(ClosePalette, None) X(TogglePaletteSymbols, None) X(ChartOpenSymbolPicker, None)          \
  X(ToggleSidebar, None) X(ToggleActivityLog, None) X(CustomizeOverview, None)                \
  X(SyncNow, None) X(ChartAddSymbol, None) X(ChartCycleRange, Cycle)                          \
  X(ChartSelectPane, Pane) X(ChartExtendSelection, Pane) X(ChartToggleIndicatorPanel, None)   \
  X(ChartSetType, Chart) X(ChartCycleType, Cycle) X(ChartCycleNormalize, None)                \
  X(ChartCycleTab, Cycle) X(ChartDrawTool, Tool) X(ChartClearTool, None)                      \
  X(ChartDeleteSelectedDrawing, None) X(ChartCopyDrawings, None) X(ChartPasteDrawings, None)  \
  X(ChartUndoDrawing, None) X(ChartRedoDrawing, None) X(ListRowUp, None) X(ListRowDown, None) \
  X(ListRowTop, None) X(ListRowBottom, None) X(ListRowOpen, None) X(ListRowOpenChart, None)   \
  X(ListRowContextMenu, None) X(ListRowLeft, None) X(ListRowRight, None)                     \
  X(ListPageDown, None) X(ListPageUp, None) X(ListHalfPageDown, None)                         \
  X(ListHalfPageUp, None) X(ListClearFocus, None) X(HoldingsCloseDrawer, None)                \
  X(FilterFocus, None) X(SaveHoldingsView, None) X(RecallSavedView, Text)                     \
  X(ToggleUiPref, Text) X(ResetUiPrefs, Text) X(ToggleAmountVisibility, None)                 \
  X(ImportCsv, None) X(ImportCommit, None) X(ImportCancel, None) X(AddAccount, None)          \
  X(OpenWorkspace, None) X(NewWorkspace, None) X(SaveWorkspace, None)                         \
  X(ClearSessionFilter, None) X(AllocationBreadcrumbBack, None) X(ReplayOnboarding, None)     \
  X(OpenTagPicker, None) X(OpenTag, Text) X(OpenSettingsCategory, Text)                       \
  X(OpenThemePicker, None) X(ChartToggleTradeMarkers, None)                                   \
  X(ChartToggleDividendMarkers, None) X(ChartToggleEarningsBadges, None)                      \
  X(ChartToggleSplitBadges, None) X(ChartToggleFilingBadges, None)                            \
  X(ChartOpenIndicators, None) X(ChartOpenEvents, None) X(ChartOpenObjects, None)             \
  X(ChartToggleFocusMode, None) X(ChartPinNoteOnDate, None) X(ChartToggleMyNotes, None)       \
  X(OpenNote, Text) X(NotesToggleReadingView, None) X(NotesToggleList, None)                  \
  X(NotesSaveNow, None) X(NotesFocusProperties, None) X(NotesAddLink, None)                  \
  X(SettingsSave, None) X(RunToastAction, None) X(Custom, Text)
// clang-format on

struct KeymapAction {
  enum class Kind : uint8_t {
#define VEK_KEYMAP_ACTION_ENUM(name, payload) name,
    VEK_KEYMAP_ACTIONS(VEK_KEYMAP_ACTION_ENUM)
#undef VEK_KEYMAP_ACTION_ENUM
  };
  static constexpr size_t kCount = 82;

  using Payload =
      std::variant<std::monostate, std::string, CycleDirection, PaneDirection, ChartType, DrawTool>;
  Kind kind = Kind::TogglePalette;
  Payload arg;

  static KeymapAction plain(Kind k) { return {k, {}}; }
  static KeymapAction with_text(Kind k, std::string text) { return {k, std::move(text)}; }
  static KeymapAction cycle(Kind k, CycleDirection d) { return {k, d}; }
  static KeymapAction pane(Kind k, PaneDirection d) { return {k, d}; }
  static KeymapAction chart_type(ChartType t) { return {Kind::ChartSetType, t}; }
  static KeymapAction draw_tool(DrawTool t) { return {Kind::ChartDrawTool, t}; }

  const std::string* text() const { return std::get_if<std::string>(&arg); }
  friend bool operator==(const KeymapAction&, const KeymapAction&) = default;
};

// The variant's name ("ChartSelectPane", "OpenView").
std::string_view action_kind_name(KeymapAction::Kind kind);

// The canonical TOML name and argument for writing: directions appended to the name, list
// actions under their List names, chart types and tools by their first id.
struct ActionTomlName {
  std::string name;
  std::optional<std::string> arg;
  friend bool operator==(const ActionTomlName&, const ActionTomlName&) = default;
};
ActionTomlName action_toml_name(const KeymapAction& action);

struct KeyBinding {
  std::vector<KeyChord> keys;  // never empty
  KeyContext context;
  KeymapAction action;
  friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

struct Keymap {
  std::vector<KeyBinding> bindings;

  // The first one-chord binding equal to the chord in exactly this context.
  const KeymapAction* lookup(const KeyChord& chord, const KeyContext& context) const;
  // The first in-context one-chord binding; failing that, the first Global one.
  const KeymapAction* lookup_or_global(const KeyChord& chord, const KeyContext& context) const;

  struct SequenceMatch {
    enum class Kind : uint8_t { NoMatch, Pending, Match };
    Kind kind = Kind::NoMatch;
    const KeymapAction* action = nullptr;  // Match only
  };
  // Chords typed so far, oldest first. An exact in-context match wins at once, then an
  // exact Global one; an unfinished sequence is Pending only when nothing matched exactly.
  SequenceMatch match_sequence(const std::vector<KeyChord>& typed, const KeyContext& context) const;

  friend bool operator==(const Keymap&, const Keymap&) = default;
};

struct KeymapError {
  enum class Kind : uint8_t { TomlParse, MissingField, UnrecognizedKey, TomlSerialize };
  Kind kind;
  std::string text;

  static KeymapError toml_parse(std::string m) { return {Kind::TomlParse, std::move(m)}; }
  static KeymapError missing_field(std::string m) { return {Kind::MissingField, std::move(m)}; }
  static KeymapError unrecognized_key(std::string k) { return {Kind::UnrecognizedKey, std::move(k)}; }
  static KeymapError toml_serialize(std::string m) { return {Kind::TomlSerialize, std::move(m)}; }

  // "toml parse error: …", "missing field in binding: …", "unrecognized key: …",
  // "toml serialization error: …".
  std::string fmt() const;
  friend bool operator==(const KeymapError&, const KeymapError&) = default;
};

struct ChordFlags {
  bool ctrl = false, alt = false, shift = false, meta = false;
  friend bool operator==(const ChordFlags&, const ChordFlags&) = default;
};

// One character (ASCII capitals lowered) or a named key, any case; else UnrecognizedKey
// carrying the text as written.
Result<Key, KeymapError> parse_key(std::string_view text);
// Unknown names are ignored; ctrl is never set.
ChordFlags parse_mods(const std::vector<std::string>& mods);
// Absent is Global; unknown texts are view names. Never fails.
KeyContext parse_context(const std::optional<std::string>& text);
std::optional<ChartType> parse_chart_type_id(std::string_view id);
std::optional<DrawTool> parse_tool_id(std::string_view id);
std::string_view chart_type_id(const ChartType& t);
std::string_view tool_id(DrawTool t);

// The bindings of a keymap text, in file order. All or nothing.
Result<Keymap, KeymapError> parse_toml(std::string_view text);

// Later layers override earlier ones per (chords, context): a repeated pair replaces the
// action in place, a new pair is appended.
Keymap merge_layers(const std::vector<Keymap>& layers);

}  // namespace vek::core::keymap
