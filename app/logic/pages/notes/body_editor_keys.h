#pragma once
// What a key press in the note body editor does, decided without the editor: a markdown
// command's edit, the escape action, or the editor's own binding (with the text to type).
// The editor widget reads its state into an `EditorSnapshot` and applies the decision.
//
// Modifiers: `command` is the primary modifier (the Control key here), `option` is Alt and
// `control` the remaining platform modifier. Every condition is an exact match.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/logic/kit/state/overlays.h"
#include "app/logic/pages/notes/markdown_edit.h"
#include "core/keymap/keymap.h"

namespace vek::app::notes {

struct EditorKeyPress {
  core::keymap::Key key;  // a character key carries the character it produces
  std::string text;       // what the event would type, maybe empty
  state::HeldModifiers modifiers;
};

struct EditorSnapshot {
  std::string text;
  std::pair<size_t, size_t> selection;  // ordered, of the first region
  size_t region_count = 1;
  bool read_only = false;
  bool has_escape_action = false;
};

// The ordered ends of the first region; (0, 0) without any. Regions are (anchor, caret).
std::pair<size_t, size_t> selection_range(const std::vector<std::pair<size_t, size_t>>& regions);

// Undo groups: list continuation apart from the other commands.
enum class MarkdownEditKind : uint8_t { ListContinuation, Command };

struct ApplyMarkdownEdit {
  MarkdownEdit edit;
  MarkdownEditKind kind = MarkdownEditKind::Command;
  friend bool operator==(const ApplyMarkdownEdit&, const ApplyMarkdownEdit&) = default;
};
struct RunEscapeAction {
  friend bool operator==(const RunEscapeAction&, const RunEscapeAction&) = default;
};
// The editor's standard binding for the key, then `insert` typed (none while Control or
// Command is held).
struct DefaultKeyPath {
  std::optional<std::string> insert;
  friend bool operator==(const DefaultKeyPath&, const DefaultKeyPath&) = default;
};
using BodyKeyDecision = std::variant<ApplyMarkdownEdit, RunEscapeAction, DefaultKeyPath>;

BodyKeyDecision decide_body_key(const EditorKeyPress& press, const EditorSnapshot& editor);

// Quick capture's body editor, before the editor runs its insert-newline command: true (save
// the note, the command is done) when no modifier is held and the body is blank.
bool save_on_blank_enter(const state::HeldModifiers& modifiers, std::string_view body);

// Quick capture's save chords: Ctrl+S anywhere and Ctrl+Enter outside the title (nothing else
// held), the window's save and commit keys, do what its "Save" does.
bool capture_save_chord(const core::keymap::Key& key, const state::HeldModifiers& modifiers);

// Quick capture's title field: Escape closes, Option+Enter opens the full editor, any other
// Enter moves to the body, Ctrl+S saves; every other key is the field's own.
enum class CaptureFieldKey : uint8_t { Close, OpenInEditor, Save, FocusBody, PassOn };
CaptureFieldKey capture_field_key(const core::keymap::Key& key, const state::HeldModifiers& modifiers);

}  // namespace vek::app::notes
