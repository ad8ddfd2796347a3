#pragma once
// The notes of the inspected pane without a display: which notes concern the pane's
// subjects (directly or through a tag), their order and "via" captions, the list's empty
// text, the row's "Reveal on chart" range and the styles of a row and its two groups.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/tag_maps.h"
#include "core/chart/time_range.h"
#include "core/chart/workspace.h"
#include "core/note.h"
#include "core/records.h"
#include "reactive/reactive.h"

namespace vek::app::inspector {

// A listed note and the link through which it concerns the pane (none: listed by Show all).
struct PaneNoteRow {
  core::UserEvent note;
  std::optional<core::NoteLinkTarget> match;
  friend bool operator==(const PaneNoteRow&, const PaneNoteRow&) = default;
};

// That pane's subjects; empty without a workspace or that pane.
std::vector<core::PaneSubject> pane_subjects_at(const std::optional<core::ChartWorkspace>& workspace,
                                                size_t pane);

// Each note matched against the subjects in order (the first match kept); Show all keeps the
// unmatched too. Newest first; equal dates by id descending, byte for byte, the longer first
// on a shared prefix.
std::vector<PaneNoteRow> pane_note_rows(std::span<const core::UserEvent> notes,
                                        const std::vector<core::PaneSubject>& subjects,
                                        const state::SymbolTagMap& symbol_tags, bool show_all);

// "via #Name" for a row matched through a tag that is still known; none otherwise.
std::optional<std::string> via_label(const PaneNoteRow& row, std::span<const core::Tag> tags);
// The line in place of an empty list; empty while rows show.
std::string_view notes_empty_text(bool has_rows, bool show_all);

// The range of the same length as `current` (as of `today`) with the note's date in its
// middle, the later half taking the odd day. All counts back 60 months.
core::TimeRange reveal_range(const core::TimeRange& current, core::Date today, core::Date note_date);

using RangeSetter = std::shared_ptr<const std::function<void(const core::TimeRange&)>>;
// "Reveal on chart": the setter applies `reveal_range`; nothing without a setter.
void reveal_on_chart(reactive::Signal<RangeSetter> setter, reactive::Signal<core::TimeRange> range,
                     core::Date note_date, core::Date today);

// The rows' inputs and what they keep current: the subjects and the rows, each written only
// when it changed.
struct PaneNoteInputs {
  reactive::Signal<std::vector<core::UserEvent>> notes;
  reactive::Signal<std::optional<core::ChartWorkspace>> workspace;
  reactive::Signal<size_t> pane;
  reactive::Signal<state::SymbolTagMap> symbol_tags;
  reactive::Signal<bool> show_all;
};
struct PaneNoteSignals {
  reactive::Signal<std::vector<core::PaneSubject>> subjects;
  reactive::Signal<std::vector<PaneNoteRow>> rows;
};
// Computed once, then kept by two effects in the current scope.
PaneNoteSignals install_pane_note_effects(const PaneNoteInputs& in);

// Styles: the list's header, its caption, the empty line, a row (selected while its note is
// open or asks to delete), the action and confirmation groups, the dot and the two buttons.
theme::StyleRecord notes_header_style();
theme::StyleRecord notes_caption_style();
theme::StyleRecord notes_empty_style(bool has_rows);
theme::StyleRecord note_list_style();
theme::StyleRecord note_row_style(bool selected);
theme::StyleRecord note_main_area_style();
// In a narrow inspector the title keeps the start of a word and "via #Tag" is cut with an
// ellipsis (the whole text in their tooltips) before the row's buttons run past the edge.
theme::StyleRecord note_title_style();
theme::StyleRecord note_via_style();
theme::StyleRecord note_actions_style(bool confirming);
theme::StyleRecord note_confirm_style(bool confirming);
theme::StyleRecord note_dot_style(const std::optional<std::string>& color);
theme::StyleRecord note_question_style();
theme::StyleRecord note_delete_button_style();
theme::StyleRecord note_cancel_button_style();

}  // namespace vek::app::inspector
