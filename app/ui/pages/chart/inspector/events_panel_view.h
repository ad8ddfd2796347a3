#pragma once
// The chart inspector's Events tab: which pane it acts on, the "Show events" switch and the
// six layer switches, the "Add note" row (the note opens in the window's note editor) and
// the pane's notes, each row with "Reveal on chart" and a delete that asks first.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/state/overlays.h"
#include "app/logic/pages/chart/inspector/events_panel.h"
#include "app/logic/pages/chart/inspector/pane_note_list.h"
#include "app/logic/window/state/tag_maps.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/records.h"
#include "reactive/reactive.h"

namespace vek::app::ui::inspector {

using NoteDelete = std::shared_ptr<const std::function<void(const std::string&)>>;

// What the editor slot asks the note editor for: the note (none: a new one with the date,
// end date and links), the link options offered first, and the hooks it calls.
struct PaneNoteEditorSpec {
  std::optional<core::UserEvent> note;
  core::Date date{};
  std::optional<core::Date> end_date;
  std::vector<core::NoteLinkTarget> links;
  std::vector<core::NoteLinkTarget> options;
  app::inspector::PaneNoteHooks hooks;
};
using PaneNoteEditor = std::function<QWidget*(const PaneNoteEditorSpec&)>;

struct EventsPanelArgs {
  app::inspector::SetVisibility set_visibility;
  reactive::Signal<std::optional<double>> pointer_time;  // seconds; none: no time under the pointer
  reactive::Signal<size_t> pane;
  reactive::Signal<std::string> pane_label;
  reactive::Signal<std::optional<core::ChartWorkspace>> workspace;
  reactive::Signal<std::vector<core::UserEvent>> notes;
  reactive::Signal<std::vector<core::Tag>> tags;
  reactive::Signal<state::SymbolTagMap> symbol_tags;
  NoteDelete delete_note;  // null: rows only close their question
  reactive::Signal<app::inspector::RangeSetter> range_setter;
  reactive::Signal<core::TimeRange> time_range;
  reactive::Signal<std::optional<state::ChartNoteDraft>> note_request;
  std::function<core::Date()> today;       // the local today
  app::inspector::NoteSaveHook save_note;  // empty: saving only closes
  PaneNoteEditor editor_view;              // empty: the slot stays empty
};

QWidget* events_panel(const EventsPanelArgs& args);

// What every note row shares.
struct NoteRowContext {
  std::function<void(const core::UserEvent&)> open_note;
  app::inspector::PaneNoteForm form;
  reactive::Signal<app::inspector::RangeSetter> range_setter;
  reactive::Signal<core::TimeRange> time_range;
  NoteDelete delete_note;
  std::function<core::Date()> today;
};

// One note: dot, date, title and via caption (a click opens it), "Reveal on chart" and the
// delete icon, or while it asks "Delete this note?" with "Delete" and "Cancel".
toolkit::View* pane_note_row(const core::UserEvent& note, const std::optional<std::string>& via,
                             const NoteRowContext& c);

// The row's 20 px icon cell around an icon button (shared with the objects rows).
toolkit::View* row_icon_cell(QWidget* button);

}  // namespace vek::app::ui::inspector
