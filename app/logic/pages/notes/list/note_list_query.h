#pragma once
// Which notes the note list shows, in which order and under which date headings. Pure.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/note.h"

namespace vek::app::notes {

// A date heading of the list ("TODAY", "MARCH 2024"). A month dated after today is a heading
// of its own above TODAY, apart from the same month's heading below it.
struct NoteListHeader {
  std::string label;
  bool ahead = false;
  friend bool operator==(const NoteListHeader&, const NoteListHeader&) = default;
};
// One item of the list: a heading or a note.
using NoteListItem = std::variant<NoteListHeader, core::UserEvent>;

// Whether one of the note's effective links equals one of the filters; true without filters.
bool link_filter_matches(const core::UserEvent& note, std::span<const core::NoteLinkTarget> filters);

// The notes whose title or body holds the query, then those that pass the link filters,
// the latest note date first, then the newest update, equal times by id descending (byte order).
std::vector<core::UserEvent> visible_notes(std::span<const core::UserEvent> notes,
                                           std::span<const core::NoteLinkTarget> filters,
                                           std::string_view query);

// The position of the selected note among the visible ones; none when nothing is selected
// or the selected note is hidden.
std::optional<size_t> index_of(std::span<const core::UserEvent> visible,
                               const std::optional<core::UserEventId>& selected);

// The heading of a note dated `date`.
std::string date_heading(core::Date date, core::Date today);
// Headings before each run of notes with one heading, by each note's own date (the one its
// row shows), never its last edit.
std::vector<NoteListItem> date_group_label(std::span<const core::UserEvent> visible, core::Date today);

// "h:" and the heading ("h+:" for one dated after today), or "n:" and the note id.
std::string list_row_key(const NoteListItem& item);

// What the list says when it shows no note; empty while it shows some.
std::string_view empty_state_text(size_t visible_count, std::string_view query, size_t filter_count);
// "+ Filter", or with filters "+ Filter · 2".
std::string filter_button_label(size_t filter_count);

}  // namespace vek::app::notes
