#pragma once
// What the window's overlays hold in the state: the context menu's rows, the hotkey
// dialog's request and capture, and the note dialogs' requests.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/datetime.h"
#include "core/ids.h"
#include "core/keymap/keymap.h"
#include "core/note.h"
#include "core/theme/color.h"

namespace vek::app::state {

struct ContextMenuItem {
  std::string label;
  std::optional<std::string> icon;  // a short glyph
  std::shared_ptr<const std::function<void()>> action;
  bool keep_open = false;               // the menu stays open after the action (it opens or reopens a menu)
  bool separator = false;               // a divider; the other fields are not shown
  std::optional<std::string> detail{};  // shown at the right edge: "✓" on a checked row
  std::optional<core::theme::Color> icon_color{};  // the glyph's own colour (a swatch); else the accent
};

// Who opens the hotkey dialog says what it binds: `check` answers the title of the action
// that already owns a sequence (none when it is free), `apply` stores it.
struct HotkeyRequest {
  std::string label;
  std::shared_ptr<const std::function<std::optional<std::string>(const std::vector<core::keymap::KeyChord>&)>>
      check;
  std::shared_ptr<const std::function<void(const std::vector<core::keymap::KeyChord>&)>> apply;
};

struct HeldModifiers {
  bool control = false;
  bool option = false;
  bool shift = false;
  bool command = false;
  friend bool operator==(const HeldModifiers&, const HeldModifiers&) = default;
};

struct HotkeyCapture {
  std::vector<core::keymap::KeyChord> chords;  // at most three
  HeldModifiers held;
  bool recording = false;
  friend bool operator==(const HotkeyCapture&, const HotkeyCapture&) = default;
};

// Edit the note with that id, or (no id) create one with the links filled in.
struct NoteEditorRequest {
  std::optional<core::UserEventId> note_id;
  std::vector<core::NoteLinkTarget> links;
  friend bool operator==(const NoteEditorRequest&, const NoteEditorRequest&) = default;
};

// Quick capture opened on a new note that starts with these links and this date.
struct QuickCaptureRequest {
  std::vector<core::NoteLinkTarget> links;
  core::Date date{};
  friend bool operator==(const QuickCaptureRequest&, const QuickCaptureRequest&) = default;
};

// A tag the user asked to delete, with the number of its securities.
struct DeleteTagConfirmation {
  core::TagId tag_id;
  std::string name;
  size_t members = 0;
  friend bool operator==(const DeleteTagConfirmation&, const DeleteTagConfirmation&) = default;
};

// A note the chart inspector starts on a date, linked to the pane's first symbol: the
// pane-note request the chart's views and the commands write and the Events tab takes.
struct ChartNoteDraft {
  core::NoteLinkTarget link;
  std::vector<core::NoteLinkTarget> more_links;
  core::Date date{};
  bool pinned = false;
  std::optional<core::Date> end_date;
  friend bool operator==(const ChartNoteDraft&, const ChartNoteDraft&) = default;
};

// The selected drawings, by (workspace, pane index).
using DrawingSelection = std::map<std::pair<core::WorkspaceId, size_t>, std::set<core::DrawingId>>;

}  // namespace vek::app::state
