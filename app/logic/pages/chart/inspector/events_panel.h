#pragma once
// The Events tab of the chart inspector without a display: the selected pane's event
// switches, the note form the "Add note" row and the chart's note requests open, and the
// link choices a new pane note starts with.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/chart/workspace.h"
#include "core/note.h"
#include "core/theme/token.h"
#include "reactive/reactive.h"

namespace vek::app::inspector {

using SetVisibility = std::function<void(size_t pane, const core::EventVisibility&)>;

// The pane's layers; without a workspace or that pane the defaults (all on but splits).
core::EventVisibility pane_visibility(const std::optional<core::ChartWorkspace>& workspace, size_t pane);
// "All markers on this pane" while the master switch is on, else "Markers hidden on this pane".
std::string_view events_subtitle(const core::EventVisibility& shown);
// The master switch: always calls, with `enabled` flipped and the layers kept.
void click_show_events(size_t pane, const core::EventVisibility& shown, const SetVisibility& apply);
// A layer's switch (row 0..5): calls only when the flipped record differs.
void click_event_layer(size_t pane, const core::EventVisibility& shown, size_t row,
                       const SetVisibility& apply);

// The link targets of the panes' subjects, in pane and subject order, the first of equal
// ones kept (kind and exact text), always ending with the portfolio.
std::vector<core::NoteLinkTarget> pane_link_targets(const std::vector<core::Pane>& panes);
// The panes' targets (the portfolio alone without a workspace) with each suggestion not
// among them put in front, so the last suggestion comes first.
std::vector<core::NoteLinkTarget> editor_link_options(const std::optional<core::ChartWorkspace>& workspace,
                                                      const std::vector<core::NoteLinkTarget>& suggestions);
// What a pane subject links a note to.
core::NoteLinkTarget subject_link(const core::PaneSubject& subject);

// The note form of the Events tab; it lives as long as the tab's build.
struct PaneNoteForm {
  reactive::Signal<std::optional<std::string>> editing_id;  // none: a new note
  reactive::Signal<std::optional<core::UserEvent>> editing_note;
  reactive::Signal<core::Date> date;
  reactive::Signal<std::optional<core::Date>> end_date;
  reactive::Signal<std::vector<core::NoteLinkTarget>> links;
  reactive::Signal<std::vector<core::NoteLinkTarget>> link_suggestions;
  reactive::Signal<std::optional<std::string>> list_note_id;  // the row asking to delete
  reactive::Signal<uint64_t> generation;
  reactive::Signal<bool> open;
};
// Made in the current reactive scope, closed, dated `today`.
PaneNoteForm make_pane_note_form(core::Date today);

// A new note on the date with the one link, the further links offered first.
void open_pane_note_form(const PaneNoteForm& form, core::Date date, std::optional<core::Date> end_date,
                         core::NoteLinkTarget link, std::vector<core::NoteLinkTarget> suggestions);
// The form on an existing note.
void edit_pane_note(const PaneNoteForm& form, const core::UserEvent& note);

// "Add note": dated on the UTC day of the pointer's time (whole seconds), else `today`;
// linked to the pane's first subject, else the portfolio.
core::Date add_note_date(std::optional<double> pointer_seconds, core::Date today);
core::NoteLinkTarget add_note_link(const std::optional<core::ChartWorkspace>& workspace, size_t pane);
void add_pane_note(const PaneNoteForm& form, std::optional<double> pointer_seconds,
                   const std::optional<core::ChartWorkspace>& workspace, size_t pane, core::Date today);

// Takes each note request once: opens the form on it and empties the request.
void install_note_request_effect(reactive::Signal<std::optional<state::ChartNoteDraft>> request,
                                 const PaneNoteForm& form);

// What the editor slot's editor calls: save hands the note to the save hook (when there is
// one), with the note as the form opened it (none: a new one), and closes; cancel closes;
// delete exists only for an existing note with a delete hook.
using NoteDeleteHook = std::shared_ptr<const std::function<void(const std::string&)>>;
using NoteSaveHook =
    std::function<void(const core::UserEvent&, const std::optional<core::UserEvent>& opened)>;
struct PaneNoteHooks {
  std::function<void(core::UserEvent)> save;
  std::function<void()> cancel;
  NoteDeleteHook remove;  // null: no delete control
};
PaneNoteHooks pane_note_hooks(const PaneNoteForm& form, NoteSaveHook save_hook, NoteDeleteHook delete_hook);

// A text that gives up its width to the switch or buttons beside it in a narrow inspector:
// it shrinks to nothing, cut with an ellipsis (its whole text in its tooltip).
theme::StyleRecord shrinking_text(theme::StyleRecord s);

// The tab's column, the header row, the master row, a layer row and the layer list.
theme::StyleRecord events_column_style();
theme::StyleRecord events_header_style();
theme::StyleRecord showing_on_label_style();
theme::StyleRecord master_row_style();
theme::StyleRecord layer_row_style();
theme::StyleRecord layer_dot_style(core::theme::ThemeToken token);
theme::StyleRecord switch_text_column_style();
theme::StyleRecord layer_list_style(bool enabled);

}  // namespace vek::app::inspector
